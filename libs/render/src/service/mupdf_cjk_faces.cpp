#include "service/mupdf_cjk_faces.hpp"

#include <array>
#include <mutex>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "service/mupdf_call.hpp"

namespace quill::render {
namespace {

void ignore_message(void*, const char*) {}

std::optional<std::string> read_face(fz_context* ctx, int ordering) {
  fz_font* font = nullptr;
  const char* family = nullptr;
  const char* style = nullptr;
  auto failed = mupdf_try(ctx, [&] {
    int length = 0;
    int index = 0;
    const unsigned char* data = fz_lookup_cjk_font(ctx, ordering, &length, &index);
    if (data == nullptr || length <= 0) return;
    font = fz_new_font_from_memory(ctx, nullptr, data, length, index, 0);
    auto* face = static_cast<FT_Face>(fz_font_ft_face(ctx, font));
    if (face != nullptr) {
      family = face->family_name;
      style = face->style_name;
    }
  });
  std::optional<std::string> name;
  if (!failed && family != nullptr) {
    name = std::string(family);
    if (style != nullptr && *style != '\0') *name += " " + std::string(style);
  }
  mupdf_try(ctx, [&] { fz_drop_font(ctx, font); });
  return name;
}

struct Faces {
  std::array<std::optional<std::string>, 4> by_ordering;  // FZ_ADOBE_CNS, GB, JAPAN, KOREA
};

const Faces& faces() {
  static const Faces table = [] {
    Faces out;
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (ctx == nullptr) return out;
    fz_set_error_callback(ctx, ignore_message, nullptr);
    fz_set_warning_callback(ctx, ignore_message, nullptr);
    for (int ordering : {FZ_ADOBE_CNS, FZ_ADOBE_GB, FZ_ADOBE_JAPAN, FZ_ADOBE_KOREA}) {
      try {
        out.by_ordering[static_cast<std::size_t>(ordering)] = read_face(ctx, ordering);
      } catch (...) {
      }
    }
    fz_drop_context(ctx);
    return out;
  }();
  return table;
}

}  // namespace

std::optional<std::string> mupdf_cjk_face(std::string_view ordering) {
  int index = -1;
  if (ordering == "CNS1") index = FZ_ADOBE_CNS;
  else if (ordering == "GB1") index = FZ_ADOBE_GB;
  else if (ordering == "Japan1") index = FZ_ADOBE_JAPAN;
  else if (ordering == "Korea1") index = FZ_ADOBE_KOREA;
  if (index < 0) return std::nullopt;
  return faces().by_ordering[static_cast<std::size_t>(index)];
}

}  // namespace quill::render
