#pragma once
// Test helpers: small documents from object texts, one-call rewriting, and
// the test-only driver that rewrites one page under mark rectangles and
// writes the result back as applying marks does.

#include <testkit/pdf_file.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <content/parse.hpp>
#include <cos/document.hpp>
#include <cos/writer.hpp>
#include <organize/page_tree.hpp>

#include "redact/limits.hpp"
#include "redact/page_content.hpp"
#include "redact/resources.hpp"
#include "redact/rewrite.hpp"

namespace redact_test {

using namespace quill;
using redact::Rect;

inline std::string pdf_text(const std::map<std::uint32_t, std::string>& objects,
                            const std::string& trailer = "/Root 1 0 R") {
  return testkit::assemble_numbered_pdf(objects, trailer);
}

// A stream object's text with the right /Length.
inline std::string stream_text(const std::string& dict_entries, const std::string& data) {
  return fmt::format("<< {} /Length {} >>\nstream\n{}\nendstream", dict_entries, data.size(), data);
}

inline cos::Document load_bytes(const std::string& bytes) {
  auto buffer = std::make_shared<const cos::Buffer>(bytes.begin(), bytes.end());
  auto doc = cos::Document::load(buffer, cos::SecuritySource::none());
  if (!doc) {
    ADD_FAILURE() << doc.error().message();
    return cos::Document::new_empty();
  }
  return std::move(*doc);
}

inline cos::Document make_document(const std::map<std::uint32_t, std::string>& objects) {
  return load_bytes(pdf_text(objects));
}

// One walk over the given pieces with fresh state.
struct Run {
  redact::ApplyReport report;
  redact::RewriteResult result;
  std::uint64_t hidden = 0;
};

struct Options {
  bool dry_run = false;
  bool hidden_text = false;
  Rect page_area{0, 0, 612, 792};
  bool remove_hidden_content = false;
  std::vector<cos::ObjectId> hidden_groups;
};

inline Run rewrite(cos::Document& doc, std::vector<cos::Bytes> pieces, const cos::Dictionary& resources,
                   std::vector<Rect> marks, const Options& options = {}) {
  Run run;
  redact::RewriteState state(std::move(marks), options.dry_run, run.report);
  state.hidden_text = options.hidden_text;
  state.page_area = options.page_area;
  state.remove_hidden_content = options.remove_hidden_content;
  for (const auto& id : options.hidden_groups) state.hidden_groups.insert(id);
  run.result = redact::redact_rewrite_content(doc, state, pieces, resources, redact::GraphicsState::initial());
  run.hidden = state.hidden_content_count;
  return run;
}

inline cos::Dictionary dict_of(cos::Document& doc, const std::string& text) {
  // Parsed through a throw-away document: "1 0 obj <text>".
  auto scratch = load_bytes(pdf_text({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                                      {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
                                      {3, text}}));
  (void)doc;
  auto dict = scratch.get_dictionary(cos::Object::reference(3));
  return dict ? *dict : cos::Dictionary{};
}

inline std::string piece_text(const Run& run, std::size_t i = 0) {
  if (i >= run.result.pieces.size() || !run.result.pieces[i]) return "<unchanged>";
  return *run.result.pieces[i];
}

// ---- The driver: one page rewritten and written back ----

inline cos::Dictionary page_dictionary(const cos::Document& doc, cos::ObjectId id) {
  auto dict = doc.get_dictionary(cos::Object(id));
  return dict ? *dict : cos::Dictionary{};
}

inline std::vector<organize::PageEntry> pages(const cos::Document& doc) {
  auto list = organize::page_tree_walk(doc);
  if (!list) {
    ADD_FAILURE() << "page tree";
    return {};
  }
  return *list;
}

// The page's own Resources as it now stands, else what it inherits.
inline cos::Dictionary page_resources(const cos::Document& doc, const organize::PageEntry& page) {
  const cos::Dictionary current = page_dictionary(doc, page.id);
  const cos::Object* entry = current.get("Resources");
  if (entry == nullptr) entry = page.inherited.get("Resources");
  if (entry == nullptr) return {};
  auto dict = doc.get_dictionary(*entry);
  return dict ? *dict : cos::Dictionary{};
}

inline cos::Dictionary resource_subdictionary_of(const cos::Document& doc, const cos::Dictionary& resources,
                                                std::string_view key) {
  return redact::resource_subdictionary(doc, resources, key);
}

inline std::vector<cos::Bytes> lenient_pieces(const cos::Document& doc, const cos::Array& contents) {
  std::vector<cos::Bytes> pieces;
  for (const auto& item : contents) {
    const auto object = doc.resolve(item);
    const cos::Stream* stream = object->as_stream();
    auto decoded = stream ? stream->decode_lenient(redact::limits::decode_limit)
                          : std::expected<std::vector<std::uint8_t>, cos::Error>(std::vector<std::uint8_t>{});
    pieces.emplace_back(decoded ? cos::Bytes(decoded->begin(), decoded->end()) : cos::Bytes{});
  }
  return pieces;
}

// Rewrites page `index` under the marks and stores the result as applying
// marks does: new content streams, XObject entries added and pruned,
// Properties pruned, the page's own resources written direct.
inline std::expected<redact::ApplyReport, redact::RedactError> redact_page(cos::Document& doc,
                                                                            const organize::PageEntry& entry,
                                                                            std::size_t index, std::vector<Rect> marks,
                                                                            const Options& options = {}) {
  const cos::Dictionary page = page_dictionary(doc, entry.id);
  auto content = redact::page_content_streams(doc, page, index);
  if (!content) return std::unexpected(content.error());
  const cos::Dictionary resources = page_resources(doc, entry);

  redact::ApplyReport report;
  redact::RewriteState state(std::move(marks), false, report);
  state.hidden_text = options.hidden_text;
  state.page_area = options.page_area;
  state.remove_hidden_content = options.remove_hidden_content;
  for (const auto& id : options.hidden_groups) state.hidden_groups.insert(id);
  auto result = redact::redact_rewrite_content(doc, state, content->pieces, resources,
                                               redact::GraphicsState::initial());
  if (result.resource_error) return std::unexpected(redact::RedactError::cos(*result.resource_error));
  if (result.vertical_text) return std::unexpected(redact::RedactError::vertical_text(index));
  if (result.unreadable) return std::unexpected(redact::RedactError::unreadable_content(index));

  cos::Array contents = content->streams;
  bool any = false;
  for (std::size_t i = 0; i < result.pieces.size(); ++i) {
    if (!result.pieces[i]) continue;
    any = true;
    const auto old = doc.resolve(contents[i]);
    cos::Dictionary dict = old->as_stream() ? old->as_stream()->dict : cos::Dictionary{};
    dict.remove("Length");
    dict.remove("BFAdded");
    const auto n = doc.add_object(cos::Object(cos::Stream::new_flate(std::move(dict), *result.pieces[i])));
    contents[i] = cos::Object::reference(n);
  }
  if (!any && result.added_xobjects.empty() && result.dropped_xobject_names.empty()) return report;

  cos::Dictionary new_resources = resources;
  if (!result.added_xobjects.empty() || !result.dropped_xobject_names.empty()) {
    cos::Dictionary xobjects = redact::resource_subdictionary(doc, new_resources, "XObject");
    const auto pieces = lenient_pieces(doc, contents);
    if (auto pruned = redact::prune_removed_xobjects(doc, xobjects, result.dropped_xobject_names, pieces); !pruned)
      return std::unexpected(pruned.error());
    for (const auto& [name, id] : result.added_xobjects) xobjects.set(name, cos::Object(id));
    new_resources.set("XObject", cos::Object(std::move(xobjects)));
  }
  const auto strict = [&]() -> std::expected<std::vector<cos::Bytes>, redact::RedactError> {
    cos::Dictionary copy = page;
    copy.set("Contents", cos::Object(contents));
    auto read = redact::page_content_streams(doc, copy, index);
    if (!read) return std::unexpected(read.error());
    return read->pieces;
  }();
  if (!strict) return std::unexpected(strict.error());
  if (auto pruned = redact::prune_properties(doc, new_resources, *strict); !pruned)
    return std::unexpected(redact::RedactError::cos(pruned.error()));
  cos::Dictionary stored = page;
  stored.set("Contents", cos::Object(contents));
  stored.set("Resources", cos::Object(new_resources));
  doc.set_object(entry.id.number, entry.id.generation, cos::Object(std::move(stored)));
  doc.needs_full_rewrite = true;
  return report;
}

inline std::expected<redact::ApplyReport, redact::RedactError> redact_page(cos::Document& doc, std::size_t index,
                                                                            std::vector<Rect> marks,
                                                                            const Options& options = {}) {
  return redact_page(doc, pages(doc).at(index), index, std::move(marks), options);
}

// The dry run over the page: what is still found under the marks.
inline std::uint64_t verify_page(cos::Document& doc, const organize::PageEntry& entry, std::size_t index,
                                 std::vector<Rect> marks, bool unreadable_is_failure = true) {
  const cos::Dictionary page = page_dictionary(doc, entry.id);
  auto content = redact::page_content_streams(doc, page, index);
  if (!content) {
    if (unreadable_is_failure) ADD_FAILURE() << content.error().message();
    return 1;
  }
  redact::ApplyReport scratch;
  redact::RewriteState state(std::move(marks), true, scratch);
  const auto result = redact::redact_rewrite_content(doc, state, content->pieces, page_resources(doc, entry),
                                                     redact::GraphicsState::initial());
  return result.found;
}

inline std::uint64_t verify_page(cos::Document& doc, std::size_t index, std::vector<Rect> marks) {
  return verify_page(doc, pages(doc).at(index), index, std::move(marks));
}

inline cos::Buffer save_full(const cos::Document& doc) {
  cos::SaveOptions options;
  options.use_object_streams = false;
  auto bytes = doc.write_full(options);
  if (!bytes) {
    ADD_FAILURE() << bytes.error().message();
    return {};
  }
  return *bytes;
}

}  // namespace redact_test
