#include "render/document_structure.hpp"

#include "render/annotations.hpp"
#include "render/attachments.hpp"
#include "render/font_report.hpp"
#include "render/form_fields.hpp"
#include "render/info_entries.hpp"
#include "render/layers.hpp"
#include "render/inspection_values.hpp"
#include "render/limits.hpp"
#include "render/outline.hpp"
#include "render/page_labels.hpp"
#include "render/transitions.hpp"
#include "render/xfa_mode.hpp"

namespace quill::render {
namespace {

void read_information(const InspectContext& context, DocumentInspection& report) {
  const ObjectSource& source = context.source;
  const cos::Dictionary* info = entry_dictionary(source, source.trailer(), "Info");
  if (info == nullptr) return;
  report.title = text_value(source, *info, "Title");
  report.author = text_value(source, *info, "Author");
  report.subject = text_value(source, *info, "Subject");
  report.keywords = text_value(source, *info, "Keywords");
  report.creator = text_value(source, *info, "Creator");
  report.producer = text_value(source, *info, "Producer");
  report.custom_info = custom_info_entries(source, *info, max_custom_info);
}

bool is_marked(const ObjectSource& source, const cos::Dictionary& catalog) {
  const cos::Dictionary* mark_info = entry_dictionary(source, catalog, "MarkInfo");
  if (mark_info == nullptr) return false;
  const cos::Object* marked = mark_info->get("Marked");
  return marked != nullptr && entry_bool(source, *marked).value_or(false);
}

bool opens_with_javascript(const ObjectSource& source, const cos::Dictionary& catalog) {
  const cos::Dictionary* action = entry_dictionary(source, catalog, "OpenAction");
  if (action == nullptr) return false;
  return name_value(source, *action, "S") == "JavaScript";
}

}  // namespace

void collect_document_structure(const InspectContext& context, DocumentInspection& report) {
  const ObjectSource& source = context.source;
  report.encrypted = source.is_encrypted();
  read_information(context, report);

  auto catalog_result = source.catalog();
  if (!catalog_result) return;
  const cos::Dictionary& catalog = **catalog_result;
  report.marked = is_marked(source, catalog);
  apply_page_labels(context, catalog, report);
  collect_outline(context, catalog, report);
  collect_annotations(context, report);
  collect_transitions(context, report);
  collect_fields(context, catalog, report);
  collect_xfa_mode(context, catalog, report);
  collect_layers(context, catalog, report);
  collect_radio_groups(context, catalog, report);
  collect_fonts(context, report);

  if (const cos::Dictionary* names = entry_dictionary(source, catalog, "Names")) {
    collect_embedded_files(context, catalog, report);
    if (names->contains_key("JavaScript")) report.has_javascript = true;
  }
  if (opens_with_javascript(source, catalog)) report.has_javascript = true;
}

}  // namespace quill::render
