// The program opens an encrypted file with its own reader; MuPDF refuses some
// of those (files whose only encryption is of attachments, some with an empty
// user password). So that what the program can open it can also show, such a
// file is handed to MuPDF as a decrypted copy made in memory by our writer.
#pragma once

#include <optional>
#include <string>

#include <cos/shared_bytes.hpp>

namespace quill::render {

// The whole file without its encryption, when our reader opens it with the
// password (the empty one when none is given) and it is encrypted; none
// otherwise (not encrypted, wrong password, damaged, or the rewrite fails).
// Files that do not mention /Encrypt are passed over without reading them.
std::optional<cos::SharedBytes> decrypted_rewrite(const cos::SharedBytes& bytes, const std::string* password);

}  // namespace quill::render
