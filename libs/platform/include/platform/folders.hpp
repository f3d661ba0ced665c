#pragma once
// Where the program keeps its files on Linux, and the few process facts the
// start-up needs.
//
// The per-user "roaming application data" folder of the design is
// $XDG_CONFIG_HOME (default ~/.config); the "local application data" folder is
// $LOCALAPPDATA when set (tests set it), else $XDG_DATA_HOME (default
// ~/.local/share). All functions read the environment at the call; none
// creates anything.

#include <filesystem>
#include <optional>
#include <string>

namespace quill::platform {

// The value of an environment variable when it is set and not empty.
std::optional<std::string> env_text(const char* name);

// $XDG_CONFIG_HOME, else $HOME/.config; none without either.
std::optional<std::filesystem::path> roaming_app_data_folder();
// $LOCALAPPDATA, else $XDG_DATA_HOME, else $HOME/.local/share.
std::optional<std::filesystem::path> local_app_data_folder();
// $XDG_RUNTIME_DIR when set and absolute.
std::optional<std::filesystem::path> runtime_folder();

// The full path of the running executable (/proc/self/exe).
std::optional<std::filesystem::path> executable_path();

// 64 random bits from the system's generator (getrandom).
std::uint64_t random_u64();

}  // namespace quill::platform
