#pragma once
// The writers of single entries of field, widget, page, catalog and
// AcroForm dictionaries. Each loads one indirect object, changes a copy of its
// dictionary (a stream keeps its data) and stores the whole object back into
// the document's changed objects; replaced keys keep their place, new keys
// are appended. A missing object, or one that is neither a dictionary nor a
// stream, gives Error::Cos with NotADictionary and leaves the document as it
// was. Writers that take an object number alone use generation 0.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <cos/document.hpp>

#include "forms/error.hpp"
#include "forms/field_properties.hpp"
#include "forms/form_model.hpp"

namespace quill::forms {

using WriteResult = std::expected<void, Error>;

WriteResult set_co_entry(cos::Document& document, cos::ObjectId acroform, std::vector<cos::Object> items);
WriteResult set_catalog_acroform(cos::Document& document, cos::ObjectId catalog, cos::Dictionary acroform);
// V as a text string (an empty text removes V); RV removed.
WriteResult set_text_value(cos::Document& document, cos::ObjectId field, std::string_view text);
WriteResult set_page_annots(cos::Document& document, cos::ObjectId page, std::vector<cos::Object> items);
WriteResult remove_page_tabs(cos::Document& document, cos::ObjectId page);
WriteResult replace_in_page_annots(cos::Document& document, cos::ObjectId page, std::vector<cos::Object> items,
                                   cos::ObjectId old_id, cos::ObjectId new_id);
WriteResult set_parent(cos::Document& document, std::uint32_t number, cos::ObjectId parent);
// Appends `kid 0 R` to /Kids. A /Kids held in an array object of its own gets
// the kid in that object, so the kids already listed stay.
WriteResult append_kid(cos::Document& document, cos::ObjectId field, std::uint32_t kid);
WriteResult set_appearances(cos::Document& document, std::uint32_t number, cos::Dictionary appearances);
WriteResult set_partial_name(cos::Document& document, std::uint32_t number, std::string_view text);
WriteResult rename_field(cos::Document& document, cos::ObjectId field, std::string_view text);
// MK set, also when empty.
WriteResult set_widget_characteristics(cos::Document& document, cos::ObjectId widget, cos::Dictionary mk);
// MK set; an empty dictionary removes it.
WriteResult update_widget_characteristics(cos::Document& document, cos::ObjectId widget, cos::Dictionary mk);
// AA set; an empty dictionary removes it.
WriteResult set_additional_actions(cos::Document& document, cos::ObjectId target, cos::Dictionary actions);
WriteResult set_default_appearance(cos::Document& document, cos::ObjectId target, std::string_view bytes);
// Only where a DA entry exists already.
WriteResult replace_default_appearance(cos::Document& document, cos::ObjectId target, std::string_view bytes);
WriteResult set_widget_rect(cos::Document& document, cos::ObjectId widget, double x0, double y0, double x1,
                            double y1);

struct FieldPropertyWrite {
  std::uint32_t flags = 0;
  FieldPropertyChanges changes;
  FieldKind kind = FieldKind::Text;
  std::vector<FieldOption> options;  // the field's current options
  std::string default_appearance;    // the composed DA text
};
WriteResult write_field_properties(cos::Document& document, cos::ObjectId field, FieldPropertyWrite request);
WriteResult write_widget_style(cos::Document& document, cos::ObjectId widget, cos::Dictionary mk,
                               const WidgetStyle& style);

using ObjectIdSetOfWidgets = std::unordered_set<cos::ObjectId, cos::ObjectIdHash>;
// The page's /Annots items with the reordered widgets put in their new order;
// everything else keeps its place.
std::vector<cos::Object> reorder_annots(std::vector<cos::Object> items, const ObjectIdSetOfWidgets& reordered,
                                        const std::vector<cos::ObjectId>& new_order);

// Loads the object, lets `change` edit a copy of its dictionary and stores
// the copy back under the id.
template <class Change>
WriteResult change_dictionary(cos::Document& document, cos::ObjectId id, Change&& change) {
  cos::Object copy = document.get_object(id.number)->clone();
  cos::Dictionary* dict = copy.as_dictionary_mut();
  if (!dict)
    if (auto* stream = copy.as_stream_mut()) dict = &stream->dict;
  if (!dict) return std::unexpected(Error::cos(cos::Error::not_a_dictionary(id)));
  change(*dict);
  document.set_object(id.number, id.generation, std::move(copy));
  return {};
}

}  // namespace quill::forms
