#include "ui/portable.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <system_error>

#include "platform/folders.hpp"
#include "platform/log.hpp"

namespace quill::ui {

namespace fs = std::filesystem;
namespace log = platform::log;

namespace {
constexpr std::string_view kTarget = "brightfolio::portable";

bool exists_not_folder(const fs::path& path) {
  std::error_code ec;
  auto status = fs::status(path, ec);
  return !ec && fs::exists(status) && !fs::is_directory(status);
}
}  // namespace

PortableState decide_portable_state(const std::optional<fs::path>& exe_folder) {
  PortableState state;
  if (!exe_folder) return state;
  fs::path marker;
  for (const char* name : {"portable.txt", "PDF Quillora.portable"}) {
    if (exists_not_folder(*exe_folder / name)) {
      marker = *exe_folder / name;
      break;
    }
  }
  if (marker.empty()) return state;
  fs::path folder = *exe_folder / kPortableFolderName;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!ec && !fs::is_directory(folder, ec)) ec = std::make_error_code(std::errc::not_a_directory);
  if (!ec) {
    fs::path probe = folder / ".write-test";
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
      ec = std::error_code(errno, std::generic_category());
    } else {
      ::close(fd);
      ::unlink(probe.c_str());
    }
  }
  if (ec) {
    state.off_reason = PortableOffReason{marker, folder, ec.message()};
    return state;
  }
  state.data_folder = folder;
  return state;
}

const PortableState& portable_state() {
  static std::once_flag once;
  static PortableState* state = nullptr;  // never destroyed: read by threads until exit
  std::call_once(once, [] {
    std::optional<fs::path> exe_folder;
    if (auto exe = platform::executable_path()) exe_folder = exe->parent_path();
    state = new PortableState(decide_portable_state(exe_folder));
    if (state->data_folder) log::info(kTarget, "portable mode: settings are kept in {}", state->data_folder->string());
    if (state->off_reason)
      log::warn(kTarget,
                "portable mode is off: {} was found, but {} can't be written ({}); settings are kept in the user "
                "folder instead",
                state->off_reason->marker.string(), state->off_reason->folder.string(), state->off_reason->error);
  });
  return *state;
}

std::optional<fs::path> portable_data_folder() { return portable_state().data_folder; }
std::optional<PortableOffReason> portable_off_reason() { return portable_state().off_reason; }

std::optional<fs::path> user_app_data_folder() { return platform::local_app_data_folder(); }

std::optional<fs::path> data_folder() {
  if (auto portable = portable_data_folder()) return portable;
  if (auto base = user_app_data_folder()) return *base / kAppFolderName / "data";
  return std::nullopt;
}

std::optional<fs::path> local_folder() {
  if (auto portable = portable_data_folder()) return portable;
  if (auto base = user_app_data_folder()) return *base / kAppFolderName;
  return std::nullopt;
}

std::optional<fs::path> single_instance_folder() {
  if (auto runtime = platform::runtime_folder()) return *runtime / kAppFolderName;
  if (auto base = user_app_data_folder()) return *base / kAppFolderName;
  return std::nullopt;
}

}  // namespace quill::ui
