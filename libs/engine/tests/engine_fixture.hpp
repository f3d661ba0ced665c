// Small PDF files for the engine tests, written by the tests or made with
// qpdf at test time.
#pragma once

#include <gtest/gtest.h>

#include <cos/shared_bytes.hpp>
#include <testkit/pdf_file.hpp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/session.hpp"

namespace quill::engine::test {

// A whole file of the given objects (numbered from 1) with a classic
// cross-reference table; the trailer's /Root is object 1.
inline std::string assemble_pdf(const std::vector<std::string>& objects, const std::string& trailer_extra = "") {
  return testkit::assemble_pdf(objects, "/Root 1 0 R" + trailer_extra);
}

// Three letter-size pages, each with one line of text.
inline std::string three_page_pdf() {
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
  };
  for (int i = 0; i < 3; ++i)
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " + std::to_string(7 + i) +
                      " 0 R /Resources << /Font << /F1 6 0 R >> >> >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 0; i < 3; ++i) {
    std::string content = "BT /F1 24 Tf 72 700 Td (Page " + std::to_string(i + 1) + " text) Tj ET";
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  }
  return assemble_pdf(objects);
}

inline cos::BufferPtr buffer_of(const std::string& bytes) {
  return std::make_shared<const cos::Buffer>(bytes.begin(), bytes.end());
}

inline std::string string_of(const cos::Buffer& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A fresh folder for one test's files, removed with it.
class TempDir {
 public:
  TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name =
        std::string("engine_tests_") + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline void write_file(const std::filesystem::path& path, const cos::Buffer& bytes) {
  write_file(path, string_of(bytes));
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline bool have_tool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a command; its exit status and its standard output.
struct RunResult {
  int status = -1;
  std::string out;
};
inline RunResult run(const std::string& command) {
  RunResult result;
  FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return result;
  char chunk[4096];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) result.out.append(chunk, n);
  int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Opens bytes into the session under a new id.
inline std::expected<std::uint64_t, OpenError> open_into(Session& session, const std::string& bytes,
                                                         const std::optional<std::string>& password = std::nullopt,
                                                         const std::string& name = "test.pdf") {
  auto record = open_document(session.open_options(), name, std::nullopt, buffer_of(bytes), password);
  if (!record) return std::unexpected(record.error());
  const std::uint64_t id = session.documents.size() + 1;
  record->id = id;
  session.documents.push_back(std::move(*record));
  return id;
}

}  // namespace quill::engine::test
