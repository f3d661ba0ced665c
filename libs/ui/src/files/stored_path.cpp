#include "ui/files/stored_path.hpp"

#include <cos/utf8.hpp>
#include <filesystem>
#include <system_error>

namespace quill::ui::files {

std::string stored_path(std::string_view path) {
  if (path.empty()) return {};
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), ec);
  if (ec) return cos::utf8::lossy(std::string(path));
  // "." parts say nothing; ".." stays, since a link may stand before it.
  std::filesystem::path out;
  for (const auto& part : absolute)
    if (part != ".") out /= part;
  return cos::utf8::lossy(out.string());
}

}  // namespace quill::ui::files
