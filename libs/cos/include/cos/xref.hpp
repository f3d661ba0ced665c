#pragma once
// The cross-reference index of a document: for every object number, where the
// object lives, read from the file's "xref" tables, cross-reference streams,
// hybrid /XRefStm streams and the /Prev chain.
//
// The index has two shapes that answer lookups identically: a list of
// sections whose rows stay in the file (or in the decoded stream data) and are
// parsed only when a number is asked for, or one ordered map when the file's
// sections are irregular or too large for that.
//
// Everything here is immutable once read. Lookups take no lock and may run on
// any number of threads at once; they only read the shared file bytes and the
// shared decoded stream rows.

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "cos/error.hpp"
#include "cos/object.hpp"
#include "cos/shared_bytes.hpp"

namespace quill::cos {

class Document;

using FileBytes = std::span<const std::uint8_t>;

struct XrefFree {
  std::uint16_t generation = 0;
  friend bool operator==(const XrefFree&, const XrefFree&) = default;
};
struct XrefInFile {
  std::uint16_t generation = 0;
  std::uint64_t offset = 0;  // position of the "N G obj" header in the file
  friend bool operator==(const XrefInFile&, const XrefInFile&) = default;
};
struct XrefCompressed {
  std::uint32_t stream = 0;  // number of the object stream
  std::uint32_t index = 0;   // position within that stream
  friend bool operator==(const XrefCompressed&, const XrefCompressed&) = default;
};

// Where one object lives. A lookup that finds nothing gives no XrefEntry at
// all, which is distinct from Free.
struct XrefEntry {
  using Free = XrefFree;
  using InFile = XrefInFile;
  using Compressed = XrefCompressed;

  std::variant<Free, InFile, Compressed> value;

  static XrefEntry free(std::uint16_t generation) { return {Free{generation}}; }
  static XrefEntry in_file(std::uint16_t generation, std::uint64_t offset) { return {InFile{generation, offset}}; }
  static XrefEntry compressed(std::uint32_t stream, std::uint32_t index) { return {Compressed{stream, index}}; }

  bool is_free() const { return std::holds_alternative<Free>(value); }
  bool in_use() const { return !is_free(); }
  const InFile* as_in_file() const { return std::get_if<InFile>(&value); }
  const Compressed* as_compressed() const { return std::get_if<Compressed>(&value); }

  friend bool operator==(const XrefEntry&, const XrefEntry&) = default;
};

using XrefMap = std::map<std::uint32_t, XrefEntry>;

// A run of consecutive object numbers within one section.
struct XrefSubsection {
  std::uint64_t start = 0;   // first row: file position (table) or position in the decoded data (stream)
  std::uint64_t stride = 0;  // distance between row starts
  std::uint32_t first = 0;   // object number of the first row
  std::uint32_t count = 0;
};

struct XrefSectionRead;

// One section kept for on-demand reading: rows are located by arithmetic and
// parsed only when a number is looked up.
struct XrefSection {
  std::vector<XrefSubsection> subsections;  // ascending by first, not overlapping
  std::shared_ptr<const Buffer> data;       // decoded rows of a stream section; null for a table
  std::array<std::uint64_t, 3> widths{};    // W0, W1, W2 of a stream section
  std::uint64_t entry_count = 0;
  std::uint32_t highest_number = 0;
  // Table: some "f" row or "n" row with a non-zero offset was seen. Stream:
  // some row has type 0 or 2, or type 1 with a non-zero offset.
  bool has_entries = false;
  bool renumbered = false;  // a subsection numbered from 1 was read from 0
  bool is_stream = false;

  // Reads the section at a file offset of the document being opened.
  static std::expected<XrefSectionRead, Error> read(const Document& document, std::uint64_t offset);

  // The row of one number, or nothing.
  std::optional<XrefEntry> entry(std::uint32_t number, FileBytes file) const;
  // Appends every number the section lists.
  void numbers(std::vector<std::uint32_t>& out) const;
};

// The outcome of XrefSection::read. When representable is false the section
// is readable but must be read into a map instead; section and trailer are
// then unspecified.
struct XrefSectionRead {
  bool representable = false;
  XrefSection section;
  Dictionary trailer;
};

// The section named by "startxref" or a /Prev, with the /XRefStm stream
// section that supplements it in a hybrid file.
struct XrefSectionPair {
  XrefSection main;
  std::optional<XrefSection> hybrid;
};

// The index: exactly one of the two shapes.
struct XrefTable {
  struct Rebuilt {
    std::shared_ptr<const XrefMap> map;
  };
  struct Sections {
    std::vector<XrefSectionPair> pairs;  // newest first
  };
  std::variant<Rebuilt, Sections> shape = Rebuilt{std::make_shared<const XrefMap>()};

  static XrefTable rebuilt(XrefMap map) { return {Rebuilt{std::make_shared<const XrefMap>(std::move(map))}}; }
  // The map of a Rebuilt index, else null.
  const XrefMap* map() const;
  bool is_rebuilt() const { return std::holds_alternative<Rebuilt>(shape); }

  // The effective entry of a number: newer sections hide older ones, a Free
  // entry included.
  std::optional<XrefEntry> lookup(std::uint32_t number, FileBytes file) const;
  // Ascending, without duplicates: numbers whose effective entry is in use.
  std::vector<std::uint32_t> numbers_in_use(FileBytes file) const;
};

// One section passed on the chain.
struct XrefRevision {
  std::uint64_t offset = 0;  // as named by startxref or /Prev
  bool is_stream = false;
  bool relative_to_header = false;  // found only after adding the header offset
  friend bool operator==(const XrefRevision&, const XrefRevision&) = default;
};

// An entry not taken at face value, for the repair step.
struct XrefSuspect {
  std::uint64_t section_offset = 0;
  std::uint32_t number = 0;
  friend bool operator==(const XrefSuspect&, const XrefSuspect&) = default;
};

// A number whose entry in a hybrid section's /XRefStm stream contradicts the
// in-use entry of the section's own table (the table's entry is kept).
struct XrefConflict {
  std::uint64_t section_offset = 0;
  std::uint32_t number = 0;
  friend bool operator==(const XrefConflict&, const XrefConflict&) = default;
};

// The result of reading a file's cross-reference data.
struct XrefData {
  Dictionary trailer;                   // newest trailer, structural keys removed
  std::vector<XrefRevision> revisions;  // oldest first
  XrefTable table;
  std::uint32_t highest_number = 0;  // on-demand index only; a map answers for itself
  bool has_entries = false;          // on-demand index only
  std::vector<XrefSuspect> suspects;  // always empty for an on-demand index
  std::vector<XrefConflict> conflicts;  // in reading order; always empty for an on-demand index
};

// The index as a document holds it: shared and immutable.
struct XrefIndex {
  XrefTable table;
  std::uint32_t highest_number = 0;
  bool has_entries = false;

  // Highest listed number: the last key of a map, else the recorded value.
  std::uint32_t highest_listed() const;
  // Whether the index lists anything: a non-empty map, else the recorded flag.
  bool any_entries() const;
};

// Reads the whole cross-reference data of the document being opened (its
// file, header offset and decode limit). Warnings are appended in the order
// they arise. Errors are of the Syntax variant, or Decode when a
// cross-reference stream cannot be decoded within the limit.
std::expected<XrefData, Error> read_xref(const Document& document, std::vector<std::string>& warnings);

struct XrefMapSection {
  Dictionary trailer;
  bool is_stream = false;
};

// Reads one section row by row into a map owned by the caller. Rows that
// cannot be taken at face value add their numbers to suspects.
std::expected<XrefMapSection, Error> read_xref_section_into_map(const Document& document, std::uint64_t offset,
                                                                XrefMap& section_map,
                                                                std::vector<std::uint32_t>& suspects,
                                                                std::vector<std::string>& warnings);

// The number a subsection "first count" really starts at: 0 when it claims to
// start at 1 but its first row is object 0's free entry and its second row
// points at "1 G obj"; else first.
std::uint32_t subsection_first_number(FileBytes file, std::uint64_t header_offset, std::uint64_t first_row,
                                      std::uint64_t first, std::uint64_t count);

}  // namespace quill::cos
