#include "render/log.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>

#include <fmt/format.h>

#include "render/worker_thread.hpp"

namespace quill::render {
namespace {

std::string utc_timestamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                     tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
}

void write_record(std::string_view level, std::string_view target, std::string_view message) {
  const std::string line =
      fmt::format("{} {:<5} [{}] {}: {}\n", utc_timestamp(), level, current_thread_name(), target, message);
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

void log_error(std::string_view target, std::string_view message) { write_record("ERROR", target, message); }

}  // namespace quill::render
