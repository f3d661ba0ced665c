#include "render/worker_thread.hpp"

#include <pthread.h>

#include <cstring>

namespace quill::render {
namespace {

thread_local std::shared_ptr<const std::string> tl_name;

struct Start {
  std::function<void()> body;
  std::shared_ptr<std::atomic<bool>> finished;
  std::shared_ptr<const std::string> name;
};

void* thread_main(void* arg) {
  auto* start = static_cast<Start*>(arg);
  std::shared_ptr<std::atomic<bool>> finished = start->finished;
  tl_name = start->name;
  pthread_setname_np(pthread_self(), system_thread_name(*start->name).c_str());
  try {
    start->body();
  } catch (...) {
    // Nothing may leave a worker thread; the body contains its own failures.
  }
  // Release what the body holds before saying so.
  delete start;
  finished->store(true, std::memory_order_release);
  return nullptr;
}

}  // namespace

std::string system_thread_name(const std::string& name) {
  std::string out = name;
  constexpr std::string_view prefix = "brightfolio-";
  if (out.starts_with(prefix)) out = "bf-" + out.substr(prefix.size());
  if (out.size() > 15) out.resize(15);
  return out;
}

const std::string& current_thread_name() {
  static const std::string main_name = "main";
  return tl_name ? *tl_name : main_name;
}

std::expected<WorkerThread, std::string> WorkerThread::spawn(std::string name, std::size_t stack_size,
                                                             std::function<void()> body) {
  auto finished = std::make_shared<std::atomic<bool>>(false);
  auto shared_name = std::make_shared<const std::string>(std::move(name));
  auto* start = new Start{std::move(body), finished, shared_name};

  pthread_attr_t attr;
  int rc = pthread_attr_init(&attr);
  if (rc == 0) rc = pthread_attr_setstacksize(&attr, stack_size);
  if (rc == 0) rc = pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  if (rc == 0) rc = pthread_create(&thread, &attr, thread_main, start);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete start;
    return std::unexpected(std::string(std::strerror(rc)));
  }
  return WorkerThread(std::move(finished), std::move(shared_name));
}

}  // namespace quill::render
