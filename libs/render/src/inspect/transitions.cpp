#include "render/transitions.hpp"

#include <cmath>

#include "render/inspection_values.hpp"

namespace quill::render {
namespace {

std::optional<float> resolved_number(const ObjectSource& source, const cos::Dictionary& dict, std::string_view key) {
  const cos::Object* value = dict.get(key);
  if (value == nullptr) return std::nullopt;
  auto number = number_value(resolve_or_self(source, *value));
  if (!number || !std::isfinite(*number)) return std::nullopt;
  return number;
}

TransitionStyle style_of(const std::optional<std::string>& name) {
  if (!name) return TransitionStyle::R;
  static constexpr std::pair<std::string_view, TransitionStyle> styles[] = {
      {"Split", TransitionStyle::Split},       {"Blinds", TransitionStyle::Blinds}, {"Box", TransitionStyle::Box},
      {"Wipe", TransitionStyle::Wipe},         {"Dissolve", TransitionStyle::Dissolve},
      {"Glitter", TransitionStyle::Glitter},   {"Fly", TransitionStyle::Fly},       {"Push", TransitionStyle::Push},
      {"Cover", TransitionStyle::Cover},       {"Uncover", TransitionStyle::Uncover},
      {"Fade", TransitionStyle::Fade},
  };
  for (const auto& [text, style] : styles) {
    if (*name == text) return style;
  }
  return TransitionStyle::R;
}

}  // namespace

void collect_transitions(const InspectContext& context, DocumentInspection& report) {
  const ObjectSource& source = context.source;
  for (std::uint64_t page = 0; page < context.page_ids.size(); ++page) {
    auto dict = source.get_dictionary(context.page_ids[page]);
    if (!dict) continue;
    std::optional<float> duration = resolved_number(source, **dict, "Dur");
    if (duration && *duration < 0) duration.reset();
    if (duration) *duration += 0.0f;  // -0 counts as 0

    PageTransition entry;
    entry.page = page;
    entry.duration = duration;
    const cos::Object* trans_entry = (*dict)->get("Trans");
    const cos::Dictionary* trans =
        trans_entry != nullptr ? resolve_or_self(source, *trans_entry).as_dictionary() : nullptr;
    if (trans == nullptr) {
      if (!duration) continue;
      entry.direction = 0;
      report.transitions.push_back(entry);
      continue;
    }
    entry.style = style_of(name_value(source, *trans, "S"));
    if (auto d = resolved_number(source, *trans, "D"); d && *d >= 0) entry.transition_duration = *d;
    entry.horizontal = name_value(source, *trans, "Dm") != "V";
    entry.inward = name_value(source, *trans, "M") != "O";
    entry.direction = 0;
    if (const cos::Object* di = trans->get("Di")) {
      const cos::Object& value = resolve_or_self(source, *di);
      if (value.is_name("None")) {
        entry.direction.reset();
      } else if (auto angle = value.as_integer(); angle && (*angle == 90 || *angle == 180 || *angle == 270 || *angle == 315)) {
        entry.direction = static_cast<std::uint16_t>(*angle);
      }
    }
    if (auto ss = resolved_number(source, *trans, "SS"); ss && *ss > 0) entry.scale = *ss;
    if (const cos::Object* b = trans->get("B")) entry.opaque = entry_bool(source, *b).value_or(false);
    report.transitions.push_back(entry);
  }
}

}  // namespace quill::render
