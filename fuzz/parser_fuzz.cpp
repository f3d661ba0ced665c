// Reads arbitrary bytes as a direct object, as indirect objects at every
// header the scan finds, and through the keyword index. Any outcome but a
// crash, a hang, a sanitizer report or a broken invariant is fine.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "cos/keyword_index.hpp"
#include "cos/parser.hpp"
#include "cos/serializer.hpp"

using namespace quill;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// Written objects read back and write again to the same bytes.
void check_round_trip(const cos::Object& object) {
  if (object.is_stream()) return;
  std::string first = cos::to_bytes(object);
  cos::parser::Cursor cursor(first);
  auto back = cos::parser::parse_object(cursor);
  check(back.has_value());
  check(cos::to_bytes(*back) == first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> bytes(data, size);

  cos::parser::Cursor cursor(bytes);
  if (auto object = cos::parser::parse_object(cursor)) check_round_trip(*object);
  check(cursor.position() <= size);

  auto buffer = std::make_shared<const cos::Buffer>(bytes.begin(), bytes.end());
  auto index = cos::KeywordIndex::for_buffer(buffer);
  std::string_view text(reinterpret_cast<const char*>(buffer->data()), buffer->size());
  for (std::size_t p = 0; p < size; p += 1 + size / 16) {
    auto at = text.find("endstream", p);
    auto hit = index->find_endstream(p);
    check(at == std::string_view::npos ? !hit : hit == at);
  }

  int tried = 0;
  for (const auto& header : cos::parser::scan_object_headers(*buffer)) {
    if (++tried > 64) break;
    auto got = cos::parser::parse_indirect_object(*buffer, buffer->size(), buffer, header.offset,
                                                  [](std::uint32_t, std::uint16_t) { return std::int64_t{3}; });
    if (!got) continue;
    check(got->number == header.number);
    check_round_trip(got->object);
    for (auto p : index->header_offsets(got->number)) check(p < size);
  }
  return 0;
}
