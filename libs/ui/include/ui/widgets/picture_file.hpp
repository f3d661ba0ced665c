#pragma once
// Reading a picture file the user chose, never more than the picture
// decoder accepts.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace quill::ui::widgets {

// One byte over the decoder's 4 MiB, so the decoder sees the file is too large.
inline constexpr std::size_t kPictureReadLimit = 4 * 1024 * 1024 + 1;

// Reads from the open descriptor up to its end or the limit, and always closes it.
std::expected<std::vector<std::uint8_t>, std::string> read_picture_file(int fd);

}  // namespace quill::ui::widgets
