#include "engine/script_outputs.hpp"

namespace quill::engine {

void ScriptOutputs::append(const ScriptOutputs& other) {
  a.insert(a.end(), other.a.begin(), other.a.end());
  notes.insert(notes.end(), other.notes.begin(), other.notes.end());
  c.insert(c.end(), other.c.begin(), other.c.end());
  warnings.insert(warnings.end(), other.warnings.begin(), other.warnings.end());
}

}  // namespace quill::engine
