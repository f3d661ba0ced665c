#include "creator.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/folders.hpp"
#include "platform/log.hpp"
#include "ui/chrome/commands.hpp"
#include "ui/control/executor.hpp"
#include "ui/control/server.hpp"
#include "ui/files/atomic_write.hpp"
#include "ui/i18n/system_language.hpp"
#include "ui/portable.hpp"
#include "ui/settings/settings_json.hpp"

namespace quill::app {

namespace fs = std::filesystem;
namespace log = platform::log;

namespace {
constexpr std::string_view kTarget = "brightfolio";

// Others who can write the folder can swap the file under a reader.
void warn_about_folder(const fs::path& path) {
  fs::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return;
  const bool shared_writable = (info.st_mode & (S_IWGRP | S_IWOTH)) && !(info.st_mode & S_ISVTX);
  if (shared_writable || info.st_uid != ::geteuid())
    log::warn(kTarget, "the folder of the control file {} can be changed by other users", path.string());
}

// The listener, then the control file; the control state goes to the record.
std::optional<std::string> start_control_channel(ui::App& app, const std::string& path, ui::shell::RepaintRef repaint) {
  auto installed = ui::control::install(std::move(repaint));
  auto endpoint = ui::control::start_listener(installed.link);
  if (!endpoint) return endpoint.error();
  warn_about_folder(path);
  if (auto error = write_control_file(path, control_file_text(::getpid(), endpoint->port, endpoint->token)))
    return error;
  app.control = std::move(installed.state);
  log::info(kTarget, "UI control channel on 127.0.0.1:{} (connection details in {})", endpoint->port, path);
  return std::nullopt;
}
}  // namespace

std::string renderer_line(const ui::shell::RendererInfo& renderer) {
  if (renderer.kind == ui::shell::RendererKind::OpenGl) return fmt::format("renderer: OpenGL ({})", renderer.renderer_name);
  return fmt::format("renderer: {}; adapter: {} ({}, {}); max_texture_dimension_2d: {}", renderer.renderer_name,
                     renderer.adapter_name, ui::shell::device_type_name(renderer.device_type), renderer.backend,
                     renderer.max_texture_dimension_2d);
}

std::string control_file_text(long pid, unsigned port, const std::string& token) {
  nlohmann::json object = {{"pid", pid}, {"port", port}, {"token", token}};  // std::map order: sorted keys
  return object.dump();
}

std::optional<std::string> write_control_file(const fs::path& path, const std::string& text) {
  const std::string name = path.filename().string();
  if (name.empty() || name == "." || name == "..") return std::string("not a file name");
  // The file carries a live access token: only this user may read it, even
  // when an older control file was readable by others.
  ui::files::WriteOptions options;
  options.new_file_mode = 0600;
  options.force_mode = true;
  options.separator = ".";
  auto written = ui::files::write_file_atomically(path.string(), text, options);
  if (!written) return written.error().text;
  return std::nullopt;
}

std::string control_file_failure(const std::string& path, const std::string& error) {
  return fmt::format(
      "--control {}: {}. Use a control file in a folder only you can write, such as ~/.brightfolio-control.json", path,
      error);
}

std::vector<std::string> take_pending_opens(InstanceInbox& inbox, const ui::shell::FrameContext&) {
  // The record opens them and then brings the window forward.
  return inbox.take_all();
}

std::expected<std::unique_ptr<ui::shell::Application>, std::string> app_creator(StartupArgs args,
                                                                                 ui::shell::CreationContext& context) {
  // 1. Before anything else, so the entry can tell a renderer failure before the creator from a later one.
  *args.creator_reached = true;
  // 2.
  auto app = std::make_unique<ui::App>();
  // Commands run by their identifiers; those without a handler yet say so.
  app->command_handler = ui::chrome::dispatch_command;
  // 3. The measurement preference of the system.
  app->units = ui::i18n::system_prefers_metric() ? ui::Units::Millimetres : ui::Units::Inches;
  // 4. Stored settings and window state.
  if (context.storage) {
    auto settings = context.storage->get(std::string(ui::settings::kStorageKey));
    if (!settings) settings = context.storage->get(std::string(ui::settings::kOlderStorageKey));
    if (settings) ui::Settings::read_json(*app, *settings);
    app->stored_window_state = context.storage->get("window");
  }
  // 5. Motion probe, update check and printer list come with their features.
  // 6. The single-instance hand-off.
  if (args.instance_inbox) {
    auto inbox = args.instance_inbox;
    auto repaint = context.repaint;
    inbox->set_wake([repaint] { repaint->request_repaint(); });
    app->open_drain = [inbox](const ui::shell::FrameContext& frame) { return take_pending_opens(*inbox, frame); };
  }
  // 7. The control file.
  if (args.control_file) {
    if (auto error = start_control_channel(*app, *args.control_file, context.repaint)) {
      std::string message = control_file_failure(*args.control_file, *error);
      log::error(kTarget, "{}", message);
      return std::unexpected(message);
    }
  }
  // 8. Crash recovery: claim our lock, offer what ended processes left.
  if (auto folder = ui::recovery::recovery_folder()) {
    app->recovery = ui::recovery::RecoveryStore{*folder};
    app->load_recovery_journal();
  }
  // 9. The renderer.
  if (ui::shell::Renderer* renderer = context.textures) {
    const std::uint32_t max_side = context.renderer.max_texture_dimension_2d;
    app->view_host.textures.set_backend(
        {[renderer](int w, int h, const std::uint8_t* rgba) { return renderer->create_texture(w, h, rgba); },
         [renderer](ImTextureID id) { renderer->destroy_texture(id); }, max_side > 0 ? max_side : 8192});
  }
  log::info(kTarget, "{}", renderer_line(context.renderer));
  if (context.renderer.kind == ui::shell::RendererKind::Vulkan && context.renderer.device_type == ui::shell::DeviceType::Cpu)
    app->set_status(
        "PDF Quillora is drawing without a graphics processor, so it may be slow. Updating the graphics driver may help.");
  // 10. Portable mode that had to be turned off.
  if (auto reason = ui::portable_off_reason())
    app->startup_notice = fmt::format(
        "Portable mode is off: {} can't be written ({}). Settings are kept in your user folder instead.",
        reason->folder.string(), reason->error);
  // 11. The last session, then the command-line files, opened at once:
  // nothing has been drawn yet. Turning pictures into a PDF comes with its
  // own feature.
  if (!args.create_images) app->reopen_last_session_files(args.files);
  for (const auto& file : args.files) {
    if (args.create_images) {
      log::info(kTarget, "picture to convert: {}", file);
      continue;
    }
    log::info(kTarget, "file to open: {}", file);
    app->open_path(file);
  }
  // 12. Remembered options.
  for (const auto& [name, value] : args.options)
    if (auto applied = app->apply_option(name, value); !applied)
      log::warn(kTarget, "--{} {}: {}", name, value, applied.error());
  // 13.
  return std::unique_ptr<ui::shell::Application>(std::move(app));
}

}  // namespace quill::app
