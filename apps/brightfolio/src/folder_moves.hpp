#pragma once
// Moving the folders of the program's earlier name ("Pressloom") once.

#include <filesystem>

namespace quill::app {

// Moves `from` to `to` when `from` is a folder (not a link) and `to` does not
// exist; logs "moved {} to {}" or "moving {} to {}: {}". Returns whether it moved.
bool move_older_folder(const std::filesystem::path& from, const std::filesystem::path& to);

// Both moves, outside portable mode: "Pressloom/data" to "PDF Quillora/data",
// then "Pressloom" to "PDF Quillora" in the per-user folder.
void move_older_folders();

}  // namespace quill::app
