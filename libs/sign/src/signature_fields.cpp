#include "sign/signature_fields.hpp"

#include <cos/text_string.hpp>
#include <optional>
#include <set>
#include <string_view>

namespace quill::sign {

namespace {

// Levels of /Kids followed below /AcroForm /Fields, and field dictionaries
// visited in one walk.
constexpr int max_field_depth = 64;
constexpr std::size_t max_field_nodes = 999999;

struct Walk {
  const cos::Document& document;
  std::set<std::uint32_t> visited;
  std::vector<SignatureField> out;

  void field(const cos::Object& node, const std::string& parent_name, bool parent_sig, int depth) {
    if (depth > max_field_depth || visited.size() >= max_field_nodes) return;
    auto ref = node.as_reference();
    if (!ref) return;  // fields are indirect objects
    if (!visited.insert(ref->number).second) return;
    auto object = document.get_object(ref->number);
    const cos::Dictionary* dict = object->dictionary_or_stream_dict();
    if (!dict) return;

    std::string name = parent_name;
    if (const cos::Object* t = dict->get("T")) {
      auto resolved = document.resolve(*t);
      if (const cos::String* s = resolved->as_string()) {
        std::string part = cos::decode_text_string(s->bytes);
        name = name.empty() ? part : name + "." + part;
      }
    }
    bool is_sig = parent_sig;
    if (const cos::Object* ft = dict->get("FT")) {
      auto resolved = document.resolve(*ft);
      is_sig = resolved->is_name("Sig");
    }

    bool has_field_kids = false;
    if (const cos::Object* kids = dict->get("Kids")) {
      auto resolved = document.resolve(*kids);
      if (const cos::Array* array = resolved->as_array()) {
        for (const cos::Object& kid : *array) {
          // A kid with /T is a field of its own; one without is a widget.
          auto kid_object = kid.as_reference() ? document.get_object(kid.as_reference()->number) : nullptr;
          const cos::Dictionary* kid_dict = kid_object ? kid_object->dictionary_or_stream_dict() : nullptr;
          if (kid_dict && kid_dict->contains_key("T")) {
            has_field_kids = true;
            field(kid, name, is_sig, depth + 1);
          }
        }
      }
    }
    if (!is_sig || has_field_kids) return;

    bool is_signed = false;
    if (const cos::Object* v = dict->get("V")) {
      auto value = document.resolve(*v);
      if (const cos::Dictionary* sig = value->dictionary_or_stream_dict()) is_signed = is_signature_dictionary(*sig);
    }
    out.push_back({std::move(name), *ref, is_signed});
  }
};

}  // namespace

bool is_signature_dictionary(const cos::Dictionary& dictionary) {
  if (auto type = dictionary.get_name("Type")) return *type == "Sig" || *type == "DocTimeStamp";
  const cos::Object* range = dictionary.get("ByteRange");
  const cos::Object* contents = dictionary.get("Contents");
  return range && range->is_array() && contents && contents->is_string();
}

std::vector<SignatureField> signature_fields(const cos::Document& document) {
  Walk walk{document, {}, {}};
  auto root_ref = document.root_reference();
  if (!root_ref) return {};
  auto root = document.get_object(root_ref->number);
  const cos::Dictionary* catalog = root->as_dictionary();
  if (!catalog) return {};
  const cos::Object* form_entry = catalog->get("AcroForm");
  if (!form_entry) return {};
  auto form = document.resolve(*form_entry);
  const cos::Dictionary* form_dict = form->as_dictionary();
  if (!form_dict) return {};
  const cos::Object* fields_entry = form_dict->get("Fields");
  if (!fields_entry) return {};
  auto fields = document.resolve(*fields_entry);
  const cos::Array* array = fields->as_array();
  if (!array) return {};
  for (const cos::Object& field : *array) walk.field(field, "", false, 0);
  return std::move(walk.out);
}

bool has_signed_field(const std::vector<SignatureField>& fields) {
  for (const SignatureField& field : fields)
    if (field.is_signed) return true;
  return false;
}

}  // namespace quill::sign
