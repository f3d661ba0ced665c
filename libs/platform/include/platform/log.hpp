#pragma once
// The process-wide logger: records with a level, a target (a module path such
// as "brightfolio::single_instance") and a message go to standard error and,
// once the data folder is known, to "logs/brightfolio.log".
//
// Threads: every function here may be called from any thread. The global
// logger is created once by install() and deliberately never destroyed, so
// threads still running at exit can log without racing static destructors.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace quill::platform::log {

// Ordered from least to most verbose, so "enabled" is a comparison.
enum class Level : std::uint8_t { Off = 0, Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

// "ERROR", "WARN ", "INFO ", ... padded to five characters.
std::string_view padded_name(Level level);
// Reads "off", "error", "warn", "info", "debug", "trace" in any letter case.
std::optional<Level> parse_level(std::string_view text);

struct Directive {
  std::string pattern;
  Level level = Level::Trace;
};

struct Filter {
  Level default_level = Level::Error;
  std::vector<Directive> directives;

  // Unset, empty or blank text gives the default "warn,brightfolio*=info".
  static Filter parse(std::optional<std::string_view> text);
  bool enabled(Level level, std::string_view target) const;
  // The most verbose level any target can reach; call sites skip the rest.
  Level most_verbose() const;
};

inline constexpr std::string_view kDefaultFilter = "warn,brightfolio*=info";
inline constexpr std::string_view kFilterVariable = "BRIGHTFOLIO_LOG";

// One record line with its line break; a message's one trailing line break is dropped.
std::string format_line(std::int64_t unix_ms, Level level, std::string_view thread, std::string_view target,
                        std::string_view message);

// "brightfolio.log" for generation 0, else "brightfolio.{n}.log".
std::string rotate_log_name(unsigned generation);

// The name this thread logs under: its full name set with set_thread_name,
// "main" for the process's first thread, "?" for other unnamed threads.
std::string thread_name();
// Keeps the full name for the log (Linux thread names hold only 15 bytes) and
// sets the system name cut to fit.
void set_thread_name(std::string name);

struct LoggerLimits {
  std::size_t early_lines = 512;     // lines held while there is no file
  std::uint64_t size_cap = 16777216;  // bytes of records the file may receive
};

class Logger {
 public:
  using Limits = LoggerLimits;
  // stderr_sink receives every enabled line; tests capture it.
  explicit Logger(Filter filter, std::function<void(std::string_view)> stderr_sink = {}, Limits limits = {});
  ~Logger();
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  const Filter& filter() const { return filter_; }
  bool enabled(Level level, std::string_view target) const { return filter_.enabled(level, target); }
  void log(Level level, std::string_view target, std::string_view message);

  // Creates "logs" in the data folder, rotates, opens the fresh file and
  // writes the early lines. Logs "no log file: ..." on failure. Returns the
  // file's path when it opened.
  std::optional<std::filesystem::path> open_file(const std::filesystem::path& data_folder, std::string_view version);

  bool has_file();

 private:
  void write_to_file_locked(std::string_view line);

  Filter filter_;
  std::function<void(std::string_view)> stderr_sink_;
  Limits limits_;
  std::mutex mutex_;
  int fd_ = -1;
  std::uint64_t bytes_written_ = 0;
  bool stopped_ = false;
  std::vector<std::string> early_;
  std::uint64_t dropped_ = 0;
};

// The process logger. install() runs once; later calls are ignored.
void install(Filter filter);
Logger* global();
Level most_verbose();
bool enabled(Level level, std::string_view target);
void write(Level level, std::string_view target, std::string_view message);

template <class... Args>
void at(Level level, std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  if (level > most_verbose() || !enabled(level, target)) return;
  write(level, target, fmt::format(format, std::forward<Args>(args)...));
}
template <class... Args>
void error(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  at(Level::Error, target, format, std::forward<Args>(args)...);
}
template <class... Args>
void warn(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  at(Level::Warn, target, format, std::forward<Args>(args)...);
}
template <class... Args>
void info(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  at(Level::Info, target, format, std::forward<Args>(args)...);
}
template <class... Args>
void debug(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  at(Level::Debug, target, format, std::forward<Args>(args)...);
}

// Writes what is buffered; the logger writes unbuffered, so this only syncs stderr.
void flush();

// Replaces the runtime's report of an uncaught failure with the record
// "internal error: ..." (with a stack trace when BRIGHTFOLIO_BACKTRACE is "1").
void install_internal_error_hook();
// The text of that report for a failure description; exposed for tests.
std::string internal_error_text(std::string_view description, bool with_trace);

}  // namespace quill::platform::log
