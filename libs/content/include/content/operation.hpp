#pragma once
// One content-stream operation: an operator keyword with its operands, or an
// inline image. Plain value; it owns its operator bytes, operands and image,
// and may be moved between threads or read from several at once.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include <cos/object.hpp>

#include "content/inline_image.hpp"

namespace quill::content {

struct Operation {
  // The operator keyword exactly as read ("cm", "Tj", "BDC", or "BI" for an
  // inline image); not checked against the PDF operator set. Named op because
  // `operator` is reserved.
  cos::Bytes op;
  // The operands in source order; empty for an inline image.
  std::vector<cos::Object> operands;
  // Present only on "BI" operations read from an inline image.
  std::optional<InlineImage> inline_image;
  // Byte offsets in the parsed data: the first byte of the first operand (or
  // of the keyword), and just past the keyword (for an inline image, just past
  // its EI). Both 0 for operations built in code.
  std::size_t start = 0;
  std::size_t end = 0;

  // An operation built in code: the operator's bytes and the operands, no
  // inline image, start = end = 0. ("new" is a keyword, hence the name.)
  static Operation create(std::string_view op, std::vector<cos::Object> operands = {});

  // Appends the operation in written form: each operand followed by one
  // space, then the operator and a line feed; an inline image as
  // "BI /Key value ... ID data\nEI\n" (its operands, if any, are not written).
  void write(cos::Bytes& out) const;
};

}  // namespace quill::content
