// Our jobs on real files, for scripts/bench.sh to set beside the peers doing
// the same job (mutool draw, pdftotext, qpdf --check).
//
//   side_by_side_bench --once page1 FILE DPI      open, then page 1 at DPI
//   side_by_side_bench --once all FILE DPI N      every page through a render
//                                                 service of N workers
//   side_by_side_bench --once text FILE           the whole document's text
//   side_by_side_bench --once objects FILE        open, load every object
//
// Each prints the seconds the job took inside the process; the script times
// the whole process as well. Without --once, the same jobs run as Google
// Benchmark cases over the files listed in QUILL_BENCH_FILES (one a line).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <cos/document.hpp>
#include <cos/xref.hpp>
#include <cos/shared_bytes.hpp>
#include <render/pdf_handle.hpp>
#include <render/render_service.hpp>

namespace {

using namespace quill;
using Clock = std::chrono::steady_clock;

cos::BufferPtr read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  cos::Buffer bytes(in ? static_cast<std::size_t>(in.tellg()) : 0);
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return std::make_shared<const cos::Buffer>(std::move(bytes));
}

render::RenderRequest page_at(std::uint64_t page, double dpi) {
  render::RenderRequest r;
  r.page = page;
  r.scale = static_cast<float>(dpi / 72.0);
  return r;
}

// Each job returns false when it could not be done on this file.
bool page_one(const cos::BufferPtr& bytes, double dpi) {
  render::PdfHandle handle(cos::SharedBytes(bytes), {});
  if (!handle.is_parsed() || handle.page_count() == 0) return false;
  return !handle.render_page(page_at(0, dpi)).error;
}

// When the timed part of the job began.
Clock::time_point job_start;

bool all_pages(const cos::BufferPtr& bytes, double dpi, std::size_t workers) {
  std::uint64_t pages = 0;
  {
    render::PdfHandle probe(cos::SharedBytes(bytes), {});
    if (!probe.is_parsed()) return false;
    pages = probe.page_count();
  }
  // The service parses the file itself: the probe is not timed.
  job_start = Clock::now();
  render::RenderService service(cos::SharedBytes(bytes), workers, {}, false);
  std::vector<render::RenderRequest> jobs;
  for (std::uint64_t p = 0; p < pages; ++p) jobs.push_back(page_at(p, dpi));
  service.request(jobs);
  std::uint64_t done = 0;
  while (done < pages) {
    if (auto result = service.poll()) {
      ++done;
    } else {
      // The interface polls once a frame; this polls far more often.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  return true;
}

bool document_text(const cos::BufferPtr& bytes) {
  render::PdfHandle handle(cos::SharedBytes(bytes), {});
  if (!handle.is_parsed()) return false;
  std::size_t words = 0;
  for (const auto& page : handle.extract_document_text()) words += page ? page->words.size() : 0;
  benchmark::DoNotOptimize(words);
  return true;
}

bool every_object(const cos::BufferPtr& bytes) {
  auto document = cos::Document::load(bytes, cos::SecuritySource::none());
  if (!document) return false;
  // The numbers the cross-reference data lists (a file may claim numbers up
  // to 2^31 and list three).
  std::vector<std::uint32_t> numbers;
  const cos::XrefTable& table = document->xref->table;
  if (const cos::XrefMap* map = table.map()) {
    for (const auto& entry : *map) numbers.push_back(entry.first);
  } else if (const auto* sections = std::get_if<cos::XrefTable::Sections>(&table.shape)) {
    for (const cos::XrefSectionPair& pair : sections->pairs) {
      pair.main.numbers(numbers);
      if (pair.hybrid) pair.hybrid->numbers(numbers);
    }
  }
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  std::size_t loaded = 0;
  for (std::uint32_t n : numbers) loaded += n != 0 && document->load_object(n).has_value() ? 1 : 0;
  benchmark::DoNotOptimize(loaded);
  return true;
}

bool run_job(const std::vector<std::string>& args, const cos::BufferPtr& bytes) {
  const std::string& job = args[0];
  if (job == "page1" && args.size() >= 3) return page_one(bytes, std::atof(args[2].c_str()));
  if (job == "all" && args.size() >= 4) {
    return all_pages(bytes, std::atof(args[2].c_str()), static_cast<std::size_t>(std::atoi(args[3].c_str())));
  }
  if (job == "text") return document_text(bytes);
  if (job == "objects") return every_object(bytes);
  return false;
}

int run_once(const std::vector<std::string>& args) {
  if (args.size() < 2) return 2;
  job_start = Clock::now();
  const cos::BufferPtr bytes = read_all(args[1]);
  const bool done = run_job(args, bytes);
  // Workers end on their own; the process does not wait for them.
  std::printf("%.6f\n", std::chrono::duration<double>(Clock::now() - job_start).count());
  std::fflush(stdout);
  std::_Exit(done ? 0 : 1);
}

void register_files() {
  const char* list = std::getenv("QUILL_BENCH_FILES");
  if (list == nullptr) return;
  std::istringstream lines(list);
  std::string file;
  const std::vector<std::vector<std::string>> jobs = {
      {"page1", "", "72"}, {"page1", "", "150"}, {"all", "", "150", "1"}, {"all", "", "150", "15"},
      {"text", ""},        {"objects", ""}};
  while (std::getline(lines, file)) {
    if (file.empty()) continue;
    for (std::vector<std::string> job : jobs) {
      job[1] = file;
      std::string name = job[0];
      for (std::size_t k = 2; k < job.size(); ++k) name += "_" + job[k];
      benchmark::RegisterBenchmark((name + "/" + file).c_str(), [job](benchmark::State& state) {
        const cos::BufferPtr bytes = read_all(job[1]);
        for (auto _ : state) {
          if (!run_job(job, bytes)) state.SkipWithError("the job could not be done on this file");
        }
      })->Unit(benchmark::kMillisecond)->UseRealTime();
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--once") return run_once(std::vector<std::string>(argv + 2, argv + argc));
  register_files();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
