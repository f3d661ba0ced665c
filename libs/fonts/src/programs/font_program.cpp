#include "fonts/font_program.hpp"

#include <algorithm>

#include "document/resolved.hpp"
#include "fonts/limits.hpp"
#include "fonts/object_readers.hpp"
#include "programs/program_metrics.hpp"

namespace quill::fonts {
namespace {


std::optional<std::vector<std::uint8_t>> decode(const cos::Document& document, const cos::Stream& stream,
                                                std::uint64_t limit) {
  auto bytes = stream.decode_lenient(std::min(limit, document.decode_limit));
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

}  // namespace

std::vector<std::uint64_t> subset_glyph_presence(const cos::Document& document, const cos::Dictionary& font) {
  const Resolved descendants = Resolved::get(document, font, "DescendantFonts");
  if (descendants.array() == nullptr || descendants.array()->empty()) return {};
  auto descendant = resolve_dictionary(document, &descendants.array()->front());
  if (!descendant) return {};
  auto descriptor = resolve_dictionary(document, descendant->get("FontDescriptor"));
  if (!descriptor) return {};
  const Resolved file = Resolved::get(document, *descriptor, "FontFile2");
  if (file.stream() == nullptr) return {};
  auto program = decode(document, *file.stream(), font_program_decode_limit);
  if (!program) return {};

  CidToGid cid_to_gid = IdentityCidToGid{};
  const Resolved map = Resolved::get(document, *descendant, "CIDToGIDMap");
  if (map.stream() != nullptr) {
    auto bytes = decode(document, *map.stream(), cid_to_gid_map_decode_limit);
    if (!bytes) return {};
    cid_to_gid = std::move(*bytes);
  } else if (map && map.name() == nullptr) {
    cid_to_gid = NoCidToGid{};
  }
  return glyph_presence_bits(*program, cid_to_gid);
}

std::optional<std::vector<double>> program_widths(
    const cos::Document& document, const cos::Dictionary& font,
    const std::unordered_map<std::uint32_t, std::string>& encoding_text, bool is_subset) {
  auto descriptor = resolve_dictionary(document, font.get("FontDescriptor"));
  if (!descriptor) return std::nullopt;
  for (const char* key : {"FontFile2", "FontFile3"}) {
    const Resolved file = Resolved::get(document, *descriptor, key);
    if (file.stream() == nullptr) continue;
    auto program = decode(document, *file.stream(), font_program_decode_limit);
    if (!program) continue;
    if (auto widths = widths_from_program(*program, encoding_text, is_subset)) return widths;
  }
  return std::nullopt;
}

}  // namespace quill::fonts
