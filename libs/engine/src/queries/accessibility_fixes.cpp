#include "engine/accessibility_fixes.hpp"

#include <fmt/format.h>

#include <a11y/check_kind.hpp>
#include <organize/document_info.hpp>
#include <organize/initial_view.hpp>

namespace quill::engine {

namespace {

// Structure order (/Tabs /S).
constexpr std::uint8_t structure_tab_order = 2;

organize::InitialView current_view(const OpenDocument& record) {
  return record.document ? organize::read_initial_view(*record.document) : organize::InitialView{};
}

bool blank(std::string_view text) {
  return text.find_first_not_of(" \t\n\r\f\v") == std::string_view::npos;
}

std::string title_from_name(std::string_view name) {
  while (name.ends_with(".pdf")) name.remove_suffix(4);
  while (name.ends_with(".PDF")) name.remove_suffix(4);
  return std::string(name);
}

}  // namespace

std::expected<EditOp, std::string> accessibility_fix(const OpenDocument& record, std::uint8_t check_kind,
                                                     const std::optional<std::string>& value) {
  using a11y::CheckKind;
  const auto kind = a11y::check_kind(check_kind);
  if (kind == CheckKind::PrimaryLanguage) {
    if (!value || value->empty()) return std::unexpected("give the document language (for example en-US)");
    organize::InitialView view = current_view(record);
    view.lang = *value;
    return EditOp(op::SetInitialView{std::move(view)});
  }
  if (kind == CheckKind::Title) {
    std::string title;
    if (value && !value->empty()) {
      title = *value;
    } else if (auto stored = record.document ? organize::info_text(*record.document, "Title") : std::nullopt;
               stored && !blank(*stored)) {
      title = std::move(*stored);
    } else {
      title = title_from_name(record.name);
    }
    organize::InitialView view = current_view(record);
    view.display_doc_title = true;
    op::Batch batch{"Set document title", {}};
    batch.ops.push_back(EditOp(op::SetMetadata{"Title", std::move(title)}));
    batch.ops.push_back(EditOp(op::SetInitialView{std::move(view)}));
    return EditOp(std::move(batch));
  }
  if (kind == CheckKind::TabOrder) {
    Pages pages;
    for (std::uint64_t i = 0; i < record.page_count(); ++i) pages.push_back(i);
    return EditOp(op::SetPageTabOrder{std::move(pages), structure_tab_order});
  }
  if (!kind) return std::unexpected(fmt::format("check {} has no automatic fix", check_kind));
  return std::unexpected(fmt::format("\"{}\" has no automatic fix", a11y::check_name(*kind)));
}

}  // namespace quill::engine
