// A FreeType face over font bytes in place, with a library of its own, for
// one call on one thread: faces are never shared, so FreeType's rule that a
// face is used by one thread at a time holds by construction.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H

namespace quill::fonts {

class FtFace {
 public:
  // None when FreeType cannot open the first face of the bytes, which must
  // outlive the face.
  static std::optional<FtFace> open(std::span<const std::uint8_t> bytes) {
    FtFace f;
    if (FT_Init_FreeType(&f.handles_->library) != 0) {
      f.handles_->library = nullptr;
      return std::nullopt;
    }
    if (FT_New_Memory_Face(f.handles_->library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0,
                           &f.handles_->face) != 0) {
      f.handles_->face = nullptr;
      return std::nullopt;
    }
    return f;
  }

  FT_Face get() const { return handles_->face; }

  // The advance in font units, unhinted; none when the glyph is out of range.
  std::optional<double> advance(std::uint32_t glyph) const {
    if (glyph >= static_cast<std::uint64_t>(get()->num_glyphs)) return std::nullopt;
    FT_Fixed value = 0;
    if (FT_Get_Advance(get(), glyph, FT_LOAD_NO_SCALE, &value) != 0) return std::nullopt;
    return static_cast<double>(value);
  }

 private:
  struct Handles {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Handles() {
      if (face != nullptr) FT_Done_Face(face);
      if (library != nullptr) FT_Done_FreeType(library);
    }
  };
  FtFace() : handles_(std::make_unique<Handles>()) {}
  std::unique_ptr<Handles> handles_;
};

}  // namespace quill::fonts
