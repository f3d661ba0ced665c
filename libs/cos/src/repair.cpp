// Repairing the index of a file being opened from the object headers it
// contains: adding objects that readable cross-reference data leaves out, or
// rebuilding index and trailer when the data is unusable.

#include "cos/repair.hpp"

#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_set>

#include <fmt/format.h>

#include "cos/parser.hpp"
#include "xref_internal.hpp"

namespace quill::cos {

namespace {

constexpr std::string_view trailer_keyword = "trailer";
constexpr std::string_view xref_type_marker = "/XRef";
// How far after an object header a cross-reference stream shows its /Type.
constexpr std::size_t xref_marker_window = 1024;

std::string_view text_of(FileBytes file) { return {reinterpret_cast<const char*>(file.data()), file.size()}; }

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// Every occurrence of the needle, ascending, in one pass.
std::vector<std::size_t> occurrences(std::string_view text, std::string_view needle) {
  std::vector<std::size_t> found;
  for (std::size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1))
    found.push_back(at);
  return found;
}

// Number -> location of its last header in the file: incremental updates
// append newer versions of an object after the older ones.
HeaderIndex header_map(const std::vector<parser::ObjectHeader>& headers) {
  HeaderIndex map;
  for (const auto& h : headers) map.insert_or_assign(h.number, HeaderLocation{h.offset, h.generation});
  return map;
}

bool first_type_is(const Dictionary& dict, std::string_view name) {
  const Object* type = dict.get("Type");
  return type && type->is_name(name);
}

// The first row of a classic section that starts with "0 N" and an in-use
// row: a writer that left out object 0's free entry, numbering every row one
// too low, so object N is missing from the index.
std::optional<std::uint32_t> shifted_table_number(const Document& document, const XrefRevision& revision) {
  FileBytes file = document.file_bytes();
  std::uint64_t at = revision.relative_to_header ? saturating_add(revision.offset, document.header_offset)
                                                 : revision.offset;
  if (at >= file.size()) return std::nullopt;
  parser::Cursor cursor(file, static_cast<std::size_t>(at));
  if (!cursor.match_keyword("xref")) return std::nullopt;
  auto first = parser::parse_object(cursor);
  if (!first || !first->is_integer()) return std::nullopt;
  auto count = parser::parse_object(cursor);
  if (!count || !count->is_integer()) return std::nullopt;
  if (*first->as_integer() != 0) return std::nullopt;
  std::int64_t n = *count->as_integer();
  xref_detail::TableRow row = xref_detail::read_table_row(cursor);
  if (row.type != "n") return std::nullopt;
  auto offset = xref_detail::parse_offset_token(row.offset);
  if (!offset || *offset == 0) return std::nullopt;
  if (n < 1 || n > std::int64_t{std::numeric_limits<std::uint32_t>::max()}) return std::nullopt;
  return static_cast<std::uint32_t>(n);
}

// The index as one ordered map, Free entries included.
XrefMap materialise(const Document& document) {
  const XrefTable& table = document.xref->table;
  if (const XrefMap* map = table.map()) return *map;
  std::vector<std::uint32_t> numbers;
  for (const auto& pair : std::get<XrefTable::Sections>(table.shape).pairs) {
    pair.main.numbers(numbers);
    if (pair.hybrid) pair.hybrid->numbers(numbers);
  }
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  XrefMap map;
  FileBytes file = document.file_bytes();
  for (std::uint32_t n : numbers)
    if (auto entry = table.lookup(n, file)) map.emplace_hint(map.end(), n, *entry);
  return map;
}

std::shared_ptr<const XrefIndex> rebuilt_index(XrefMap map) {
  return std::make_shared<const XrefIndex>(XrefIndex{XrefTable::rebuilt(std::move(map)), 0, false});
}

std::expected<void, Error> empty_caches(Document& document) {
  if (auto cleared = document.object_cache->clear(); !cleared) return cleared;
  return document.stream_cache->clear();
}

void strip_trailer(Dictionary& trailer) {
  for (std::string_view key : {"Prev", "XRefStm", "Type", "W", "Index", "Filter", "DecodeParms", "Length"})
    trailer.remove(key);
}

// Each number once, where its first header stands.
std::vector<std::uint32_t> numbers_in_scan_order(const std::vector<parser::ObjectHeader>& headers) {
  std::vector<std::uint32_t> order;
  std::unordered_set<std::uint32_t> seen;
  for (const auto& h : headers)
    if (seen.insert(h.number).second) order.push_back(h.number);
  return order;
}

// Members of the object streams among the numbers, for numbers the map does
// not list yet: a direct header wins, and the first stream in scan order wins
// among streams. Streams that do not load or decode add nothing.
void add_object_stream_members(const Document& document, const std::vector<std::uint32_t>& scan_order,
                               XrefMap& map) {
  for (std::uint32_t number : scan_order) {
    auto loaded = document.load_object(number);
    if (!loaded) continue;
    const Stream* stream = (*loaded)->as_stream();
    if (!stream || !first_type_is(stream->dict, "ObjStm")) continue;
    auto index = document.object_stream_index(number);
    if (!index) continue;
    const auto& entries = (*index)->entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (!entries[i] || map.contains(entries[i]->number)) continue;
      map.emplace(entries[i]->number, XrefEntry::compressed(number, static_cast<std::uint32_t>(i)));
    }
  }
}

struct TrailerChoice {
  std::optional<Dictionary> trailer;
  CatalogCheck score = CatalogCheck::Unusable;
  std::uint64_t position = 0;

  void offer(const Document& document, Dictionary candidate, std::uint64_t at) {
    CatalogCheck s = document.root_is_catalog(candidate);
    if (s == CatalogCheck::Unusable) return;
    if (trailer && (static_cast<int>(s) < static_cast<int>(score) || (s == score && at <= position))) return;
    trailer = std::move(candidate);
    score = s;
    position = at;
  }
};

}  // namespace

CatalogCheck Document::root_is_catalog(const Dictionary& candidate) const {
  const Object* root = candidate.get("Root");
  auto ref = root ? root->as_reference() : std::nullopt;
  if (!ref) return CatalogCheck::Unusable;
  auto loaded = load_object(ref->number);
  if (!loaded) return CatalogCheck::Unusable;
  const Dictionary* dict = (*loaded)->as_dictionary();
  if (!dict) return CatalogCheck::Unusable;
  if (first_type_is(*dict, "Catalog") || dict->contains_key("Pages")) return CatalogCheck::Yes;
  return CatalogCheck::No;
}

bool xref_needs_augmenting(const Document& document) {
  FileBytes file = document.file_bytes();
  const XrefTable& table = document.xref->table;
  auto zero = table.lookup(0, file);
  if (zero && zero->as_in_file()) return true;
  for (const XrefSuspect& suspect : *document.suspects)
    if (!table.lookup(suspect.number, file)) return true;
  return false;
}

void augment_xref(Document& document, std::vector<std::string>& warnings) {
  if (!xref_needs_augmenting(document)) return;
  FileBytes file = document.file_bytes();

  std::unordered_set<std::uint32_t> wanted;
  for (const XrefSuspect& suspect : *document.suspects) wanted.insert(suspect.number);
  auto zero = document.xref->table.lookup(0, file);
  if (zero && zero->as_in_file()) {
    for (const XrefRevision& revision : *document.revisions)
      if (!revision.is_stream)
        if (auto n = shifted_table_number(document, revision)) wanted.insert(*n);
  }

  auto headers = std::make_shared<const HeaderIndex>(header_map(parser::scan_object_headers(file)));
  document.header_index = headers;

  XrefMap map = materialise(document);
  std::uint64_t added = 0;
  for (const auto& [number, location] : *headers) {
    if (number == 0 || map.contains(number) || !wanted.contains(number)) continue;
    map.emplace(number, XrefEntry::in_file(location.generation, location.offset));
    ++added;
  }
  if (added == 0) return;
  document.xref = rebuilt_index(std::move(map));
  // Numbers looked up before had no entry and may be cached as null.
  (void)empty_caches(document);
  warnings.push_back(fmt::format(
      "the cross-reference data leaves out {} objects the file contains; located them by their object headers",
      added));
}

std::expected<void, Error> rebuild_xref_from_headers(Document& document, std::vector<std::string>& warnings) {
  FileBytes file = document.file_bytes();
  std::string_view text = text_of(file);

  // Headers, their numbers in file order, and which of them may be
  // cross-reference streams (a "/XRef" shortly after the header).
  std::vector<parser::ObjectHeader> headers = parser::scan_object_headers(file);
  HeaderIndex by_number = header_map(headers);
  if (by_number.empty()) return std::unexpected(Error::structure("no objects found"));

  std::vector<std::uint32_t> scan_order = numbers_in_scan_order(headers);
  std::vector<std::size_t> markers = occurrences(text, xref_type_marker);
  std::vector<std::size_t> xref_candidates;  // header offsets, file order
  for (const auto& h : headers) {
    std::size_t window_end = h.end + std::min(xref_marker_window, file.size() - h.end);
    if (window_end - h.end < xref_type_marker.size()) continue;
    auto it = std::lower_bound(markers.begin(), markers.end(), h.end);
    if (it != markers.end() && *it + xref_type_marker.size() <= window_end) xref_candidates.push_back(h.offset);
  }

  // The header index, then the members of object streams where no header
  // claims the number (a direct header wins; the first stream in scan order
  // wins among streams).
  XrefMap map;
  for (const auto& [number, location] : by_number)
    map.emplace_hint(map.end(), number, XrefEntry::in_file(location.generation, location.offset));
  document.xref = rebuilt_index(map);
  if (auto cleared = empty_caches(document); !cleared) return cleared;

  add_object_stream_members(document, scan_order, map);
  const std::size_t count = map.size();
  document.xref = rebuilt_index(std::move(map));
  if (auto cleared = empty_caches(document); !cleared) return cleared;

  // The trailer. Candidates from "trailer" keywords and cross-reference
  // stream dictionaries; a later one wins a tie.
  TrailerChoice choice;
  for (std::size_t at : occurrences(text, trailer_keyword)) {
    parser::Cursor cursor(file, at + trailer_keyword.size());
    cursor.set_source(document.file);
    auto object = parser::parse_object(cursor);
    if (!object) continue;
    if (Dictionary* dict = object->as_dictionary_mut()) choice.offer(document, std::move(*dict), at);
  }
  for (std::size_t at : xref_candidates) {
    if (choice.trailer && choice.score == CatalogCheck::Yes && at < choice.position) continue;
    auto parsed = parser::parse_indirect_object(file, file.size(), document.file, at, parser::LengthResolver{});
    if (!parsed) continue;
    Stream* stream = parsed->object.as_stream_mut();
    if (!stream || !first_type_is(stream->dict, "XRef")) continue;
    choice.offer(document, std::move(stream->dict), at);
  }
  if (!choice.trailer) {
    for (std::uint32_t number : document.xref->table.numbers_in_use(file)) {
      auto loaded = document.load_object(number);
      if (!loaded) continue;
      const Dictionary* dict = (*loaded)->as_dictionary();
      if (!dict || !first_type_is(*dict, "Catalog")) continue;
      Dictionary made;
      made.set("Root", Object::reference(number, document.generation_of(number)));
      choice.trailer = std::move(made);
      break;
    }
  }
  if (!choice.trailer) return std::unexpected(Error::structure("no document catalog found"));

  strip_trailer(*choice.trailer);
  document.trailer = std::move(*choice.trailer);
  document.revisions = std::make_shared<const std::vector<XrefRevision>>();
  warnings.push_back(rebuilt_index_warning(count));
  return {};
}

std::string rebuilt_index_warning(std::size_t count) {
  return fmt::format("rebuilt cross-reference index from {} object headers", count);
}

std::expected<std::optional<std::size_t>, Error> add_members_after_unlock(Document& document) {
  const XrefMap* current = document.xref->table.map();
  if (!current) return std::nullopt;
  std::vector<std::uint32_t> scan_order = numbers_in_scan_order(parser::scan_object_headers(document.file_bytes()));
  XrefMap map = *current;
  std::size_t before = map.size();
  add_object_stream_members(document, scan_order, map);
  if (map.size() == before) return std::nullopt;
  std::size_t count = map.size();
  document.xref = rebuilt_index(std::move(map));
  if (auto cleared = empty_caches(document); !cleared) return std::unexpected(cleared.error());
  return count;
}

}  // namespace quill::cos
