#include "forms/field_events.hpp"

#include <cos/utf8.hpp>

#include "forms/limits.hpp"
#include "forms/unicode.hpp"
#include "read_helpers.hpp"

namespace quill::forms {

std::optional<std::string> action_script(const cos::Document& document, const cos::Object& action,
                                         StreamTextMemo* memo) {
  const auto resolved = detail::resolve(document, action);
  const auto* dict = detail::dict_of(*resolved);
  if (!dict) return std::nullopt;
  const auto* js = dict->get("JS");
  if (!js) return std::nullopt;
  const auto script = detail::resolve(document, *js);
  if (const auto* s = script->as_string()) return cos::decode_text_string(s->bytes);
  if (const auto* stream = script->as_stream()) {
    // One byte past the script-source limit: a longer script is kept as too
    // long for the script host instead of being cut to a shorter one.
    constexpr std::uint64_t limit = limits::script_source_limit + 1;
    if (const auto id = js->as_reference(); id && memo) {
      const auto& bytes = memo->decoded(*id, *stream, limit);
      if (!bytes) return std::nullopt;
      return cos::utf8::lossy(*bytes);
    }
    auto bytes = stream->decode_lenient(limit);
    if (!bytes) return std::nullopt;
    return cos::utf8::lossy(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  }
  return std::nullopt;
}

FieldEvents read_field_events(const cos::Document& document, const cos::Dictionary& additional_actions,
                              StreamTextMemo* memo) {
  FieldEvents events;
  auto script_of = [&](std::string_view key) -> std::optional<std::string> {
    const auto* action = additional_actions.get(key);
    if (!action) return std::nullopt;
    return action_script(document, *action, memo);
  };
  auto blank = [](const std::string& s) { return unicode::trim(s).empty(); };

  if (auto f = script_of("F")) {
    if (auto format = af_format_builtins(*f)) {
      events.format = std::move(*format);
    } else if (!blank(*f)) {
      events.unrecognised_events.push_back("format");
      events.format_script = std::move(*f);
    }
  }
  if (events.format.is_none()) {
    if (auto k = script_of("K")) {
      if (auto format = af_format_builtins(*k)) {
        if (std::holds_alternative<FieldFormat::Mask>(format->value)) events.format = std::move(*format);
      } else if (!blank(*k)) {
        events.unrecognised_events.push_back("keystroke");
        events.keystroke_script = std::move(*k);
      }
    }
  }
  if (auto v = script_of("V")) {
    if (auto range = recognise_range_validation(*v)) {
      events.validate = *range;
    } else if (!blank(*v)) {
      events.unrecognised_events.push_back("validate");
      events.validate_script = std::move(*v);
    }
  }
  if (auto c = script_of("C")) {
    if (auto calculation = recognise_calculation(*c)) {
      events.calculate = std::move(*calculation);
    } else if (!blank(*c)) {
      events.unrecognised_events.push_back("calculate");
      events.calculate_script = std::move(*c);
    }
  }
  return events;
}

}  // namespace quill::forms
