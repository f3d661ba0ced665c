#include "organize/xmp_text.hpp"

#include <cos/text_helpers.hpp>
#include <cos/utf8.hpp>

#include <fmt/format.h>

#include "white_space.hpp"

namespace quill::organize {
namespace {

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  for (std::size_t at; (at = text.find(from, pos)) != std::string::npos; pos = at + from.size()) {
    out.append(text, pos, at - pos);
    out.append(to);
  }
  out.append(text, pos);
  text = std::move(out);
}

bool dropped_in_xml(char32_t c) {
  return c <= 0x08 || c == 0x0B || c == 0x0C || (c >= 0x0E && c <= 0x1F) || (c >= 0x7F && c <= 0x9F) ||
         c == 0xFFFE || c == 0xFFFF;
}

// The character that ends just before `at`, or none at the start.
std::optional<char32_t> char_before(std::string_view text, std::size_t at) {
  if (at == 0) return std::nullopt;
  std::size_t begin = at - 1;
  while (begin > 0 && at - begin < 4 && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80) --begin;
  std::size_t pos = begin;
  char32_t c = cos::utf8::next(text, pos);
  if (pos != at) return static_cast<char32_t>(static_cast<unsigned char>(text[at - 1]));
  return c;
}

bool white_space_at(std::string_view text, std::size_t at) {
  if (at >= text.size()) return false;
  return detail::is_white_space(cos::utf8::next(text, at));
}

std::size_t skip_white_space(std::string_view text, std::size_t at) {
  while (at < text.size()) {
    std::size_t next = at;
    if (!detail::is_white_space(cos::utf8::next(text, next))) break;
    at = next;
  }
  return at;
}

std::string element_of(std::string_view name, XmpValueForm form, std::string_view escaped) {
  switch (form) {
    case XmpValueForm::LanguageAlternative:
      return fmt::format("<{0}><rdf:Alt><rdf:li xml:lang=\"x-default\">{1}</rdf:li></rdf:Alt></{0}>", name, escaped);
    case XmpValueForm::OrderedArray:
      return fmt::format("<{0}><rdf:Seq><rdf:li>{1}</rdf:li></rdf:Seq></{0}>", name, escaped);
    case XmpValueForm::Simple:
      break;
  }
  return fmt::format("<{0}>{1}</{0}>", name, escaped);
}

// [start, end) of the first element of that name, when it is complete.
std::optional<std::pair<std::size_t, std::size_t>> find_element(std::string_view packet, std::string_view name) {
  const std::string open = fmt::format("<{}", name);
  std::size_t from = 0;
  std::size_t start = std::string_view::npos;
  for (std::size_t at; (at = packet.find(open, from)) != std::string_view::npos; from = at + 1) {
    const std::size_t after = at + open.size();
    if (after >= packet.size()) continue;
    if (packet[after] == '/' || packet[after] == '>' || white_space_at(packet, after)) {
      start = at;
      break;
    }
  }
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t gt = packet.find('>', start + open.size());
  if (gt == std::string_view::npos) return std::nullopt;
  if (packet[gt - 1] == '/') return std::pair{start, gt + 1};
  const std::string close = fmt::format("</{}>", name);
  const std::size_t end = packet.find(close, gt);
  if (end == std::string_view::npos) return std::nullopt;
  return std::pair{start, end + close.size()};
}

}  // namespace

std::string xml_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  cos::utf8::for_each_char(text, [&](char32_t c) {
    if (dropped_in_xml(c)) return;
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: cos::utf8::append(out, c);
    }
  });
  return out;
}

std::string xml_unescape(std::string_view text) {
  std::string out(text);
  replace_all(out, "&lt;", "<");
  replace_all(out, "&gt;", ">");
  replace_all(out, "&quot;", "\"");
  replace_all(out, "&apos;", "'");
  replace_all(out, "&amp;", "&");
  return out;
}

std::optional<XmpAttributeSpan> xmp_find_attribute(std::string_view packet, std::string_view name) {
  if (name.empty()) return std::nullopt;
  for (std::size_t p, from = 0; (p = packet.find(name, from)) != std::string_view::npos; from = p + 1) {
    auto before = char_before(packet, p);
    if (!before || !detail::is_white_space(*before)) continue;
    const std::size_t lt = packet.rfind('<', p - 1);
    if (lt == std::string_view::npos) continue;
    const std::size_t gt = packet.rfind('>', p - 1);
    if (gt != std::string_view::npos && gt > lt) continue;
    std::size_t at = skip_white_space(packet, p + name.size());
    if (at >= packet.size() || packet[at] != '=') continue;
    at = skip_white_space(packet, at + 1);
    if (at >= packet.size() || (packet[at] != '"' && packet[at] != '\'')) continue;
    const char quote = packet[at];
    const auto close = rt::find_char(packet.substr(at + 1), static_cast<char32_t>(quote));
    if (!close) return std::nullopt;
    XmpAttributeSpan span;
    span.start = rt::trim_end_len(packet.substr(0, p));
    span.value_start = at + 1;
    span.value_end = at + 1 + *close;
    span.quote = quote;
    return span;
  }
  return std::nullopt;
}

std::optional<std::string> xmp_insert_description(std::string_view packet, std::string_view name,
                                                  std::string_view name_space, std::string_view element) {
  const std::string_view prefix = name.substr(0, name.find(':'));
  const std::size_t rdf_end = packet.rfind("</rdf:RDF>");
  if (rdf_end == std::string_view::npos) return std::nullopt;
  std::string about;
  if (auto span = xmp_find_attribute(packet, "rdf:about"))
    about = rt::replace_char(packet.substr(span->value_start, span->value_end - span->value_start), '"', "&quot;");
  std::string out(packet.substr(0, rdf_end));
  out += fmt::format("<rdf:Description rdf:about=\"{}\" xmlns:{}=\"{}\">{}</rdf:Description>\n", about, prefix,
                     name_space, element);
  out.append(packet.substr(rdf_end));
  return out;
}

std::optional<std::string> xmp_set_property(std::string_view packet, std::string_view name,
                                            std::string_view name_space, XmpValueForm form,
                                            std::optional<std::string_view> value) {
  if (value && value->empty()) value.reset();
  std::string element;
  if (value) element = element_of(name, form, xml_escape(*value));

  if (auto found = find_element(packet, name)) {
    std::string out(packet.substr(0, found->first));
    out += element;
    out.append(packet.substr(found->second));
    return out;
  }

  auto span = xmp_find_attribute(packet, name);
  if (!span) {
    if (!value) return std::nullopt;
    return xmp_insert_description(packet, name, name_space, element);
  }
  if (value && form == XmpValueForm::Simple) {
    std::string escaped = xml_escape(*value);
    if (span->quote == '\'') escaped = rt::replace_char(escaped, '\'', "&apos;");
    std::string out(packet.substr(0, span->value_start));
    out += escaped;
    out.append(packet.substr(span->value_end));
    return out;
  }
  std::string cut(packet.substr(0, span->start));
  cut.append(packet.substr(span->value_end + 1));
  if (!value) return cut;
  return xmp_insert_description(cut, name, name_space, element);
}

std::optional<std::string> xmp_get_property(std::string_view packet, std::string_view name) {
  for (char quote : {'"', '\''}) {
    const std::string key = fmt::format("{}={}", name, quote);
    const std::size_t at = packet.find(key);
    if (at == std::string_view::npos) continue;
    const std::size_t begin = at + key.size();
    const std::size_t end = packet.find(quote, begin);
    if (end == std::string_view::npos) return std::nullopt;
    std::string text = xml_unescape(packet.substr(begin, end - begin));
    if (text.empty()) return std::nullopt;
    return text;
  }
  const std::string open = fmt::format("<{}>", name);
  const std::size_t at = packet.find(open);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t begin = at + open.size();
  const std::size_t end = packet.find(fmt::format("</{}>", name), begin);
  if (end == std::string_view::npos) return std::nullopt;
  std::string text = xml_unescape(detail::trim_white_space(packet.substr(begin, end - begin)));
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace quill::organize
