#include "platform/log.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace quill::platform::log;

namespace {

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct TempFolder {
  fs::path path;
  TempFolder() {
    char name[] = "/tmp/platform-log-XXXXXX";
    path = mkdtemp(name);
  }
  ~TempFolder() { fs::remove_all(path); }
};

}  // namespace

TEST(LogFilter, DefaultAndTargets) {
  struct Case {
    std::optional<std::string_view> text;
    Level level;
    std::string_view target;
    bool enabled;
  };
  const Case cases[] = {
      {std::nullopt, Level::Info, "brightfolio", true},
      {std::nullopt, Level::Info, "brightfolio::single_instance", true},
      {std::nullopt, Level::Debug, "brightfolio", false},
      {std::nullopt, Level::Info, "mupdf", false},
      {std::nullopt, Level::Warn, "mupdf", true},
      {"   ", Level::Info, "brightfolio_x", true},  // blank text is the default; "brightfolio*" matches _x
      {"debug", Level::Debug, "anything", true},
      {"brightfolio=trace", Level::Trace, "brightfolio::x", true},
      {"brightfolio=trace", Level::Warn, "other", false},
      {"brightfolio=trace", Level::Error, "other", true},
      {"info,brightfolio::single_instance=off", Level::Error, "brightfolio::single_instance", false},
      {"info,brightfolio::single_instance=off", Level::Info, "brightfolio", true},
      {"foo=loud", Level::Error, "foo", true},  // skipped: default error
      {"foo=loud", Level::Warn, "foo", false},
      {"=info", Level::Info, "x", false},
      {"foo", Level::Trace, "foo", true},
      {"foo", Level::Trace, "foo::bar", true},
      {"foo", Level::Trace, "foobar", false},
      {"brightfolio=warn,brightfolio*=debug", Level::Debug, "brightfolio::single_instance", true},
      {"brightfolio*=debug,brightfolio=warn", Level::Debug, "brightfolio", true},  // star counts: longer wins
      {"a=info,a=error", Level::Info, "a", false},                                  // tie: later wins
      {"a=error,a=info", Level::Info, "a", true},
      {"brightfolio", Level::Trace, "brightfolio_x", false},
  };
  for (const auto& c : cases) {
    Filter filter = Filter::parse(c.text);
    EXPECT_EQ(filter.enabled(c.level, c.target), c.enabled)
        << (c.text ? *c.text : "(unset)") << " " << padded_name(c.level) << " " << c.target;
  }
  EXPECT_EQ(Filter::parse("warn,x=trace").most_verbose(), Level::Trace);
  EXPECT_EQ(Filter::parse(std::nullopt).most_verbose(), Level::Info);
}

TEST(LogLine, Format) {
  EXPECT_EQ(format_line(1741338245031, Level::Info, "main", "brightfolio", "hello\n"),
            "2025-03-07T09:04:05.031Z INFO  [main] brightfolio: hello\n");
  EXPECT_EQ(format_line(-5, Level::Error, "?", "t", "a\nb"), "1970-01-01T00:00:00.000Z ERROR [?] t: a\nb\n");
  EXPECT_EQ(rotate_log_name(0), "brightfolio.log");
  EXPECT_EQ(rotate_log_name(2), "brightfolio.2.log");
}

TEST(LogThreads, NamesKeepTheirFullLength) {
  EXPECT_EQ(thread_name(), "main");
  std::string other, named;
  std::thread([&] {
    other = thread_name();
    set_thread_name("brightfolio-open");
    named = thread_name();
  }).join();
  EXPECT_EQ(other, "?");
  EXPECT_EQ(named, "brightfolio-open");
}

TEST(LogFile, EarlyLinesRotationAndDroppedCount) {
  TempFolder tmp;
  fs::create_directories(tmp.path / "logs");
  std::ofstream(tmp.path / "logs" / "brightfolio.log") << "run 3\n";
  std::ofstream(tmp.path / "logs" / "brightfolio.1.log") << "run 2\n";
  std::ofstream(tmp.path / "logs" / "brightfolio.2.log") << "run 1\n";

  std::string captured;
  Logger logger(Filter::parse(std::nullopt), [&](std::string_view line) { captured += line; }, {3, 1 << 20});
  for (int i = 0; i < 5; ++i) logger.log(Level::Info, "brightfolio", fmt::format("line {}", i));
  logger.log(Level::Debug, "brightfolio", "hidden");
  auto file = logger.open_file(tmp.path, "0.13.0");
  ASSERT_TRUE(file);
  logger.log(Level::Warn, "brightfolio", "after");

  EXPECT_EQ(read_text(tmp.path / "logs" / "brightfolio.2.log"), "run 2\n");
  EXPECT_EQ(read_text(tmp.path / "logs" / "brightfolio.1.log"), "run 3\n");
  std::string text = read_text(*file);
  std::istringstream lines(text);
  std::vector<std::string> all;
  for (std::string line; std::getline(lines, line);) all.push_back(line);
  ASSERT_EQ(all.size(), 6u);
  EXPECT_TRUE(all[0].ends_with("brightfolio: line 0"));
  EXPECT_TRUE(all[2].ends_with("brightfolio: line 2"));
  EXPECT_EQ(all[3], "2 earlier log lines were dropped before the log file was opened");
  EXPECT_NE(all[4].find("PDF Quillora 0.13.0, log file " + file->string()), std::string::npos);
  std::regex record(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z (ERROR|WARN |INFO |DEBUG|TRACE) \[[^\]]+\] [^:]+: .*)");
  EXPECT_TRUE(std::regex_match(all[5], record)) << all[5];
  EXPECT_EQ(captured.find("hidden"), std::string::npos);
  EXPECT_NE(captured.find("line 4"), std::string::npos);  // standard error gets every record
}

TEST(LogFile, CapStopsTheFileButNotStandardError) {
  TempFolder tmp;
  std::string captured;
  Logger logger(Filter::parse("trace"), [&](std::string_view line) { captured += line; }, {512, 300});
  auto file = logger.open_file(tmp.path, "0.13.0");
  ASSERT_TRUE(file);
  for (int i = 0; i < 10; ++i) logger.log(Level::Info, "t", fmt::format("record {}", i));
  std::string text = read_text(*file);
  EXPECT_NE(text.find("log file reached 300 bytes; later records go to standard error only\n"), std::string::npos);
  EXPECT_TRUE(text.ends_with("only\n"));
  EXPECT_LE(text.size(), 300u + 100u);
  EXPECT_NE(captured.find("record 9"), std::string::npos);
}

TEST(LogFile, UnwritableFolderKeepsEarlyLines) {
  TempFolder tmp;
  std::ofstream(tmp.path / "blocker") << "x";
  std::string captured;
  Logger logger(Filter::parse(std::nullopt), [&](std::string_view line) { captured += line; });
  EXPECT_FALSE(logger.open_file(tmp.path / "blocker", "0.13.0"));
  EXPECT_NE(captured.find("WARN  [main] brightfolio: no log file: " + (tmp.path / "blocker" / "logs").string()),
            std::string::npos);
  EXPECT_FALSE(logger.has_file());
}

TEST(LogInternalError, Text) {
  EXPECT_EQ(internal_error_text("boom", false), "internal error: boom");
  EXPECT_TRUE(internal_error_text("boom", true).starts_with("internal error: boom\n"));
}
