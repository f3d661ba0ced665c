// Loading objects by number: the overlay, the shared cache, then the index
// with its fallbacks for wrong offsets; and the per-thread guard against
// reference cycles that indirect /Length values can create.

#include <algorithm>
#include <limits>
#include <unordered_map>

#include <fmt/format.h>

#include "cos/document.hpp"
#include "cos/keyword_index.hpp"
#include "cos/limits.hpp"
#include "cos/parser.hpp"
#include "xref_internal.hpp"

namespace quill::cos {

namespace {

// Per thread: the numbers being loaded (innermost last) and the answers of
// resolve_length, which live exactly as long as the outermost load.
struct LoadState {
  std::vector<std::uint32_t> stack;
  std::unordered_map<std::uint32_t, std::optional<std::int64_t>> lengths;
};

LoadState& load_state() {
  thread_local LoadState state;
  return state;
}

class LoadFrame {
 public:
  LoadFrame(LoadState& state, std::uint32_t number) : state_(state) { state_.stack.push_back(number); }
  LoadFrame(const LoadFrame&) = delete;
  LoadFrame& operator=(const LoadFrame&) = delete;
  ~LoadFrame() {
    state_.stack.pop_back();
    if (state_.stack.empty()) state_.lengths.clear();
  }

 private:
  LoadState& state_;
};

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

}  // namespace

std::expected<ObjectPtr, Error> Document::load_object(std::uint32_t number) const {
  if (const ObjectSlot* slot = overlay.find(number)) {
    if (auto* present = slot->as_present()) return present->object;
    return std::make_shared<const Object>();
  }

  auto cached = object_cache->find(number);
  if (!cached) return std::unexpected(cached.error());
  if (*cached) return std::move(*cached);

  LoadState& state = load_state();
  if (state.stack.size() >= static_cast<std::size_t>(limits::max_load_depth) ||
      std::find(state.stack.begin(), state.stack.end(), number) != state.stack.end())
    return std::unexpected(Error::syntax(fmt::format("reference cycle while loading object {}", number), 0));
  LoadFrame frame(state, number);

  auto loaded = load_uncached(number);
  if (!loaded) return std::unexpected(loaded.error());
  auto inserted = object_cache->insert_bounded(number, *loaded, limits::object_cache_entries);
  if (!inserted) return std::unexpected(inserted.error());
  auto trimmed = trim_object_cache(number, **loaded);
  if (!trimmed) return std::unexpected(trimmed.error());
  return std::move(*loaded);
}

std::expected<ObjectPtr, Error> Document::load_uncached(std::uint32_t number) const {
  auto entry = xref_entry(number);
  if (!entry || entry->is_free()) return std::make_shared<const Object>();

  if (const auto* in_file = entry->as_in_file()) {
    if (auto object = load_at_offset(number, in_file->offset))
      return std::make_shared<const Object>(with_filters_resolved(std::move(*object)));
    if (header_offset != 0) {
      if (auto object = load_at_offset(number, saturating_add(in_file->offset, header_offset)))
        return std::make_shared<const Object>(with_filters_resolved(std::move(*object)));
    }
    if (auto it = header_index->find(number); it != header_index->end()) {
      if (auto object = load_at_offset(number, it->second.offset))
        return std::make_shared<const Object>(with_filters_resolved(std::move(*object)));
    }
    if (auto found = find_object_in_file(number))
      return std::make_shared<const Object>(with_filters_resolved(
          decrypt_loaded(std::move(found->second), found->first.number, found->first.generation)));
    return std::unexpected(unreadable_or_missing(number, in_file->offset));
  }

  const auto& compressed = std::get<XrefEntry::Compressed>(entry->value);
  auto index = object_stream_index(compressed.stream);
  if (!index) return std::unexpected(index.error());
  const auto& entries = (*index)->entries;
  const ObjectStreamIndex::Entry* member = nullptr;
  if (compressed.index < entries.size() && entries[compressed.index] && entries[compressed.index]->number == number)
    member = &*entries[compressed.index];
  if (!member) member = (*index)->find(number);
  if (!member) return std::unexpected(Error::missing_object(number));

  const Buffer& data = *(*index)->data;
  parser::Cursor cursor(std::span<const std::uint8_t>(data.data(), data.size()),
                        static_cast<std::size_t>(std::min<std::uint64_t>(member->offset, data.size())));
  cursor.set_source((*index)->data);
  auto object = parser::parse_object(cursor);
  if (!object) return std::unexpected(object.error());
  return std::make_shared<const Object>(std::move(*object));
}

Error Document::unreadable_or_missing(std::uint32_t number, std::uint64_t offset) const {
  // Only reached when every place failed: find the first header of this
  // number among them and say why its value did not parse.
  FileBytes bytes = file_bytes();
  std::vector<std::uint64_t> places{offset};
  if (header_offset != 0) places.push_back(saturating_add(offset, header_offset));
  if (auto it = header_index->find(number); it != header_index->end()) places.push_back(it->second.offset);
  if (auto index = KeywordIndex::for_buffer(file)) {
    auto offsets = index->header_offsets(number);
    places.insert(places.end(), offsets.rbegin(), offsets.rend());
  }
  for (std::uint64_t at : places) {
    if (xref_detail::header_number_at(bytes, at) != number) continue;
    auto parsed = parser::parse_indirect_object(bytes, bytes.size(), file, static_cast<std::size_t>(at),
                                                parser::LengthResolver{});
    if (!parsed) return Error::unreadable_object(number, parsed.error().message());
  }
  return Error::missing_object(number);
}

Object Document::with_filters_resolved(Object object) const {
  Stream* stream = object.as_stream_mut();
  if (!stream) return object;
  // One level: a reference, or references inside an array, each to a value
  // of the kind that may stand there. A reference that does not resolve
  // stays, which reads as a missing entry.
  auto resolve_one = [this](Object& value, bool top, bool filter) {
    auto ref = value.as_reference();
    if (!ref) return;
    auto loaded = load_object(ref->number);
    if (!loaded) return;
    const Object& found = **loaded;
    bool fits = filter ? found.is_name() : found.is_dictionary();
    if (top) fits = fits || found.is_array();
    if (fits) value = found;
  };
  for (bool filter : {true, false}) {
    Object* value = stream->dict.get_mut(filter ? "Filter" : "DecodeParms");
    if (!value) continue;
    resolve_one(*value, true, filter);
    // Filter chains are short; a longer array is left as it is, so that
    // resolving never copies one value many times over.
    if (Array* items = value->as_array_mut(); items && items->size() <= limits::max_resolved_filter_entries)
      for (Object& item : *items) resolve_one(item, false, filter);
  }
  return object;
}

std::optional<Object> Document::load_at_offset(std::uint32_t number, std::uint64_t offset) const {
  FileBytes bytes = file_bytes();
  parser::LengthResolver resolver = [this](std::uint32_t n, std::uint16_t g) { return resolve_length(n, g); };
  auto parsed = parser::parse_indirect_object(bytes, bytes.size(), file, static_cast<std::size_t>(offset), resolver);
  if (!parsed || parsed->number != number) return std::nullopt;
  return decrypt_loaded(std::move(parsed->object), number, parsed->generation);
}

std::optional<std::pair<ObjectId, Object>> Document::find_object_in_file(std::uint32_t number) const {
  // The index lists, in file order, exactly the places where a header of this
  // number stands; the last one whose object parses is the answer.
  auto index = KeywordIndex::for_buffer(file);
  if (!index) return std::nullopt;
  FileBytes bytes = file_bytes();
  auto offsets = index->header_offsets(number);
  for (std::size_t k = offsets.size(); k-- > 0;) {
    // An earlier version ends before the next header of its number, so that
    // many versions that fail to parse cost one pass over them, not one each.
    std::size_t end = k + 1 < offsets.size() ? offsets[k + 1] : bytes.size();
    auto parsed = parser::parse_indirect_object(bytes, end, file, offsets[k], parser::LengthResolver{}, index.get());
    if (parsed && parsed->number == number)
      return std::pair{ObjectId{parsed->number, parsed->generation}, std::move(parsed->object)};
  }
  return std::nullopt;
}

std::optional<std::int64_t> Document::resolve_length(std::uint32_t number, std::uint16_t) const {
  LoadState& state = load_state();
  if (auto it = state.lengths.find(number); it != state.lengths.end()) return it->second;
  std::optional<std::int64_t> answer;
  if (auto loaded = load_object(number)) answer = xref_detail::integral_value(**loaded);
  // Outside any load there is no outermost load to end the answer's life.
  if (!state.stack.empty()) state.lengths.emplace(number, answer);
  return answer;
}

std::expected<ObjectPtr, Error> Document::load_object_cached(std::uint32_t number) {
  auto result = load_object(number);

  std::optional<std::uint32_t> holder;
  if (auto entry = xref_entry(number); entry && entry->as_compressed()) holder = entry->as_compressed()->stream;
  (void)stream_cache->with_lock([&](ObjectStreamCache::Map& map) {
    if (map.size() == stream_cache_seen) return;
    std::uint64_t total = 0;
    for (const auto& [n, index] : map) total = saturating_add(total, index->memory_size());
    if (map.size() >= limits::walk_cache_entries || total > limits::walk_cache_bytes) {
      std::erase_if(map, [&](const auto& item) { return !holder || item.first != *holder; });
    }
    stream_cache_seen = map.size();
  });

  (void)object_cache->with_lock([&](ObjectCache::Map& map) {
    if (map.size() >= limits::walk_cache_entries) {
      map.clear();
      return;
    }
    std::uint64_t total = 0;
    for (const auto& [n, object] : map) total = saturating_add(total, object->owned_data_size(file.get()));
    if (total > limits::walk_cache_bytes) map.clear();
  });
  return result;
}

ObjectPtr Document::get_object_cached(std::uint32_t number) {
  auto object = load_object_cached(number);
  if (!object) return std::make_shared<const Object>();
  return std::move(*object);
}

}  // namespace quill::cos
