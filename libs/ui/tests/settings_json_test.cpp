#include "ui/settings/settings_json.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "test_files.hpp"
#include "ui/app.hpp"
#include "ui/files/stored_path.hpp"
#include "ui/shell/storage.hpp"

namespace quill::ui {
namespace {

using namespace testing;
using nlohmann::json;

bool have(const char* tool) { return run(std::string("command -v ") + tool + " >/dev/null 2>&1") == 0; }

// The standard output of a command, whole.
std::string output_of(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  return out;
}

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

void add_stamp_and_signature(App& app, std::vector<std::uint8_t> picture) {
  app.custom_stamps.push_back(CustomStamp{"Mine", "Approved", "approved.png", picture, 0});
  app.signature = ImageSignature{std::make_shared<const std::vector<std::uint8_t>>(picture)};
  app.initials = DrawnSignature{{{{0.1f, 2.0f}, {3.0f, 4.5f}}}};
  app.ui_scale = 0.1f;
}

TEST(SettingsJson, AFreshRecordIsCompactSortedAndHoldsTheDefaults) {
  App app;
  const std::string text = Settings::write_json(app);
  EXPECT_TRUE(text.starts_with(R"({"actions":[])")) << text.substr(0, 40);
  EXPECT_TRUE(text.ends_with(R"("units":"inches"})"));
  const json value = json::parse(text);
  EXPECT_EQ(value["theme"], "Light");
  EXPECT_EQ(value["javascript"], true);
  EXPECT_EQ(value["default_zoom"], "fit-width");
  EXPECT_EQ(value["combine_columns"], json::parse(R"({"order":["name","pages","size","modified","warnings"],"widths":null})"));
  EXPECT_EQ(value["combine_view"], "grid");
  EXPECT_EQ(value["default_layout"], "continuous");
  EXPECT_TRUE(value["docking_right"].is_null());
  EXPECT_TRUE(value["last_session"].is_null());
  EXPECT_EQ(value["reading_colors"], json::parse(R"({"params":null})"));
  EXPECT_EQ(value["sign_graphic"], "Name");
  for (const char* key : {"signature", "signature_image", "signature_text", "ui_scale", "initials"})
    EXPECT_TRUE(value[key].is_null()) << key;
  EXPECT_EQ(value["print_paper"], "US Letter");
  EXPECT_NE(text.find(R"("combine_zoom":1.0,)"), std::string::npos);  // floating-point members keep their fraction
  EXPECT_EQ(value.size(), 47u);  // every key of the table
}

TEST(SettingsJson, TheTextIsItsOwnSortedCompactFormForJqAndPython) {
  if (!have("jq") || !have("python3")) GTEST_SKIP() << "jq and python3 are needed";
  TempFolder tmp;
  App app;
  add_stamp_and_signature(app, {0x89, 'P', 'N', 'G', 0, 0xff, 0x10});
  app.author = "Zoë \x01 \"quoted\"";
  app.pinned_folders = {"/b", "/a"};
  app.reading_colors = ReadingColors{{1, 2, 3}, {250, 251, 252}, true, false};
  app.digital_ids.push_back(DigitalIdEntry{"/ids/me.p12", "Me", "CA", "me@example.org", "2030-01-01", "expired"});
  const fs::path file = tmp.path / "settings.json";
  const std::string text = Settings::write_json(app);
  write_all(file, text);
  // jq 1.6 prints 1.0 as 1, so it shows the key order; python keeps the number forms.
  EXPECT_EQ(output_of("jq -S -c . " + quoted(file)), output_of("jq -c . " + quoted(file)));
  EXPECT_EQ(trimmed(output_of("python3 -c 'import json,sys; t=open(sys.argv[1],encoding=\"utf-8\").read(); "
                              "print(json.dumps(json.loads(t), sort_keys=True, separators=(\",\",\":\"), "
                              "ensure_ascii=False))' " + quoted(file))),
            text);
}

TEST(SettingsJson, ByteValuesDecodeWithBase64AndFloatsAreWidened) {
  if (!have("base64")) GTEST_SKIP() << "base64 is needed";
  const std::vector<std::uint8_t> picture{0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0xfe, 0xff};
  App app;
  add_stamp_and_signature(app, picture);
  const json value = json::parse(Settings::write_json(app));
  const std::string expected(picture.begin(), picture.end());
  for (const json& encoded : {value["custom_stamps"][0]["data"], value["signature_image"]["Image"]}) {
    const std::string command = "printf '%s' '" + encoded.get<std::string>() + "' | base64 -d";
    EXPECT_EQ(output_of(command), expected) << encoded;
  }
  EXPECT_TRUE(value["signature"].is_null());
  EXPECT_TRUE(value["signature_text"].is_null());
  const std::string text = Settings::write_json(app);
  EXPECT_NE(text.find(R"("ui_scale":0.10000000149011612)"), std::string::npos);
  EXPECT_NE(text.find(R"("initials":{"Drawn":[[[0.10000000149011612,2.0],[3.0,4.5]]]})"), std::string::npos);
}

TEST(SettingsJson, TheKeysOwnRules) {
  App app;
  app.digital_ids = {DigitalIdEntry{"windows:MY/abc", "a", "", "", "", std::nullopt},
                     DigitalIdEntry{"keychain:login/x", "b", "", "", "", std::nullopt},
                     DigitalIdEntry{"windowsx", "c", "", "", "", std::nullopt}};
  app.default_zoom = DefaultZoom{ZoomKind::Percentage, 0.75f};
  app.print_paper = 4;
  app.default_two_page = true;
  app.default_continuous = false;
  app.right_panel = PanelKind::Attachments;
  app.signature = TypedSignature{"Ann Lee"};
  app.sign_graphic = SignGraphic::Picture;
  app.sign_graphic_picture = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 2, 3});
  app.combine_column_widths = std::array<float, 5>{1, 2, NAN, 4, 5};
  app.fill_text_size = std::numeric_limits<double>::infinity();
  json value = json::parse(Settings::write_json(app));
  ASSERT_EQ(value["digital_ids"].size(), 1u);
  EXPECT_EQ(value["digital_ids"][0]["path"], "windowsx");
  EXPECT_FALSE(value["digital_ids"][0].contains("unusable"));
  EXPECT_EQ(value["default_zoom"], "75%");
  EXPECT_EQ(value["print_paper"], "A4");
  EXPECT_EQ(value["default_layout"], "two-page");
  EXPECT_EQ(value["docking_right"], "Attachments");
  EXPECT_EQ(value["signature_text"], "Ann Lee");
  EXPECT_EQ(value["sign_graphic"], json::parse(R"({"Image":"AQID"})"));
  EXPECT_EQ(value["combine_columns"]["widths"], json::parse("[1.0,2.0,null,4.0,5.0]"));
  EXPECT_TRUE(value["fill_text_size"].is_null());
  app.pinned_folders = {"/home/\xff"};  // not valid UTF-8: written, with a replacement character
  EXPECT_EQ(json::parse(Settings::write_json(app))["pinned_folders"][0], "/home/\xEF\xBF\xBD");
  app.print_paper = 21;
  app.default_zoom = DefaultZoom{ZoomKind::FitPage, 1.0f};
  value = json::parse(Settings::write_json(app));
  EXPECT_TRUE(value["print_paper"].is_null());
  EXPECT_EQ(value["default_zoom"], "fit-page");
}

TEST(SettingsJson, WhatIsWrittenReadsBackToTheSameText) {
  App app;
  add_stamp_and_signature(app, {9, 8, 7});
  app.actions.push_back(SavedAction{"Tidy", "Cleans up", {{"sanitize", ""}, {"set_title", "Report"}}});
  app.theme = Theme::Dark;
  app.units = Units::Millimetres;
  app.scroll_speed = ScrollSpeed::Fast;
  app.default_mode = WorkspaceMode::Sign;
  app.default_zoom = DefaultZoom{ZoomKind::Percentage, 1.5f};
  app.recent_files.push_back(RecentFile{"a.pdf", "/x/a.pdf", 3, 1200});
  app.reading_colors = ReadingColors{{1, 2, 3}, {4, 5, 6}, false, true};
  app.javascript_disabled = true;
  app.date_language = "de";
  app.combine_column_order = {CombineColumn::Size, CombineColumn::Name, CombineColumn::Pages, CombineColumn::Modified,
                              CombineColumn::Warnings};
  app.reopen_last_session = true;
  const std::string text = Settings::write_json(app);
  App back;
  Settings::read_json(back, text);
  EXPECT_EQ(Settings::write_json(back), text);
}

TEST(SettingsJson, TheReaderLeavesMembersForMissingOrBadValues) {
  App app;
  Settings::read_json(app, R"({"theme":"Purple","units":7,"reopen_last_session":true,
      "signature":[[[1,2,3]]],"recent":[{"name":"a"}],"default_zoom":"12x%","ui_scale":1.25})");
  EXPECT_EQ(app.theme, Theme::Light);
  EXPECT_EQ(app.units, Units::Inches);
  EXPECT_TRUE(app.reopen_last_session);
  EXPECT_FALSE(app.signature);  // a point of three numbers is no point
  EXPECT_TRUE(app.recent_files.empty());
  EXPECT_EQ(app.default_zoom.kind, ZoomKind::FitWidth);
  EXPECT_EQ(app.ui_scale, std::optional<float>(1.25f));
  Settings::read_json(app, "not json");
  EXPECT_TRUE(app.reopen_last_session);
}

TEST(SettingsJson, StrokesReadStrictly) {
  auto strokes = settings::read_strokes(json::parse("[[[1,2.5],[3,4]],[]]"));
  ASSERT_TRUE(strokes);
  ASSERT_EQ(strokes->size(), 2u);
  EXPECT_EQ((*strokes)[0][1], (SignaturePoint{3.0f, 4.0f}));
  EXPECT_EQ(settings::read_strokes(json::parse("[[[1]]]")).error(), "invalid length 1, expected a point [x, y]");
  EXPECT_TRUE(settings::read_strokes(json::parse("[[[1,\"2\"]]]")).error().starts_with("invalid type"));
  EXPECT_TRUE(settings::read_strokes(json::parse("[1]")).error().starts_with("invalid type"));
}

mode_t mode_of(const fs::path& file) {
  struct stat info {};
  ::stat(file.c_str(), &info);
  return info.st_mode & 07777;
}

TEST(SettingsJson, TheSaveStoresTheTextPrivatelyAndKeepsAnExistingMode) {
  TempFolder tmp;
  const fs::path file = tmp.path / std::string(shell::kStorageFileName);
  {
    shell::Storage storage(file);
    App app;
    app.save(storage);
    ASSERT_FALSE(storage.flush());
  }
  EXPECT_EQ(mode_of(file), 0600u);
  shell::Storage stored(file);
  auto text = stored.get("brightfolio");
  ASSERT_TRUE(text);
  const App fresh;
  EXPECT_EQ(*text, Settings::write_json(fresh));

  ::chmod(file.c_str(), 0640);
  App app;
  app.theme = Theme::Dark;
  app.save(stored);
  ASSERT_FALSE(stored.flush());
  EXPECT_EQ(mode_of(file), 0640u);
  EXPECT_EQ(json::parse(*shell::Storage(file).get("brightfolio"))["theme"], "Dark");
}

}  // namespace
}  // namespace quill::ui
