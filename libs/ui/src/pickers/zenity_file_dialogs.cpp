// The fallback dialog: zenity, started with an argument vector (never a
// shell), its answer read from its standard output.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "ui/pickers/zenity_file_dialogs.hpp"

extern char** environ;

namespace quill::ui::pickers {

namespace {

// Between chosen paths; a byte file names don't use in practice.
constexpr char kSeparator = '\x1f';

std::vector<std::string> arguments(const PickerRequest& request) {
  std::vector<std::string> args{"zenity", "--file-selection"};
  if (!request.title.empty()) args.push_back("--title=" + request.title);
  switch (request.kind) {
    case PickerKind::OpenFile: break;
    case PickerKind::OpenFiles:
      args.push_back("--multiple");
      args.push_back(std::string("--separator=") + kSeparator);
      break;
    case PickerKind::PickFolder: args.push_back("--directory"); break;
    case PickerKind::SaveFile:
      args.push_back("--save");
      args.push_back("--confirm-overwrite");
      break;
  }
  std::string start = request.folder.value_or("");
  if (!start.empty() && start.back() != '/') start += '/';
  if (request.kind == PickerKind::SaveFile) start += request.suggested_name;
  if (!start.empty()) args.push_back("--filename=" + start);
  for (const auto& filter : request.filters) {
    std::string text = filter.name + " |";
    for (const auto& ext : filter.extensions) text += " *." + ext;
    args.push_back("--file-filter=" + text);
  }
  return args;
}

}  // namespace

std::vector<std::string> ZenityFileDialogs::show(const PickerRequest& request) {
  const auto args = arguments(request);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error(std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, program_.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  if (spawned != 0) {
    ::close(pipe_fds[0]);
    throw std::runtime_error("couldn't start zenity: " + std::string(std::strerror(spawned)));
  }
  std::string out;
  char buffer[4096];
  while (true) {
    ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
    if (n > 0) out.append(buffer, static_cast<std::size_t>(n));
    else if (n < 0 && errno == EINTR) continue;
    else break;
  }
  ::close(pipe_fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Exit status 1 is a cancelled dialog.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  if (!out.empty() && out.back() == '\n') out.pop_back();
  std::vector<std::string> paths;
  const char separator = request.kind == PickerKind::OpenFiles ? kSeparator : '\n';
  std::size_t start = 0;
  while (start <= out.size() && !out.empty()) {
    std::size_t end = out.find(separator, start);
    if (end == std::string::npos) end = out.size();
    if (end > start) paths.push_back(out.substr(start, end - start));
    start = end + 1;
  }
  return paths;
}

}  // namespace quill::ui::pickers
