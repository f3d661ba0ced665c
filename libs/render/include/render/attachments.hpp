// Files carried inside a document: entries of the embedded-files name tree
// and file attachment annotations; listing them and reading their bytes.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <cos/object.hpp>
#include <cos/shared_bytes.hpp>

#include "render/inspect_context.hpp"
#include "render/inspection.hpp"

namespace quill::render {

// The leaves of a name tree below `node` in tree order: (key text, value as
// stored). String keys are decoded as PDF text, other keys give empty text.
// Each node is read once, at most `max_name_tree_depth` levels deep.
std::vector<std::pair<std::string, const cos::Object*>> collect_name_tree(
    const InspectContext& context, const cos::Dictionary& node, std::unordered_set<const cos::Dictionary*>& visited,
    std::uint32_t depth);

// The list entry of a file specification. Its size is that of the embedded
// stream read_attachment returns (/UF of /EF when present, else /F): the
// /Size of its /Params when given directly, else its stored length.
AttachmentInfo attachment_entry(const InspectContext& context, std::string default_name,
                                const cos::Object& file_specification, AttachmentLocator locator);

// Appends the entries of the catalog's /Names /EmbeddedFiles tree.
void collect_embedded_files(const InspectContext& context, const cos::Dictionary& catalog,
                            DocumentInspection& report);

// The embedded stream of a file specification's /EF dictionary: /UF when
// present, whatever it holds, else /F; null when neither is there.
const cos::Object* embedded_stream_entry(const cos::Dictionary& ef);

// The bytes of an attachment, found again by its locator in a fresh reading
// of the file by the second reader (`inspect_load_limit` bytes of memory),
// decoded within `attachment_decode_limit` bytes; or a message text. Safe
// from any thread; shares nothing.
std::expected<std::vector<std::uint8_t>, std::string> read_attachment(const cos::SharedBytes& bytes,
                                                                      const std::optional<std::string>& password,
                                                                      const AttachmentLocator& locator);

}  // namespace quill::render
