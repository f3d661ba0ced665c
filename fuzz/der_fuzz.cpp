// Reads arbitrary bytes as DER and as BER, walks every element it can reach
// and runs each typed reader on it. Any outcome but a crash, a hang, a
// sanitizer report or a broken invariant is fine.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "sign/der.hpp"

using namespace quill;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

bool inside(sign::ByteView part, sign::ByteView whole) {
  return part.empty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

void walk(const sign::DerElement& e, sign::ByteView buffer, int depth, int& budget) {
  if (--budget < 0 || depth > 64) return;
  check(inside(e.whole, buffer) && inside(e.content, e.whole));
  (void)sign::der_oid_text(e);
  (void)sign::der_small_uint(e);
  (void)sign::der_bit_string_bytes(e);
  (void)sign::der_text(e);
  (void)sign::der_time(e);
  (void)sign::der_explicit_time(e);
  if (auto o = sign::der_octet_string(e, "fuzz")) check(o->bytes().size() <= e.content.size());
  auto kids = sign::der_children(e);
  if (!kids) return;
  for (const auto& k : *kids) {
    check(k.ber == e.ber);
    walk(k, buffer, depth + 1, budget);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const sign::ByteView bytes(data, size);
  for (bool ber : {false, true}) {
    if (auto h = sign::der_read_header(bytes, ber)) {
      check(h->element.whole.size() + h->rest.size() == size);
    }
    if (auto e = sign::der_read_single(bytes, ber)) {
      check(e->whole.size() == size);
      int budget = 4096;
      walk(*e, bytes, 0, budget);
    }
  }
  return 0;
}
