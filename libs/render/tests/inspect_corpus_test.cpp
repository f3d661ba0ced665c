// Every file of the corpus through the inspection: a report or a clear
// error, never a crash (the tree is built with AddressSanitizer).
#include <gtest/gtest.h>

#include <testkit/pdf_folders.hpp>

#include <filesystem>
#include <map>

#include "inspect_fixture.hpp"
#include "inspect_tools.hpp"
#include "render/attachments.hpp"
#include "render/inspect_document.hpp"

using namespace quill;
namespace fs = std::filesystem;

namespace {

TEST(InspectCorpus, EveryFileGivesAReportOrAClearError) {
  const fs::path root = QUILL_CORPUS_DIR;
  std::error_code error;
  if (!fs::is_directory(root, error)) GTEST_SKIP() << "corpus missing";
  const std::vector<fs::path> files = testkit::pdfs_under({root});
  // The passwords of the encrypted files, from the pdf.js manifest.
  std::map<std::string, std::string> passwords;
  if (test::tool_available("python3")) {
    const auto run = test::run_tool("python3 " QUILL_TEST_DATA "/inspect_tools.py passwords " +
                                    test::shell_quoted(root / "pdfjs" / "manifest.json"));
    for (const std::string& line : test::lines_of(run.out)) {
      const auto parts = test::split(line, '\t');
      if (parts.size() == 2) passwords.emplace(parts[0], parts[1]);
    }
  }
  std::map<render::InspectError::Kind, int> failures;
  int opened_with_password = 0;
  int reports = 0;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    auto bytes = test::file_bytes(file);
    ASSERT_TRUE(bytes);
    auto report = render::inspect_document(test::bytes_of(*bytes), std::nullopt);
    if (!report && report.error().kind == render::InspectError::Kind::PasswordRequired) {
      if (auto it = passwords.find(file.filename().string()); it != passwords.end()) {
        report = render::inspect_document(test::bytes_of(*bytes), it->second);
        if (report) {
          ++opened_with_password;
        } else {
          // MuPDF, like qpdf, takes an R6 password without SASLprep.
          const auto qpdf = test::run_tool("qpdf --password=" + test::shell_quoted(it->second) + " --show-npages " +
                                           test::shell_quoted(file));
          EXPECT_NE(qpdf.status, 0) << "qpdf opens it with its password: " << report.error().message;
          continue;
        }
      }
    }
    if (!report) {
      ++failures[report.error().kind];
      const bool has_text = report.error().kind == render::InspectError::Kind::PasswordRequired ||
                            !report.error().message.empty();
      EXPECT_TRUE(has_text);
      continue;
    }
    ++reports;
    EXPECT_FALSE(report->pages.empty());
    EXPECT_EQ(report->file_size, bytes->size());
    for (const auto& attachment : report->attachments) {
      (void)render::read_attachment(test::bytes_of(*bytes), std::nullopt, attachment.locator);
    }
  }
  EXPECT_GT(reports, static_cast<int>(files.size()) / 2);
  std::printf("%d opened with their password; ", opened_with_password);
  std::printf("%d reports, %d password, %d unreadable, %d unsupported encryption of %zu files\n", reports,
              failures[render::InspectError::Kind::PasswordRequired], failures[render::InspectError::Kind::Unreadable],
              failures[render::InspectError::Kind::UnsupportedEncryption], files.size());
}

}  // namespace
