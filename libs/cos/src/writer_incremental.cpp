// An incremental update: the changed objects, a cross-reference section of the
// same kind as the file's newest one and a trailer linking back with /Prev,
// appended to the file's bytes, which stay untouched.

#include <algorithm>
#include <limits>

#include "writer_internal.hpp"

namespace quill::cos::writer_detail {

namespace {

void put(Buffer& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

}  // namespace

std::expected<Buffer, Error> write_incremental(const Document& document, const SaveOptions& options) {
  // A shallow copy: the date goes into the copy, and the loads share the
  // document's caches.
  Document copy = document.shallow_copy();
  copy.stamp_modification_date(options);
  promote_direct_streams(copy);

  const Buffer& file = *copy.file;
  const std::uint64_t length = file.size();
  const bool needs_newline = file.empty() || (file.back() != '\r' && file.back() != '\n');
  const XrefRevision newest = copy.revisions->back();
  // New offsets are measured the way the newest section's are.
  std::uint64_t base = length + (needs_newline ? 1 : 0);
  if (newest.relative_to_header) base = base > copy.header_offset ? base - copy.header_offset : 0;

  Buffer appended;
  XrefRows rows;
  for (const auto& [number, slot] : copy.overlay) {
    if (const auto* freed = slot.as_freed()) {
      rows[number] = XrefRow{number, 0, freed->next_generation, false};
      continue;
    }
    const auto& present = *slot.as_present();
    rows[number] = XrefRow{number, base + appended.size(), present.generation, true};
    if (writing_handler(copy) && !is_writing_encrypt_object(copy, number))
      write_indirect_object(number, present.generation,
                            encrypt_for_write(copy, *present.object, number, present.generation), appended);
    else
      write_indirect_object(number, present.generation, *present.object, appended);
  }

  Dictionary trailer = copy.trailer;
  if (!writing_handler(copy) || writing_handler(copy)->parameters().r >= 5) trailer.ensure_file_id(options.id_seed, file);
  trailer.set("Prev", Object(static_cast<std::int64_t>(
                          std::min<std::uint64_t>(newest.offset, std::numeric_limits<std::int64_t>::max()))));
  // Beyond every number in use; the new /Size is S + 1 for a stream, which
  // write_xref_stream computes in 64 bits.
  const std::uint32_t s = std::max(copy.next_number_hint, trailer_size(trailer));

  if (newest.is_stream) {
    XrefMap entries;
    for (const auto& [number, row] : rows)
      entries.insert_or_assign(number, row.in_use ? XrefEntry::in_file(row.generation, row.offset)
                                                  : XrefEntry::free(row.generation));
    write_xref_stream(appended, base, trailer, std::move(entries), s);
  } else {
    trailer.set("Size", Object(static_cast<std::int64_t>(s)));
    const std::uint64_t position = base + appended.size();
    write_xref_table(appended, rows, false);
    put(appended, "trailer\n");
    trailer.write(appended);
    write_startxref(appended, position);
  }

  Buffer result;
  result.reserve(file.size() + (needs_newline ? 1 : 0) + appended.size());
  result.insert(result.end(), file.begin(), file.end());
  if (needs_newline) result.push_back('\n');
  result.insert(result.end(), appended.begin(), appended.end());
  return result;
}

}  // namespace quill::cos::writer_detail
