// Reading a file's whole cross-reference chain: from "startxref" through
// hybrid /XRefStm streams and /Prev links. The on-demand index is tried first;
// anything it cannot represent is read again into one map.

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_set>

#include <fmt/format.h>

#include "cos/limits.hpp"
#include "xref_internal.hpp"

namespace quill::cos {

using namespace xref_detail;

namespace {

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// C1: the last "startxref" beginning within the last 4096 bytes, and the
// offset after it.
std::expected<std::uint64_t, Error> locate_startxref(FileBytes file) {
  static constexpr std::string_view keyword = "startxref";
  std::size_t n = file.size();
  if (n >= keyword.size()) {
    std::size_t lowest = n > limits::startxref_window ? n - limits::startxref_window : 0;
    for (std::size_t p = n - keyword.size() + 1; p-- > lowest;) {
      if (std::memcmp(file.data() + p, keyword.data(), keyword.size()) != 0) continue;
      parser::Cursor cursor(file, p + keyword.size());
      auto value = parser::parse_object(cursor);
      if (!value || !value->is_integer() || *value->as_integer() < 0)
        return std::unexpected(Error::syntax("bad startxref value", p));
      return static_cast<std::uint64_t>(*value->as_integer());
    }
  }
  return std::unexpected(Error::syntax("no startxref", n));
}

std::optional<std::uint64_t> xrefstm_offset(const Dictionary& trailer) {
  const Object* value = trailer.get("XRefStm");
  if (!value) return std::nullopt;
  auto v = integral_value(*value);
  if (!v || *v < 0) return std::nullopt;
  return static_cast<std::uint64_t>(*v);
}

// C8: where the chain goes on from a section's trailer. lookup answers
// "where does object N live" from what has been read so far.
template <class Lookup>
std::optional<std::uint64_t> follow_prev(const Document& document, const Dictionary& trailer,
                                         std::uint64_t section_offset, Lookup&& lookup,
                                         std::vector<std::string>& warnings) {
  const Object* prev = trailer.get("Prev");
  if (!prev) return std::nullopt;
  if (auto i = prev->as_integer(); i && *i >= 0) return static_cast<std::uint64_t>(*i);
  if (auto ref = prev->as_reference()) {
    std::optional<XrefEntry> entry = lookup(ref->number);
    if (entry && entry->as_in_file() && entry->as_in_file()->generation == ref->generation) {
      FileBytes file = document.file_bytes();
      auto object = parser::parse_indirect_object(file, file.size(), document.file,
                                                  static_cast<std::size_t>(entry->as_in_file()->offset),
                                                  parser::LengthResolver{});
      if (object && object->number == ref->number && object->generation == ref->generation &&
          object->object.is_integer() && *object->object.as_integer() >= 0) {
        auto value = static_cast<std::uint64_t>(*object->object.as_integer());
        warnings.push_back(fmt::format(
            "the trailer at {} gives /Prev as the reference {} {} R; reading the offset {} it holds", section_offset,
            ref->number, ref->generation, value));
        return value;
      }
    }
    warnings.push_back(fmt::format("the trailer at {} gives /Prev as the reference {} {} R; reading it as offset {}",
                                   section_offset, ref->number, ref->generation, ref->number));
    return ref->number;
  }
  warnings.push_back(fmt::format(
      "the trailer at {} has a /Prev that is not an offset; the sections before it are unreachable", section_offset));
  return std::nullopt;
}

// C1 step 1 of both attempts: true when the chain must stop here.
bool chain_loops(std::unordered_set<std::uint64_t>& visited, std::uint64_t offset,
                 std::vector<std::string>& warnings) {
  bool fresh = visited.insert(offset).second;
  if (fresh && visited.size() <= static_cast<std::size_t>(limits::max_xref_sections)) return false;
  warnings.push_back(fmt::format("cross-reference chain loops at offset {}; stopped", offset));
  return true;
}

// C9.
void strip_trailer(Dictionary& trailer) {
  for (const char* key : {"Prev", "XRefStm", "Type", "W", "Index", "Filter", "DecodeParms", "Length"})
    trailer.remove(key);
}

// C2: the on-demand index, or nothing when the file needs the map.
std::optional<XrefData> read_on_demand(const Document& document, std::uint64_t start,
                                       std::vector<std::string>& caller_warnings) {
  FileBytes file = document.file_bytes();
  std::vector<std::string> warnings;
  std::unordered_set<std::uint64_t> visited;
  std::vector<XrefSectionPair> pairs;
  std::vector<XrefRevision> revisions;
  std::optional<Dictionary> trailer;
  // A stream named by /XRefStm of several sections is read for the newest
  // only: the older ones would find in it nothing the newest did not.
  std::unordered_set<std::uint64_t> hybrids;
  std::uint64_t total_entries = 0;
  std::uint64_t total_bytes = 0;

  auto account = [&](const XrefSection& section) {
    total_entries += section.entry_count;
    total_bytes += section.data ? section.data->size() : 0;
    return total_entries <= limits::max_on_demand_xref_entries && total_bytes <= limits::max_on_demand_xref_bytes;
  };

  std::optional<std::uint64_t> next = start;
  while (next) {
    std::uint64_t offset = *next;
    if (chain_loops(visited, offset, warnings)) break;

    bool relative = false;
    auto read = XrefSection::read(document, offset);
    if (!read) {
      if (document.header_offset == 0) return std::nullopt;
      warnings.push_back(fmt::format("xref at {} unreadable ({}); retrying relative to the header", offset,
                                     read.error().message()));
      read = XrefSection::read(document, saturating_add(offset, document.header_offset));
      if (!read) return std::nullopt;
      relative = true;
    }
    if (!read->representable) return std::nullopt;
    revisions.push_back({offset, read->section.is_stream, relative});
    if (read->section.renumbered) warnings.push_back(renumbering_warning(offset));
    if (!account(read->section)) return std::nullopt;

    XrefSectionPair pair{std::move(read->section), std::nullopt};
    Dictionary section_trailer = std::move(read->trailer);
    if (auto stream_offset = xrefstm_offset(section_trailer); stream_offset && hybrids.insert(*stream_offset).second) {
      auto hybrid = XrefSection::read(document, *stream_offset);
      if (!hybrid) {
        warnings.push_back(
            fmt::format("hybrid /XRefStm at {} unreadable: {}", *stream_offset, hybrid.error().message()));
      } else {
        if (!hybrid->representable || !account(hybrid->section)) return std::nullopt;
        std::vector<std::uint32_t> listed;
        hybrid->section.numbers(listed);
        for (auto n : listed) {
          auto from_stream = hybrid->section.entry(n, file);
          if (!from_stream) continue;
          auto from_table = pair.main.entry(n, file);
          if (from_table && !from_table->is_free() && !(*from_table == *from_stream)) return std::nullopt;
        }
        pair.hybrid = std::move(hybrid->section);
      }
    }
    pairs.push_back(std::move(pair));
    if (pairs.size() > limits::max_on_demand_xref_sections &&
        pairs.size() * total_entries > limits::max_on_demand_lookup_work)
      return std::nullopt;
    if (!trailer) trailer = section_trailer;
    next = follow_prev(
        document, section_trailer, offset, [&](std::uint32_t n) { return lookup_in_pairs(pairs, n, file); }, warnings);
  }

  if (!trailer) return std::nullopt;  // the map attempt reports it
  strip_trailer(*trailer);
  const Object* size_entry = trailer->get("Size");
  std::int64_t size = size_entry ? integral_value(*size_entry).value_or(0) : 0;
  std::uint32_t highest = 0;
  bool has_entries = false;
  for (const auto& pair : pairs) {
    highest = std::max(highest, pair.main.highest_number);
    has_entries = has_entries || pair.main.has_entries;
    if (pair.hybrid) {
      highest = std::max(highest, pair.hybrid->highest_number);
      has_entries = has_entries || pair.hybrid->has_entries;
    }
  }
  if (size < 1 || size > 4294967295LL || std::int64_t{highest} >= size) return std::nullopt;

  std::reverse(revisions.begin(), revisions.end());
  caller_warnings.insert(caller_warnings.end(), std::make_move_iterator(warnings.begin()),
                         std::make_move_iterator(warnings.end()));
  XrefData data;
  data.trailer = std::move(*trailer);
  data.revisions = std::move(revisions);
  data.table = XrefTable{XrefTable::Sections{std::move(pairs)}};
  data.highest_number = highest;
  data.has_entries = has_entries;
  return data;
}

// C3: every section read row by row into one map.
std::expected<XrefData, Error> read_as_map(const Document& document, std::uint64_t start,
                                           std::vector<std::string>& warnings) {
  XrefMap cumulative;
  std::unordered_set<std::uint64_t> visited;
  std::unordered_set<std::uint64_t> hybrids;  // as in read_on_demand
  std::vector<XrefRevision> revisions;
  std::vector<XrefSuspect> suspects;
  std::vector<XrefConflict> conflicts;
  std::optional<Dictionary> trailer;
  bool any_read = false;

  std::optional<std::uint64_t> next = start;
  while (next) {
    std::uint64_t offset = *next;
    if (chain_loops(visited, offset, warnings)) break;

    XrefMap section_map;
    std::vector<std::uint32_t> section_suspects;
    bool relative = false;
    auto read = read_xref_section_into_map(document, offset, section_map, section_suspects, warnings);
    if (!read) {
      if (document.header_offset == 0) {
        if (any_read)
          warnings.push_back(fmt::format("older cross-reference section at {} is unreadable: {}", offset,
                                         read.error().message()));
        return std::unexpected(read.error());
      }
      warnings.push_back(fmt::format("xref at {} unreadable ({}); retrying relative to the header", offset,
                                     read.error().message()));
      section_map.clear();
      section_suspects.clear();
      read = read_xref_section_into_map(document, saturating_add(offset, document.header_offset), section_map,
                                        section_suspects, warnings);
      if (!read) return std::unexpected(read.error());
      relative = true;
    }
    revisions.push_back({offset, read->is_stream, relative});

    if (auto stream_offset = xrefstm_offset(read->trailer); stream_offset && hybrids.insert(*stream_offset).second) {
      XrefMap stream_map;
      std::size_t suspects_before = section_suspects.size();
      auto hybrid = read_xref_section_into_map(document, *stream_offset, stream_map, section_suspects, warnings);
      if (!hybrid) {
        section_suspects.resize(suspects_before);
        warnings.push_back(
            fmt::format("hybrid /XRefStm at {} unreadable: {}", *stream_offset, hybrid.error().message()));
      } else {
        for (auto& [number, entry] : stream_map) {
          auto [it, inserted] = section_map.try_emplace(number, entry);
          if (inserted) continue;
          if (it->second.is_free())
            it->second = entry;
          else if (!(it->second == entry)) {
            section_suspects.push_back(number);
            conflicts.push_back({offset, number});
          }
        }
      }
    }
    for (auto number : section_suspects) suspects.push_back({offset, number});
    cumulative.merge(section_map);  // numbers already present keep the newer entry

    if (!trailer) trailer = read->trailer;
    any_read = true;
    next = follow_prev(
        document, read->trailer, offset,
        [&](std::uint32_t n) -> std::optional<XrefEntry> {
          auto it = cumulative.find(n);
          if (it == cumulative.end()) return std::nullopt;
          return it->second;
        },
        warnings);
  }

  if (!trailer) return std::unexpected(Error::syntax("no trailer", 0));
  strip_trailer(*trailer);
  std::reverse(revisions.begin(), revisions.end());
  XrefData data;
  data.trailer = std::move(*trailer);
  data.revisions = std::move(revisions);
  data.highest_number = cumulative.empty() ? 0 : cumulative.rbegin()->first;
  data.has_entries = !cumulative.empty();
  data.table = XrefTable::rebuilt(std::move(cumulative));
  data.suspects = std::move(suspects);
  data.conflicts = std::move(conflicts);
  return data;
}

}  // namespace

std::expected<XrefSectionRead, Error> XrefSection::read(const Document& document, std::uint64_t offset) {
  FileBytes file = document.file_bytes();
  parser::Cursor cursor(file, static_cast<std::size_t>(std::min<std::uint64_t>(offset, file.size())));
  if (cursor.match_keyword("xref")) return read_table_on_demand(document, cursor);
  return read_stream_on_demand(document, offset);
}

std::expected<XrefMapSection, Error> read_xref_section_into_map(const Document& document, std::uint64_t offset,
                                                                XrefMap& section_map,
                                                                std::vector<std::uint32_t>& suspects,
                                                                std::vector<std::string>& warnings) {
  FileBytes file = document.file_bytes();
  parser::Cursor cursor(file, static_cast<std::size_t>(std::min<std::uint64_t>(offset, file.size())));
  if (cursor.match_keyword("xref"))
    return read_table_into_map(document, offset, cursor, section_map, suspects, warnings);
  return read_stream_into_map(document, offset, section_map, suspects);
}

std::expected<XrefData, Error> read_xref(const Document& document, std::vector<std::string>& warnings) {
  auto start = locate_startxref(document.file_bytes());
  if (!start) return std::unexpected(start.error());
  if (auto data = read_on_demand(document, *start, warnings)) return std::move(*data);
  return read_as_map(document, *start, warnings);
}

}  // namespace quill::cos
