#include "ui/control/server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include <fmt/format.h>
#include <openssl/crypto.h>

#include "platform/log.hpp"

namespace quill::ui::control {

namespace log = platform::log;

namespace {

constexpr std::string_view kUnexpected = "unexpected situation";

void set_send_timeout(int fd, std::chrono::milliseconds limit) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(limit.count() / 1000);
  tv.tv_usec = static_cast<suseconds_t>((limit.count() % 1000) * 1000);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);  // a failure is ignored
}

void send_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool loopback_peer(const sockaddr_in& peer) { return (ntohl(peer.sin_addr.s_addr) >> 24) == 127; }

void accept_loop(int listener, std::shared_ptr<ServerShared> shared) {
  log::set_thread_name("brightfolio-control");
  for (;;) {
    if (shared->take_failure_burst()) {
      log::warn("brightfolio", "many failed control-channel handshakes; accepting paused for 1 s");
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    int fd = ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (fd < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      continue;
    }
    // The socket is bound to 127.0.0.1 only; this is defence in depth.
    if (length < sizeof peer || peer.sin_family != AF_INET || !loopback_peer(peer)) {
      ::close(fd);
      continue;
    }
    set_send_timeout(fd, shared->timings.send_timeout);
    CounterSlot slot = CounterSlot::take(shared->waiting, kMaxWaiting);
    if (!slot) {
      send_all(fd, reply_line(error_reply(nullptr, code::kTooMany, kTooManyWaitingText)));
      ::close(fd);
      continue;
    }
    try {
      std::thread(control_connection, fd, shared, std::move(slot)).detach();
    } catch (const std::system_error&) {
      // The slot went with the failed thread's arguments and is given back.
      ::close(fd);
    }
  }
}

}  // namespace

void ServerShared::note_failed_handshake() {
  std::lock_guard lock(failures_mutex);
  failures.push_back(std::chrono::steady_clock::now());
  if (failures.size() > kFailedHandshakeBurst) failures.pop_front();
}

bool ServerShared::take_failure_burst() {
  std::lock_guard lock(failures_mutex);
  if (failures.size() < kFailedHandshakeBurst) return false;
  bool burst = std::chrono::steady_clock::now() - failures.front() <= std::chrono::seconds(1);
  if (burst) failures.clear();
  return burst;
}

CounterSlot CounterSlot::take(std::atomic<std::size_t>& counter, std::size_t limit) {
  std::size_t now = counter.load();
  while (now < limit) {
    if (counter.compare_exchange_weak(now, now + 1)) {
      CounterSlot slot;
      slot.counter_ = &counter;
      return slot;
    }
  }
  return {};
}

std::expected<std::string, std::string> make_token() {
  unsigned char bytes[kTokenBytes];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::unexpected(std::string(kUnexpected));
    got += static_cast<std::size_t>(n);
  }
  std::string token;
  for (unsigned char b : bytes) token += fmt::format("{:02x}", b);
  OPENSSL_cleanse(bytes, sizeof bytes);
  return token;
}

bool token_matches(std::string_view given, std::string_view token) {
  if (given.size() != token.size()) return false;
  return CRYPTO_memcmp(given.data(), token.data(), token.size()) == 0;
}

std::expected<Endpoint, std::string> start_listener(UiLink link, Timings timings) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(std::string(std::strerror(errno)));
  auto fail = [&](std::string text) {
    ::close(fd);
    return std::unexpected(std::move(text));
  };
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = 0;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // exactly 127.0.0.1, never any address
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, kListenBacklog) != 0)
    return fail(std::strerror(errno));
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0) return fail(std::strerror(errno));
  auto token = make_token();
  if (!token) return fail(token.error());
  auto shared = std::make_shared<ServerShared>();
  shared->link = std::move(link);
  shared->token = *token;
  shared->timings = timings;
  try {
    std::thread(accept_loop, fd, shared).detach();
  } catch (const std::system_error& e) {
    return fail(e.code().message());
  }
  return Endpoint{std::move(*token), ntohs(bound.sin_port)};
}

}  // namespace quill::ui::control
