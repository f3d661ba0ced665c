#include "single_instance.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>

#include "platform/file_lock.hpp"
#include "platform/log.hpp"

namespace quill::app {

namespace fs = std::filesystem;
namespace log = platform::log;
using platform::LocalSocket;

namespace {

constexpr std::string_view kTarget = "brightfolio::single_instance";

std::optional<std::string> reduce_key(const std::optional<std::string>& key) {
  if (!key) return std::nullopt;
  std::string out;
  for (char c : *key) {
    if (c == '-' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) out.push_back(c);
    if (out.size() == 32) break;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

// Trailing white space in the Unicode sense, as UTF-8 sequences.
std::string_view trim_trailing_white_space(std::string_view text) {
  static constexpr std::string_view kWide[] = {
      "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
      "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"};
  bool changed = true;
  while (changed && !text.empty()) {
    changed = false;
    char c = text.back();
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
      text.remove_suffix(1);
      changed = true;
      continue;
    }
    for (auto w : kWide) {
      if (text.ends_with(w)) {
        text.remove_suffix(w.size());
        changed = true;
        break;
      }
    }
  }
  return text;
}

// The socket folder must be ours alone: made 0700, never a link.
std::error_code prepare_private_folder(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder.parent_path(), ec);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {errno, std::generic_category()};
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) return {errno, std::generic_category()};
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return std::make_error_code(std::errc::permission_denied);
  if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return {errno, std::generic_category()};
  return {};
}

void listener_loop(std::shared_ptr<LocalSocket> listener, std::shared_ptr<InstanceInbox> inbox) {
  log::set_thread_name("single-instance");
  while (true) {
    std::optional<std::string> failure;
    auto connection = listener->accept();
    if (!connection) {
      failure = connection.error().message();
    } else {
      failure = serve_connection(*connection, *inbox);
    }
    if (failure) {
      if (!failure->empty()) log::warn(kTarget, "single instance: a launch's request failed ({})", *failure);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
}

}  // namespace

void InstanceInbox::append(std::vector<std::string> paths) {
  std::lock_guard lock(mutex_);
  for (auto& path : paths) pending_.push_back(std::move(path));
  if (wake_) wake_();
}

void InstanceInbox::set_wake(std::function<void()> wake) {
  std::lock_guard lock(mutex_);
  wake_ = std::move(wake);
}

std::vector<std::string> InstanceInbox::take_all() {
  std::lock_guard lock(mutex_);
  return std::exchange(pending_, {});
}

std::string socket_base_name(const std::optional<std::string>& session_id,
                             const std::optional<std::string>& session_name) {
  if (auto id = reduce_key(session_id)) return "instance-s" + *id + ".sock";
  if (auto name = reduce_key(session_name)) return "instance-" + *name + ".sock";
  return "instance.sock";
}

ElectionPlace election_place(const fs::path& folder, bool portable, std::string_view base_name) {
  std::string name = (portable ? "portable-" : "") + std::string(base_name);
  fs::path socket = folder / name;
  fs::path lock = socket;
  lock.replace_extension("lock");
  return {socket, lock};
}

std::optional<std::vector<std::string>> parse_open_request(std::string_view line) {
  auto value = nlohmann::json::parse(trim_trailing_white_space(line), nullptr, false);
  if (value.is_discarded() || !value.is_object()) return std::nullopt;
  auto open = value.find("open");
  if (open == value.end() || !open->is_array() || open->empty()) return std::nullopt;
  std::vector<std::string> paths;
  for (const auto& element : *open) {
    if (!element.is_string() || element.get_ref<const std::string&>().empty()) return std::nullopt;
    paths.push_back(element.get<std::string>());
  }
  return paths;
}

std::string open_request_line(const std::vector<std::string>& paths) {
  nlohmann::json request = {{"open", paths}};
  return request.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::optional<std::string> serve_connection(const LocalSocket& connection, InstanceInbox& inbox) {
  auto uid = connection.peer_uid();
  if (!uid) return uid.error().message();
  if (*uid != ::geteuid()) return std::string("the launch belongs to another user");
  if (auto ec = connection.set_timeouts(kSocketTimeoutMs)) return ec.message();
  auto line = connection.read_line(kMaxRequestBytes);
  if (!line) return line.error().message();
  if (line->empty()) return std::nullopt;
  auto paths = parse_open_request(*line);
  if (!paths) return std::string("not an open request");
  inbox.append(std::move(*paths));
  if (auto ec = connection.send_all("ok\n")) return ec.message();
  return std::nullopt;
}

ElectionOutcome run_election(const ElectionPlace& place, const std::vector<std::string>& files, bool may_hand_off,
                             const ElectionTimings& timings) {
  const fs::path folder = place.socket_path.parent_path();
  if (auto ec = prepare_private_folder(folder)) {
    log::info(kTarget, "single instance off: can't listen at {} ({})", place.socket_path.string(), ec.message());
    return NoService{};
  }

  platform::FileLock lock;
  if (lock.open(place.lock_path)) {
    auto start = std::chrono::steady_clock::now();
    while (true) {
      auto attempt = lock.try_lock();
      if (attempt == platform::FileLock::Attempt::Locked) break;
      if (attempt == platform::FileLock::Attempt::WouldBlock &&
          std::chrono::steady_clock::now() - start < timings.lock_patience) {
        std::this_thread::sleep_for(timings.lock_retry);
        continue;
      }
      log::info(kTarget, "single instance: no election lock ({})",
                attempt == platform::FileLock::Attempt::WouldBlock
                    ? "lock acquisition failed because the operation would block"
                    : "lock acquisition failed due to I/O error");
      lock.close();
      break;
    }
  }

  for (int attempt = 0; attempt < 3; ++attempt) {
    auto connection = LocalSocket::connect(place.socket_path);
    if (connection) {
      if (!may_hand_off) return NoService{};
      std::string error;
      if (auto ec = connection->set_timeouts(kSocketTimeoutMs)) {
        error = ec.message();
      } else if (auto sent = connection->send_all(open_request_line(files))) {
        error = sent.message();
      } else {
        // Reads at most 16 bytes and never past the line break.
        auto reply = connection->read_line(kMaxReplyBytes, kMaxReplyBytes);
        if (!reply) {
          error = reply.error().message();
        } else if (*reply == "ok\n") {
          return HandedOff{};
        } else {
          error = "the running PDF Quillora didn't confirm";
        }
      }
      log::warn(kTarget, "couldn't hand the files to the running PDF Quillora ({}); opening a new window", error);
      return NoService{};
    }
    if (::unlink(place.socket_path.c_str()) != 0 && errno != ENOENT) {
      if (errno == EACCES || errno == EPERM) {
        std::this_thread::sleep_for(timings.permission_wait);
        continue;
      }
      log::info(kTarget, "single instance off: can't clear {} ({})", place.socket_path.string(),
                std::generic_category().message(errno));
      return NoService{};
    }
    (void)prepare_private_folder(folder);
    auto listener = LocalSocket::listen(place.socket_path);
    if (!listener) {
      if (listener.error() == std::errc::address_in_use) continue;
      log::info(kTarget, "single instance off: can't listen at {} ({})", place.socket_path.string(),
                listener.error().message());
      return NoService{};
    }
    auto inbox = std::make_shared<InstanceInbox>();
    auto shared_listener = std::make_shared<LocalSocket>(std::move(*listener));
    try {
      std::thread(listener_loop, shared_listener, inbox).detach();
    } catch (const std::system_error& e) {
      log::warn(kTarget, "single instance off: no listener thread ({})", e.what());
      return NoService{};
    }
    return Listening{inbox};
  }
  return NoService{};
}

}  // namespace quill::app
