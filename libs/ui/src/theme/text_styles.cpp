#include "ui/theme/text_styles.hpp"

#include <cmath>
#include <filesystem>
#include <string>

namespace quill::ui::theme {

namespace {

constexpr const char* kRegular[] = {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
                                    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
constexpr const char* kHeavy[] = {"/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf",
                                  "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};

// Latin with its extensions, and the punctuation and marks the interface
// writes: dashes, curly quotes, bullet, ellipsis, angle quotes, minus, arrows.
constexpr ImWchar kRanges[] = {0x0020, 0x024F, 0x2010, 0x2027, 0x2039, 0x203A, 0x2190, 0x2193,
                               0x2212, 0x2212, 0x23F5, 0x23F5, 0x2713, 0x2714, 0};

// Marks some families lack (the minus sign, arrows, check marks), taken from
// DejaVu Sans where the style's own font has no glyph for them.
constexpr const char* kMarks = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr ImWchar kMarkRanges[] = {0x2190, 0x2193, 0x2212, 0x2212, 0x23F5, 0x23F5, 0x2713, 0x2714, 0};

// Atlas positions of the styles, in the order add_text_styles adds them.
constexpr int kBodyIndex = 0, kSmallIndex = 1, kHeadingIndex = 2, kMonospaceIndex = 3;

ImFont* add_font(ImFontAtlas* atlas, const char* const* candidates, std::size_t count, float size) {
  for (std::size_t i = 0; i < count; ++i) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(candidates[i], error)) continue;
    ImFontConfig config;
    config.OversampleH = 2;
    ImFont* font = atlas->AddFontFromFileTTF(candidates[i], size, &config, kRanges);
    if (!font) continue;
    if (std::filesystem::is_regular_file(kMarks, error)) {
      ImFontConfig marks;
      marks.MergeMode = true;
      marks.OversampleH = 2;
      atlas->AddFontFromFileTTF(kMarks, size, &marks, kMarkRanges);
    }
    return font;
  }
  ImFontConfig config;
  config.SizePixels = size;
  return atlas->AddFontDefault(&config);
}

}  // namespace

void add_text_styles(ImFontAtlas* atlas) {
  add_font(atlas, kRegular, std::size(kRegular), kBodySize);
  add_font(atlas, kRegular, std::size(kRegular), kSmallSize);
  add_font(atlas, kHeavy, std::size(kHeavy), kHeadingSize);
  atlas->AddFontDefault();
  atlas->Build();
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  atlas->GetTexDataAsAlpha8(&pixels, &width, &height);
  if (!pixels) return;
  unsigned char curve[256];
  for (int c = 0; c < 256; ++c)
    curve[c] = static_cast<unsigned char>(std::lround(255.0 * std::pow(c / 255.0, static_cast<double>(kTextGamma))));
  for (int i = 0; i < width * height; ++i) pixels[i] = curve[pixels[i]];
  // The RGBA copy the renderers upload is made from the alpha pixels on request.
  if (atlas->TexPixelsRGBA32) {
    IM_FREE(atlas->TexPixelsRGBA32);
    atlas->TexPixelsRGBA32 = nullptr;
  }
}

ImFont* text_style_font(TextStyle style) {
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  int index = kBodyIndex;
  switch (style) {
    case TextStyle::Body:
    case TextStyle::Button: index = kBodyIndex; break;
    case TextStyle::Small: index = kSmallIndex; break;
    case TextStyle::Heading: index = kHeadingIndex; break;
    case TextStyle::Monospace: index = kMonospaceIndex; break;
  }
  if (atlas->Fonts.Size <= kMonospaceIndex) return ImGui::GetFont();
  return atlas->Fonts[index];
}

}  // namespace quill::ui::theme
