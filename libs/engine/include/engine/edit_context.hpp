#pragma once
// The per-edit record the edit cycle prepares for the dispatcher and reads
// back after it. Lives for one edit.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/clock.hpp"
#include "engine/script_outputs.hpp"

namespace quill::engine {

struct EditContext {
  ScriptOutputs outputs;                  // lists A, notes, C, warnings
  std::vector<std::string> removal_list;  // each becomes "XFA removed: {line}"
  std::vector<std::pair<std::string, std::string>> renamed_fields;
  std::vector<std::pair<std::uint32_t, std::uint16_t>> removed_objects;
  std::optional<std::string> modification_date;
  std::uint64_t page_count = 0;
  LocalDate edit_date;
  std::uint64_t seed = 0;
  std::uint64_t seed_counter = 0;  // advanced at every use of the seed
  bool script_timed_out = false;
  std::optional<std::string> script_message;
};

// The name and modification date given to a comment an edit creates or
// changes: a version-4 UUID from the seed and two steps of the counter.
struct CommentStamp {
  std::string name;
  std::optional<std::string> modification_date;
};
CommentStamp comment_stamp(EditContext& context);

}  // namespace quill::engine
