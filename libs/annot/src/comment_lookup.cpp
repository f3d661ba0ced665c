#include "annot/comment_lookup.hpp"

#include <cmath>

#include "annot/numbers.hpp"
#include "annot/page_walk.hpp"

namespace quill::annot {

std::vector<cos::Object> page_annotations(const cos::Document& document, std::uint32_t page_number) {
  const cos::ObjectPtr page = document.get_object(page_number);
  const cos::Dictionary* dict = page->dictionary_or_stream_dict();
  if (dict == nullptr) return {};
  const cos::Object* annots = dict->get("Annots");
  if (annots == nullptr) return {};
  const cos::ObjectPtr resolved = document.resolve(*annots);
  const cos::Array* array = resolved->as_array();
  if (array == nullptr) return {};
  return *array;
}

std::expected<void, AnnotError> set_page_annotations(cos::Document& document, cos::ObjectId page,
                                                     const std::vector<cos::Object>& entries) {
  const cos::ObjectPtr object = document.get_object(page.number);
  if (const cos::Dictionary* dict = object->dictionary_or_stream_dict()) {
    if (const auto ref = dict->get_reference("Annots")) {
      if (document.get_object(ref->number)->is_array()) {
        document.set_object(ref->number, ref->generation, cos::Object(cos::Array(entries)));
        return {};
      }
    }
  }
  cos::Object copy = object->clone();
  cos::Dictionary* dict = copy.as_dictionary_mut();
  if (dict == nullptr) {
    if (cos::Stream* stream = copy.as_stream_mut()) dict = &stream->dict;
  }
  if (dict == nullptr) return std::unexpected(AnnotError::cos(cos::Error::not_a_dictionary(page)));
  if (entries.empty()) {
    dict->remove("Annots");
  } else {
    dict->set("Annots", cos::Object(cos::Array(entries)));
  }
  document.set_object(page.number, page.generation, std::move(copy));
  return {};
}

std::expected<CommentLocation, AnnotError> locate_comment(cos::Document& document, std::uint64_t page_index,
                                                          std::uint64_t comment_index) {
  auto pages = page_ids(document);
  if (!pages) return std::unexpected(pages.error());
  if (page_index >= pages->size()) return std::unexpected(AnnotError::page_out_of_range(page_index));
  const cos::ObjectId page = (*pages)[page_index];
  std::vector<cos::Object> entries = page_annotations(document, page.number);
  if (comment_index >= entries.size()) {
    return std::unexpected(AnnotError::no_such_comment(page_index, comment_index));
  }
  cos::Object& entry = entries[comment_index];
  if (entry.is_dictionary()) {
    const std::uint32_t number = document.add_object(std::move(entry));
    entry = cos::Object::reference(number);
    if (auto written = set_page_annotations(document, page, entries); !written) {
      return std::unexpected(written.error());
    }
    return CommentLocation{page, cos::ObjectId{number, 0}};
  }
  if (const auto ref = entry.as_reference()) {
    if (document.get_object(ref->number)->dictionary_or_stream_dict() != nullptr) {
      return CommentLocation{page, *ref};
    }
  }
  return std::unexpected(AnnotError::no_such_comment(page_index, comment_index));
}

std::int64_t annotation_flags(const cos::Document& document, std::uint32_t number) {
  const cos::ObjectPtr object = document.get_object(number);
  const cos::Dictionary* dict = object->dictionary_or_stream_dict();
  if (dict == nullptr) return 0;
  const cos::Object* f = dict->get("F");
  if (f == nullptr) return 0;
  return integral_value(*document.resolve(*f)).value_or(0);
}

void set_modified_date(cos::Dictionary& dict, const EditMeta& meta) {
  if (meta.date) dict.set("M", cos::Object::new_string(*meta.date));
}

std::vector<float> f32_array(const cos::Document& document, const cos::Dictionary& dict, std::string_view key) {
  const cos::Object* value = dict.get(key);
  if (value == nullptr) return {};
  const cos::ObjectPtr resolved = document.resolve(*value);
  const cos::Array* array = resolved->as_array();
  if (array == nullptr) return {};
  std::vector<float> out;
  out.reserve(array->size());
  for (const cos::Object& element : *array) {
    const auto n = document.resolve(element)->as_number();
    out.push_back(n ? static_cast<float>(*n) : 0.0f);
  }
  return out;
}

std::optional<std::size_t> destination_page_index(const cos::Document& document,
                                                  const std::vector<cos::ObjectId>& page_ids,
                                                  const cos::Object& destination) {
  const cos::ObjectPtr resolved = document.resolve(destination);
  const cos::Array* array = resolved->as_array();
  if (array == nullptr || array->empty()) return std::nullopt;
  const cos::Object& first = array->front();
  if (const auto ref = first.as_reference()) {
    for (std::size_t i = 0; i < page_ids.size(); ++i) {
      if (page_ids[i] == *ref) return i;
    }
    return std::nullopt;
  }
  if (const auto i = first.as_integer(); i && *i >= 0) return static_cast<std::size_t>(*i);
  return std::nullopt;
}

cos::Document copy_document(const cos::Document& document) { return document.clone(); }

std::optional<cos::Document> finish_comment_changes(const cos::Document&) { return std::nullopt; }

}  // namespace quill::annot
