// Verifying the signature of a file of about 300 MB, once with a new cache
// (hash the byte ranges, open the signed revision) and again with the cache
// of an earlier verification (fingerprints and one comparison of the
// bytes). The second should be at least ten times faster.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include <cos/document.hpp>
#include <sign/new_digital_id.hpp>
#include <sign/sign_document.hpp>
#include <sign/verify_signatures.hpp>
#include <testkit/pdf_file.hpp>

namespace {

using namespace quill;

struct SignedFile {
  std::unique_ptr<cos::Document> document;
  std::vector<sign::Certificate> trusted;
};

cos::Document load(std::vector<std::uint8_t> bytes) {
  auto document = cos::Document::load(std::make_shared<const cos::Buffer>(std::move(bytes)),
                                      cos::SecuritySource::none());
  if (!document) {
    std::fprintf(stderr, "cannot open the file: %s\n", document.error().message().c_str());
    std::abort();
  }
  return std::move(*document);
}

const SignedFile& signed_file() {
  static const SignedFile file = [] {
    std::string filler(300u << 20, '\0');
    for (std::size_t i = 0; i < filler.size(); ++i) filler[i] = static_cast<char>((i * 2654435761u) >> 13);
    const std::string pdf = testkit::assemble_pdf({
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [4 0 R] >>",
        "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Approval) /Rect [0 0 0 0] /P 3 0 R >>",
        testkit::stream_object("", filler),
    });
    filler = std::string();

    const std::time_t now = std::time(nullptr) - 86400;
    std::tm utc{};
    gmtime_r(&now, &utc);
    const sign::UtcDateTime since{static_cast<std::uint32_t>(utc.tm_year + 1900),
                                  static_cast<std::uint32_t>(utc.tm_mon + 1), static_cast<std::uint32_t>(utc.tm_mday),
                                  0, 0, 0};
    auto key = sign::generate_rsa_key(2048);
    const auto subject = sign::build_distinguished_name("Bench Signer", "", "", "", "");
    auto certificate = sign::build_self_signed_certificate(subject, *key, since, 5,
                                                           sign::new_digital_id_serial("Bench Signer", now));
    if (!key || !certificate) std::abort();
    sign::DigitalId id{std::move(*key), *certificate, {}, std::string("Bench Signer")};

    char date[32];
    const std::time_t signing = std::time(nullptr);
    gmtime_r(&signing, &utc);
    std::strftime(date, sizeof date, "D:%Y%m%d%H%M%SZ", &utc);
    sign::SignOptions options;
    options.field_name = "Approval";
    options.date = date;
    auto signed_bytes = sign::sign_document(load(std::vector<std::uint8_t>(pdf.begin(), pdf.end())), id, options);
    if (!signed_bytes) std::abort();
    SignedFile out;
    out.document = std::make_unique<cos::Document>(load(std::move(*signed_bytes)));
    out.trusted.push_back(*certificate);
    return out;
  }();
  return file;
}

void check(benchmark::State& state, const std::vector<sign::SignatureVerification>& records) {
  if (records.size() != 1 || records[0].validity != sign::Validity::Valid) state.SkipWithError("not Valid");
}

void BM_VerifyWithNewCache(benchmark::State& state) {
  const auto& file = signed_file();
  for (auto _ : state) {
    const auto records = sign::verify_signatures_uncached(*file.document, *file.document->file, file.trusted);
    check(state, records);
  }
}
BENCHMARK(BM_VerifyWithNewCache)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_VerifyAgainWithSameCache(benchmark::State& state) {
  const auto& file = signed_file();
  sign::VerificationCache cache;
  check(state, sign::verify_signatures(*file.document, *file.document->file, file.trusted, cache));
  for (auto _ : state) {
    const auto records = sign::verify_signatures(*file.document, *file.document->file, file.trusted, cache);
    check(state, records);
  }
}
BENCHMARK(BM_VerifyAgainWithSameCache)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
