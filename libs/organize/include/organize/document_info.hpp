#pragma once
// Document properties: the entries of the trailer's Info dictionary, the
// standard nine and any custom key, kept in step with the XMP packet for the
// six properties both stores hold; the listing of custom properties; and the
// removal of a PDF/A or PDF/X claim. Everything changes only the document's
// overlay and trailer; saving is the caller's business.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <cos/document.hpp>
#include <cos/object.hpp>

#include "organize/error.hpp"

namespace quill::organize {

inline constexpr std::array<std::string_view, 9> STANDARD_INFO_KEYS = {
    "Title", "Author", "Subject", "Creator", "ModDate", "Trapped", "Keywords", "Producer", "CreationDate"};

// Custom properties listed at most.
inline constexpr std::size_t MAX_CUSTOM_PROPERTIES = 256;
// Decoded size of a packet that is edited.
inline constexpr std::uint64_t XMP_EDIT_LIMIT = 16 * 1024 * 1024;

struct CustomProperty {
  std::string key;
  std::string value;
  friend bool operator==(const CustomProperty&, const CustomProperty&) = default;
};

enum class ConformanceStandard { PdfA, PdfX };

bool is_standard_info_key(std::string_view key);

// Sets the trimmed value, or removes the key when it is blank, and mirrors
// Title, Author, Subject, Creator, Keywords and Producer into an editable
// XMP packet. Trapped takes True, False or Unknown and is written as a name.
Result<void> set_document_property(cos::Document& document, std::string_view key, std::string_view value);
Result<void> check_custom_property_name(std::string_view name);
// One Info entry: a value sets it, none removes it. An Info dictionary that
// is not an indirect object becomes one on the first set.
Result<void> set_info_entry(cos::Document& document, std::string_view key, std::optional<cos::Object> value);
// The Info string under the key, decoded and untrimmed.
std::optional<std::string> info_text(const cos::Document& document, std::string_view key);
// The custom text entries (at most 256), trimmed of white space and NUL.
std::vector<CustomProperty> custom_properties(const cos::Document& document);
Result<void> remove_identification(cos::Document& document, ConformanceStandard standard);

// The packet as text when it may be edited: the catalog's /Metadata
// reference to a stream decoding within 16 MiB to valid UTF-8.
struct EditablePacket {
  cos::ObjectId id;
  cos::Dictionary dictionary;
  std::string text;
};
std::optional<EditablePacket> editable_xmp_packet(const cos::Document& document);
// Stores the text uncompressed under the packet's id, without Filter,
// DecodeParms, DL and Length, other entries in their order.
void write_xmp_packet(cos::Document& document, const EditablePacket& packet, std::string_view text);

}  // namespace quill::organize
