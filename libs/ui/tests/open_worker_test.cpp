#include "ui/open_worker.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include <engine/session.hpp>

namespace fs = std::filesystem;
using namespace quill::ui::open;
using quill::engine::OpenError;

namespace {

struct TempFolder {
  fs::path path;
  TempFolder() {
    char name[] = "/tmp/ui-open-XXXXXX";
    path = mkdtemp(name);
  }
  ~TempFolder() { fs::remove_all(path); }
};

const fs::path kSample =
    fs::path(QUILL_TEST_DATA).parent_path().parent_path().parent_path().parent_path() / "samples" / "sample.pdf";

bool have_qpdf() { return std::system("qpdf --version >/dev/null 2>&1") == 0; }

int run(const std::string& command) { return std::system(command.c_str()); }

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

int qpdf_pages(const fs::path& file) {
  std::string command = "qpdf --show-npages " + quoted(file);
  FILE* pipe = popen(command.c_str(), "r");
  int pages = -1;
  if (pipe) {
    if (std::fscanf(pipe, "%d", &pages) != 1) pages = -1;
    pclose(pipe);
  }
  return pages;
}

OpenRequest path_request(const fs::path& file) {
  OpenRequest request;
  request.name = file.filename().string();
  request.path = file.string();
  request.source = FromPath{file.string()};
  return request;
}

OpenResult wait_for(const PendingOpen& pending) {
  auto result = pending.receiver->wait();
  EXPECT_TRUE(result);
  return result ? std::move(*result) : OpenResult{};
}

}  // namespace

TEST(OpenWorker, RefusesTheSeventeenthWaitingJobAndKeepsNumbers) {
  quill::engine::Session session;
  OpenState state;
  std::shared_ptr<OpenQueue> held;
  // The worker is not started yet: every job waits.
  state.start_thread = [&](std::shared_ptr<OpenQueue> queue) -> std::optional<std::string> {
    held = queue;
    return std::nullopt;
  };
  state.hooks.prepare = [](const OpenContext&, const std::string&, const std::optional<std::string>&,
                           const quill::cos::BufferPtr&, const std::optional<std::string>&) -> EngineResult {
    return std::unexpected(OpenError{OpenError::Kind::Other, "stub"});
  };
  auto bytes = std::make_shared<const quill::cos::Buffer>(std::initializer_list<std::uint8_t>{'%', 'P', 'D', 'F', '-'});
  std::vector<std::string> refusals;
  for (int i = 0; i < 20; ++i) {
    OpenRequest request;
    request.name = "n" + std::to_string(i);
    request.source = FromBytes{bytes};
    auto number = queue_open(state, session, nullptr, std::move(request));
    if (i < 16) {
      ASSERT_TRUE(number) << i;
      EXPECT_EQ(*number, static_cast<std::uint64_t>(i + 1));
    } else {
      ASSERT_FALSE(number);
      refusals.push_back(number.error());
    }
  }
  EXPECT_EQ(refusals[0], "too many documents are waiting to open");
  EXPECT_EQ(state.next_open_id, 16u);
  EXPECT_EQ(state.pending_opens.size(), 16u);

  std::thread(OpenQueue::run_worker, held).detach();
  for (const auto& pending : state.pending_opens) {
    auto result = wait_for(pending);
    EXPECT_EQ(result.number, pending.number);  // in queue order, each on its own channel
  }
  OpenRequest next;
  next.name = "late";
  next.source = FromBytes{bytes};
  auto number = queue_open(state, session, nullptr, std::move(next));
  ASSERT_TRUE(number);
  EXPECT_EQ(*number, 17u);
}

TEST(OpenWorker, FailedThreadStartIsRetriedByTheNextRequest) {
  quill::engine::Session session;
  OpenState state;
  int starts = 0;
  state.start_thread = [&](std::shared_ptr<OpenQueue> queue) -> std::optional<std::string> {
    if (++starts == 1) return std::string("Resource temporarily unavailable");
    std::thread(OpenQueue::run_worker, queue).detach();
    return std::nullopt;
  };
  auto first = queue_open(state, session, nullptr, path_request("/nonexistent/a.pdf"));
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error(), "couldn't start the document-open worker: Resource temporarily unavailable");
  EXPECT_FALSE(state.open_queue);
  auto second = queue_open(state, session, nullptr, path_request("/nonexistent/a.pdf"));
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, 1u);
  auto result = wait_for(state.pending_opens.back());
  ASSERT_TRUE(std::holds_alternative<ReadFailed>(result.outcome));
  EXPECT_EQ(std::get<ReadFailed>(result.outcome).text, "No such file or directory");
}

TEST(OpenWorker, ClosedQueueRefusesAndDropsWaitingJobs) {
  quill::engine::Session session;
  OpenState state;
  std::shared_ptr<OpenQueue> held;
  state.start_thread = [&](std::shared_ptr<OpenQueue> queue) -> std::optional<std::string> {
    held = queue;
    return std::nullopt;
  };
  ASSERT_TRUE(queue_open(state, session, nullptr, path_request("/x.pdf")));
  held->close();
  EXPECT_TRUE(state.pending_opens[0].receiver->closed());
  auto refused = queue_open(state, session, nullptr, path_request("/y.pdf"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "the document-open worker has stopped");
  EXPECT_EQ(state.next_open_id, 1u);
}

TEST(OpenWorker, RealDocumentsKindsAndFailures) {
  if (!have_qpdf()) GTEST_SKIP() << "qpdf is needed to make the files";
  TempFolder tmp;
  fs::path sample = fs::canonical(kSample);
  fs::path three = tmp.path / "three.pdf";
  fs::path source = "/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf";
  if (!fs::exists(source)) source = sample;
  ASSERT_EQ(run("qpdf --empty --pages " + quoted(source) + " 1-3 -- " + quoted(three) + " 2>/dev/null") & 0xff00, 0);
  fs::path encrypted = tmp.path / "enc.pdf";
  ASSERT_EQ(run("qpdf --encrypt u o 256 -- " + quoted(sample) + " " + quoted(encrypted)), 0);
  fs::path png_as_pdf = tmp.path / "x.pdf";
  std::ofstream(png_as_pdf, std::ios::binary) << std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
  fs::path pdf_as_txt = tmp.path / "notes.txt";
  fs::copy_file(sample, pdf_as_txt);
  fs::path fifo = tmp.path / "pipe.pdf";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  quill::engine::Session session;
  OpenState state;
  auto repaint = std::make_shared<quill::ui::shell::RepaintHandle>();
  int wakes = 0;
  repaint->set_waker([&] { ++wakes; });
  for (const auto& file : {sample, three, encrypted, png_as_pdf, pdf_as_txt, fifo, tmp.path / "missing.pdf", tmp.path})
    ASSERT_TRUE(queue_open(state, session, repaint, path_request(file)));

  std::vector<OpenResult> results;
  for (const auto& pending : state.pending_opens) results.push_back(wait_for(pending));
  for (std::size_t i = 0; i < results.size(); ++i) EXPECT_EQ(results[i].number, i + 1);

  auto page_count = [](const OpenResult& result) -> long {
    const auto* prepared = std::get_if<Prepared>(&result.outcome);
    if (!prepared || !prepared->result->has_value()) return -1;
    return static_cast<long>((*prepared->result)->page_count());
  };
  EXPECT_EQ(page_count(results[0]), qpdf_pages(sample));
  EXPECT_EQ(page_count(results[1]), qpdf_pages(three));
  EXPECT_EQ(page_count(results[1]), 3);
  const auto* locked = std::get_if<Prepared>(&results[2].outcome);
  ASSERT_TRUE(locked);
  ASSERT_FALSE(locked->result->has_value());
  EXPECT_EQ(locked->result->error().message(), "the document is protected by a password");
  EXPECT_TRUE(std::holds_alternative<NeedsConversion>(results[3].outcome));
  EXPECT_EQ(page_count(results[4]), qpdf_pages(sample));
  ASSERT_TRUE(std::holds_alternative<ReadFailed>(results[5].outcome));
  EXPECT_EQ(std::get<ReadFailed>(results[5].outcome).text, "it is not a regular file");
  ASSERT_TRUE(std::holds_alternative<ReadFailed>(results[6].outcome));
  ASSERT_TRUE(std::holds_alternative<ReadFailed>(results[7].outcome));
  EXPECT_EQ(std::get<ReadFailed>(results[7].outcome).text, "it is a folder");
  EXPECT_GE(wakes, 1);
}

TEST(OpenWorker, PasswordAndBytesSources) {
  if (!have_qpdf()) GTEST_SKIP() << "qpdf is needed to make the files";
  TempFolder tmp;
  fs::path encrypted = tmp.path / "enc.pdf";
  ASSERT_EQ(run("qpdf --encrypt u o 256 -- " + quoted(fs::canonical(kSample)) + " " + quoted(encrypted)), 0);
  auto bytes = read_regular_file(encrypted.string());
  ASSERT_TRUE(bytes);
  quill::engine::Session session;
  OpenState state;
  OpenRequest wrong;
  wrong.name = "enc.pdf";
  wrong.password = "nope";
  wrong.source = FromBytes{*bytes};
  OpenRequest right = wrong;
  right.password = "u";
  ASSERT_TRUE(queue_open(state, session, nullptr, std::move(wrong)));
  ASSERT_TRUE(queue_open(state, session, nullptr, std::move(right)));
  auto first = wait_for(state.pending_opens[0]);
  auto second = wait_for(state.pending_opens[1]);
  auto& wrong_result = *std::get<Prepared>(first.outcome).result;
  ASSERT_FALSE(wrong_result.has_value());
  EXPECT_EQ(wrong_result.error().message(), "the password is incorrect");
  EXPECT_TRUE(std::get<Prepared>(second.outcome).result->has_value());
  EXPECT_EQ(std::get<Prepared>(second.outcome).bytes, *bytes);  // shared, not copied
}

TEST(OpenWorker, FaultsBecomeTheirTexts) {
  quill::engine::Session session;
  OpenState state;
  int calls = 0;
  state.hooks.prepare = [&](const OpenContext&, const std::string&, const std::optional<std::string>&,
                            const quill::cos::BufferPtr&, const std::optional<std::string>&) -> EngineResult {
    if (++calls == 1) throw std::runtime_error("boom");
    return std::unexpected(OpenError{OpenError::Kind::Other, "fine"});
  };
  auto bytes = std::make_shared<const quill::cos::Buffer>();
  for (int i = 0; i < 2; ++i) {
    OpenRequest request;
    request.name = "empty.pdf";
    request.source = FromBytes{bytes};
    ASSERT_TRUE(queue_open(state, session, nullptr, std::move(request)));
  }
  auto first = wait_for(state.pending_opens[0]);
  auto second = wait_for(state.pending_opens[1]);
  auto& faulted = *std::get<Prepared>(first.outcome).result;
  ASSERT_FALSE(faulted.has_value());
  EXPECT_EQ(faulted.error().message(), "the file is not a readable PDF: reading it failed unexpectedly (boom)");
  EXPECT_EQ(std::get<Prepared>(second.outcome).result->error().message(), "fine");

  // Outside the engine's call: the worker's own text, and the worker goes on.
  OpenState other;
  other.hooks.before_job = [n = 0]() mutable {
    if (n++ == 0) throw std::runtime_error("worker fault");
  };
  for (int i = 0; i < 2; ++i) {
    OpenRequest request;
    request.name = "a.txt";
    request.source = FromBytes{bytes};
    ASSERT_TRUE(queue_open(other, session, nullptr, std::move(request)));
  }
  auto failed = wait_for(other.pending_opens[0]);
  ASSERT_TRUE(std::holds_alternative<WorkerFailed>(failed.outcome));
  EXPECT_EQ(std::get<WorkerFailed>(failed.outcome).text, "opening failed unexpectedly in the background worker");
  EXPECT_TRUE(std::holds_alternative<NeedsConversion>(wait_for(other.pending_opens[1]).outcome));
}

TEST(OpenWorker, EmptyAndTextInputs) {
  quill::engine::Session session;
  OpenState state;
  auto empty = std::make_shared<const quill::cos::Buffer>();
  for (const char* name : {"empty.pdf", "notes.TEXT"}) {
    OpenRequest request;
    request.name = name;
    request.source = FromBytes{empty};
    ASSERT_TRUE(queue_open(state, session, nullptr, std::move(request)));
  }
  auto unreadable = wait_for(state.pending_opens[0]);
  const auto* prepared = std::get_if<Prepared>(&unreadable.outcome);
  ASSERT_TRUE(prepared);
  ASSERT_FALSE(prepared->result->has_value());
  EXPECT_EQ(prepared->result->error().kind, OpenError::Kind::NotReadable);
  EXPECT_TRUE(std::holds_alternative<NeedsConversion>(wait_for(state.pending_opens[1]).outcome));
}

TEST(OpenWorker, LinkedAndRecoverySources) {
  TempFolder tmp;
  std::ofstream(tmp.path / "k1.pdf") << "%PDF-1.4 not really";
  std::ofstream(tmp.path / "a.txt") << "x";
  quill::engine::Session session;
  OpenState state;
  state.hooks.prepare = [](const OpenContext&, const std::string&, const std::optional<std::string>&,
                           const quill::cos::BufferPtr&, const std::optional<std::string>&) -> EngineResult {
    return std::unexpected(OpenError{OpenError::Kind::Other, "ok"});
  };
  auto queue = [&](OpenSource source) {
    OpenRequest request;
    request.name = "r.pdf";
    request.source = std::move(source);
    ASSERT_TRUE(queue_open(state, session, nullptr, std::move(request)));
  };
  queue(FromLinked{(tmp.path / "a.txt").string()});
  queue(FromLinked{(tmp.path / "nope.pdf").string()});
  queue(FromLinked{tmp.path.string() + "/k1.PDF"});
  queue(FromRecovery{tmp.path.string(), "k1"});
  queue(FromRecovery{tmp.path.string(), "k2"});
  auto r0 = wait_for(state.pending_opens[0]);
  auto r1 = wait_for(state.pending_opens[1]);
  auto r2 = wait_for(state.pending_opens[2]);
  auto r3 = wait_for(state.pending_opens[3]);
  auto r4 = wait_for(state.pending_opens[4]);
  EXPECT_EQ(std::get<LinkFailed>(r0.outcome).text, "the linked file is not a .pdf file");
  EXPECT_EQ(std::get<LinkFailed>(r1.outcome).text, "the linked file couldn't be read: No such file or directory");
  EXPECT_TRUE(std::holds_alternative<LinkFailed>(r2.outcome));  // k1.PDF does not exist (names are exact)
  EXPECT_TRUE(std::holds_alternative<Prepared>(r3.outcome));
  EXPECT_EQ(std::get<SnapshotFailed>(r4.outcome).text, "No such file or directory");
}

TEST(OpenWorker, NoMemoryForTheFileIsAReadFailure) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer stops on huge allocations";
#endif
  // Only where the kernel refuses an allocation far beyond its memory.
  std::ifstream policy("/proc/sys/vm/overcommit_memory");
  int mode = -1;
  if (!(policy >> mode) || mode == 1) GTEST_SKIP() << "the kernel overcommits every allocation";
  TempFolder tmp;
  fs::path huge = tmp.path / "huge.pdf";
  { std::ofstream(huge) << ""; }
  std::error_code ec;
  fs::resize_file(huge, std::uintmax_t{1} << 40, ec);  // sparse: takes no disk space
  if (ec) GTEST_SKIP() << "no sparse files here";
  auto read = read_regular_file(huge.string());
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), "there is not enough memory to read the file");
}
