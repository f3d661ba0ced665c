#include "neighbours.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include <forms/form_model.hpp>
#include <measure/page_list.hpp>

#include "redact/page_content.hpp"

namespace quill::redact::neighbours {

namespace {

cos::Dictionary* mutable_dictionary(cos::Object& object) {
  if (cos::Dictionary* dict = object.as_dictionary_mut()) return dict;
  if (cos::Stream* stream = object.as_stream_mut()) return &stream->dict;
  return nullptr;
}

cos::Error not_a_dictionary(cos::ObjectId id) { return cos::Error{cos::Error::NotADictionary{id.number, id.generation}}; }

// An array entry, resolved, without `drop`; none when nothing went.
std::optional<cos::Array> array_without(const cos::Document& document, const cos::Dictionary& dict,
                                        std::string_view key, const std::vector<cos::ObjectId>& drop) {
  const cos::Object* entry = dict.get(key);
  if (entry == nullptr) return std::nullopt;
  const cos::ObjectPtr resolved = document.resolve(*entry);
  const cos::Array* items = resolved->as_array();
  if (items == nullptr) return std::nullopt;
  cos::Array kept;
  bool dropped = false;
  for (const cos::Object& item : *items) {
    const auto id = item.as_reference();
    if (id && std::find(drop.begin(), drop.end(), *id) != drop.end())
      dropped = true;
    else
      kept.push_back(item);
  }
  if (!dropped) return std::nullopt;
  return kept;
}

std::expected<void, cos::Error> set_entry(cos::Document& document, cos::ObjectId id, std::string_view key,
                                          cos::Object value) {
  cos::Object copy = document.get_object(id.number)->clone();
  cos::Dictionary* dict = mutable_dictionary(copy);
  if (dict == nullptr) return std::unexpected(not_a_dictionary(id));
  dict->set(key, std::move(value));
  document.set_object(id.number, id.generation, std::move(copy));
  return {};
}

cos::Dictionary standard_font(std::string_view base) {
  cos::Dictionary font;
  font.set("Type", cos::Object::new_name("Font"));
  font.set("Subtype", cos::Object::new_name("Type1"));
  font.set("BaseFont", cos::Object::new_name(base));
  font.set("Encoding", cos::Object::new_name("WinAnsiEncoding"));
  return font;
}

}  // namespace

std::expected<void, forms::FormError> delete_field(cos::Document& document, std::string_view full_name) {
  const forms::FormModel model = forms::build_form_model(document);
  const forms::FormField* field = forms::find_field(model, full_name);
  if (field == nullptr) return {};
  std::vector<cos::ObjectId> gone{field->object_id};
  for (const forms::FormWidget& widget : field->widgets) gone.push_back(widget.object_id);

  for (const measure::PageEntry& page : measure::page_list(document)) {
    const auto kept = array_without(document, page.dictionary, "Annots", gone);
    if (!kept) continue;
    if (auto set = set_entry(document, page.id, "Annots", cos::Object(*kept)); !set)
      return std::unexpected(forms::FormError::cos(set.error()));
  }
  // Out of the field tree: the parent's Kids, or the form's Fields.
  const cos::ObjectPtr object = document.get_object(field->object_id.number);
  const cos::Dictionary* dict = object->dictionary_or_stream_dict();
  const auto parent = dict == nullptr ? std::nullopt : dict->get_reference("Parent");
  if (parent) {
    const cos::ObjectPtr parent_object = document.get_object(parent->number);
    if (const cos::Dictionary* parent_dict = parent_object->dictionary_or_stream_dict())
      if (const auto kept = array_without(document, *parent_dict, "Kids", gone))
        if (auto set = set_entry(document, *parent, "Kids", cos::Object(*kept)); !set)
          return std::unexpected(forms::FormError::cos(set.error()));
  }
  const auto root = document.root_reference();
  if (!root) return {};
  const cos::ObjectPtr catalog = document.get_object(root->number);
  const cos::Dictionary* catalog_dict = catalog->dictionary_or_stream_dict();
  const cos::Object* acroform_entry = catalog_dict == nullptr ? nullptr : catalog_dict->get("AcroForm");
  if (acroform_entry == nullptr) return {};
  const cos::ObjectPtr acroform_object = document.resolve(*acroform_entry);
  const cos::Dictionary* acroform = acroform_object->dictionary_or_stream_dict();
  if (acroform == nullptr) return {};
  cos::Dictionary changed = *acroform;
  bool any = false;
  for (const char* key : {"Fields", "CO"}) {
    if (const auto kept = array_without(document, *acroform, key, gone)) {
      changed.set(key, cos::Object(*kept));
      any = true;
    }
  }
  if (!any) return {};
  if (const auto id = acroform_entry->as_reference()) {
    cos::Object copy = acroform_object->clone();
    if (cos::Dictionary* target = mutable_dictionary(copy)) *target = std::move(changed);
    document.set_object(id->number, id->generation, std::move(copy));
  } else if (auto set = set_entry(document, *root, "AcroForm", cos::Object(std::move(changed))); !set) {
    return std::unexpected(forms::FormError::cos(set.error()));
  }
  return {};
}

std::expected<cos::ObjectId, edit::Error> add_page_item_stream(cos::Document& document, std::size_t page_index,
                                                               std::string_view kind, std::string_view bytes) {
  const std::vector<measure::PageEntry> pages = measure::page_list(document);
  if (page_index >= pages.size()) return std::unexpected(edit::Error::page_missing(page_index + 1));
  const cos::ObjectId page_id = pages[page_index].id;
  cos::Object page = document.get_object(page_id.number)->clone();
  cos::Dictionary* dict = mutable_dictionary(page);
  if (dict == nullptr) return std::unexpected(edit::Error::cos(not_a_dictionary(page_id)));

  cos::Dictionary stream_dict;
  stream_dict.set("BFMark", cos::Object::new_name(kind));
  const std::uint32_t item = document.add_object(cos::Object(cos::Stream::new_flate(std::move(stream_dict), bytes)));

  cos::Array contents;
  if (const cos::Object* entry = dict->get("Contents")) {
    const cos::ObjectPtr resolved = document.resolve(*entry);
    if (const cos::Array* items = resolved->as_array())
      contents = *items;
    else if (!resolved->is_null())
      contents.push_back(*entry);
  }
  // The page's own content may leave a changed graphics state behind; the
  // item is drawn from the initial one.
  if (!contents.empty()) {
    const std::uint32_t open = document.add_object(cos::Object(cos::Stream::new_flate(cos::Dictionary{}, "q\n")));
    const std::uint32_t close = document.add_object(cos::Object(cos::Stream::new_flate(cos::Dictionary{}, "\nQ\n")));
    contents.insert(contents.begin(), cos::Object::reference(open));
    contents.push_back(cos::Object::reference(close));
  }
  contents.push_back(cos::Object::reference(item));
  dict->set("Contents", cos::Object(std::move(contents)));

  // Resources direct on the page, so a shared dictionary object stays as it is.
  cos::Dictionary resources;
  if (const cos::Object* entry = dict->get("Resources")) {
    if (auto resolved = document.get_dictionary(*entry)) resources = *resolved;
  } else if (const cos::Object* inherited = pages[page_index].dictionary.get("Resources")) {
    if (auto resolved = document.get_dictionary(*inherited)) resources = *resolved;
  }
  cos::Dictionary fonts;
  if (const cos::Object* entry = resources.get("Font"))
    if (auto resolved = document.get_dictionary(*entry)) fonts = *resolved;
  fonts.set("BFHelv", cos::Object(standard_font("Helvetica")));
  fonts.set("BFTimes", cos::Object(standard_font("Times-Roman")));
  fonts.set("BFCour", cos::Object(standard_font("Courier")));
  resources.set("Font", cos::Object(std::move(fonts)));
  dict->set("Resources", cos::Object(std::move(resources)));
  document.set_object(page_id.number, page_id.generation, std::move(page));
  return cos::ObjectId{item, 0};
}

XfaState detect_xfa_state(const cos::Document& document) {
  const auto root = document.root_reference();
  if (!root) return XfaState::None;
  const cos::ObjectPtr catalog = document.get_object(root->number);
  const cos::Dictionary* catalog_dict = catalog->dictionary_or_stream_dict();
  if (catalog_dict == nullptr) return XfaState::None;
  const cos::Object* acroform_entry = catalog_dict->get("AcroForm");
  if (acroform_entry == nullptr) return XfaState::None;
  const auto acroform = document.get_dictionary(*acroform_entry);
  if (!acroform || !acroform->contains_key("XFA")) return XfaState::None;
  if (const cos::Object* needs = catalog_dict->get("NeedsRendering"))
    if (document.resolve(*needs)->as_bool() == true) return XfaState::Dynamic;
  return XfaState::Static;
}

std::expected<void, edit::Error> convert_xfa(cos::Document& document) {
  const XfaState state = detect_xfa_state(document);
  if (state == XfaState::None) return {};
  if (state == XfaState::Dynamic) return std::unexpected(edit::Error::text("this dynamic XFA form can't be converted yet"));
  const cos::ObjectId root = *document.root_reference();
  cos::Object catalog = document.get_object(root.number)->clone();
  cos::Dictionary* catalog_dict = mutable_dictionary(catalog);
  if (catalog_dict == nullptr) return std::unexpected(edit::Error::cos(not_a_dictionary(root)));
  const cos::Object acroform_entry = *catalog_dict->get("AcroForm");
  catalog_dict->remove("NeedsRendering");
  if (const auto id = acroform_entry.as_reference()) {
    cos::Object acroform = document.get_object(id->number)->clone();
    if (cos::Dictionary* dict = mutable_dictionary(acroform)) {
      dict->remove("XFA");
      document.set_object(id->number, id->generation, std::move(acroform));
    }
  } else if (cos::Dictionary* dict = catalog_dict->get_mut("AcroForm")->as_dictionary_mut()) {
    dict->remove("XFA");
  }
  document.set_object(root.number, root.generation, std::move(catalog));
  return {};
}

}  // namespace quill::redact::neighbours
