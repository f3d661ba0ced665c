// The operations on tabs that many parts of the interface share: unsaved
// changes, finishing open edits, closing, installing a new document, saving
// with a follow-up and running a tab's queued action.
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>

#include <organize/initial_view.hpp>

#include "platform/log.hpp"
#include "ui/app.hpp"
#include "ui/files/path_compare.hpp"
#include "ui/files/atomic_write.hpp"

namespace quill::ui {

namespace log = platform::log;

namespace {

bool blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

TabZoomKind zoom_kind_of(const DefaultZoom& zoom) {
  switch (zoom.kind) {
    case ZoomKind::FitPage: return TabZoomKind::FitPage;
    case ZoomKind::Percentage: return TabZoomKind::Custom;
    case ZoomKind::FitWidth: break;
  }
  return TabZoomKind::FitWidth;
}

}  // namespace

void App::apply_initial_view(const InitialView& view) {
  DocTab& tab = tabs.back();
  const bool is_active = active_tab && *active_tab == tabs.size() - 1;
  if (is_active && !right_panel_closed && view.page_mode) {
    switch (*view.page_mode) {
      case PageMode::UseOutlines: right_panel = PanelKind::Bookmarks; break;
      case PageMode::UseThumbs: right_panel = PanelKind::Pages; break;
      case PageMode::UseOC: right_panel = PanelKind::Layers; break;
      case PageMode::UseAttachments: right_panel = PanelKind::Attachments; break;
      default: break;
    }
  }
  if (always_default_view) return;
  if (view.layout) {
    switch (*view.layout) {
      case PageLayout::SinglePage: tab.two_page = false, tab.continuous = false; break;
      case PageLayout::OneColumn: tab.two_page = false, tab.continuous = true; break;
      case PageLayout::TwoPageLeft: tab.two_page = true, tab.continuous = false, tab.cover_page = false; break;
      case PageLayout::TwoColumnLeft: tab.two_page = true, tab.continuous = true, tab.cover_page = false; break;
      case PageLayout::TwoPageRight: tab.two_page = true, tab.continuous = false, tab.cover_page = true; break;
      case PageLayout::TwoColumnRight: tab.two_page = true, tab.continuous = true, tab.cover_page = true; break;
    }
  }
  if (!view.open_action) return;
  using Zoom = OpenActionView::Zoom;
  switch (view.open_action->zoom) {
    case Zoom::None: break;
    case Zoom::ActualSize: tab.zoom = 1.0f, tab.zoom_kind = TabZoomKind::Custom; break;
    case Zoom::FitWidth: tab.zoom_kind = TabZoomKind::FitWidth; break;
    case Zoom::FitHeight: tab.zoom_kind = TabZoomKind::FitHeight; break;
    case Zoom::Percent: tab.zoom = std::clamp(view.open_action->percent / 100.0f, kMinZoom, kMaxZoom), tab.zoom_kind = TabZoomKind::Custom; break;
    case Zoom::OtherFit: tab.zoom_kind = TabZoomKind::FitPage; break;
  }
  if (const auto page = view.open_action->page; page && *page > 0 && *page < tab.page_count) tab.go_to_page(*page);
}

DocTab* App::active() {
  if (!active_tab || *active_tab >= tabs.size()) return nullptr;
  return &tabs[*active_tab];
}

engine::OpenDocument* App::active_document() {
  DocTab* tab = active();
  return tab ? session.find(tab->document_id) : nullptr;
}

bool App::tab_has_unsaved_changes(std::size_t index) const {
  if (index >= tabs.size()) return false;
  const DocTab& tab = tabs[index];
  const engine::OpenDocument* document = session.find(tab.document_id);
  if (!document) return false;
  if (document->modified || tab.pending_edit) return true;
  if (tab.fill_sign_draft && !blank(tab.fill_sign_draft->text)) return true;
  return editing::text_edit_changed(tab.in_place_edit);
}

bool App::finish_pending_edits(std::uint64_t document_id) {
  auto find_tab = [&]() -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < tabs.size(); ++i)
      if (tabs[i].document_id == document_id) return i;
    return std::nullopt;
  };
  auto index = find_tab();
  if (!index) return true;
  DocTab* tab = &tabs[*index];
  const bool is_active = active_tab == index;
  if (!tab->pending_edit && !tab->fill_sign_draft && !is_active) return true;
  if (!is_active) {
    if (!tab->pending_edit && tab->fill_sign_draft && blank(tab->fill_sign_draft->text)) return true;
    active_tab = index;
  }
  if (!apply_pending_edit()) return false;
  index = find_tab();
  if (!index) return true;
  tab = &tabs[*index];
  if (tab->fill_sign_draft && blank(tab->fill_sign_draft->text)) tab->fill_sign_draft.reset();
  // Turning a typed draft into a text mark belongs to the Fill & Sign tools;
  // until they exist the draft stays open in the tab.
  return true;
}

void App::close_tab(std::size_t index) {
  if (index >= tabs.size()) return;
  const std::uint64_t document_id = tabs[index].document_id;
  tabs.erase(tabs.begin() + static_cast<std::ptrdiff_t>(index));
  if (const engine::OpenDocument* document = session.find(document_id); document && document->path) {
    if (closed_paths.size() >= kMaxClosedPaths) closed_paths.pop_front();
    closed_paths.push_back(*document->path);
  }
  forget_recovery_snapshot(document_id);
  // Two tabs may show one document: it closes with the last of them.
  const bool still_shown =
      std::any_of(tabs.begin(), tabs.end(), [&](const DocTab& t) { return t.document_id == document_id; });
  if (!still_shown) {
    std::erase_if(session.documents, [&](const engine::OpenDocument& d) { return d.id == document_id; });
    file_watch::forget(file_watch, document_id);
  }
  if (tabs.empty()) {
    active_tab.reset();
  } else if (active_tab) {
    if (*active_tab > index) --*active_tab;
    *active_tab = std::min(*active_tab, tabs.size() - 1);
  }
}

std::expected<void, std::string> App::install_document(engine::OpenDocument document, bool activate,
                                                       std::optional<InitialView> initial_view) {
  const std::uint64_t id = ++document_counter;
  document.id = id;
  if (!document.render_service) document.rebuild_render_service();
  const bool has_comments = std::any_of(document.inspection.annotations.begin(), document.inspection.annotations.end(),
                                        [](const render::AnnotationEntry& a) { return a.subtype != "Link" && a.subtype != "Widget"; });
  const bool has_outline = !document.inspection.outline.empty();
  const std::uint64_t pages = document.page_count();
  std::vector<render::PageGeometry> geometry = document.inspection.pages;
  const std::optional<std::string> path = document.path;
  const std::string name = document.name;
  const std::uint64_t size = document.file_bytes ? document.file_bytes->size() : 0;
  if (!initial_view && document.document) initial_view = tab_initial_view(organize::read_initial_view(*document.document));
  session.documents.push_back(std::move(document));

  if (activate && !right_panel && !right_panel_closed && start_mode.value_or(default_mode) != WorkspaceMode::Read) {
    if (has_comments) right_panel = PanelKind::Comments;
    else if (has_outline) right_panel = PanelKind::Bookmarks;
  }

  DocTab tab;
  tab.tab_id = ++last_tab_id;
  tab.document_id = id;
  tab.reset_pages(std::move(geometry));
  tab.page_field_text = tab.page_label_text();
  tab.zoom = default_zoom.kind == ZoomKind::Percentage ? default_zoom.factor : 1.0f;
  tab.zoom_kind = zoom_kind_of(default_zoom);
  tab.two_page = default_two_page;
  tab.continuous = default_continuous;
  tab.page_gaps = default_page_gaps;
  tabs.push_back(std::move(tab));
  if (activate) active_tab = tabs.size() - 1;
  if (initial_view) apply_initial_view(*initial_view);

  if (path) {
    std::erase_if(recent_files, [&](const RecentFile& r) { return r.path == *path; });
    recent_files.insert(recent_files.begin(), RecentFile{name, *path, pages, size});
    if (recent_files.size() > kMaxRecentFiles) recent_files.resize(kMaxRecentFiles);
  }
  if (activate) {
    if (left_dock_open && tool_group == "organize") {
      tabs.back().organize_view = true;
      tabs.back().select_current_page();
    }
    if (start_mode) mode = *start_mode;
    else if (default_mode != mode) mode = default_mode;
  }
  log::info("brightfolio", "opened {} ({} pages) in tab {}", name, pages, tabs.back().tab_id);
  return {};
}

bool App::save_document(std::uint64_t document_id, const std::string& path, bool save_as) {
  if (!finish_pending_edits(document_id)) return false;
  if (flatten_fill_sign && session.find(document_id)) {
    const std::uint64_t before = session.find(document_id)->edit_counter;
    if (auto flattened = session.apply_edit(document_id, engine::op::FlattenFillAndSign{}); !flattened) {
      set_status(flattened.error().message());
      return false;
    }
    if (const engine::OpenDocument* document = session.find(document_id); document && document->edit_counter != before)
      for (DocTab& tab : tabs)
        if (tab.document_id == document_id) {
          tab.reset_pages(document->inspection.pages);
          break;
        }
  }
  engine::OpenDocument* document = session.find(document_id);
  if (!document) {
    set_status("The document was closed before it could be saved.");
    return false;
  }
  const std::string name = document->name;
  auto failed = [&](std::string_view who, std::string_view e) {
    set_status(fmt::format("Couldn't save {}: {}", who, e));
    return false;
  };
  // A copy elsewhere is written anew, unless signatures must stay valid.
  const bool own_path = document->path && files::same_save_target(*document->path, path);
  const bool rewrite = save_as && !own_path && !document->is_signed();
  auto bytes = rewrite ? session.rewrite_to_bytes(document_id) : session.save_to_bytes(document_id);
  if (!bytes) return failed(name, bytes.error().message());
  if (auto checked = session.check_written_bytes(document_id, *bytes); !checked)
    return failed(name, checked.error().message());
  if (auto written = files::write_file_atomically(
          path, std::string_view(reinterpret_cast<const char*>((*bytes)->data()), (*bytes)->size()));
      !written)
    return failed(path, written.error().text);
  file_watch::note_file_state(file_watch, document_id, file_stamp(path));
  if (auto adopted = session.adopt_written_file(document_id, *bytes, path); !adopted) {
    set_status(fmt::format("Saved, but reopening failed: {}", adopted.error().message()));
    return false;
  }
  forget_recovery_snapshot(document_id);
  if (const engine::OpenDocument* saved = session.find(document_id))
    for (DocTab& tab : tabs)
      if (tab.document_id == document_id) {
        tab.reset_pages(saved->inspection.pages);
        tab.changed_on_disk = false;
        break;
      }
  set_status(fmt::format("Saved {}", std::filesystem::path(path).filename().string()));
  return true;
}

bool App::save_then(std::uint64_t document_id, const std::string& path, bool rewrite, SaveFollowUp follow_up) {
  const engine::OpenDocument* document = session.find(document_id);
  if (document && document->path && files::same_save_target(*document->path, path) &&
      file_watch::changed_on_disk(file_watch, document_id, path)) {
    pending_overwrite.reset();  // an older parked save goes with its follow-up unrun
    pending_overwrite = ParkedSave{path, std::move(follow_up), document_id, rewrite};
    open_dialog = DialogState{dialog_kind::OverwriteChanged, 0};
    return false;
  }
  if (!save_document(document_id, path, rewrite)) return false;
  if (follow_up) follow_up(*this);
  return true;
}

bool App::apply_pending_edit() {
  DocTab* tab = active();
  if (!tab || !tab->pending_edit) return true;
  engine::EditOp op = std::move(*tab->pending_edit);
  tab->pending_edit.reset();
  if (auto applied = session.apply_edit(tab->document_id, std::move(op)); !applied) {
    set_status(applied.error().message());
    return false;
  }
  return true;
}

void App::run_command_guarded(const std::string& command) {
  if (!command_handler) {
    log::warn("brightfolio", "no handler for the command {}", command);
    return;
  }
  try {
    command_handler(*this, command);
  } catch (const std::exception& e) {
    std::string_view m = e.what();
    set_status(fmt::format("That didn't work: an internal error stopped it ({}). Your documents are unchanged.",
                           m.empty() ? "unknown error" : m));
  } catch (...) {
    set_status("That didn't work: an internal error stopped it (unknown error). Your documents are unchanged.");
  }
}

void App::run_tab_action() {
  if (!active()) return;
  if (!apply_pending_edit()) pending_commands.clear();
  DocTab* tab = active();
  if (!tab || !tab->tab_action) return;
  TabAction action = std::move(*tab->tab_action);
  tab->tab_action.reset();
  auto end_camera = [&] {
    tab->camera_session.reset();
    tab->camera_outline.reset();
  };
  switch (action.kind) {
    case 0: choose_insert_file(); break;
    case 1: choose_insert_file_at(action.page); break;
    case 2: choose_replacement_file(); break;
    case 3: save_tab(*active_tab, false); break;
    case 4: open_extract_dialog(); break;
    case 5: open_dialog = DialogState{dialog_kind::Split, 0}; break;
    case 6: editing::copy_pages(*this, action.flag != 0); break;
    case 7: editing::paste_pages(*this); break;
    case 9: end_camera(); break;
    case 10:
      if (tab->camera_session) {
        const std::int64_t degrees = action.flag ? 90 : -90;
        const std::uint64_t id = tab->document_id;
        engine::EditOp op{engine::op::RotatePages{{tab->camera_session->page}, degrees}};
        if (session.apply_edit(id, std::move(op))) {
          if (DocTab* still = active(); still && still->camera_session) {
            still->camera_session->rotation += static_cast<int>(degrees);
            ++still->camera_session->steps;
          }
        }
      }
      break;
    case 12:
      end_camera();
      run_command_guarded(action.command);
      break;
    default:
      // Camera enhancement comes with its own tool.
      log::debug("brightfolio", "tab action {} has no handler yet", action.kind);
      break;
  }
}

void App::forget_recovery_snapshot(std::uint64_t document_id) {
  auto it = recovery_keys.find(document_id);
  if (it == recovery_keys.end()) return;
  if (recovery) recovery::remove_snapshot(recovery->folder, it->second);
  recovery_keys.erase(it);
}

}  // namespace quill::ui
