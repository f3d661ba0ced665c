#include "render/info_entries.hpp"

#include <array>

#include "render/inspection_values.hpp"
#include "text/text_trim.hpp"
#include "text/unicode_text.hpp"

namespace quill::render {

std::vector<std::pair<std::string, std::string>> custom_info_entries(const ObjectSource& source,
                                                                     const cos::Dictionary& info,
                                                                     std::size_t max_entries) {
  static constexpr std::array<std::string_view, 9> standard = {
      "Title", "Author", "Subject", "Keywords", "Creator", "Producer", "CreationDate", "ModDate", "Trapped"};
  std::vector<std::pair<std::string, std::string>> out;
  for (const cos::DictEntry& entry : info.entries()) {
    if (out.size() >= max_entries) break;
    bool skip = false;
    for (std::string_view key : standard) skip = skip || entry.key == key;
    if (skip) continue;
    const cos::String* string = resolve_or_self(source, entry.value).as_string();
    if (string == nullptr) continue;
    std::string value =
        trim_text(decode_text_bytes(string->bytes), [](char32_t c) { return c == 0 || unicode::is_white_space(c); });
    if (value.empty()) continue;
    out.emplace_back(lossy_utf8(entry.key), std::move(value));
  }
  return out;
}

std::string display_pdf_date(std::string_view text) {
  std::string_view rest = text;
  while (rest.starts_with("D:")) rest.remove_prefix(2);
  if (rest.size() < 12) return std::string(text);
  for (std::size_t i = 0; i < 12; ++i) {
    if (rest[i] < '0' || rest[i] > '9') return std::string(text);
  }
  std::string out;
  out.reserve(16);
  out.append(rest.substr(0, 4)).append("-").append(rest.substr(4, 2)).append("-").append(rest.substr(6, 2));
  out.append(" ").append(rest.substr(8, 2)).append(":").append(rest.substr(10, 2));
  return out;
}

namespace {

bool xml_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The local name of a tag's text (after the "/" of an end tag).
std::string_view local_name(std::string_view tag) {
  std::size_t end = 0;
  while (end < tag.size() && !xml_space(tag[end]) && tag[end] != '/') ++end;
  std::string_view name = tag.substr(0, end);
  if (auto colon = name.rfind(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
  return name;
}

// The content of the first top-level element named `wanted` in `region`.
std::optional<std::string_view> top_level_content(std::string_view region, std::string_view wanted) {
  std::vector<std::string_view> open;
  std::optional<std::size_t> content_start;
  std::size_t at = 0;
  for (;;) {
    const std::size_t lt = region.find('<', at);
    if (lt == std::string_view::npos) return std::nullopt;
    const std::string_view rest = region.substr(lt);
    auto skip_to = [&](std::string_view terminator, std::size_t from) -> bool {
      const std::size_t end = region.find(terminator, from);
      if (end == std::string_view::npos) return false;
      at = end + terminator.size();
      return true;
    };
    if (rest.starts_with("<!--")) {
      if (!skip_to("-->", lt + 4)) return std::nullopt;
      continue;
    }
    if (rest.starts_with("<![CDATA[")) {
      if (!skip_to("]]>", lt + 9)) return std::nullopt;
      continue;
    }
    if (rest.starts_with("<?") || rest.starts_with("<!")) {
      if (!skip_to(">", lt + 2)) return std::nullopt;
      continue;
    }
    const std::size_t gt = region.find('>', lt + 1);
    if (gt == std::string_view::npos) return std::nullopt;
    const std::string_view tag = region.substr(lt + 1, gt - lt - 1);
    at = gt + 1;
    if (tag.starts_with("/")) {
      const std::string_view name = local_name(tag.substr(1));
      if (open.empty() || open.back() != name) return std::nullopt;
      open.pop_back();
      if (open.empty() && content_start) return region.substr(*content_start, lt - *content_start);
    } else if (tag.ends_with("/")) {
      if (open.empty() && local_name(tag) == wanted) return std::nullopt;
    } else {
      const std::string_view name = local_name(tag);
      if (open.empty() && name == wanted) content_start = gt + 1;
      open.push_back(name);
    }
  }
}

}  // namespace

std::optional<std::string> xml_element_text(std::string_view xml, std::span<const std::string_view> path) {
  std::string_view region = xml;
  for (std::string_view name : path) {
    auto content = top_level_content(region, name);
    if (!content) return std::nullopt;
    region = *content;
  }
  std::string text = trim_text(region, unicode::is_white_space);
  if (text.empty() || text.find('<') != std::string::npos) return std::nullopt;
  return text;
}

}  // namespace quill::render
