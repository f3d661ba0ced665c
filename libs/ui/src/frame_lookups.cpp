#include "ui/frame_lookups.hpp"

#include <algorithm>

#include "ui/app.hpp"

namespace quill::ui::commands {

bool catalogue_lists_command(const engine::CommandSpec& command, const engine::ToolInfo& tool) {
  for (const engine::ToolSection& section : tool.sections)
    for (const engine::ToolItem& item : section.items)
      if (item.command == command.id) return true;
  return false;
}

std::optional<FieldWidgetRef> tab_selected_field(const std::vector<DocTab>& tabs, std::size_t index) {
  return tabs.at(index).selected_field;
}

std::optional<render::PageGeometry> page_entry(std::uint32_t page, const engine::OpenDocument& document) {
  if (page >= document.inspection.pages.size()) return std::nullopt;
  return document.inspection.pages[page];
}

ViewQuad quad_to_view(std::uint32_t page, const render::PageGeometry& entry, const PageQuad& quad) {
  const auto& box = entry.box;
  const float bw = std::max(box[2] - box[0], 0.001f);
  const float bh = std::max(box[3] - box[1], 0.001f);
  ViewQuad out;
  out.page = page;
  for (std::size_t i = 0; i < 4; ++i) {
    const float x = static_cast<float>(quad[i][0]);
    const float y = static_cast<float>(quad[i][1]);
    float u = (x - box[0]) / bw;
    float v = (box[3] - y) / bh;
    switch (entry.rotation) {
      case 90: std::tie(u, v) = std::pair(1 - v, u); break;
      case 180: std::tie(u, v) = std::pair(1 - u, 1 - v); break;
      case 270: std::tie(u, v) = std::pair(v, 1 - u); break;
      default: break;
    }
    out.corners[i] = {u * entry.view_width, v * entry.view_height};
  }
  return out;
}

}  // namespace quill::ui::commands

namespace quill::ui::frame {

bool poll_printer_option_jobs(std::vector<std::pair<std::string, PrinterOptionList>>& finished,
                              const PrinterOptionJob& job) {
  auto message = job.receiver->poll();
  if (std::holds_alternative<OneShot<PrinterOptionList>::Empty>(message)) return true;
  if (auto* list = std::get_if<PrinterOptionList>(&message)) finished.emplace_back(job.printer, std::move(*list));
  else finished.emplace_back(job.printer, PrinterOptionList{});
  return false;
}

std::optional<FileWatchKey> file_watch_key(const App& app, std::uint64_t document_id) {
  const engine::OpenDocument* document = app.session.find(document_id);
  if (!document || !document->path) return std::nullopt;
  FileWatchKey key;
  key.path = *document->path;
  key.document_id = document_id;
  if (auto it = app.file_watch.entries.find(document_id); it != app.file_watch.entries.end()) {
    key.stamp = it->second.stamp;
    key.generation = it->second.generation;
  }
  return key;
}

std::string print_error_text(print::PrintError error) { return error.message(); }

}  // namespace quill::ui::frame
