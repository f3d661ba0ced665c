#include "sign/signing_utilities.hpp"

#include "cos/utf8.hpp"
#include "fonts/typed_signature.hpp"
#include "sign/cms.hpp"
#include "sign/signer_certificate.hpp"

namespace quill::sign {

std::vector<std::string> wrap_inter_lines(std::string_view text, double font_size, double max_width) {
  std::string normalised;
  normalised.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    normalised.push_back(text[i] == '\r' ? '\n' : text[i]);
  }
  const double space = fonts::inter_text_width(" ", font_size);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const auto end = normalised.find('\n', start);
    const std::string_view paragraph =
        std::string_view(normalised).substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string line;
    double width = 0;
    auto emit_if_visible = [&] {
      if (line.find_first_not_of(" \t") != std::string::npos) lines.push_back(line);
      line.clear();
      width = 0;
    };
    std::size_t word_start = 0;
    for (;;) {
      const auto word_end = paragraph.find(' ', word_start);
      const std::string_view word = paragraph.substr(
          word_start, word_end == std::string_view::npos ? std::string_view::npos : word_end - word_start);
      const double word_width = fonts::inter_text_width(word, font_size);
      const double candidate = line.empty() ? word_width : width + space + word_width;
      if (candidate <= max_width) {
        if (!line.empty()) line.push_back(' ');
        line.append(word);
        width = candidate;
      } else {
        emit_if_visible();
        std::size_t pos = 0;
        while (pos < word.size()) {
          const std::size_t before = pos;
          cos::utf8::next(word, pos);
          const std::string_view ch = word.substr(before, pos - before);
          const double ch_width = fonts::inter_text_width(ch, font_size);
          if (!line.empty() && width + ch_width > max_width) {
            lines.push_back(line);
            line.clear();
            width = 0;
          }
          line.append(ch);
          width += ch_width;
        }
      }
      if (word_end == std::string_view::npos) break;
      word_start = word_end + 1;
    }
    lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

cos::Dictionary image_xobject_dictionary(std::uint32_t width, std::uint32_t height, std::string_view color_space) {
  cos::Dictionary d;
  d.set("Type", cos::Object::new_name("XObject"));
  d.set("Subtype", cos::Object::new_name("Image"));
  d.set("Width", cos::Object(std::int64_t{width}));
  d.set("Height", cos::Object(std::int64_t{height}));
  d.set("ColorSpace", cos::Object::new_name(color_space));
  d.set("BitsPerComponent", cos::Object(8));
  return d;
}

std::optional<Certificate> signer_certificate(ByteView cms_contents) {
  auto signed_data = read_cms_signed_data(cms_contents);
  if (!signed_data) return std::nullopt;
  const Certificate* found = find_signer_certificate(*signed_data);
  if (!found) return std::nullopt;
  return *found;
}

std::string key_group_phrase(KeyGroup group) {
  switch (group) {
    case KeyGroup::Rsa: return "an RSA";
    case KeyGroup::Ecdsa: return "an ECDSA";
    case KeyGroup::Ecdh: return "a Ecdh";
  }
  return {};
}

}  // namespace quill::sign
