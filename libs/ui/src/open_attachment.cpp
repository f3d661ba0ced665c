// Files carried inside a document: opened in a tab of their own, or written
// to a file the user chooses.
#include <fmt/format.h>

#include <render/attachments.hpp>

#include "ui/app.hpp"
#include "ui/files/safe_file_name.hpp"
#include "ui/files/atomic_write.hpp"

namespace quill::ui {

void App::open_attachment(std::uint64_t document_id, std::size_t index, bool open) {
  const engine::OpenDocument* document = session.find(document_id);
  if (!document || index >= document->inspection.attachments.size()) return;
  const render::AttachmentInfo entry = document->inspection.attachments[index];
  auto bytes = render::read_attachment(cos::SharedBytes(document->file_bytes), document->rendering_password,
                                       entry.locator);
  if (!bytes) {
    set_status(fmt::format("Couldn't read {}: {}", entry.name, bytes.error()));
    return;
  }
  const std::string safe_name = files::safe_file_name(entry.name);
  auto buffer = std::make_shared<const cos::Buffer>(std::move(*bytes));
  if (open) {
    open_requested = true;
    if (auto opened = open_bytes(safe_name, std::nullopt, buffer, true); !opened)
      set_status(fmt::format("Couldn't open {}: {}", entry.name, opened.error()));
    return;
  }
  pickers::PickerRequest request;
  request.kind = pickers::PickerKind::SaveFile;
  request.suggested_name = safe_name;
  request_picker(std::move(request), pickers::NoBinding{}, [buffer](App& app, std::vector<std::string> paths) {
    const std::string& path = paths.front();
    std::string_view bytes(reinterpret_cast<const char*>(buffer->data()), buffer->size());
    if (auto written = files::write_file_atomically(path, bytes); !written)
      app.set_status(fmt::format("Couldn't save: {}", written.error().text));
    else
      app.set_status(fmt::format("Saved {}", path));
  });
}

}  // namespace quill::ui
