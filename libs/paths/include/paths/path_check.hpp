#pragma once
// Turns the target of a link to another PDF (a path or a "file:" address that
// a document names) into one local path, or refuses it. Pure text functions:
// no file is read, no state is kept, any thread may call them.
//
// Guarantees of a result: it never names another computer (except a network
// share on the document's own server and share), never a device, holds no
// control or look-alike slash characters and never climbs above a root.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quill::paths {

enum class PathCheckError : std::uint8_t { OtherComputer, Device, NotFilePath, Invalid };

// "the path is on another computer", "the path names a device, not a file",
// "the link is not a file path", "the path is not valid".
std::string_view message(PathCheckError error);

struct PathPrefix {
  enum class Kind : std::uint8_t { Relative, RootRelative, DiskRelative, DiskAbsolute, VerbatimDisk, Unc };
  Kind kind = Kind::Relative;
  char letter = 0;  // the drive, as written
  std::string server, share;
  bool verbatim = false;  // Unc only
  friend bool operator==(const PathPrefix&, const PathPrefix&) = default;
};

struct ParsedPath {
  PathPrefix prefix;
  std::vector<std::string> components;  // never empty texts
};

// ---- Windows form ----

// "aux", "con", "nul", "prn", "conin$", "conout$", "com"/"lpt" with one
// digit or superscript digit; cut at the first ":" or "." and trailing
// spaces removed first; ASCII case ignored.
bool is_reserved_device_name(std::string_view text);

// Parses a Windows path; `check_components` refuses device names and
// components that Windows can't name.
std::expected<ParsedPath, PathCheckError> parse_windows_path(std::string_view text, bool check_components);

// The link (UTF-8) resolved against the document's path (platform bytes,
// possibly not UTF-8) into a Windows-form path.
std::expected<std::string, PathCheckError> resolve_file_link(std::string_view link,
                                                             std::optional<std::string_view> document_path);

// ---- POSIX form (Linux) ----

// The same guarantees for POSIX paths: "file:" with an empty or "localhost"
// host gives a local path, another host is another computer, a relative
// link joins the document's folder, ".." never climbs above "/".
std::expected<std::string, PathCheckError> resolve_posix_file_link(std::string_view link,
                                                                   std::optional<std::string_view> document_path);

// ---- The check of a link before it is followed ----

// An absolute local path, or the refusal text ("the file specification is
// empty", "... is too long", "... contains hidden or control characters",
// "only local document paths are supported: {reason}", "a relative link
// needs a source document path"). `posix` chooses the resolver.
std::expected<std::string, std::string> check_file_link(std::string_view link,
                                                        std::optional<std::string_view> document_path, bool posix);

}  // namespace quill::paths
