#include "command_line.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>

namespace quill::app {

CommandLine parse_command_line(std::span<const std::string> args) {
  CommandLine line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--version") {
      line.version = true;
      return line;
    }
    if (arg == "--control") {
      if (i + 1 < args.size()) line.control_file = args[++i];
      continue;
    }
    if (arg == "--new-window") {
      line.new_window = true;
      continue;
    }
    if (arg == "--create-images") {
      line.create_images = true;
      continue;
    }
    if (arg.size() >= 2 && arg.starts_with("--")) {
      std::string_view name = arg;
      while (name.starts_with("--")) name.remove_prefix(2);
      std::string value = i + 1 < args.size() ? args[++i] : std::string();
      line.options.emplace_back(std::string(name), std::move(value));
      continue;
    }
    line.files.push_back(file_address_to_path(arg));
  }
  return line;
}

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > text.size()) return false;
    std::uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < n; ++k) {
      auto d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n;
  }
  return true;
}

}  // namespace

std::string file_address_to_path(const std::string& argument) {
  if (argument.size() < 7 || !argument.starts_with("file://")) return argument;
  std::string_view rest = std::string_view(argument).substr(7);
  if (rest.size() > 8 && rest.starts_with("localhost")) rest.remove_prefix(9);
  if (rest.empty() || rest.front() != '/') return argument;
  if (rest.size() > 2 && rest[2] == ':') rest.remove_prefix(1);
  std::string decoded;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '%' && i + 2 < rest.size() && hex_value(rest[i + 1]) >= 0 && hex_value(rest[i + 2]) >= 0) {
      decoded.push_back(static_cast<char>(hex_value(rest[i + 1]) * 16 + hex_value(rest[i + 2])));
      i += 2;
    } else {
      decoded.push_back(rest[i]);
    }
  }
  return valid_utf8(decoded) ? decoded : argument;
}

bool is_existing_regular_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<std::string> rejoin_split_paths(const std::vector<std::string>& files,
                                            const std::function<bool(const std::string&)>& is_regular_file) {
  std::vector<std::string> out;
  const std::size_t n = files.size();
  std::size_t i = 0;
  while (i < n) {
    if (is_regular_file(files[i])) {
      out.push_back(files[i++]);
      continue;
    }
    bool joined = false;
    if (i + 1 < n) {
      for (std::size_t k = std::min(i + kMaxJoinedArguments, n); k >= i + 2; --k) {
        std::string candidate = files[i];
        for (std::size_t j = i + 1; j < k; ++j) candidate += " " + files[j];
        if (is_regular_file(candidate)) {
          out.push_back(std::move(candidate));
          i = k;
          joined = true;
          break;
        }
      }
    }
    if (!joined) out.push_back(files[i++]);
  }
  return out;
}

std::string make_absolute(const std::string& path) {
  std::error_code ec;
  auto absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute.string();
}

bool may_hand_off(const CommandLine& line) {
  return !line.files.empty() && !line.new_window && line.options.empty() && !line.control_file &&
         !line.create_images;
}

RendererChoice renderer_choice(const std::optional<std::string>& variable) {
  if (!variable || !valid_utf8(*variable)) return RendererChoice::Automatic;
  std::string lower = *variable;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (lower == "gl" || lower == kOpenGlRendererWord) return RendererChoice::OpenGlOnly;
  if (lower == kGpuRendererWord) return RendererChoice::GpuOnly;
  return RendererChoice::Automatic;
}

}  // namespace quill::app
