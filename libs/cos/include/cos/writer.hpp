#pragma once
// Turning a document into the bytes of a PDF file. Nothing here writes to
// disk or changes the document: Document::save and Document::write_full work
// on a private copy and return the bytes (declared in document.hpp).
//
//   Document::save        an incremental update appended to the file's bytes,
//                         or the whole file when an update cannot be made
//                         (new or rebuilt document, changed password, a flag
//                         set by redaction)
//   Document::write_full  a new file holding the objects reachable from the
//                         trailer, renumbered breadth first
//
// The building blocks below append to a caller-owned byte vector and keep no
// state. All output uses LF as its only line end and is deterministic.
//
// Threads: save and write_full may run on any thread while other threads read
// the same document. An incremental save shares the document's caches; a full
// write loads through a clone with caches of its own, so it does not evict
// what other readers cached.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "cos/error.hpp"
#include "cos/object.hpp"
#include "cos/shared_bytes.hpp"
#include "cos/xref.hpp"

namespace quill::cos {

class Document;

struct SaveOptions {
  // A complete PDF date (see pdf_date_from_unix) stamped as /ModDate into the
  // document information dictionary; absent: no /ModDate is written.
  std::optional<std::string> modification_date;
  // Mixed into a generated /ID. Pass the same value for every save, so that
  // the same content always gets the same identifier.
  std::uint64_t id_seed = 0;
  // Full writes only: object streams and a cross-reference stream (true), or
  // plain objects and a classic table (false).
  bool use_object_streams = true;
};

// One row of a classic cross-reference table.
struct XrefRow {
  std::uint32_t number = 0;
  std::uint64_t offset = 0;
  std::uint16_t generation = 0;
  bool in_use = false;
  friend bool operator==(const XrefRow&, const XrefRow&) = default;
};
using XrefRows = std::map<std::uint32_t, XrefRow>;

// The thirteen trailer keys a full write builds itself: W, ID, Info, Prev,
// Root, Size, Type, Index, Filter, Length, Encrypt, XRefStm, DecodeParms.
bool is_trailer_structure_key(std::string_view key);

// "{number} {generation} obj\n", the object, "\nendobj\n".
void write_indirect_object(std::uint32_t number, std::uint16_t generation, const Object& object, Buffer& out);

// "xref\n" and the rows in runs of consecutive numbers, 20 bytes a row; free
// rows carry offset 0 (the free list is not linked). with_object_zero puts
// "0000000000 65535 f" in front. No rows at all give the subsection "0 0".
void write_xref_table(Buffer& out, const XrefRows& rows, bool with_object_zero);

// The cross-reference stream, object `number`, listing the entries and
// itself (at base + the current length of out), then startxref and %%EOF.
// Object 0 is added as free (generation 65535) when the trailer has no /Prev
// and the entries lack it. Rows are PNG-Up encoded with the narrowest field
// widths, then Flate-compressed; the stream is never encrypted. The stream
// dictionary is a copy of the trailer with /Type /XRef, /Size, /W, /Index,
// /Filter and /DecodeParms set; the trailer itself gets /Size number + 1
// (computed in 64 bits: number 4294967295 gives 4294967296).
void write_xref_stream(Buffer& out, std::uint64_t base, Dictionary& trailer, XrefMap entries, std::uint32_t number);

// "\nstartxref\n{offset}\n%%EOF\n".
void write_startxref(Buffer& out, std::uint64_t offset);

// The object stream being filled by a full write. Members are added by the
// writer; flush writes the stream out when it holds any.
struct ObjectStreamBatch {
  std::string header;   // "{number} {offset} " per member; offsets count from the data part
  Buffer data;          // the members' bodies, each followed by LF
  std::uint32_t count = 0;

  // Writes the batch as object next_number (/Type /ObjStm, Flate), encrypted
  // when the document's writing handler applies, records it in entries and
  // advances next_number; then empties the batch. An empty batch writes
  // nothing. Fails with "too many objects to save" when next_number is
  // 4294967295.
  std::expected<void, Error> flush(const Document& document, std::uint32_t& next_number, XrefMap& entries,
                                   Buffer& out);
};

}  // namespace quill::cos
