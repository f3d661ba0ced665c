#pragma once
// Single-instance election: a launch with documents hands their paths to the
// running instance over a Unix-domain socket and ends; otherwise it becomes
// the listener and queues what later launches send.
//
// Only peers of the same user are served (SO_PEERCRED), the socket sits in a
// folder of mode 0700, and no failure here stops the program: each one is
// logged and the program starts without the service.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/local_socket.hpp"

namespace quill::app {

inline constexpr std::size_t kMaxRequestBytes = 1048576;
inline constexpr std::size_t kMaxReplyBytes = 16;
inline constexpr int kSocketTimeoutMs = 5000;

// Paths handed over by later launches; shared by the listener thread and the
// interface thread.
class InstanceInbox {
 public:
  // Listener: appends and calls the wake action, both under the lock.
  void append(std::vector<std::string> paths);
  // Creator: installs or replaces the wake action (it must only request a repaint).
  void set_wake(std::function<void()> wake);
  // Interface thread: takes every pending path at once.
  std::vector<std::string> take_all();

 private:
  std::mutex mutex_;
  std::vector<std::string> pending_;
  std::function<void()> wake_;
};

struct ElectionPlace {
  std::filesystem::path socket_path;
  std::filesystem::path lock_path;
};

// "instance-s{id}.sock" from XDG_SESSION_ID, else "instance-{SESSIONNAME}.sock",
// else "instance.sock"; each key reduced to "-", digits and ASCII letters, cut at 32.
std::string socket_base_name(const std::optional<std::string>& session_id,
                             const std::optional<std::string>& session_name);
ElectionPlace election_place(const std::filesystem::path& folder, bool portable, std::string_view base_name);

// The listener's check of one request line: the paths of {"open":[...]} or none.
std::optional<std::vector<std::string>> parse_open_request(std::string_view line);
// The launch's request line, with its line break.
std::string open_request_line(const std::vector<std::string>& paths);

struct ElectionTimings {
  std::chrono::milliseconds lock_retry{10};
  std::chrono::milliseconds lock_patience{5000};
  std::chrono::milliseconds permission_wait{50};
};

struct HandedOff {};
struct Listening {
  std::shared_ptr<InstanceInbox> inbox;
};
struct NoService {};
using ElectionOutcome = std::variant<HandedOff, Listening, NoService>;

// Runs the election; when this process becomes the listener the thread
// "single-instance" is already serving.
ElectionOutcome run_election(const ElectionPlace& place, const std::vector<std::string>& files, bool may_hand_off,
                             const ElectionTimings& timings = {});

// One accepted connection, served: returns the error text of a failed
// request (no reply sent), or none after "ok\n".
std::optional<std::string> serve_connection(const platform::LocalSocket& connection, InstanceInbox& inbox);

}  // namespace quill::app
