#include "redact/resources.hpp"

#include <content/parse.hpp>
#include <edit/join_with_offsets.hpp>

#include "redact/limits.hpp"
#include "redact/seeded_hash.hpp"

namespace quill::redact {
namespace {

constexpr std::string_view property_scan_failed = "redaction could not fully inspect property resources";
constexpr std::string_view form_scan_failed = "redaction could not fully inspect inherited form resources";

content::ParsedContent parse_pieces(std::span<const cos::Bytes> pieces) {
  const auto joined = edit::join_with_offsets(pieces);
  return content::parse(joined.data, joined.segment_ends);
}

content::ParsedContent parse_one(std::span<const std::uint8_t> bytes) { return content::parse(bytes); }

// The name a Do paints, when its first operand is a name.
const cos::Bytes* painted_name(const content::Operation& operation) {
  if (operation.op != "Do" || operation.operands.empty()) return nullptr;
  const cos::Name* name = operation.operands.front().as_name();
  return name != nullptr ? &name->bytes : nullptr;
}

// The property-list name of BDC or DP, when its second operand is a name.
const cos::Bytes* property_name(const content::Operation& operation) {
  if ((operation.op != "BDC" && operation.op != "DP") || operation.operands.size() < 2) return nullptr;
  const cos::Name* name = operation.operands[1].as_name();
  return name != nullptr ? &name->bytes : nullptr;
}

bool is_form(const cos::Stream& stream) {
  const cos::Object* subtype = stream.dict.get("Subtype");
  return subtype != nullptr && subtype->is_name("Form");
}

cos::Error scan_error(std::string_view message) { return cos::Error::syntax(std::string(message), 0); }

}  // namespace

bool paints_xobject(const content::Operation& operation, std::string_view name) {
  const cos::Bytes* painted = painted_name(operation);
  return painted != nullptr && *painted == name;
}

bool uses_property_list(const content::Operation& operation, std::string_view name) {
  const cos::Bytes* used = property_name(operation);
  return used != nullptr && *used == name;
}

cos::Dictionary resource_subdictionary(const cos::Document& document, const cos::Dictionary& resources,
                                       std::string_view key) {
  const cos::Object* entry = resources.get(key);
  if (entry == nullptr) return {};
  const cos::ObjectPtr resolved = document.resolve(*entry);
  if (const cos::Dictionary* dictionary = resolved->dictionary_or_stream_dict()) return *dictionary;
  return {};
}

std::expected<std::vector<content::Operation>, cos::Error> collect_operations_with_inherited_forms(
    const cos::Document& document, const cos::Dictionary& resources, std::span<const cos::Bytes> pieces) {
  content::ParsedContent parsed = parse_pieces(pieces);
  if (parsed.skipped != 0 || parsed.operations.size() > limits::scan_operations)
    return std::unexpected(scan_error(property_scan_failed));
  std::vector<content::Operation> operations = std::move(parsed.operations);

  const cos::Dictionary xobjects = resource_subdictionary(document, resources, "XObject");
  cos::ObjectIdSet visited;
  // The list grows while it is walked: forms are scanned in their turn.
  for (std::size_t i = 0; i < operations.size(); ++i) {
    const cos::Bytes* name = painted_name(operations[i]);
    if (name == nullptr) continue;
    const cos::Object* entry = xobjects.get(*name);
    if (entry == nullptr || !entry->is_reference()) continue;
    const cos::ObjectId id = *entry->as_reference();
    if (visited.insert(id)) continue;
    const cos::ObjectPtr object = document.get_object(id.number);
    const cos::Stream* stream = object->as_stream();
    if (stream == nullptr || !is_form(*stream)) continue;
    if (const cos::Object* own = stream->dict.get("Resources");
        own != nullptr && document.resolve(*own)->dictionary_or_stream_dict() != nullptr)
      continue;
    auto decoded = stream->decode_lenient(limits::decode_limit);
    if (!decoded) return std::unexpected(decoded.error());
    content::ParsedContent form = parse_one(*decoded);
    if (visited.size() > limits::scan_forms || form.skipped != 0 ||
        operations.size() + form.operations.size() > limits::scan_operations)
      return std::unexpected(scan_error(form_scan_failed));
    for (auto& operation : form.operations) operations.push_back(std::move(operation));
  }
  return operations;
}

std::expected<std::vector<cos::Object>, cos::Error> prune_properties(cos::Document& document,
                                                                     cos::Dictionary& resources,
                                                                     std::span<const cos::Bytes> pieces) {
  cos::Dictionary properties = resource_subdictionary(document, resources, "Properties");
  if (properties.empty()) return std::vector<cos::Object>{};
  auto operations = collect_operations_with_inherited_forms(document, resources, pieces);
  if (!operations) return std::unexpected(operations.error());

  SeededSet<cos::Bytes> used;
  for (const auto& operation : *operations)
    if (const cos::Bytes* name = property_name(operation)) used.insert(*name);

  std::vector<cos::Object> removed;
  cos::Dictionary kept;
  for (const cos::DictEntry& entry : properties.entries()) {
    if (used.contains(entry.key))
      kept.entries_mut().push_back(entry);
    else
      removed.push_back(entry.value);
  }
  if (kept.empty())
    resources.remove("Properties");
  else
    resources.set("Properties", cos::Object(std::move(kept)));
  return removed;
}

std::expected<void, cos::Error> prune_xobjects(cos::Document& document, cos::Dictionary& resources,
                                               const cos::Bytes& piece) {
  auto operations = collect_operations_with_inherited_forms(document, resources, std::span(&piece, 1));
  if (!operations) return std::unexpected(operations.error());
  SeededSet<cos::Bytes> painted;
  for (const auto& operation : *operations)
    if (const cos::Bytes* name = painted_name(operation)) painted.insert(*name);

  const cos::Dictionary xobjects = resource_subdictionary(document, resources, "XObject");
  cos::Dictionary kept;
  for (const cos::DictEntry& entry : xobjects.entries())
    if (painted.contains(entry.key)) kept.entries_mut().push_back(entry);
  resources.set("XObject", cos::Object(std::move(kept)));
  return {};
}

namespace {

// Every name the content paints, forms without a Resources key followed as
// xobject_name_in_use follows them, in one pass; `complete` turns false when
// some form could not be followed.
void collect_painted_names(const cos::Document& document, std::span<const cos::Bytes> pieces,
                           const cos::Dictionary& xobjects, std::uint64_t depth, cos::ObjectIdSet& visited,
                           SeededSet<cos::Bytes>& painted, bool& complete) {
  const content::ParsedContent parsed = parse_pieces(pieces);
  for (const auto& operation : parsed.operations) {
    const cos::Bytes* name = painted_name(operation);
    if (name == nullptr) continue;
    painted.insert(*name);
    const cos::Object* entry = xobjects.get(*name);
    if (entry == nullptr || !entry->is_reference()) continue;
    const cos::ObjectId id = *entry->as_reference();
    const cos::ObjectPtr object = document.get_object(id.number);
    const cos::Stream* stream = object->as_stream();
    if (stream == nullptr || !is_form(*stream) || stream->dict.contains_key("Resources")) continue;
    if (visited.insert(id)) continue;
    if (depth > limits::in_use_depth) {
      complete = false;
      continue;
    }
    auto decoded = stream->decode_lenient(limits::decode_limit);
    if (!decoded) {
      complete = false;
      continue;
    }
    const cos::Bytes form(decoded->begin(), decoded->end());
    collect_painted_names(document, std::span(&form, 1), xobjects, depth + 1, visited, painted, complete);
  }
}

}  // namespace

std::expected<void, RedactError> prune_removed_xobjects(const cos::Document& document, cos::Dictionary& xobjects,
                                                        std::span<const cos::Bytes> names,
                                                        std::span<const cos::Bytes> pieces) {
  if (names.empty()) return {};
  // One pass answers for every name as xobject_name_in_use would, except
  // that a name found anywhere counts as painted even past a form that
  // could not be followed (the entry then stays, which loses nothing).
  SeededSet<cos::Bytes> painted;
  bool complete = true;
  cos::ObjectIdSet visited;
  collect_painted_names(document, pieces, xobjects, 0, visited, painted, complete);
  std::vector<cos::Bytes> unused;
  for (const cos::Bytes& name : names) {
    if (painted.contains(name)) continue;
    if (!complete) return std::unexpected(RedactError::not_verified(1));
    unused.push_back(name);
  }
  for (const cos::Bytes& name : unused) xobjects.remove(name);
  return {};
}

std::expected<bool, cos::Error> prune_shared_properties(const cos::Document& document, cos::Dictionary& resources,
                                                        std::span<const cos::Bytes> names,
                                                        std::span<const std::vector<cos::Bytes>> contents) {
  if (names.empty()) return false;
  SeededSet<cos::Bytes> used;
  for (const auto& pieces : contents) {
    auto operations = collect_operations_with_inherited_forms(document, resources, pieces);
    if (!operations) return std::unexpected(operations.error());
    for (const auto& operation : *operations)
      if (const cos::Bytes* name = property_name(operation)) used.insert(*name);
  }
  cos::Dictionary properties = resource_subdictionary(document, resources, "Properties");
  bool changed = false;
  for (const cos::Bytes& name : names) {
    if (used.contains(name)) continue;
    if (properties.remove(name)) changed = true;
  }
  if (!changed) return false;
  if (properties.empty())
    resources.remove("Properties");
  else
    resources.set("Properties", cos::Object(std::move(properties)));
  return true;
}

NameUse xobject_name_in_use(const cos::Document& document, std::span<const cos::Bytes> pieces,
                            const cos::Dictionary& xobjects, std::string_view name, std::uint64_t depth,
                            cos::ObjectIdSet& visited) {
  const content::ParsedContent parsed = parse_pieces(pieces);
  for (const auto& operation : parsed.operations) {
    const cos::Bytes* painted = painted_name(operation);
    if (painted == nullptr) continue;
    if (*painted == name) return NameUse::Painted;
    const cos::Object* entry = xobjects.get(*painted);
    if (entry == nullptr || !entry->is_reference()) continue;
    const cos::ObjectId id = *entry->as_reference();
    const cos::ObjectPtr object = document.get_object(id.number);
    const cos::Stream* stream = object->as_stream();
    if (stream == nullptr || !is_form(*stream) || stream->dict.contains_key("Resources")) continue;
    if (visited.insert(id)) continue;
    if (depth > limits::in_use_depth) return NameUse::Undetermined;
    auto decoded = stream->decode_lenient(limits::decode_limit);
    if (!decoded) return NameUse::Undetermined;
    const cos::Bytes form(decoded->begin(), decoded->end());
    const NameUse nested = xobject_name_in_use(document, std::span(&form, 1), xobjects, name, depth + 1, visited);
    if (nested != NameUse::NotPainted) return nested;
  }
  return NameUse::NotPainted;
}

}  // namespace quill::redact
