#include "render/copy_permission.hpp"

#include "inspect/mupdf_reader.hpp"
#include "render/limits.hpp"

namespace quill::render {

std::optional<bool> copy_permitted(const cos::SharedBytes& bytes, const std::optional<std::string>& password) {
  try {
    auto reader = MupdfReader::open(bytes, password, inspect_load_limit);
    if (!reader) return std::nullopt;
    fz_context* ctx = (*reader)->ctx();
    pdf_document* doc = (*reader)->document();
    const std::string pass = password ? std::string(password->c_str()) : std::string();
    bool allowed = false;
    auto failed = mupdf_try(ctx, [&] {
      // MuPDF's own check ignores owner access, which grants everything.
      const int access = pdf_authenticate_password(ctx, doc, pass.c_str());
      allowed = (access & 4) != 0 || pdf_has_permission(ctx, doc, FZ_PERMISSION_COPY) != 0;
    });
    if (failed) return std::nullopt;
    return allowed;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace quill::render
