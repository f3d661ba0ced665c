#include "ui/i18n/display_order.hpp"

#include <fribidi.h>

#include <vector>

#include "cos/text_helpers.hpp"
#include "cos/utf8.hpp"
#include "ui/i18n/catalog.hpp"

namespace quill::ui::i18n {
namespace {

using Chars = std::u32string;

Chars decode(std::string_view text) {
  Chars out;
  for (std::size_t pos = 0; pos < text.size();) out.push_back(cos::utf8::next(text, pos));
  return out;
}

std::string encode(const Chars& chars) {
  std::string out;
  for (char32_t c : chars) cos::utf8::append(out, c);
  return out;
}

bool is_bidi_control(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool is_key_symbol(char32_t c) { return c == 0x21E7 || c == 0x2303 || c == 0x2318 || c == 0x2325; }

bool allowed_in_key_run(char32_t c) {
  if (rt::is_white_space(c) || is_right_to_left_char(c)) return false;
  switch (c) {
    case '(': case ')': case '[': case ']': case '{': case '}': return false;
    default: return true;
  }
}

// The bidirectional algorithm over one line with the paragraph forced
// right-to-left: odd-level runs reversed with paired characters mirrored,
// bidirectional controls dropped. No shaping.
Chars reorder(Chars line) {
  if (line.empty()) return line;
  const auto len = static_cast<FriBidiStrIndex>(line.size());
  std::vector<FriBidiChar> str(line.begin(), line.end());
  std::vector<FriBidiCharType> types(line.size());
  std::vector<FriBidiBracketType> brackets(line.size());
  std::vector<FriBidiLevel> levels(line.size());
  fribidi_get_bidi_types(str.data(), len, types.data());
  fribidi_get_bracket_types(str.data(), len, types.data(), brackets.data());
  FriBidiParType base = FRIBIDI_PAR_RTL;
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), len, &base, levels.data()) == 0) return line;
  fribidi_shape_mirroring(levels.data(), len, str.data());
  if (fribidi_reorder_line(FRIBIDI_FLAGS_DEFAULT, types.data(), len, 0, base, levels.data(), str.data(), nullptr) == 0)
    return line;
  Chars out;
  out.reserve(str.size());
  for (FriBidiChar c : str) {
    if (!is_bidi_control(c)) out.push_back(c);
  }
  return out;
}

Chars convert_line(const Chars& line) {
  std::size_t begin = 0, end = line.size();
  while (begin < end && rt::is_white_space(line[begin])) ++begin;
  while (end > begin && rt::is_white_space(line[end - 1])) --end;
  Chars core = line.substr(begin, end - begin);
  bool colon_apart = false;
  if (!core.empty() && core.back() == U':') {
    int words = 0;
    bool in_word = false;
    for (std::size_t i = 0; i + 1 < core.size(); ++i) {
      const bool space = rt::is_white_space(core[i]);
      if (!space && !in_word) ++words;
      in_word = !space;
    }
    if (words <= 3) {
      colon_apart = true;
      core.pop_back();
    }
  }

  std::vector<Chars> pieces;
  bool has_private = false;
  for (char32_t c : core) has_private = has_private || (c >= 0xE000 && c <= 0xE03F);
  if (!has_private) {
    Chars rest;
    std::size_t pos = 0;
    while (pos < core.size() && pieces.size() < kMaxProtectedPieces) {
      std::size_t ph_start = Chars::npos, ph_end = 0;
      const std::size_t open = core.find(U'{', pos);
      if (open != Chars::npos) {
        const std::size_t close = core.find(U'}', open + 1);
        if (close != Chars::npos) ph_start = open, ph_end = close + 1;
      }
      std::size_t key_start = Chars::npos, key_end = 0;
      for (std::size_t i = pos; i < core.size(); ++i) {
        if (!is_key_symbol(core[i])) continue;
        std::size_t s = i, e = i + 1;
        while (s > pos && allowed_in_key_run(core[s - 1])) --s;
        while (e < core.size() && allowed_in_key_run(core[e])) ++e;
        key_start = s, key_end = e;
        break;
      }
      std::size_t start = 0, stop = 0;
      if (ph_start != Chars::npos && (key_start == Chars::npos || ph_start <= key_start)) {
        start = ph_start, stop = ph_end;
      } else if (key_start != Chars::npos) {
        start = key_start, stop = key_end;
      } else {
        break;
      }
      rest += core.substr(pos, start - pos);
      rest.push_back(static_cast<char32_t>(0xE000 + pieces.size()));
      pieces.push_back(core.substr(start, stop - start));
      pos = stop;
    }
    rest += core.substr(pos);
    core = std::move(rest);
  }

  Chars visual = reorder(std::move(core));
  Chars out = line.substr(0, begin);
  for (char32_t c : visual) {
    if (c >= 0xE000 && c - 0xE000 < pieces.size()) {
      out += pieces[c - 0xE000];
    } else {
      out.push_back(c);
    }
  }
  if (colon_apart) out.push_back(U':');
  out += line.substr(end);
  return out;
}

}  // namespace

bool is_right_to_left_char(char32_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFC) ||
         (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

std::string to_display_order(std::string_view logical) {
  const Chars chars = decode(logical);
  bool any = false;
  for (char32_t c : chars) any = any || is_right_to_left_char(c);
  if (!any) return std::string(logical);
  Chars out;
  for (std::size_t start = 0;;) {
    const std::size_t lf = chars.find(U'\n', start);
    out += convert_line(chars.substr(start, lf == Chars::npos ? Chars::npos : lf - start));
    if (lf == Chars::npos) break;
    out.push_back(U'\n');
    start = lf + 1;
  }
  return encode(out);
}

}  // namespace quill::ui::i18n
