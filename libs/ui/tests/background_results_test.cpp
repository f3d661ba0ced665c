#include <gtest/gtest.h>

#include <testkit/pdf_file.hpp>

#include "ui/app.hpp"
#include "ui/forms/common_values.hpp"
#include "ui/geometry/rotated_fraction_rect.hpp"
#include "ui/print/print_dialog.hpp"
#include "ui/text_trims.hpp"

namespace quill::ui {
namespace {

TEST(BackgroundResults, UpdateCheckThatStopsWithoutAnswer) {
  App app;
  auto channel = std::make_shared<OneShot<UpdateCheckResult>>();
  app.update_state = UpdateChecking{channel};
  app.drain_background_results();
  EXPECT_TRUE(std::holds_alternative<UpdateChecking>(app.update_state));
  channel->close();
  app.drain_background_results();
  ASSERT_TRUE(std::holds_alternative<UpdateFailed>(app.update_state));
  EXPECT_EQ(std::get<UpdateFailed>(app.update_state).message, "the update check stopped unexpectedly");
  auto answered = std::make_shared<OneShot<UpdateCheckResult>>();
  app.update_state = UpdateChecking{answered};
  answered->send({"1.0", "", true});
  app.drain_background_results();
  EXPECT_TRUE(std::holds_alternative<UpdateCheckResult>(app.update_state));
}

TEST(BackgroundResults, OneOptionsJobPerPrinter) {
  App app;
  std::vector<std::function<void()>> started;
  app.start_printer_options_thread = [&](std::function<void()> body) { started.push_back(std::move(body)); };
  app.print_dialog.awaited_printer = "office";
  app.printer_options_request = PrinterOptionsRequest{"office"};
  app.drain_background_results();
  app.printer_options_request = PrinterOptionsRequest{"office"};
  app.drain_background_results();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(app.printer_options_jobs.size(), 1u);
  started[0]();  // the provider answers every printer with an empty list
  app.drain_background_results();
  EXPECT_TRUE(app.printer_options_jobs.empty());
  EXPECT_FALSE(app.print_dialog.awaited_printer);
  EXPECT_EQ(app.print_dialog.printer, "office");
  EXPECT_TRUE(app.print_dialog.options.empty());
  // A job whose thread never ran still leaves once its body is gone.
  app.printer_options_request = PrinterOptionsRequest{"lab"};
  app.drain_background_results();
  started.clear();
  app.drain_background_results();
  EXPECT_TRUE(app.printer_options_jobs.empty());
}

TEST(BackgroundResults, ThePrinterListChoosesAPrinter) {
  struct Case {
    bool keep;
    std::optional<std::string> chosen;
    std::vector<Printer> list;
    std::optional<std::string> expected;
    bool keep_after;
  };
  const std::vector<Printer> three = {{"a", false}, {"b", true}, {"c", false}};
  for (const auto& c : {Case{true, "c", three, "c", true}, Case{true, "gone", three, "b", false},
                        Case{false, "c", three, "b", false}, Case{true, std::nullopt, three, std::nullopt, true},
                        Case{true, "c", {}, std::nullopt, false}, Case{false, std::nullopt, {{"x", false}, {"y", false}}, "x", false}}) {
    App app;
    app.keep_chosen_printer = c.keep;
    app.chosen_printer = c.chosen;
    app.printers_loading = true;
    app.printer_list_receiver = std::make_shared<OneShot<std::vector<Printer>>>();
    app.printer_list_receiver->send(c.list);
    app.drain_background_results();
    EXPECT_EQ(app.chosen_printer, c.expected);
    EXPECT_EQ(app.keep_chosen_printer, c.keep_after);
    EXPECT_FALSE(app.printers_loading);
    EXPECT_FALSE(app.printer_list_receiver);
    EXPECT_EQ(app.printers.size(), c.list.size());
  }
}

class ScriptedJob final : public PrintJob {
 public:
  explicit ScriptedJob(std::vector<PrintEvent> events) : events_(std::move(events)) {}
  Poll poll() override { return {std::exchange(events_, {}), true}; }

 private:
  std::vector<PrintEvent> events_;
};

TEST(BackgroundResults, PrintJobEventsBecomeTheStatus) {
  App app;
  app.print_jobs.push_back(std::make_unique<ScriptedJob>(std::vector<PrintEvent>{{"office", PrintEvent::Kind::Sent, ""}}));
  app.drain_background_results();
  EXPECT_EQ(app.status.text, "Sent to office");
  EXPECT_TRUE(app.print_jobs.empty());
  app.print_jobs.push_back(std::make_unique<ScriptedJob>(std::vector<PrintEvent>{
      {"office", PrintEvent::Kind::Sent, "3 pages"}, {"office", PrintEvent::Kind::Progress, "ignored"}}));
  app.drain_background_results();
  EXPECT_EQ(app.status.text, "Sent to office: 3 pages");
  app.print_jobs.push_back(std::make_unique<ScriptedJob>(
      std::vector<PrintEvent>{{"office", PrintEvent::Kind::Failed, "The printer office is out of paper."}}));
  app.drain_background_results();
  EXPECT_EQ(app.status.text, "The printer office is out of paper.");
}

TEST(BackgroundResults, ExportProgressAndRepaints) {
  App app;
  app.repaint_handle = std::make_shared<shell::RepaintHandle>();
  app.export_progress = std::make_shared<ExportProgress>();
  app.show_export_progress();
  EXPECT_TRUE(app.status.text.empty());
  EXPECT_TRUE(app.repaint_handle->take_deadline());
  {
    std::lock_guard lock(app.export_progress->mutex);
    app.export_progress->outcome = ExportProgress::Running{};
    app.export_progress->total = 1;
  }
  app.show_export_progress();
  EXPECT_TRUE(app.status.text.empty());  // a single file shows only the final message
  {
    std::lock_guard lock(app.export_progress->mutex);
    app.export_progress->total = 12;
    app.export_progress->done = 3;
  }
  app.show_export_progress();
  EXPECT_EQ(app.status.text, "Exporting\u2026 3 of 12");
  {
    std::lock_guard lock(app.export_progress->mutex);
    app.export_progress->outcome = ExportProgress::Finished{"Exported 12 pages"};
  }
  app.show_export_progress();
  EXPECT_EQ(app.status.text, "Exported 12 pages");
  EXPECT_FALSE(app.export_progress);
}

TEST(SmallFunctions, Trims) {
  EXPECT_EQ(marks::trim_pattern_brackets("<<1 of n>>"), "1 of n");
  EXPECT_EQ(marks::trim_pattern_brackets("<a<b>"), "a<b");
  EXPECT_EQ(marks::trim_pattern_brackets("<><>"), "");
  EXPECT_EQ(options::trim_percent_signs("150%%"), "150");
  EXPECT_EQ(options::trim_percent_signs("%150"), "%150");
  EXPECT_EQ(options::strip_measure_prefix("measure-measure-area"), "area");
  EXPECT_EQ(options::strip_measure_prefix("area-measure-"), "area-measure-");
  EXPECT_FALSE(canvas::keep_nonblank_text(std::string(" \u3000\t")));
  EXPECT_EQ(canvas::keep_nonblank_text(std::string(" a ")), " a ");
  EXPECT_FALSE(canvas::keep_nonblank_text(std::nullopt));
  EXPECT_FALSE(editing::text_edit_changed(std::nullopt));
  EXPECT_TRUE(editing::text_edit_changed(InPlaceTextEdit{"ab", "a"}));
}

TEST(SmallFunctions, RotatedFractionRect) {
  const geometry::Rect shown{0, 0, 100, 200}, fallback{1, 2, 3, 4};
  EXPECT_EQ(geometry::rotated_fraction_rect(geometry::Rect{0, 0, 0.5f, 0.25f}, shown, 90, fallback),
            (geometry::Rect{75, 0, 100, 100}));
  EXPECT_EQ(geometry::rotated_fraction_rect(geometry::Rect{0, 0, 0.5f, 0.25f}, shown, 45, fallback),
            (geometry::Rect{0, 0, 50, 50}));
  EXPECT_EQ(geometry::rotated_fraction_rect(std::nullopt, shown, 90, fallback), fallback);
}

TEST(SmallFunctions, CommonValuesAndPrinters) {
  using forms::FieldColor;
  EXPECT_FALSE(forms::common_color({}));
  EXPECT_FALSE(forms::common_color({FieldColor{2, {}}}));
  EXPECT_FALSE(forms::common_color({FieldColor{1, {1, 0, 0}}})->mixed);
  EXPECT_FALSE(forms::common_color({FieldColor{1, {1, 0, 0}}, FieldColor{3, {1, 0, 0}}})->mixed);
  EXPECT_TRUE(forms::common_color({FieldColor{1, {1, 0, 0}}, FieldColor{1, {1, 0, 0.5f}}})->mixed);
  EXPECT_FALSE(forms::common_color({FieldColor{0, {}}, FieldColor{0, {1, 1, 1}}})->mixed);
  const float nan = std::nanf("");
  EXPECT_TRUE(forms::common_color({FieldColor{1, {nan, 0, 0}}, FieldColor{1, {nan, 0, 0}}})->mixed);

  quill::forms::FormModel model;
  model.fields.resize(2);
  model.fields[0].name = "a";
  model.fields[0].flags = 4096;
  model.fields[1].name = "b";
  EXPECT_FALSE(forms::common_multiline_flag(model, {}));
  EXPECT_TRUE(forms::common_multiline_flag(model, {"a", "b"})->mixed);
  EXPECT_TRUE(forms::common_multiline_flag(model, {"a"})->value);

  EXPECT_EQ(print::printer_label(print::kBrowserPrinter), "Browser's print dialog");
}

TEST(SmallFunctions, CommonCheckStyleTellsCheckFromNoStyle) {
  const auto bytes = testkit::assemble_numbered_pdf(
      {{1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R 11 0 R 12 0 R 13 0 R] >> >>"},
       {2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>"},
       {4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Annots [10 0 R 11 0 R 12 0 R 13 0 R] >>"},
       {10, "<< /FT /Btn /T (check) /Subtype /Widget /Rect [0 0 20 20] /MK << /CA (4) >> >>"},
       {11, "<< /FT /Btn /T (star) /Subtype /Widget /Rect [0 0 20 20] /MK << /CA (H) >> >>"},
       {12, "<< /FT /Tx /T (text) /Subtype /Widget /Rect [0 0 20 20] >>"},
       {13, "<< /FT /Btn /T (check2) /Subtype /Widget /Rect [0 0 20 20] /MK << /CA (4) >> >>"}},
      "/Root 1 0 R");
  auto buffer = std::make_shared<const cos::Buffer>(bytes.begin(), bytes.end());
  auto document = cos::Document::load(buffer, cos::SecuritySource::none());
  ASSERT_TRUE(document);
  const auto model = quill::forms::build_form_model(*document);
  using Style = quill::forms::CheckStyle;
  auto common = [&](std::vector<std::string> names) { return forms::common_check_style(*document, model, names); };
  EXPECT_FALSE(common({}));
  EXPECT_EQ(common({"check"})->value, Style::Check);
  EXPECT_FALSE(common({"check", "check2"})->mixed);
  EXPECT_TRUE(common({"check", "star"})->mixed);
  // A check box in the Check style and a text field do not share a style.
  EXPECT_TRUE(common({"check", "text"})->mixed);
  EXPECT_TRUE(common({"text", "check"})->mixed);
  EXPECT_EQ(common({"text", "missing"})->value, std::nullopt);
  EXPECT_FALSE(common({"text", "missing"})->mixed);
  EXPECT_EQ(forms::check_style_code(Style::Check), 0);
  EXPECT_EQ(forms::check_style_code(Style::Star), 5);
  EXPECT_EQ(forms::check_style_code(std::nullopt), forms::kNoCheckStyle);
}

TEST(SmallFunctions, Printers) {
  EXPECT_EQ(print::printer_label("browser"), "browser");
  PrintDialogState dialog;
  dialog.awaited_printer = "a";
  print::accept_printer_options(dialog, "b", {"x"});
  EXPECT_EQ(dialog.awaited_printer, "a");
  EXPECT_FALSE(dialog.printer);
  print::accept_printer_options(dialog, "a", {});
  EXPECT_FALSE(dialog.awaited_printer);
  EXPECT_EQ(dialog.printer, "a");
}

}  // namespace
}  // namespace quill::ui
