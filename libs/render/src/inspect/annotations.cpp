#include "render/annotations.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <string_view>

#include "render/attachments.hpp"
#include "render/info_entries.hpp"
#include "render/inspection_values.hpp"
#include "render/links.hpp"

namespace quill::render {
namespace {

constexpr std::array<std::string_view, 9> left_out = {"3D",     "Popup",   "Movie",     "Widget",     "Screen",
                                                      "TrapNet", "RichMedia", "Watermark", "PrinterMark"};

// Numbers of an array's elements as stored (not dereferenced); others 0.
std::vector<float> numbers_of(const cos::Array& array) {
  std::vector<float> out;
  out.reserve(array.size());
  for (const cos::Object& element : array) out.push_back(number_value(element).value_or(0.0f));
  return out;
}

const cos::Array* resolved_array(const ObjectSource& source, const cos::Dictionary& dict, std::string_view key) {
  const cos::Object* value = dict.get(key);
  return value != nullptr ? resolve_or_self(source, *value).as_array() : nullptr;
}

float decimal_token(std::string_view token) {
  if (token.starts_with('+')) token.remove_prefix(1);
  float value = 0;
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (error != std::errc() || end != token.data() + token.size()) return 0.0f;
  return value;
}

// The fill colour a FreeText annotation's default appearance sets with rg.
std::optional<std::array<float, 3>> appearance_colour(const std::string& da) {
  std::vector<std::string_view> tokens;
  std::string_view rest = da;
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (!rest.empty()) {
    std::size_t start = 0;
    while (start < rest.size() && space(rest[start])) ++start;
    std::size_t end = start;
    while (end < rest.size() && !space(rest[end])) ++end;
    if (end > start) tokens.push_back(rest.substr(start, end - start));
    rest.remove_prefix(end);
  }
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i] != "rg") continue;
    if (i < 3) return std::nullopt;
    return std::array<float, 3>{decimal_token(tokens[i - 3]), decimal_token(tokens[i - 2]),
                                decimal_token(tokens[i - 1])};
  }
  return std::nullopt;
}

std::string unify_line_ends(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

bool placed_by_fill_and_sign(const ObjectSource& source, const cos::Dictionary& annotation,
                             const std::string& subtype) {
  if (const cos::Object* marker = annotation.get("BFFillSign")) {
    if (entry_bool(source, *marker) == true) return true;
  }
  if (subtype == "Ink") return text_value(source, annotation, "Subj") == "Signature";
  if (subtype == "Stamp") {
    const auto name = name_value(source, annotation, "Name");
    if (!name) return false;
    if (*name == "BFDot" || *name == "BFLine" || *name == "BFCheck" || *name == "BFCross" ||
        *name == "BFTypedSignature") {
      return true;
    }
    if (*name == "BFCustomInitials" || *name == "BFCustomSignature") {
      const cos::Object* picture = annotation.get("BFPictureImage");
      return picture != nullptr && entry_bool(source, *picture).value_or(false);
    }
    return false;
  }
  if (subtype == "FreeText") return name_value(source, annotation, "IT") == "FreeTextTypeWriter";
  return false;
}

AnnotationEntry annotation_entry(const InspectContext& context, const cos::Dictionary& annotation,
                                 std::string subtype, std::uint64_t page, std::uint64_t index) {
  const ObjectSource& source = context.source;
  AnnotationEntry entry;
  entry.page = page;
  entry.index = index;
  if (const cos::Object* rect = annotation.get("Rect")) entry.rect = rect_value(resolve_or_self(source, *rect));

  if (const cos::Array* c = resolved_array(source, annotation, "C"); c != nullptr && c->size() == 3) {
    const auto n = numbers_of(*c);
    entry.color = std::array<float, 3>{n[0], n[1], n[2]};
  }
  if (subtype == "FreeText") {
    if (auto da = text_value(source, annotation, "DA")) {
      if (auto colour = appearance_colour(*da)) entry.color = colour;
    }
  }

  if (const cos::Array* quads = resolved_array(source, annotation, "QuadPoints")) {
    const auto n = numbers_of(*quads);
    for (std::size_t i = 0; i + 8 <= n.size(); i += 8) {
      std::array<float, 8> quad{};
      std::copy_n(n.begin() + static_cast<std::ptrdiff_t>(i), 8, quad.begin());
      entry.quad_points.push_back(quad);
    }
  }

  if (const cos::Dictionary* irt = entry_dictionary(source, annotation, "IRT")) {
    entry.in_reply_to = text_value(source, *irt, "NM");
  }
  entry.fill_sign = placed_by_fill_and_sign(source, annotation, subtype);

  const char* vertex_key = subtype == "Line" ? "L" : (subtype == "PolyLine" || subtype == "Polygon") ? "Vertices" : nullptr;
  if (vertex_key != nullptr) {
    if (const cos::Array* vertices = resolved_array(source, annotation, vertex_key)) {
      const auto n = numbers_of(*vertices);
      for (std::size_t i = 0; i + 2 <= n.size(); i += 2) entry.vertices.push_back({n[i], n[i + 1]});
      if (subtype == "Line" && entry.vertices.size() != 2) entry.vertices.clear();
    }
  }

  entry.author = text_value(source, annotation, "T");
  if (auto contents = text_value(source, annotation, "Contents")) entry.contents = unify_line_ends(std::move(*contents));
  if (auto modified = text_value(source, annotation, "M")) entry.modified = display_pdf_date(*modified);
  entry.name = text_value(source, annotation, "NM");
  entry.state = text_value(source, annotation, "State");
  if (const cos::Object* flags = annotation.get("F")) {
    if (auto value = entry_integer(source, *flags)) entry.locked = (*value & 128) != 0;
  }
  entry.intent = name_value(source, annotation, "IT");
  entry.subtype = std::move(subtype);
  return entry;
}

// The IEEE 754 total order as signed integers.
std::int32_t total_order_key(float value) {
  const auto k = std::bit_cast<std::int32_t>(value);
  return k ^ static_cast<std::int32_t>(static_cast<std::uint32_t>(k >> 31) >> 1);
}

}  // namespace

void sort_annotations(std::vector<AnnotationEntry>& annotations) {
  std::stable_sort(annotations.begin(), annotations.end(), [](const AnnotationEntry& a, const AnnotationEntry& b) {
    if (a.page != b.page) return a.page < b.page;
    return total_order_key(a.rect[3]) > total_order_key(b.rect[3]);
  });
}

void collect_annotations(const InspectContext& context, DocumentInspection& report) {
  const ObjectSource& source = context.source;
  for (std::uint64_t page = 0; page < context.page_ids.size(); ++page) {
    auto page_dict = source.get_dictionary(context.page_ids[page]);
    if (!page_dict) continue;
    const cos::Array* annots = resolved_array(source, **page_dict, "Annots");
    if (annots == nullptr) continue;
    for (std::uint64_t index = 0; index < annots->size(); ++index) {
      const cos::Dictionary* annotation = resolve_dictionary(source, (*annots)[index]);
      if (annotation == nullptr) continue;
      auto subtype = name_value(source, *annotation, "Subtype");
      if (!subtype) continue;
      if (*subtype == "Link") {
        read_link(context, *annotation, page, index, report);
        continue;
      }
      if (std::find(left_out.begin(), left_out.end(), *subtype) != left_out.end()) continue;
      if (*subtype == "FileAttachment") {
        if (const cos::Object* fs = annotation->get("FS")) {
          auto name = text_value(source, *annotation, "Contents").value_or("attachment");
          report.attachments.push_back(attachment_entry(
              context, std::move(name), *fs, AttachmentLocator{AttachmentLocator::Annotation{page, index}}));
        }
      }
      report.annotations.push_back(annotation_entry(context, *annotation, std::move(*subtype), page, index));
    }
  }
  sort_annotations(report.annotations);
}

}  // namespace quill::render
