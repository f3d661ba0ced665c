#pragma once
// The application creator: builds the application record once the window and
// its renderer exist, wires it to the process services, reports the renderer
// and hands the record to the window shell.

#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "startup_args.hpp"
#include "ui/app.hpp"
#include "ui/shell/application.hpp"

namespace quill::app {

std::expected<std::unique_ptr<ui::shell::Application>, std::string> app_creator(StartupArgs args, ui::shell::CreationContext& context);

}  // namespace quill::app

namespace quill::app {

// The renderer record of the log: "renderer: OpenGL (...)" or
// "renderer: Vulkan 1.3; adapter: ... (CPU, vulkan); max_texture_dimension_2d: n".
std::string renderer_line(const ui::shell::RendererInfo& renderer);

// The control file's text: compact JSON with the keys pid, port, token.
std::string control_file_text(long pid, unsigned port, const std::string& token);
// Writes it through a temporary file ("." + name + "." + 16 hex digits +
// ".tmp", mode 0600) and a rename; returns the error text on failure.
std::optional<std::string> write_control_file(const std::filesystem::path& path, const std::string& text);
// "--control {path}: {error}. Use a control file in a folder only you can write, ..."
std::string control_file_failure(const std::string& path, const std::string& error);

// The hand-off drain: takes the inbox's paths and, when there are some,
// brings the window back and gives it the focus.
std::vector<std::string> take_pending_opens(InstanceInbox& inbox, const ui::shell::FrameContext& frame);

}  // namespace quill::app
