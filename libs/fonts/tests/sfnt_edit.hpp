// Rewrites the table directory of a TrueType/OpenType file for tests: tables
// replaced, added or removed, with name, OS/2 and cmap tables built to order.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quill::fonts::test_support {

using ByteVec = std::vector<std::uint8_t>;

inline void be16(ByteVec& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}
inline void be32(ByteVec& out, std::uint32_t v) {
  be16(out, v >> 16);
  be16(out, v & 0xFFFF);
}
inline std::uint32_t read32(const ByteVec& b, std::size_t at) {
  return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) | b[at + 3];
}
inline void write16(ByteVec& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v >> 8);
  b[at + 1] = static_cast<std::uint8_t>(v);
}

// The tables of a file by tag, and its sfnt version.
struct SfntTables {
  std::uint32_t version = 0x00010000;
  std::map<std::string, ByteVec> tables;

  static SfntTables read(const ByteVec& file) {
    SfntTables out;
    out.version = read32(file, 0);
    const std::size_t count = (file[4] << 8) | file[5];
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t at = 12 + 16 * i;
      std::string tag(file.begin() + at, file.begin() + at + 4);
      const std::uint32_t offset = read32(file, at + 8), length = read32(file, at + 12);
      out.tables[tag] = ByteVec(file.begin() + offset, file.begin() + offset + length);
    }
    return out;
  }

  // Tables in tag order, each padded to 4 bytes; checksums left 0.
  ByteVec write() const {
    ByteVec out;
    be32(out, version);
    be16(out, static_cast<std::uint32_t>(tables.size()));
    be16(out, 0);
    be16(out, 0);
    be16(out, 0);
    std::uint32_t offset = 12 + 16 * static_cast<std::uint32_t>(tables.size());
    for (const auto& [tag, bytes] : tables) {
      for (char c : tag) out.push_back(static_cast<std::uint8_t>(c));
      be32(out, 0);
      be32(out, offset);
      be32(out, static_cast<std::uint32_t>(bytes.size()));
      offset += (static_cast<std::uint32_t>(bytes.size()) + 3) & ~3u;
    }
    for (const auto& [tag, bytes] : tables) {
      out.insert(out.end(), bytes.begin(), bytes.end());
      while (out.size() % 4 != 0) out.push_back(0);
    }
    return out;
  }
};

struct NameEntry {
  std::uint16_t platform = 3, encoding = 1, language = 0x409, id = 1;
  std::string text;  // UTF-8; written as UTF-16BE, or as bytes for platform 1
};

inline ByteVec utf16be_of(const std::string& text) {
  ByteVec out;
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    char32_t c = b;
    std::size_t len = 1;
    if (b >= 0xF0) c = b & 0x07, len = 4;
    else if (b >= 0xE0) c = b & 0x0F, len = 3;
    else if (b >= 0xC0) c = b & 0x1F, len = 2;
    for (std::size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += len;
    if (c >= 0x10000) {
      be16(out, 0xD800 + ((c - 0x10000) >> 10));
      be16(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      be16(out, c);
    }
  }
  return out;
}

// A name table in the given record order; format 1 when tags are given
// (record language 0x8000 + i names tag i).
inline ByteVec name_table(const std::vector<NameEntry>& entries, const std::vector<std::string>& tags = {}) {
  ByteVec storage;
  ByteVec out;
  be16(out, tags.empty() ? 0 : 1);
  be16(out, static_cast<std::uint32_t>(entries.size()));
  const std::size_t header = 6 + 12 * entries.size() + (tags.empty() ? 0 : 2 + 4 * tags.size());
  be16(out, static_cast<std::uint32_t>(header));
  auto store = [&](const ByteVec& bytes) {
    const auto at = static_cast<std::uint32_t>(storage.size());
    storage.insert(storage.end(), bytes.begin(), bytes.end());
    return at;
  };
  for (const NameEntry& e : entries) {
    const ByteVec bytes = e.platform == 1 ? ByteVec(e.text.begin(), e.text.end()) : utf16be_of(e.text);
    be16(out, e.platform);
    be16(out, e.encoding);
    be16(out, e.language);
    be16(out, e.id);
    be16(out, static_cast<std::uint32_t>(bytes.size()));
    be16(out, store(bytes));
  }
  if (!tags.empty()) {
    be16(out, static_cast<std::uint32_t>(tags.size()));
    for (const std::string& tag : tags) {
      const ByteVec bytes = utf16be_of(tag);
      be16(out, static_cast<std::uint32_t>(bytes.size()));
      be16(out, store(bytes));
    }
  }
  out.insert(out.end(), storage.begin(), storage.end());
  return out;
}

// An OS/2 table of the given length (at least 10) with this fsType.
inline ByteVec os2_table(std::uint16_t fs_type, std::size_t length = 96) {
  ByteVec out(length, 0);
  write16(out, 0, 4);
  write16(out, 8, fs_type);
  return out;
}

// A (3,10) format-12 cmap with one group: first..first+count-1 -> glyph..
inline ByteVec format12_cmap(std::uint32_t first, std::uint32_t count, std::uint32_t glyph, std::uint16_t format = 12) {
  ByteVec out;
  be16(out, 0);
  be16(out, 1);
  be16(out, 3);
  be16(out, 10);
  be32(out, 12);
  be16(out, format);
  be16(out, 0);
  be32(out, 28);
  be32(out, 0);
  be32(out, 1);
  be32(out, first);
  be32(out, first + count - 1);
  be32(out, glyph);
  return out;
}

}  // namespace quill::fonts::test_support
