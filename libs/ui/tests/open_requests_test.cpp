#include "ui/open_requests.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <condition_variable>
#include <mutex>

#include "test_files.hpp"
#include "ui/app.hpp"

namespace quill::ui {
namespace {

using namespace testing;

// An ImGui context without a renderer: the application counts as drawn.
struct DrawnApp {
  App app;
  ImGuiContext* imgui = ImGui::CreateContext();
  DrawnApp() { app.context = imgui; }
  ~DrawnApp() {
    app.opens.pending_opens.clear();
    ImGui::DestroyContext(imgui);
  }
};

// Waits for every queued open and handles its result.
void settle(App& app) {
  for (int round = 0; round < 100 && !app.opens.pending_opens.empty(); ++round) {
    for (auto& pending : app.opens.pending_opens) pending.receiver->wait_ready();
    app.drain_pending_opens();
  }
}

// The worker waits at the gate until it opens.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  void wait() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return open; });
  }
  void release() {
    {
      std::lock_guard lock(mutex);
      open = true;
    }
    changed.notify_all();
  }
};

class OpenRequests : public ::testing::Test {
 protected:
  TempFolder tmp;
  fs::path pdf(const std::string& name) {
    fs::path file = tmp.path / name;
    fs::copy_file(kSample, file);
    return file;
  }
  fs::path encrypted() {
    fs::path file = tmp.path / "enc.pdf";
    EXPECT_EQ(run("qpdf --encrypt user owner 256 -- " + quoted(kSample) + " " + quoted(file)), 0);
    return file;
  }
  void SetUp() override {
    if (!have_qpdf()) GTEST_SKIP() << "qpdf is needed";
  }
};

TEST_F(OpenRequests, BeforeAndAfterTheFirstFrameEachFileBecomesATab) {
  fs::path three = tmp.path / "three.pdf";
  fs::path source = fs::exists("/work/shared/corpus/pdfjs/TAMReview.pdf") ? fs::path("/work/shared/corpus/pdfjs/TAMReview.pdf")
                                                                          : kSample;
  ASSERT_EQ(run("qpdf --empty --pages " + quoted(source) + " 1-3 -- " + quoted(three) + " 2>/dev/null") & 0xff00, 0);
  App early;
  EXPECT_EQ(early.open_path(three.string()), OpenOutcome::Opened);
  ASSERT_EQ(early.tabs.size(), 1u);
  EXPECT_EQ(early.tabs[0].page_count, static_cast<std::uint32_t>(qpdf_pages(three)));
  EXPECT_TRUE(early.file_watch.entries.contains(early.tabs[0].document_id));

  DrawnApp drawn;
  App& app = drawn.app;
  EXPECT_EQ(app.open_path(three.string()), OpenOutcome::Opening);
  EXPECT_EQ(app.open_path((tmp.path / "." / "three.pdf").string()), OpenOutcome::Opening);  // already queued
  EXPECT_EQ(app.opens.pending_opens.size(), 1u);
  settle(app);
  ASSERT_EQ(app.tabs.size(), 1u);
  EXPECT_EQ(app.tabs[0].page_count, static_cast<std::uint32_t>(qpdf_pages(three)));
  EXPECT_EQ(app.active_tab, 0u);
  EXPECT_TRUE(app.file_watch.entries.at(app.tabs[0].document_id).stamp);
  EXPECT_TRUE(app.status.text.empty()) << app.status.text;
}

TEST_F(OpenRequests, PicturesAndTextOpenAsConvertedPdfs) {
  // One grey pixel.
  static constexpr unsigned char kPixel[] = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
      0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00,
      0x0c, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xff, 0xff, 0x3f, 0x00, 0x05, 0xfe, 0x02, 0xfe, 0x0d,
      0xef, 0x46, 0xb8, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  const fs::path picture = tmp.path / "photo.png";
  write_all(picture, std::string(reinterpret_cast<const char*>(kPixel), sizeof kPixel));
  const fs::path notes = tmp.path / "notes.txt";
  write_all(notes, "first line\nsecond line\n");
  const fs::path junk = tmp.path / "junk.bin";
  write_all(junk, "nothing to see");

  App early;
  EXPECT_EQ(early.open_path(picture.string()), OpenOutcome::Opened);
  ASSERT_EQ(early.tabs.size(), 1u) << early.status.text;
  EXPECT_EQ(early.active_document()->name, "photo.pdf");
  EXPECT_EQ(early.tabs[0].page_count, 1u);

  DrawnApp drawn;
  App& app = drawn.app;
  app.open_path(notes.string());
  settle(app);
  ASSERT_EQ(app.tabs.size(), 1u) << app.status.text;
  EXPECT_EQ(app.active_document()->name, "notes.pdf");
  app.open_path(junk.string());
  settle(app);
  EXPECT_EQ(app.tabs.size(), 1u);
  EXPECT_TRUE(app.status.text.starts_with("Couldn't open junk.bin: ")) << app.status.text;
}

TEST_F(OpenRequests, TheSameFileIsActivatedNotOpenedTwice) {
  fs::create_directories(tmp.path / "d");
  fs::path a = tmp.path / "d" / "a.pdf";
  fs::copy_file(kSample, a);
  fs::path b = pdf("b.pdf");
  App app;
  std::vector<std::string> ran;
  app.command_handler = [&](App&, const std::string& id) { ran.push_back(id); };
  ASSERT_EQ(app.open_path(a.string()), OpenOutcome::Opened);
  ASSERT_EQ(app.open_path(b.string()), OpenOutcome::Opened);
  EXPECT_EQ(app.active_tab, 1u);
  EXPECT_EQ(app.open_path((tmp.path / "d" / "." / "a.pdf").string(), "print"), OpenOutcome::AlreadyOpen);
  EXPECT_EQ(app.active_tab, 0u);
  EXPECT_EQ(app.tabs.size(), 2u);
  EXPECT_EQ(ran, std::vector<std::string>{"print"});
}

TEST_F(OpenRequests, EveryFailureIsExactlyOneStatusText) {
  const std::string whole = read_all(kSample);
  fs::path cut = tmp.path / "a.pdf";
  write_all(cut, whole.substr(0, whole.size() * 6 / 10));
  fs::path png = tmp.path / "x.png";
  write_all(png, std::string("\x89PNG\r\n\x1a\n", 8) + std::string(32, '\0'));
  for (bool drawn_first : {false, true}) {
    DrawnApp drawn;
    App& app = drawn.app;
    if (!drawn_first) app.context = nullptr;
    struct Case {
      fs::path file;
      std::string starts;
    };
    for (const auto& c : {Case{cut, "Couldn't open a.pdf: the file is not a readable PDF: "},
                          Case{tmp.path / "missing.pdf", "Couldn't read missing.pdf: "},
                          Case{png, "Couldn't open x.png: "}}) {
      app.status = {};
      auto outcome = app.open_path(c.file.string());
      EXPECT_EQ(outcome, drawn_first ? OpenOutcome::Opening : OpenOutcome::Failed) << c.file;
      settle(app);
      EXPECT_TRUE(app.status.text.starts_with(c.starts)) << app.status.text;
      EXPECT_TRUE(app.tabs.empty());
      EXPECT_FALSE(app.password_prompt);
    }
  }
}

TEST_F(OpenRequests, PasswordPromptBeforeTheFirstFrame) {
  fs::path enc = encrypted();
  App app;
  EXPECT_EQ(app.open_path(enc.string(), "print"), OpenOutcome::Opened);
  ASSERT_TRUE(app.password_prompt);
  EXPECT_FALSE(app.password_prompt->message);
  EXPECT_EQ(app.password_prompt->command, "print");  // waits in the prompt
  EXPECT_TRUE(app.tabs.empty());
  fs::remove(enc);  // the retries use the bytes already read
  app.answer_password_prompt("bad");
  ASSERT_TRUE(app.password_prompt);
  EXPECT_EQ(app.password_prompt->message, kIncorrectPassword);
  EXPECT_EQ(app.password_prompt->command, "print");
  std::vector<std::string> ran;
  app.command_handler = [&](App&, const std::string& id) { ran.push_back(id); };
  app.answer_password_prompt("user");
  EXPECT_FALSE(app.password_prompt);
  ASSERT_EQ(app.tabs.size(), 1u);
  EXPECT_EQ(ran, std::vector<std::string>{"print"});
}

TEST_F(OpenRequests, PasswordRetryThroughTheWorkerReadsTheFileOnce) {
  fs::path enc = encrypted();
  const int pages = qpdf_pages(enc, "user");
  DrawnApp drawn;
  App& app = drawn.app;
  app.open_path(enc.string());
  settle(app);
  ASSERT_TRUE(app.password_prompt);
  EXPECT_FALSE(app.password_prompt->message);
  fs::remove(enc);
  app.answer_password_prompt("bad");
  EXPECT_FALSE(app.password_prompt);
  settle(app);
  ASSERT_TRUE(app.password_prompt);
  EXPECT_EQ(app.password_prompt->message, kIncorrectPassword);
  app.answer_password_prompt("user");
  settle(app);
  EXPECT_FALSE(app.password_prompt);
  ASSERT_EQ(app.tabs.size(), 1u);
  EXPECT_EQ(app.tabs[0].page_count, static_cast<std::uint32_t>(pages));
  EXPECT_TRUE(app.status.text.empty()) << app.status.text;
}

TEST_F(OpenRequests, CancellingASnapshotPromptOffersItAgain) {
  App app;
  app.password_prompt = PasswordPrompt{.name = "a.pdf", .recovery = open::RecoveryMeta{"k", "a.pdf", std::nullopt}};
  app.answer_password_prompt(std::nullopt);
  EXPECT_FALSE(app.password_prompt);
  ASSERT_EQ(app.recovered_documents.size(), 1u);
  EXPECT_EQ(app.recovered_documents[0].key, "k");
}

TEST_F(OpenRequests, ARefusedRetryKeepsThePromptWithTheRefusal) {
  fs::path enc = encrypted();
  auto gate = std::make_shared<Gate>();
  DrawnApp drawn;
  App& app = drawn.app;
  app.open_path(enc.string());
  settle(app);
  ASSERT_TRUE(app.password_prompt);
  // Fill the worker's queue behind a blocked job.
  app.opens.open_queue->close();
  app.opens.open_queue.reset();
  app.opens.hooks.before_job = [gate] { gate->wait(); };
  std::size_t accepted = 0;
  for (int i = 0; i < 40; ++i) {
    if (app.open_path(pdf("f" + std::to_string(i) + ".pdf").string()) == OpenOutcome::Failed) break;
    ++accepted;
  }
  ASSERT_GE(accepted, 16u);
  app.status = {};
  app.password_prompt->typed = "user";
  app.answer_password_prompt("user");
  ASSERT_TRUE(app.password_prompt);
  EXPECT_EQ(app.password_prompt->message, "too many documents are waiting to open");
  EXPECT_EQ(app.password_prompt->typed, "user");
  gate->release();
  app.password_prompt.reset();
  settle(app);
  EXPECT_EQ(app.tabs.size(), accepted);
}

TEST_F(OpenRequests, ResultsWaitWhileAModalIsOpen) {
  fs::path a = pdf("a.pdf"), b = pdf("b.pdf");
  DrawnApp drawn;
  App& app = drawn.app;
  app.open_path(a.string());
  app.open_path(b.string());
  for (auto& pending : app.opens.pending_opens) pending.receiver->wait_ready();
  app.picker_open->store(true);
  app.drain_pending_opens();
  EXPECT_TRUE(app.tabs.empty());
  EXPECT_EQ(app.opens.pending_opens.size(), 2u);
  app.picker_open->store(false);
  app.drain_pending_opens();
  ASSERT_EQ(app.tabs.size(), 2u);
  EXPECT_EQ(app.session.find(app.tabs[0].document_id)->name, "a.pdf");
  EXPECT_EQ(app.session.find(app.tabs[1].document_id)->name, "b.pdf");
}

TEST_F(OpenRequests, AJobDroppedByTheWorkerIsReportedOnce) {
  DrawnApp drawn;
  App& app = drawn.app;
  auto channel = std::make_shared<open::ResultChannel>();
  app.opens.pending_opens.push_back(open::PendingOpen{.receiver = channel, .name = "gone.pdf", .number = 1});
  channel->close();
  app.drain_pending_opens();
  EXPECT_EQ(app.status.text, "Couldn't open gone.pdf: the background worker stopped");
  EXPECT_TRUE(app.opens.pending_opens.empty());
}

TEST_F(OpenRequests, LinkedPdfsOpenANewTabWithTheirDestination) {
  fs::path a = pdf("a.pdf");
  DrawnApp drawn;
  App& app = drawn.app;
  app.open_path(a.string());
  settle(app);
  app.open_linked_pdf(a.string(), open::PageDestination{0, render::DestinationFit{render::DestinationFit::Fit{}}});
  settle(app);
  ASSERT_EQ(app.tabs.size(), 2u);  // a link always opens a new tab
  EXPECT_EQ(app.tabs[1].zoom_kind, TabZoomKind::FitPage);
  app.open_linked_pdf(a.string(), open::PageDestination{10, {}});
  settle(app);
  EXPECT_EQ(app.status.text, "The linked PDF opened, but its page destination was out of range.");
  app.open_linked_pdf(a.string(), open::NamedDestination{"chapter"});
  settle(app);
  EXPECT_EQ(app.status.text, "The linked PDF opened, but its named destination was not applied.");
  app.open_linked_pdf((tmp.path / "notes.txt").string(), {});
  settle(app);
  EXPECT_EQ(app.status.text, "Couldn't follow linked PDF: the linked file is not a .pdf file");
  EXPECT_EQ(app.tabs.size(), 4u);
}

TEST_F(OpenRequests, QueuedRequestsAndFailures) {
  DrawnApp drawn;
  App& app = drawn.app;
  const std::string bytes = read_all(kSample);
  auto buffer = std::make_shared<const cos::Buffer>(bytes.begin(), bytes.end());
  app.open_requests->push({"front.pdf", buffer});
  shell::FrameContext frame;
  app.drain_open_requests(frame);
  ASSERT_EQ(app.tabs.size(), 1u);
  EXPECT_TRUE(app.foreground_claimed);
  // A background document doesn't take the front from the user's one.
  app.background_open_requests->push({"back.pdf", buffer});
  app.drain_open_requests(frame);
  ASSERT_EQ(app.tabs.size(), 2u);
  EXPECT_EQ(app.active_tab, 0u);
  app.open_failures->push({"one.pdf", "first"});
  app.open_failures->push({"two.pdf", "second"});
  app.drain_open_requests(frame);
  EXPECT_EQ(app.status.text, "Couldn't open two.pdf: second");
}

}  // namespace
}  // namespace quill::ui

namespace quill::ui {
namespace {

// A one-page PDF whose link goes to another file; qpdf writes the cross-reference.
void write_linking_pdf(const fs::path& out, const std::string& target, const std::string& destination) {
  const fs::path draft = out.string() + ".draft";
  write_all(draft, "%PDF-1.7\n"
                   "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                   "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                   "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [4 0 R] >> endobj\n"
                   "4 0 obj << /Type /Annot /Subtype /Link /Rect [0 0 100 100] /A << /S /GoToR /F (" +
                       target + ") /D " + destination +
                       " >> >> endobj\n"
                       "trailer << /Root 1 0 R >>\n%%EOF\n");
  const int status = run("qpdf " + quoted(draft) + " " + quoted(out) + " 2>/dev/null") >> 8;
  ASSERT_TRUE(status == 0 || status == 3);  // 3: repaired with warnings
}

TEST_F(OpenRequests, LinksToNeighbouringFilesResolveAndOpen) {
  fs::create_directories(tmp.path / "docs" / "sub");
  fs::copy_file(kSample, tmp.path / "docs" / "sub" / "b.pdf");
  const fs::path source = tmp.path / "docs" / "a.pdf";
  write_linking_pdf(source, "sub/b.pdf", "[0 /Fit]");
  DrawnApp drawn;
  App& app = drawn.app;
  app.open_path(source.string());
  settle(app);
  ASSERT_EQ(app.tabs.size(), 1u);
  const auto* document = app.session.find(app.tabs[0].document_id);
  ASSERT_EQ(document->inspection.links.size(), 1u);
  const auto* link = std::get_if<render::RemoteGoTo>(&document->inspection.links[0].target.value);
  ASSERT_TRUE(link);
  EXPECT_EQ(link->file, "sub/b.pdf");
  app.follow_remote_link(app.tabs[0].document_id, *link);
  settle(app);
  ASSERT_EQ(app.tabs.size(), 2u) << app.status.text;
  EXPECT_EQ(*app.session.find(app.tabs[1].document_id)->path, (tmp.path / "docs" / "sub" / "b.pdf").string());
  EXPECT_EQ(app.tabs[1].zoom_kind, TabZoomKind::FitPage);

  struct Refusal {
    const char* file;
    const char* status;
  };
  for (auto r : {Refusal{"file://server/b.pdf", "Couldn't follow linked PDF: only local document paths are supported: the path is on another computer"},
                 Refusal{"../../../../../../../../b.pdf", "Couldn't follow linked PDF: only local document paths are supported: the path is not valid"},
                 Refusal{"missing.pdf", "Couldn't follow linked PDF: the linked file couldn't be read: "},
                 Refusal{"sub", "Couldn't follow linked PDF: the linked file is not a .pdf file"}}) {
    app.status = {};
    render::RemoteGoTo other = *link;
    other.file = r.file;
    app.follow_remote_link(app.tabs[0].document_id, other);
    settle(app);
    EXPECT_TRUE(app.status.text.starts_with(r.status)) << app.status.text;
  }
  EXPECT_EQ(app.tabs.size(), 2u);
}

}  // namespace
}  // namespace quill::ui
