// Repairing the index of a file being opened from the object headers it
// contains: adding objects that readable cross-reference data leaves out, or
// rebuilding index and trailer when the data is unusable.

#include "cos/repair.hpp"

#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include <filters/decode.hpp>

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

// Reading objects while the rebuild looks for object streams, trailers and
// catalogs. Each object is parsed only up to the next object header in the
// file and only when its value starts as a dictionary, so that objects that
// nest the rest of the file (strings, arrays, dictionaries that close only at
// its end) cost the bytes up to the next header, not the rest of the file:
// the rebuild stays linear in the file size. Objects are read as stored (not
// decrypted); the names it looks at are never encrypted.
class RebuildReader {
 public:
  RebuildReader(const Document& document, const std::vector<parser::ObjectHeader>& headers)
      : document_(document), file_(document.file_bytes()) {
    starts_.reserve(headers.size());
    for (const auto& h : headers) starts_.push_back(h.offset);
    // Headers come in file order already; sorting guards the general case.
    if (!std::is_sorted(starts_.begin(), starts_.end())) std::sort(starts_.begin(), starts_.end());
  }

  // Where the object whose header stands at `offset` must end at the latest.
  std::size_t region_end(std::size_t offset) const {
    auto next = std::upper_bound(starts_.begin(), starts_.end(), offset);
    return next == starts_.end() ? file_.size() : *next;
  }

  // The dictionary or stream of the header at `offset` (number checked), read
  // within its region; nothing for any other value.
  std::optional<Object> at_offset(std::uint32_t number, std::size_t offset) const {
    if (offset >= file_.size()) return std::nullopt;
    const std::size_t end = region_end(offset);
    parser::Cursor cursor(file_, end, offset);
    cursor.skip_whitespace();
    (void)cursor.read_token();
    cursor.skip_whitespace();
    (void)cursor.read_token();
    if (!cursor.match_keyword("obj")) return std::nullopt;
    cursor.skip_whitespace();
    if (cursor.peek() != '<' || cursor.peek_at(1) != '<') return std::nullopt;
    auto parsed = parser::parse_indirect_object(file_, end, document_.file, offset, parser::LengthResolver{});
    if (!parsed || parsed->number != number) return std::nullopt;
    return std::move(parsed->object);
  }

  // The dictionary (or stream dictionary) of object `number` through the
  // document's current index; members of object streams are loaded normally.
  std::optional<Dictionary> dictionary(std::uint32_t number) const {
    if (auto it = memo_.find(number); it != memo_.end()) return it->second;
    std::optional<Dictionary> result;
    auto entry = document_.xref_entry(number);
    if (entry && entry->as_in_file()) {
      if (auto object = at_offset(number, static_cast<std::size_t>(entry->as_in_file()->offset)))
        if (const Dictionary* dict = object->dictionary_or_stream_dict()) result = *dict;
    } else if (entry && entry->as_compressed()) {
      if (auto loaded = document_.load_object(number))
        if (const Dictionary* dict = (*loaded)->dictionary_or_stream_dict()) result = *dict;
    }
    memo_.emplace(number, result);
    return result;
  }

  // How well a trailer leads to a catalog: 0 unusable (dropped), 1 its /Root
  // is a dictionary but no catalog, 2 a catalog by /Type or by /Pages, 3 a
  // dictionary of /Type /Catalog with /Pages, 4 that and its /Pages leads to
  // a dictionary (the page tree).
  int rank(const Dictionary& trailer) const {
    const Object* root = trailer.get("Root");
    auto ref = root ? root->as_reference() : std::nullopt;
    if (!ref) return 0;
    return catalog_rank(ref->number);
  }

  int catalog_rank(std::uint32_t number) const {
    auto catalog = dictionary(number);
    if (!catalog) return 0;
    const bool typed = first_type_is(*catalog, "Catalog");
    const bool has_pages = catalog->contains_key("Pages");
    if (!typed && !has_pages) return 1;
    if (!typed || !has_pages) return 2;
    auto pages = catalog->get_reference("Pages");
    if (pages && dictionary(pages->number)) return 4;
    return 3;
  }

 private:
  const Document& document_;
  FileBytes file_;
  std::vector<std::size_t> starts_;
  mutable std::unordered_map<std::uint32_t, std::optional<Dictionary>> memo_;
};

// Members of the object streams among the numbers, for numbers the map does
// not list yet: a direct header wins, and the first stream in scan order wins
// among streams. Streams that do not load or decode add nothing.
void add_object_stream_members(const Document& document, const RebuildReader& reader,
                               const std::vector<parser::ObjectHeader>& headers, XrefMap& map) {
  std::unordered_set<std::uint32_t> seen;
  for (const auto& h : headers) {
    if (!seen.insert(h.number).second) continue;
    // The object the index holds for this number: its last header.
    auto entry = document.xref_entry(h.number);
    if (!entry || !entry->as_in_file()) continue;
    auto probe = reader.at_offset(h.number, static_cast<std::size_t>(entry->as_in_file()->offset));
    const Stream* stream = probe ? probe->as_stream() : nullptr;
    if (!stream || !first_type_is(stream->dict, "ObjStm")) continue;
    auto index = document.object_stream_index(h.number);
    if (!index) continue;
    const auto& entries = (*index)->entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (!entries[i] || map.contains(entries[i]->number)) continue;
      map.emplace(entries[i]->number, XrefEntry::compressed(h.number, static_cast<std::uint32_t>(i)));
    }
  }
}

struct TrailerChoice {
  std::optional<Dictionary> trailer;
  int score = 0;
  std::uint64_t position = 0;
  // The /ID of the last candidate in the file that has one, usable or not.
  std::optional<Object> last_id;
  std::uint64_t last_id_position = 0;

  void offer(const RebuildReader& reader, Dictionary candidate, std::uint64_t at) {
    if (const Object* id = candidate.get("ID"); id && id->is_array() && (!last_id || at > last_id_position)) {
      last_id = *id;
      last_id_position = at;
    }
    int s = reader.rank(candidate);
    if (s == 0) return;
    if (trailer && (s < score || (s == score && at <= position))) return;
    trailer = std::move(candidate);
    score = s;
    position = at;
  }
};

// A standard security handler's dictionary found among the objects.
struct FoundEncryption {
  std::uint32_t number = 0;
  std::int64_t revision = 0;
};

bool is_standard_encryption(const Dictionary& dict) {
  const Object* filter = dict.get("Filter");
  const Object* o = dict.get("O");
  const Object* u = dict.get("U");
  return filter && filter->is_name("Standard") && o && o->is_string() && u && u->is_string();
}

// The last standard encryption dictionary in the file, read as stored. Only
// files that name the handler at all are searched.
std::optional<FoundEncryption> find_encryption_dictionary(const Document& document, const RebuildReader& reader,
                                                          std::string_view text) {
  if (text.find("/Standard") == std::string_view::npos) return std::nullopt;
  std::optional<FoundEncryption> found;
  std::uint64_t found_at = 0;
  for (std::uint32_t number : document.xref->table.numbers_in_use(document.file_bytes())) {
    auto entry = document.xref_entry(number);
    if (!entry || !entry->as_in_file()) continue;  // read before any stream can be decrypted
    auto dict = reader.dictionary(number);
    if (!dict || !is_standard_encryption(*dict)) continue;
    if (found && entry->as_in_file()->offset < found_at) continue;
    const Object* r = dict->get("R");
    found = FoundEncryption{number, r && r->as_integer() ? *r->as_integer() : 0};
    found_at = entry->as_in_file()->offset;
  }
  return found;
}

// Bytes a text string of the file would not hold: control bytes other than
// tab, line feed and carriage return, outside UTF-16 text.
bool looks_like_ciphertext(const Bytes& bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE && static_cast<unsigned char>(bytes[1]) == 0xFF)
    return false;
  return std::any_of(bytes.begin(), bytes.end(), [](char ch) {
    auto b = static_cast<unsigned char>(ch);
    return b < 0x20 && b != '\t' && b != '\n' && b != '\r';
  });
}

// Whether the objects of the file are encrypted: some Flate stream among the
// first few does not decode, or some string of a dictionary does not read as
// text (streams may be left in clear by an identity crypt filter).
bool objects_need_decryption(const Document& document, const RebuildReader& reader, std::uint32_t encrypt_number) {
  constexpr int streams_to_try = 16;
  constexpr std::uint64_t probe_limit = 65536;
  int streams = 0;
  for (std::uint32_t number : document.xref->table.numbers_in_use(document.file_bytes())) {
    if (number == encrypt_number) continue;
    auto entry = document.xref_entry(number);
    if (!entry || !entry->as_in_file()) continue;
    auto object = reader.at_offset(number, static_cast<std::size_t>(entry->as_in_file()->offset));
    if (!object) continue;
    if (const Stream* stream = object->as_stream()) {
      const Object* type = stream->dict.get("Type");
      if (streams == streams_to_try || (type && type->is_name("XRef"))) continue;
      auto steps = stream->filter_chain();
      if (steps.empty() || steps.front().filter.kind != filters::Filter::Kind::FlateDecode) continue;
      steps.resize(1);
      ++streams;
      auto decoded = filters::decode_stream_filters(steps, stream->data.bytes(), probe_limit, true);
      if (!decoded && !std::holds_alternative<filters::LimitExceeded>(decoded.error().detail)) return true;
      continue;
    }
    const Dictionary* dict = object->as_dictionary();
    const Object* type = dict->get("Type");
    if (type && (type->is_name("Sig") || type->is_name("DocTimeStamp"))) continue;
    for (const DictEntry& item : dict->entries())
      if (const String* string = item.value.as_string(); string && looks_like_ciphertext(string->bytes))
        return true;
  }
  return false;
}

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

  {
    RebuildReader reader(document, headers);
    add_object_stream_members(document, reader, headers, map);
  }
  const std::size_t count = map.size();
  document.xref = rebuilt_index(std::move(map));
  if (auto cleared = empty_caches(document); !cleared) return cleared;
  RebuildReader reader(document, headers);

  // The trailer. Candidates from "trailer" keywords and cross-reference
  // stream dictionaries; a later one wins a tie. Each is read no further than
  // the next "trailer" keyword or object header.
  TrailerChoice choice;
  std::vector<std::size_t> trailer_keywords = occurrences(text, trailer_keyword);
  for (std::size_t k = 0; k < trailer_keywords.size(); ++k) {
    std::size_t at = trailer_keywords[k];
    std::size_t end = std::min(reader.region_end(at), k + 1 < trailer_keywords.size() ? trailer_keywords[k + 1]
                                                                                     : file.size());
    parser::Cursor cursor(file, end, at + trailer_keyword.size());
    cursor.set_source(document.file);
    auto object = parser::parse_object(cursor);
    if (!object) continue;
    if (Dictionary* dict = object->as_dictionary_mut()) choice.offer(reader, std::move(*dict), at);
  }
  for (std::size_t at : xref_candidates) {
    if (choice.trailer && choice.score == 4 && at < choice.position) continue;
    auto parsed =
        parser::parse_indirect_object(file, reader.region_end(at), document.file, at, parser::LengthResolver{});
    if (!parsed) continue;
    Stream* stream = parsed->object.as_stream_mut();
    if (!stream || !first_type_is(stream->dict, "XRef")) continue;
    choice.offer(reader, std::move(stream->dict), at);
  }

  // When no trailer names a catalog that leads to a page tree, the first
  // catalog object that does takes the place of /Root; without one, the
  // first object of /Type /Catalog serves a file that has no trailer at all.
  if (!choice.trailer || choice.score < 4) {
    std::optional<std::uint32_t> best;
    int best_rank = 0;
    for (std::uint32_t number : document.xref->table.numbers_in_use(file)) {
      auto dict = reader.dictionary(number);
      if (!dict || !first_type_is(*dict, "Catalog")) continue;
      int r = reader.catalog_rank(number);
      if (r > best_rank) {
        best = number;
        best_rank = r;
      }
      if (r == 4) break;
    }
    if (best && (!choice.trailer || best_rank > choice.score)) {
      Dictionary made = choice.trailer ? std::move(*choice.trailer) : Dictionary();
      made.set("Root", Object::reference(*best, document.generation_of(*best)));
      choice.trailer = std::move(made);
    }
  }

  // A trailer without /Encrypt in a file whose objects are encrypted (its
  // tail cut off): the encryption dictionary goes back into it, with the /ID
  // some candidate kept, so that the password opens the file. Revisions
  // before 5 need the /ID for the key; without one the file is read-only,
  // as its ciphertext must never be written as plain data.
  if (!choice.trailer || !choice.trailer->get("Encrypt")) {
    auto found = find_encryption_dictionary(document, reader, text);
    if (found && objects_need_decryption(document, reader, found->number)) {
      const bool has_id = (choice.trailer && choice.trailer->get("ID")) || choice.last_id;
      if (has_id || found->revision >= 5) {
        if (!choice.trailer) choice.trailer = Dictionary();
        choice.trailer->set("Encrypt", Object::reference(found->number, document.generation_of(found->number)));
        if (!choice.trailer->get("ID") && choice.last_id) choice.trailer->set("ID", *choice.last_id);
      } else {
        document.encryption_lost = true;
        warnings.push_back(encryption_lost_text);
      }
    }
  }
  if (!choice.trailer) return std::unexpected(Error::structure("no document catalog found"));

  strip_trailer(*choice.trailer);
  document.trailer = std::move(*choice.trailer);
  document.revisions = std::make_shared<const std::vector<XrefRevision>>();
  warnings.push_back(rebuilt_index_warning(count));
  return {};
}

std::expected<void, Error> ensure_catalog_root(Document& document) {
  if (document.root_is_catalog(document.trailer) == CatalogCheck::Yes) return {};
  std::vector<parser::ObjectHeader> headers = parser::scan_object_headers(document.file_bytes());
  RebuildReader reader(document, headers);
  std::optional<std::uint32_t> best;
  int best_rank = 0;
  for (std::uint32_t number : document.xref->table.numbers_in_use(document.file_bytes())) {
    auto dict = reader.dictionary(number);
    if (!dict || !first_type_is(*dict, "Catalog")) continue;
    int r = reader.catalog_rank(number);
    if (r > best_rank) {
      best = number;
      best_rank = r;
    }
    if (r == 4) break;
  }
  if (best) {
    document.trailer.set("Root", Object::reference(*best, document.generation_of(*best)));
    return {};
  }
  // As the trailer choice: a /Root that names a dictionary stays.
  if (document.root_is_catalog(document.trailer) == CatalogCheck::Unusable)
    return std::unexpected(Error::structure("no document catalog found"));
  return {};
}

std::string rebuilt_index_warning(std::size_t count) {
  return fmt::format("rebuilt cross-reference index from {} object headers", count);
}

std::expected<std::optional<std::size_t>, Error> add_members_after_unlock(Document& document) {
  const XrefMap* current = document.xref->table.map();
  if (!current) return std::nullopt;
  std::vector<parser::ObjectHeader> headers = parser::scan_object_headers(document.file_bytes());
  XrefMap map = *current;
  std::size_t before = map.size();
  add_object_stream_members(document, RebuildReader(document, headers), headers, map);
  if (map.size() == before) return std::nullopt;
  std::size_t count = map.size();
  document.xref = rebuilt_index(std::move(map));
  if (auto cleared = empty_caches(document); !cleared) return std::unexpected(cleared.error());
  return count;
}

}  // namespace quill::cos
