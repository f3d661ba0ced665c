// The form fields of a document: every terminal field of /AcroForm /Fields,
// then the fields of widgets whose tree the form does not list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include <cos/object.hpp>

#include "render/inspect_context.hpp"
#include "render/inspection.hpp"

namespace quill::render {

// What a field passes to its child fields.
struct InheritedField {
  std::optional<std::string> type;  // /FT
  std::string name;                 // the full name so far, possibly empty
  std::optional<std::int64_t> flags;  // /Ff
};

// Fields reached by reference during one inspection.
using VisitedFields = std::unordered_set<cos::ObjectId, cos::ObjectIdHash>;

// Appends the terminal fields below `field` in depth-first order; a field
// reached twice is walked once, and nothing deeper than `max_field_depth`
// levels is read.
void collect_form_fields(const InspectContext& context, const cos::Object& field,
                         const std::optional<InheritedField>& inherited, std::vector<FieldInfo>& out,
                         VisitedFields& visited, std::uint32_t depth);

// The top field above a widget, by /Parent references, when no walk has
// reached it yet; none on a cycle or after `max_orphan_chain` ancestors.
std::optional<cos::ObjectId> orphan_field_root(const InspectContext& context, cos::ObjectId widget,
                                               const VisitedFields& visited);

// Fills the report's `fields` and sets `has_javascript` when a field
// carries actions.
void collect_fields(const InspectContext& context, const cos::Dictionary& catalog, DocumentInspection& report);

}  // namespace quill::render
