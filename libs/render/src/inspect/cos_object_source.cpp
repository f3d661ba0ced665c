#include <algorithm>

#include "render/object_conversion.hpp"
#include "render/object_source.hpp"

namespace quill::render {

std::expected<std::unique_ptr<CosObjectSource>, SourceError> CosObjectSource::create(cos::Document document) {
  auto trailer = convert_cos_dictionary(document.trailer, 0);
  if (!trailer) return std::unexpected(std::move(trailer.error()));
  return std::unique_ptr<CosObjectSource>(new CosObjectSource(std::move(document), std::move(*trailer)));
}

CosObjectSource::CosObjectSource(cos::Document document, cos::Dictionary trailer)
    : document_(std::move(document)), trailer_(std::move(trailer)) {
  const std::vector<std::uint32_t> numbers = document_.object_numbers();
  entries_.reserve(numbers.size());
  for (std::uint32_t number : numbers) entries_.push_back(Entry{number, false, nullptr});
}

bool CosObjectSource::is_encrypted() const {
  return document_.security[0] != nullptr || trailer_.contains_key("Encrypt");
}

std::expected<const cos::Object*, SourceError> CosObjectSource::get_object(cos::ObjectId id) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), id.number,
                             [](const Entry& e, std::uint32_t n) { return e.number < n; });
  if (it == entries_.end() || it->number != id.number) return std::unexpected(SourceError::not_found(id));
  // generation_of: the overlay's, else the index entry's; an object in an
  // object stream counts as generation 0.
  if (document_.generation_of(id.number) != id.generation) return std::unexpected(SourceError::not_found(id));
  if (!it->filled) {
    it->filled = true;
    auto loaded = document_.load_object(id.number);
    if (loaded && *loaded) {
      // Most objects need no change: those are shared, not copied.
      auto same = in_inspection_form(**loaded, 0);
      if (same && *same) {
        it->object = *loaded;
      } else if (same) {
        auto converted = convert_cos_object(**loaded, 0);
        if (converted) it->object = std::make_shared<const cos::Object>(std::move(*converted));
      }
    }
    if (!it->object) fallback_ = true;
  }
  if (!it->object) return std::unexpected(SourceError::not_found(id));
  return it->object.get();
}

}  // namespace quill::render
