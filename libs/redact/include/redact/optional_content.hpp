#pragma once
// Whether optional content (an OCG or OCMD found on BDC /OC or an XObject's
// OC entry) is hidden, against one fixed set of hidden groups. Malformed or
// cyclic expressions never fail and never loop: depth and node budgets cut
// them, and an expression that can't be evaluated hides the content when it
// could hide anything.

#include <cstdint>
#include <span>
#include <vector>

#include <cos/document.hpp>
#include <cos/object_id_set.hpp>

#include "redact/seeded_hash.hpp"

namespace quill::redact {

struct RewriteState;

enum class VisibilityValue : std::uint8_t { Off = 0, On = 1, Invalid = 2 };

// False whenever the state does not remove hidden content. Records the
// hidden groups that still govern visible content in kept_groups.
bool optional_content_hidden(RewriteState& state, const cos::Document& document, const cos::Object& oc);

VisibilityValue evaluate_visibility_expression(const RewriteState& state, const cos::Document& document,
                                               const cos::Object& expression, std::uint64_t depth,
                                               IdSet& path, std::uint64_t& budget);

bool expression_may_hide(const RewriteState& state, const cos::Document& document, const cos::Object& expression,
                         std::uint64_t depth, IdSet& path, std::uint64_t& budget);

// The path sets hold the references from the top of the expression to the
// node being visited, so that cycles end.

// True when the expression is well formed; the hidden groups it names go
// into `collected`.
bool collect_expression_groups(const cos::Document& document, const cos::Object& expression,
                               const IdSet& hidden, std::uint64_t depth, IdSet& path, std::uint64_t& budget,
                               IdSet& collected);

// The identifiers of the items that are references, in order.
std::vector<cos::ObjectId> array_references(std::span<const cos::Object> items);

}  // namespace quill::redact
