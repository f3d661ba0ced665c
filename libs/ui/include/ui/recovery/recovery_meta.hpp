#pragma once
// The record kept beside each recovery snapshot, and its JSON form: written
// pretty with fields in a fixed order, read leniently (keys in any order,
// extra keys ignored, or a six-element array). Records come from disk and
// are untrusted.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace quill::ui::recovery {

struct RecoveryMeta {
  std::string key;                      // the snapshot's file name without ".pdf"
  std::string name;                     // the document's display name
  std::optional<std::string> path;      // absent for a document without a file
  std::uint64_t saved_at = 0;           // Unix seconds
  bool encrypted = false;
  std::optional<std::string> instance;  // the writer's lock file name, absent without a lock
  friend bool operator==(const RecoveryMeta&, const RecoveryMeta&) = default;
};

std::string write_recovery_meta(const RecoveryMeta& meta);
// The record, or an error text such as "missing field `key`".
std::expected<RecoveryMeta, std::string> read_recovery_meta(std::string_view bytes);

}  // namespace quill::ui::recovery
