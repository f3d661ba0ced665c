#include "ui/chrome/web_address.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include <fmt/format.h>

#include "platform/log.hpp"
#include "ui/app.hpp"
#include "ui/i18n/text.hpp"

extern char** environ;

namespace quill::ui::chrome {

namespace log = platform::log;

const std::array<HelpLink, 4> kHelpLinks{{
    {"help.discord", "Join the kindlemark Discord", "https://kindlemark.example/community", "messages-square"},
    {"help.app_page", "PDF Quillora web page", "https://kindlemark.example/quillora", "globe"},
    {"help.github", "PDF Quillora on GitHub", "https://kindlemark.example/quillora/source", "code-xml"},
    {"help.website", "kindlemark website", "https://kindlemark.example/", "external-link"},
}};

std::optional<std::string_view> help_address(std::string_view command) {
  for (const HelpLink& link : kHelpLinks)
    if (link.command == command) return link.address;
  return std::nullopt;
}

namespace {

// Only a web page: no other scheme, no control characters, and nothing a
// launcher could read as an option.
bool web_address(std::string_view address) {
  if (!address.starts_with("https://") && !address.starts_with("http://")) return false;
  for (unsigned char c : address)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

}  // namespace

std::expected<void, std::string> spawn_detached(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (spawned != 0) return std::unexpected(fmt::format("couldn't start {}: {}", program, std::strerror(spawned)));
  try {
    std::thread([pid] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // Without a reaper thread the child stays a zombie until the program ends; harmless.
  }
  return {};
}

void open_address(App& app, std::string_view address) {
  if (!web_address(address)) {
    log::warn("brightfolio", "refused to open an address that isn't a web page");
    return;
  }
  if (!app.context) return;  // no window: nothing to open it from
  if (auto started = spawn_detached("xdg-open", {std::string(address)}); !started) {
    log::warn("brightfolio", "{}", started.error());
    app.set_status(fmt::format(fmt::runtime(i18n::tr("Couldn't open {}: {}")), address, started.error()));
  }
}

}  // namespace quill::ui::chrome
