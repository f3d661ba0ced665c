#include "engine/clock.hpp"
#include "support/system_time.hpp"

#include <fmt/format.h>

#include <bit>
#include <charconv>
#include <cos/pdf_date.hpp>
#include <ctime>
#include <string_view>

namespace quill::engine {

namespace {

std::chrono::system_clock::time_point system_time(const ClockHooks& hooks) {
  return hooks.system_clock ? hooks.system_clock() : std::chrono::system_clock::now();
}

// Reads digits of a fixed width, with an optional leading "+".
template <class T>
std::optional<T> read_field(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

// Seconds since 1970 of the system clock; absent before 1970.
std::optional<std::int64_t> system_seconds(const ClockHooks& hooks) {
  auto since = system_time(hooks).time_since_epoch();
  if (since < decltype(since)::zero()) return std::nullopt;
  return std::chrono::duration_cast<std::chrono::seconds>(since).count();
}

std::int64_t system_offset(std::int64_t at) {
  std::time_t t = static_cast<std::time_t>(at);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return 0;
  return local.tm_gmtoff;
}

Now now(const ClockHooks& hooks) {
  if (hooks.now) return {hooks.now(), true};
  auto since = system_time(hooks).time_since_epoch();
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  return {seconds, since >= decltype(since)::zero()};
}

std::optional<std::int64_t> local_seconds(const ClockHooks& hooks) {
  std::int64_t instant = 0;
  if (hooks.now) {
    instant = hooks.now();
  } else {
    auto seconds = system_seconds(hooks);
    if (!seconds) return std::nullopt;
    instant = *seconds;
  }
  std::int64_t offset = hooks.offset ? hooks.offset() : hooks.now ? 0 : system_offset(instant);
  std::int64_t local = 0;
  if (__builtin_add_overflow(instant, offset, &local)) return std::nullopt;
  return local;
}

LocalDate current_local_date(const ClockHooks& hooks) {
  const std::optional<std::int64_t> seconds = local_seconds(hooks);
  if (!seconds) return {};
  const std::int64_t local = *seconds;

  std::string date = cos::pdf_date_from_unix(local);
  std::string_view rest = date;
  if (rest.starts_with("D:")) rest.remove_prefix(2);
  if (rest.size() < 8) return {};
  auto year = read_field<std::int64_t>(rest.substr(0, 4));
  auto month = read_field<std::uint32_t>(rest.substr(4, 2));
  auto day = read_field<std::uint32_t>(rest.substr(6, 2));
  if (!year || !month || !day) return {};
  return {*year, *month, *day};
}

std::optional<std::string> modification_date(const Now& now) {
  if (!now.valid) return std::nullopt;
  return cos::pdf_date_from_unix(now.seconds);
}

std::uint64_t edit_seed(const ClockHooks& hooks, std::uint64_t document_id, std::uint64_t edit_counter,
                        const Now& now) {
  std::uint64_t seed = (document_id << 48) ^ edit_counter ^ 0x9E3779B97F4A7C15ull;
  if (now.valid) {
    seed ^= std::rotl(static_cast<std::uint64_t>(now.seconds), 17);
    auto since = system_time(hooks).time_since_epoch();
    if (since >= decltype(since)::zero()) {
      auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() % 1000000000;
      seed ^= static_cast<std::uint64_t>(nanos) << 32;
    }
  }
  return seed;
}

std::int64_t now_seconds(const ClockHooks& hooks) {
  if (hooks.now) return hooks.now();
  return system_seconds(hooks).value_or(0);
}

std::string signing_date(const ClockHooks& hooks) {
  std::int64_t offset = 0;
  std::int64_t time = 0;
  if (hooks.offset) {
    offset = hooks.offset();
    time = hooks.now ? hooks.now() : system_seconds(hooks).value_or(0);
  } else if (hooks.now) {
    time = hooks.now();
  } else {
    time = system_seconds(hooks).value_or(0);
    offset = system_offset(time);
  }
  std::int64_t local = 0;
  if (__builtin_add_overflow(time, offset, &local)) local = time;
  std::string text = cos::pdf_date_from_unix(local);
  while (!text.empty() && text.back() == 'Z') text.pop_back();
  if (offset == 0) return text + "Z";
  // The magnitude of INT64_MIN does not fit; such offsets are meaningless.
  std::uint64_t magnitude = offset < 0 ? 0 - static_cast<std::uint64_t>(offset) : static_cast<std::uint64_t>(offset);
  return fmt::format("{}{}{:02}'{:02}'", text, offset > 0 ? '+' : '-', magnitude / 3600, (magnitude % 3600) / 60);
}

}  // namespace quill::engine
