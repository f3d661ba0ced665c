#include <organize/document_info.hpp>

#include "engine/metadata.hpp"

#include "open/open_steps.hpp"

namespace quill::engine {

void refresh_metadata(OpenDocument& record, const cos::Document& document) {
  render::DocumentInspection& inspection = record.inspection;
  inspection.title = info_field(document, "Title");
  inspection.author = info_field(document, "Author");
  inspection.subject = info_field(document, "Subject");
  inspection.keywords = info_field(document, "Keywords");
  inspection.creator = info_field(document, "Creator");
  inspection.producer = info_field(document, "Producer");
  inspection.custom_info.clear();
  for (organize::CustomProperty& property : organize::custom_properties(document))
    inspection.custom_info.emplace_back(std::move(property.key), std::move(property.value));
}

void refresh_form_values(OpenDocument& record, const cos::Document& document, EditCategory category) {
  build_form_state(record, document);
  if (category == EditCategory::FormFilling) refresh_field_values(record.inspection, *record.form_model);
}

}  // namespace quill::engine
