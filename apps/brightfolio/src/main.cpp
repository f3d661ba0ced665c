// The main program's entry: logging, command line, data folder, single
// instance, renderer choice, then the window.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "command_line.hpp"
#include "creator.hpp"
#include "folder_moves.hpp"
#include "platform/display_devices.hpp"
#include "platform/folders.hpp"
#include "platform/log.hpp"
#include "single_instance.hpp"
#include "startup_args.hpp"
#include "ui/portable.hpp"
#include "ui/shell/shell.hpp"

namespace quill::app {
extern const std::uint8_t kAppIconPng[];
extern const std::size_t kAppIconPngSize;
}  // namespace quill::app

namespace {

using namespace quill;
namespace log = platform::log;
using ui::shell::RendererKind;

// Threads that are never joined (listener, open worker) may still run: end
// without static destructors once everything is saved and logged.
[[noreturn]] void finish(int code) {
  std::fflush(stdout);
  log::flush();
  _exit(code);
}

ui::shell::WindowOptions window_options(RendererKind renderer) {
  ui::shell::WindowOptions options;
  options.persistence_folder = ui::data_folder();
  options.renderer = renderer;
  options.icon_png = std::span<const std::uint8_t>(app::kAppIconPng, app::kAppIconPngSize);
  if (renderer == RendererKind::Vulkan) {
    auto devices = platform::display_devices();
    if (devices) options.display_devices = std::move(*devices);
    else log::debug("brightfolio", "display devices: {}", devices.error());
  }
  return options;
}

int run(int argc, char** argv) {
  // 1-2. Logger and the internal-error report.
  log::install(log::Filter::parse(platform::env_text(log::kFilterVariable.data())));
  log::install_internal_error_hook();
  // A launch that went away must not kill the running instance.
  ::signal(SIGPIPE, SIG_IGN);

  // 3. Command line.
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  app::CommandLine line = app::parse_command_line(args);
  if (line.version) {
    std::fwrite(app::kVersionLine.data(), 1, app::kVersionLine.size(), stdout);
    std::fputc('\n', stdout);
    return 0;
  }
  // 4. Paths split at spaces.
  line.files = app::rejoin_split_paths(line.files, app::is_existing_regular_file);
  // 5. Portable mode, then the folders of the earlier name.
  const auto& portable = ui::portable_state();
  if (!portable.data_folder) app::move_older_folders();
  // 6. The log file.
  if (auto folder = ui::data_folder()) log::global()->open_file(*folder, app::kVersion);
  // 7. Absolute paths and the right to hand them over.
  for (auto& file : line.files) file = app::make_absolute(file);
  const bool may_hand_off = app::may_hand_off(line);
  // 8. Single instance.
  std::shared_ptr<app::InstanceInbox> inbox;
  if (auto folder = ui::single_instance_folder()) {
    auto place = app::election_place(
        *folder, portable.data_folder.has_value(),
        app::socket_base_name(platform::env_text("XDG_SESSION_ID"), platform::env_text("SESSIONNAME")));
    auto outcome = app::run_election(place, line.files, may_hand_off);
    if (std::holds_alternative<app::HandedOff>(outcome)) return 0;
    if (auto* listening = std::get_if<app::Listening>(&outcome)) inbox = listening->inbox;
  }
  // 9. Renderer.
  auto choice = app::renderer_choice(platform::env_text("BRIGHTFOLIO_RENDERER"));
  // 10. The window.
  app::StartupArgs startup;
  startup.files = line.files;
  startup.options = line.options;
  startup.control_file = line.control_file;
  startup.instance_inbox = inbox;
  startup.create_images = line.create_images;
  auto first_args = startup;
  auto creator_reached = first_args.creator_reached;
  auto creator_for = [](app::StartupArgs args) {
    return [args = std::move(args)](ui::shell::CreationContext& context) mutable {
      return app::app_creator(std::move(args), context);
    };
  };
  RendererKind kind = choice == app::RendererChoice::OpenGlOnly ? RendererKind::OpenGl : RendererKind::Vulkan;
  auto result = ui::shell::run_window(window_options(kind), creator_for(std::move(first_args)));
  // 11. One retry with OpenGL when Vulkan failed before the application existed.
  if (!result && result.error().kind == ui::shell::ShellError::Kind::RendererStart &&
      choice == app::RendererChoice::Automatic && !*creator_reached) {
    log::error("brightfolio",
               "{}; using OpenGL instead. Setting BRIGHTFOLIO_RENDERER to \"gl\" skips the Vulkan renderer",
               result.error().message);
    app::StartupArgs again = startup;
    again.creator_reached = std::make_shared<bool>(false);
    result = ui::shell::run_window(window_options(RendererKind::OpenGl), creator_for(std::move(again)));
  }
  if (!result) {
    std::string text = "Error: " + result.error().message + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) { finish(run(argc, argv)); }
