// The application record's side of the recovery journal: the load at start,
// the snapshot passes and the recovery prompt's answers.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include <fmt/format.h>
#include <imgui.h>

#include "platform/log.hpp"
#include "ui/app.hpp"
#include "ui/control/widget_tree.hpp"
#include "ui/recovery/recovery_journal.hpp"

namespace quill::ui {

namespace log = platform::log;

namespace {

std::uint64_t unix_seconds_now() {
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

bool has_unsnapshotted_changes(const engine::Session& session) {
  return std::any_of(session.documents.begin(), session.documents.end(), [](const engine::OpenDocument& document) {
    return document.modified && document.edit_counter != document.snapshot_mark;
  });
}

}  // namespace

void App::load_recovery_journal() {
  if (!recovery) return;
  // Our own lock exists before any record is tested against it.
  if (!recovery->claimed) {
    recovery->claimed = true;
    recovery->lock = recovery::claim_instance(recovery->folder);
  }
  recovered_documents = recovery::list_offered_snapshots(recovery->folder, recovery->lock_name());
  if (recovered_documents.empty()) return;
  log::info(recovery::kLogTarget, "{} unsaved documents can be recovered", recovered_documents.size());
  open_dialog = DialogState{dialog_kind::Recovery, 0};
}

void App::run_snapshot_pass(const shell::FrameContext& frame) {
  if (!recovery) return;
  const double now = frame.time;
  if (now - last_snapshot_pass >= recovery::kSnapshotInterval) {
    last_snapshot_pass = now;
    const std::uint64_t at = unix_seconds_now();
    for (const engine::RecoveryCandidate& candidate : session.take_recovery_candidates()) {
      auto [key, added] = recovery_keys.try_emplace(candidate.id);
      if (added) key->second = recovery::snapshot_key(at, static_cast<long>(::getpid()), candidate.id);
      const recovery::RecoveryMeta meta{key->second,          candidate.name,         candidate.path, at,
                                        candidate.is_protected, recovery->lock_name()};
      const cos::Buffer empty;
      const cos::Buffer& bytes = candidate.file_bytes ? *candidate.file_bytes : empty;
      if (auto failed = recovery::write_snapshot(
              recovery->folder, meta, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
        log::warn(recovery::kLogTarget, "autosave failed: {}", *failed);
    }
  }
  // Idle windows paint no frames: ask for one when the next pass is due.
  if (frame.repaint && has_unsnapshotted_changes(session))
    frame.repaint->request_repaint_after(
        std::clamp(last_snapshot_pass + recovery::kSnapshotInterval - now, 0.0, recovery::kSnapshotInterval));
}

void App::recover_documents(std::vector<open::RecoveryMeta> records) {
  if (!recovery) return;
  for (open::RecoveryMeta& record : records) {
    if (context) {
      open::OpenRequest request;
      request.name = record.name;
      request.path = record.path;
      request.source = open::FromRecovery{recovery->folder.string(), record.key};
      request.recovery = record;
      open_requested = true;
      if (auto queued = open::queue_open(opens, session, repaint_handle, std::move(request)); !queued)
        set_status(fmt::format("Couldn't recover {}: {}", record.name, queued.error()));
      continue;
    }
    // Before the first frame: read and open here.
    auto bytes = open::read_regular_file(recovery::snapshot_path(recovery->folder, record.key).string());
    if (!bytes) {
      set_status(fmt::format("Couldn't recover {}: {}", record.name, bytes.error()));
      continue;
    }
    const std::size_t before = tabs.size();
    open_requested = true;
    if (auto opened = open_bytes(record.name, record.path, std::move(*bytes), true); !opened) {
      set_status(fmt::format("Couldn't recover {}: {}", record.name, opened.error()));
      continue;
    }
    if (tabs.size() > before) adopt_recovery_snapshot(record);
    else if (password_prompt) password_prompt->recovery = record;
  }
}

void App::discard_recovered_documents(std::vector<open::RecoveryMeta> records) {
  if (!recovery) return;
  for (const open::RecoveryMeta& record : records) recovery::remove_snapshot(recovery->folder, record.key);
}

void App::remove_own_snapshots() {
  if (recovery)
    for (const auto& [id, key] : recovery_keys) recovery::remove_snapshot(recovery->folder, key);
  recovery_keys.clear();
}

void App::draw_recovery_prompt() {
  ImGui::Separator();
  ImGui::TextUnformatted("Recover unsaved documents?");
  ImGui::TextWrapped("PDF Quillora didn't shut down normally. These documents had changes that were autosaved:");
  for (const open::RecoveryMeta& record : recovered_documents)
    ImGui::BulletText("%s%s", record.name.c_str(), record.encrypted ? " \u00b7 password-protected" : "");
  const bool recover = ImGui::Button("Recover");
  control::widget_tree::record_last_item("Button", "Recover");
  ImGui::SameLine();
  const bool discard = ImGui::Button("Discard");
  control::widget_tree::record_last_item("Button", "Discard");
  if (!recover && !discard) return;
  open_dialog.reset();
  auto records = std::exchange(recovered_documents, {});
  if (recover) recover_documents(std::move(records));
  else discard_recovered_documents(std::move(records));
}

}  // namespace quill::ui
