#include "open_steps.hpp"

namespace quill::engine {

void build_form_state(OpenDocument&, const cos::Document&) {}

}  // namespace quill::engine
