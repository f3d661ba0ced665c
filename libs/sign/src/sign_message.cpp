#include "sign/sign_message.hpp"

namespace quill::sign {

namespace {

std::string replace_first(std::string t, std::string_view value) {
  const auto at = t.find("{}");
  if (at != std::string::npos) t.replace(at, 2, value);
  return t;
}

}  // namespace

std::string untranslated_lookup(std::string_view sentence) { return std::string(sentence); }

std::string render_message(const SignMessage& message, const MessageLookup& lookup) {
  const std::string t = lookup(message.template_);
  const auto& a = message.arguments;
  if (const auto* w = std::get_if<SignMessage::Wordings>(&a)) {
    std::string joined;
    for (std::size_t i = 0; i < w->items.size(); ++i) {
      if (i) joined += ", ";
      joined += lookup(w->items[i]);
    }
    return replace_first(t, joined);
  }
  if (const auto* s = std::get_if<SignMessage::Text>(&a)) return replace_first(t, s->value);
  if (const auto* s = std::get_if<SignMessage::StaticText>(&a)) return replace_first(t, s->value);
  if (const auto* two = std::get_if<SignMessage::TwoTexts>(&a)) {
    const auto first = t.find("{}");
    const auto second = first == std::string::npos ? first : t.find("{}", first + 2);
    if (second == std::string::npos) return t;
    return t.substr(0, first) + two->first + t.substr(first + 2, second - first - 2) + two->second +
           t.substr(second + 2);
  }
  return t;
}

SignMessage SignMessage::plain(std::string_view sentence) { return with_arguments(sentence, NoArguments{}); }

SignMessage SignMessage::with_arguments(std::string_view sentence, Arguments arguments) {
  SignMessage m{std::string(), std::move(arguments), sentence};
  m.text = render_message(m, untranslated_lookup);
  return m;
}

}  // namespace quill::sign
