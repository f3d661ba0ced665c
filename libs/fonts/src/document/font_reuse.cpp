#include "fonts/font_reuse.hpp"

#include <algorithm>
#include <cmath>

#include "fonts/limits.hpp"
#include "utf8.hpp"

namespace quill::fonts {
namespace {

bool is_candidate(std::string_view key) { return key.size() >= 6 && key.starts_with("BFFull"); }

bool same_bytes(const std::optional<std::vector<std::uint8_t>>& a, std::span<const std::uint8_t> b) {
  return a && std::equal(a->begin(), a->end(), b.begin(), b.end());
}

// Calls f on the first candidates of the entries, until f returns true.
template <typename F>
void for_each_candidate(const std::vector<cos::DictEntry>& entries, F&& f) {
  std::size_t seen = 0;
  for (const cos::DictEntry& entry : entries) {
    if (!is_candidate(entry.key)) continue;
    if (seen++ == max_reuse_candidates) return;
    if (f(entry)) return;
  }
}

}  // namespace

bool WrittenFont::font_file_matches(const cos::Document& document,
                                    std::span<const std::uint8_t> font_file_bytes) const {
  const cos::ObjectPtr object = document.resolve(font_file);
  const cos::Stream* stream = object->as_stream();
  return stream != nullptr && font_file_stream_matches(document, *stream, font_file_bytes);
}

std::optional<WrittenFont> written_font_parts(const cos::Document& document, std::string_view key,
                                              const cos::Object& value) {
  auto type0 = document.get_dictionary(value);
  if (!type0) return std::nullopt;
  const cos::Object* descendants_entry = type0->get("DescendantFonts");
  if (descendants_entry == nullptr) return std::nullopt;
  const cos::ObjectPtr descendants = document.resolve(*descendants_entry);
  const cos::Array* array = descendants->as_array();
  if (array == nullptr || array->empty()) return std::nullopt;
  auto cid_font = document.get_dictionary(array->front());
  if (!cid_font) return std::nullopt;
  const cos::Object* descriptor_entry = cid_font->get("FontDescriptor");
  if (descriptor_entry == nullptr) return std::nullopt;
  auto descriptor = document.get_dictionary(*descriptor_entry);
  if (!descriptor) return std::nullopt;
  const cos::Object* file = descriptor->get("FontFile2");
  if (file == nullptr) file = descriptor->get("FontFile3");
  if (file == nullptr || !file->is_reference()) return std::nullopt;
  return WrittenFont{utf8::lossy(key), std::move(*type0), std::move(*cid_font), file->clone()};
}

bool font_file_stream_matches(const cos::Document& document, const cos::Stream& stream,
                              std::span<const std::uint8_t> font_file) {
  if (!stream.dict.contains_key("BFFullFont")) return false;
  const cos::Object* length_entry = stream.dict.get("Length1");
  if (length_entry == nullptr) return false;
  const cos::ObjectPtr length = document.resolve(*length_entry);
  if (auto integer = length->as_integer()) {
    if (*integer < 0 || static_cast<std::uint64_t>(*integer) != font_file.size()) return false;
  } else if (length->is_real()) {
    const double real = *length->as_number();
    if (!std::isfinite(real) || real != std::trunc(real) || real != static_cast<double>(font_file.size())) return false;
  } else {
    return false;
  }
  auto decoded = stream.decode_lenient(reuse_decode_limit);
  return decoded && std::equal(decoded->begin(), decoded->end(), font_file.begin(), font_file.end());
}

std::optional<std::vector<std::uint8_t>> decoded_stream_bytes(const cos::Document& document,
                                                               const cos::Object* object) {
  if (object == nullptr) return std::nullopt;
  const cos::ObjectPtr loaded = document.resolve(*object);
  const cos::Stream* stream = loaded->as_stream();
  if (stream == nullptr) return std::nullopt;
  auto decoded = stream->decode_lenient(reuse_decode_limit);
  if (!decoded) return std::nullopt;
  return std::move(*decoded);
}

std::optional<std::string> find_written_font(const cos::Document& document, const std::vector<cos::DictEntry>& entries,
                                             std::string_view pdf_name, std::span<const std::uint8_t> font_file,
                                             std::span<const std::uint8_t> glyph_data,
                                             std::span<const std::uint8_t> to_unicode) {
  std::optional<std::string> found;
  for_each_candidate(entries, [&](const cos::DictEntry& entry) {
    auto font = written_font_parts(document, entry.key, entry.value);
    if (!font) return false;
    const cos::Object* glyph_object = font->cid_font.get("CIDToGIDMap");
    if (glyph_object == nullptr) glyph_object = font->type0.get("Encoding");
    const cos::Object* base_font = font->type0.get("BaseFont");
    if (base_font == nullptr || !base_font->is_name(pdf_name)) return false;
    if (!same_bytes(decoded_stream_bytes(document, font->type0.get("ToUnicode")), to_unicode)) return false;
    if (!same_bytes(decoded_stream_bytes(document, glyph_object), glyph_data)) return false;
    // The font file, the largest stream, last.
    if (!font->font_file_matches(document, font_file)) return false;
    found = font->key;
    return true;
  });
  return found;
}

std::optional<cos::Object> find_font_file_in_resources(const cos::Document& document,
                                                       const std::vector<cos::DictEntry>& entries,
                                                       std::span<const std::uint8_t> font_file) {
  std::optional<cos::Object> found;
  for_each_candidate(entries, [&](const cos::DictEntry& entry) {
    auto font = written_font_parts(document, entry.key, entry.value);
    if (!font || !font->font_file_matches(document, font_file)) return false;
    found = font->font_file;
    return true;
  });
  return found;
}

std::optional<cos::ObjectId> find_font_file_in_document(const cos::Document& document,
                                                        std::span<const std::uint8_t> font_file) {
  const std::vector<std::uint32_t> numbers = document.object_numbers();
  cos::Document copy = document.clone();
  const std::size_t count = std::min(numbers.size(), max_reuse_scan_objects);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t number = numbers[i];
    const std::uint16_t generation = document.generation_of(number);
    const cos::ObjectPtr object = copy.get_object_cached(number);
    const cos::Stream* stream = object ? object->as_stream() : nullptr;
    if (stream != nullptr && font_file_stream_matches(copy, *stream, font_file)) {
      return cos::ObjectId{number, generation};
    }
  }
  return std::nullopt;
}

}  // namespace quill::fonts
