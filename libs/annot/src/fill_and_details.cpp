#include "annot/fill_and_details.hpp"

#include <cmath>

#include <cos/text_string.hpp>

#include "annot/appearance.hpp"
#include "annot/creation.hpp"
#include "annot/edit_frame.hpp"
#include "annot/redraw.hpp"
#include "annot/vocabulary.hpp"

namespace quill::annot {

namespace {

constexpr double colour_limit = 10'000'000;

bool fillable(std::string_view subtype) {
  return subtype == "FreeText" || subtype == "Square" || subtype == "Circle" || subtype == "Polygon";
}

}  // namespace

std::expected<void, AnnotError> write_fill_colour(cos::Document& document, cos::ObjectId id, std::string_view subtype,
                                                  const std::optional<Rgb>& colour, const EditMeta& meta) {
  const std::string_view key = subtype == "FreeText" ? "C" : "IC";
  return rewrite_annotation(document, id, meta, [&](cos::Dictionary& dict) {
    if (colour) dict.set(key, cos::Object(rgb_array(*colour)));
    else dict.remove(key);
  });
}

std::expected<void, AnnotError> set_fill_colour(cos::Document& document, std::uint64_t page_index,
                                                std::uint64_t comment_index, const std::optional<Rgb>& colour,
                                                const EditMeta& meta) {
  auto at = locate_comment(document, page_index, comment_index);
  if (!at) return std::unexpected(at.error());
  if (auto unlocked = refuse_locked(document, at->annotation); !unlocked) return unlocked;
  cos::Dictionary saved = annotation_dict(document, at->annotation.number);
  const std::string subtype(saved.get_name("Subtype").value_or(""));
  if (!fillable(subtype)) return std::unexpected(AnnotError::invalid("only rectangles, ovals, polygons and text boxes can be filled"));
  if (!annot_build_appearance(saved)) return std::unexpected(AnnotError::cannot_restyle(subtype));
  if (colour) {
    for (double c : *colour)
      if (!std::isfinite(c) || std::abs(c) >= colour_limit) return std::unexpected(AnnotError::invalid("invalid fill colour"));
  }
  if (auto drawable = check_redraw(document, saved); !drawable) return drawable;
  if (auto written = write_fill_colour(document, at->annotation, subtype, colour, meta); !written) return written;
  return refresh_appearance_or_restore(document, at->annotation, std::move(saved));
}

std::expected<void, AnnotError> set_comment_details(cos::Document& document, std::uint64_t page_index,
                                                    std::uint64_t comment_index,
                                                    const std::optional<std::string>& author,
                                                    const std::optional<std::string>& subject, std::uint8_t icon,
                                                    const EditMeta& meta) {
  auto at = locate_comment(document, page_index, comment_index);
  if (!at) return std::unexpected(at.error());
  if (auto unlocked = refuse_locked(document, at->annotation); !unlocked) return unlocked;
  const bool new_icon = icon != unknown_icon;
  if (new_icon) {
    const cos::Dictionary dict = annotation_dict(document, at->annotation.number);
    if (dict.get_name("Subtype") != std::optional<std::string_view>("Text"))
      return std::unexpected(AnnotError::invalid("only sticky notes have an icon"));
    if (icon > static_cast<std::uint8_t>(NoteIcon::Paragraph)) return std::unexpected(AnnotError::invalid("unknown note icon"));
  }
  auto written = rewrite_annotation(document, at->annotation, meta, [&](cos::Dictionary& dict) {
    if (author) dict.set("T", cos::text_string_object(*author));
    if (subject) dict.set("Subj", cos::text_string_object(*subject));
    if (new_icon) dict.set("Name", cos::Object::new_name(note_icon_name(static_cast<NoteIcon>(icon))));
  });
  if (!written || !new_icon) return written;
  return refresh_appearance(document, at->annotation);
}

}  // namespace quill::annot
