// MuPDF's system-font hooks: the renderer's font selection in front of
// MuPDF's own resolver. MuPDF passes only a name and a bold, italic or serif
// bit; the descriptor's flags and weight come from the document, which the
// calling context holds while it loads fonts.
#include "service/mupdf_base.hpp"
#include "service/parsed_document.hpp"
#include "render/font_selection.hpp"

#include <fonts/substitution.hpp>

namespace quill::render {
namespace {

RendererFace choose_face(fz_context* ctx, const char* name, const char* forced_ordering, bool serif) noexcept {
  try {
    auto* state = static_cast<ContextState*>(fz_user_context(ctx));
    if (state == nullptr || name == nullptr) return {};
    NonEmbeddedFont font;
    font.name = name;
    if (state->document != nullptr) {
      if (const FontFacts* facts = state->document->font_facts(ctx, font.name)) {
        font.ordering = facts->ordering;
        font.flags = facts->flags;
        font.weight = facts->weight;
      }
    }
    if (forced_ordering != nullptr) font.ordering = forced_ordering;
    if (serif) font.flags |= fonts::descriptor_flag_serif;
    return renderer_face_for(font);
  } catch (...) {
    return {};
  }
}

fz_font* load_face(fz_context* ctx, const RendererFace& face) {
  switch (face.kind) {
    case RendererFace::Kind::Standard: return MupdfBase::standard_face(ctx, face.standard);
    case RendererFace::Kind::Builtin: return MupdfBase::builtin_face(ctx, *face.builtin);
    case RendererFace::Kind::Default: break;
  }
  return nullptr;
}

}  // namespace

fz_font* load_system_font_hook(fz_context* ctx, const char* name, int, int, int) {
  const RendererFace face = choose_face(ctx, name, nullptr, false);
  try {
    return load_face(ctx, face);
  } catch (...) {
    return nullptr;
  }
}

fz_font* load_system_cjk_font_hook(fz_context* ctx, const char* name, int ordering, int serif) {
  if (ordering != FZ_ADOBE_JAPAN) return nullptr;
  const RendererFace face = choose_face(ctx, name, "Japan1", serif != 0);
  try {
    return load_face(ctx, face);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace quill::render
