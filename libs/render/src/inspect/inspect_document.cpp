#include "render/inspect_document.hpp"

#include <fmt/format.h>

#include <cos/document.hpp>

#include "inspect/document_pages.hpp"
#include "service/decrypted_rewrite.hpp"
#include "inspect/mupdf_object_source.hpp"
#include "render/crash_message.hpp"
#include "render/document_structure.hpp"
#include "render/limits.hpp"

namespace quill::render {
namespace {

cos::BufferPtr whole_buffer(const cos::SharedBytes& bytes) {
  const cos::BufferPtr& buffer = bytes.buffer();
  if (buffer && bytes.start() == 0 && bytes.end() == buffer->size()) return buffer;
  const auto span = bytes.bytes();
  return std::make_shared<const cos::Buffer>(span.begin(), span.end());
}

// The structure through our own reading, or nothing when it cannot serve.
std::optional<DocumentInspection> own_model_pass(const cos::SharedBytes& bytes,
                                                 const std::optional<std::string>& password,
                                                 const DocumentInspection& structure_template) {
  auto document = cos::Document::load(whole_buffer(bytes),
                                      password ? cos::SecuritySource::with_password(*password)
                                               : cos::SecuritySource::none(),
                                      inspect_load_limit);
  if (!document) return std::nullopt;
  // A file that opened only after repair is read the way MuPDF repairs it.
  if (document->warnings && !document->warnings->empty()) return std::nullopt;
  auto source = CosObjectSource::create(std::move(*document));
  if (!source) return std::nullopt;
  InspectContext context(**source);
  if (context.page_ids.size() != structure_template.pages.size()) return std::nullopt;
  DocumentInspection report = structure_template;
  collect_document_structure(context, report);
  if ((*source)->fallback()) return std::nullopt;
  return report;
}

// MuPDF's reading, on the parse that read the pages.
std::optional<DocumentInspection> second_model_pass(std::unique_ptr<MupdfReader> reader,
                                                    const DocumentInspection& structure_template,
                                                    DocumentInspection& basic) {
  auto source = MupdfObjectSource::from_reader(std::move(reader));
  if (!source) {
    basic.notes.push_back(
        fmt::format("Some document structure (bookmarks, comments, fields) could not be read: {}", source.error()));
    return std::nullopt;
  }
  InspectContext context(**source);
  DocumentInspection report = structure_template;
  collect_document_structure(context, report);
  return report;
}

}  // namespace

std::expected<DocumentInspection, InspectError> inspect_document(const cos::SharedBytes& bytes,
                                                                 const std::optional<std::string>& password) {
  // One MuPDF parse serves all that is read with MuPDF: the pages, and the
  // structure when our own reading cannot serve.
  std::unique_ptr<MupdfReader> reader;
  std::expected<DocumentPages, PagesFailure> parsed = std::unexpected(PagesFailure{});
  try {
    auto opened = MupdfReader::open(bytes, password, inspect_load_limit);
    if (!opened && opened.error().kind != OpenFailure::Kind::Unreadable) {
      // MuPDF refuses some encrypted files that our reader opens; it reads a
      // decrypted copy of those.
      if (auto rewrite = decrypted_rewrite(bytes, password ? &*password : nullptr)) {
        if (auto reopened = MupdfReader::open(*rewrite, std::nullopt, inspect_load_limit)) opened = std::move(reopened);
      }
    }
    if (opened) {
      reader = std::move(*opened);
      parsed = read_document_pages(*reader, true);
    } else {
      parsed = std::unexpected(pages_failure(opened.error()));
    }
  } catch (...) {
    parsed = std::unexpected(PagesFailure{InspectError::unreadable(crash_message(std::current_exception())), true});
  }
  if (!parsed) {
    if (parsed.error().crashed) {
      return std::unexpected(InspectError::unreadable(fmt::format("the parser crashed: {}", parsed.error().error.message)));
    }
    return std::unexpected(parsed.error().error);
  }

  DocumentInspection basic;
  basic.version = fmt::format("{}.{}", parsed->version / 10, parsed->version % 10);
  basic.file_size = bytes.size();
  basic.pages.reserve(parsed->pages.size());
  for (std::size_t i = 0; i < parsed->pages.size(); ++i) {
    const ParsedPageBoxes& boxes = parsed->pages[i];
    basic.pages.push_back(inspected_page_geometry(boxes.media, boxes.crop, boxes.user_unit, boxes.rotation, i));
  }

  DocumentInspection structure_template;
  structure_template.pages = basic.pages;

  std::optional<DocumentInspection> structure;
  try {
    structure = own_model_pass(bytes, password, structure_template);
    if (!structure) structure = second_model_pass(std::move(reader), structure_template, basic);
  } catch (...) {
    structure.reset();
    basic.notes.push_back(fmt::format("Document structure inspection crashed and was skipped: {}",
                                      crash_message(std::current_exception())));
  }

  DocumentInspection answer;
  if (structure) {
    answer = std::move(*structure);
    answer.version = std::move(basic.version);
    answer.file_size = basic.file_size;
  } else {
    answer = std::move(basic);
  }
  if (answer.pages.empty()) return std::unexpected(InspectError::unreadable("the document has no pages"));
  return answer;
}

}  // namespace quill::render
