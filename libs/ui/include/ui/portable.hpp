#pragma once
// Portable mode and the program's folders.
//
// Portable mode is decided once per process: a marker file beside the
// executable ("portable.txt" or "PDF Quillora.portable") puts settings, logs
// and recovery files into "PDF QuilloraData" there, when that folder can be
// written.
//
// On Linux the per-user folders (both the design's roaming and local
// application data) are "PDF Quillora" under $LOCALAPPDATA when set, else
// under $XDG_DATA_HOME (default ~/.local/share); the single-instance socket
// lives in "PDF Quillora" under $XDG_RUNTIME_DIR when set.

#include <filesystem>
#include <optional>
#include <string>

namespace quill::ui {

struct PortableOffReason {
  std::filesystem::path marker;
  std::filesystem::path folder;
  std::string error;
};

struct PortableState {
  std::optional<std::filesystem::path> data_folder;  // present exactly when portable mode is on
  std::optional<PortableOffReason> off_reason;
};

inline constexpr std::string_view kAppFolderName = "PDF Quillora";
inline constexpr std::string_view kPortableFolderName = "PDF QuilloraData";
inline constexpr std::string_view kLegacyFolderName = "Pressloom";

// Decides portable mode for an executable in `exe_folder` (none: off). Makes
// the folder and proves it writable with ".write-test". Logs nothing.
PortableState decide_portable_state(const std::optional<std::filesystem::path>& exe_folder);

// The process's state, computed (and logged) on the first call; thread-safe.
const PortableState& portable_state();
std::optional<std::filesystem::path> portable_data_folder();
std::optional<PortableOffReason> portable_off_reason();

// The per-user base folder that holds "PDF Quillora" (see above).
std::optional<std::filesystem::path> user_app_data_folder();
// Settings, logs: the portable folder, else "PDF Quillora/data" in the user folder.
std::optional<std::filesystem::path> data_folder();
// Recovery: the portable folder, else "PDF Quillora" in the user folder.
std::optional<std::filesystem::path> local_folder();
// Single-instance socket and lock: "PDF Quillora" in $XDG_RUNTIME_DIR, else in the user folder.
std::optional<std::filesystem::path> single_instance_folder();

}  // namespace quill::ui
