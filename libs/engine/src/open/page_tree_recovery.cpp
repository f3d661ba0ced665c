#include <fmt/format.h>

#include <cmath>
#include <cos/writer.hpp>
#include <organize/page_tree.hpp>
#include <render/inspect_document.hpp>
#include <sign/signature_fields.hpp>

#include "open/open_steps.hpp"
#include "support/failure_guard.hpp"

namespace quill::engine {

namespace {

// Within this many points a rebuilt page counts as the same size.
constexpr float same_size_tolerance = 0.01f;

bool same_pages(const render::DocumentInspection& before, const render::DocumentInspection& after) {
  if (before.pages.size() != after.pages.size()) return false;
  for (std::size_t i = 0; i < before.pages.size(); ++i) {
    const auto& a = before.pages[i];
    const auto& b = after.pages[i];
    if (!(std::fabs(a.view_width - b.view_width) < same_size_tolerance) ||
        !(std::fabs(a.view_height - b.view_height) < same_size_tolerance) || a.rotation != b.rotation)
      return false;
  }
  return true;
}

}  // namespace

void recover_page_tree(std::optional<cos::Document>& document, render::DocumentInspection& inspection,
                       cos::BufferPtr& file_bytes, const std::optional<std::string>& rendering_password,
                       const std::optional<std::string>& load_password,
                       const std::optional<std::string>& modification_date) {
  // Any failure on the way leaves the document as it was, without a word.
  auto recovered = guarded([&]() -> bool {
    auto counted = organize::page_count(*document);
    if (counted && *counted > 0) return false;

    cos::Document copy = document->clone();
    auto placed = organize::recover_page_tree(copy);
    if (!placed || *placed == 0) return false;
    // A signed file is never rewritten, not even to mend its page tree.
    if (sign::has_signed_field(sign::signature_fields(*document))) return false;

    auto written = copy.save(engine_save_options(modification_date));
    if (!written) return false;
    auto bytes = std::make_shared<const cos::Buffer>(std::move(*written));
    auto reloaded = load_with_password(bytes, load_password);
    if (!reloaded) return false;
    auto fresh = render::inspect_document(cos::SharedBytes(bytes), rendering_password);
    if (!fresh || !same_pages(inspection, *fresh)) return false;

    for (const std::string& warning : *document->warnings) reloaded->push_warning(warning);
    reloaded->push_warning(
        fmt::format("the page tree is missing; its {} pages were found by scanning the file", fresh->pages.size()));
    document.emplace(std::move(*reloaded));
    inspection = std::move(*fresh);
    file_bytes = std::move(bytes);
    return true;
  });
  (void)recovered;
}

}  // namespace quill::engine
