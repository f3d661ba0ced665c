#pragma once
// The stored settings: the preferences and the last session of the
// application record as one compact JSON text with its keys sorted at every
// level, kept under the storage key "brightfolio".
//
// Threads: interface thread, with the record.

#include <cstdint>
#include <string>
#include <string_view>

namespace quill::ui {

class App;

struct Settings {
  // The text of the record's settings; the record is only read.
  static std::string write_json(const App& app);
  // Key by key over the record's preferences; a missing key or a value of
  // the wrong form leaves the member as it was. Text that isn't a JSON
  // object changes nothing.
  static void read_json(App& app, std::string_view text);
};

namespace settings {

// The storage key of the settings text, and the older key read when it is absent.
inline constexpr std::string_view kStorageKey = "brightfolio";
inline constexpr std::string_view kOlderStorageKey = "pressloom";
// The last session keeps at most this many files.
inline constexpr std::size_t kMaxSessionFiles = 64;

}  // namespace settings

}  // namespace quill::ui
