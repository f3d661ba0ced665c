#include "organize/initial_view.hpp"

#include <array>
#include <cmath>

#include <cos/text_string.hpp>

#include "organize/object_edit.hpp"
#include "organize/page_tree.hpp"
#include "white_space.hpp"

namespace quill::organize {
namespace {

constexpr std::array<std::pair<PageMode, std::string_view>, 4> page_modes = {{
    {PageMode::UseOutlines, "UseOutlines"},
    {PageMode::UseThumbs, "UseThumbs"},
    {PageMode::UseAttachments, "UseAttachments"},
    {PageMode::UseOC, "UseOC"},
}};

constexpr std::array<std::pair<PageLayout, std::string_view>, 6> page_layouts = {{
    {PageLayout::SinglePage, "SinglePage"},
    {PageLayout::OneColumn, "OneColumn"},
    {PageLayout::TwoPageLeft, "TwoPageLeft"},
    {PageLayout::TwoColumnLeft, "TwoColumnLeft"},
    {PageLayout::TwoPageRight, "TwoPageRight"},
    {PageLayout::TwoColumnRight, "TwoColumnRight"},
}};

// The entry resolved: a reference is loaded by number (missing: null).
cos::Object resolved(const cos::Document& document, const cos::Object* value) {
  if (!value) return cos::Object();
  if (auto id = value->as_reference()) {
    cos::ObjectPtr loaded = document.get_object(id->number);
    return loaded ? *loaded : cos::Object();
  }
  return *value;
}

bool flag(const cos::Document& document, const cos::Dictionary& prefs, std::string_view key) {
  cos::Object value = resolved(document, prefs.get(key));
  return value.as_bool().value_or(false);
}

void decode_destination(const cos::Document& document, const cos::Array& dest, InitialView& view) {
  if (!dest.empty()) {
    if (auto id = dest[0].as_reference()) {
      auto pages = page_tree_walk(document);
      if (pages) {
        for (std::size_t i = 0; i < pages->size(); ++i)
          if ((*pages)[i].id == *id) {
            view.page = i;
            break;
          }
      }
    } else if (auto n = dest[0].as_integer()) {
      view.page = *n < 0 ? 0 : static_cast<std::uint64_t>(*n);
    }
  }
  if (dest.size() < 2 || !dest[1].is_name()) return;
  const std::string_view name = dest[1].as_name()->bytes;
  using K = OpenZoom::Kind;
  if (name == "Fit") view.zoom.kind = K::FitPage;
  else if (name == "FitH") view.zoom.kind = K::FitWidth;
  else if (name == "FitV") view.zoom.kind = K::FitHeight;
  else if (name == "FitB" || name == "FitBH" || name == "FitBV") view.zoom.kind = K::FitVisible;
  else if (name == "XYZ" && dest.size() >= 5) {
    auto z = dest[4].as_number();
    // A zoom no finite number states reads as the default.
    if (!z || !std::isfinite(*z) || *z <= 0) return;
    if (std::abs(*z - 1) < 0.000001)
      view.zoom.kind = K::ActualSize;
    else
      view.zoom = OpenZoom::percentage(*z * 100);
  }
}

void set_or_remove_flag(cos::Dictionary& prefs, std::string_view key, bool on) {
  if (on)
    prefs.set(key, cos::Object(true));
  else
    prefs.remove(key);
}

}  // namespace

Result<std::pair<cos::ObjectId, cos::Dictionary>> read_catalog(const cos::Document& document) {
  auto root = document.trailer.get_reference("Root");
  if (!root) return std::unexpected(Error::no_page_tree());
  cos::ObjectPtr catalog = document.get_object(root->number);
  const cos::Dictionary* dict = catalog ? dictionary_of(*catalog) : nullptr;
  if (!dict) return std::unexpected(Error::no_page_tree());
  return std::pair{*root, *dict};
}

std::optional<cos::Bytes> resolved_name(const cos::Document& document, const cos::Dictionary& dictionary,
                                        std::string_view key) {
  cos::Object value = resolved(document, dictionary.get(key));
  if (const cos::Name* name = value.as_name()) return name->bytes;
  return std::nullopt;
}

InitialView read_initial_view(const cos::Document& document) {
  InitialView view;
  auto catalog = read_catalog(document);
  if (!catalog) return view;
  const cos::Dictionary& dict = catalog->second;

  if (auto mode = resolved_name(document, dict, "PageMode")) {
    if (*mode == "FullScreen") view.full_screen = true;
    for (const auto& [value, name] : page_modes)
      if (*mode == name) view.page_mode = value;
  }
  if (auto layout = resolved_name(document, dict, "PageLayout"))
    for (const auto& [value, name] : page_layouts)
      if (*layout == name) view.page_layout = value;
  cos::Object lang = resolved(document, dict.get("Lang"));
  if (const cos::String* s = lang.as_string()) {
    std::string text = cos::decode_text_string(s->bytes);
    if (!text.empty()) view.lang = std::move(text);
  }
  cos::Object prefs_object = resolved(document, dict.get("ViewerPreferences"));
  if (const cos::Dictionary* prefs = prefs_object.dictionary_or_stream_dict()) {
    view.fit_window = flag(document, *prefs, "FitWindow");
    view.center_window = flag(document, *prefs, "CenterWindow");
    view.hide_menubar = flag(document, *prefs, "HideMenubar");
    view.hide_toolbar = flag(document, *prefs, "HideToolbar");
    view.hide_window_ui = flag(document, *prefs, "HideWindowUI");
    view.display_doc_title = flag(document, *prefs, "DisplayDocTitle");
    auto direction = resolved_name(document, *prefs, "Direction");
    view.right_to_left = direction && *direction == "R2L";
  }
  cos::Object action = resolved(document, dict.get("OpenAction"));
  if (const cos::Array* dest = action.as_array()) {
    decode_destination(document, *dest, view);
  } else if (const cos::Dictionary* a = action.as_dictionary()) {
    const cos::Object* s = a->get("S");
    if (s && s->is_name("GoTo")) {
      if (const cos::Object* d = a->get("D")) {
        cos::ObjectPtr value = document.resolve(*d);
        if (value && value->is_array()) decode_destination(document, *value->as_array(), view);
      }
    }
  }
  return view;
}

Result<void> set_initial_view(cos::Document& document, const InitialView& view) {
  auto catalog = read_catalog(document);
  if (!catalog) return std::unexpected(catalog.error());
  const auto& [catalog_id, catalog_dict] = *catalog;
  auto pages = page_tree_walk(document);
  if (!pages) return std::unexpected(pages.error());
  if (view.page >= pages->size()) return std::unexpected(Error::page_out_of_range(view.page));
  const cos::ObjectId page = (*pages)[view.page].id;
  if (view.zoom.kind == OpenZoom::Kind::Percent && !std::isfinite(view.zoom.percent))
    return std::unexpected(Error::invalid_input("the zoom percentage must be a finite number"));

  cos::Dictionary prefs;
  cos::Object prefs_object = resolved(document, catalog_dict.get("ViewerPreferences"));
  if (const cos::Dictionary* existing = prefs_object.dictionary_or_stream_dict()) prefs = *existing;
  set_or_remove_flag(prefs, "FitWindow", view.fit_window);
  set_or_remove_flag(prefs, "CenterWindow", view.center_window);
  set_or_remove_flag(prefs, "DisplayDocTitle", view.display_doc_title);
  set_or_remove_flag(prefs, "HideMenubar", view.hide_menubar);
  set_or_remove_flag(prefs, "HideToolbar", view.hide_toolbar);
  set_or_remove_flag(prefs, "HideWindowUI", view.hide_window_ui);
  if (view.right_to_left)
    prefs.set("Direction", cos::Object::new_name("R2L"));
  else
    prefs.remove("Direction");

  bool replaceable = true;
  if (const cos::Object* present = catalog_dict.get("OpenAction")) {
    cos::ObjectPtr action = document.resolve(*present);
    const cos::Dictionary* a = action ? dictionary_of(*action) : nullptr;
    const bool go_to = a && a->get_name("S") == std::optional<std::string_view>("GoTo");
    replaceable = (action && action->is_array()) || go_to;
  }

  std::optional<cos::Array> dest;
  const cos::Object p(page);
  const cos::Object null;
  using K = OpenZoom::Kind;
  switch (view.zoom.kind) {
    case K::Default:
      if (view.page > 0) dest = cos::Array{p, cos::Object::new_name("XYZ"), null, null, null};
      break;
    case K::ActualSize: dest = cos::Array{p, cos::Object::new_name("XYZ"), null, null, cos::Object(1.0)}; break;
    case K::FitPage: dest = cos::Array{p, cos::Object::new_name("Fit")}; break;
    case K::FitWidth: dest = cos::Array{p, cos::Object::new_name("FitH"), null}; break;
    case K::FitHeight: dest = cos::Array{p, cos::Object::new_name("FitV"), null}; break;
    case K::FitVisible: dest = cos::Array{p, cos::Object::new_name("FitB")}; break;
    case K::Percent: {
      double z = view.zoom.percent / 100;
      if (z < 0.01) z = 0.01;
      if (z > 64) z = 64;
      dest = cos::Array{p, cos::Object::new_name("XYZ"), null, null, cos::Object(z)};
      break;
    }
  }

  cos::ObjectPtr loaded = document.get_object(catalog_id.number);
  if (!loaded || !dictionary_of(*loaded)) return std::unexpected(Error::not_a_dictionary(catalog_id));
  cos::Object new_catalog = loaded->clone();
  cos::Dictionary& out = *dictionary_of(new_catalog);

  if (view.full_screen) {
    out.set("PageMode", cos::Object::new_name("FullScreen"));
  } else if (view.page_mode == PageMode::UseNone) {
    out.remove("PageMode");
  } else {
    for (const auto& [value, name] : page_modes)
      if (value == view.page_mode) out.set("PageMode", cos::Object::new_name(name));
  }
  if (view.page_layout == PageLayout::Default) {
    out.remove("PageLayout");
  } else {
    for (const auto& [value, name] : page_layouts)
      if (value == view.page_layout) out.set("PageLayout", cos::Object::new_name(name));
  }
  if (prefs.empty())
    out.remove("ViewerPreferences");
  else
    out.set("ViewerPreferences", cos::Object(std::move(prefs)));
  std::string_view lang = view.lang ? detail::trim_white_space(*view.lang) : std::string_view();
  if (!lang.empty())
    out.set("Lang", cos::text_string_object(lang));
  else
    out.remove("Lang");
  if (dest)
    out.set("OpenAction", cos::Object(std::move(*dest)));
  else if (replaceable)
    out.remove("OpenAction");
  document.set_object(catalog_id.number, catalog_id.generation, std::move(new_catalog));
  return {};
}

bool display_doc_title(const cos::Document& document) {
  auto catalog = read_catalog(document);
  if (!catalog) return false;
  cos::Object prefs = resolved(document, catalog->second.get("ViewerPreferences"));
  const cos::Dictionary* dict = prefs.dictionary_or_stream_dict();
  if (!dict) return false;
  return flag(document, *dict, "DisplayDocTitle");
}

}  // namespace quill::organize
