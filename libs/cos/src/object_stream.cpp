// Reading an object stream (/Type /ObjStm) into the positions of its members.

#include <cmath>
#include <limits>

#include "cos/document.hpp"
#include "cos/limits.hpp"
#include "cos/parser.hpp"

namespace quill::cos {

namespace {

// An Integer, or a Real truncated towards zero (saturating); else 0.
std::int64_t count_value(const Dictionary& dict, std::string_view key) {
  const Object* value = dict.get(key);
  if (!value) return 0;
  if (auto i = value->as_integer()) return *i;
  if (value->is_real()) {
    double d = std::trunc(std::get<double>(value->value()));
    if (std::isnan(d)) return 0;
    if (d >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (d <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
  }
  return 0;
}

}  // namespace

std::expected<std::shared_ptr<const ObjectStreamIndex>, Error> Document::object_stream_index(
    std::uint32_t stream_number) const {
  auto cached = stream_cache->find(stream_number);
  if (!cached) return std::unexpected(cached.error());
  if (*cached) return std::move(*cached);

  std::optional<Stream> stream;
  if (auto loaded = load_object(stream_number); loaded && (*loaded)->is_stream()) {
    stream = *(*loaded)->as_stream();
  } else {
    // The index may point into the wrong place; a stream that was replaced
    // or freed is gone for good.
    if (overlay.contains(stream_number)) return std::unexpected(Error::missing_object(stream_number));
    if (auto entry = xref_entry(stream_number); entry && entry->is_free())
      return std::unexpected(Error::missing_object(stream_number));
    auto found = find_object_in_file(stream_number);
    if (!found) return std::unexpected(Error::missing_object(stream_number));
    Object object =
        with_filters_resolved(decrypt_loaded(std::move(found->second), found->first.number, found->first.generation));
    if (Stream* s = object.as_stream_mut()) stream = std::move(*s);
  }
  if (!stream) return std::unexpected(Error::missing_object(stream_number));

  std::int64_t n = std::clamp<std::int64_t>(count_value(stream->dict, "N"), 0, limits::max_object_stream_members);
  std::int64_t first = std::max<std::int64_t>(count_value(stream->dict, "First"), 0);

  auto decoded = stream->decode_lenient(decode_limit);
  if (!decoded) return std::unexpected(decoded.error());

  auto index = std::make_shared<ObjectStreamIndex>();
  index->data = std::make_shared<const Buffer>(std::move(*decoded));
  const Buffer& data = *index->data;
  parser::Cursor cursor(std::span<const std::uint8_t>(data.data(), data.size()));
  for (std::int64_t i = 0; i < n; ++i) {
    auto number = parser::parse_object(cursor);
    if (!number || !number->is_integer()) break;
    auto offset = parser::parse_object(cursor);
    if (!offset || !offset->is_integer()) break;
    std::int64_t num = *number->as_integer();
    std::int64_t off = *offset->as_integer();
    // first and off are both non-negative here, so the sum cannot wrap when
    // checked against the headroom first.
    bool present = num >= 0 && num <= std::int64_t{std::numeric_limits<std::uint32_t>::max()} && off >= 0 &&
                   off <= std::numeric_limits<std::int64_t>::max() - first &&
                   static_cast<std::uint64_t>(off + first) < data.size();
    if (present)
      index->entries.emplace_back(
          ObjectStreamIndex::Entry{static_cast<std::uint32_t>(num), static_cast<std::uint64_t>(off + first)});
    else
      index->entries.emplace_back(std::nullopt);
  }

  index->index_numbers();
  std::shared_ptr<const ObjectStreamIndex> shared = std::move(index);
  auto inserted = stream_cache->insert_bounded(stream_number, shared, limits::stream_cache_entries);
  if (!inserted) return std::unexpected(inserted.error());
  auto trimmed = trim_object_stream_cache(stream_number);
  if (!trimmed) return std::unexpected(trimmed.error());
  return shared;
}

}  // namespace quill::cos
