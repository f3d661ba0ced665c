#include "engine/session_queries.hpp"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/locid.h>

#include <algorithm>
#include <array>

#include <crypt/security_handler.hpp>
#include <organize/bookmark_listing.hpp>
#include <organize/document_info.hpp>
#include <render/copy_permission.hpp>

#include "engine/session.hpp"

namespace quill::engine {

namespace {

constexpr std::uint32_t modify_bit = 0x8;
constexpr std::uint32_t copy_bit = 0x10;
constexpr std::uint32_t annotate_bit = 0x20;
constexpr std::uint32_t assemble_bit = 0x400;
// Print, modify, copy, annotate, fill in, extract for accessibility,
// assemble, print at high quality.
constexpr std::uint32_t restriction_mask = 0xF3C;

const crypt::SecurityHandler* loaded_handler(const OpenDocument& record) {
  return record.document ? record.document->security[0].get() : nullptr;
}

// No handler, owner access, or one of the bits set.
bool allowed_by(const OpenDocument& record, std::uint32_t bits) {
  if (!record.document) return false;
  const crypt::SecurityHandler* handler = loaded_handler(record);
  if (!handler) return true;
  const crypt::Permissions permissions = handler->permissions();
  return permissions.owner_access || (permissions.bits & bits) != 0;
}

bool is_white_space(UChar32 c) { return u_isUWhiteSpace(c) != 0; }

// Unicode white space trimmed from both ends.
icu::UnicodeString trimmed(const icu::UnicodeString& text) {
  std::int32_t start = 0, end = text.length();
  while (start < end && is_white_space(text.char32At(start))) start = text.moveIndex32(start, 1);
  while (end > start) {
    const std::int32_t before = text.moveIndex32(end, -1);
    if (!is_white_space(text.char32At(before))) break;
    end = before;
  }
  return icu::UnicodeString(text, start, end - start);
}

bool contains_white_space(const icu::UnicodeString& text) {
  for (std::int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1))
    if (is_white_space(text.char32At(i))) return true;
  return false;
}

void flatten_outline(const std::vector<render::OutlineNode>& nodes, std::vector<BookmarkTitle>& out) {
  for (const render::OutlineNode& node : nodes) {
    if (node.destination && !node.title.empty()) out.push_back({node.destination->page, node.title});
    flatten_outline(node.children, out);
  }
}

}  // namespace

bool has_permission_restrictions(const OpenDocument& record) {
  const crypt::SecurityHandler* handler = loaded_handler(record);
  if (!handler) return false;
  const crypt::Permissions permissions = handler->permissions();
  return !permissions.owner_access && (permissions.bits & restriction_mask) != restriction_mask;
}

bool has_full_permissions(const OpenDocument& record) {
  if (!record.document) return false;
  const crypt::SecurityHandler* handler = loaded_handler(record);
  if (!handler) return true;
  const crypt::Permissions permissions = handler->permissions();
  return permissions.owner_access || (permissions.bits & restriction_mask) == restriction_mask;
}

bool can_modify(const OpenDocument& record) { return allowed_by(record, modify_bit); }
bool can_annotate(const OpenDocument& record) { return allowed_by(record, annotate_bit); }
bool can_assemble_pages(const OpenDocument& record) { return allowed_by(record, assemble_bit | modify_bit); }

std::expected<void, Error> check_copy_allowed(const OpenDocument& record) {
  const Error refused = Error::NotPermitted{"copying text and images"};
  if (!record.document) {
    // Only the renderer could read this file; its reading knows the rights.
    if (!record.inspection.encrypted) return {};
    const cos::BufferPtr& bytes = record.render_bytes ? record.render_bytes : record.file_bytes;
    if (!bytes) return std::unexpected(refused);
    const auto permitted = render::copy_permitted(cos::SharedBytes(bytes), record.rendering_password);
    if (permitted.value_or(false)) return {};
    return std::unexpected(refused);
  }
  if (allowed_by(record, copy_bit)) return {};
  return std::unexpected(refused);
}

std::string security_description(const crypt::EncryptionParameters& parameters) {
  if (parameters.v == 1 || parameters.v == 2 || parameters.v == 3)
    return parameters.length < 41 ? "RC4, 40-bit" : "RC4, 128-bit";
  for (const crypt::CryptFilter& filter : parameters.crypt_filters) {
    if (filter.name != parameters.stream_filter) continue;
    switch (filter.method) {
      case crypt::CryptMethod::Rc4: return "RC4, 128-bit";
      case crypt::CryptMethod::AesV2: return "AES, 128-bit";
      case crypt::CryptMethod::AesV3: return "AES, 256-bit";
      case crypt::CryptMethod::None: break;
    }
    return "Attachments only";
  }
  return "Attachments only";
}

std::optional<SecuritySummary> security_summary(const OpenDocument& record) {
  if (!record.document) return std::nullopt;
  const cos::Document& document = *record.document;
  const bool pending = document.security_changed != 0;
  const crypt::SecurityHandler* handler = document.security[pending ? 1 : 0].get();
  if (!handler) return std::nullopt;
  const crypt::Permissions permissions = handler->permissions();
  SecuritySummary summary;
  summary.description = security_description(handler->parameters());
  summary.permissions = permissions.bits;
  summary.owner_access = permissions.owner_access && !pending;
  summary.opened_with_owner_password = summary.owner_access;
  summary.pending = pending;
  return summary;
}

std::string tab_title(const OpenDocument& record) {
  if (!record.document || !organize::display_doc_title(*record.document)) return record.name;
  const auto stored = organize::info_text(*record.document, "Title");
  if (!stored) return record.name;
  const icu::UnicodeString title = trimmed(icu::UnicodeString::fromUTF8(*stored));
  if (title.isEmpty()) return record.name;
  icu::UnicodeString lower(title);
  lower.toLower(icu::Locale::getRoot());
  if (lower == icu::UnicodeString(u"untitled")) return record.name;
  if (!contains_white_space(lower) && (lower.startsWith(icu::UnicodeString(u"about:")) ||
                                       lower.startsWith(icu::UnicodeString(u"blob:")) ||
                                       lower.startsWith(icu::UnicodeString(u"data:"))))
    return record.name;
  std::string out;
  title.toUTF8String(out);
  return out;
}

std::uint64_t count_redaction_marks(const OpenDocument& record) {
  return static_cast<std::uint64_t>(
      std::count_if(record.inspection.annotations.begin(), record.inspection.annotations.end(),
                    [](const render::AnnotationEntry& entry) { return entry.subtype == "Redact"; }));
}

std::vector<std::string> load_warnings(const OpenDocument& record) {
  if (!record.document || !record.document->warnings) return {};
  return *record.document->warnings;
}

std::vector<organize::PageBoxes> page_boxes(const OpenDocument& record) {
  if (!record.document) return {};
  auto boxes = organize::page_boxes(*record.document);
  if (!boxes) return {};
  return std::move(*boxes);
}

organize::InitialView initial_view(const OpenDocument& record) {
  if (!record.document) return {};
  return organize::read_initial_view(*record.document);
}

std::vector<std::uint64_t> select_pages(std::span<const render::PageGeometry> pages,
                                        std::span<const std::uint64_t> candidates, PageSubset subset,
                                        PageOrientation orientation) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t index : candidates) {
    if (index >= pages.size()) continue;
    if (subset == PageSubset::OddIndex && index % 2 == 0) continue;
    if (subset == PageSubset::EvenIndex && index % 2 == 1) continue;
    const render::PageGeometry& page = pages[index];
    const bool landscape = page.view_width > page.view_height;
    if (orientation == PageOrientation::Landscape && !landscape) continue;
    if (orientation == PageOrientation::Portrait && landscape) continue;
    out.push_back(index);
  }
  return out;
}

std::vector<BookmarkTitle> bookmark_titles_by_page(const Session& session, std::uint64_t id) {
  const OpenDocument* record = session.find(id);
  if (!record) return {};
  std::vector<BookmarkTitle> titles;
  if (record->document) {
    const auto listing = organize::list_bookmarks(*record->document, organize::no_take_limit, 0,
                                                  organize::no_take_limit);
    for (const organize::BookmarkEntry& entry : listing.entries)
      if (entry.page && !entry.title.empty()) titles.push_back({*entry.page, entry.title});
  } else {
    flatten_outline(record->inspection.outline, titles);
  }
  std::stable_sort(titles.begin(), titles.end(),
                   [](const BookmarkTitle& a, const BookmarkTitle& b) { return a.page < b.page; });
  titles.erase(std::unique(titles.begin(), titles.end(),
                           [](const BookmarkTitle& a, const BookmarkTitle& b) { return a.page == b.page; }),
               titles.end());
  return titles;
}

}  // namespace quill::engine
