#include "forms/error.hpp"

#include <fmt/format.h>

#include <cos/utf8.hpp>

namespace quill::forms {

std::string quoted(std::string_view text) {
  std::string out = "\"";
  cos::utf8::for_each_char(text, [&](char32_t c) {
    switch (c) {
      case U'"': out += "\\\""; return;
      case U'\\': out += "\\\\"; return;
      case U'\t': out += "\\t"; return;
      case U'\r': out += "\\r"; return;
      case U'\n': out += "\\n"; return;
      case U'\0': out += "\\0"; return;
      default: break;
    }
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
      out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
      return;
    }
    cos::utf8::append(out, c);
  });
  out += '"';
  return out;
}

std::string Error::message() const {
  struct Visitor {
    std::string operator()(const Cos& e) const { return e.error.message(); }
    std::string operator()(const NoFormFields&) const { return "the document has no form fields"; }
    std::string operator()(const NoSuchField& e) const { return "there is no field named " + quoted(e.name); }
    std::string operator()(const ReadOnly& e) const { return quoted(e.name) + " is read-only"; }
    std::string operator()(const Other& e) const { return e.text; }
  };
  return std::visit(Visitor{}, detail);
}

}  // namespace quill::forms
