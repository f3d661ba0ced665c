#pragma once
// The tool under the pointer in the document view.

#include <cstddef>
#include <cstdint>

namespace quill::ui {

enum class QuickToolKind : std::uint8_t {
  Select, Hand, Comment, Measure, Crop, EnhanceCamera, FillSign, FormField, Redact,
  AddText, EditText, Stamp, CustomStamp, Link, Sign, MarqueeZoom, Snapshot, ColumnSelect
};

struct QuickTool {
  QuickToolKind kind = QuickToolKind::Select;
  std::uint8_t parameter = 0;   // comment, measure, Fill & Sign or field code; stamp number; certify flag
  std::size_t custom_index = 0; // CustomStamp: index into the custom stamps
  friend bool operator==(const QuickTool&, const QuickTool&) = default;
};

}  // namespace quill::ui
