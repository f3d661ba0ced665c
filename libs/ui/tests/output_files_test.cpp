// Produced files: names checked before any dialog, a folder always asked
// for, and a file already in that folder never replaced.
#include "ui/commands/output_files.hpp"

#include <gtest/gtest.h>

#include <sign/certificate.hpp>

#include "test_files.hpp"
#include "ui/app.hpp"

namespace quill::ui {
namespace {

using namespace testing;

files::OutputFile text_file(std::string name, std::string_view text) {
  return {std::move(name), std::make_shared<const std::vector<std::uint8_t>>(text.begin(), text.end())};
}

// Answers every dialog with the folder and remembers the requests.
struct FolderDialogs final : pickers::FileDialogs {
  std::string folder;
  std::vector<pickers::PickerRequest> requests;
  std::vector<std::string> show(const pickers::PickerRequest& request) override {
    requests.push_back(request);
    return {folder};
  }
};

void settle(App& app) {
  for (int i = 0; i < 2000 && app.picker_open->load(); ++i) {
    app.drain_picks();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  app.drain_picks();
}

TEST(OutputFiles, PlainNames) {
  for (std::string_view bad : {"", ".", "..", "a/b", "a\\b", "C:x", "x:y"}) EXPECT_FALSE(files::is_plain_file_name(bad));
  for (std::string_view good : {"report.html", "..x", "a b.pdf"}) EXPECT_TRUE(files::is_plain_file_name(good));
}

TEST(OutputFiles, ABadNameStopsBeforeAnyDialog) {
  App app;
  auto dialogs = std::make_shared<FolderDialogs>();
  app.file_dialogs = dialogs;
  files::write_output_files(app, {text_file("a.txt", "a"), text_file("b\\c.txt", "b")}, "Export pages");
  EXPECT_EQ(app.status.text, "Couldn't write b\\c.txt: the name is not a plain file name");
  EXPECT_FALSE(app.picker_open->load());
  EXPECT_TRUE(dialogs->requests.empty());
}

TEST(OutputFiles, OneFileStillAsksForAFolderAndNothingIsReplaced) {
  TempFolder tmp;
  App app;
  auto dialogs = std::make_shared<FolderDialogs>();
  dialogs->folder = tmp.path.string();
  app.file_dialogs = dialogs;
  write_all(tmp.path / "report.html", "mine");
  write_all(tmp.path / "report (2).html", "mine too");
  files::write_output_files(app, {text_file("report.html", "new")}, "Save report");
  settle(app);
  ASSERT_EQ(dialogs->requests.size(), 1u);
  EXPECT_EQ(dialogs->requests[0].kind, pickers::PickerKind::PickFolder);
  EXPECT_EQ(dialogs->requests[0].title, "Save report");
  EXPECT_EQ(app.status.text, "Wrote 1 file to " + tmp.path.string());
  EXPECT_EQ(read_all(tmp.path / "report.html"), "mine");
  EXPECT_EQ(read_all(tmp.path / "report (2).html"), "mine too");
  EXPECT_EQ(read_all(tmp.path / "report (3).html"), "new");

  files::write_output_files(app, {text_file("a", "1"), text_file("a", "2")}, "Export");
  settle(app);
  EXPECT_EQ(app.status.text, "Wrote 2 files to " + tmp.path.string());
  EXPECT_EQ(read_all(tmp.path / "a"), "1");
  EXPECT_EQ(read_all(tmp.path / "a (2)"), "2");
}

TEST(OutputFiles, ACertificateIsWrittenAsPemUnderItsHoldersName) {
  TempFolder tmp;
  if (run("openssl req -x509 -newkey rsa:2048 -nodes -subj '/O=ACME/CN= ACME: Root CA. ' -days 2 -keyout " +
          quoted(tmp.path / "k.pem") + " -outform DER -out " + quoted(tmp.path / "c.der") + " >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "openssl is needed";
  const std::string der = read_all(tmp.path / "c.der");
  auto certificate = quill::sign::parse_certificate(
      quill::sign::ByteView(reinterpret_cast<const std::uint8_t*>(der.data()), der.size()));
  ASSERT_TRUE(certificate);
  fs::create_directory(tmp.path / "out");
  App app;
  auto dialogs = std::make_shared<FolderDialogs>();
  dialogs->folder = (tmp.path / "out").string();
  app.file_dialogs = dialogs;
  sign::export_certificate(app, *certificate);
  settle(app);
  ASSERT_EQ(dialogs->requests.size(), 1u);
  EXPECT_EQ(dialogs->requests[0].title, "Export certificate");
  const fs::path written = tmp.path / "out" / "ACME_ Root CA.cer";
  ASSERT_TRUE(fs::exists(written)) << app.status.text;
  EXPECT_EQ(run("openssl x509 -in " + quoted(written) + " -noout >/dev/null 2>&1"), 0);
}

}  // namespace
}  // namespace quill::ui
