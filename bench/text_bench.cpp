// Page text of a 100-page document: our capture and assembly on one thread
// and through the render service's workers, against pdftotext reading the
// same file (the target: 1.5x faster than pdftotext). pdftotext's time
// includes its process start, once per run. MuPDF's own text output
// (`mutool draw -F txt`) is a floor for the single thread: the interpreter
// runs one page at a time per parse, only grouping and assembly overlap.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <chrono>
#include <thread>

#include <cos/shared_bytes.hpp>
#include <render/pdf_handle.hpp>
#include <render/render_service.hpp>

#include "test_pdf.hpp"

namespace {

using namespace quill;

// 100 Letter pages of two columns, 55 lines each, in Helvetica and Times.
std::string hundred_pages() {
  static const char* const words[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog", "while",
                                      "reading", "columns", "of", "text", "with", "kerning", "and", "spacing"};
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
                                      "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>"};
  std::string kids;
  unsigned seed = 1;
  for (int page = 0; page < 100; ++page) {
    std::string content;
    for (int column = 0; column < 2; ++column) {
      content += "BT /F" + std::to_string(1 + column) + " 9.5 Tf " + std::to_string(50 + column * 270) + " 740 Td 12.5 TL\n";
      for (int line = 0; line < 55; ++line) {
        std::string text;
        for (int w = 0; w < 7; ++w) {
          seed = seed * 1103515245u + 12345u;
          text += words[(seed >> 16) % (sizeof words / sizeof *words)];
          text += ' ';
        }
        content += "[(" + text.substr(0, 18) + ") -120 (" + text.substr(18) + ")] TJ T*\n";
      }
      content += "ET\n";
    }
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                      std::to_string(objects.size()) + " 0 R /Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> >>");
    kids += std::to_string(objects.size()) + " 0 R ";
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count 100 >>";
  return test::assemble_pdf(objects);
}

const std::string& document() {
  static const std::string bytes = hundred_pages();
  return bytes;
}

cos::SharedBytes shared(const std::string& bytes) {
  return cos::SharedBytes::from_copy(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

void BM_PageText(benchmark::State& state) {
  for (auto _ : state) {
    render::PdfHandle handle(shared(document()), {});
    std::size_t units = 0;
    for (std::uint64_t page = 0; page < handle.page_count(); ++page) {
      auto text = handle.extract_text(page);
      if (text) units += text->words.size();
    }
    benchmark::DoNotOptimize(units);
  }
}
BENCHMARK(BM_PageText)->Unit(benchmark::kMillisecond);

void BM_PageTextService(benchmark::State& state) {
  const cos::SharedBytes bytes = shared(document());
  const auto workers = static_cast<std::size_t>(state.range(0));
  std::vector<render::RenderRequest> jobs;
  for (std::uint64_t page = 0; page < 100; ++page) jobs.push_back(render::text_request(page));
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
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    std::vector<render::WorkerThread> handles = std::move(service).into_worker_handles();
    while (render::prune_finished_workers(handles) > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}
BENCHMARK(BM_PageTextService)->Arg(1)->Arg(4)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Pdftotext(benchmark::State& state) {
  const auto path = std::filesystem::temp_directory_path() / "quill-text-bench.pdf";
  {
    std::ofstream out(path, std::ios::binary);
    out << document();
  }
  const std::string command = "pdftotext -q '" + path.string() + "' /dev/null";
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) {
    state.SkipWithError("pdftotext is not installed");
    return;
  }
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("pdftotext failed");
  }
  if (std::getenv("QUILL_KEEP_BENCH_PDF") == nullptr) std::filesystem::remove(path);
}
BENCHMARK(BM_Pdftotext)->Unit(benchmark::kMillisecond);

}  // namespace
