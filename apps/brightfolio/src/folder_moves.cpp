#include "folder_moves.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/log.hpp"
#include "ui/portable.hpp"

namespace quill::app {

namespace fs = std::filesystem;
namespace log = platform::log;

bool move_older_folder(const fs::path& from, const fs::path& to) {
  struct stat st {};
  if (::lstat(from.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if (::lstat(to.c_str(), &st) == 0 || errno != ENOENT) return false;
  std::error_code ec;
  fs::create_directories(to.parent_path(), ec);  // a failure shows in the rename
  if (std::rename(from.c_str(), to.c_str()) != 0) {
    log::warn("brightfolio", "moving {} to {}: {}", from.string(), to.string(), std::generic_category().message(errno));
    return false;
  }
  log::info("brightfolio", "moved {} to {}", from.string(), to.string());
  return true;
}

void move_older_folders() {
  auto base = ui::user_app_data_folder();
  if (!base) return;
  move_older_folder(*base / ui::kLegacyFolderName / "data", *base / ui::kAppFolderName / "data");
  move_older_folder(*base / ui::kLegacyFolderName, *base / ui::kAppFolderName);
}

}  // namespace quill::app
