#pragma once
// A finding of the signature library as a translatable sentence: the English
// template (also the catalogue key), its arguments, and the English text
// rendered when the message was made. The interface renders it again in the
// user's language with its own lookup.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace quill::sign {

struct SignMessage {
  struct NoArguments {
    bool operator==(const NoArguments&) const = default;
  };
  // Wordings of the library's lists, each translated when rendered.
  struct Wordings {
    std::vector<std::string_view> items;
    bool operator==(const Wordings&) const = default;
  };
  // Never translated.
  struct Text {
    std::string value;
    bool operator==(const Text&) const = default;
  };
  struct StaticText {
    std::string_view value;
    bool operator==(const StaticText&) const = default;
  };
  struct TwoTexts {
    std::string first;
    std::string second;
    bool operator==(const TwoTexts&) const = default;
  };
  using Arguments = std::variant<NoArguments, Wordings, Text, StaticText, TwoTexts>;

  std::string text;            // English rendering
  Arguments arguments;
  std::string_view template_;  // a static sentence of the wording list

  static SignMessage plain(std::string_view sentence);
  static SignMessage with_arguments(std::string_view sentence, Arguments arguments);

  bool operator==(const SignMessage&) const = default;
};

// Takes a template, gives its translation or the template itself.
using MessageLookup = std::function<std::string(std::string_view)>;

std::string untranslated_lookup(std::string_view sentence);
std::string render_message(const SignMessage& message, const MessageLookup& lookup);

}  // namespace quill::sign
