#pragma once
// Reading the main program's command line.

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace quill::app {

inline constexpr std::string_view kVersionLine = "brightfolio 0.13.0";
// At most this many split arguments are joined back into one path.
inline constexpr std::size_t kMaxJoinedArguments = 32;

struct CommandLine {
  bool version = false;  // "--version" seen; nothing after it was read
  std::vector<std::string> files;
  std::vector<std::pair<std::string, std::string>> options;
  std::optional<std::string> control_file;
  bool new_window = false;
  bool create_images = false;
};

// `args` excludes the program path.
CommandLine parse_command_line(std::span<const std::string> args);

// "file:///a%20b.pdf" -> "/a b.pdf"; anything else comes back unchanged.
std::string file_address_to_path(const std::string& argument);

// Joins runs of arguments (longest first, at most 32) with single spaces
// when the joined text names an existing regular file.
std::vector<std::string> rejoin_split_paths(const std::vector<std::string>& files,
                                            const std::function<bool(const std::string&)>& is_regular_file);
bool is_existing_regular_file(const std::string& path);

// Textual: against the current folder, links not resolved.
std::string make_absolute(const std::string& path);

// Files may go to a running instance only without --new-window, options,
// --control and --create-images.
bool may_hand_off(const CommandLine& line);

enum class RendererChoice { Automatic, GpuOnly, OpenGlOnly };
inline constexpr std::string_view kGpuRendererWord = "vulkan";
inline constexpr std::string_view kOpenGlRendererWord = "opengl";
// From BRIGHTFOLIO_RENDERER: "gl"/"opengl" -> OpenGL only, "vulkan" -> GPU only.
RendererChoice renderer_choice(const std::optional<std::string>& variable);

}  // namespace quill::app
