// Opens arbitrary bytes as a PDF file and runs the page-organisation
// readers over its structure (page tree, labels, outline, boxes), then a
// structural edit. Damaged or hostile trees must end without a crash, a hang
// or a sanitizer report.
#include <cstdint>
#include <memory>

#include "cos/document.hpp"
#include "cos/encryption.hpp"
#include "organize/bookmark_listing.hpp"
#include "organize/boxes.hpp"
#include "organize/delete_pages.hpp"
#include "organize/insert_from_file.hpp"
#include "organize/page_copies.hpp"
#include "organize/page_form.hpp"
#include "organize/page_labels.hpp"
#include "organize/page_tree.hpp"

using namespace quill;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto bytes = std::make_shared<const cos::Buffer>(data, data + size);
  auto doc = cos::Document::load(bytes, cos::SecuritySource::none());
  if (!doc) return 0;

  (void)organize::page_count(*doc);
  (void)organize::page_boxes(*doc);
  (void)organize::read_page_labels(*doc);
  (void)organize::list_bookmarks(*doc, organize::no_take_limit, 0, 1000);
  (void)organize::recover_page_tree(*doc);
  std::uint64_t first[] = {0};
  {
    cos::Document target = cos::Document::new_empty();
    (void)organize::insert_pages_from_file(target, *doc, "f.pdf", first, 0, false);
    (void)organize::page_as_form_xobject(target, *doc, 0);
  }
  (void)organize::duplicate_pages(*doc, first);
  (void)organize::delete_pages(*doc, first);
  return 0;
}
