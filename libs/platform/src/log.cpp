#include "platform/log.hpp"

#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <system_error>

namespace quill::platform::log {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

bool valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > text.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

bool pattern_matches(std::string_view pattern, std::string_view target) {
  if (!pattern.empty() && pattern.back() == '*') return target.starts_with(pattern.substr(0, pattern.size() - 1));
  if (target == pattern) return true;
  return target.size() > pattern.size() + 1 && target.starts_with(pattern) &&
         target.substr(pattern.size(), 2) == "::";
}

thread_local std::string t_thread_name;

bool is_main_thread() { return static_cast<pid_t>(syscall(SYS_gettid)) == getpid(); }

void write_all(int fd, std::string_view bytes) {
  // One write per line keeps lines from different threads whole; a short
  // write (rare on regular files) finishes the rest.
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool write_whole(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::atomic<Logger*> g_logger{nullptr};
std::atomic<Level> g_most_verbose{Level::Off};

}  // namespace

std::string_view padded_name(Level level) {
  switch (level) {
    case Level::Error: return "ERROR";
    case Level::Warn: return "WARN ";
    case Level::Info: return "INFO ";
    case Level::Debug: return "DEBUG";
    case Level::Trace: return "TRACE";
    case Level::Off: break;
  }
  return "OFF  ";
}

std::optional<Level> parse_level(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (lower == "off") return Level::Off;
  if (lower == "error") return Level::Error;
  if (lower == "warn") return Level::Warn;
  if (lower == "info") return Level::Info;
  if (lower == "debug") return Level::Debug;
  if (lower == "trace") return Level::Trace;
  return std::nullopt;
}

Filter Filter::parse(std::optional<std::string_view> text) {
  std::string_view source = kDefaultFilter;
  if (text && valid_utf8(*text) && !trim(*text).empty()) source = *text;
  Filter filter;
  std::size_t start = 0;
  while (start <= source.size()) {
    std::size_t comma = source.find(',', start);
    if (comma == std::string_view::npos) comma = source.size();
    std::string_view piece = trim(source.substr(start, comma - start));
    start = comma + 1;
    if (piece.empty()) continue;
    if (auto eq = piece.find('='); eq != std::string_view::npos) {
      std::string_view pattern = trim(piece.substr(0, eq));
      auto level = parse_level(trim(piece.substr(eq + 1)));
      if (pattern.empty() || !level) continue;
      filter.directives.push_back({std::string(pattern), *level});
    } else if (auto level = parse_level(piece)) {
      filter.default_level = *level;
    } else {
      filter.directives.push_back({std::string(piece), Level::Trace});
    }
  }
  return filter;
}

bool Filter::enabled(Level level, std::string_view target) const {
  const Directive* best = nullptr;
  for (const auto& d : directives) {
    // ">=" lets the later of equally long patterns win.
    if (pattern_matches(d.pattern, target) && (!best || d.pattern.size() >= best->pattern.size())) best = &d;
  }
  Level allowed = best ? best->level : default_level;
  return level != Level::Off && level <= allowed;
}

Level Filter::most_verbose() const {
  Level most = default_level;
  for (const auto& d : directives) most = std::max(most, d.level);
  return most;
}

std::string format_line(std::int64_t unix_ms, Level level, std::string_view thread, std::string_view target,
                        std::string_view message) {
  if (unix_ms < 0) unix_ms = 0;
  time_t seconds = static_cast<time_t>(unix_ms / 1000);
  struct tm utc {};
  gmtime_r(&seconds, &utc);
  if (!message.empty() && message.back() == '\n') message.remove_suffix(1);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z {} [{}] {}: {}\n", utc.tm_year + 1900,
                     utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, unix_ms % 1000,
                     padded_name(level), thread, target, message);
}

std::string rotate_log_name(unsigned generation) {
  return generation == 0 ? std::string("brightfolio.log") : fmt::format("brightfolio.{}.log", generation);
}

std::string thread_name() {
  if (!t_thread_name.empty()) return t_thread_name;
  return is_main_thread() ? "main" : "?";
}

void set_thread_name(std::string name) {
  std::string system_name = name.substr(0, 15);
  pthread_setname_np(pthread_self(), system_name.c_str());
  t_thread_name = std::move(name);
}

Logger::Logger(Filter filter, std::function<void(std::string_view)> stderr_sink, Limits limits)
    : filter_(std::move(filter)), stderr_sink_(std::move(stderr_sink)), limits_(limits) {
  if (!stderr_sink_) stderr_sink_ = [](std::string_view line) { write_all(STDERR_FILENO, line); };
}

Logger::~Logger() {
  if (fd_ >= 0) ::close(fd_);
}

void Logger::log(Level level, std::string_view target, std::string_view message) {
  if (!enabled(level, target)) return;
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  std::int64_t ms = static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  std::string line = format_line(ms, level, thread_name(), target, message);
  stderr_sink_(line);
  std::lock_guard lock(mutex_);
  if (fd_ >= 0 || stopped_) {
    write_to_file_locked(line);
  } else if (early_.size() < limits_.early_lines) {
    early_.push_back(std::move(line));
  } else if (dropped_ != UINT64_MAX) {
    ++dropped_;
  }
}

void Logger::write_to_file_locked(std::string_view line) {
  if (fd_ < 0 || stopped_) return;
  std::uint64_t total = bytes_written_ + line.size();
  if (total < bytes_written_) total = UINT64_MAX;
  if (total > limits_.size_cap) {
    stopped_ = true;
    write_whole(fd_, fmt::format("log file reached {} bytes; later records go to standard error only\n",
                                 limits_.size_cap));
    return;
  }
  bytes_written_ = total;
  if (!write_whole(fd_, line)) {
    ::close(fd_);
    fd_ = -1;
    stopped_ = true;
  }
}

std::optional<std::filesystem::path> Logger::open_file(const std::filesystem::path& data_folder,
                                                        std::string_view version) {
  namespace fs = std::filesystem;
  fs::path logs = data_folder / "logs";
  auto fail = [&](const std::string& error) -> std::optional<fs::path> {
    log(Level::Warn, "brightfolio", fmt::format("no log file: {}: {}", logs.string(), error));
    return std::nullopt;
  };
  std::error_code ec;
  fs::create_directories(logs, ec);
  if (ec) return fail(ec.message());
  for (unsigned from : {1u, 0u}) {
    fs::path source = logs / rotate_log_name(from);
    if (::rename(source.c_str(), (logs / rotate_log_name(from + 1)).c_str()) != 0 && errno != ENOENT)
      return fail(std::generic_category().message(errno));
  }
  fs::path file = logs / rotate_log_name(0);
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return fail(std::generic_category().message(errno));
  {
    std::lock_guard lock(mutex_);
    fd_ = fd;
    stopped_ = false;
    for (const auto& line : early_) write_to_file_locked(line);
    early_.clear();
    early_.shrink_to_fit();
    if (dropped_ > 0 && fd_ >= 0 && !stopped_)
      write_whole(fd_, fmt::format("{} earlier log lines were dropped before the log file was opened\n", dropped_));
    dropped_ = 0;
  }
  log(Level::Info, "brightfolio", fmt::format("PDF Quillora {}, log file {}", version, file.string()));
  return file;
}

bool Logger::has_file() {
  std::lock_guard lock(mutex_);
  return fd_ >= 0;
}

void install(Filter filter) {
  if (g_logger.load()) return;
  Level most = filter.most_verbose();
  // Never deleted: threads may log until the process ends.
  auto* logger = new Logger(std::move(filter));
  Logger* expected = nullptr;
  if (!g_logger.compare_exchange_strong(expected, logger)) {
    delete logger;
    return;
  }
  g_most_verbose.store(most);
}

Logger* global() { return g_logger.load(); }
Level most_verbose() { return g_most_verbose.load(std::memory_order_relaxed); }

bool enabled(Level level, std::string_view target) {
  Logger* logger = g_logger.load();
  return logger && logger->enabled(level, target);
}

void write(Level level, std::string_view target, std::string_view message) {
  if (Logger* logger = g_logger.load()) logger->log(level, target, message);
}

void flush() { fflush(stderr); }

std::string internal_error_text(std::string_view description, bool with_trace) {
  std::string text = fmt::format("internal error: {}", description);
  if (with_trace) {
    void* frames[64];
    int n = backtrace(frames, 64);
    char** symbols = backtrace_symbols(frames, n);
    text += "\n";
    for (int i = 0; i < n; ++i) {
      text += symbols ? symbols[i] : "?";
      if (i + 1 < n) text += "\n";
    }
    std::free(symbols);
  }
  return text;
}

void install_internal_error_hook() {
  std::set_terminate([] {
    std::string description = "terminate called without an active exception";
    if (auto current = std::current_exception()) {
      try {
        std::rethrow_exception(current);
      } catch (const std::exception& e) {
        description = fmt::format("uncaught exception on thread {}: {}", thread_name(), e.what());
      } catch (...) {
        description = fmt::format("uncaught exception of unknown type on thread {}", thread_name());
      }
    }
    const char* trace = std::getenv("BRIGHTFOLIO_BACKTRACE");
    std::string text = internal_error_text(description, trace && std::string_view(trace) == "1");
    if (enabled(Level::Error, "brightfolio")) {
      write(Level::Error, "brightfolio", text);
    } else {
      write_all(STDERR_FILENO, fmt::format("brightfolio: {}\n", text));
    }
    std::abort();
  });
}

}  // namespace quill::platform::log
