// Parses arbitrary bytes as content (as one stream or as joined streams),
// writes the operations back and parses the written form again. Any outcome
// but a crash, a hang, a sanitizer report or a broken invariant is fine.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "content/parse.hpp"
#include "content/segments.hpp"
#include "content/serialize.hpp"

using namespace quill;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void check_result(const content::ParsedContent& parsed, std::size_t size, std::span<const std::size_t> ends) {
  check(parsed.segment_flags.size() == ends.size());
  check(parsed.skipped <= size);
  std::size_t previous_end = 0;
  for (const content::Operation& operation : parsed.operations) {
    check(operation.start >= previous_end && operation.start < operation.end && operation.end <= size);
    check(operation.inline_image.has_value() == (operation.op == "BI"));
    check(content::segment_index_at(ends, operation.start) < std::max<std::size_t>(ends.size(), 1));
    previous_end = operation.end;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // First byte: how many joined streams (0 = one plain stream), then one byte
  // per stream end giving its place in the body.
  const std::size_t segments = data[0] % 4;
  if (size < 1 + segments) return 0;
  const std::span<const std::uint8_t> body(data + 1 + segments, size - 1 - segments);
  std::vector<std::size_t> ends;
  for (std::size_t i = 0; i < segments; ++i) ends.push_back(body.size() * data[1 + i] / 255);
  std::sort(ends.begin(), ends.end());
  if (!ends.empty()) ends.back() = body.size();

  const content::ParsedContent parsed = content::parse(body, ends);
  check_result(parsed, body.size(), ends);

  const std::string written = content::serialize(parsed.operations);
  const content::ParsedContent again = content::parse(written);
  check_result(again, written.size(), {});

  // Without inline images (whose ends are guessed from what follows them) and
  // without the operator R (two integers before it read back as a reference),
  // the written form reads back to the same operations.
  const bool plain = std::none_of(parsed.operations.begin(), parsed.operations.end(),
                                  [](const content::Operation& o) { return o.op == "BI" || o.op == "R"; });
  if (plain) {
    check(again.skipped == 0);
    check(again.operations.size() == parsed.operations.size());
    check(content::serialize(again.operations) == written);
  }
  return 0;
}
