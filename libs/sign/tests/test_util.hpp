#pragma once
// Small helpers of the sign tests: hex fixtures, temporary folders and the
// openssl command line as a test peer.

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sign/utc_date_time.hpp"

namespace quill::sign::test {

inline std::vector<std::uint8_t> hex(std::string_view text) {
  std::vector<std::uint8_t> out;
  int hi = -1;
  for (char c : text) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    if (v < 0) continue;
    if (hi < 0) {
      hi = v;
    } else {
      out.push_back(static_cast<std::uint8_t>(hi * 16 + v));
      hi = -1;
    }
  }
  return out;
}

// Hex bytes kept alive for the whole test program, for element views.
inline std::span<const std::uint8_t> held(std::string_view text) {
  static std::deque<std::vector<std::uint8_t>> store;
  return store.emplace_back(hex(text));
}

inline std::string to_hex(std::span<const std::uint8_t> bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (auto b : bytes) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

inline std::vector<std::uint8_t> read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const std::filesystem::path& p, std::span<const std::uint8_t> bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
inline void write_text(const std::filesystem::path& p, std::string_view text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// Runs a shell command in `dir`; gives its standard output, or nullopt when
// it fails. Commands are fixed strings of the tests, never outside input.
inline std::optional<std::string> run(const std::filesystem::path& dir, const std::string& command) {
  const std::string full = "cd '" + dir.string() + "' && " + command + " 2>/dev/null";
  FILE* p = popen(full.c_str(), "r");
  if (!p) return std::nullopt;
  std::string out;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int rc = pclose(p);
  if (rc != 0) return std::nullopt;
  return out;
}

inline bool have_openssl() {
  static const bool ok = std::system("openssl version >/dev/null 2>&1") == 0;
  return ok;
}

// A fresh folder removed at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "sign_test_XXXXXX").string();
    path_ = mkdtemp(templ.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace quill::sign::test

namespace quill::sign::test {

// The DER blocks of a PEM text, in order.
inline std::vector<std::vector<std::uint8_t>> pem_blocks(std::string_view pem) {
  std::vector<std::vector<std::uint8_t>> out;
  std::size_t pos = 0;
  for (;;) {
    auto begin = pem.find("-----BEGIN", pos);
    if (begin == std::string_view::npos) break;
    auto body = pem.find('\n', begin);
    auto end = pem.find("-----END", body);
    if (body == std::string_view::npos || end == std::string_view::npos) break;
    std::vector<std::uint8_t> der;
    std::uint32_t acc = 0;
    int bits = 0;
    for (char c : pem.substr(body, end - body)) {
      int v = -1;
      if (c >= 'A' && c <= 'Z') v = c - 'A';
      else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
      else if (c >= '0' && c <= '9') v = c - '0' + 52;
      else if (c == '+') v = 62;
      else if (c == '/') v = 63;
      if (v < 0) continue;
      acc = (acc << 6) | static_cast<std::uint32_t>(v);
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        der.push_back(static_cast<std::uint8_t>(acc >> bits));
      }
    }
    out.push_back(std::move(der));
    pos = end + 8;
  }
  return out;
}

// A date as openssl's -text output prints it after `label`, e.g.
// "Revocation Date: Dec 18 00:30:00 2026 GMT" (fractions of a second
// ignored).
inline std::optional<UtcDateTime> openssl_date(const std::string& text, const std::string& label) {
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::smatch m;
  const std::regex re(label + R"(:\s*(\w{3}) +(\d+) (\d+):(\d+):(\d+)(?:\.\d+)? (\d+) GMT)");
  if (!std::regex_search(text, m, re)) return std::nullopt;
  UtcDateTime t;
  for (unsigned i = 0; i < 12; ++i)
    if (m[1] == months[i]) t.month = i + 1;
  t.day = std::stoul(m[2]);
  t.hour = std::stoul(m[3]);
  t.minute = std::stoul(m[4]);
  t.second = std::stoul(m[5]);
  t.year = std::stoul(m[6]);
  return t;
}

}  // namespace quill::sign::test
