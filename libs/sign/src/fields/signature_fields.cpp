#include "sign/signature_fields.hpp"

#include <set>
#include <utility>

#include "sign/signature_values.hpp"

namespace quill::sign {

namespace {

struct Pending {
  cos::Object node;
  std::string parent_name;
  std::optional<std::string> inherited_type;
};

// A dictionary, or a stream's dictionary, after resolving one reference.
cos::ObjectPtr resolve_node(const cos::Document& document, const cos::Object& node) {
  return document.resolve(node);
}

}  // namespace

std::vector<SignatureField> signature_fields(const cos::Document& document) {
  std::vector<SignatureField> out;
  auto root_ref = document.root_reference();
  if (!root_ref) return out;
  auto root = document.get_object(root_ref->number);
  const cos::Dictionary* catalog = root->dictionary_or_stream_dict();
  if (!catalog) return out;
  const cos::Object* form_entry = catalog->get("AcroForm");
  if (!form_entry) return out;
  auto form = document.resolve(*form_entry);
  const cos::Dictionary* form_dict = form->dictionary_or_stream_dict();
  if (!form_dict) return out;
  const cos::Object* fields_entry = form_dict->get("Fields");
  if (!fields_entry) return out;
  auto fields = document.resolve(*fields_entry);
  const cos::Array* array = fields->as_array();
  if (!array) return out;

  std::vector<Pending> stack;
  for (auto it = array->rbegin(); it != array->rend(); ++it) stack.push_back({*it, {}, std::nullopt});
  std::set<cos::ObjectId> visited;

  while (!stack.empty()) {
    Pending entry = std::move(stack.back());
    stack.pop_back();
    const auto ref = entry.node.as_reference();
    if (ref && !visited.insert(*ref).second) continue;
    auto object = resolve_node(document, entry.node);
    const cos::Dictionary* dict = object->dictionary_or_stream_dict();
    if (!dict) continue;

    const auto partial = text_of_key(document, *dict, "T");
    std::string name = entry.parent_name;
    if (partial) name = entry.parent_name.empty() ? *partial : entry.parent_name + "." + *partial;

    std::optional<std::string> type = entry.inherited_type;
    if (auto own = dict->get_name("FT")) type = std::string(*own);

    std::vector<std::pair<cos::Object, cos::ObjectPtr>> widget_kids;
    std::vector<cos::Object> child_fields;
    if (const cos::Object* kids_entry = dict->get("Kids")) {
      auto kids = document.resolve(*kids_entry);
      if (const cos::Array* kid_array = kids->as_array()) {
        for (const cos::Object& kid : *kid_array) {
          auto kid_object = document.resolve(kid);
          const cos::Dictionary* kid_dict = kid_object->dictionary_or_stream_dict();
          if (kid_dict && kid_dict->contains_key("T")) {
            child_fields.push_back(kid);
          } else {
            widget_kids.emplace_back(kid, std::move(kid_object));
          }
        }
      }
    }
    for (auto it = child_fields.rbegin(); it != child_fields.rend(); ++it) stack.push_back({*it, name, type});

    // The own "T" must be present, not merely readable.
    if (type != "Sig" || !dict->contains_key("T")) continue;
    SignatureField field;
    if (dict->get_name("Subtype") == std::optional<std::string_view>("Widget")) {
      field.widgets.push_back({ref.has_value(), ref.value_or(cos::ObjectId{}), dict->clone()});
    }
    for (auto& [kid, kid_object] : widget_kids) {
      const cos::Dictionary* kid_dict = kid_object->dictionary_or_stream_dict();
      if (!kid_dict) continue;
      const auto kid_ref = kid.as_reference();
      field.widgets.push_back({kid_ref.has_value(), kid_ref.value_or(cos::ObjectId{}), kid_dict->clone()});
    }
    field.name = std::move(name);
    field.dictionary = dict->clone();
    field.indirect = ref.has_value();
    field.id = ref.value_or(cos::ObjectId{});
    field.is_signed = field_value_dictionary(*dict, document).has_value();
    out.push_back(std::move(field));
  }
  return out;
}

std::optional<cos::Dictionary> field_value_dictionary(const cos::Dictionary& field, const cos::Document& document) {
  const cos::Object* value = field.get("V");
  if (!value) return std::nullopt;
  auto resolved = document.resolve(*value);
  if (const cos::Dictionary* dict = resolved->dictionary_or_stream_dict()) return dict->clone();
  return std::nullopt;
}

bool field_has_foreign_value(const cos::Dictionary& field, const cos::Document& document) {
  const cos::Object* value = field.get("V");
  if (!value) return false;
  auto resolved = document.resolve(*value);
  return resolved->is_bool() || resolved->is_number() || resolved->is_string() || resolved->is_name() ||
         resolved->is_array();
}

bool is_signature_dictionary(const cos::Dictionary& dictionary) {
  if (auto type = dictionary.get_name("Type")) return *type == "Sig" || *type == "DocTimeStamp";
  const cos::Object* range = dictionary.get("ByteRange");
  const cos::Object* contents = dictionary.get("Contents");
  return range && range->is_array() && contents && contents->is_string();
}

bool has_signed_field(const std::vector<SignatureField>& fields) {
  for (const SignatureField& field : fields)
    if (field.is_signed) return true;
  return false;
}

}  // namespace quill::sign
