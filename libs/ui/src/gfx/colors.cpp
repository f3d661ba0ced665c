#include "ui/gfx/colors.hpp"

#include <algorithm>

namespace quill::ui::gfx {

ImU32 to_imgui(Premultiplied c) {
  if (c.a == 0) return IM_COL32(0, 0, 0, 0);
  auto un = [&](std::uint8_t v) {
    return static_cast<unsigned>(std::min(255u, (unsigned(v) * 255u + c.a / 2u) / c.a));
  };
  return IM_COL32(un(c.r), un(c.g), un(c.b), c.a);
}

}  // namespace quill::ui::gfx
