#include <cos/text_string.hpp>

#include "open_steps.hpp"

namespace quill::engine {

namespace {

constexpr std::size_t max_custom_properties = 256;
constexpr std::string_view standard_keys[] = {"Title",    "Author",       "Subject", "Keywords", "Creator",
                                              "Producer", "CreationDate", "ModDate", "Trapped"};

std::optional<cos::Dictionary> info_dictionary(const cos::Document& document) {
  const cos::Object* info = document.trailer.get("Info");
  if (!info) return std::nullopt;
  return document.get_dictionary(*info);
}

std::optional<std::string> text_of(const cos::Document& document, const cos::Object& value) {
  auto resolved = document.resolve(value);
  const cos::String* s = resolved->as_string();
  if (!s) return std::nullopt;
  return cos::decode_text_string(s->bytes);
}

// NULs trimmed from both ends, then white space; empty counts as absent.
std::optional<std::string> trimmed(std::optional<std::string> text) {
  if (!text) return std::nullopt;
  std::string_view v = *text;
  while (!v.empty() && v.front() == '\0') v.remove_prefix(1);
  while (!v.empty() && v.back() == '\0') v.remove_suffix(1);
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!v.empty() && space(v.front())) v.remove_prefix(1);
  while (!v.empty() && space(v.back())) v.remove_suffix(1);
  if (v.empty()) return std::nullopt;
  return std::string(v);
}

}  // namespace

void refresh_metadata(OpenDocument& record, const cos::Document& document) {
  auto info = info_dictionary(document);
  auto field = [&](std::string_view key) -> std::optional<std::string> {
    if (!info) return std::nullopt;
    const cos::Object* value = info->get(key);
    return value ? trimmed(text_of(document, *value)) : std::nullopt;
  };
  render::DocumentInspection& inspection = record.inspection;
  inspection.title = field("Title");
  inspection.author = field("Author");
  inspection.subject = field("Subject");
  inspection.keywords = field("Keywords");
  inspection.creator = field("Creator");
  inspection.producer = field("Producer");
  inspection.custom_info.clear();
  if (!info) return;
  for (const cos::DictEntry& entry : info->entries()) {
    if (inspection.custom_info.size() >= max_custom_properties) break;
    bool standard = false;
    for (std::string_view key : standard_keys) standard = standard || entry.key == key;
    if (standard) continue;
    if (auto text = text_of(document, entry.value)) inspection.custom_info.emplace_back(entry.key, std::move(*text));
  }
}

void refresh_form_values(OpenDocument& record, const cos::Document& document, EditCategory category) {
  build_form_state(record, document);
  if (category == EditCategory::FormFilling) refresh_field_values(record.inspection, *record.form_model);
}

}  // namespace quill::engine
