#pragma once
// Links to other files: the check of a link's file specification before it
// is followed, and the read of the target with limits. Every refusal is a
// LinkError, whose lower-case text the caller places in its own notice.
//
// Pure apart from the file system reads of read_linked_file; any thread.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <cos/shared_bytes.hpp>
#include <paths/path_check.hpp>

namespace quill::engine {

struct LinkError {
  struct Empty {};
  struct TooLong {};
  struct HiddenCharacters {};
  struct NotLocal { paths::PathCheckError reason; };
  struct RelativeWithoutSource {};
  struct NotPdf {};
  struct NotRegularFile {};
  struct TooLarge {};
  struct ReadFailed { std::string message; };

  using Detail = std::variant<Empty, TooLong, HiddenCharacters, NotLocal, RelativeWithoutSource, NotPdf,
                              NotRegularFile, TooLarge, ReadFailed>;
  Detail detail;

  std::string message() const;
  template <class T>
  bool is() const {
    return std::holds_alternative<T>(detail);
  }
};

// The absolute local path a link names, resolved against the path of the
// document that holds it (absent for a document not from a file). Linux
// paths: a "file:" address for another host is another computer's, ".."
// never climbs above the root.
std::expected<std::string, LinkError> check_link_target(std::string_view specification,
                                                        std::optional<std::string_view> source_path);

// The bytes of a checked target: a regular file (not a folder, a link or a
// device) whose name ends in ".pdf" (ASCII case ignored), at most 1 GiB.
std::expected<cos::BufferPtr, LinkError> read_linked_file(const std::filesystem::path& path);

}  // namespace quill::engine
