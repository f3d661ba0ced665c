#include "inspect/document_pages.hpp"

#include <cmath>
#include <unordered_set>
#include <vector>

#include "inspect/mupdf_reader.hpp"
#include "service/page_display.hpp"
#include "render/crash_message.hpp"
#include "render/limits.hpp"

namespace quill::render {
namespace {

bool empty_box(fz_rect r) { return !(r.x1 > r.x0) || !(r.y1 > r.y0); }

// /Rotate snapped to a quarter turn, as the renderer does.
std::uint16_t rotation_degrees(int rotate) {
  long r = rotate % 360;
  if (r < 0) r += 360;
  return static_cast<std::uint16_t>(((r + 45) / 90) % 4 * 90);
}

// The boxes as the renderer takes them: an absent or empty media box is US
// Letter, an absent or empty crop box is the media box.
ParsedPageBoxes parsed_page_boxes(const PageInfo& raw) {
  ParsedPageBoxes boxes;
  if (raw.has_media && !empty_box(raw.media)) boxes.media = {raw.media.x0, raw.media.y0, raw.media.x1, raw.media.y1};
  boxes.crop = boxes.media;
  if (raw.has_crop && !empty_box(raw.crop)) boxes.crop = {raw.crop.x0, raw.crop.y0, raw.crop.x1, raw.crop.y1};
  boxes.user_unit = std::isfinite(raw.user_unit) && raw.user_unit > 0 ? raw.user_unit : 1.0f;
  boxes.rotation = rotation_degrees(raw.rotate);
  return boxes;
}

constexpr const char* unreadable_text = "no readable page tree or cross-reference data was found";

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
// holds on to the tree's objects after the document is gone.)
void collect_page_objects(fz_context* ctx, pdf_document* doc, std::uint64_t limit, KeptObjects& pages) {
  struct Node {
    pdf_obj* obj;  // kept
    std::uint32_t depth;
  };
  KeptObjects nodes{ctx, {}};
  std::vector<Node> stack;
  std::unordered_set<int> visited;
  pdf_obj* root = nullptr;
  int root_number = 0;
  mupdf_try(ctx, [&] {
    root = pdf_keep_obj(ctx, pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/Pages"));
    root_number = pdf_is_indirect(ctx, root) ? pdf_to_num(ctx, root) : 0;
  });
  if (root == nullptr) return;
  if (root_number != 0) visited.insert(root_number);
  nodes.objects.push_back(root);
  stack.push_back({root, 0});
  while (!stack.empty() && pages.objects.size() < limit) {
    const Node node = stack.back();
    stack.pop_back();
    if (node.depth > max_page_tree_depth) continue;
    int is_dict = 0;
    int is_tree = 0;
    int count = 0;
    pdf_obj* kids = nullptr;
    mupdf_try(ctx, [&] {
      is_dict = pdf_is_dict(ctx, node.obj);
      kids = pdf_dict_get(ctx, node.obj, PDF_NAME(Kids));
      const int has_kids = pdf_is_array(ctx, kids);
      is_tree = pdf_name_eq(ctx, pdf_dict_get(ctx, node.obj, PDF_NAME(Type)), PDF_NAME(Pages)) ||
                (has_kids && !pdf_name_eq(ctx, pdf_dict_get(ctx, node.obj, PDF_NAME(Type)), PDF_NAME(Page)));
      count = has_kids ? pdf_array_len(ctx, kids) : 0;
    });
    if (!is_dict) continue;
    if (!is_tree) {
      pdf_obj* kept = nullptr;
      mupdf_try(ctx, [&] { kept = pdf_keep_obj(ctx, node.obj); });
      pages.objects.push_back(kept);
      continue;
    }
    for (int i = count - 1; i >= 0; --i) {
      pdf_obj* kid = nullptr;
      int number = 0;
      mupdf_try(ctx, [&] {
        pdf_obj* element = pdf_array_get(ctx, kids, i);
        number = pdf_is_indirect(ctx, element) ? pdf_to_num(ctx, element) : 0;
        kid = pdf_keep_obj(ctx, pdf_resolve_indirect_chain(ctx, element));
      });
      if (kid == nullptr) continue;
      nodes.objects.push_back(kid);
      if (number != 0 && !visited.insert(number).second) continue;
      stack.push_back({kid, node.depth + 1});
    }
  }
}

}  // namespace

std::expected<DocumentPages, PagesFailure> parse_document_pages(const cos::SharedBytes& bytes,
                                                                const std::optional<std::string>& password,
                                                                bool read_boxes) {
  try {
    // Bounded like the second reader, so that no file makes MuPDF hold
    // more than `inspect_load_limit` bytes.
    auto reader = MupdfReader::open(bytes, password, inspect_load_limit);
    if (!reader) {
      const OpenFailure& f = reader.error();
      switch (f.kind) {
        case OpenFailure::Kind::PasswordRequired: return std::unexpected(PagesFailure{InspectError::password_required()});
        case OpenFailure::Kind::WrongPassword: return std::unexpected(PagesFailure{InspectError::wrong_password()});
        case OpenFailure::Kind::Encryption:
          return std::unexpected(PagesFailure{InspectError::unsupported_encryption("encryption not supported: " + f.message)});
        case OpenFailure::Kind::Unreadable: break;
      }
      return std::unexpected(PagesFailure{InspectError::unreadable(unreadable_text)});
    }
    fz_context* ctx = (*reader)->ctx();
    pdf_document* doc = (*reader)->document();
    int count = 0;
    int version = 0;
    auto failed = mupdf_try(ctx, [&] {
      count = pdf_count_pages(ctx, doc);
      version = pdf_version(ctx, doc);
    });
    if (failed || count < 0) return std::unexpected(PagesFailure{InspectError::unreadable(unreadable_text)});

    // The renderer reaches at most /Count pages, and only pages the tree
    // holds.
    KeptObjects pages{ctx, {}};
    collect_page_objects(ctx, doc, static_cast<std::uint64_t>(count), pages);

    DocumentPages out;
    out.version = version;
    out.page_count = pages.objects.size();
    if (read_boxes) {
      out.pages.reserve(pages.objects.size());
      for (pdf_obj* page : pages.objects) {
        PageInfo raw{{}, 0, {}, 0, 1.0f, 0, fz_identity};
        if (mupdf_try(ctx, [&] { read_page_object(ctx, page, &raw); })) raw = PageInfo{{}, 0, {}, 0, 1.0f, 0, fz_identity};
        out.pages.push_back(parsed_page_boxes(raw));
      }
    }
    return out;
  } catch (...) {
    return std::unexpected(PagesFailure{InspectError::unreadable(crash_message(std::current_exception())), true});
  }
}

}  // namespace quill::render
