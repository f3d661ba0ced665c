#pragma once
// A small reader of whole PDF files for tests: every object found by the
// header scan (the last header of a number wins), plus the members of object
// streams, and the decoded content streams of every page object. Enough to
// reach real page content while no document loader exists here.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <cos/limits.hpp>
#include <cos/parser.hpp>

namespace content_test {

using namespace quill;

struct TestPdf {
  cos::BufferPtr buffer;
  std::map<std::uint32_t, cos::Object> objects;
  bool encrypted = false;
};

// One page's content streams, decoded; `failed` counts streams that did not
// decode or were no streams.
struct PageContent {
  std::uint32_t page = 0;
  std::vector<std::string> streams;
  int failed = 0;
};

inline std::optional<TestPdf> read_test_pdf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  auto buffer = std::make_shared<cos::Buffer>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  TestPdf pdf;
  pdf.buffer = buffer;
  const std::span<const std::uint8_t> bytes(*buffer);
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  pdf.encrypted = text.find("/Encrypt") != std::string_view::npos;

  std::map<std::uint32_t, std::size_t> offsets;
  for (const auto& header : cos::parser::scan_object_headers(bytes)) offsets[header.number] = header.offset;
  const cos::parser::LengthResolver resolver = [&](std::uint32_t number,
                                                   std::uint16_t) -> std::optional<std::int64_t> {
    const auto at = offsets.find(number);
    if (at == offsets.end()) return std::nullopt;
    auto object = cos::parser::parse_indirect_object(bytes, bytes.size(), pdf.buffer, at->second, {});
    if (!object) return std::nullopt;
    return object->object.as_integer();
  };
  for (const auto& [number, offset] : offsets) {
    auto object = cos::parser::parse_indirect_object(bytes, bytes.size(), pdf.buffer, offset, resolver);
    if (object) pdf.objects[number] = std::move(object->object);
  }

  std::vector<const cos::Stream*> object_streams;
  for (const auto& [number, object] : pdf.objects) {
    if (const cos::Stream* stream = object.as_stream(); stream != nullptr && stream->dict.get_name("Type") == "ObjStm")
      object_streams.push_back(stream);
  }
  std::map<std::uint32_t, cos::Object> members;
  for (const cos::Stream* stream : object_streams) {
    const auto decoded = stream->decode_lenient(cos::limits::decode_limit);
    const auto count = stream->dict.get_integer("N");
    const auto first = stream->dict.get_integer("First");
    if (!decoded || !count || !first || *first < 0) continue;
    cos::parser::Cursor cursor{std::span<const std::uint8_t>(*decoded)};
    std::vector<std::pair<std::int64_t, std::int64_t>> entries;
    for (std::int64_t i = 0; i < *count && i < 1000000; ++i) {
      auto number = cos::parser::parse_object(cursor);
      auto offset = cos::parser::parse_object(cursor);
      if (!number || !offset || !number->as_integer() || !offset->as_integer()) break;
      entries.emplace_back(*number->as_integer(), *offset->as_integer());
    }
    for (const auto& [number, offset] : entries) {
      if (number < 0 || number > 0xFFFFFFFF || offset < 0) continue;
      cos::parser::Cursor member(std::span<const std::uint8_t>(*decoded), static_cast<std::size_t>(*first + offset));
      if (auto object = cos::parser::parse_object(member)) members.emplace(static_cast<std::uint32_t>(number), *object);
    }
  }
  for (auto& [number, object] : members) pdf.objects.emplace(number, std::move(object));
  return pdf;
}

inline std::vector<PageContent> page_contents(const TestPdf& pdf) {
  auto resolve = [&](const cos::Object& object) -> const cos::Object* {
    if (const auto reference = object.as_reference()) {
      const auto at = pdf.objects.find(reference->number);
      return at == pdf.objects.end() ? nullptr : &at->second;
    }
    return &object;
  };
  std::vector<PageContent> pages;
  for (const auto& [number, object] : pdf.objects) {
    const cos::Dictionary* dict = object.as_dictionary();
    if (dict == nullptr || dict->get_name("Type") != "Page") continue;
    const cos::Object* contents = dict->get("Contents");
    if (contents == nullptr) continue;
    PageContent page;
    page.page = number;
    std::vector<const cos::Object*> parts;
    if (const cos::Object* target = resolve(*contents); target != nullptr && target->is_array()) {
      for (const cos::Object& element : *target->as_array()) parts.push_back(resolve(element));
    } else {
      parts.push_back(target);
    }
    for (const cos::Object* part : parts) {
      const cos::Stream* stream = part != nullptr ? part->as_stream() : nullptr;
      auto decoded = stream != nullptr ? stream->decode_lenient(cos::limits::decode_limit)
                                       : std::expected<std::vector<std::uint8_t>, cos::Error>(std::unexpected(cos::Error{}));
      if (!decoded) {
        ++page.failed;
        continue;
      }
      page.streams.emplace_back(decoded->begin(), decoded->end());
    }
    pages.push_back(std::move(page));
  }
  return pages;
}

}  // namespace content_test
