#include "ui/pickers/picker.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "test_files.hpp"
#include "ui/app.hpp"
#include "ui/files/safe_file_name.hpp"

namespace quill::ui {
namespace {

using namespace testing;
using pickers::PickerKind;
using pickers::PickerRequest;

// A scripted dialog: each show waits until the test lets one more through,
// then answers with the request's title as its path (or nothing, or a fault).
class ScriptedDialogs final : public pickers::FileDialogs {
 public:
  std::vector<std::string> show(const PickerRequest& request) override {
    std::unique_lock lock(mutex_);
    shown_.push_back(request.title);
    changed_.notify_all();
    changed_.wait(lock, [&] { return allowed_ > 0; });
    --allowed_;
    if (request.title == "fault") throw std::runtime_error("dialog fault");
    if (request.title == "cancel") return {};
    return {request.title};
  }
  void let_one_through() {
    std::lock_guard lock(mutex_);
    ++allowed_;
    changed_.notify_all();
  }
  // Waits until n dialogs have been shown.
  void wait_shown(std::size_t n) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return shown_.size() >= n; });
  }
  std::vector<std::string> shown() {
    std::lock_guard lock(mutex_);
    return shown_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> shown_;
  int allowed_ = 0;
};

// Counts the repaint requests the picker threads make.
struct Wakes {
  std::mutex mutex;
  std::condition_variable changed;
  int count = 0;
  shell::RepaintRef handle = std::make_shared<shell::RepaintHandle>();
  Wakes() {
    handle->set_waker([this] {
      std::lock_guard lock(mutex);
      ++count;
      changed.notify_all();
    });
  }
  void wait_for(int n) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return count >= n; });
  }
};

void frame(App& app) {
  app.drain_picks();
  app.start_queued_picker();
}

PickerRequest titled(std::string title) {
  PickerRequest request;
  request.kind = PickerKind::OpenFile;
  request.title = std::move(title);
  return request;
}

struct PickerApp {
  App app;
  std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
  Wakes wakes;
  std::vector<std::string> answered;
  PickerApp() {
    app.file_dialogs = dialogs;
    app.repaint_handle = wakes.handle;
  }
  pickers::PickerContinuation record() {
    return [this](App&, std::vector<std::string> paths) { answered.push_back(paths.at(0)); };
  }
};

TEST(Pickers, WaitingDialogsOpenInOrderOnePerFrame) {
  PickerApp p;
  ASSERT_TRUE(p.app.request_picker(titled("first"), pickers::NoBinding{}, p.record()));
  for (const char* title : {"second", "third", "fourth"}) {
    p.app.status = {};
    ASSERT_TRUE(p.app.request_picker(titled(title), pickers::NoBinding{}, p.record()));
    EXPECT_EQ(p.app.status.text, pickers::kAnotherDialogOpen);
  }
  EXPECT_TRUE(p.app.modal_open());
  int wakes = 0;
  for (const char* title : {"first", "second", "third", "fourth"}) {
    frame(p.app);  // nothing has closed: no second dialog starts
    p.dialogs->wait_shown(static_cast<std::size_t>(wakes) + 1);
    EXPECT_EQ(p.dialogs->shown().size(), static_cast<std::size_t>(wakes) + 1);
    EXPECT_EQ(p.dialogs->shown().back(), title);
    p.dialogs->let_one_through();
    p.wakes.wait_for(++wakes);
    frame(p.app);  // takes the answer, then starts the next dialog
    EXPECT_EQ(p.answered.back(), title);
  }
  EXPECT_EQ(p.dialogs->shown(), (std::vector<std::string>{"first", "second", "third", "fourth"}));
  EXPECT_FALSE(p.app.picker_open->load());
}

TEST(Pickers, AFaultInTheDialogClearsTheBusyFlag) {
  PickerApp p;
  p.app.request_picker(titled("fault"), pickers::NoBinding{}, p.record());
  p.app.request_picker(titled("next"), pickers::NoBinding{}, p.record());
  p.dialogs->let_one_through();
  p.wakes.wait_for(1);
  EXPECT_FALSE(p.app.picker_open->load());
  frame(p.app);  // no answer to take; the waiting dialog opens
  p.dialogs->let_one_through();
  p.wakes.wait_for(2);
  frame(p.app);
  EXPECT_EQ(p.answered, std::vector<std::string>{"next"});
}

TEST(Pickers, ACancelledDialogRunsNothing) {
  PickerApp p;
  p.app.request_picker(titled("cancel"), pickers::NoBinding{}, p.record());
  p.dialogs->let_one_through();
  p.wakes.wait_for(1);
  frame(p.app);
  EXPECT_TRUE(p.answered.empty());
  EXPECT_FALSE(p.app.picker_open->load());
}

TEST(Pickers, AnAnswerForAClosedTabChangesNothing) {
  TempFolder tmp;
  fs::copy_file(kSample, tmp.path / "a.pdf");
  PickerApp p;
  ASSERT_EQ(p.app.open_path((tmp.path / "a.pdf").string()), OpenOutcome::Opened);
  p.app.request_tab_picker(titled("late"), p.app.tabs[0].tab_id, p.record());
  p.app.close_tab(0);
  p.dialogs->let_one_through();
  p.wakes.wait_for(1);
  frame(p.app);
  EXPECT_TRUE(p.answered.empty());
  EXPECT_EQ(p.app.status.text, pickers::kDocumentChanged);
}

TEST(Pickers, FailuresInsideAContinuationAreContained) {
  App app;
  app.picker_preset = std::vector<std::string>{"/x"};
  app.request_picker(titled("a"), pickers::NoBinding{}, [](App&, std::vector<std::string>) { throw std::runtime_error(""); });
  frame(app);
  EXPECT_EQ(app.status.text, "That didn't work: an internal error stopped it (unknown error).");
  app.request_picker(titled("b"), pickers::NoBinding{}, [](App&, std::vector<std::string>) { throw std::runtime_error("boom"); });
  frame(app);
  EXPECT_EQ(app.status.text, "That didn't work: an internal error stopped it (boom).");
}

TEST(Pickers, AThreadThatCannotStart) {
  App app;
  app.file_dialogs = std::make_shared<ScriptedDialogs>();
  app.start_picker_thread = [](std::function<void()>) { return std::optional<std::string>("no threads"); };
  bool ran = false;
  EXPECT_FALSE(app.request_picker(titled("a"), pickers::NoBinding{}, [&](App&, std::vector<std::string>) { ran = true; }));
  EXPECT_EQ(app.status.text, "Couldn't show the file picker. Please try again.");
  EXPECT_FALSE(app.picker_open->load());
  EXPECT_FALSE(ran);
}

TEST(SafeFileName, Table) {
  struct Case {
    const char *in, *out;
  };
  for (auto c : {Case{"", "attachment"}, Case{"\x01\u200E. . ", "attachment"}, Case{"a/b:c*?.txt", "a_b_c__.txt"},
                 Case{"notes.txt. ", "notes.txt"}, Case{"con.txt", "_con.txt"}, Case{"COM\u00B9", "_COM\u00B9"},
                 Case{"com10.pdf", "com10.pdf"}, Case{"r\u00E9sum\u00E9.pdf", "r\u00E9sum\u00E9.pdf"}}) {
    EXPECT_EQ(files::safe_file_name(c.in), c.out) << c.in;
  }
}

class Attachments : public ::testing::Test {
 protected:
  TempFolder tmp;
  fs::path with_attachment(const fs::path& attached, const std::string& key) {
    fs::path out = tmp.path / "att.pdf";
    EXPECT_EQ(run("qpdf " + quoted(kSample) + " " + quoted(out) + " --add-attachment " + quoted(attached) +
                  " --key=" + key + " --"),
              0);
    return out;
  }
  void SetUp() override {
    if (!have_qpdf()) GTEST_SKIP() << "qpdf is needed";
  }
};

TEST_F(Attachments, SavedThroughTheSaveDialogAsTheyAre) {
  write_all(tmp.path / "notes.txt", "first line\nsecond line\n");
  fs::path att = with_attachment(tmp.path / "notes.txt", "n");
  App app;
  ASSERT_EQ(app.open_path(att.string()), OpenOutcome::Opened);
  const fs::path out = tmp.path / "out" / "out.txt";
  fs::create_directories(out.parent_path());
  app.picker_preset = std::vector<std::string>{out.string()};
  app.open_attachment(app.tabs[0].document_id, 0, false);
  frame(app);
  EXPECT_EQ(app.status.text, "Saved " + out.string());
  ASSERT_EQ(run("qpdf --show-attachment=n " + quoted(att) + " > " + quoted(tmp.path / "expected.txt")), 0);
  EXPECT_EQ(read_all(out), read_all(tmp.path / "expected.txt"));
  for (const auto& entry : fs::directory_iterator(out.parent_path())) EXPECT_EQ(entry.path(), out);
}

TEST_F(Attachments, APdfAttachmentOpensInANewTab) {
  fs::path att = with_attachment(kSample, "s");
  App app;
  ASSERT_EQ(app.open_path(att.string()), OpenOutcome::Opened);
  app.open_attachment(app.tabs[0].document_id, 0, true);
  ASSERT_EQ(app.tabs.size(), 2u);
  const auto* document = app.session.find(app.tabs[1].document_id);
  EXPECT_EQ(document->name, "sample.pdf");
  EXPECT_FALSE(document->path);
  app.open_attachment(app.tabs[0].document_id, 5, true);  // no such attachment
  EXPECT_EQ(app.tabs.size(), 2u);
}

}  // namespace
}  // namespace quill::ui
