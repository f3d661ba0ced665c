#pragma once
// The small questions the interface asks about an open document every
// frame: what its security settings allow, how it is encrypted, what its tab
// is called, how many redaction marks wait, its load warnings, page boxes,
// initial view, which pages a selection keeps and the bookmark title of
// each page. None changes the document or blocks; where the record has no
// object model each gives a fixed neutral answer, and only the copy check
// reports an error.
//
// Threads: the interface thread, like the record itself.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <crypt/encryption_parameters.hpp>
#include <organize/boxes.hpp>
#include <organize/initial_view.hpp>
#include <render/page_geometry.hpp>

#include "engine/error.hpp"
#include "engine/open_document.hpp"

namespace quill::engine {

class Session;

struct SecuritySummary {
  std::string description;  // "RC4, 40-bit", "RC4, 128-bit", "AES, 128-bit", "AES, 256-bit", "Attachments only"
  std::uint32_t permissions = 0;  // the P bits of the handler described
  bool owner_access = false;      // false whenever the encryption was changed since loading
  bool opened_with_owner_password = false;  // the same rule
  bool pending = false;  // a new password, or its removal, waits for the save
  friend bool operator==(const SecuritySummary&, const SecuritySummary&) = default;
};

enum class PageSubset : std::uint8_t { All = 0, OddIndex = 1, EvenIndex = 2 };
enum class PageOrientation : std::uint8_t { Any = 0, Landscape = 1, Portrait = 2 };

struct BookmarkTitle {
  std::uint64_t page = 0;
  std::string title;
  friend bool operator==(const BookmarkTitle&, const BookmarkTitle&) = default;
};

// The permission queries read the handler the document was loaded with,
// even while a new password waits for the save.
bool has_permission_restrictions(const OpenDocument& record);
bool has_full_permissions(const OpenDocument& record);
bool can_modify(const OpenDocument& record);
bool can_annotate(const OpenDocument& record);
bool can_assemble_pages(const OpenDocument& record);
// NotPermitted "copying text and images" when the security settings forbid
// it. An encrypted record without an object model asks the page renderer,
// and is refused when the renderer can't tell.
std::expected<void, Error> check_copy_allowed(const OpenDocument& record);

// The handler the document will be written with; none when unencrypted.
std::optional<SecuritySummary> security_summary(const OpenDocument& record);
// How an encryption dictionary encrypts, as the summary names it.
std::string security_description(const crypt::EncryptionParameters& parameters);

// The document's own title when it asks for it to be shown, else its name.
std::string tab_title(const OpenDocument& record);
std::uint64_t count_redaction_marks(const OpenDocument& record);
std::vector<std::string> load_warnings(const OpenDocument& record);
// Empty when the page tree can't be read.
std::vector<organize::PageBoxes> page_boxes(const OpenDocument& record);
organize::InitialView initial_view(const OpenDocument& record);

// The candidates that are pages of the list and meet both selectors, in
// their given order, repeats kept.
std::vector<std::uint64_t> select_pages(std::span<const render::PageGeometry> pages,
                                        std::span<const std::uint64_t> candidates, PageSubset subset,
                                        PageOrientation orientation);

// The first bookmark title of each page in outline order, sorted by page;
// empty for an unknown id.
std::vector<BookmarkTitle> bookmark_titles_by_page(const Session& session, std::uint64_t id);

}  // namespace quill::engine
