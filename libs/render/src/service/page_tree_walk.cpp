#include "service/page_tree_walk.hpp"

#include <unordered_set>

#include "render/limits.hpp"

namespace quill::render {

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


bool collect_reachable_pages(fz_context* ctx, pdf_document* doc, KeptObjects& pages) {
  int count = 0;
  if (mupdf_try(ctx, [&] { count = pdf_count_pages(ctx, doc); }) || count < 0) return false;
  collect_page_objects(ctx, doc, static_cast<std::uint64_t>(count), pages);
  return true;
}

std::optional<std::uint64_t> count_reachable_pages(fz_context* ctx, pdf_document* doc) {
  KeptObjects pages{ctx, {}};
  if (!collect_reachable_pages(ctx, doc, pages)) return std::nullopt;
  return pages.objects.size();
}

}  // namespace quill::render
