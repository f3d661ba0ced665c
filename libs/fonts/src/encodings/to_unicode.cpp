#include "fonts/to_unicode.hpp"

#include <fmt/format.h>

#include "fonts/cmap_tokenizer.hpp"
#include "fonts/limits.hpp"

namespace quill::fonts {
namespace {

using Kind = CmapToken::Kind;

class ToUnicodeParser {
 public:
  ToUnicodeParser(std::string_view buf, UnicodeMap& map) : buf_(buf), map_(map) {}

  void run() {
    while (!out_of_budget_) {
      const CmapToken token = next();
      if (token.kind == Kind::End) break;
      if (token.is_word("beginbfchar")) bfchar_section();
      else if (token.is_word("beginbfrange")) bfrange_section();
    }
  }

 private:
  CmapToken next() { return CmapTokenizer::next(buf_, pos_); }

  // False when the section ends before the token: its end keyword or the end of data.
  bool read(CmapToken& token, std::string_view end_word) {
    token = next();
    return token.kind != Kind::End && !token.is_word(end_word);
  }

  bool pay(std::uint32_t cost) {
    if (budget_ < cost) {
      out_of_budget_ = true;
      return false;
    }
    budget_ -= cost;
    return true;
  }

  std::uint32_t next_order() {
    if (order_ != UINT32_MAX) ++order_;
    return order_;
  }

  bool insert_single(std::uint32_t code, std::string_view destination) {
    if (!pay(to_unicode_single_cost)) return false;
    map_.singles.insert_or_assign(code, SingleMapping{next_order(), utf16be_text(destination)});
    return true;
  }

  void bfchar_section() {
    CmapToken code, destination;
    while (!out_of_budget_ && read(code, "endbfchar") && read(destination, "endbfchar")) {
      if (code.kind == Kind::Bytes && destination.kind == Kind::Bytes)
        insert_single(cmap_code(code.bytes), destination.bytes);
    }
  }

  void bfrange_section() {
    CmapToken low_token, high_token, destination;
    while (!out_of_budget_) {
      if (!read(low_token, "endbfrange") || !read(high_token, "endbfrange")) return;
      // Bad bounds end the section; what follows is read as ordinary tokens.
      if (low_token.kind != Kind::Bytes || high_token.kind != Kind::Bytes) return;
      if (!read(destination, "endbfrange")) return;
      const std::uint32_t low = cmap_code(low_token.bytes);
      const std::uint32_t high = cmap_code(high_token.bytes);
      if (destination.kind == Kind::Bytes) {
        if (high < low || high - low >= max_bfrange_span) continue;
        if (low == high) {
          insert_single(low, destination.bytes);
        } else if (pay(to_unicode_range_cost)) {
          map_.ranges.push_back(UnicodeRange{utf16be_units(destination.bytes), low, high, next_order()});
        }
      } else if (destination.kind == Kind::ArrayStart) {
        array_destination(low, high);
      }
    }
  }

  // Element i of the array is for code low + i; elements past high are skipped.
  void array_destination(std::uint32_t low, std::uint32_t high) {
    std::uint64_t code = low;
    while (true) {
      const CmapToken element = next();
      if (element.kind == Kind::End || element.kind == Kind::ArrayEnd) return;
      if (element.kind == Kind::Bytes && low <= high && code <= high) {
        if (!insert_single(static_cast<std::uint32_t>(code), element.bytes)) return;
      }
      ++code;
    }
  }

  std::string_view buf_;
  UnicodeMap& map_;
  std::size_t pos_ = 0;
  std::uint32_t budget_ = to_unicode_work_budget;
  std::uint32_t order_ = 0;
  bool out_of_budget_ = false;
};

}  // namespace

void parse_to_unicode(std::string_view bytes, UnicodeMap& map) {
  ToUnicodeParser(bytes, map).run();
  map.rebuild_indexes();
}

std::string identity_to_unicode_cmap() {
  std::vector<std::pair<unsigned, unsigned>> ranges = {{0x0020, 0x007E}, {0x00A0, 0x00FF}};
  for (unsigned h = 0x01; h <= 0xFF; ++h) {
    if (h >= 0xD8 && h <= 0xDF) continue;
    ranges.emplace_back(h << 8, (h << 8) | 0xFF);
  }
  std::string text = "1 begincodespacerange <0000> <FFFF> endcodespacerange\n";
  for (std::size_t i = 0; i < ranges.size(); i += 100) {
    const std::size_t count = std::min<std::size_t>(100, ranges.size() - i);
    text += fmt::format("{} beginbfrange\n", count);
    for (std::size_t k = i; k < i + count; ++k) {
      const auto [low, high] = ranges[k];
      text += fmt::format("<{:04X}> <{:04X}> <{:04X}>\n", low, high, low);
    }
    text += "endbfrange\n";
  }
  return text;
}

}  // namespace quill::fonts
