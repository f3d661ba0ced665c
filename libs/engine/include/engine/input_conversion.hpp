#pragma once
// The engine's way in for files the user picks or drops rather than the open
// document: what a file is (PDF, picture, plain text), pictures and text
// files made into new PDFs, and page counts of other PDFs. Every operation
// takes the file's display name (for messages and titles) and its bytes as
// a shared buffer, and none reads the disk. Pure; any thread.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <cos/shared_bytes.hpp>
#include <create/convert_to_pdf.hpp>
#include <create/input_kind.hpp>

#include "engine/clock.hpp"
#include "engine/error.hpp"

namespace quill::engine {

class Session;

struct ConvertedInput {
  create::InputKind kind = create::InputKind::Unknown;
  cos::BufferPtr bytes;  // for a PDF, the input's own buffer
};

// A picture file for a new PDF.
struct PictureFile {
  std::string name;
  cos::BufferPtr bytes;
};

// The page count of another PDF opened for its pages, without a password.
std::expected<std::uint64_t, Error> page_count_of_file(std::string_view name, const cos::BufferPtr& bytes);
// The page count, or nothing when the bytes don't load or count; no
// permission test.
std::optional<std::uint64_t> page_count_or_none(const cos::BufferPtr& bytes, const std::optional<std::string>& password);

// A PDF is checked to be usable and passed on as it is; a picture or a text
// file becomes a new PDF titled with the name before its last dot. Other
// files give CouldNotUse naming the file.
std::expected<ConvertedInput, Error> load_input_as_pdf(const ClockHooks& clock, std::string_view name,
                                                       const cos::BufferPtr& bytes);
std::expected<ConvertedInput, Error> load_input_as_pdf(const Session& session, std::string_view name,
                                                       const cos::BufferPtr& bytes);
// The lenient form for collecting files into a new PDF: a PDF, or an unknown
// file whose name ends in ".pdf", is passed on unopened.
std::expected<cos::BufferPtr, Error> input_as_pdf_bytes(const Session& session, std::string_view name,
                                                        const cos::BufferPtr& bytes);
// One page per picture, each checked as a new document.
std::expected<cos::BufferPtr, Error> pdf_from_images(const Session& session, std::span<const PictureFile> pictures,
                                                     std::optional<create::PageSize> page_size);

}  // namespace quill::engine
