// Opening a PDF file: the order of the stages (header, cross-reference data,
// completeness check, encryption, catalog check, rebuild) and the warnings
// and errors that belong to the loader itself.

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "cos/document.hpp"
#include "cos/encryption.hpp"
#include "cos/repair.hpp"
#include "cos/text_string.hpp"

namespace quill::cos {

namespace {

constexpr std::string_view header_marker = "%PDF-";
constexpr std::string_view object_marker = " obj";
// Where the header marker may start, and where a file without one must show
// an object header to be read anyway.
constexpr std::size_t header_window = 1024;
constexpr std::size_t object_window = 4096;
constexpr std::size_t version_bytes = 3;
constexpr std::uint32_t max_number = std::numeric_limits<std::uint32_t>::max();

std::string_view text_of(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The first occurrence of the needle that ends within the first `window`
// bytes.
std::optional<std::size_t> find_within(std::string_view text, std::string_view needle, std::size_t window) {
  std::size_t at = text.substr(0, std::min(text.size(), window)).find(needle);
  if (at == std::string_view::npos) return std::nullopt;
  return at;
}

// Decodes UTF-8, each maximal invalid subsequence becoming U+FFFD.
std::vector<char32_t> decode_utf8_lossy(std::string_view s) {
  std::vector<char32_t> out;
  std::size_t i = 0;
  auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  while (i < s.size()) {
    std::uint8_t b = byte(i);
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    std::size_t need = 0;
    std::uint8_t lo = 0x80, hi = 0xBF;
    char32_t c = 0;
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
      c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2;
      c = b & 0x0F;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3;
      c = b & 0x07;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    std::size_t j = 1;
    for (; j <= need; ++j) {
      if (i + j >= s.size()) break;
      std::uint8_t cont = byte(i + j);
      std::uint8_t low = j == 1 ? lo : 0x80, high = j == 1 ? hi : 0xBF;
      if (cont < low || cont > high) break;
      c = (c << 6) | (cont & 0x3F);
    }
    if (j <= need) {
      out.push_back(U'\uFFFD');
      i += j;
    } else {
      out.push_back(c);
      i += need + 1;
    }
  }
  return out;
}

bool is_unicode_whitespace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The version after the marker: three bytes, decoded leniently and trimmed,
// so "1.10" reads as "1.1" and a marker at the very end gives "".
std::string version_after(std::string_view text, std::size_t marker) {
  std::size_t from = std::min(text.size(), marker + header_marker.size());
  std::vector<char32_t> chars = decode_utf8_lossy(text.substr(from, version_bytes));
  auto first = std::find_if_not(chars.begin(), chars.end(), is_unicode_whitespace);
  auto last = std::find_if_not(chars.rbegin(), std::make_reverse_iterator(first), is_unicode_whitespace).base();
  std::string version;
  for (auto it = first; it != last; ++it) append_utf8(version, *it);
  return version;
}

// Runs the encryption set-up for the trailer's /Encrypt, if any, and keeps
// its warnings in the order they arose among the loader's own.
std::expected<void, Error> set_up_security(Document& document, const SecuritySource& source,
                                           std::vector<std::string>& warnings) {
  const Object* encrypt = document.trailer.get("Encrypt");
  if (!encrypt) return {};
  Object value = *encrypt;
  auto result = document.init_security(value, source);
  if (document.warnings && !document.warnings->empty()) {
    warnings.insert(warnings.end(), document.warnings->begin(), document.warnings->end());
    document.warnings = std::make_shared<const std::vector<std::string>>();
  }
  return result;
}

// Whether the catalog's /Pages leads to a dictionary.
bool leads_to_page_tree(const Document& document) {
  auto root = document.root_reference();
  if (!root) return false;
  auto catalog = document.get_dictionary(Object::reference(root->number, root->generation));
  const Object* pages = catalog ? catalog->get("Pages") : nullptr;
  return pages && document.get_dictionary(*pages).has_value();
}

// The rebuild of the index from object headers, then the encryption set-up
// from the trailer it chose.
std::expected<void, Error> rebuild_and_unlock(Document& document, const SecuritySource& source,
                                              std::vector<std::string>& warnings) {
  const bool decrypting = document.security[0] != nullptr;
  if (auto rebuilt = rebuild_xref_from_headers(document, warnings); !rebuilt) return rebuilt;
  const std::string rebuilt_warning = warnings.back();
  if (auto secured = set_up_security(document, source, warnings); !secured) return secured;
  // Encrypted object streams could not be read while the rebuild ran
  // without the key; their members would otherwise be lost.
  if (!decrypting && document.security[0]) {
    auto count = add_members_after_unlock(document);
    if (!count) return std::unexpected(count.error());
    if (*count) {
      auto at = std::find(warnings.rbegin(), warnings.rend(), rebuilt_warning);
      if (at != warnings.rend()) *at = rebuilt_index_warning(**count);
    }
  }
  return ensure_catalog_root(document);
}

}  // namespace

std::expected<Document, Error> Document::load(BufferPtr bytes, SecuritySource source, std::uint64_t decode_limit) {
  if (!bytes) bytes = std::make_shared<const Buffer>();
  std::string_view text = text_of(*bytes);
  std::vector<std::string> warnings;

  // The header.
  std::string version;
  std::uint64_t header_offset = 0;
  if (auto marker = find_within(text, header_marker, header_window)) {
    header_offset = *marker;
    version = version_after(text, *marker);
  } else if (find_within(text, object_marker, object_window)) {
    version = "1.4";
    warnings.push_back("the %PDF- header is missing; reading the file as PDF 1.4");
  } else {
    return std::unexpected(Error{Error::NotPdf{}});
  }

  // The record, through which everything below reads objects.
  Document document = fresh_record(std::move(bytes), std::move(version), header_offset, decode_limit);

  // Trust the cross-reference data if it leads to a catalog.
  bool rebuild = false;
  bool pages_unreachable = false;
  auto data = read_xref(document, warnings);
  if (!data) {
    warnings.push_back(
        fmt::format("cross-reference data unreadable ({}); rebuilding from object headers", data.error().message()));
    rebuild = true;
  } else {
    document.trailer = std::move(data->trailer);
    document.xref =
        std::make_shared<const XrefIndex>(XrefIndex{std::move(data->table), data->highest_number, data->has_entries});
    document.revisions = std::make_shared<const std::vector<XrefRevision>>(std::move(data->revisions));
    document.suspects = std::make_shared<const std::vector<XrefSuspect>>(std::move(data->suspects));
    document.xref_conflicts = std::make_shared<const std::vector<XrefConflict>>(std::move(data->conflicts));

    augment_xref(document, warnings);

    // Before the catalog is read: it may be encrypted.
    if (auto secured = set_up_security(document, source, warnings); !secured)
      return std::unexpected(secured.error());

    if (document.root_is_catalog(document.trailer) != CatalogCheck::Yes) {
      if (document.xref->any_entries())
        warnings.push_back("cross-reference data does not lead to a valid catalog; rebuilding from object headers");
      rebuild = true;
    } else {
      pages_unreachable = !leads_to_page_tree(document);
    }
  }

  // Otherwise rebuild from the object headers, then unlock the new trailer.
  if (rebuild) {
    if (auto rebuilt = rebuild_and_unlock(document, source, warnings); !rebuilt)
      return std::unexpected(rebuilt.error());
  } else if (pages_unreachable) {
    // The catalog is there but its page tree is not: a rebuild is taken
    // only when it leads to one, on a copy so that the document stays as
    // read otherwise.
    Document trial = document.clone();
    std::vector<std::string> trial_warnings;
    if (rebuild_and_unlock(trial, source, trial_warnings) && leads_to_page_tree(trial)) {
      document = std::move(trial);
      warnings.insert(warnings.end(), trial_warnings.begin(), trial_warnings.end());
    }
  }

  // The number no object may have, and where new numbers start.
  if (const XrefMap* map = document.xref->table.map(); map && map->contains(max_number)) {
    XrefMap trimmed = *map;
    trimmed.erase(max_number);
    document.xref = std::make_shared<const XrefIndex>(
        XrefIndex{XrefTable::rebuilt(std::move(trimmed)), document.xref->highest_number, document.xref->has_entries});
    warnings.push_back("skipped exhausted xref object number 4294967295");
  }

  std::uint32_t highest = document.xref->highest_listed();
  std::uint32_t next = highest == max_number ? max_number : highest + 1;
  std::uint32_t size = 0;
  if (auto value = document.trailer.get_integer("Size")) {
    if (*value >= std::int64_t{max_number}) {
      warnings.push_back("exhausted trailer /Size; new objects use unused object numbers");
      size = max_number;
    } else if (*value > 0) {
      size = static_cast<std::uint32_t>(*value);
    }
  }
  document.next_number_hint = std::max(next, size);

  document.warnings = std::make_shared<const std::vector<std::string>>(std::move(warnings));
  return document;
}

}  // namespace quill::cos
