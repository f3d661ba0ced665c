#include "open_steps.hpp"

namespace quill::engine {

void recover_page_tree(std::optional<cos::Document>&, render::DocumentInspection&, cos::BufferPtr&,
                       const std::optional<std::string>&, const std::optional<std::string>&) {
  // The page organisation library's tree walk and rebuild are not available
  // yet: the document opens as it was loaded.
}

}  // namespace quill::engine
