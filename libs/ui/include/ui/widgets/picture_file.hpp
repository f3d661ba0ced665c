#pragma once
// Reading a picture file the user chose, never more than the picture
// decoder accepts.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include <engine/decode_picture.hpp>

namespace quill::ui::widgets {

// One byte over the decoder's limit, so the decoder sees the file is too large.
inline constexpr std::size_t kPictureReadLimit = engine::kMaxPictureBytes + 1;

// Reads from the open descriptor up to its end or the limit, and always closes it.
std::expected<std::vector<std::uint8_t>, std::string> read_picture_bytes(int fd);
// The decoded picture; a read failure comes back as the capture's read error.
std::expected<engine::DecodedPicture, engine::CaptureError> read_picture_file(int fd);

}  // namespace quill::ui::widgets
