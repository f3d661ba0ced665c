#include "engine/command_table.hpp"

namespace quill::engine {

namespace {

std::vector<ToolInfo> build_catalogue() {
  return {
  ToolInfo{ToolStatus{}, "export", "Export a PDF", "file-output",
     {
      {"Export to",
       {
          {ToolStatus{}, "Microsoft Word (.docx)", "file-text", "export.docx", {}},
          {ToolStatus{ToolStatus::Kind::Planned, "M10"}, "Spreadsheet (.xlsx)", "grid-3x3", "export.xlsx", {}},
          {ToolStatus{}, "Presentation (.pptx)", "presentation", "export.pptx", {}},
          {ToolStatus{}, "Image (PNG)", "image", "export.image", {}},
          {ToolStatus{}, "Export all images", "image", "export.all_images", {}},
          {ToolStatus{}, "HTML web page", "file-symlink", "export.html", {}},
          {ToolStatus{}, "Rich Text Format (.rtf)", "file-text", "export.rtf", {}},
          {ToolStatus{}, "Text (plain)", "type", "export.text", {}},
          {ToolStatus{ToolStatus::Kind::Planned, "M10"}, "PostScript / EPS", "file-down", "export.ps", {}},
       }},
     },
     std::nullopt, {0x3a, 0x6f, 0xe8}},
  ToolInfo{ToolStatus{}, "fill_sign", "Fill & Sign", "pen-line",
     {
      {"Fill",
       {
          {ToolStatus{}, "Add text", "type", "sign.fill.text", {}},
          {ToolStatus{}, "Checkmark", "check", "sign.fill.check", {}},
          {ToolStatus{}, "Cross", "x", "sign.fill.cross", {}},
          {ToolStatus{}, "Dot", "circle-dot", "sign.fill.dot", {}},
          {ToolStatus{}, "Line", "minus", "sign.fill.line", {}},
          {ToolStatus{}, "Date", "clock-3", "sign.fill.date", {}},
          {ToolStatus{}, "Signature", "signature", "sign.fill.signature", {}},
          {ToolStatus{}, "Initials", "signature", "sign.fill.initials", {}},
          {ToolStatus{}, "Change signature", "signature", "sign.fill.signature.change", {}},
          {ToolStatus{}, "Change initials", "signature", "sign.fill.initials.change", {}},
       }},
     },
     std::nullopt, {0x8e, 0x4e, 0xe6}},
  ToolInfo{ToolStatus{ToolStatus::Kind::Planned, "M7"}, "edit", "Edit a PDF", "file-pen-line",
     {
      {"Modify page",
       {
          {ToolStatus{}, "Edit text & images", "text-cursor-input", "edit.edit_text", {}},
          {ToolStatus{}, "Rotate pages", "rotate-cw", "page.rotate", {}},
          {ToolStatus{}, "Insert pages", "file-plus-2", "page.insert", {}},
          {ToolStatus{}, "Delete pages", "trash-2", "page.delete", {}},
          {ToolStatus{}, "Extract pages", "file-output", "page.extract", {}},
          {ToolStatus{}, "Organize pages", "layout-grid", "page.organize", {}},
       }},
      {"Add content",
       {
          {ToolStatus{}, "Text", "type", "edit.text", {}},
          {ToolStatus{}, "Image", "image-plus", "edit.image", {}},
          {ToolStatus{}, "Header and footer", "heading", "edit.header_footer", {"edit.header_footer", "edit.header_footer.update", "edit.header_footer.remove"}},
          {ToolStatus{}, "Watermark", "stamp", "edit.watermark", {"edit.watermark", "edit.watermark.update", "edit.watermark.remove"}},
          {ToolStatus{}, "Link", "link-2", "edit.link", {}},
          {ToolStatus{}, "Bates numbering", "hash", "edit.bates", {}},
          {ToolStatus{}, "Background", "palette", "edit.background", {"edit.background", "edit.background.update", "edit.background.remove"}},
          {ToolStatus{ToolStatus::Kind::Planned, "M12"}, "Attach file", "paperclip", "edit.attach", {}},
       }},
     },
     std::nullopt, {0xd6, 0x3b, 0x8f}},
  ToolInfo{ToolStatus{}, "create", "Create a PDF", "file-plus-2",
     {
      {"Create from",
       {
          {ToolStatus{}, "Single file", "file-input", "create.file", {}},
          {ToolStatus{}, "Multiple files", "files", "create.multiple", {}},
          {ToolStatus{}, "Separate PDFs", "files", "create.multiple_separate", {}},
          {ToolStatus{}, "Images", "image", "create.images", {}},
          {ToolStatus{}, "Clipboard", "copy-plus", "create.clipboard", {}},
          {ToolStatus{}, "Blank page", "file-plus-2", "create.blank", {}},
       }},
     },
     std::nullopt, {0xe0, 0x3e, 0x3e}},
  ToolInfo{ToolStatus{}, "combine", "Combine files", "files",
     {
      {"Combine",
       {
          {ToolStatus{}, "Add files to combine", "files", "page.combine", {}},
       }},
     },
     std::nullopt, {0x3a, 0x6f, 0xe8}},
  ToolInfo{ToolStatus{}, "organize", "Organize pages", "layout-grid",
     {
      {"Page options",
       {
          {ToolStatus{}, "Page grid", "layout-grid", "page.organize", {}},
          {ToolStatus{}, "Rotate", "rotate-cw", "page.rotate", {}},
          {ToolStatus{}, "Delete", "trash-2", "page.delete", {}},
          {ToolStatus{}, "Extract", "file-output", "page.extract", {}},
          {ToolStatus{}, "Insert", "file-plus-2", "page.insert", {}},
          {ToolStatus{}, "Replace", "replace", "page.replace", {}},
          {ToolStatus{}, "Split", "scissors", "page.split", {}},
       }},
      {"More",
       {
          {ToolStatus{}, "Set page boxes", "square-dashed-mouse-pointer", "page.boxes", {}},
          {ToolStatus{}, "Crop pages", "crop", "page.crop", {}},
          {ToolStatus{}, "Duplicate pages", "copy-plus", "page.duplicate", {}},
          {ToolStatus{}, "Reverse pages", "arrow-up-down", "page.reverse", {}},
          {ToolStatus{}, "Page labels", "tag", "page.number", {}},
          {ToolStatus{ToolStatus::Kind::Planned, "M4"}, "Page transitions", "presentation", "page.transitions", {}},
       }},
     },
     std::nullopt, {0x2d, 0x9d, 0x5b}},
  ToolInfo{ToolStatus{}, "comment", "Add comments", "message-square-text",
     {
      {"Markup",
       {
          {ToolStatus{}, "Sticky note", "sticky-note", "comment.note", {}},
          {ToolStatus{}, "Highlight text", "highlighter", "comment.highlight", {}},
          {ToolStatus{}, "Underline", "underline", "comment.underline", {}},
          {ToolStatus{}, "Strikethrough", "strikethrough", "comment.strikeout", {}},
          {ToolStatus{}, "Squiggly underline", "spline", "comment.squiggly", {}},
          {ToolStatus{}, "Text box", "type", "comment.freetext", {}},
       }},
      {"Drawing",
       {
          {ToolStatus{}, "Draw freehand", "pencil", "comment.ink", {}},
          {ToolStatus{}, "Rectangle", "square", "comment.square", {}},
          {ToolStatus{}, "Oval", "circle", "comment.circle", {}},
          {ToolStatus{}, "Line", "minus", "comment.line", {}},
          {ToolStatus{}, "Arrow", "move-right", "comment.arrow", {}},
          {ToolStatus{ToolStatus::Kind::Planned, "M5"}, "Cloud", "cloud", "comment.cloud", {}},
          {ToolStatus{ToolStatus::Kind::Planned, "M5"}, "Stamp", "stamp", "comment.stamp", {}},
       }},
      {"Review",
       {
          {ToolStatus{}, "Comment list", "message-square-text", "comment.list", {}},
          {ToolStatus{}, "Flatten comments", "layers", "comment.flatten", {}},
       }},
     },
     std::nullopt, {0xe8, 0x8a, 0x1a}},
  ToolInfo{ToolStatus{}, "scan", "Scan & OCR", "scan-text",
     {
      {"Recognize text",
       {
          {ToolStatus{}, "In this file", "scan-text", "ocr.recognize", {}},
          {ToolStatus{}, "In multiple files", "files", "ocr.recognize_batch", {}},
          {ToolStatus{ToolStatus::Kind::Planned, "M10"}, "Enhance scanned file", "sparkles", "ocr.enhance", {}},
          {ToolStatus{}, "Enhance camera image", "camera", "ocr.enhance_camera", {}},
          {ToolStatus{ToolStatus::Kind::Planned, "M10"}, "Correct recognized text", "text-select", "ocr.correct", {}},
       }},
     },
     std::nullopt, {0x2d, 0x9d, 0x5b}},
  ToolInfo{ToolStatus{ToolStatus::Kind::Planned, "M8"}, "protect", "Protect a PDF", "shield-check",
     {
      {"Protect",
       {
          {ToolStatus{}, "Protect with password", "lock", "protect.password", {}},
          {ToolStatus{}, "Remove hidden information", "eye-off", "protect.remove_hidden", {}},
       }},
      {"Advanced options",
       {
          {ToolStatus{ToolStatus::Kind::Planned, "M8"}, "Encrypt with certificate", "file-lock-2", "protect.certificate", {}},
          {ToolStatus{}, "Security properties", "shield-check", "protect.properties", {}},
          {ToolStatus{}, "Remove security", "lock-open", "protect.remove", {}},
       }},
     },
     std::nullopt, {0x3a, 0x6f, 0xe8}},
  ToolInfo{ToolStatus{}, "redact", "Redact a PDF", "rectangle-horizontal",
     {
      {"Redact",
       {
          {ToolStatus{}, "Redact text and images", "rectangle-horizontal", "redact.mark", {}},
          {ToolStatus{}, "Redact pages", "file-x", "redact.pages", {}},
          {ToolStatus{}, "Find text and redact", "file-search", "redact.search", {}},
          {ToolStatus{}, "Set properties", "settings-2", "redact.properties", {}},
          {ToolStatus{}, "Sanitize document", "sparkles", "redact.sanitize", {}},
       }},
     },
     std::nullopt, {0xe0, 0x3e, 0x3e}},
  ToolInfo{ToolStatus{}, "compress", "Compress a PDF", "file-down",
     {
      {"Optimize",
       {
          {ToolStatus{}, "Reduce file size", "file-down", "optimize.reduce", {}},
          {ToolStatus{}, "Advanced optimization", "settings-2", "optimize.advanced", {}},
          {ToolStatus{ToolStatus::Kind::Planned, "M11"}, "Audit space usage", "gauge", "optimize.audit", {}},
       }},
     },
     std::nullopt, {0xe0, 0x3e, 0x3e}},
  ToolInfo{ToolStatus{}, "form", "Prepare a form", "text-cursor-input",
     {
      {"Fields",
       {
          {ToolStatus{}, "Field list", "list", "form.fields", {}},
          {ToolStatus{}, "Detect form fields", "scan", "form.detect", {}},
          {ToolStatus{}, "Clear form", "eraser", "form.clear", {}},
          {ToolStatus{}, "Field properties", "settings-2", "form.field.properties", {}},
          {ToolStatus{}, "Tab order by rows", "rows-3", "form.tab_order.row", {}},
          {ToolStatus{}, "Tab order by columns", "columns-3", "form.tab_order.column", {}},
          {ToolStatus{}, "Calculation order", "list-ordered", "form.calculation_order", {}},
          {ToolStatus{}, "Flatten form fields", "layers", "form.flatten", {}},
          {ToolStatus{}, "Import data", "file-input", "form.import_data", {}},
          {ToolStatus{}, "Export data", "file-output", "form.export_data", {}},
       }},
      {"Add form components",
       {
          {ToolStatus{}, "Text field", "text-cursor-input", "form.add.text", {}},
          {ToolStatus{}, "Text field table", "grid-3x3", "form.add.text_table", {}},
          {ToolStatus{}, "Checkbox", "check-circle-2", "form.add.checkbox", {}},
          {ToolStatus{}, "Radio button", "circle", "form.add.radio", {}},
          {ToolStatus{}, "Drop-down list", "chevron-down", "form.add.combo", {}},
          {ToolStatus{}, "List box", "list", "form.add.list", {}},
          {ToolStatus{}, "Button", "square", "form.add.button", {}},
          {ToolStatus{}, "Image field", "image", "form.add.image", {}},
          {ToolStatus{}, "Date field", "clock-3", "form.add.date", {}},
          {ToolStatus{}, "Digital signature", "signature", "form.add.signature", {}},
       }},
     },
     std::nullopt, {0x8e, 0x4e, 0xe6}},
  ToolInfo{ToolStatus{}, "stamp", "Add a stamp", "stamp",
     {
      {"Stamps",
       {
          {ToolStatus{}, "Stamp palette", "stamp", "comment.stamp", {}},
       }},
     },
     std::nullopt, {0x8e, 0x4e, 0xe6}},
  ToolInfo{ToolStatus{}, "certificate", "Use a certificate", "badge-check",
     {
      {"Certificates",
       {
          {ToolStatus{}, "Digitally sign", "signature", "sign.digital", {}},
          {ToolStatus{ToolStatus::Kind::Planned, "M9"}, "Timestamp", "clock-3", "sign.timestamp", {}},
          {ToolStatus{}, "Validate all signatures", "badge-check", "sign.validate", {}},
          {ToolStatus{}, "Certify (visible signature)", "badge-check", "sign.certify", {}},
          {ToolStatus{}, "Certify (invisible signature)", "badge-check", "sign.certify_invisible", {}},
       }},
     },
     std::nullopt, {0x14, 0x9c, 0xa8}},
  ToolInfo{ToolStatus{ToolStatus::Kind::Planned, "M11"}, "print_production", "Use print production", "printer",
     {
      {"Print production",
       {
          {ToolStatus{ToolStatus::Kind::Planned, "M11"}, "Output preview", "layers", "prepress.output_preview", {}},
          {ToolStatus{ToolStatus::Kind::Planned, "M11"}, "Preflight", "file-check", "preflight.run", {}},
          {ToolStatus{ToolStatus::Kind::Planned, "M11"}, "Convert colors", "palette", "prepress.convert_colors", {}},
          {ToolStatus{}, "Set page boxes", "square-dashed-mouse-pointer", "page.boxes", {}},
          {ToolStatus{ToolStatus::Kind::Planned, "M11"}, "Add printer marks", "ruler", "prepress.marks", {}},
          {ToolStatus{ToolStatus::Kind::Planned, "M11"}, "Fix hairlines", "minus", "prepress.hairlines", {}},
       }},
     },
     std::nullopt, {0x8e, 0x4e, 0xe6}},
  ToolInfo{ToolStatus{}, "measure", "Measure objects", "ruler",
     {
      {"Measure",
       {
          {ToolStatus{}, "Distance", "ruler", "measure.distance", {}},
          {ToolStatus{}, "Perimeter", "ruler", "measure.perimeter", {}},
          {ToolStatus{}, "Area", "ruler", "measure.area", {}},
          {ToolStatus{}, "Drawing scale", "ruler", "measure.scale", {}},
          {ToolStatus{}, "Measurement information", "ruler", "measure.info", {}},
          {ToolStatus{}, "Snapping", "ruler", "measure.snap", {}},
          {ToolStatus{}, "Export measurements", "file-output", "measure.export", {}},
          {ToolStatus{ToolStatus::Kind::Planned, "M12"}, "Geospatial location", "compass", "measure.geo", {}},
       }},
     },
     std::nullopt, {0xd6, 0x3b, 0x8f}},
  ToolInfo{ToolStatus{}, "compare", "Compare files", "git-compare",
     {
      {"Compare",
       {
          {ToolStatus{}, "Select files to compare", "git-compare", "doc.compare", {}},
       }},
     },
     std::nullopt, {0xd6, 0x3b, 0x8f}},
  ToolInfo{ToolStatus{}, "actions", "Use guided actions", "list-checks",
     {
      {"Actions list",
       {
          {ToolStatus{}, "Action Wizard", "list-checks", "actions.wizard", {}},
          {ToolStatus{ToolStatus::Kind::Planned, "M13"}, "Make accessible", "accessibility", "actions.make_accessible", {}},
          {ToolStatus{}, "Prepare for distribution", "send", "actions.distribution", {}},
          {ToolStatus{}, "Optimize scanned documents", "scan-text", "actions.optimize_scans", {}},
          {ToolStatus{ToolStatus::Kind::Planned, "M13"}, "Archive documents", "file-check", "actions.archive", {}},
       }},
     },
     std::nullopt, {0x8e, 0x4e, 0xe6}},
  ToolInfo{ToolStatus{}, "accessibility", "Prepare for accessibility", "accessibility",
     {
      {"Accessibility",
       {
          {ToolStatus{}, "Automatically tag PDF", "tag", "a11y.autotag", {}},
          {ToolStatus{}, "Tag form fields", "tag", "a11y.autotag_fields", {}},
          {ToolStatus{}, "Change reading options", "book-open", "a11y.reading_options", {}},
          {ToolStatus{}, "Check for accessibility", "accessibility", "a11y.check", {}},
          {ToolStatus{}, "Find untagged content", "search", "a11y.find_untagged", {}},
          {ToolStatus{}, "Open accessibility report", "file-text", "a11y.report", {}},
          {ToolStatus{}, "Add alternate text", "image", "a11y.alt_text", {}},
          {ToolStatus{}, "Tags panel", "tag", "a11y.tags", {}},
          {ToolStatus{ToolStatus::Kind::Planned, "M12"}, "Fix reading order", "list-ordered", "a11y.reading_order", {}},
       }},
     },
     std::nullopt, {0x8e, 0x4e, 0xe6}},
  ToolInfo{ToolStatus{}, "standards", "Apply PDF standards", "file-check",
     {
      {"Standards",
       {
          {ToolStatus{}, "Save as PDF/A", "file-check", "standards.pdfa", {}},
          {ToolStatus{ToolStatus::Kind::Planned, "M11"}, "Save as PDF/X", "file-check", "standards.pdfx", {}},
          {ToolStatus{ToolStatus::Kind::Planned, "M11"}, "Save as PDF/UA", "accessibility", "standards.pdfua", {}},
          {ToolStatus{ToolStatus::Kind::Planned, "M11"}, "Preflight", "file-check", "preflight.run", {}},
       }},
     },
     std::nullopt, {0xe0, 0x3e, 0x3e}},
  ToolInfo{ToolStatus{ToolStatus::Kind::Planned, "M12"}, "search_index", "Add search index", "file-search",
     {
      {"Index",
       {
          {ToolStatus{ToolStatus::Kind::Planned, "M12"}, "Manage embedded index", "file-search", "search.index", {}},
       }},
     },
     std::nullopt, {0x2d, 0x9d, 0x5b}},
  ToolInfo{ToolStatus{ToolStatus::Kind::Planned, "M6"}, "javascript", "Use JavaScript", "braces",
     {
      {"JavaScript",
       {
          {ToolStatus{ToolStatus::Kind::Planned, "M6"}, "Console", "braces", "js.console", {}},
          {ToolStatus{ToolStatus::Kind::Planned, "M6"}, "Document JavaScripts", "file-text", "js.document", {}},
          {ToolStatus{ToolStatus::Kind::Planned, "M6"}, "Document actions", "list-checks", "js.actions", {}},
       }},
     },
     std::nullopt, {0x3a, 0x6f, 0xe8}},
  ToolInfo{ToolStatus{ToolStatus::Kind::Optional}, "ai", "AI assistant", "sparkles",
     {
      {"Bring your own model (off by default)",
       {
          {ToolStatus{ToolStatus::Kind::Optional}, "Summarize", "sparkles", "ai.summary", {}},
          {ToolStatus{ToolStatus::Kind::Optional}, "Ask about this document", "message-circle-reply", "ai.ask", {}},
          {ToolStatus{ToolStatus::Kind::Optional}, "Translate", "languages", "ai.translate", {}},
       }},
     },
     "Optional", {0xd6, 0x3b, 0x8f}},
  };
}

}  // namespace

const std::vector<ToolInfo>& tool_catalogue() {
  static const std::vector<ToolInfo> catalogue = build_catalogue();
  return catalogue;
}

const ToolInfo* tool_by_id(std::string_view id) {
  for (const ToolInfo& tool : tool_catalogue())
    if (tool.id == id) return &tool;
  return nullptr;
}

const ToolItem* tool_item_for_command(std::string_view command) {
  for (const ToolInfo& tool : tool_catalogue())
    for (const ToolSection& section : tool.sections)
      for (const ToolItem& item : section.items)
        if (item.command == command) return &item;
  return nullptr;
}

}  // namespace quill::engine
