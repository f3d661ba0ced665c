#include "edit/page_item_stream.hpp"

#include <vector>

#include <fonts/standard_font_dictionary.hpp>
#include <measure/page_list.hpp>

namespace quill::edit {

std::expected<cos::ObjectId, Error> add_page_item_stream(cos::Document& document, std::size_t page_index,
                                                         std::string_view kind, std::string_view bytes) {
  const std::vector<measure::PageEntry> pages = measure::page_list(document);
  if (page_index >= pages.size()) return std::unexpected(Error::page_missing(page_index + 1));
  const cos::ObjectId page_id = pages[page_index].id;
  cos::Object page = document.get_object(page_id.number)->clone();
  cos::Dictionary* dict = page.dictionary_or_stream_dict_mut();
  if (dict == nullptr) return std::unexpected(Error::cos(cos::Error::not_a_dictionary(page_id)));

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
  fonts.set("BFHelv", cos::Object(fonts::standard_font_dictionary("Helvetica")));
  fonts.set("BFTimes", cos::Object(fonts::standard_font_dictionary("Times-Roman")));
  fonts.set("BFCour", cos::Object(fonts::standard_font_dictionary("Courier")));
  resources.set("Font", cos::Object(std::move(fonts)));
  dict->set("Resources", cos::Object(std::move(resources)));
  document.set_object(page_id.number, page_id.generation, std::move(page));
  return cos::ObjectId{item, 0};
}

}  // namespace quill::edit
