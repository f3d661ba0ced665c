#pragma once
// Decoding a PNG held in memory (the window icon) into straight RGBA.

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "ui/shell/renderer.hpp"

namespace quill::ui::shell {

std::expected<Image, std::string> decode_png(std::span<const std::uint8_t> bytes);

}  // namespace quill::ui::shell
