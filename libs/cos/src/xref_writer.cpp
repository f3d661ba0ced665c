// The pieces of syntax around objects that the writer appends: indirect
// object frames, classic cross-reference tables, cross-reference streams and
// the file's closing lines.

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "cos/writer.hpp"

namespace quill::cos {

namespace {

void put(Buffer& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// Bytes a field value needs without leading zero bytes, at least 1.
unsigned width_of(std::uint64_t value) {
  unsigned n = 1;
  while (n < 8 && (value >> (8 * n)) != 0) ++n;
  return n;
}

struct StreamRow {
  std::uint8_t type = 0;
  std::uint64_t field2 = 0;
  std::uint64_t field3 = 0;
};

StreamRow stream_row(const XrefEntry& entry) {
  if (auto* f = std::get_if<XrefEntry::Free>(&entry.value)) return {0, 0, f->generation};
  if (auto* i = entry.as_in_file()) return {1, i->offset, i->generation};
  auto* c = entry.as_compressed();
  return {2, c->stream, c->index};
}

void put_be(Buffer& row, std::uint64_t value, unsigned width) {
  for (unsigned k = width; k-- > 0;) row.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
}

}  // namespace

bool is_trailer_structure_key(std::string_view key) {
  static constexpr std::array<std::string_view, 13> keys{"W",      "ID",    "Info",   "Prev",    "Root",
                                                         "Size",   "Type",  "Index",  "Filter",  "Length",
                                                         "Encrypt", "XRefStm", "DecodeParms"};
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

void write_indirect_object(std::uint32_t number, std::uint16_t generation, const Object& object, Buffer& out) {
  put(out, fmt::format("{} {} obj\n", number, generation));
  object.write(out);
  put(out, "\nendobj\n");
}

void write_startxref(Buffer& out, std::uint64_t offset) { put(out, fmt::format("\nstartxref\n{}\n%%EOF\n", offset)); }

void write_xref_table(Buffer& out, const XrefRows& rows, bool with_object_zero) {
  put(out, "xref\n");
  std::vector<XrefRow> all;
  all.reserve(rows.size() + 1);
  if (with_object_zero) all.push_back(XrefRow{0, 0, 65535, false});
  for (const auto& [number, row] : rows) all.push_back(XrefRow{number, row.offset, row.generation, row.in_use});
  if (all.empty()) {
    put(out, "0 0\n");
    return;
  }
  std::size_t i = 0;
  while (i < all.size()) {
    std::size_t j = i + 1;
    while (j < all.size() && std::uint64_t{all[j - 1].number} + 1 == all[j].number) ++j;
    put(out, fmt::format("{} {}\n", all[i].number, j - i));
    for (std::size_t k = i; k < j; ++k) {
      const XrefRow& r = all[k];
      // Exactly 20 bytes: the line ends in space + LF.
      put(out, fmt::format("{:010} {:05} {} \n", r.in_use ? r.offset : 0, r.generation, r.in_use ? 'n' : 'f'));
    }
    i = j;
  }
}

void write_xref_stream(Buffer& out, std::uint64_t base, Dictionary& trailer, XrefMap entries, std::uint32_t number) {
  const std::uint64_t position = base + out.size();
  entries.insert_or_assign(number, XrefEntry::in_file(0, position));
  if (!trailer.contains_key("Prev") && !entries.contains(0)) entries.insert_or_assign(0, XrefEntry::free(65535));

  unsigned w2 = 1, w3 = 1;
  for (const auto& [n, entry] : entries) {
    StreamRow r = stream_row(entry);
    w2 = std::max(w2, width_of(r.field2));
    w3 = std::max(w3, width_of(r.field3));
  }
  const std::size_t columns = 1 + w2 + w3;

  Array index;
  for (auto it = entries.begin(); it != entries.end();) {
    auto run_end = std::next(it);
    std::uint64_t count = 1;
    while (run_end != entries.end() && std::uint64_t{std::prev(run_end)->first} + 1 == run_end->first) {
      ++run_end;
      ++count;
    }
    index.push_back(Object(static_cast<std::int64_t>(it->first)));
    index.push_back(Object(static_cast<std::int64_t>(count)));
    it = run_end;
  }

  // PNG Up: each row after a tag byte 2 holds its bytes minus those of the
  // row above, which compresses the slowly growing offsets well.
  Buffer rows;
  rows.reserve(entries.size() * (columns + 1));
  Buffer previous(columns, 0), row;
  row.reserve(columns);
  for (const auto& [n, entry] : entries) {
    StreamRow r = stream_row(entry);
    row.clear();
    row.push_back(r.type);
    put_be(row, r.field2, w2);
    put_be(row, r.field3, w3);
    rows.push_back(2);
    for (std::size_t k = 0; k < columns; ++k) rows.push_back(static_cast<std::uint8_t>(row[k] - previous[k]));
    previous.swap(row);
  }

  const auto size = static_cast<std::int64_t>(std::uint64_t{number} + 1);
  Dictionary dict = trailer;
  dict.set("Type", Object::new_name("XRef"));
  dict.set("Size", Object(size));
  dict.set("W", Object(Array{Object(1), Object(static_cast<std::int64_t>(w2)), Object(static_cast<std::int64_t>(w3))}));
  dict.set("Index", Object(std::move(index)));
  Stream stream = Stream::new_flate(std::move(dict), rows);
  Dictionary parms;
  parms.set("Predictor", Object(12));
  parms.set("Columns", Object(static_cast<std::int64_t>(columns)));
  stream.dict.set("DecodeParms", Object(std::move(parms)));

  write_indirect_object(number, 0, Object(std::move(stream)), out);
  put(out, fmt::format("startxref\n{}\n%%EOF\n", position));
  trailer.set("Size", Object(size));
}

}  // namespace quill::cos
