#pragma once
// A client of the automation control channel for end-to-end tests: starts
// its own brightfolio child with a private home, reads the control file,
// authenticates, and calls methods. A raw mode sends bytes and reads reply
// lines for the protocol and security tests. Tokens and typed texts are
// never printed.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quill::e2e {

using Json = nlohmann::json;

struct RpcError : std::runtime_error {
  RpcError(int code, std::string message)
      : std::runtime_error(std::to_string(code) + " " + message), code(code), message(std::move(message)) {}
  int code;
  std::string message;
};

// One TCP connection to 127.0.0.1:port.
class RawConnection {
 public:
  explicit RawConnection(std::uint16_t port);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;
  bool connected() const { return fd_ >= 0; }
  bool send(std::string_view bytes);
  // One reply line with its LF; none at the end of the connection or after `limit`.
  std::optional<std::string> line(std::chrono::seconds limit = std::chrono::seconds(35));
  void close();

 private:
  int fd_ = -1;
  std::string buffer_;
};

struct LaunchOptions {
  std::vector<std::string> files;
  std::string renderer = "gl";
  bool control = true;
  std::vector<std::string> extra_args;
};

// The child and its private folders.
class Child {
 public:
  Child(std::filesystem::path exe, LaunchOptions options);
  ~Child();  // ends the child if it still runs
  pid_t pid() const { return pid_; }
  const std::filesystem::path& temp() const { return temp_; }
  std::filesystem::path control_file() const { return temp_ / "c" / "ctl.json"; }
  std::filesystem::path log_file() const { return temp_ / "child.log"; }
  // Everything the child logged: its standard error and its log files.
  std::string all_logs() const;
  // The exit code once it has ended, waiting at most `limit`.
  std::optional<int> wait_exit(std::chrono::milliseconds limit);
  bool running();
  void terminate();  // SIGTERM, then SIGKILL, to this child only

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::filesystem::path temp_;
};

class ControlClient {
 public:
  // Launches, waits at most 10 s for the control file, checks it and authenticates.
  explicit ControlClient(std::filesystem::path exe, LaunchOptions options = {});
  ~ControlClient();

  Child& child() { return *child_; }
  std::uint16_t port() const { return port_; }
  // Only for the raw protocol tests; never printed.
  const std::string& token() const { return token_; }

  Json call(const std::string& method, Json params = nullptr);
  Json state() { return call("ui.state"); }
  Json inspect(Json filter = Json::object()) { return call("ui.inspect", std::move(filter)); }
  Json click_label(const std::string& label) { return call("ui.click", {{"label", label}}); }
  Json click_id(const std::string& id) { return call("ui.click", {{"id", id}}); }
  Json focus_label(const std::string& label) { return call("ui.focus", {{"label", label}}); }
  Json type(const std::string& text) { return call("ui.type", {{"text", text}}); }
  Json key(const std::string& name, std::vector<std::string> modifiers = {}) {
    return call("ui.key", {{"key", name}, {"modifiers", modifiers}});
  }
  Json drag(std::array<float, 2> from, std::array<float, 2> to) { return call("ui.drag", {{"from", from}, {"to", to}}); }
  Json resize(double width, double height) { return call("ui.resize", {{"width", width}, {"height", height}}); }
  // The PNG file's bytes and the answer.
  std::vector<std::uint8_t> screenshot(std::optional<std::array<double, 4>> region, Json* answer = nullptr);
  Json open(const std::string& path) { return call("ui.open", {{"path", path}}); }
  Json command(const std::string& id) { return call("ui.command", {{"id", id}}); }
  Json set(const std::string& key, Json value) { return call("ui.set", {{"key", key}, {"value", std::move(value)}}); }
  // Polls "ui.state" every 50 ms for at most 10 s.
  bool wait_until(const std::function<bool(const Json&)>& predicate,
                  std::chrono::milliseconds limit = std::chrono::seconds(10));
  // "ui.quit", "Don't save" when asked, then the exit code (0 expected).
  std::optional<int> quit();

 private:
  std::unique_ptr<Child> child_;
  std::unique_ptr<RawConnection> connection_;
  std::uint16_t port_ = 0;
  std::string token_;
  std::int64_t next_id_ = 1;
};

}  // namespace quill::e2e
