#include "content/operation.hpp"

#include <cos/serializer.hpp>

namespace quill::content {

Operation Operation::create(std::string_view op, std::vector<cos::Object> operands) {
  Operation operation;
  operation.op = cos::Bytes(op);
  operation.operands = std::move(operands);
  return operation;
}

void Operation::write(cos::Bytes& out) const {
  if (inline_image) {
    out += "BI";
    for (const cos::DictEntry& entry : inline_image->dictionary.entries()) {
      out += ' ';
      cos::write_name(entry.key, out);
      out += ' ';
      entry.value.write(out);
    }
    out += " ID ";
    out += inline_image->data;
    out += "\nEI\n";
    return;
  }
  for (const cos::Object& operand : operands) {
    operand.write(out);
    out += ' ';
  }
  out += op;
  out += '\n';
}

}  // namespace quill::content
