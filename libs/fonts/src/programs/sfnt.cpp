#include "programs/sfnt.hpp"

#include <algorithm>

namespace quill::fonts::sfnt {
namespace {

constexpr std::uint32_t kMaxCode = 0x10FFFF;

bool is_version(std::uint32_t v) { return v == 0x00010000 || v == make_tag("OTTO") || v == make_tag("true"); }

std::uint16_t format_of(Bytes d) { return u16(d, 0); }

// Format 4: the segment arrays as offsets into the subtable.
struct Format4 {
  Bytes d;
  std::size_t seg_count = 0;
  std::size_t ends = 14, starts = 0, deltas = 0, range_offsets = 0;

  Format4(Bytes data, std::size_t segments) : d(data), seg_count(segments) {
    starts = ends + 2 * seg_count + 2;
    deltas = starts + 2 * seg_count;
    range_offsets = deltas + 2 * seg_count;
  }
  // Segments that run past the data are dropped.
  static std::size_t segments_in(Bytes d) {
    std::size_t n = u16(d, 6) / 2;
    while (n > 0 && 16 + 8 * n > d.size()) --n;
    return n;
  }
  std::uint16_t end(std::size_t i) const { return u16(d, ends + 2 * i); }
  std::uint16_t start(std::size_t i) const { return u16(d, starts + 2 * i); }
  std::uint32_t glyph(std::size_t i, std::uint32_t c) const {
    const std::uint16_t delta = u16(d, deltas + 2 * i);
    const std::uint16_t ro = u16(d, range_offsets + 2 * i);
    if (ro == 0) return (c + delta) & 0xFFFF;
    const std::size_t at = range_offsets + 2 * i + ro + 2 * std::size_t(c - start(i));
    if (at + 2 > d.size()) return 0;
    const std::uint16_t g = u16(d, at);
    return g == 0 ? 0 : (g + delta) & 0xFFFF;
  }
  // The first segment whose end is at or above c (ends ascending).
  std::optional<std::size_t> segment_for(std::uint32_t c) const {
    if (c > 0xFFFF) return std::nullopt;
    std::size_t lo = 0, hi = seg_count;
    while (lo < hi) {
      const std::size_t mid = (lo + hi) / 2;
      if (end(mid) < c) lo = mid + 1;
      else hi = mid;
    }
    if (lo < seg_count) return lo;
    return std::nullopt;
  }
};

// Formats 12 and 13: groups of 12 bytes after a 16-byte header.
std::size_t group_count(Bytes d) {
  const std::uint32_t n = u32(d, 12);
  const std::size_t room = d.size() >= 16 ? (d.size() - 16) / 12 : 0;
  return std::min<std::size_t>(n, room);
}

}  // namespace

bool has_sfnt_version(Bytes bytes) { return bytes.size() >= 12 && is_version(u32(bytes, 0)); }

std::uint32_t checksum(Bytes bytes) {
  std::uint32_t sum = 0;
  std::size_t i = 0;
  for (; i + 4 <= bytes.size(); i += 4) sum += u32(bytes, i);
  if (i < bytes.size()) {
    std::uint32_t last = 0;
    for (std::size_t k = 0; k < 4; ++k) last = (last << 8) | (i + k < bytes.size() ? bytes[i + k] : 0);
    sum += last;
  }
  return sum;
}

CharMap::CharMap(CmapSubtable subtable) : sub_(subtable), format_(format_of(subtable.data)) {
  const Bytes d = sub_.data;
  if (format_ == 4) {
    count_ = Format4::segments_in(d);
    const Format4 f(d, count_);
    for (std::size_t i = 1; i < count_ && ordered_; ++i) ordered_ = f.end(i) > f.end(i - 1);
  } else if (format_ == 12 || format_ == 13) {
    count_ = group_count(d);
    for (std::size_t i = 0; i < count_ && ordered_; ++i) {
      const std::size_t at = 16 + 12 * i;
      ordered_ = u32(d, at) <= u32(d, at + 4) && (i == 0 || u32(d, at) > u32(d, at - 8));
    }
  }
}

std::uint32_t CharMap::lookup(std::uint32_t code) const {
  const Bytes d = sub_.data;
  if (!ordered_) return 0;
  switch (format_) {
    case 0:
      return code < 256 && 6 + code < d.size() ? d[6 + code] : 0;
    case 4: {
      const Format4 f(d, count_);
      const auto seg = f.segment_for(code);
      if (!seg || code < f.start(*seg)) return 0;
      return f.glyph(*seg, code);
    }
    case 6: {
      const std::uint32_t first = u16(d, 6), count = u16(d, 8);
      if (code < first || code - first >= count) return 0;
      return u16(d, 10 + 2 * std::size_t(code - first));
    }
    case 10: {
      const std::uint32_t first = u32(d, 12), count = u32(d, 16);
      if (code < first || code - first >= count) return 0;
      return u16(d, 20 + 2 * std::size_t(code - first));
    }
    case 12:
    case 13: {
      const bool constant = format_ == 13;
      std::size_t lo = 0, hi = count_;  // first group ending at or above the code
      while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (u32(d, 16 + 12 * mid + 4) < code) lo = mid + 1;
        else hi = mid;
      }
      if (lo == count_) return 0;
      const std::size_t at = 16 + 12 * lo;
      const std::uint32_t start = u32(d, at), glyph = u32(d, at + 8);
      if (code < start) return 0;
      const std::uint64_t g = constant ? glyph : std::uint64_t(glyph) + (code - start);
      return g > 0xFFFFFFFFu ? 0 : static_cast<std::uint32_t>(g);
    }
    default:
      return 0;
  }
}

bool CharMap::visit(bool (*fn)(void*, std::uint32_t, std::uint32_t), void* ctx) const {
  const Bytes d = sub_.data;
  if (!ordered_) return true;
  switch (format_) {
    case 0:
      for (std::uint32_t c = 0; c < 256 && 6 + c < d.size(); ++c) {
        if (d[6 + c] != 0 && !fn(ctx, c, d[6 + c])) return false;
      }
      return true;
    case 4: {
      const Format4 f(d, count_);
      std::int64_t covered = -1;  // codes up to here belong to earlier segments
      for (std::size_t i = 0; i < f.seg_count; ++i) {
        const std::int64_t lo = std::max<std::int64_t>(f.start(i), covered + 1);
        const std::int64_t hi = f.end(i);
        for (std::int64_t c = lo; c <= hi; ++c) {
          const std::uint32_t g = f.glyph(i, static_cast<std::uint32_t>(c));
          if (g != 0 && !fn(ctx, static_cast<std::uint32_t>(c), g)) return false;
        }
        covered = std::max<std::int64_t>(covered, hi);
      }
      return true;
    }
    case 6: {
      const std::uint32_t first = u16(d, 6), count = u16(d, 8);
      for (std::uint32_t k = 0; k < count && 10 + 2 * std::size_t(k) + 2 <= d.size(); ++k) {
        const std::uint32_t g = u16(d, 10 + 2 * std::size_t(k));
        if (g != 0 && !fn(ctx, first + k, g)) return false;
      }
      return true;
    }
    case 10: {
      const std::uint32_t first = u32(d, 12), count = u32(d, 16);
      for (std::uint64_t k = 0; k < count && 20 + 2 * k + 2 <= d.size(); ++k) {
        const std::uint64_t c = first + k;
        if (c > kMaxCode) break;
        const std::uint32_t g = u16(d, 20 + 2 * std::size_t(k));
        if (g != 0 && !fn(ctx, static_cast<std::uint32_t>(c), g)) return false;
      }
      return true;
    }
    case 12:
    case 13: {
      const bool constant = format_ == 13;
      std::int64_t covered = -1;
      for (std::size_t i = 0; i < count_; ++i) {
        const std::size_t at = 16 + 12 * i;
        const std::uint32_t start = u32(d, at), end = u32(d, at + 4), glyph = u32(d, at + 8);
        const std::int64_t lo = std::max<std::int64_t>(start, covered + 1);
        const std::int64_t hi = std::min<std::int64_t>(end, kMaxCode);
        if (!(constant && glyph == 0)) {
          for (std::int64_t c = lo; c <= hi; ++c) {
            const std::uint64_t g = constant ? glyph : std::uint64_t(glyph) + std::uint64_t(c - start);
            if (g > 0xFFFFFFFFu) break;
            if (g != 0 && !fn(ctx, static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(g))) return false;
          }
        }
        covered = std::max<std::int64_t>(covered, end);
      }
      return true;
    }
    default:
      return true;
  }
}

std::optional<Font> Font::open(Bytes bytes) { return open_at(bytes, 0); }

std::optional<Font> Font::open_at(Bytes bytes, std::size_t directory) {
  if (directory > bytes.size() || !has_sfnt_version(bytes.subspan(directory))) return std::nullopt;
  Font font;
  font.bytes_ = bytes;
  const std::size_t count = u16(bytes, directory + 4);
  if (directory + 12 + 16 * count > bytes.size()) return std::nullopt;
  font.records_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = directory + 12 + 16 * i;
    TableRecord r{u32(bytes, at), u32(bytes, at + 4), u32(bytes, at + 8), u32(bytes, at + 12), at};
    if (!font.records_.empty() && r.tag <= font.records_.back().tag) font.sorted_ = false;
    font.records_.push_back(r);
  }
  return font;
}

const TableRecord* Font::record(std::uint32_t tag) const {
  if (sorted_) {
    auto it = std::lower_bound(records_.begin(), records_.end(), tag,
                               [](const TableRecord& r, std::uint32_t t) { return r.tag < t; });
    return it != records_.end() && it->tag == tag ? &*it : nullptr;
  }
  for (const TableRecord& r : records_) {
    if (r.tag == tag) return &r;
  }
  return nullptr;
}

std::optional<Bytes> Font::table(std::uint32_t tag) const {
  const TableRecord* r = record(tag);
  if (r == nullptr || std::uint64_t(r->offset) + r->length > bytes_.size()) return std::nullopt;
  return bytes_.subspan(r->offset, r->length);
}

std::uint16_t Font::units_per_em() const {
  auto head = table("head");
  return head && head->size() >= 20 ? u16(*head, 18) : 0;
}

std::uint32_t Font::glyph_count() const {
  auto maxp = table("maxp");
  return maxp && maxp->size() >= 6 ? u16(*maxp, 4) : 0;
}

double Font::italic_angle() const {
  auto post = table("post");
  if (!post || post->size() < 8) return 0;
  return static_cast<std::int32_t>(u32(*post, 4)) / 65536.0;
}

std::int16_t Font::ascent() const {
  if (auto hhea = table("hhea"); hhea && hhea->size() >= 8) return i16(*hhea, 4);
  if (auto os2 = table("OS/2"); os2 && os2->size() >= 72) return i16(*os2, 68);
  return 0;
}

std::int16_t Font::descent() const {
  if (auto hhea = table("hhea"); hhea && hhea->size() >= 8) return i16(*hhea, 6);
  if (auto os2 = table("OS/2"); os2 && os2->size() >= 72) return i16(*os2, 70);
  return 0;
}

std::optional<std::int16_t> Font::cap_height() const {
  auto os2 = table("OS/2");
  if (!os2 || os2->size() < 90 || u16(*os2, 0) < 2) return std::nullopt;
  return i16(*os2, 88);
}

std::array<std::int16_t, 4> Font::bbox() const {
  auto head = table("head");
  if (!head || head->size() < 44) return {0, 0, 0, 0};
  return {i16(*head, 36), i16(*head, 38), i16(*head, 40), i16(*head, 42)};
}

std::optional<std::uint16_t> Font::advance(std::uint32_t glyph) const {
  if (glyph >= glyph_count()) return std::nullopt;
  auto hhea = table("hhea");
  auto hmtx = table("hmtx");
  if (!hhea || !hmtx || hhea->size() < 36) return std::nullopt;
  const std::uint32_t metrics = u16(*hhea, 34);
  if (metrics == 0) return std::nullopt;
  const std::size_t at = 4 * std::size_t(std::min(glyph, metrics - 1));
  if (at + 2 > hmtx->size()) return std::nullopt;
  return u16(*hmtx, at);
}

std::vector<CmapSubtable> Font::cmap_subtables() const {
  std::vector<CmapSubtable> out;
  auto cmap = table("cmap");
  if (!cmap || cmap->size() < 4) return out;
  const std::size_t count = u16(*cmap, 2);
  for (std::size_t i = 0; i < count && 4 + 8 * i + 8 <= cmap->size(); ++i) {
    const std::size_t at = 4 + 8 * i;
    const std::uint32_t offset = u32(*cmap, at + 4);
    if (offset >= cmap->size()) continue;
    out.push_back({u16(*cmap, at), u16(*cmap, at + 2), cmap->subspan(offset)});
  }
  return out;
}

std::optional<CharMap> Font::unicode_map() const {
  static constexpr std::pair<std::uint16_t, std::uint16_t> kPreference[] = {
      {3, 10}, {0, 6}, {0, 4}, {3, 1}, {0, 3}, {0, 2}, {0, 1}, {0, 0}, {3, 0}};
  const auto subtables = cmap_subtables();
  for (const auto& [platform, encoding] : kPreference) {
    for (const CmapSubtable& s : subtables) {
      if (s.platform != platform || s.encoding != encoding) continue;
      switch (format_of(s.data)) {
        case 0: case 4: case 6: case 10: case 12: case 13:
          return CharMap(s);
        default:
          break;
      }
    }
  }
  return std::nullopt;
}

std::uint32_t map_char(const CharMap& map, char32_t c) {
  if (const std::uint32_t g = map.lookup(c); g != 0) return g;
  if (map.symbol() && c < 0x100) return map.lookup(c + 0xF000);
  return 0;
}

}  // namespace quill::fonts::sfnt
