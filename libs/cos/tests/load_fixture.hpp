#pragma once
// Helpers for the loading, repair and encryption tests: real files from the
// system's documentation, copies made with qpdf in a temporary folder, and
// what qpdf reads from them.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include "cos/document.hpp"
#include "cos/encryption.hpp"

namespace load_fixture {

using namespace quill;
namespace fs = std::filesystem;

// Two real files: pdfTeX output with object streams and a cross-reference
// stream, installed by Debian's documentation packages.
inline const fs::path libtasn1 = "/usr/share/doc/libtasn1-doc/libtasn1.pdf";
inline const fs::path mime_spec = "/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf";

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline cos::BufferPtr buffer_of(std::string_view s) { return std::make_shared<const cos::Buffer>(s.begin(), s.end()); }

inline bool have_tool(std::string_view name) {
  return std::system(fmt::format("command -v {} >/dev/null 2>&1", name).c_str()) == 0;
}

// The command's standard output; nothing when it exits with a status other
// than 0 or 3 (qpdf's "succeeded with warnings").
inline std::optional<std::string> run(const std::string& command) {
  FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  int status = ::pclose(pipe);
  if (!WIFEXITED(status)) return std::nullopt;
  int code = WEXITSTATUS(status);
  if (code != 0 && code != 3) return std::nullopt;
  return out;
}

// A folder of its own under the system's temporary folder, removed at the end.
class TempDir {
 public:
  TempDir() {
    static std::atomic<int> counter{0};
    path_ = fs::temp_directory_path() / fmt::format("cos-load-test-{}-{}", ::getpid(), counter++);
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(std::string_view name) const { return path_ / name; }

 private:
  fs::path path_;
};

inline std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

inline std::string base64_decode(std::string_view text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  unsigned bits = 0;
  int count = 0;
  for (char c : text) {
    int v = value(c);
    if (v < 0) continue;
    bits = (bits << 6) | static_cast<unsigned>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  return out;
}

// Object number -> stream data as qpdf filters it ("generalized" decoding:
// the lossless filters with their predictors; other data left as stored),
// read from qpdf's JSON output.
inline std::optional<std::map<std::uint32_t, std::string>> qpdf_filtered_streams(const fs::path& file,
                                                                                std::string_view password) {
  auto json = run(fmt::format("qpdf --password={} --json=2 --json-key=qpdf --json-stream-data=inline "
                              "--decode-level=generalized {} -",
                              password, quoted(file)));
  if (!json) return std::nullopt;
  std::map<std::uint32_t, std::string> streams;
  std::string_view text = *json;
  for (std::size_t at = text.find("\"obj:"); at != std::string_view::npos; at = text.find("\"obj:", at + 1)) {
    std::size_t number_start = at + 5;
    std::uint32_t number = 0;
    std::size_t k = number_start;
    while (k < text.size() && text[k] >= '0' && text[k] <= '9') number = number * 10 + (text[k++] - '0');
    std::size_t open = text.find('{', k);
    if (open == std::string_view::npos) break;
    std::size_t p = text.find_first_not_of(" \n\r\t", open + 1);
    if (p == std::string_view::npos || text.substr(p, 9) != "\"stream\":") continue;
    std::size_t data = text.find("\"data\": \"", p);
    std::size_t dict = text.find("\"dict\":", p);
    if (data == std::string_view::npos || (dict != std::string_view::npos && dict < data)) continue;
    std::size_t from = data + 9;
    std::size_t to = text.find('"', from);
    streams[number] = base64_decode(text.substr(from, to - from));
  }
  return streams;
}

// The data of a stream as qpdf's "generalized" decoding gives it: decoded
// when every filter is a lossless one we both handle, else as stored.
inline std::string generalized_data(const cos::Stream& stream) {
  static const std::vector<std::string> lossless = {"FlateDecode",    "Fl",  "LZWDecode",       "LZW",
                                                    "ASCII85Decode",  "A85", "ASCIIHexDecode",  "AHx",
                                                    "RunLengthDecode", "RL"};
  bool decodable = true;
  if (const cos::Object* f = stream.dict.get("Filter")) {
    std::vector<cos::Bytes> names;
    if (auto* n = f->as_name()) names.push_back(n->bytes);
    if (auto* a = f->as_array()) names = cos::array_names(*a);
    for (const auto& n : names)
      if (std::find(lossless.begin(), lossless.end(), n) == lossless.end()) decodable = false;
  }
  if (!decodable) return std::string(stream.data.view());
  auto decoded = stream.decode_strict();
  if (!decoded) return "<decode error: " + decoded.error().message() + ">";
  return std::string(decoded->begin(), decoded->end());
}

// The page count from the catalog's /Pages /Count.
inline std::optional<std::int64_t> page_count(const cos::Document& document) {
  auto root = document.root_reference();
  if (!root) return std::nullopt;
  auto catalog = document.get_dictionary(cos::Object(*root));
  if (!catalog) return std::nullopt;
  const cos::Object* pages = catalog->get("Pages");
  if (!pages) return std::nullopt;
  auto tree = document.get_dictionary(*pages);
  if (!tree) return std::nullopt;
  return tree->get_integer("Count");
}

}  // namespace load_fixture
