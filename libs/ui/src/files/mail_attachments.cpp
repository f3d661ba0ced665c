#include "ui/files/mail_attachments.hpp"

#include <string>

namespace quill::ui::files {

bool is_mail_attachment_path(std::string_view path) {
  std::string text(path);
  for (char& c : text) {
    if (c == '\\') c = '/';
    else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (std::string_view folder : {"/inetcache/content.outlook/", "/temporary internet files/content.outlook/",
                                  "/microsoft.outlookforwindows/", "/library/containers/com.apple.mail/data/library/mail downloads/"})
    if (text.find(folder) != std::string::npos) return true;
  return false;
}

}  // namespace quill::ui::files
