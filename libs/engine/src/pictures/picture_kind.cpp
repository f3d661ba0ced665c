#include <array>
#include <string_view>

#include "pictures/picture_codecs.hpp"

namespace quill::engine::picture {

namespace {

struct Signature {
  std::string_view bytes;
  std::string_view mask;  // compared under the mask where one is given
  Kind kind;
};

using namespace std::string_view_literals;

// In the codecs' order; the first match names the kind.
constexpr std::array<Signature, 22> signatures{{
    {"\x89PNG\r\n\x1a\n"sv, ""sv, Kind::Png},
    {"\xff\xd8\xff"sv, ""sv, Kind::Jpeg},
    {"GIF89a"sv, ""sv, Kind::Other},
    {"GIF87a"sv, ""sv, Kind::Other},
    {"RIFF\0\0\0\0WEBP"sv, "\xff\xff\xff\xff\0\0\0\0"sv, Kind::Other},
    {"MM\x00\x2a"sv, ""sv, Kind::Other},
    {"II\x2a\x00"sv, ""sv, Kind::Other},
    {"DDS "sv, ""sv, Kind::Other},
    {"BM"sv, ""sv, Kind::Other},
    {"\0\0\1\0"sv, ""sv, Kind::Other},
    {"#?RADIANCE"sv, ""sv, Kind::Other},
    {"\0\0\0\0ftypavif"sv, "\xff\xff\0\0"sv, Kind::Other},
    {"\x76\x2f\x31\x01"sv, ""sv, Kind::Other},
    {"qoif"sv, ""sv, Kind::Other},
    {"P1"sv, ""sv, Kind::Other},
    {"P2"sv, ""sv, Kind::Other},
    {"P3"sv, ""sv, Kind::Other},
    {"P4"sv, ""sv, Kind::Other},
    {"P5"sv, ""sv, Kind::Other},
    {"P6"sv, ""sv, Kind::Other},
    {"P7"sv, ""sv, Kind::Other},
    {"farbfeld"sv, ""sv, Kind::Other},
}};

bool matches(std::span<const std::uint8_t> bytes, const Signature& signature) {
  if (bytes.size() < signature.bytes.size()) return false;
  for (std::size_t i = 0; i < signature.bytes.size(); ++i) {
    // Past the end of a shorter mask the bytes are compared in full.
    const std::uint8_t mask = i < signature.mask.size() ? static_cast<std::uint8_t>(signature.mask[i]) : 0xff;
    if ((bytes[i] & mask) != (static_cast<std::uint8_t>(signature.bytes[i]) & mask)) return false;
  }
  return true;
}

}  // namespace

Kind kind_of(std::span<const std::uint8_t> bytes) {
  for (const Signature& signature : signatures) {
    if (matches(bytes, signature)) return signature.kind;
  }
  return Kind::Unknown;
}

}  // namespace quill::engine::picture
