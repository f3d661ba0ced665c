#pragma once
// What the document's scripts and the form steps report, kept per document
// and filled by every open and edit.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quill::engine {

struct ScriptOutputs {
  std::vector<std::string> a;
  std::vector<std::string> notes;
  std::vector<std::array<std::uint64_t, 4>> c;
  std::vector<std::string> warnings;  // also script failures and the time-out notice

  void append(const ScriptOutputs& other);
};

}  // namespace quill::engine
