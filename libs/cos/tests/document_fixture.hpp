#pragma once
// Small PDF files built in code for the cross-reference and document tests,
// and a document record filled from a file's cross-reference data the way a
// load starts.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "cos/document.hpp"
#include "cos/xref.hpp"

namespace fixture {

using namespace quill;

inline cos::BufferPtr buffer_of(std::string_view s) { return std::make_shared<const cos::Buffer>(s.begin(), s.end()); }

// A classic table row; the default end of line makes it 20 bytes long.
inline std::string row(std::uint64_t offset, std::uint32_t generation, char type, std::string_view eol = " \n") {
  return fmt::format("{:010} {:05} {}{}", offset, generation, type, eol);
}

// Appends objects and remembers where each header starts.
struct PdfText {
  std::string bytes;
  std::map<std::uint32_t, std::uint64_t> offsets;

  explicit PdfText(std::string prefix = "%PDF-1.7\n") : bytes(std::move(prefix)) {}

  std::uint64_t object(std::uint32_t number, std::string_view body, std::uint32_t generation = 0) {
    std::uint64_t at = bytes.size();
    offsets[number] = at;
    bytes += fmt::format("{} {} obj\n{}\nendobj\n", number, generation, body);
    return at;
  }
  std::uint64_t raw(std::string_view text) {
    std::uint64_t at = bytes.size();
    bytes += text;
    return at;
  }
  // "xref" with one subsection 0..n-1 over the recorded objects (missing
  // numbers free), the trailer and startxref. Returns the section offset.
  std::uint64_t table(std::uint32_t size, std::string_view trailer_extra = "", std::int64_t header_shift = 0) {
    std::uint64_t at = bytes.size();
    std::string t = fmt::format("xref\n0 {}\n", size);
    for (std::uint32_t n = 0; n < size; ++n) {
      auto it = offsets.find(n);
      if (n == 0 || it == offsets.end())
        t += row(0, n == 0 ? 65535 : 0, 'f');
      else
        t += row(static_cast<std::uint64_t>(static_cast<std::int64_t>(it->second) + header_shift), 0, 'n');
    }
    t += fmt::format("trailer\n<< /Size {} /Root 1 0 R {} >>\n", size, trailer_extra);
    bytes += t;
    return at;
  }
  void startxref(std::uint64_t offset) { bytes += fmt::format("startxref\n{}\n%%EOF\n", offset); }

  // A cross-reference stream object with /W [1 w2 w3], raw rows, no filter.
  // rows: (type, field2, field3) for the numbers of index (first, count pairs).
  struct Row {
    std::uint64_t type, f2, f3;
  };
  std::uint64_t xref_stream(std::uint32_t number, const std::vector<Row>& rows, std::string_view dict_extra,
                            int w2 = 4, int w3 = 2) {
    std::string data;
    for (const auto& r : rows) {
      data += static_cast<char>(r.type);
      for (int i = w2 - 1; i >= 0; --i) data += static_cast<char>((r.f2 >> (8 * i)) & 0xFF);
      for (int i = w3 - 1; i >= 0; --i) data += static_cast<char>((r.f3 >> (8 * i)) & 0xFF);
    }
    std::uint64_t at = bytes.size();
    offsets[number] = at;
    bytes += fmt::format("{} 0 obj\n<< /Type /XRef /W [1 {} {}] /Length {} {} >>\nstream\n", number, w2, w3,
                         data.size(), dict_extra);
    bytes += data;
    bytes += "\nendstream\nendobj\n";
    return at;
  }
};

// An object stream holding the members in order; returns the header offset.
inline std::string object_stream_data(const std::vector<std::pair<std::uint32_t, std::string>>& members,
                                      std::size_t& first) {
  std::string header, body;
  for (const auto& [number, text] : members) {
    header += fmt::format("{} {} ", number, body.size());
    body += text + "\n";
  }
  header += "\n";
  first = header.size();
  return header + body;
}

inline std::uint64_t add_object_stream(PdfText& pdf, std::uint32_t number,
                                       const std::vector<std::pair<std::uint32_t, std::string>>& members) {
  std::size_t first = 0;
  std::string data = object_stream_data(members, first);
  return pdf.object(number, fmt::format("<< /Type /ObjStm /N {} /First {} /Length {} >>\nstream\n{}\nendstream",
                                        members.size(), first, data.size(), data));
}

struct Opened {
  cos::Document document;
  std::vector<std::string> warnings;
  std::optional<cos::Error> error;
  cos::XrefData data;  // what read_xref returned (table shared with the document)
};

// A fresh record over the bytes, filled from read_xref.
inline Opened open_xref(std::string_view bytes, std::uint64_t header_offset = 0) {
  Opened o{cos::Document::fresh_record(buffer_of(bytes), "1.7", header_offset), {}, std::nullopt, {}};
  auto data = cos::read_xref(o.document, o.warnings);
  if (!data) {
    o.error = data.error();
    return o;
  }
  o.document.trailer = data->trailer;
  o.document.xref = std::make_shared<const cos::XrefIndex>(
      cos::XrefIndex{data->table, data->highest_number, data->has_entries});
  o.document.revisions = std::make_shared<const std::vector<cos::XrefRevision>>(data->revisions);
  o.document.suspects = std::make_shared<const std::vector<cos::XrefSuspect>>(data->suspects);
  o.data = std::move(*data);
  return o;
}

inline std::string syntax_text(const cos::Error& e) {
  auto* s = std::get_if<cos::Error::Syntax>(&e.detail);
  return s ? fmt::format("{} @{}", s->message, s->offset) : e.message();
}

// Lines in the form qpdf --show-xref prints for entries in use.
inline std::string describe_in_use(const cos::Document& doc) {
  std::string out;
  for (auto n : doc.xref->table.numbers_in_use(doc.file_bytes())) {
    auto entry = doc.xref_entry(n);
    if (auto* f = entry->as_in_file())
      out += fmt::format("{}/{}: uncompressed; offset = {}\n", n, f->generation, f->offset);
    else if (auto* c = entry->as_compressed())
      out += fmt::format("{}/0: compressed; stream = {}, index = {}\n", n, c->stream, c->index);
  }
  return out;
}

inline std::string describe(const std::optional<cos::XrefEntry>& e) {
  if (!e) return "none";
  if (auto* f = e->as_in_file()) return fmt::format("n {} {}", f->offset, f->generation);
  if (auto* c = e->as_compressed()) return fmt::format("c {} {}", c->stream, c->index);
  return fmt::format("f {}", std::get<cos::XrefEntry::Free>(e->value).generation);
}

}  // namespace fixture
