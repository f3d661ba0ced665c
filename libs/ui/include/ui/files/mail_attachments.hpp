#pragma once

#include <string_view>

namespace quill::ui::files {

// Whether the path lies in a folder where a mail program keeps the
// attachments it opened; such a document is saved through a Save dialog
// rather than in place.
bool is_mail_attachment_path(std::string_view path);

}  // namespace quill::ui::files
