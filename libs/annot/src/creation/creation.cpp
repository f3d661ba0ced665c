#include "annot/creation.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <fmt/format.h>

#include <cos/text_string.hpp>
#include <fonts/undrawn_char.hpp>
#include <measure/page_geometry.hpp>

#include "annot/creation_geometry.hpp"
#include "annot/edit_frame.hpp"
#include "annot/install.hpp"
#include "annot/limits.hpp"
#include "annot/number_format.hpp"
#include "annot/page_walk.hpp"
#include "annot/rich_text.hpp"

namespace quill::annot {

namespace {

constexpr std::array<std::string_view, 4> markup_subtypes = {"Highlight", "Underline", "StrikeOut", "Squiggly"};
constexpr std::array<std::string_view, 4> markup_subjects = {"Highlight", "Underline", "Strikethrough", "Squiggly"};
constexpr std::array<std::string_view, 4> mark_names = {"BFCheck", "BFCross", "BFDot", "BFLine"};
constexpr std::array<std::string_view, 4> mark_subjects = {"Checkmark", "Cross", "Dot", "Line"};
constexpr std::array<std::string_view, 4> attachment_icons = {"PushPin", "Paperclip", "Graph", "Tag"};
constexpr std::array<std::string_view, 3> overlay_fonts = {"Helv", "TiRo", "Cour"};

cos::Object name(std::string_view bytes) { return cos::Object::new_name(bytes); }

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

std::string da_text(const Rgb& colour, std::string_view font, double size) {
  return fmt::format("{} {} {} rg /{} {} Tf", fmt_number(clamp01(colour[0])), fmt_number(clamp01(colour[1])),
                     fmt_number(clamp01(colour[2])), font, fmt_number(size));
}

bool usable_colour(const Rgb& c) { return std::all_of(c.begin(), c.end(), usable_number); }

// What a kind writes: subtype and subject.
struct KindNames {
  std::string_view subtype;
  std::string_view subject;
};

KindNames names_of(const CommentKind& kind) {
  return std::visit(
      [](const auto& k) -> KindNames {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, kinds::Note>) return {"Text", "Sticky Note"};
        if constexpr (std::is_same_v<K, kinds::TextMarkup>) {
          const auto i = static_cast<std::size_t>(k.style) % 4;
          return {markup_subtypes[i], markup_subjects[i]};
        }
        if constexpr (std::is_same_v<K, kinds::Rectangle>) return {"Square", "Rectangle"};
        if constexpr (std::is_same_v<K, kinds::Oval>) return {"Circle", "Oval"};
        if constexpr (std::is_same_v<K, kinds::Line>) {
          const bool arrow = k.start_ending == LineEnding::None && k.end_ending == LineEnding::OpenArrow;
          return {"Line", arrow ? "Arrow" : "Line"};
        }
        if constexpr (std::is_same_v<K, kinds::Pencil>) return {"Ink", "Pencil"};
        if constexpr (std::is_same_v<K, kinds::InkSignature>) return {"Ink", "Signature"};
        if constexpr (std::is_same_v<K, kinds::TextBox>) return {"FreeText", "Text Box"};
        if constexpr (std::is_same_v<K, kinds::Typewriter>) return {"FreeText", "Typewriter"};
        if constexpr (std::is_same_v<K, kinds::Callout>) return {"FreeText", "Callout"};
        if constexpr (std::is_same_v<K, kinds::FillSignMark>) {
          return {"Stamp", mark_subjects[static_cast<std::size_t>(k.mark) % 4]};
        }
        if constexpr (std::is_same_v<K, kinds::Stamp>) return {"Stamp", stamp_subject(k.stamp)};
        if constexpr (std::is_same_v<K, kinds::TypedSignature>) return {"Stamp", "Signature"};
        if constexpr (std::is_same_v<K, kinds::Picture>) return {"Stamp", "Stamp"};
        if constexpr (std::is_same_v<K, kinds::Redaction>) return {"Redact", "Redact"};
        if constexpr (std::is_same_v<K, kinds::Polygon>) return {"Polygon", k.cloudy ? "Cloud" : "Polygon"};
        if constexpr (std::is_same_v<K, kinds::PolyLine>) return {"PolyLine", "Polygonal Line"};
        if constexpr (std::is_same_v<K, kinds::Caret>) return {"Caret", "Inserted Text"};
        if constexpr (std::is_same_v<K, kinds::FileAttachment>) return {"FileAttachment", "File Attachment"};
      },
      kind);
}

double text_box_size(double size) {
  if (std::isfinite(size) && size > 0) return std::clamp(size, 1.0, max_font_size);
  return 12;
}

struct Builder {
  cos::Document& document;
  const CommentSpec& spec;
  const EditMeta& meta;
  cos::Dictionary& dict;
  const Box& rect;
  int rotation;

  void colour() { dict.set("C", cos::Object(rgb_array(spec.colour))); }
  void fill() {
    if (spec.fill) dict.set("IC", cos::Object(rgb_array(*spec.fill)));
  }
  void border() { write_border_style(dict, spec.border_width); }
  void endings(LineEnding start, LineEnding end) {
    if (start != LineEnding::None || end != LineEnding::None) {
      dict.set("LE", cos::Object(line_endings_array(start, end)));
    }
  }
  void fill_sign() { dict.set("BFFillSign", cos::Object(true)); }
  void turned(std::string_view key) {
    if (rotation != 0) dict.set(key, cos::Object(rotation));
  }

  void text_box(double size, bool page_rotation) {
    dict.set("DA", cos::Object::new_string(da_text(spec.colour, "Helv", text_box_size(size))));
    dict.set("Q", cos::Object(0));
    if (spec.fill) dict.set("C", cos::Object(rgb_array(*spec.fill)));
    border();
    rich_text_for_text_box(dict);
    if (page_rotation) turned("BFTextRotate");
  }

  std::expected<void, AnnotError> operator()(const kinds::Note& k) {
    colour();
    dict.set("Name", name(note_icon_name(k.icon)));
    dict.set("F", cos::Object(28));
    dict.set("Open", cos::Object(false));
    return {};
  }
  std::expected<void, AnnotError> operator()(const kinds::TextMarkup& k) {
    colour();
    dict.set("QuadPoints", cos::Object(real_array(flatten_quads(k.quads))));
    return {};
  }
  std::expected<void, AnnotError> operator()(const kinds::Rectangle&) {
    colour(), fill(), border();
    return {};
  }
  std::expected<void, AnnotError> operator()(const kinds::Oval&) {
    colour(), fill(), border();
    return {};
  }
  std::expected<void, AnnotError> operator()(const kinds::Line& k) {
    colour();
    dict.set("L", cos::Object(real_array({k.start.x, k.start.y, k.end.x, k.end.y})));
    endings(k.start_ending, k.end_ending);
    border();
    return {};
  }
  std::expected<void, AnnotError> operator()(const kinds::Pencil& k) {
    colour();
    dict.set("InkList", cos::Object(ink_list_arrays(k.strokes)));
    border();
    return {};
  }
  std::expected<void, AnnotError> operator()(const kinds::InkSignature& k) {
    colour();
    dict.set("InkList", cos::Object(ink_list_arrays(k.strokes)));
    border();
    fill_sign();
    return {};
  }
  std::expected<void, AnnotError> operator()(const kinds::TextBox& k) {
    text_box(k.font_size, true);
    return {};
  }
  std::expected<void, AnnotError> operator()(const kinds::Typewriter& k) {
    dict.set("IT", name("FreeTextTypeWriter"));
    text_box(k.font_size, true);
    fill_sign();
    return {};
  }
  std::expected<void, AnnotError> operator()(const kinds::Callout& k) {
    const Box b = {std::min(k.box[0], k.box[2]), std::min(k.box[1], k.box[3]), std::max(k.box[0], k.box[2]),
                   std::max(k.box[1], k.box[3])};
    const double midx = (b[0] + b[2]) / 2, midy = (b[1] + b[3]) / 2;
    Point end;
    if (k.knee.x < b[0]) {
      end = {b[0], midy};
    } else if (k.knee.x > b[2]) {
      end = {b[2], midy};
    } else if (k.knee.y > b[3]) {
      end = {midx, b[3]};
    } else {
      end = {midx, b[1]};
    }
    dict.set("IT", name("FreeTextCallout"));
    dict.set("CL", cos::Object(real_array({k.tip.x, k.tip.y, k.knee.x, k.knee.y, end.x, end.y})));
    dict.set("LE", name(line_ending_name(k.ending)));
    dict.set("RD", cos::Object(real_array({b[0] - rect[0], b[1] - rect[1], rect[2] - b[2], rect[3] - b[3]})));
    text_box(k.font_size, false);
    return {};
  }
  std::expected<void, AnnotError> operator()(const kinds::FillSignMark& k) {
    colour();
    dict.set("Name", name(mark_names[static_cast<std::size_t>(k.mark) % 4]));
    border();
    turned("BFStampRotate");
    fill_sign();
    return {};
  }
  std::expected<void, AnnotError> operator()(const kinds::Stamp& k) {
    colour();
    dict.set("Name", name(stamp_name(k.stamp)));
    dict.set("BFStamp", cos::Object(true));
    if (k.by_line) dict.set("BFByLine", cos::text_string_object(*k.by_line));
    turned("BFStampRotate");
    return {};
  }
  std::expected<void, AnnotError> operator()(const kinds::TypedSignature& k) {
    colour();
    dict.set("Name", name("BFTypedSignature"));
    dict.set("BFOutline", cos::Object(outline_arrays(k.outline)));
    fill_sign();
    return {};
  }
  std::expected<void, AnnotError> operator()(const kinds::Picture& k) {
    const std::string filtered = alnum_only(k.name);
    dict.set("Name", name("BFCustom" + filtered));
    dict.set("BFPicture", cos::Object(k.picture));
    dict.set("BFPictureImage", cos::Object(k.is_image));
    dict.set("BFPictureSize", cos::Object(real_array({k.width, k.height})));
    if (rotation != 0 && k.is_image && (filtered == "Initials" || filtered == "Signature")) {
      dict.set("BFPictureRotate", cos::Object(rotation));
    }
    if (k.is_image && (k.name == "Initials" || k.name == "Signature")) fill_sign();
    return {};
  }
  std::expected<void, AnnotError> operator()(const kinds::Redaction& k) {
    colour();
    dict.set("IC", cos::Object(rgb_array(spec.fill.value_or(Rgb{0, 0, 0}))));
    dict.set("QuadPoints", cos::Object(real_array(flatten_quads(k.quads))));
    if (!k.overlay_text.empty()) {
      const double size = k.font_size > 0 ? std::min(k.font_size, max_font_size) : 0;
      dict.set("OverlayText", cos::text_string_object(k.overlay_text));
      dict.set("DA", cos::Object::new_string(
                         da_text(k.text_colour, overlay_fonts[static_cast<std::size_t>(k.font) % 3], size)));
      dict.set("Q", cos::Object(std::min<int>(k.alignment, 2)));
      if (k.repeat) dict.set("Repeat", cos::Object(true));
    }
    return {};
  }
  std::expected<void, AnnotError> operator()(const kinds::Polygon& k) {
    colour();
    fill();
    dict.set("Vertices", cos::Object(real_array(flatten_points(k.points))));
    if (k.cloudy) {
      dict.set("IT", name("PolygonCloud"));
      cos::Dictionary effect;
      effect.set("S", name("C"));
      effect.set("I", cos::Object(1));
      dict.set("BE", cos::Object(std::move(effect)));
    }
    border();
    return {};
  }
  std::expected<void, AnnotError> operator()(const kinds::PolyLine& k) {
    colour();
    dict.set("Vertices", cos::Object(real_array(flatten_points(k.points))));
    endings(k.start_ending, k.end_ending);
    border();
    return {};
  }
  std::expected<void, AnnotError> operator()(const kinds::Caret&) {
    colour();
    dict.set("Sy", name("None"));
    return {};
  }
  std::expected<void, AnnotError> operator()(const kinds::FileAttachment& k) {
    const std::string file_name = trim_text(k.file_name);
    if (file_name.empty()) return std::unexpected(AnnotError::invalid("the attached file needs a name"));
    colour();
    dict.set("Name", name(attachment_icons[static_cast<std::size_t>(k.icon) % 4]));
    dict.set("F", cos::Object(28));
    cos::Dictionary params;
    params.set("Size", cos::Object(static_cast<std::int64_t>(k.data.size())));
    if (meta.date) params.set("ModDate", cos::Object::new_string(*meta.date));
    cos::Dictionary file;
    file.set("Type", name("EmbeddedFile"));
    file.set("Params", cos::Object(std::move(params)));
    const std::uint32_t stream = document.add_object(cos::Object(cos::Stream::new_flate(std::move(file), k.data)));
    cos::Dictionary embedded;
    embedded.set("F", cos::Object::reference(stream));
    embedded.set("UF", cos::Object::reference(stream));
    cos::Dictionary spec_dict;
    spec_dict.set("Type", name("Filespec"));
    spec_dict.set("F", cos::text_string_object(file_name));
    spec_dict.set("UF", cos::text_string_object(file_name));
    spec_dict.set("EF", cos::Object(std::move(embedded)));
    const std::uint32_t filespec = document.add_object(cos::Object(std::move(spec_dict)));
    dict.set("FS", cos::Object::reference(filespec));
    if (spec.contents.empty()) dict.set("Contents", cos::text_string_object(file_name));
    return {};
  }
};

}  // namespace

cos::Array rgb_array(const Rgb& colour) { return real_array({clamp01(colour[0]), clamp01(colour[1]), clamp01(colour[2])}); }

cos::Array line_endings_array(LineEnding start, LineEnding end) {
  return cos::Array{name(line_ending_name(start)), name(line_ending_name(end))};
}

void write_border_style(cos::Dictionary& dict, double width) {
  cos::Dictionary style;
  style.set("W", cos::Object(std::max(width, 0.0)));
  style.set("S", name("S"));
  dict.set("BS", cos::Object(std::move(style)));
}

std::string alnum_only(std::string_view text) {
  std::string out;
  for (char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out.push_back(c);
  }
  return out;
}

std::expected<void, AnnotError> set_popup_ref(cos::Document& document, cos::ObjectId annotation,
                                              std::uint32_t popup_number) {
  cos::Object copy = document.get_object(annotation.number)->clone();
  cos::Dictionary* dict = copy.as_dictionary_mut();
  if (dict == nullptr && copy.is_stream()) dict = &copy.as_stream_mut()->dict;
  if (dict == nullptr) return std::unexpected(AnnotError::cos(cos::Error::not_a_dictionary(annotation)));
  dict->set("Popup", cos::Object::reference(popup_number));
  document.set_object(annotation.number, annotation.generation, std::move(copy));
  return {};
}

int page_rotation_of(const cos::Document& document, cos::ObjectId page) {
  std::unordered_set<std::uint32_t> visited;
  cos::ObjectPtr node = document.get_object(page.number);
  visited.insert(page.number);
  while (const cos::Dictionary* dict = node->dictionary_or_stream_dict()) {
    if (dict->contains_key("Rotate")) return measure::page_rotation(*dict, document);
    const auto parent = dict->get_reference("Parent");
    if (!parent || !visited.insert(parent->number).second) break;
    node = document.get_object(parent->number);
  }
  return 0;
}

std::expected<std::size_t, AnnotError> add_comment(cos::Document& document, const CommentSpec& spec,
                                                   const EditMeta& meta) {
  auto pages = page_ids(document);
  if (!pages) return std::unexpected(pages.error());
  if (spec.page >= pages->size()) return std::unexpected(AnnotError::page_out_of_range(spec.page));
  const cos::ObjectId page = (*pages)[spec.page];

  bool style_ok = usable_colour(spec.colour) && std::isfinite(spec.opacity) && std::isfinite(spec.border_width);
  if (spec.fill) style_ok = style_ok && usable_colour(*spec.fill);
  if (const auto* redaction = std::get_if<kinds::Redaction>(&spec.kind)) {
    style_ok = style_ok && usable_colour(redaction->text_colour);
  }
  if (!style_ok) return std::unexpected(AnnotError::invalid("invalid style"));

  const auto rect = creation_rect(spec.kind, spec.border_width);
  if (!rect) return std::unexpected(rect.error());

  const KindNames names = names_of(spec.kind);
  cos::Dictionary dict = new_annotation_dict(names.subtype, *rect, page, spec.contents, spec.author, meta);
  dict.set("Subj", cos::text_string_object(names.subject));
  const double opacity = clamp01(spec.opacity);
  if (opacity < 1) dict.set("CA", cos::Object(opacity));

  Builder builder{document, spec, meta, dict, *rect, page_rotation_of(document, page)};
  if (auto built = std::visit(builder, spec.kind); !built) return std::unexpected(built.error());

  if (std::holds_alternative<kinds::Redaction>(spec.kind)) {
    if (const auto found = first_undrawable_char(dict)) {
      return std::unexpected(AnnotError::other(fonts::unsupported_char_message(found->place, found->character)));
    }
  }

  const std::uint32_t number = document.add_object(cos::Object(dict));
  const cos::ObjectId id{number, 0};
  if (auto drawn = regenerate_appearance(document, id); !drawn) return std::unexpected(drawn.error());

  std::vector<cos::Object> entries = page_annotations(document, page.number);
  const std::size_t index = entries.size();
  entries.push_back(cos::Object::reference(number));

  if (std::holds_alternative<kinds::Note>(spec.kind)) {
    const double x1 = (*rect)[2], y1 = (*rect)[3];
    cos::Dictionary popup;
    popup.set("Type", name("Annot"));
    popup.set("Subtype", name("Popup"));
    popup.set("Rect", cos::Object(real_array({x1 + 10, y1 - 120, x1 + 210, y1})));
    popup.set("Parent", cos::Object::reference(number));
    popup.set("Open", cos::Object(false));
    popup.set("F", cos::Object(28));
    const std::uint32_t popup_number = document.add_object(cos::Object(std::move(popup)));
    if (auto linked = set_popup_ref(document, id, popup_number); !linked) return std::unexpected(linked.error());
    entries.push_back(cos::Object::reference(popup_number));
  }
  if (auto written = set_page_annotations(document, page, entries); !written) return std::unexpected(written.error());
  return index;
}

}  // namespace quill::annot
