// Bringing documents into tabs: opens by path (synchronous before the first
// frame, through the open worker afterwards), opens of bytes, the password
// prompt, linked PDFs and the per-frame handling of open results and queued
// open requests.
#include <fmt/format.h>

#include <filesystem>

#include <cos/utf8.hpp>
#include <create/convert_to_pdf.hpp>
#include <create/input_kind.hpp>
#include <paths/path_check.hpp>

#include "platform/log.hpp"
#include "ui/app.hpp"
#include "ui/files/path_compare.hpp"

namespace quill::ui {

namespace log = platform::log;

namespace {

// The file-name part of a path, or the whole text when it has none.
std::string display_name(const std::string& path) {
  std::string name = std::filesystem::path(path).filename().string();
  return cos::utf8::lossy(name.empty() ? path : name);
}

std::string stem_pdf_name(const std::string& name) {
  auto dot = name.rfind('.');
  return fmt::format("{}.pdf", dot == std::string::npos ? name : name.substr(0, dot));
}

bool is_password_error(const engine::OpenError& error) {
  return error.kind == engine::OpenError::Kind::PasswordRequired ||
         error.kind == engine::OpenError::Kind::WrongPassword;
}

}  // namespace

OpenOutcome App::open_path(const std::string& path, std::optional<std::string> command) {
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    const engine::OpenDocument* document = session.find(tabs[i].document_id);
    if (document && document->path && files::same_file(*document->path, path)) {
      active_tab = i;
      open_requested = true;
      if (command) run_command_guarded(*command);
      return OpenOutcome::AlreadyOpen;
    }
  }
  for (const auto& pending : opens.pending_opens)
    if (pending.path && files::same_file(*pending.path, path)) return OpenOutcome::Opening;

  const std::string name = display_name(path);
  const std::optional<FileStamp> stamp = file_stamp(path);
  if (!context) {
    auto bytes = open::read_regular_file(path);
    if (!bytes) {
      set_status(fmt::format("Couldn't read {}: {}", name, bytes.error()));
      return OpenOutcome::Failed;
    }
    open_requested = true;
    const std::size_t before = tabs.size();
    if (auto opened = open_bytes(name, path, std::move(*bytes), true); !opened) {
      set_status(fmt::format("Couldn't open {}: {}", name, opened.error()));
      return OpenOutcome::Failed;
    }
    if (password_prompt && password_prompt->path == path) {
      password_prompt->command = std::move(command);
      return OpenOutcome::Opened;
    }
    if (tabs.size() > before) {
      file_watch::note_file_state(file_watch, tabs.back().document_id, stamp);
      if (command) run_command_guarded(*command);
      return OpenOutcome::Opened;
    }
    return OpenOutcome::Failed;
  }
  open_requested = true;
  open::OpenRequest request;
  request.name = name;
  request.path = path;
  request.source = open::FromPath{path};
  request.file_stamp = stamp;
  request.command = std::move(command);
  auto queued = open::queue_open(opens, session, repaint_handle, std::move(request));
  if (!queued) {
    set_status(fmt::format("Couldn't open {}: {}", name, queued.error()));
    return OpenOutcome::Failed;
  }
  return OpenOutcome::Opening;
}

std::expected<void, std::string> App::convert_input_to_pdf(const std::string& name, const cos::BufferPtr& bytes,
                                                           bool activate) {
  auto converted = create::convert_input_to_pdf(name, *bytes);
  if (!converted) return std::unexpected(converted.error().message());
  auto buffer = std::make_shared<const cos::Buffer>(std::move(*converted));
  return open_bytes_now(stem_pdf_name(name), std::nullopt, std::move(buffer), std::nullopt, activate);
}

std::expected<void, std::string> App::open_bytes(const std::string& name, std::optional<std::string> path,
                                                 cos::BufferPtr bytes, bool activate) {
  if (!bytes) bytes = std::make_shared<const cos::Buffer>();
  const auto kind = create::detect_input_kind(name, *bytes);
  if (kind == create::InputKind::Image || kind == create::InputKind::Text) {
    const auto before = active_tab;
    auto converted = convert_input_to_pdf(name, bytes, activate);
    if (!activate) active_tab = before;
    return converted;
  }
  return open_bytes_now(name, std::move(path), std::move(bytes), std::nullopt, activate);
}

std::expected<void, std::string> App::open_bytes_now(const std::string& name, std::optional<std::string> path,
                                                     cos::BufferPtr bytes, const std::optional<std::string>& password,
                                                     bool activate) {
  auto prepared = open::prepare_document_job(session, name, path, bytes, password);
  if (!prepared) {
    if (!is_password_error(prepared.error())) return std::unexpected(prepared.error().message());
    PasswordPrompt prompt;
    prompt.name = name;
    prompt.path = path;
    if (prepared.error().kind == engine::OpenError::Kind::WrongPassword) prompt.message = std::string(kIncorrectPassword);
    if (path) prompt.file_stamp = file_stamp(*path);
    prompt.bytes = std::move(bytes);
    prompt.activate = activate;
    password_prompt = std::move(prompt);
    return {};
  }
  return install_document(std::move(*prepared), activate);
}

void App::after_open(const std::optional<std::string>& path, const std::optional<FileStamp>& stamp,
                     const open::LinkDestination& destination, const std::optional<open::RecoveryMeta>& recovery,
                     const std::optional<std::string>& command) {
  if (path) {
    for (auto it = tabs.rbegin(); it != tabs.rend(); ++it) {
      const engine::OpenDocument* document = session.find(it->document_id);
      if (document && document->path == *path) {
        file_watch::note_file_state(file_watch, it->document_id, stamp);
        break;
      }
    }
  }
  if (!std::holds_alternative<std::monostate>(destination)) apply_link_destination(destination);
  if (recovery) adopt_recovery_snapshot(*recovery);
  if (command) run_command_guarded(*command);
}

void App::answer_password_prompt(std::optional<std::string> password) {
  if (!password_prompt) return;
  PasswordPrompt prompt = std::move(*password_prompt);
  password_prompt.reset();
  if (!password) {
    if (prompt.recovery) recovered_documents.push_back(std::move(*prompt.recovery));
    return;
  }
  if (!context) {
    auto opened = open_bytes_now(prompt.name, prompt.path, prompt.bytes, password, prompt.activate);
    if (!opened) {
      set_status(fmt::format("Couldn't open {}: {}", prompt.name, opened.error()));
    } else if (password_prompt) {
      password_prompt->recovery = std::move(prompt.recovery);
      password_prompt->destination = std::move(prompt.destination);
      password_prompt->command = std::move(prompt.command);
    } else {
      after_open(prompt.path, prompt.file_stamp, prompt.destination, prompt.recovery, prompt.command);
    }
    return;
  }
  open::OpenRequest request;
  request.name = prompt.name;
  request.path = prompt.path;
  request.password = std::move(password);
  request.recovery = prompt.recovery;
  request.source = open::FromBytes{prompt.bytes};
  request.file_stamp = prompt.file_stamp;
  request.destination = prompt.destination;
  request.command = prompt.command;
  request.activate = prompt.activate;
  auto queued = open::queue_open(opens, session, repaint_handle, std::move(request));
  if (!queued) {
    prompt.message = queued.error();
    password_prompt = std::move(prompt);
  }
}

void App::open_linked_pdf(const std::string& path, open::LinkDestination destination) {
  open::OpenRequest request;
  request.name = display_name(path);
  request.path = path;
  request.source = open::FromLinked{path};
  request.file_stamp = file_stamp(path);
  request.destination = std::move(destination);
  open_requested = true;
  auto queued = open::queue_open(opens, session, repaint_handle, std::move(request));
  if (!queued) set_status(fmt::format("Couldn't follow linked PDF: {}", queued.error()));
}

void App::follow_remote_link(std::uint64_t source_document_id, const render::RemoteGoTo& link) {
  const engine::OpenDocument* source = session.find(source_document_id);
  std::optional<std::string_view> document_path;
  if (source && source->path) document_path = *source->path;
  auto checked = paths::check_file_link(link.file, document_path, true);
  if (!checked) {
    set_status(fmt::format("Couldn't follow linked PDF: {}", checked.error()));
    return;
  }
  open::LinkDestination destination;
  if (link.destination) {
    if (const auto* named = std::get_if<std::string>(&*link.destination)) {
      destination = open::NamedDestination{*named};
    } else {
      const auto& page = std::get<render::RemoteGoTo::Explicit>(*link.destination);
      destination = open::PageDestination{static_cast<std::uint32_t>(std::min<std::uint64_t>(page.page, UINT32_MAX)), page.fit};
    }
  }
  open_linked_pdf(*checked, std::move(destination));
}

void App::apply_link_destination(const open::LinkDestination& destination) {
  if (tabs.empty()) return;
  DocTab& tab = tabs.back();
  engine::OpenDocument* document = session.find(tab.document_id);
  if (!document) return;
  if (const auto* page = std::get_if<open::PageDestination>(&destination)) {
    if (page->page < document->page_count()) {
      tab.go_to_page_at(page->page, page->fit, document->inspection.pages[page->page], viewport_size);
    } else {
      set_status("The linked PDF opened, but its page destination was out of range.");
    }
  } else if (std::holds_alternative<open::NamedDestination>(destination)) {
    set_status("The linked PDF opened, but its named destination was not applied.");
  }
}

void App::adopt_recovery_snapshot(const open::RecoveryMeta& record) {
  if (tabs.empty()) return;
  engine::OpenDocument* document = session.find(tabs.back().document_id);
  if (!document) return;
  document->path = record.path;
  document->name = record.name;
  document->modified = true;
  document->edit_counter += 1;
  document->snapshot_mark = document->edit_counter;
  recovery_keys[document->id] = record.key;
  if (recovery) recovery::ensure_meta(recovery->folder, record);
}

void App::handle_open_result(const open::PendingOpen& job, open::OpenResult result) {
  std::visit(
      [&](auto& outcome) {
        using T = std::decay_t<decltype(outcome)>;
        if constexpr (std::is_same_v<T, open::NeedsConversion>) {
          auto converted = convert_input_to_pdf(job.name, outcome.bytes, job.activate);
          if (!converted) set_status(fmt::format("Couldn't open {}: {}", job.name, converted.error()));
          else if (job.command) run_command_guarded(*job.command);
        } else if constexpr (std::is_same_v<T, open::Prepared>) {
          open::EngineResult& prepared = *outcome.result;
          if (!prepared) {
            if (is_password_error(prepared.error())) {
              PasswordPrompt prompt;
              prompt.name = job.name;
              prompt.path = job.path;
              if (prepared.error().kind == engine::OpenError::Kind::WrongPassword)
                prompt.message = std::string(kIncorrectPassword);
              prompt.recovery = job.recovery;
              prompt.file_stamp = job.file_stamp;
              prompt.destination = job.destination;
              prompt.bytes = outcome.bytes;
              prompt.command = job.command;
              prompt.activate = job.activate;
              password_prompt = std::move(prompt);
            } else {
              set_status(fmt::format("Couldn't open {}: {}", job.name, prepared.error().message()));
            }
            return;
          }
          if (auto installed = install_document(std::move(*prepared), job.activate); !installed) {
            set_status(fmt::format("Couldn't open {}: {}", job.name, installed.error()));
            return;
          }
          after_open(job.path, job.file_stamp, job.destination, job.recovery, job.command);
        } else if constexpr (std::is_same_v<T, open::ReadFailed>) {
          set_status(fmt::format("Couldn't read {}: {}", job.name, outcome.text));
        } else if constexpr (std::is_same_v<T, open::LinkFailed>) {
          set_status(fmt::format("Couldn't follow linked PDF: {}", outcome.text));
        } else if constexpr (std::is_same_v<T, open::SnapshotFailed>) {
          set_status(fmt::format("Couldn't recover {}: {}", job.name, outcome.text));
        } else {
          set_status(fmt::format("Couldn't open {}: {}", job.name, outcome.text));
        }
      },
      result.outcome);
}

void App::drain_pending_opens() {
  std::vector<open::PendingOpen> jobs = std::exchange(opens.pending_opens, {});
  std::vector<open::PendingOpen> kept;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    if (modal_open()) {
      // Results are never applied under a dialog or prompt.
      std::move(jobs.begin() + static_cast<std::ptrdiff_t>(i), jobs.end(), std::back_inserter(kept));
      break;
    }
    open::PendingOpen& job = jobs[i];
    auto message = job.receiver->try_take();
    if (!message) {
      if (job.receiver->closed()) set_status(fmt::format("Couldn't open {}: the background worker stopped", job.name));
      else kept.push_back(std::move(job));
      continue;
    }
    if (message->number != job.number) {
      kept.push_back(std::move(job));
      continue;
    }
    handle_open_result(job, std::move(*message));
  }
  // Opens started by the handlers go behind the ones still waiting.
  for (auto& started : opens.pending_opens) kept.push_back(std::move(started));
  opens.pending_opens = std::move(kept);
}

void App::drain_open_requests(const shell::FrameContext& frame) {
  auto open_now = [&](const BytesOpenRequest& entry, bool activate) {
    if (auto opened = open_bytes(entry.name, std::nullopt, entry.bytes, activate); !opened)
      set_status(fmt::format("Couldn't open {}: {}", entry.name, opened.error()));
  };
  for (const auto& entry : open_requests->take()) {
    foreground_claimed = true;
    open_now(entry, true);
  }
  if (opens.pending_opens.empty() && !modal_open())
    for (const auto& entry : background_open_requests->take()) open_now(entry, !foreground_claimed);
  for (const auto& failure : open_failures->take())
    set_status(fmt::format("Couldn't open {}: {}", failure.name, failure.error));
  drain_hand_off(frame);
}

}  // namespace quill::ui
