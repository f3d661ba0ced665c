#pragma once
// The one routine that writes user files, settings and recovery files: the
// bytes go to a new temporary file in the target's folder, are flushed to the
// disk and then renamed over the target, so a failure never leaves a
// half-written target behind. Thread-safe; holds no shared state.

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace quill::ui::files {

inline constexpr std::string_view kReadOnlyText = "the file is read-only; save a copy with Save As";
inline constexpr std::string_view kNamesTakenText = "every temporary file name tried is taken";
inline constexpr int kTemporaryNameAttempts = 16;
inline constexpr std::size_t kTemporaryNamePartBytes = 128;

// An I/O error: the errno value and its text (or one of the two texts above).
struct WriteError {
  int code = 0;
  std::string text;
};

struct WriteOptions {
  // Permission bits for a target that doesn't exist yet (the umask applies).
  // An existing target keeps its own bits and, where allowed, its owner.
  unsigned new_file_mode = 0666;
  // Gives the written file exactly `new_file_mode` even over an existing
  // target: for files that hold secrets.
  bool force_mode = false;
  // Between the name part and the 16 hex digits of a temporary name.
  std::string_view separator = ".brightfolio-";
  // Tests only: the 64-bit value of each attempt's name; fresh random bits when empty.
  std::function<std::uint64_t(int attempt)> attempt_value;
};

// Replaces the whole content of `target` by `bytes`, or leaves it as it was
// and returns the error. A symbolic link is followed and its real file
// replaced (the link stays). A file without any write permission bit is
// refused before anything is created, also for root.
std::expected<void, WriteError> write_file_atomically(const std::string& target, std::string_view bytes,
                                                      const WriteOptions& options = {});

// ".{name part}{separator}{16 hex}.tmp": the name part is `file_name` cut to at
// most 128 bytes without splitting a character, "save" when it is empty or
// not valid UTF-8.
std::string temporary_file_name(std::string_view file_name, std::uint64_t value,
                                std::string_view separator = ".brightfolio-");

}  // namespace quill::ui::files
