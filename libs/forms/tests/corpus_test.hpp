#pragma once
// Documents of the shared real-world corpus; tests skip when it is absent.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <cos/document.hpp>

namespace forms_test {

inline std::filesystem::path corpus_path(const std::string& relative) {
  return std::filesystem::path(QUILL_CORPUS_DIR) / relative;
}

inline std::optional<quill::cos::Document> load_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  auto buffer = std::make_shared<const quill::cos::Buffer>(bytes.begin(), bytes.end());
  auto doc = quill::cos::Document::load(buffer, quill::cos::SecuritySource::none());
  if (!doc) return std::nullopt;
  return std::move(*doc);
}

#define LOAD_CORPUS_OR_SKIP(var, relative)                                   \
  auto var##_opt = forms_test::load_file(forms_test::corpus_path(relative)); \
  if (!var##_opt) GTEST_SKIP() << "corpus file missing: " << (relative);    \
  auto& var = *var##_opt

}  // namespace forms_test
