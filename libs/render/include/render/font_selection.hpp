// Which face the renderer draws for a font that a document does not embed.
//
// The font subsystem's substitution rules come first (standard-14 names and
// aliases, name hints, built-in families, the descriptor's serif and
// fixed-pitch flags), so that a non-embedded Arial is drawn with Helvetica's
// metrics rather than a Japanese face. The built-in Japanese faces serve the
// fonts those rules leave to the script: CID fonts of the Japan1 collection,
// chosen by name ("min" Mincho; "goth", "kakugo", "kozgo", "kaku", "maru"
// Gothic) and weight. Other CJK collections, and CID fonts of other
// collections, are left to MuPDF's own resolver. The font report names its
// face with `renderer_face_for`, so that it says what is drawn.
//
// Pure functions over constant data; safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <fonts/builtin_faces.hpp>

namespace quill::render {

// A font request as an interpreter poses it.
struct FontQuery {
  bool standard = false;            // a request for one of the standard fonts
  std::optional<std::string> name;  // the first name the query holds
  bool has_collection = false;      // carries a character-collection entry
  std::uint32_t weight = 0;
  bool serif = false;
  bool bold = false;
};

// The built-in Japanese face for a query, or null when the default resolver
// should answer: standard requests and queries with a collection always go to
// the default resolver, as does everything when no Japanese face is built in.
const fonts::BuiltinFont* select_fallback_font(const FontQuery& query);

// The Japanese face for a font name (any case), weight and flags: "min" gives
// the regular "BIZ UDMincho"; "goth", "kakugo", "kozgo", "kaku" or "maru"
// give "BIZ UDPGothic", bold for weight >= 600 or the bold flag; any other
// name follows the serif flag. Null when no Japanese face is built in.
const fonts::BuiltinFont* japanese_face_for(std::string_view name, std::uint32_t weight, bool serif, bool bold);

// A font of a document that does not embed its program, as the renderer sees
// it.
struct NonEmbeddedFont {
  std::string name;                     // BaseFont, subset tag allowed
  std::optional<std::string> ordering;  // CIDSystemInfo /Ordering, for CID fonts
  std::uint32_t flags = 0;              // descriptor /Flags
  std::uint32_t weight = 0;             // descriptor /FontWeight
};

// What the renderer draws: MuPDF's own choice, a standard-14 face by number
// (Helvetica 0 ... ZapfDingbats 13), or a built-in face.
struct RendererFace {
  enum class Kind : std::uint8_t { Default, Standard, Builtin };
  Kind kind = Kind::Default;
  std::uint8_t standard = 0;
  const fonts::BuiltinFont* builtin = nullptr;
};

// The Symbol and ZapfDingbats faces are given only to fonts named for them
// (subset tag and style suffix allowed) or whose flags say symbolic and not
// nonsymbolic; any other font the substitution rules would give them is left
// to MuPDF's own choice.
RendererFace renderer_face_for(const NonEmbeddedFont& font);

// The name without a subset tag (six capitals and "+").
std::string_view strip_subset_tag(std::string_view name);

}  // namespace quill::render
