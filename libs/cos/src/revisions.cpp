// Revision boundaries of an incrementally saved file, opening an earlier
// revision, and carrying an edited copy's changes onto another reading of the
// same file.

#include <algorithm>
#include <functional>
#include <limits>
#include <string_view>

#include "cos/encryption.hpp"
#include "cos/parser.hpp"
#include "cos/revisions.hpp"

namespace quill::cos {

namespace {

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

bool is_line_end(std::uint8_t b) { return b == '\r' || b == '\n'; }

}  // namespace

std::vector<std::uint64_t> Document::revision_end_offsets() const {
  std::vector<std::uint64_t> ends;
  if (!revisions) return ends;
  static constexpr std::string_view marker = "%%EOF";
  const Buffer& bytes = *file;
  const std::boyer_moore_horspool_searcher searcher(marker.begin(), marker.end());
  for (const XrefRevision& revision : *revisions) {
    const std::uint64_t start = std::min<std::uint64_t>(saturating_add(header_offset, revision.offset), bytes.size());
    if (bytes.size() - start < marker.size()) continue;
    auto from = bytes.begin() + static_cast<std::ptrdiff_t>(start);
    auto found = std::search(from, bytes.end(), searcher);
    if (found == bytes.end()) continue;
    std::size_t end = static_cast<std::size_t>(found - bytes.begin()) + marker.size();
    for (int k = 0; k < 2 && end < bytes.size() && is_line_end(bytes[end]); ++k) ++end;
    if (ends.empty() || end > ends.back()) ends.push_back(end);
  }
  return ends;
}

std::expected<Document, Error> Document::load_revision(BufferPtr bytes) const {
  // The handler the file was opened with fits every earlier revision whose
  // encryption is the same, so no password is asked for again.
  SecuritySource source = security[0] ? SecuritySource::reuse(trailer_first_id(trailer), security[0])
                                      : SecuritySource::none();
  return Document::load(std::move(bytes), std::move(source), decode_limit);
}

std::vector<std::uint32_t> Document::changed_object_numbers() const {
  std::vector<std::uint32_t> numbers;
  numbers.reserve(overlay.size());
  for (const auto& [number, slot] : overlay) numbers.push_back(number);
  return numbers;
}

bool Document::entry_matches_object(std::uint32_t number) const {
  auto entry = xref_entry(number);
  if (!entry) return false;

  if (const auto* in_file = entry->as_in_file()) {
    const Buffer& bytes = *file;
    auto header_at = [&](std::uint64_t offset) {
      if (offset >= bytes.size()) return false;
      // Lengths are not resolved: only the header's number matters here.
      auto parsed = parser::parse_indirect_object(bytes, bytes.size(), file, static_cast<std::size_t>(offset),
                                                  parser::LengthResolver{});
      return parsed && parsed->number == number;
    };
    if (header_at(in_file->offset)) return true;
    return header_offset != 0 && header_at(saturating_add(in_file->offset, header_offset));
  }

  if (const auto* compressed = entry->as_compressed()) {
    auto index = object_stream_index(compressed->stream);
    if (!index) return false;
    const auto& entries = (*index)->entries;
    return compressed->index < entries.size() && entries[compressed->index] &&
           entries[compressed->index]->number == number;
  }
  return false;  // Free
}

std::expected<void, Error> Document::apply_changes_from(const Document& other) {
  const std::vector<std::uint32_t> a = object_numbers();
  const std::vector<std::uint32_t> b = other.object_numbers();
  // Fresh clones, so that the comparison neither fills nor evicts the
  // long-lived caches of either document.
  Document mine = clone();
  Document theirs = other.clone();

  std::vector<std::uint32_t> removed;
  for (std::uint32_t n : a)
    if (!std::binary_search(b.begin(), b.end(), n)) removed.push_back(n);

  std::vector<std::uint32_t> changed;
  for (std::uint32_t n : b) {
    const std::uint16_t generation = other.generation_of(n);
    bool unchanged = false;
    // Objects are compared only when the generations agree.
    if (std::binary_search(a.begin(), a.end(), n) && generation_of(n) == generation) {
      auto before = mine.load_object_cached(n);
      if (!before) return std::unexpected(before.error());
      auto after = theirs.load_object_cached(n);
      if (!after) return std::unexpected(after.error());
      unchanged = (*before)->eq(**after);
    }
    if (!unchanged) changed.push_back(n);
  }

  for (std::uint32_t n : removed) {
    const std::uint16_t generation = generation_of(n);
    overlay.set(n, ObjectSlot::freed(generation == 65535 ? generation : static_cast<std::uint16_t>(generation + 1)));
  }
  for (std::uint32_t n : changed) {
    auto object = theirs.load_object_cached(n);
    if (!object) return std::unexpected(object.error());
    set_object(n, other.generation_of(n), (*object)->clone());
  }
  trailer = other.trailer;
  return {};
}

UnchangedWalk Document::without_changes(std::vector<std::uint32_t> numbers) const {
  Document copy = clone();
  copy.overlay.clear();
  return UnchangedWalk{std::move(copy), std::move(numbers), 0};
}

std::optional<std::pair<std::uint32_t, std::expected<ObjectPtr, Error>>> UnchangedWalk::next() {
  if (cursor >= numbers.size()) return std::nullopt;
  std::uint32_t number = numbers[cursor++];
  return std::pair{number, document.load_object_cached(number)};
}

}  // namespace quill::cos
