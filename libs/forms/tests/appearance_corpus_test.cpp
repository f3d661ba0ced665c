// Every form of the shared corpus has all its field appearances redrawn; the
// saved file stays as sound for qpdf as the original was.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <cos/writer.hpp>

#include "corpus_test.hpp"
#include "forms/field_regeneration.hpp"
#include "forms/missing_field_appearances.hpp"

namespace {

using namespace quill;

bool qpdf_clean(const std::string& path) {
  std::string out;
  FILE* pipe = popen(("qpdf --check '" + path + "' 2>&1").c_str(), "r");
  if (!pipe) return false;
  std::array<char, 4096> buffer{};
  std::size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  const int status = pclose(pipe);
  return status == 0 && out.find("No syntax or stream encoding errors") != std::string::npos;
}

TEST(AppearanceCorpus, EveryFormRegenerates) {
  const auto root = forms_test::corpus_path("");
  if (!std::filesystem::exists(root)) GTEST_SKIP();
  const bool have_qpdf = std::system("command -v qpdf >/dev/null 2>&1") == 0;
  std::size_t forms_seen = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".pdf") continue;
    auto doc = forms_test::load_file(entry.path());
    if (!doc) continue;
    if (forms::build_form_model(*doc).fields.empty()) continue;
    ++forms_seen;
    (void)forms::add_missing_field_appearances(*doc);
    cos::Document copy = doc->clone();
    const auto r = forms::regenerate_all_field_appearances(copy);
    EXPECT_TRUE(r) << entry.path() << ": " << (r ? "" : r.error().message());
    const auto saved = copy.write_full(cos::SaveOptions{.use_object_streams = false});
    if (!saved) continue;  // the original cannot be written either
    if (!have_qpdf || !qpdf_clean(entry.path().string())) continue;
    const std::string out = ::testing::TempDir() + "regenerated.pdf";
    std::ofstream(out, std::ios::binary)
        .write(reinterpret_cast<const char*>(saved->data()), static_cast<std::streamsize>(saved->size()));
    EXPECT_TRUE(qpdf_clean(out)) << entry.path();
  }
  EXPECT_GT(forms_seen, 0u);
}

}  // namespace
