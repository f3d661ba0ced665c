#pragma once
// Which names of a resource dictionary a content still uses, and pruning the
// entries that no content uses any more once content was rewritten under
// redaction marks. Everything reachable from a resource dictionary is saved,
// so a removed image or property list left in the resources would still be
// in the file.
//
// Every scan is bounded (limits.hpp); a scan that cannot read everything
// fails rather than guessing that a name is unused. Pruning changes the
// given dictionary only after its scan succeeded. Caller's thread; the
// document is only read.

#include <cstdint>
#include <expected>
#include <span>
#include <string_view>
#include <vector>

#include <content/operation.hpp>
#include <cos/document.hpp>
#include <cos/object_id_set.hpp>

#include "redact/redact_error.hpp"

namespace quill::redact {

enum class NameUse : std::uint8_t { NotPainted = 0, Painted = 1, Undetermined = 2 };

// The first entry of `key`, a reference resolved: a dictionary copied, a
// stream's dictionary copied; anything else an empty dictionary.
cos::Dictionary resource_subdictionary(const cos::Document& document, const cos::Dictionary& resources,
                                       std::string_view key);

// The content's operations, then those of every form XObject it paints (from
// `resources`' XObject entries) that has no resources of its own, followed
// recursively. Fails with the syntax error at byte 0 "redaction could not
// fully inspect property resources" (the content) or "... inherited form
// resources" (a form, or too many forms), or a form's decoding error.
std::expected<std::vector<content::Operation>, cos::Error> collect_operations_with_inherited_forms(
    const cos::Document& document, const cos::Dictionary& resources, std::span<const cos::Bytes> pieces);

// Removes the Properties entries that no operation of the content uses and
// gives their values, in entry order. Properties is written back direct, or
// removed when it became empty.
std::expected<std::vector<cos::Object>, cos::Error> prune_properties(cos::Document& document,
                                                                     cos::Dictionary& resources,
                                                                     std::span<const cos::Bytes> pieces);

// A rewritten form's resources: removes the XObject entries that the content
// no longer paints, and always stores XObject as a direct dictionary.
std::expected<void, cos::Error> prune_xobjects(cos::Document& document, cos::Dictionary& resources,
                                               const cos::Bytes& piece);

// Removes the listed names from `xobjects` (the XObject category of the
// rewritten content's resources) when the content, forms without resources
// of their own followed, no longer paints them. When that can't be told, the
// dictionary stays as it was and the result is NotVerified with the count 1.
std::expected<void, RedactError> prune_removed_xobjects(const cos::Document& document, cos::Dictionary& xobjects,
                                                        std::span<const cos::Bytes> names,
                                                        std::span<const cos::Bytes> pieces);

// For a resource dictionary several contents share: removes the listed
// property-list names none of the contents uses. True when something went.
std::expected<bool, cos::Error> prune_shared_properties(const cos::Document& document, cos::Dictionary& resources,
                                                        std::span<const cos::Bytes> names,
                                                        std::span<const std::vector<cos::Bytes>> contents);

// Whether the content, or a form it paints that has no Resources key, still
// paints `name`. Callers pass depth 0 and an empty visited set.
NameUse xobject_name_in_use(const cos::Document& document, std::span<const cos::Bytes> pieces,
                            const cos::Dictionary& xobjects, std::string_view name, std::uint64_t depth,
                            cos::ObjectIdSet& visited);

// True for Do with a first operand that is the name.
bool paints_xobject(const content::Operation& operation, std::string_view name);
// True for BDC or DP whose second operand is the name.
bool uses_property_list(const content::Operation& operation, std::string_view name);

}  // namespace quill::redact
