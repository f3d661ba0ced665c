// The pages of a document as the renderer and inspection both count them:
// the page objects that a bounded walk of /Root /Pages actually reaches, in
// tree order, never more than the tree's /Count. A bare /Count can claim
// billions of pages that are not there, and MuPDF's own count differs from
// the walk on trees that refer back into themselves.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "service/mupdf_call.hpp"

namespace quill::render {

// Releases MuPDF objects kept while the pages are read.
struct KeptObjects {
  fz_context* ctx;
  std::vector<pdf_obj*> objects;
  ~KeptObjects() {
    for (pdf_obj* obj : objects) mupdf_try(ctx, [&] { pdf_drop_obj(ctx, obj); });
  }
};

// The page objects of MuPDF's reading, the leaves of /Root /Pages in tree
// order, at most `limit`. Each node is read once; a node deeper than
// `max_page_tree_depth` is skipped. (MuPDF's own page map is not used: it
// holds on to the tree's objects after the document is gone, and sizes itself
// by /Count.)
void collect_page_objects(fz_context* ctx, pdf_document* doc, std::uint64_t limit, KeptObjects& pages);

// The reachable pages: at most the tree's /Count (as MuPDF reads it). False
// when MuPDF cannot count the tree at all.
bool collect_reachable_pages(fz_context* ctx, pdf_document* doc, KeptObjects& pages);

// Their number.
std::optional<std::uint64_t> count_reachable_pages(fz_context* ctx, pdf_document* doc);

}  // namespace quill::render
