#pragma once
// PNG in memory: decoding (the window icon) into straight RGBA, and
// encoding straight RGBA (screenshots).

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "ui/shell/renderer.hpp"

namespace quill::ui::shell {

std::expected<Image, std::string> decode_png(std::span<const std::uint8_t> bytes);
// 8-bit RGBA, straight alpha; the error is the encoder's message.
std::expected<std::vector<std::uint8_t>, std::string> encode_png(const Image& image);

}  // namespace quill::ui::shell
