#include "organize/transitions.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include <fmt/format.h>

#include "organize/object_edit.hpp"
#include "organize/page_tree.hpp"

namespace quill::organize {

namespace {

constexpr std::array<std::string_view, 12> styles = {"Split", "Blinds", "Box",  "Wipe",  "Dissolve", "Glitter",
                                                     "R",     "Fly",    "Push", "Cover", "Uncover",  "Fade"};
constexpr std::array<std::uint16_t, 5> directions = {0, 90, 180, 270, 315};

// The style as the message shows it: quoted, with quotes, backslashes and
// control characters escaped.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (u < 0x20 || u == 0x7F)
          out += fmt::format("\\u{{{:x}}}", u);
        else
          out += c;
    }
  }
  return out + "\"";
}

bool zero_or_more(float value) { return std::isfinite(value) && value >= 0; }

bool is_one_of(std::string_view style, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), style) != names.end();
}

Result<void> check(const TransitionSpec& request) {
  if (request.style) {
    if (std::find(styles.begin(), styles.end(), *request.style) == styles.end())
      return std::unexpected(Error::failed(fmt::format("unknown transition style {}; one of {}", quoted(*request.style),
                                                       fmt::join(styles.begin(), styles.end(), ", "))));
    if (!zero_or_more(request.duration))
      return std::unexpected(Error::failed("the transition duration must be zero or more seconds"));
    if (request.direction && std::find(directions.begin(), directions.end(), *request.direction) == directions.end())
      return std::unexpected(Error::failed(fmt::format("the direction must be one of [{}] degrees",
                                                       fmt::join(directions.begin(), directions.end(), ", "))));
    if (!(std::isfinite(request.fly_scale) && request.fly_scale > 0))
      return std::unexpected(Error::failed("the Fly scale must be more than zero"));
  }
  if (request.display_time && !zero_or_more(*request.display_time))
    return std::unexpected(Error::failed("the display time must be zero or more seconds"));
  return {};
}

}  // namespace

cos::Dictionary transition_dictionary(const TransitionSpec& request) {
  const std::string& style = *request.style;
  cos::Dictionary trans;
  trans.set("Type", cos::Object::new_name("Trans"));
  trans.set("S", cos::Object::new_name(style));
  if (request.duration != 1.0f) trans.set("D", cos::Object(static_cast<double>(request.duration)));
  if (is_one_of(style, {"Split", "Blinds"}) && !request.horizontal) trans.set("Dm", cos::Object::new_name("V"));
  if (is_one_of(style, {"Split", "Box", "Fly"}) && !request.inward) trans.set("M", cos::Object::new_name("O"));
  if (is_one_of(style, {"Wipe", "Push", "Cover", "Uncover", "Glitter", "Fly"}) && request.direction && *request.direction != 0)
    trans.set("Di", cos::Object(static_cast<std::int64_t>(*request.direction)));
  if (style == "Fly" && !request.direction) trans.set("Di", cos::Object::new_name("None"));
  if (style == "Fly" && request.fly_scale != 1.0f) trans.set("SS", cos::Object(static_cast<double>(request.fly_scale)));
  if (style == "Fly" && request.opaque) trans.set("B", cos::Object(true));
  return trans;
}

Result<void> set_page_transitions(cos::Document& document, std::span<const std::uint64_t> indices,
                                  const TransitionSpec& request) {
  if (auto ok = check(request); !ok) return ok;
  auto pages = page_tree_walk(document);
  if (!pages) return std::unexpected(pages.error());
  if (auto ok = check_page_indices(*pages, indices); !ok) return ok;
  std::optional<cos::Dictionary> trans;
  if (request.style) trans = transition_dictionary(request);

  for (std::uint64_t index : indices) {
    cos::ObjectId id = (*pages)[index].id;
    cos::Object object = document.get_object(id.number)->clone();
    cos::Dictionary* dict = dictionary_of(object);
    if (!dict) return std::unexpected(Error::not_a_dictionary(id));
    if (trans)
      dict->set("Trans", cos::Object(trans->clone()));
    else
      dict->remove("Trans");
    if (request.display_time)
      dict->set("Dur", cos::Object(static_cast<double>(*request.display_time)));
    else
      dict->remove("Dur");
    document.set_object(id.number, id.generation, std::move(object));
  }
  return {};
}

}  // namespace quill::organize
