#include "programs/font_reader.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

namespace quill::fonts {

struct FontReader::Handles {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  FT_CharMap chosen = nullptr;
  ~Handles() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

FontReader::FontReader(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}
FontReader::~FontReader() = default;

std::unique_ptr<FontReader> FontReader::open(std::span<const std::uint8_t> program) {
  if (program.empty()) return nullptr;
  auto handles = std::make_unique<Handles>();
  if (FT_Init_FreeType(&handles->library) != 0) return nullptr;
  if (FT_New_Memory_Face(handles->library, program.data(), static_cast<FT_Long>(program.size()), 0,
                         &handles->face) != 0) {
    handles->face = nullptr;
    return nullptr;
  }
  return std::unique_ptr<FontReader>(new FontReader(std::move(handles)));
}

std::optional<std::vector<std::uint8_t>> FontReader::table(const char tag[4]) const {
  const FT_ULong tag_value = FT_MAKE_TAG(tag[0], tag[1], tag[2], tag[3]);
  FT_ULong length = 0;
  if (FT_Load_Sfnt_Table(handles_->face, tag_value, 0, nullptr, &length) != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes(length);
  if (length > 0 && FT_Load_Sfnt_Table(handles_->face, tag_value, 0, bytes.data(), &length) != 0)
    return std::nullopt;
  return bytes;
}

std::uint32_t FontReader::units_per_em() const { return handles_->face->units_per_EM; }

bool FontReader::choose_unicode_map() {
  FT_Face face = handles_->face;
  has_map_ = false;
  symbol_ = false;
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) {
    has_map_ = true;
  } else if (FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0) {
    has_map_ = true;
    symbol_ = true;
  }
  handles_->chosen = has_map_ ? face->charmap : nullptr;
  return has_map_;
}

std::uint32_t FontReader::map_char(char32_t c) const {
  if (!has_map_) return 0;
  FT_Face face = handles_->face;
  if (face->charmap != handles_->chosen) FT_Set_Charmap(face, handles_->chosen);
  return FT_Get_Char_Index(face, c);
}

std::uint32_t FontReader::raw_cmap_lookup(std::uint32_t code) {
  FT_Face face = handles_->face;
  for (FT_Int i = 0; i < face->num_charmaps; ++i) {
    FT_CharMap charmap = face->charmaps[i];
    // Only subtables of the program's cmap table; FreeType's synthesised maps have no format.
    if (FT_Get_CMap_Format(charmap) < 0) continue;
    if (FT_Set_Charmap(face, charmap) != 0) continue;
    if (const FT_UInt glyph = FT_Get_Char_Index(face, code); glyph != 0) return glyph;
  }
  return 0;
}

std::optional<std::int64_t> FontReader::advance(std::uint32_t glyph) const {
  FT_Face face = handles_->face;
  if (glyph >= static_cast<std::uint64_t>(face->num_glyphs)) return std::nullopt;
  FT_Fixed value = 0;
  if (FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &value) != 0) return std::nullopt;
  return value;
}

}  // namespace quill::fonts
