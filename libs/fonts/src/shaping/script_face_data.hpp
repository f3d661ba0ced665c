// The parsed built-in face of a fallback script, shared by shaping and
// outlining. Built once per process; immutable afterwards.
#pragma once

#include <optional>

#include <hb.h>

#include "fonts/builtin_faces.hpp"
#include "fonts/script_faces.hpp"
#include "programs/sfnt.hpp"

namespace quill::fonts {

struct ScriptFaceData {
  const BuiltinFont* face = nullptr;
  sfnt::Font font;
  std::optional<sfnt::CharMap> map;
  hb_font_t* shaper = nullptr;  // immutable, never released
  double units_per_em = 1;      // 0 read as 1
};

// Null when no built-in face holds the script's tag or its bytes are no sfnt font.
const ScriptFaceData* script_face_data(FallbackScript script);

}  // namespace quill::fonts
