// The page interpreter's parse of a file for inspection and for the edit
// check: its version, page count and page boxes, or why it failed.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <cos/shared_bytes.hpp>

#include "inspect/mupdf_reader.hpp"
#include "render/inspection.hpp"

namespace quill::render {

struct ParsedPageBoxes {
  std::array<float, 4> media{0, 0, 612, 792};
  std::array<float, 4> crop{0, 0, 612, 792};  // the media box when absent or empty
  float user_unit = 1.0f;
  std::uint16_t rotation = 0;  // degrees
};

struct DocumentPages {
  int version = 0;  // 17 for 1.7
  std::uint64_t page_count = 0;
  std::vector<ParsedPageBoxes> pages;  // filled when asked for
};

struct PagesFailure {
  InspectError error;
  bool crashed = false;  // a C++ failure escaped the parse; `error` holds its message
};

std::expected<DocumentPages, PagesFailure> parse_document_pages(const cos::SharedBytes& bytes,
                                                                const std::optional<std::string>& password,
                                                                bool read_boxes);

// The same over a document already open, which the caller may go on reading.
std::expected<DocumentPages, PagesFailure> read_document_pages(MupdfReader& reader, bool read_boxes);

// How a failed open is reported.
PagesFailure pages_failure(const OpenFailure& failure);

}  // namespace quill::render
