#pragma once
// The print-production identity a new document keeps from its source:
// output intents, the PDF/X version and conformance, trapping, and an XMP
// packet stating the PDF/X identification. Read from a source, compared
// between sources, and written into a document built from imported pages.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <cos/document.hpp>
#include <cos/object.hpp>

#include "organize/error.hpp"
#include "organize/object_copy.hpp"

namespace quill::organize {

// Decoded size of a packet or output profile that is read.
inline constexpr std::uint64_t PRODUCTION_DECODE_LIMIT = 64 * 1024 * 1024;

struct OutputIntentSummary {
  cos::Bytes subtype;
  cos::Bytes condition_identifier;  // as stored
  cos::Bytes profile;               // decoded, or raw when it does not decode
  friend bool operator==(const OutputIntentSummary&, const OutputIntentSummary&) = default;
};

struct ProductionProperties {
  std::vector<OutputIntentSummary> output_intents;
  std::optional<std::string> pdfx_version;
  std::optional<std::string> pdfx_conformance;
  std::optional<cos::Object> output_intents_object;  // the catalog's value as stored
  std::optional<std::string> trapped;                // "True", "False" or "Unknown"
  bool has_xmp = false;

  // Output intents, version, conformance and trapping; not the stored
  // object nor whether there is a packet.
  bool eq(const ProductionProperties& other) const;
};

// Never fails: whatever is unusable counts as missing.
ProductionProperties read_production_properties(const cos::Document& document);
// `copy_map` is the object map of the import that filled the target from
// the source, so objects the pages already brought are not copied twice.
Result<void> apply_production_properties(cos::Document& target, const cos::Document* source,
                                         const ProductionProperties& properties, IdMap copy_map);
// The trimmed Info value, else the packet's property.
std::optional<std::string> pdfx_property(const cos::Document& document, std::string_view info_key,
                                         std::optional<std::string_view> packet, std::string_view xmp_name);
std::string new_xmp_packet(const cos::Document& target, const ProductionProperties& properties,
                           std::string_view version);

}  // namespace quill::organize
