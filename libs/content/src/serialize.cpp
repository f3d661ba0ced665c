#include "content/serialize.hpp"

namespace quill::content {

cos::Bytes serialize(std::span<const Operation> operations) {
  cos::Bytes out;
  for (const Operation& operation : operations) operation.write(out);
  return out;
}

}  // namespace quill::content
