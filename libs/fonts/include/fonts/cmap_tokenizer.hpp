// The tokens of CMap files (encoding CMaps and ToUnicode CMaps). Reading is
// lenient: any input gives a sequence of tokens ending with End.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quill::fonts {

struct CmapToken {
  enum class Kind : std::uint8_t {
    End,         // end of data
    Invalid,     // a malformed hex string
    ArrayStart,  // "["
    ArrayEnd,    // "]"
    Word,        // any other token: its raw bytes (a literal string with its parentheses)
    Bytes,       // a well-formed hex string: its decoded bytes
  };
  Kind kind = Kind::End;
  std::string bytes;

  bool is_word(std::string_view word) const { return kind == Kind::Word && bytes == word; }
  friend bool operator==(const CmapToken&, const CmapToken&) = default;
};

struct CmapTokenizer {
  // Reads the token at `pos` and advances `pos` past it.
  static CmapToken next(std::string_view buffer, std::size_t& pos);
};

// A decimal value: a Word of ASCII digits with an optional leading "+",
// within the u32 range.
std::optional<std::uint32_t> cmap_integer(const CmapToken& token);

// The code value of a Bytes token: its bytes read big-endian, keeping the
// last four of a longer token.
std::uint32_t cmap_code(std::string_view bytes);

}  // namespace quill::fonts
