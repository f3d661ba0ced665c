#include "forms/field_events.hpp"

#include <cos/utf8.hpp>
#include <filters/error.hpp>

#include "forms/limits.hpp"
#include "forms/unicode.hpp"
#include "read_helpers.hpp"

namespace quill::forms {

namespace {

// One byte past the script-source limit: a longer script is kept as too long
// for the script host, never cut to a shorter one that it would run.
constexpr std::uint64_t script_read_limit = limits::script_source_limit + 1;
// Script texts sit in the build's memo beside decoded value bytes.
constexpr std::uint64_t script_memo_tag = ~std::uint64_t{0};

// A script stream that decodes past the read limit. Its unfiltered bytes are
// kept up to the limit; a filtered one is not decoded further (it may be a
// decompression bomb) and stands as a placeholder of that length. Either way
// it is recognised as nothing and the script host refuses it by its length.
std::optional<std::string> too_long_script(const cos::Stream& stream) {
  const auto raw = stream.data.bytes();
  if (stream.filter_chain().empty()) {
    if (raw.size() < script_read_limit) return std::nullopt;
    return cos::utf8::lossy(std::string_view(reinterpret_cast<const char*>(raw.data()), script_read_limit));
  }
  const auto probe = stream.decode_lenient(script_read_limit);
  const std::string limit_text =
      filters::Error{filters::LimitExceeded{script_read_limit}}.message();
  if (probe || probe.error().message().find(limit_text) == std::string::npos) return std::nullopt;
  std::string placeholder = "/* script longer than the script-source limit */";
  placeholder.resize(script_read_limit, ' ');
  return placeholder;
}

}  // namespace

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
    auto read = [&]() -> std::optional<std::string> {
      if (auto bytes = stream->decode_lenient(script_read_limit))
        return cos::utf8::lossy(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
      return too_long_script(*stream);
    };
    const auto id = js->as_reference();
    if (id && memo) return memo->remembered(*id, script_memo_tag, read);
    return read();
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
  // A script past the source limit was read cut: it is never recognised.
  auto too_long = [](const std::string& s) { return s.size() > limits::script_source_limit; };

  if (auto f = script_of("F")) {
    if (auto format = too_long(*f) ? std::nullopt : af_format_builtins(*f)) {
      events.format = std::move(*format);
    } else if (!blank(*f)) {
      events.unrecognised_events.push_back("format");
      events.format_script = std::move(*f);
    }
  }
  if (events.format.is_none()) {
    if (auto k = script_of("K")) {
      if (auto format = too_long(*k) ? std::nullopt : af_format_builtins(*k)) {
        if (std::holds_alternative<FieldFormat::Mask>(format->value)) events.format = std::move(*format);
      } else if (!blank(*k)) {
        events.unrecognised_events.push_back("keystroke");
        events.keystroke_script = std::move(*k);
      }
    }
  }
  if (auto v = script_of("V")) {
    if (auto range = too_long(*v) ? std::nullopt : recognise_range_validation(*v)) {
      events.validate = *range;
    } else if (!blank(*v)) {
      events.unrecognised_events.push_back("validate");
      events.validate_script = std::move(*v);
    }
  }
  if (auto c = script_of("C")) {
    if (auto calculation = too_long(*c) ? std::nullopt : recognise_calculation(*c)) {
      events.calculate = std::move(*calculation);
    } else if (!blank(*c)) {
      events.unrecognised_events.push_back("calculate");
      events.calculate_script = std::move(*c);
    }
  }
  return events;
}

}  // namespace quill::forms
