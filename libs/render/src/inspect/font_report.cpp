#include "render/font_report.hpp"

#include <algorithm>
#include <set>
#include <tuple>

#include "service/mupdf_cjk_faces.hpp"
#include "render/font_selection.hpp"
#include "render/inspection_values.hpp"

namespace quill::render {
namespace {

std::string face_text(const fonts::BuiltinFont& face) {
  return std::string(face.family) + " " + std::string(face.style);
}

bool has_subset_tag(std::string_view name) {
  if (name.size() < 8 || name[6] != '+') return false;
  return std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; });
}

FontSubstituteReport with_reason(std::optional<std::string> substitute, fonts::SubstituteReason reason) {
  FontSubstituteReport out;
  out.substitute = std::move(substitute);
  const std::string_view text = substitution_reason_text(reason);
  if (!text.empty()) out.reason = std::string(text);
  return out;
}

}  // namespace

std::string_view substitution_reason_text(fonts::SubstituteReason reason) {
  switch (reason) {
    case fonts::SubstituteReason::Embedded: return {};
    case fonts::SubstituteReason::StandardName:
      return "names one of the standard 14 fonts, or a well-known alias of one, whose metrics are exact";
    case fonts::SubstituteReason::NameHint:
      return "not embedded and not a known family, but its name hints at one (Serif, Roman or Mono),"
             "                  so the nearest standard-14 face was chosen from that hint";
    case fonts::SubstituteReason::SameFamily: return "this exact family is available, so no other family was chosen";
    case fonts::SubstituteReason::ScriptFallback: return "substituted by a face for the script the font declares";
    case fonts::SubstituteReason::NoScriptFace:
      return "no licensed face is available for the script this font declares, so nothing is drawn for it rather "
             "than the wrong glyphs";
    case fonts::SubstituteReason::DescriptorFlags:
      return "not embedded and not a known family, so the nearest standard-14 face was chosen by its descriptor "
             "flags";
  }
  return {};
}

FontSubstituteReport font_substitute(std::string_view name, const std::optional<std::string>& ordering,
                                     std::uint32_t flags, std::uint32_t weight, bool embedded) {
  if (embedded) return {};
  const RendererFace face = renderer_face_for(NonEmbeddedFont{std::string(name), ordering, flags, weight});
  // The renderer runs the substitution rules for fonts without a character
  // collection; their reason describes its choice.
  const auto rules = fonts::substitution_for(name, std::nullopt, flags, false);
  switch (face.kind) {
    case RendererFace::Kind::Standard:
      return with_reason(std::string(fonts::standard_face_name(face.standard)), rules.reason);
    case RendererFace::Kind::Builtin:
      return with_reason(face_text(*face.builtin),
                         ordering ? fonts::SubstituteReason::ScriptFallback : rules.reason);
    case RendererFace::Kind::Default: break;
  }
  if (!ordering) return with_reason(std::nullopt, rules.reason);
  // MuPDF draws CJK collections with its own face, and other collections
  // with a standard face chosen by the descriptor flags.
  const std::string_view o = *ordering;
  if (o == "GB1" || o == "CNS1" || o == "Korea1" || o == "KR" || o == "Japan1") {
    if (auto cjk = mupdf_cjk_face(o)) return with_reason(std::move(cjk), fonts::SubstituteReason::ScriptFallback);
    return with_reason(std::nullopt, fonts::SubstituteReason::NoScriptFace);
  }
  const auto by_flags = fonts::substitution_for("", std::nullopt, flags, false);
  const auto* standard = std::get_if<fonts::StandardFace>(&by_flags.substitute);
  return with_reason(standard != nullptr ? std::optional<std::string>(fonts::standard_face_name(standard->number))
                                         : std::nullopt,
                     by_flags.reason);
}

void collect_fonts(const InspectContext& context, DocumentInspection& report) {
  const ObjectSource& source = context.source;
  std::set<std::tuple<std::string, std::string, bool>> seen;
  for (const cos::ObjectId& page : context.page_ids) {
    auto fonts = source.page_fonts(page);
    if (!fonts) continue;
    for (const auto& [resource, font] : *fonts) {
      std::string name = "(unnamed)";
      if (const cos::Object* base = font->get("BaseFont")) {
        if (const cos::Name* n = base->as_name()) name = lossy_utf8(n->bytes);
      }
      std::string subtype = name_value(source, *font, "Subtype").value_or(std::string());

      std::optional<std::string> encoding;
      if (const cos::Object* e = font->get("Encoding")) {
        const cos::Object& value = resolve_or_self(source, *e);
        if (value.is_stream()) encoding = "Embedded CMap";
        else if (value.is_dictionary()) encoding = "Custom";
        else if (const cos::Name* n = value.as_name()) encoding = lossy_utf8(n->bytes);
      }

      const cos::Dictionary* descendant = nullptr;
      if (const cos::Object* d = font->get("DescendantFonts")) {
        const cos::Array* array = resolve_or_self(source, *d).as_array();
        if (array != nullptr && !array->empty()) descendant = resolve_dictionary(source, (*array)[0]);
      }
      const cos::Dictionary* descriptor = entry_dictionary(source, *font, "FontDescriptor");
      if (descriptor == nullptr && descendant != nullptr) {
        descriptor = entry_dictionary(source, *descendant, "FontDescriptor");
      }

      const bool embedded = subtype == "Type3" ||
                            (descriptor != nullptr && (descriptor->contains_key("FontFile") ||
                                                       descriptor->contains_key("FontFile2") ||
                                                       descriptor->contains_key("FontFile3")));
      std::uint32_t flags = 0;
      std::uint32_t weight = 0;
      if (descriptor != nullptr) {
        if (const cos::Object* f = descriptor->get("Flags")) {
          if (auto value = entry_integer(source, *f); value && *value >= 0 && *value <= 4294967295) {
            flags = static_cast<std::uint32_t>(*value);
          }
        }
        if (auto w = entry_number(source, *descriptor, "FontWeight"); w && *w > 0 && *w < 100000) {
          weight = static_cast<std::uint32_t>(*w);
        }
      }
      std::optional<std::string> ordering;
      if (descendant != nullptr) {
        if (const cos::Dictionary* info = entry_dictionary(source, *descendant, "CIDSystemInfo")) {
          ordering = text_value(source, *info, "Ordering");
        }
      }

      FontEntry entry;
      entry.subset = has_subset_tag(name);
      entry.name = entry.subset ? name.substr(7) : std::move(name);
      entry.subtype = std::move(subtype);
      entry.encoding = std::move(encoding);
      entry.embedded = embedded;
      auto substitute = font_substitute(entry.name, ordering, flags, weight, embedded);
      entry.substitute = std::move(substitute.substitute);
      entry.reason = std::move(substitute.reason);
      if (!seen.emplace(entry.name, entry.subtype, entry.embedded).second) continue;
      report.fonts.push_back(std::move(entry));
    }
  }
  // Byte order, a proper prefix first.
  std::stable_sort(report.fonts.begin(), report.fonts.end(),
                   [](const FontEntry& a, const FontEntry& b) { return a.name < b.name; });
}

}  // namespace quill::render
