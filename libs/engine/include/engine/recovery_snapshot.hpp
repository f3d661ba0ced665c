#pragma once
// What the recovery journal carries to its worker for one document with
// unsaved changes: copies and shared references, never the record.

#include <cstdint>
#include <optional>
#include <string>

#include <cos/shared_bytes.hpp>

namespace quill::engine {

struct RecoveryCandidate {
  std::string name;
  std::optional<std::string> path;
  cos::BufferPtr file_bytes;
  std::uint64_t id = 0;
  bool is_protected = false;  // opened encrypted, or now has a security handler
};

}  // namespace quill::engine
