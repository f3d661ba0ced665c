#include "annot/redraw.hpp"

#include <fonts/undrawn_char.hpp>

#include "annot/edit_frame.hpp"
#include "annot/install.hpp"

namespace quill::annot {

namespace {

// The fonts library's sentence about the character, told as a refused redraw.
std::string redraw_refusal(std::string_view place, char32_t c) {
  constexpr std::string_view tail = "; only Western European characters can be written there for now";
  std::string sentence = fonts::unsupported_char_message(place, c);
  if (sentence.ends_with(tail)) sentence.resize(sentence.size() - tail.size());
  return "PDF Quillora can't redraw this comment: " + sentence +
         ", which would then show as ? (the comment was left as it is)";
}

}  // namespace

std::expected<void, AnnotError> check_redraw(const cos::Document& document, const cos::Dictionary& dict) {
  const cos::Object* ap = dict.get("AP");
  if (ap == nullptr) return {};
  const cos::ObjectPtr resolved = document.resolve(*ap);
  const cos::Dictionary* ap_dict = resolved->dictionary_or_stream_dict();
  if (ap_dict == nullptr || !ap_dict->contains_key("N")) return {};
  if (fonts::undrawn_char(dict)) return {};
  const auto found = first_undrawable_char(dict);
  if (!found) return {};
  return std::unexpected(AnnotError::other(redraw_refusal(found->place, found->character)));
}

std::expected<void, AnnotError> refresh_appearance(cos::Document& document, cos::ObjectId id) {
  const cos::Dictionary dict = annotation_dict(document, id.number);
  if (auto checked = check_redraw(document, dict); !checked) return checked;
  return regenerate_appearance(document, id);
}

std::expected<void, AnnotError> refresh_appearance_or_restore(cos::Document& document, cos::ObjectId id,
                                                              cos::Dictionary saved) {
  auto refreshed = refresh_appearance(document, id);
  if (!refreshed) document.set_object(id.number, id.generation, cos::Object(std::move(saved)));
  return refreshed;
}

}  // namespace quill::annot
