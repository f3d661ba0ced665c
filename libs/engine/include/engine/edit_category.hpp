#pragma once
// What kind of change an edit is; it chooses the refresh after the edit.

#include <cstdint>

namespace quill::engine {

enum class EditCategory : std::uint8_t {
  General = 0,
  Metadata = 1,
  Comments = 2,
  FormFilling = 3,
  Links = 4,
  PageContent = 5,
};

}  // namespace quill::engine
