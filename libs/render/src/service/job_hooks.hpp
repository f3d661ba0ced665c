// Points where tests hold a job, so that the watchdog, time limits and
// cancellation can be shown without relying on a page that happens to take
// long to draw. Nothing is installed outside tests; an empty hook costs one
// atomic load per job.
#pragma once

#include <chrono>

#include "render/render_request.hpp"
#include "render/shared_flag.hpp"

namespace quill::render {

// Called on the worker's (or handle's) thread once a page job has its parse,
// before any page work; may block. `stop` is null outside a render worker.
using PageJobHook = void (*)(const RenderRequest& request, const Flag* cancel, const Flag* stop);

// Installs the hook (null removes it). The caller keeps it callable while
// jobs may run.
void set_page_job_hook(PageJobHook hook);
PageJobHook page_job_hook();

// The clock that parse deadlines are measured on; null restores the steady
// clock.
using DeadlineClock = std::chrono::steady_clock::time_point (*)();
void set_deadline_clock(DeadlineClock clock);
std::chrono::steady_clock::time_point deadline_clock_now();

}  // namespace quill::render
