// One connection of the control channel: the token handshake, then one
// request per line, each handed to the interface thread and answered with
// exactly one reply line, in order.
//
// Nothing here is logged: request lines may carry typed passwords, and a
// failed connection is the client's business.

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <forms/unicode.hpp>

#include "platform/log.hpp"
#include "ui/control/server.hpp"

namespace quill::ui::control {

namespace {

using Clock = std::chrono::steady_clock;

enum class ReadStatus { Line, End, TooLong, TimedOut, Failed };

// Reads lines from its own handle of the socket; while a deadline is set
// every receive waits at most for the time left.
class DeadlineReader {
 public:
  explicit DeadlineReader(int fd) : fd_(fd) {}
  ~DeadlineReader() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }
  void set_deadline(std::optional<Clock::time_point> deadline) {
    deadline_ = deadline;
    if (!deadline) set_receive_timeout(0);  // reads block from now on
  }

  // The line without its LF (and a CR before it). More than `limit` bytes
  // before the LF is TooLong; the last line may lack its LF.
  ReadStatus read_line(std::size_t limit, std::string& line) {
    line.clear();
    for (;;) {
      if (pos_ == len_) {
        ReadStatus filled = fill();
        if (filled == ReadStatus::End) return line.empty() ? ReadStatus::End : finish(line);
        if (filled != ReadStatus::Line) return filled;
      }
      const char* start = buffer_ + pos_;
      std::size_t available = len_ - pos_;
      const void* lf = std::memchr(start, '\n', available);
      std::size_t take = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) : available;
      if (line.size() + take > limit) return ReadStatus::TooLong;
      line.append(start, take);
      pos_ += take;
      if (lf) {
        ++pos_;
        return finish(line);
      }
    }
  }

  // Receives and discards until the peer closes, a failure, or the deadline.
  void discard() {
    draining_ = true;  // pieces of at most 1024 bytes
    pos_ = len_ = 0;
    for (;;) {
      if (fill() != ReadStatus::Line) return;
      pos_ = len_ = 0;
    }
  }

 private:
  static ReadStatus finish(std::string& line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return ReadStatus::Line;
  }

  void set_receive_timeout(long long ms) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(ms / 1000);
    tv.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  }

  ReadStatus fill() {
    for (;;) {
      if (deadline_) {
        auto left = *deadline_ - Clock::now();
        if (left <= Clock::duration::zero()) return ReadStatus::TimedOut;
        // Whole milliseconds rounded up, and never 0, which would mean forever.
        auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        set_receive_timeout(std::max<long long>(1, ms));
      }
      ssize_t n = ::recv(fd_, buffer_, draining_ ? kDrainPiece : sizeof buffer_, 0);
      if (n > 0) {
        pos_ = 0;
        len_ = static_cast<std::size_t>(n);
        return ReadStatus::Line;
      }
      if (n == 0) return ReadStatus::End;
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        if (deadline_) continue;  // the loop above decides whether time is left
        return ReadStatus::TimedOut;
      }
      return ReadStatus::Failed;
    }
  }

  int fd_;
  bool draining_ = false;
  std::optional<Clock::time_point> deadline_;
  char buffer_[kReadBuffer];
  std::size_t pos_ = 0, len_ = 0;
};

bool write_line(int fd, const std::string& text) {
  std::string_view rest = text;
  while (!rest.empty()) {
    ssize_t n = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

class Connection {
 public:
  Connection(int fd, std::shared_ptr<ServerShared> shared, CounterSlot waiting)
      : fd_(fd), shared_(std::move(shared)), waiting_(std::move(waiting)), reader_(::dup(fd)) {}
  ~Connection() { ::close(fd_); }

  void run() {
    if (reader_.fd() < 0) return;
    reader_.set_deadline(Clock::now() + shared_->timings.auth_deadline);
    std::string line;
    for (;;) {
      const std::size_t limit = authenticated_ ? kMaxLineAfterAuth : kMaxLineBeforeAuth;
      ReadStatus status = reader_.read_line(limit, line);
      if (status == ReadStatus::End || status == ReadStatus::Failed) return;
      if (status == ReadStatus::TimedOut) {
        if (!authenticated_) close_with_draining(error_reply(nullptr, code::kAuthDeadline, kAuthDeadlineText));
        return;
      }
      if (status == ReadStatus::TooLong) {
        if (!authenticated_) shared_->note_failed_handshake();
        close_with_draining(
            error_reply(nullptr, code::kInvalid, authenticated_ ? kLongLineText : kLongLineBeforeAuthText));
        return;
      }
      if (!forms::unicode::is_valid_utf8(line)) return;
      std::string_view text = trim(line);
      if (text.empty()) continue;
      std::string parse_error;
      auto request = parse_request(text, parse_error);
      if (!request) {
        Json reply = error_reply(nullptr, code::kParse, parse_error);
        if (!authenticated_) {
          shared_->note_failed_handshake();
          close_with_draining(reply);
          return;
        }
        if (!write_line(fd_, reply_line(reply))) return;
        continue;
      }
      if (!authenticated_) {
        if (!authenticate(*request)) return;
        continue;
      }
      if (!serve(*request)) return;
    }
  }

 private:
  // False when the connection ends.
  bool authenticate(const Request& request) {
    const Json* token = nullptr;
    if (request.params.is_object())
      if (auto it = request.params.find("token"); it != request.params.end() && it->is_string()) token = &*it;
    if (request.method != "auth" || !token || !token_matches(token->get_ref<const std::string&>(), shared_->token)) {
      shared_->note_failed_handshake();
      close_with_draining(error_reply(request.id, code::kAuthFirst, kAuthFirstText));
      return false;
    }
    live_ = CounterSlot::take(shared_->authenticated, kMaxAuthenticated);
    if (!live_) {
      close_with_draining(error_reply(request.id, code::kTooMany, kTooManyConnectionsText));
      return false;
    }
    authenticated_ = true;
    reader_.set_deadline(std::nullopt);
    waiting_.release();
    return write_line(fd_, reply_line(success_reply(request.id, Json{{"ok", true}})));
  }

  bool serve(Request& request) {
    auto slot = send_to_ui(shared_->link, std::move(request.method), std::move(request.params));
    auto answer = slot->wait_until(Clock::now() + shared_->timings.answer_wait);
    Json reply;
    if (!answer) reply = error_reply(request.id, code::kNoAnswer, kNoAnswerText);
    else if (auto* value = std::get_if<Json>(&*answer)) reply = success_reply(request.id, std::move(*value));
    else reply = error_reply(request.id, code::kInterface, std::get<ErrorText>(*answer).text);
    return write_line(fd_, reply_line(reply));
  }

  void close_with_draining(const Json& reply) {
    waiting_.release();
    CounterSlot linger = CounterSlot::take(shared_->lingering, kMaxLingering);
    if (!write_line(fd_, reply_line(reply))) return;
    ::shutdown(fd_, SHUT_WR);
    if (!linger) return;
    // Reading what the peer still sends lets it see the reply before the close resets the connection.
    reader_.set_deadline(Clock::now() + shared_->timings.drain_time);
    reader_.discard();
  }

  int fd_;
  std::shared_ptr<ServerShared> shared_;
  CounterSlot waiting_;
  CounterSlot live_;
  DeadlineReader reader_;
  bool authenticated_ = false;
};

}  // namespace

void control_connection(int fd, std::shared_ptr<ServerShared> shared, CounterSlot waiting) {
  platform::log::set_thread_name("brightfolio-control-conn");
  // An exception leaving a thread would end the program.
  try {
    Connection connection(fd, std::move(shared), std::move(waiting));
    connection.run();
  } catch (...) {
  }
}

}  // namespace quill::ui::control
