// The body of a render worker thread: takes the most urgent wanted job,
// obtains a parse (the shared one, waiting while another worker makes it, or
// its own once the shared parse is retired) and a MuPDF document of that
// parse for itself alone, runs the page job and delivers the result. It ends when its doorbell closes, when the queue is closed, or
// when the service has given up on it (its slot made idle).
#pragma once

#include <cstddef>
#include <memory>

#include <cos/shared_bytes.hpp>

#include "render/doorbell.hpp"
#include "render/handle_options.hpp"
#include "render/job_queue.hpp"
#include "render/shared_flag.hpp"
#include "render/worker_pool.hpp"

namespace quill::render {

struct WorkerArgs {
  std::size_t index = 0;
  cos::SharedBytes bytes;
  HandleOptions options;
  std::shared_ptr<WorkerPool> pool;
  DoorbellReceiver doorbell;
  std::shared_ptr<JobQueue> queue;
  FlagPtr stop;
};

void worker_main(WorkerArgs args);

}  // namespace quill::render
