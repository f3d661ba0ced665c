// Where the recognition models are found. Every call looks at the file system
// afresh (nothing is cached), so models installed while the program runs are
// found by the next call. Safe from any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace quill::ocr {

struct ModelPaths {
  std::filesystem::path detection;
  std::filesystem::path recognition;
  friend bool operator==(const ModelPaths&, const ModelPaths&) = default;
};

// The folders relative to the executable's folder, in search order:
// "models", "../Resources/models", "../share/brightfolio/models".
std::vector<std::filesystem::path> install_dirs(const std::filesystem::path& executable_dir);

// The candidate folders in search order: BRIGHTFOLIO_MODELS when set (taken
// unchanged; empty names the current folder), the install folders beside the
// running executable, and in developer builds the source tree's models folder.
std::vector<std::filesystem::path> model_dirs();

// The model paths of one folder when both name existing files that are not
// directories (links followed).
std::optional<ModelPaths> models_in(const std::filesystem::path& dir);

// The first of the folders that holds both models.
std::optional<ModelPaths> find_models_in(std::span<const std::filesystem::path> dirs);

// find_models_in(model_dirs()).
std::optional<ModelPaths> find_models();

}  // namespace quill::ocr
