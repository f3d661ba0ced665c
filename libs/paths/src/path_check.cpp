#include "paths/path_check.hpp"

#include <cos/utf8.hpp>

#include <algorithm>
#include <array>
#include <filesystem>

#include "paths/limits.hpp"

namespace quill::paths {

namespace {

using Kind = PathPrefix::Kind;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool forbidden(char32_t c) {
  return c <= 0x1F || (c >= 0x7F && c <= 0x9F) || c == 0x2215 || c == 0x29F5 || c == 0xFF0F || c == 0xFF3C;
}

// Decodes UTF-8; none when a sequence is malformed.
std::optional<std::u32string> decode(std::string_view text) {
  std::u32string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    char32_t c = cos::utf8::next(text, pos);
    if (c == cos::utf8::replacement && text.substr(start, 3) != "\xEF\xBF\xBD") return std::nullopt;
    out.push_back(c);
  }
  return out;
}

bool has_forbidden(std::string_view text) {
  auto chars = decode(text);
  return !chars || std::any_of(chars->begin(), chars->end(), forbidden);
}

// Windows-1252 bytes 0x80 to 0x9F; the five the code page leaves undefined
// stay C1 characters.
constexpr std::array<char32_t, 32> kCp1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  c = lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool escape_at(std::string_view text, std::size_t i) {
  return i + 2 < text.size() && text[i] == '%' && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (!escape_at(text, i)) {
      out.push_back(text[i++]);
      continue;
    }
    std::string run;
    while (escape_at(text, i)) {
      run.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 3;
    }
    if (decode(run)) {
      out += run;
    } else {
      for (unsigned char b : run) {
        char32_t c = b < 0x80 ? b : b < 0xA0 ? kCp1252High[b - 0x80] : b;
        cos::utf8::append(out, c);
      }
    }
  }
  return out;
}

bool only_dots_and_spaces(std::string_view piece) {
  return std::all_of(piece.begin(), piece.end(), [](char c) { return c == '.' || c == ' '; });
}

std::expected<void, PathCheckError> check_piece(std::string_view piece) {
  if (is_reserved_device_name(piece)) return std::unexpected(PathCheckError::Device);
  if (piece == "." || piece == "..") return {};
  if (only_dots_and_spaces(piece)) return std::unexpected(PathCheckError::Invalid);
  if (piece.find(':') != std::string_view::npos) return std::unexpected(PathCheckError::Invalid);
  return {};
}

std::expected<std::vector<std::string>, PathCheckError> plain_components(std::string_view text, bool checks) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i <= text.size()) {
    std::size_t end = i;
    while (end < text.size() && !is_separator(text[end])) ++end;
    std::string_view piece = text.substr(i, end - i);
    if (!piece.empty()) {
      if (checks)
        if (auto ok = check_piece(piece); !ok) return std::unexpected(ok.error());
      out.emplace_back(piece);
    }
    i = end + 1;
  }
  return out;
}

std::expected<std::vector<std::string>, PathCheckError> verbatim_components(std::string_view text, bool checks) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (true) {
    std::size_t end = text.find('\\', i);
    const bool last = end == std::string_view::npos;
    std::string_view piece = text.substr(i, last ? std::string_view::npos : end - i);
    if (piece.empty()) {
      if (!last) return std::unexpected(PathCheckError::Invalid);
    } else {
      if (piece == "." || piece == "..") return std::unexpected(PathCheckError::Invalid);
      if (piece.find('/') != std::string_view::npos) return std::unexpected(PathCheckError::Invalid);
      if (checks) {
        if (is_reserved_device_name(piece)) return std::unexpected(PathCheckError::Device);
        if (only_dots_and_spaces(piece) || piece.find(':') != std::string_view::npos)
          return std::unexpected(PathCheckError::Invalid);
      }
      out.emplace_back(piece);
    }
    if (last) break;
    i = end + 1;
  }
  return out;
}

std::expected<ParsedPath, PathCheckError> parse_unc(std::string_view text, bool verbatim, bool checks) {
  auto separator = [&](char c) { return verbatim ? c == '\\' : is_separator(c); };
  std::size_t server_end = 0;
  while (server_end < text.size() && !separator(text[server_end])) ++server_end;
  std::string_view server = text.substr(0, server_end);
  std::size_t share_start = std::min(server_end + 1, text.size());
  std::size_t share_end = share_start;
  while (share_end < text.size() && !separator(text[share_end])) ++share_end;
  std::string_view share = text.substr(share_start, share_end - share_start);
  if (server.empty() || share.empty()) return std::unexpected(PathCheckError::OtherComputer);
  std::string_view rest = share_end < text.size() ? text.substr(share_end + 1) : std::string_view();
  auto components = verbatim ? verbatim_components(rest, checks) : plain_components(rest, checks);
  if (!components) return std::unexpected(components.error());
  ParsedPath out;
  out.prefix.kind = Kind::Unc;
  out.prefix.server = server;
  out.prefix.share = share;
  out.prefix.verbatim = verbatim;
  out.components = std::move(*components);
  return out;
}

std::expected<ParsedPath, PathCheckError> with_components(PathPrefix prefix,
                                                          std::expected<std::vector<std::string>, PathCheckError> parts) {
  if (!parts) return std::unexpected(parts.error());
  return ParsedPath{std::move(prefix), std::move(*parts)};
}

PathPrefix prefix_of(Kind kind, char letter = 0) {
  PathPrefix p;
  p.kind = kind;
  p.letter = letter;
  return p;
}

std::string build(const ParsedPath& path) {
  std::string out;
  const PathPrefix& p = path.prefix;
  switch (p.kind) {
    case Kind::Relative: break;
    case Kind::RootRelative: out = "\\"; break;
    case Kind::DiskRelative: out = {p.letter, ':'}; break;
    case Kind::DiskAbsolute: out = {p.letter, ':', '\\'}; break;
    case Kind::VerbatimDisk: out = std::string("\\\\?\\") + p.letter + ":\\"; break;
    case Kind::Unc:
      out = (p.verbatim ? std::string("\\\\?\\UNC\\") : std::string("\\\\")) + p.server + "\\" + p.share + "\\";
      break;
  }
  for (std::size_t i = 0; i < path.components.size(); ++i) {
    if (i) out += '\\';
    out += path.components[i];
  }
  if (p.kind == Kind::Relative && path.components.empty()) out = ".";
  return out;
}

std::vector<std::string> without_last(std::vector<std::string> parts) {
  if (!parts.empty()) parts.pop_back();
  return parts;
}

std::vector<std::string> joined(std::vector<std::string> head, const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// The file-name scheme test shared by both forms: a first ":" at byte index
// 2 or later after an ASCII letter and only letters, digits, "+", "-", ".".
std::optional<std::string_view> address_scheme(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon < 2 || !is_letter(text[0])) return std::nullopt;
  for (std::size_t i = 1; i < colon; ++i) {
    const char c = text[i];
    if (!is_letter(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  return text.substr(0, colon);
}

// What a "file:" address names, before any further check; `posix` reads
// hosts and drives the POSIX way.
std::expected<std::string, PathCheckError> file_address_text(std::string_view link, bool posix) {
  std::string_view rest = link.substr(5);
  rest = rest.substr(0, rest.find_first_of("?#"));
  std::string text = percent_decode(rest);
  if (text.empty() || has_forbidden(text)) return std::unexpected(PathCheckError::Invalid);
  auto separator = [&](char c) { return posix ? c == '/' : is_separator(c); };
  if (text.size() >= 2 && separator(text[0]) && separator(text[1])) {
    std::size_t host_end = 2;
    while (host_end < text.size() && !separator(text[host_end])) ++host_end;
    const std::string host = text.substr(2, host_end - 2);
    const std::string after = text.substr(host_end);
    if (!posix && host.size() == 2 && is_letter(host[0]) && (host[1] == ':' || host[1] == '|'))
      return std::string{host[0], ':'} + after;
    if (iequals(host, "localhost")) {
      if (after.empty()) return std::unexpected(PathCheckError::Invalid);
      text = after;
    } else if (host.empty()) {
      if (after.empty()) return std::unexpected(PathCheckError::Invalid);
      text = after;
    } else {
      return std::unexpected(PathCheckError::OtherComputer);
    }
  }
  if (!posix && text.size() >= 3 && is_separator(text[0]) && is_letter(text[1]) && (text[2] == ':' || text[2] == '|') &&
      (text.size() == 3 || is_separator(text[3]))) {
    text.erase(0, 1);
    text[1] = ':';
  }
  return text;
}

}  // namespace

std::string_view message(PathCheckError error) {
  switch (error) {
    case PathCheckError::OtherComputer: return "the path is on another computer";
    case PathCheckError::Device: return "the path names a device, not a file";
    case PathCheckError::NotFilePath: return "the link is not a file path";
    case PathCheckError::Invalid: break;
  }
  return "the path is not valid";
}

bool is_reserved_device_name(std::string_view text) {
  text = text.substr(0, text.find_first_of(":."));
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  for (std::string_view name : {"aux", "con", "nul", "prn", "conin$", "conout$"})
    if (iequals(text, name)) return true;
  if (text.size() < 4 || !(iequals(text.substr(0, 3), "com") || iequals(text.substr(0, 3), "lpt"))) return false;
  std::string_view tail = text.substr(3);
  return (tail.size() == 1 && is_digit(tail[0])) || tail == "\u00B9" || tail == "\u00B2" || tail == "\u00B3";
}

std::expected<ParsedPath, PathCheckError> parse_windows_path(std::string_view text, bool checks) {
  if (text.size() >= 2 && is_separator(text[0]) && is_separator(text[1])) {
    std::string_view rest = text.substr(2);
    std::size_t first_end = 0;
    while (first_end < rest.size() && !is_separator(rest[first_end])) ++first_end;
    std::string_view first = rest.substr(0, first_end);
    if (first == "?" || first == ".") {
      if (text.starts_with("\\\\?\\")) {
        std::string_view after = text.substr(4);
        std::string_view head = after.substr(0, after.find('\\'));
        if (head.size() == 2 && is_letter(head[0]) && head[1] == ':' && after.size() > 2 && after[2] == '\\')
          return with_components(prefix_of(Kind::VerbatimDisk, head[0]), verbatim_components(after.substr(3), checks));
        if (iequals(head, "UNC") && after.size() > 3 && after[3] == '\\') return parse_unc(after.substr(4), true, checks);
        return std::unexpected(PathCheckError::Device);
      }
      std::string_view next = first_end < rest.size() ? rest.substr(first_end + 1) : std::string_view();
      std::size_t next_end = 0;
      while (next_end < next.size() && !is_separator(next[next_end])) ++next_end;
      if (iequals(next.substr(0, next_end), "UNC"))
        return parse_unc(next_end < next.size() ? next.substr(next_end + 1) : std::string_view(), false, checks);
      return std::unexpected(PathCheckError::Device);
    }
    return parse_unc(rest, false, checks);
  }
  if (!text.empty() && is_separator(text[0])) {
    std::string_view after = text.substr(1);
    if (after.starts_with("??") && (after.size() == 2 || is_separator(after[2])))
      return std::unexpected(PathCheckError::Device);
    return with_components(prefix_of(Kind::RootRelative), plain_components(after, checks));
  }
  if (text.size() >= 2 && is_letter(text[0]) && text[1] == ':') {
    if (text.size() == 2) return ParsedPath{prefix_of(Kind::DiskRelative, text[0]), {}};
    if (is_separator(text[2]))
      return with_components(prefix_of(Kind::DiskAbsolute, text[0]), plain_components(text.substr(3), checks));
    return with_components(prefix_of(Kind::DiskRelative, text[0]), plain_components(text.substr(2), checks));
  }
  return with_components(prefix_of(Kind::Relative), plain_components(text, checks));
}

std::expected<std::string, PathCheckError> resolve_file_link(std::string_view link,
                                                             std::optional<std::string_view> document_path) {
  if (link.empty() || has_forbidden(link)) return std::unexpected(PathCheckError::Invalid);
  std::string text(link);
  if (link.size() >= 5 && iequals(link.substr(0, 5), "file:")) {
    auto address = file_address_text(link, false);
    if (!address) return std::unexpected(address.error());
    text = std::move(*address);
  }
  if (auto scheme = address_scheme(text))
    return std::unexpected(is_reserved_device_name(*scheme) ? PathCheckError::Device : PathCheckError::NotFilePath);
  auto parsed = parse_windows_path(text, true);
  if (!parsed) return std::unexpected(parsed.error());
  ParsedPath path = std::move(*parsed);

  std::optional<ParsedPath> document;
  if (document_path) {
    if (!decode(*document_path)) {
      if (path.prefix.kind == Kind::Relative) {
        // Not text: joined with the platform's own path operations.
        std::filesystem::path out = std::filesystem::path(std::string(*document_path)).parent_path();
        for (const auto& part : path.components) {
          if (part == ".") continue;
          if (part == "..") {
            if (out.empty() || out == out.root_path()) return std::unexpected(PathCheckError::Invalid);
            out = out.parent_path();
            continue;
          }
          out /= part;
        }
        return out.string();
      }
    } else if (auto parsed_document = parse_windows_path(*document_path, false)) {
      document = std::move(*parsed_document);
    } else if (path.prefix.kind == Kind::Relative) {
      return std::unexpected(parsed_document.error());
    }
  }
  if (document) {
    const PathPrefix& d = document->prefix;
    switch (path.prefix.kind) {
      case Kind::Relative:
        path.prefix = d;
        path.components = joined(without_last(document->components), path.components);
        break;
      case Kind::RootRelative:
        if (d.kind == Kind::RootRelative || d.kind == Kind::DiskAbsolute || d.kind == Kind::VerbatimDisk ||
            d.kind == Kind::Unc)
          path.prefix = d;
        break;
      case Kind::DiskRelative:
        if ((d.kind == Kind::DiskAbsolute || d.kind == Kind::VerbatimDisk) && lower(d.letter) == lower(path.prefix.letter)) {
          path.prefix = d;
          path.components = joined(without_last(document->components), path.components);
        }
        break;
      default: break;
    }
  }
  std::vector<std::string> normal;
  for (auto& part : path.components) {
    if (part == ".") continue;
    if (part == "..") {
      if (!normal.empty() && normal.back() != "..") {
        normal.pop_back();
        continue;
      }
      if (path.prefix.kind != Kind::Relative && path.prefix.kind != Kind::DiskRelative)
        return std::unexpected(PathCheckError::Invalid);
    }
    normal.push_back(std::move(part));
  }
  path.components = std::move(normal);
  if (path.prefix.kind == Kind::Unc) {
    const bool same_share = document && document->prefix.kind == Kind::Unc &&
                            iequals(document->prefix.server, path.prefix.server) &&
                            iequals(document->prefix.share, path.prefix.share);
    if (!same_share) return std::unexpected(PathCheckError::OtherComputer);
  }
  return build(path);
}

std::expected<std::string, PathCheckError> resolve_posix_file_link(std::string_view link,
                                                                   std::optional<std::string_view> document_path) {
  if (link.empty() || has_forbidden(link)) return std::unexpected(PathCheckError::Invalid);
  std::string text(link);
  if (link.size() >= 5 && iequals(link.substr(0, 5), "file:")) {
    auto address = file_address_text(link, true);
    if (!address) return std::unexpected(address.error());
    text = std::move(*address);
  } else if (address_scheme(text)) {
    return std::unexpected(PathCheckError::NotFilePath);
  }
  std::vector<std::string> parts;
  bool absolute = text.starts_with('/');
  if (!absolute && document_path && document_path->starts_with('/')) {
    std::string_view folder = document_path->substr(0, document_path->rfind('/'));
    for (std::size_t i = 0; i < folder.size();) {
      std::size_t end = folder.find('/', i);
      if (end == std::string_view::npos) end = folder.size();
      std::string_view piece = folder.substr(i, end - i);
      // "/.." is "/" itself.
      if (piece == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!piece.empty() && piece != ".") {
        parts.emplace_back(piece);
      }
      i = end + 1;
    }
    absolute = true;
  }
  // The link's ".." never climbs above the root.
  std::vector<std::string> base = std::move(parts);
  std::vector<std::string> normal;
  auto add = [&](std::string_view piece) -> bool {
    if (piece.empty() || piece == ".") return true;
    if (piece == "..") {
      if (!normal.empty() && normal.back() != "..") {
        normal.pop_back();
        return true;
      }
      if (absolute) {
        if (base.empty()) return false;
        base.pop_back();
        return true;
      }
    }
    normal.emplace_back(piece);
    return true;
  };
  for (std::size_t i = 0; i <= text.size();) {
    std::size_t end = text.find('/', i);
    if (end == std::string::npos) end = text.size();
    if (!add(std::string_view(text).substr(i, end - i))) return std::unexpected(PathCheckError::Invalid);
    i = end + 1;
  }
  std::vector<std::string> all = joined(std::move(base), normal);
  std::string out = absolute ? "/" : "";
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (i) out += '/';
    out += all[i];
  }
  if (out.empty()) out = ".";
  return out;
}

std::expected<std::string, std::string> check_file_link(std::string_view link,
                                                        std::optional<std::string_view> document_path, bool posix) {
  const bool blank = std::all_of(link.begin(), link.end(), [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  });
  if (blank) return std::unexpected(std::string("the file specification is empty"));
  if (link.size() > kMaxFileSpecificationBytes) return std::unexpected(std::string("the file specification is too long"));
  auto chars = decode(link);
  auto hidden = [](char32_t c) {
    const bool white = c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
                       c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF || white;
  };
  if (!chars || std::any_of(chars->begin(), chars->end(), hidden))
    return std::unexpected(std::string("the file specification contains hidden or control characters"));
  const std::string refused = "only local document paths are supported: ";
  if (address_scheme(link) && !(link.size() >= 5 && iequals(link.substr(0, 5), "file:")))
    return std::unexpected(refused + std::string(message(PathCheckError::NotFilePath)));
  auto resolved = posix ? resolve_posix_file_link(link, document_path) : resolve_file_link(link, document_path);
  if (!resolved) return std::unexpected(refused + std::string(message(resolved.error())));
  bool absolute = false;
  if (posix) {
    absolute = resolved->starts_with('/');
  } else if (auto parsed = parse_windows_path(*resolved, false)) {
    const Kind k = parsed->prefix.kind;
    absolute = k == Kind::DiskAbsolute || k == Kind::VerbatimDisk || k == Kind::Unc;
  }
  if (!absolute) return std::unexpected(std::string("a relative link needs a source document path"));
  return std::move(*resolved);
}

}  // namespace quill::paths
