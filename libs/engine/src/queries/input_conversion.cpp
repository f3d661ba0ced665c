#include "engine/input_conversion.hpp"

#include <fmt/format.h>

#include <organize/page_tree.hpp>

#include "engine/document_loading.hpp"
#include "engine/load_for_use.hpp"
#include "engine/new_document.hpp"
#include "engine/session.hpp"
#include "support/failure_guard.hpp"

namespace quill::engine {

namespace {

// Text and page size of converted text files.
constexpr double text_page_width = 612;
constexpr double text_page_height = 792;
constexpr double text_font_size = 11;

bool ends_with_ignoring_case(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  const std::string_view tail = text.substr(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    char c = tail[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

std::string_view title_of(std::string_view name) {
  const auto dot = name.rfind('.');
  return dot == std::string_view::npos ? name : name.substr(0, dot);
}

Error create_error(const create::Error& error) { return Error::Create{std::nullopt, error.message()}; }

std::span<const std::uint8_t> span_of(const cos::BufferPtr& bytes) {
  return bytes ? std::span<const std::uint8_t>(bytes->data(), bytes->size()) : std::span<const std::uint8_t>();
}

std::expected<ConvertedInput, Error> convert(const ClockHooks& clock, std::string_view name,
                                             const cos::BufferPtr& bytes, create::InputKind kind) {
  using create::InputKind;
  if (kind == InputKind::Pdf) {
    auto opened = open_for_use(name, bytes, std::nullopt);
    if (!opened) return std::unexpected(opened.error());
    return ConvertedInput{kind, bytes};
  }
  std::expected<cos::Document, create::Error> made = std::unexpected(create::Error{});
  if (kind == InputKind::Image) {
    const std::vector<std::uint8_t> copy(bytes->begin(), bytes->end());
    const create::Picture picture{std::string(name), copy};
    made = create::pdf_from_images(std::span(&picture, 1), std::nullopt);
  } else {
    made = create::pdf_from_text(title_of(name), create::decode_text(span_of(bytes)), text_page_width,
                                 text_page_height, text_font_size);
  }
  if (!made) return std::unexpected(create_error(made.error()));
  auto written = new_document_bytes(clock, *made);
  if (!written) return std::unexpected(written.error());
  return ConvertedInput{kind, std::move(*written)};
}

}  // namespace

std::expected<std::uint64_t, Error> page_count_of_file(std::string_view name, const cos::BufferPtr& bytes) {
  auto document = open_for_use(name, bytes, std::nullopt);
  if (!document) return std::unexpected(document.error());
  auto count = organize::page_count(*document);
  if (!count) return std::unexpected(Error::Organize{count.error()});
  return *count;
}

std::optional<std::uint64_t> page_count_or_none(const cos::BufferPtr& bytes,
                                                const std::optional<std::string>& password) {
  if (!bytes) return std::nullopt;
  auto document = load_with_password(bytes, password);
  if (!document) return std::nullopt;
  auto count = organize::page_count(*document);
  if (!count) return std::nullopt;
  return *count;
}

std::expected<ConvertedInput, Error> load_input_as_pdf(const ClockHooks& clock, std::string_view name,
                                                       const cos::BufferPtr& bytes) {
  const create::InputKind kind = create::detect_input_kind(name, span_of(bytes));
  if (kind == create::InputKind::Unknown)
    return std::unexpected(Error::CouldNotUse{
        fmt::format("{}: this file type can't be converted; use a PDF, an image or a .txt file", name)});
  if (!bytes) return std::unexpected(Error::CouldNotUse{fmt::format("{}: the file could not be read", name)});
  auto converted = guarded([&] { return convert(clock, name, bytes, kind); });
  if (!converted) return std::unexpected(Error::CouldNotUse{fmt::format("{}: the file could not be read", name)});
  return std::move(*converted);
}

std::expected<ConvertedInput, Error> load_input_as_pdf(const Session& session, std::string_view name,
                                                       const cos::BufferPtr& bytes) {
  return load_input_as_pdf(session.clock, name, bytes);
}

std::expected<cos::BufferPtr, Error> input_as_pdf_bytes(const Session& session, std::string_view name,
                                                        const cos::BufferPtr& bytes) {
  const create::InputKind kind = create::detect_input_kind(name, span_of(bytes));
  if (bytes && (kind == create::InputKind::Pdf ||
                (kind == create::InputKind::Unknown && ends_with_ignoring_case(name, ".pdf"))))
    return bytes;
  auto converted = load_input_as_pdf(session, name, bytes);
  if (!converted) return std::unexpected(converted.error());
  return std::move(converted->bytes);
}

std::expected<cos::BufferPtr, Error> pdf_from_images(const Session& session, std::span<const PictureFile> pictures,
                                                     std::optional<create::PageSize> page_size) {
  std::vector<create::Picture> list;
  list.reserve(pictures.size());
  for (const PictureFile& picture : pictures) list.push_back(create::Picture{picture.name, span_of(picture.bytes)});
  auto made = create::pdf_from_images(list, page_size);
  if (!made) return std::unexpected(create_error(made.error()));
  return new_document_bytes(session, *made);
}

}  // namespace quill::engine
