#include "ocr/model_lookup.hpp"

#include <cstdlib>
#include <string>
#include <system_error>

#include "ocr/limits.hpp"

namespace quill::ocr {
namespace fs = std::filesystem;
namespace {

// An existing file system entry that is not a directory, links followed.
bool is_model_file(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec) return false;
  return fs::exists(status) && !fs::is_directory(status);
}

std::optional<fs::path> executable_dir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty() || !exe.has_parent_path()) return std::nullopt;
  return exe.parent_path();
}

}  // namespace

std::vector<fs::path> install_dirs(const fs::path& executable_dir) {
  return {executable_dir / "models", executable_dir / "../Resources/models",
          executable_dir / "../share/brightfolio/models"};
}

std::vector<fs::path> model_dirs() {
  std::vector<fs::path> dirs;
  // Taken unchanged: an empty value is a relative path, the current folder.
  if (const char* value = std::getenv(std::string(models_env_var).c_str())) dirs.emplace_back(value);
  if (const auto dir = executable_dir()) {
    for (auto& d : install_dirs(*dir)) dirs.push_back(std::move(d));
  }
#ifdef QUILL_OCR_DEV_MODELS_DIR
  dirs.emplace_back(QUILL_OCR_DEV_MODELS_DIR);
#endif
  return dirs;
}

std::optional<ModelPaths> models_in(const fs::path& dir) {
  ModelPaths paths{dir / detection_model_file, dir / recognition_model_file};
  if (!is_model_file(paths.detection) || !is_model_file(paths.recognition)) return std::nullopt;
  return paths;
}

std::optional<ModelPaths> find_models_in(std::span<const fs::path> dirs) {
  for (const auto& dir : dirs) {
    if (auto paths = models_in(dir)) return paths;
  }
  return std::nullopt;
}

std::optional<ModelPaths> find_models() {
  const auto dirs = model_dirs();
  return find_models_in(dirs);
}

}  // namespace quill::ocr
