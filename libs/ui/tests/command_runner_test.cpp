// The command spine end to end in a headless App: refusals in three states,
// texts for ids that are not commands, Open first, the guard, and the page
// commands, undo, redo and saving checked with qpdf, pdfinfo and pdftotext.
#include "ui/commands/command_runner.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "test_files.hpp"
#include "ui/app.hpp"
#include "ui/commands/edits.hpp"

namespace quill::ui {
namespace {

using namespace testing;

const fs::path kSpecPdf = "/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf";

std::string output_of(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return out;
  char chunk[4096];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, n);
  pclose(pipe);
  return out;
}

// The rotation pdfinfo reports for each page.
std::vector<int> rotations(const fs::path& file) {
  std::vector<int> rot;
  const std::string text = output_of("pdfinfo -f 1 -l 99 " + quoted(file));
  for (std::size_t at = text.find(" rot:"); at != std::string::npos; at = text.find(" rot:", at + 1))
    rot.push_back(std::atoi(text.c_str() + at + 5));
  return rot;
}

// A dialog body that records each request and answers at once.
class RecordingDialogs final : public pickers::FileDialogs {
 public:
  std::vector<std::string> show(const pickers::PickerRequest& request) override {
    std::lock_guard lock(mutex);
    requests.push_back(request);
    return answer;
  }
  std::mutex mutex;
  std::vector<pickers::PickerRequest> requests;
  std::vector<std::string> answer;
};

class Commands : public ::testing::Test {
 protected:
  TempFolder tmp;
  fs::path five, restricted;
  App app;
  void SetUp() override {
    if (!have_qpdf()) GTEST_SKIP() << "qpdf is needed";
    const fs::path source = fs::exists(kSpecPdf) ? kSpecPdf : kSample;
    five = tmp.path / "five.pdf";
    std::string pages = fs::exists(kSpecPdf) ? quoted(source) + " 1-5" : "";
    if (pages.empty())
      for (int i = 0; i < 5; ++i) pages += quoted(source) + " ";
    ASSERT_EQ(run("qpdf --empty --pages " + pages + " -- " + quoted(five)) & 0xff00, 0);
    restricted = tmp.path / "r.pdf";
    ASSERT_EQ(run("qpdf --encrypt u o 256 --modify=none --extract=n --print=none --assemble=n --annotate=n --form=n "
                  "-- " + quoted(five) + " " + quoted(restricted)) & 0xff00,
              0);
  }
  void open(const fs::path& file, const std::optional<std::string>& password = std::nullopt) {
    app.open_path(file.string());
    if (password) app.answer_password_prompt(*password);
    ASSERT_TRUE(app.active_document());
  }
  // Runs the command as the control channel does and gives the status.
  std::string run_cmd(std::string_view id) {
    app.status = {};
    commands::run_command_guarded(app, id);
    return app.status.text;
  }
};

TEST_F(Commands, IdsThatAreNotCommands) {
  for (auto [id, text] : std::map<std::string, std::string>{
           {"ai.ask", "`ai.ask` needs an AI provider (off by default)"},
           {"export.xlsx", "`export.xlsx` ships in milestone M10"},
           {"nope.cmd", "`nope.cmd` is not available yet"}}) {
    commands::invoke_command(app, id);
    EXPECT_EQ(app.status.text, text);
    EXPECT_FALSE(commands::dispatch_command(app, id));
  }
  EXPECT_FALSE(app.picker_open->load());
}

// Every disabled command's refusal in one state, against the expected text.
void expect_refusals(App& app, const std::function<std::string(const engine::CommandSpec&)>& expected) {
  for (const engine::CommandSpec& spec : engine::command_table()) {
    if (commands::command_enabled(app, spec)) continue;
    app.status = {};
    EXPECT_FALSE(commands::dispatch_command(app, spec.id)) << spec.id;
    EXPECT_EQ(app.status.text, expected(spec)) << spec.id;
  }
}

TEST_F(Commands, RefusalsOnTheHomeScreen) {
  int disabled = 0;
  for (const engine::CommandSpec& spec : engine::command_table()) disabled += !commands::command_enabled(app, spec);
  EXPECT_EQ(disabled, 204 - 36);
  expect_refusals(app, [](const engine::CommandSpec& spec) -> std::string {
    if (spec.enable.kind == engine::EnableClass::CanUndo) return "Nothing to undo";
    if (spec.enable.kind == engine::EnableClass::CanRedo) return "Nothing to redo";
    return "Open a document first";
  });
}

TEST_F(Commands, RefusalsOnAPlainDocument) {
  open(five);
  const std::map<std::string_view, std::string> expected{
      {"file.revert", "Nothing to undo"},
      {"edit.undo", "Nothing to undo"},
      {"edit.redo", "Nothing to redo"},
      {"view.layout.cover", "Switch to two-page view first to show the cover page"},
      {"edit.copy", ""},
      {"view.previous_view", ""},
      {"view.next_view", ""},
      {"form.clear", "This document has no form fields you can fill in"},
      {"comment.flatten", "This document has no comments to flatten"},
      {"comment.export", "This document has no comments to export"},
      {"comment.summarize", "This document has no comments to summarize"},
      {"form.import_data", "This document has no form fields"},
      {"form.export_data", "This document has no form fields"},
      {"form.flatten", "This document has no form fields to flatten"},
      {"form.tab_order.row", "This document has no form fields"},
      {"form.tab_order.column", "This document has no form fields"},
      {"form.tab_order.structure", "This document has no form fields"},
      {"form.field.properties", "This document has no form fields"},
      {"redact.apply", "There are no redaction marks (mark text, areas or pages first)"},
      {"redact.clear", "There are no redaction marks (mark text, areas or pages first)"},
      {"edit.header_footer.update", "This document has no header or footer to change"},
      {"edit.header_footer.remove", "This document has no header or footer to change"},
      {"edit.watermark.update", "This document has no watermark to change"},
      {"edit.watermark.remove", "This document has no watermark to change"},
      {"edit.background.update", "This document has no background to change"},
      {"edit.background.remove", "This document has no background to change"},
      {"protect.remove", "This document isn't password-protected"},
      {"protect.unlock", "This document has no restrictions to lift"},
  };
  std::set<std::string_view> seen;
  expect_refusals(app, [&](const engine::CommandSpec& spec) {
    seen.insert(spec.id);
    auto it = expected.find(spec.id);
    return it == expected.end() ? std::string("(enabled)") : it->second;
  });
  EXPECT_EQ(seen.size(), expected.size());
  app.active()->two_page = true;
  EXPECT_TRUE(commands::command_enabled(app, *engine::find_command("view.layout.cover")));
}

TEST_F(Commands, RefusalsOnARestrictedDocument) {
  open(restricted, "u");
  const std::string security = "The document's security settings don't allow this change";
  expect_refusals(app, [&](const engine::CommandSpec& spec) -> std::string {
    using engine::EnableClass;
    switch (spec.enable.kind) {
      case EnableClass::AssemblePages:
      case EnableClass::ModifyContents:
      case EnableClass::Annotate:
      case EnableClass::FillForm:
      case EnableClass::HasComments:
      case EnableClass::HasFormFields:
      case EnableClass::HasRedactionMarks:
      case EnableClass::HasPageAddition: return security;
      case EnableClass::ExtractContent:
        return spec.id == "edit.copy" ? "The document's security settings don't allow copying text and images"
                                      : "The document's security settings don't allow copying text and images";
      case EnableClass::PrintDocument: return "The document's security settings don't allow printing";
      case EnableClass::CanUndo: return "Nothing to undo";
      case EnableClass::CanRedo: return "Nothing to redo";
      case EnableClass::CoverPage: return "Switch to two-page view first to show the cover page";
      default: return spec.id == "view.next_view" || spec.id == "view.previous_view" ? "" : "(enabled)";
    }
  });
  // A security change is offered; the engine's rule still needs full control.
  EXPECT_TRUE(commands::command_enabled(app, *engine::find_command("protect.password")));
  EXPECT_TRUE(commands::command_enabled(app, *engine::find_command("protect.remove")));
  EXPECT_TRUE(commands::command_enabled(app, *engine::find_command("protect.unlock")));
}

TEST_F(Commands, AToolOnTheHomeScreenOpensAFileFirst) {
  auto dialogs = std::make_shared<RecordingDialogs>();
  dialogs->answer = {five.string()};
  app.file_dialogs = dialogs;
  auto repaint = std::make_shared<shell::RepaintHandle>();
  std::atomic<int> wakes = 0;
  repaint->set_waker([&] { ++wakes; });
  app.repaint_handle = repaint;
  std::vector<std::string> ran;
  app.command_handler = [&](App&, const std::string& id) { ran.push_back(id); };

  commands::invoke_command(app, "file.save");  // not a catalogue tool
  EXPECT_EQ(app.status.text, "Open a document first");
  commands::invoke_command(app, "redact.search");
  while (wakes == 0) std::this_thread::yield();
  app.drain_picks();
  ASSERT_EQ(dialogs->requests.size(), 1u);
  const pickers::PickerRequest& request = dialogs->requests[0];
  EXPECT_EQ(request.title, "Find text and redact");
  EXPECT_EQ(request.kind, pickers::PickerKind::OpenFile);
  ASSERT_EQ(request.filters.size(), 2u);
  EXPECT_EQ(request.filters[0].name, "PDF");
  EXPECT_EQ(request.filters[1].name, "Images and text (converted to PDF)");
  EXPECT_EQ(request.filters[1].extensions.size(), 12u);
  ASSERT_EQ(app.tabs.size(), 1u);
  EXPECT_EQ(ran, std::vector<std::string>{"redact.search"});
}

TEST_F(Commands, TheGuardContainsFailuresAndTellsWhetherAnythingChanged) {
  app.start_picker_thread = [](std::function<void()>) -> std::optional<std::string> {
    throw std::runtime_error("boom");
  };
  EXPECT_TRUE(commands::run_command_guarded(app, "file.open"));
  EXPECT_EQ(app.status.text, "That didn't work: an internal error stopped it (boom). Your documents are unchanged.");
  app.picker_open->store(false);
  app.start_picker_thread = [](std::function<void()>) -> std::optional<std::string> { throw 7; };
  commands::run_command_guarded(app, "file.open");
  EXPECT_EQ(app.status.text,
            "That didn't work: an internal error stopped it (unknown error). Your documents are unchanged.");
  app.start_picker_thread = nullptr;
  app.picker_open->store(false);

  // An edit went in before the failure: no claim that nothing changed.
  open(five);
  auto repaint = std::make_shared<shell::RepaintHandle>();
  repaint->set_waker([] { throw std::runtime_error("late"); });
  app.repaint_handle = repaint;
  commands::run_command_guarded(app, "page.rotate");
  EXPECT_EQ(app.status.text, "That didn't work: an internal error stopped it (late).");
  app.repaint_handle.reset();
  EXPECT_EQ(run_cmd("edit.undo"), "Undid Rotate page");  // the next command runs normally
}

TEST_F(Commands, RotateSaveUndoAndTheHistoryLimit) {
  if (std::system("pdfinfo -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdfinfo is needed";
  const std::string old_bytes = read_all(five);
  open(five);
  app.active()->selected_pages = {1, 3};
  EXPECT_EQ(run_cmd("page.rotate"), "");
  EXPECT_EQ(app.active()->selected_pages, (std::set<std::uint32_t>{1, 3}));
  EXPECT_EQ(run_cmd("file.save"), "Saved five.pdf");
  EXPECT_EQ(rotations(five), (std::vector<int>{0, 90, 0, 90, 0}));
  const std::string new_bytes = read_all(five);
  EXPECT_EQ(new_bytes.compare(0, old_bytes.size(), old_bytes), 0);  // an appended update
  EXPECT_EQ(run("qpdf --check " + quoted(five) + " >/dev/null 2>&1") & 0xff00, 0);
  EXPECT_EQ(run_cmd("edit.undo"), "Undid Rotate pages");
  EXPECT_EQ(run_cmd("edit.redo"), "Redid Rotate pages");
  EXPECT_EQ(run_cmd("edit.undo"), "Undid Rotate pages");
  EXPECT_EQ(run_cmd("file.save"), "Saved five.pdf");
  EXPECT_EQ(rotations(five), (std::vector<int>{0, 0, 0, 0, 0}));

  app.active()->selected_pages.clear();
  for (int i = 0; i < 101; ++i) ASSERT_TRUE(commands::dispatch_command(app, "page.rotate"));
  for (int i = 0; i < 100; ++i) ASSERT_EQ(run_cmd("edit.undo"), "Undid Rotate page") << i;
  EXPECT_EQ(run_cmd("edit.undo"), "Nothing to undo");
  commands::dispatch_command(app, "page.rotate_ccw");
  EXPECT_EQ(run_cmd("edit.redo"), "Nothing to redo");
}

TEST_F(Commands, SaveAsWritesAWholeFileAndAReadOnlyTargetIsRefused) {
  open(five);
  ASSERT_TRUE(commands::dispatch_command(app, "page.rotate"));
  const fs::path copy = tmp.path / "new.pdf";
  const std::uint64_t id = app.active()->document_id;
  ASSERT_TRUE(app.save_document(id, copy.string(), true));
  EXPECT_EQ(app.status.text, "Saved new.pdf");
  const std::string written = read_all(copy);
  const std::string old_bytes = read_all(five);
  EXPECT_NE(written.compare(0, old_bytes.size(), old_bytes), 0);
  std::size_t startxrefs = 0;
  for (auto at = written.find("startxref"); at != std::string::npos; at = written.find("startxref", at + 1)) ++startxrefs;
  EXPECT_EQ(startxrefs, 1u);
  EXPECT_EQ(run("qpdf --check " + quoted(copy) + " >/dev/null 2>&1") & 0xff00, 0);
  EXPECT_EQ(app.active_document()->name, "new.pdf");

  ASSERT_TRUE(commands::dispatch_command(app, "page.rotate"));
  ASSERT_EQ(::chmod(copy.c_str(), 0444), 0);
  const std::string before = read_all(copy);
  EXPECT_FALSE(app.save_document(id, copy.string(), false));
  EXPECT_EQ(app.status.text,
            "Couldn't save " + copy.string() + ": the file is read-only; save a copy with Save As");
  EXPECT_EQ(read_all(copy), before);
  EXPECT_TRUE(app.active_document()->modified);
}

TEST_F(Commands, ASignedDocumentSavedElsewhereKeepsItsSignature) {
  if (std::system("mutool -v >/dev/null 2>&1 && pdfsig -v >/dev/null 2>&1 && openssl version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "mutool, pdfsig and openssl are needed";
  const fs::path dir = tmp.path;
  write_all(dir / "addsig.js",
            "var doc = new PDFDocument(scriptArgs[0]);\n"
            "var page = doc.findPage(0);\n"
            "var widget = doc.addObject({Type: 'Annot', Subtype: 'Widget', FT: 'Sig', T: 'Sig1', Rect: [50, 50, 250, "
            "100], F: 4, P: page});\n"
            "if (!page.get('Annots') || page.get('Annots').isNull()) page.put('Annots', doc.newArray());\n"
            "page.get('Annots').push(widget);\n"
            "var form = doc.newDictionary(); form.put('Fields', doc.newArray()); form.get('Fields').push(widget);\n"
            "form.put('SigFlags', 3); doc.getTrailer().get('Root').put('AcroForm', doc.addObject(form));\n"
            "doc.save(scriptArgs[1], '');\n");
  const std::string q = quoted(dir);
  ASSERT_EQ(run("cd " + q + " && openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=Tester -days 2 -keyout k.pem "
                "-out c.pem >/dev/null 2>&1 && openssl pkcs12 -export -inkey k.pem -in c.pem -out t.p12 -passout "
                "pass:pw >/dev/null 2>&1 && mutool run addsig.js five.pdf unsigned.pdf >/dev/null 2>&1"),
            0);
  const std::string objects = output_of("mutool show " + quoted(dir / "unsigned.pdf") + " grep");
  const auto at = objects.find("/FT/Sig");
  ASSERT_NE(at, std::string::npos);
  const std::size_t line = objects.rfind('\n', at) + 1;
  const int number = std::atoi(objects.c_str() + line);
  ASSERT_EQ(run("cd " + q + " && mutool sign -s t.p12 -P pw -o signed.pdf unsigned.pdf " + std::to_string(number) +
                " >/dev/null 2>&1"),
            0);
  ASSERT_NE(output_of("pdfsig " + quoted(dir / "signed.pdf")).find("Signature is Valid."), std::string::npos);

  open(dir / "signed.pdf");
  ASSERT_TRUE(app.active_document()->is_signed());
  annot::CommentSpec note;
  note.kind = annot::kinds::Note{annot::Point{100, 700}};
  note.contents = "checked";
  editing::apply_edit(app, engine::op::AddComment{note});
  const fs::path copy = dir / "copy.pdf";
  ASSERT_TRUE(app.save_document(app.active()->document_id, copy.string(), true)) << app.status.text;
  const std::string signed_bytes = read_all(dir / "signed.pdf");
  EXPECT_EQ(read_all(copy).compare(0, signed_bytes.size(), signed_bytes), 0);
  EXPECT_NE(output_of("pdfsig " + quoted(copy)).find("Signature is Valid."), std::string::npos);
}

TEST_F(Commands, SnapshotsOfEditedDocumentsAndWhatASaveDoesToThem) {
  const fs::path folder = tmp.path / "Recovery";
  app.recovery = recovery::RecoveryStore{folder};
  app.load_recovery_journal();
  open(five);
  ASSERT_TRUE(commands::dispatch_command(app, "page.rotate"));
  const std::uint64_t plain = app.active()->document_id;
  open(restricted, "o");
  ASSERT_TRUE(commands::dispatch_command(app, "page.rotate")) << app.status.text;
  const std::uint64_t locked = app.active()->document_id;
  shell::FrameContext frame;
  frame.repaint = std::make_shared<shell::RepaintHandle>();
  frame.time = 61;
  app.run_snapshot_pass(frame);
  ASSERT_EQ(app.recovery_keys.size(), 2u);
  const fs::path plain_copy = folder / (app.recovery_keys.at(plain) + ".pdf");
  const fs::path locked_copy = folder / (app.recovery_keys.at(locked) + ".pdf");
  EXPECT_EQ(run("qpdf --check " + quoted(plain_copy) + " >/dev/null 2>&1") & 0xff00, 0);
  EXPECT_EQ(run("qpdf --check --password=u " + quoted(locked_copy) + " >/dev/null 2>&1") & 0xff00, 0);
  EXPECT_EQ(output_of("qpdf --show-encryption " + quoted(locked_copy)).find("File is not encrypted"),
            std::string::npos);
  EXPECT_NE(output_of("qpdf --password=u --show-encryption " + quoted(locked_copy)).find("R = 6"), std::string::npos);
  if (std::system("jq --version >/dev/null 2>&1") == 0) {
    const fs::path meta = folder / (app.recovery_keys.at(locked) + ".json");
    EXPECT_EQ(output_of("jq -r 'keys_unsorted|join(\",\")' " + quoted(meta)),
              "key,name,path,saved_at,encrypted,instance\n");
    EXPECT_NE(read_all(meta).find("\"encrypted\": true"), std::string::npos) << read_all(meta);
  }

  // A refused save keeps the snapshot; a save that worked removes it.
  app.active_tab = 0;
  ASSERT_EQ(::chmod(five.c_str(), 0444), 0);
  const std::string before = read_all(five);
  EXPECT_EQ(run_cmd("file.save"), "Couldn't save " + five.string() + ": the file is read-only; save a copy with Save As");
  EXPECT_EQ(read_all(five), before);
  EXPECT_TRUE(fs::exists(plain_copy));
  ASSERT_EQ(::chmod(five.c_str(), 0644), 0);
  EXPECT_EQ(run_cmd("file.save"), "Saved five.pdf");
  EXPECT_FALSE(fs::exists(plain_copy));
  EXPECT_FALSE(fs::exists(folder / (fs::path(plain_copy).stem().string() + ".json")));
}

TEST_F(Commands, PagesCopiedIntoAnotherDocument) {
  if (std::system("pdftotext -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is needed";
  const fs::path two = tmp.path / "two.pdf";
  ASSERT_EQ(run("qpdf --empty --pages " + quoted(five) + " 4-5 -- " + quoted(two)) & 0xff00, 0);
  open(five);
  app.active()->selected_pages = {0, 2};
  EXPECT_EQ(run_cmd("page.copy"), "Copied 2 pages");
  open(two);
  app.active()->current_page = 0;
  run_cmd("page.paste");
  if (app.status.text.find("not available") != std::string::npos) GTEST_SKIP() << app.status.text;
  EXPECT_EQ(app.active()->selected_pages, (std::set<std::uint32_t>{1, 2}));
  EXPECT_EQ(run_cmd("file.save"), "Saved two.pdf");
  EXPECT_EQ(qpdf_pages(two), 4);
  auto text = [](const fs::path& f, int first, int last) {
    return output_of("pdftotext -f " + std::to_string(first) + " -l " + std::to_string(last) + " " + quoted(f) + " -");
  };
  EXPECT_EQ(text(two, 2, 2), text(five, 1, 1));
  EXPECT_EQ(text(two, 3, 3), text(five, 3, 3));
  run_cmd("edit.undo");
  EXPECT_EQ(app.active_document()->page_count(), 2u);

  app.active_tab = 0;
  app.active()->selected_pages = {0, 1, 2, 3, 4};
  EXPECT_EQ(run_cmd("page.cut"), "A document needs at least one page: copy instead");

  open(restricted, "u");
  EXPECT_EQ(run_cmd("page.copy"), "The document's security settings don't allow copying text and images");
}

std::vector<std::string> titles(const std::vector<render::OutlineNode>& level, const std::string& indent = "") {
  std::vector<std::string> out;
  for (const render::OutlineNode& node : level) {
    out.push_back(indent + node.title);
    for (std::string& child : titles(node.children, indent + "  ")) out.push_back(std::move(child));
  }
  return out;
}

TEST_F(Commands, BookmarksAddedRenamedAndMoved) {
  open(five);
  auto outline = [&] { return titles(app.active_document()->inspection.outline); };
  ASSERT_TRUE(outline().empty());
  EXPECT_TRUE(commands::dispatch_command(app, "bookmark.add"));
  EXPECT_EQ(app.selected_bookmark, (SelectedBookmark{{0}, "Untitled"}));
  EXPECT_TRUE(app.bookmarks_panel_requested);
  editing::bookmark_action(app, bookmark::Rename{{0}, "Intro"});
  commands::dispatch_command(app, "bookmark.add");
  EXPECT_EQ(app.selected_bookmark, (SelectedBookmark{{1}, "Untitled"}));
  editing::bookmark_action(app, bookmark::Indent{{1}});
  EXPECT_EQ(outline(), (std::vector<std::string>{"Intro", "  Untitled"}));

  // Moves that mean nothing make no edit.
  const std::uint64_t counter = app.active_document()->edit_counter;
  editing::bookmark_action(app, bookmark::Indent{{0, 0}});
  editing::bookmark_action(app, bookmark::Outdent{{0}});
  EXPECT_EQ(app.active_document()->edit_counter, counter);
  editing::bookmark_action(app, bookmark::Select{{7, 1}});
  EXPECT_EQ(app.selected_bookmark, (SelectedBookmark{{7, 1}, ""}));

  EXPECT_EQ(run_cmd("file.save"), "Saved five.pdf");
  if (std::system("mutool -v >/dev/null 2>&1") == 0) {
    const std::string shown = output_of("mutool show " + quoted(five) + " outline");
    const auto intro = shown.find("Intro");
    ASSERT_NE(intro, std::string::npos) << shown;
    EXPECT_NE(shown.find("Untitled", intro), std::string::npos) << shown;
  }

  // Outdent of [0, 0] puts it right after its former parent; MoveUp at 0
  // stays; MoveDown of the last asks for one past the end.
  editing::bookmark_action(app, bookmark::Outdent{{0, 0}});
  EXPECT_EQ(outline(), (std::vector<std::string>{"Intro", "Untitled"}));
  editing::bookmark_action(app, bookmark::MoveUp{{0}});
  EXPECT_EQ(outline(), (std::vector<std::string>{"Intro", "Untitled"}));
  editing::bookmark_action(app, bookmark::MoveDown{{0}});
  EXPECT_EQ(outline(), (std::vector<std::string>{"Untitled", "Intro"}));
  editing::bookmark_action(app, bookmark::MoveDown{{1}});
  EXPECT_EQ(outline(), (std::vector<std::string>{"Untitled", "Intro"}));
  editing::bookmark_action(app, bookmark::Delete{{0}});
  EXPECT_EQ(outline(), (std::vector<std::string>{"Intro"}));
  EXPECT_EQ(run_cmd("edit.undo"), "Undid Delete bookmark");
}

}  // namespace
}  // namespace quill::ui
