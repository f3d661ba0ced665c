#include "control_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include <openssl/evp.h>

namespace quill::e2e {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<std::uint8_t> base64_decode(const std::string& text) {
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) throw std::runtime_error("the screenshot is not Base64");
  std::size_t size = static_cast<std::size_t>(n);
  // EVP_DecodeBlock counts the padding as zero bytes.
  if (!text.empty() && text.back() == '=') --size;
  if (text.size() > 1 && text[text.size() - 2] == '=') --size;
  out.resize(size);
  return out;
}

}  // namespace

// ---- RawConnection ----

RawConnection::RawConnection(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) fd_ = fd;
  else if (fd >= 0) ::close(fd);
}

RawConnection::~RawConnection() { close(); }

void RawConnection::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool RawConnection::send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::optional<std::string> RawConnection::line(std::chrono::seconds limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    if (auto lf = buffer_.find('\n'); lf != std::string::npos) {
      std::string out = buffer_.substr(0, lf + 1);
      buffer_.erase(0, lf + 1);
      return out;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0 || fd_ < 0) return std::nullopt;
    pollfd p{fd_, POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    char chunk[65536];
    ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }
}

// ---- Child ----

Child::Child(fs::path exe, LaunchOptions options) {
  char name[] = "/tmp/bf-e2e-XXXXXX";
  if (!::mkdtemp(name)) throw std::runtime_error("no temporary folder");
  temp_ = name;
  for (const char* sub : {"home", "config", "data", "state", "runtime", "c"}) {
    fs::create_directories(temp_ / sub);
    fs::permissions(temp_ / sub, fs::perms::owner_all, fs::perm_options::replace);
  }
  std::vector<std::string> args{exe.string(), "--new-window"};
  if (options.control) {
    args.push_back("--control");
    args.push_back(control_file().string());
  }
  for (const auto& a : options.extra_args) args.push_back(a);
  for (const auto& f : options.files) args.push_back(f);
  const std::string log = log_file().string();
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::setenv("HOME", (temp_ / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (temp_ / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (temp_ / "data").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (temp_ / "state").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (temp_ / "runtime").c_str(), 1);
    ::unsetenv("LOCALAPPDATA");
    ::setenv("LC_ALL", "en_US.UTF-8", 1);
    ::setenv("BRIGHTFOLIO_RENDERER", options.renderer.c_str(), 1);
    int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
    }
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
}

Child::~Child() {
  terminate();
  std::error_code ignored;
  if (!std::getenv("BF_E2E_KEEP")) fs::remove_all(temp_, ignored);
}

std::string Child::all_logs() const {
  std::string text;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(temp_, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (!it->is_regular_file()) continue;
    const std::string file = it->path().filename().string();
    if (file.ends_with(".log") || file.find("log") != std::string::npos) text += read_file(it->path());
  }
  return text;
}

std::optional<int> Child::wait_exit(std::chrono::milliseconds limit) {
  if (status_) return status_;
  const auto deadline = Clock::now() + limit;
  for (;;) {
    int status = 0;
    pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return status_;
    }
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool Child::running() { return !wait_exit(std::chrono::milliseconds(0)); }

void Child::terminate() {
  if (pid_ <= 0 || !running()) return;
  ::kill(pid_, SIGTERM);
  if (wait_exit(std::chrono::seconds(5))) return;
  ::kill(pid_, SIGKILL);
  wait_exit(std::chrono::seconds(5));
}

// ---- ControlClient ----

ControlClient::ControlClient(fs::path exe, LaunchOptions options)
    : child_(std::make_unique<Child>(std::move(exe), std::move(options))) {
  const fs::path file = child_->control_file();
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (!fs::exists(file)) {
    if (!child_->running()) throw std::runtime_error("the child ended before writing its control file:\n" + child_->all_logs());
    if (Clock::now() >= deadline) throw std::runtime_error("no control file within 10 s");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0 || (info.st_mode & 0777) != 0600)
    throw std::runtime_error("the control file is not private to its owner");
  Json endpoint = Json::parse(read_file(file));
  // The file outlives its program: trust its port only for our own child.
  if (endpoint.at("pid").get<long>() != static_cast<long>(child_->pid()))
    throw std::runtime_error("the control file names another process");
  token_ = endpoint.at("token").get<std::string>();
  if (!std::regex_match(token_, std::regex("^[0-9a-f]{32}$"))) throw std::runtime_error("the token is malformed");
  port_ = endpoint.at("port").get<std::uint16_t>();
  connection_ = std::make_unique<RawConnection>(port_);
  if (!connection_->connected()) throw std::runtime_error("can't connect to the control port");
  Json auth = {{"jsonrpc", "2.0"}, {"id", 0}, {"method", "auth"}, {"params", {{"token", token_}}}};
  connection_->send(auth.dump() + "\n");
  auto reply = connection_->line();
  if (!reply || Json::parse(*reply) != Json::parse(R"({"id":0,"jsonrpc":"2.0","result":{"ok":true}})"))
    throw std::runtime_error("authentication failed");
}

ControlClient::~ControlClient() = default;

Json ControlClient::call(const std::string& method, Json params) {
  const std::int64_t id = next_id_++;
  Json request = {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}};
  if (!params.is_null()) request["params"] = std::move(params);
  if (!connection_->send(request.dump() + "\n")) throw std::runtime_error(method + ": the connection is closed");
  auto line = connection_->line(std::chrono::seconds(35));
  if (!line) throw std::runtime_error(method + ": no reply within 35 s");
  Json reply = Json::parse(*line);
  if (reply.at("id") != id) throw std::runtime_error(method + ": a reply to another request");
  if (reply.contains("error")) throw RpcError(reply["error"]["code"].get<int>(), reply["error"]["message"].get<std::string>());
  return reply.at("result");
}

std::vector<std::uint8_t> ControlClient::screenshot(std::optional<std::array<double, 4>> region, Json* answer) {
  Json params = Json::object();
  if (region) params["region"] = *region;
  Json result = call("ui.screenshot", params);
  if (answer) *answer = result;
  return base64_decode(result.at("png_base64").get<std::string>());
}

bool ControlClient::wait_until(const std::function<bool(const Json&)>& predicate, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    if (predicate(state())) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

std::optional<int> ControlClient::quit() {
  Json answer = call("ui.quit");
  if (answer.value("needs_confirmation", false)) {
    try {
      click_label("Don't save");
    } catch (const RpcError&) {
    }
  }
  return child_->wait_exit(std::chrono::seconds(10));
}

}  // namespace quill::e2e
