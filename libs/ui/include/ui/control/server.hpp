#pragma once
// The control channel's listener: a TCP socket on 127.0.0.1 only, a fresh
// access token per run, one thread that accepts and one thread per
// connection (the line protocol, connection.hpp).
//
// Threads: start_listener runs on the interface thread at start-up; the
// listener thread and the connection threads are never joined and end with
// the process.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "ui/control/hand_off.hpp"
#include "ui/control/limits.hpp"

namespace quill::ui::control {

struct Endpoint {
  std::string token;  // 32 lowercase hex digits; never logged
  std::uint16_t port = 0;
};

// Time limits of a connection; tests shorten them, the program never does.
struct Timings {
  std::chrono::milliseconds auth_deadline = kAuthDeadline;
  std::chrono::milliseconds send_timeout = kSendTimeout;
  std::chrono::milliseconds drain_time = kDrainTime;
  std::chrono::milliseconds answer_wait = kAnswerWait;
};

// What the listener and its connection threads share.
struct ServerShared {
  UiLink link;
  std::string token;
  Timings timings;
  std::atomic<std::size_t> waiting{0};
  std::atomic<std::size_t> lingering{0};
  std::atomic<std::size_t> authenticated{0};
  // Failed handshakes of the last second, for the accept pause.
  std::mutex failures_mutex;
  std::deque<std::chrono::steady_clock::time_point> failures;
  void note_failed_handshake();
  // True (once per burst) when accept should pause.
  bool take_failure_burst();
};

// A unit of one of the shared counters, taken below its limit by
// compare-and-exchange and given back on every path out.
class CounterSlot {
 public:
  CounterSlot() = default;
  static CounterSlot take(std::atomic<std::size_t>& counter, std::size_t limit);
  CounterSlot(CounterSlot&& other) noexcept : counter_(std::exchange(other.counter_, nullptr)) {}
  CounterSlot& operator=(CounterSlot&& other) noexcept {
    if (this != &other) {
      release();
      counter_ = std::exchange(other.counter_, nullptr);
    }
    return *this;
  }
  ~CounterSlot() { release(); }
  explicit operator bool() const { return counter_ != nullptr; }
  void release() {
    if (counter_) counter_->fetch_sub(1);
    counter_ = nullptr;
  }

 private:
  std::atomic<std::size_t>* counter_ = nullptr;
};

// 16 bytes from getrandom(2) as 32 lowercase hex digits; "unexpected
// situation" when the generator fails.
std::expected<std::string, std::string> make_token();
// Equal lengths first (the length is public), then a compare that visits every byte.
bool token_matches(std::string_view given, std::string_view token);

// Binds 127.0.0.1 on a port the system chooses, draws the token and starts
// the listener thread "brightfolio-control". On failure nothing is left open.
std::expected<Endpoint, std::string> start_listener(UiLink link, Timings timings = {});

// The body of a connection thread; owns `fd` and the waiting slot.
void control_connection(int fd, std::shared_ptr<ServerShared> shared, CounterSlot waiting);

}  // namespace quill::ui::control
