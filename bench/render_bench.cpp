// Rasterising 100 pages at scale 2 through the render service with 15 workers
// against 1 worker (the target is 12x). The workers share one parse, each in
// a MuPDF document and context of its own, so loading, recording and
// rasterising all run in parallel.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <cos/shared_bytes.hpp>
#include <render/render_service.hpp>

#include "test_pdf.hpp"

namespace {

using namespace quill;

// 100 Letter pages, each with 60 lines of text and 3,000 small filled and
// stroked shapes: a few tens of milliseconds of drawing per page.
std::string hundred_pages() {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> x(20, 590), y(20, 770), size(1, 12);
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
  std::string kids;
  for (int page = 0; page < 100; ++page) {
    std::string content = "BT /F1 10 Tf 40 760 Td 12 TL\n";
    for (int line = 0; line < 60; ++line) {
      content += "(Page " + std::to_string(page + 1) + ", line " + std::to_string(line + 1) +
                 ": the quick brown fox jumps over the lazy dog) '\n";
    }
    content += "ET\n0.2 0.3 0.8 rg 0.5 w\n";
    char buffer[96];
    for (int shape = 0; shape < 3000; ++shape) {
      std::snprintf(buffer, sizeof buffer, "%.1f %.1f %.1f %.1f re %s\n", x(random), y(random), size(random),
                    size(random), shape % 2 ? "f" : "S");
      content += buffer;
    }
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                      std::to_string(objects.size()) + " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
    kids += std::to_string(objects.size()) + " 0 R ";
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count 100 >>";
  return test::assemble_pdf(objects);
}

void BM_Rasterise100Pages(benchmark::State& state) {
  static const std::string pdf = hundred_pages();
  const cos::SharedBytes bytes =
      cos::SharedBytes::from_copy({reinterpret_cast<const std::uint8_t*>(pdf.data()), pdf.size()});
  const auto workers = static_cast<std::size_t>(state.range(0));
  std::vector<render::RenderRequest> jobs;
  for (std::uint64_t page = 0; page < 100; ++page) {
    render::RenderRequest r;
    r.page = page;
    r.scale = 2.0f;
    jobs.push_back(r);
  }
  for (auto _ : state) {
    render::RenderService service(bytes, workers, {}, false);
    const auto start = std::chrono::steady_clock::now();
    service.request(jobs);
    std::size_t done = 0;
    while (done < jobs.size()) {
      if (auto result = service.poll()) {
        if (result->error) state.SkipWithError(result->error->c_str());
        ++done;
      } else {
        // The interface polls once a frame; polling without pause would only
        // fight the workers for the queue lock.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
      }
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    std::vector<render::WorkerThread> handles = std::move(service).into_worker_handles();
    while (render::prune_finished_workers(handles) > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  state.SetItemsProcessed(state.iterations() * 100);
}

BENCHMARK(BM_Rasterise100Pages)->Arg(1)->Arg(15)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
