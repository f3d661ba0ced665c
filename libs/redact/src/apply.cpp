#include "redact/apply.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include <cos/utf8.hpp>
#include <edit/join_with_offsets.hpp>
#include <edit/page_item_stream.hpp>
#include <fonts/undrawn_char.hpp>
#include <fonts/win_ansi.hpp>
#include <forms/delete_field.hpp>
#include <forms/form_model.hpp>
#include <measure/page_list.hpp>
#include <xfa/conversion.hpp>

#include "redact/limits.hpp"
#include "redact/local_resources.hpp"
#include "redact/marked_content.hpp"
#include "redact/marks.hpp"
#include "redact/overlay.hpp"
#include "redact/page_content.hpp"
#include "redact/resources.hpp"
#include "redact/rewrite.hpp"
#include "redact/shared_resources.hpp"
#include "redact/structure_cleanup.hpp"

namespace quill::redact {

namespace {

struct PageGroup {
  std::size_t page = 0;
  std::vector<RedactionMark> marks;
  std::vector<Rect> rects() const {
    std::vector<Rect> all;
    for (const RedactionMark& mark : marks) all.insert(all.end(), mark.areas.begin(), mark.areas.end());
    return all;
  }
};

cos::Dictionary* mutable_dictionary(cos::Object& object) {
  if (cos::Dictionary* dict = object.as_dictionary_mut()) return dict;
  if (cos::Stream* stream = object.as_stream_mut()) return &stream->dict;
  return nullptr;
}

RedactError not_a_dictionary(cos::ObjectId id) {
  return RedactError::cos(cos::Error{cos::Error::NotADictionary{id.number, id.generation}});
}

bool listed(std::optional<std::span<const std::size_t>> pages, std::size_t page) {
  return !pages || std::find(pages->begin(), pages->end(), page) != pages->end();
}

std::optional<RedactError> check_overlay_text(const RedactionMark& mark) {
  std::size_t pos = 0;
  const std::string& text = mark.overlay_text;
  while (pos < text.size()) {
    const char32_t c = cos::utf8::next(text, pos);
    if (c == U'\t' || c == U'\n' || c == U'\r') continue;
    if (fonts::win_ansi_byte(c)) continue;
    const std::string context = fmt::format("the overlay text of a redaction mark on page {}", mark.page + 1);
    return RedactError{RedactError::Message{
        fonts::unsupported_char_message(context, c) +
        "; change or clear that mark's overlay text, then apply again (nothing was redacted)"}};
  }
  return std::nullopt;
}

// Strictly positive intersection; a NaN coordinate of the annotation gives
// way to the mark's.
bool overlaps(const Rect& annotation, const Rect& mark) {
  auto pick = [](double a, double m) { return std::isnan(a) ? m : a; };
  const double x0 = std::max(pick(annotation[0], mark[0]), mark[0]);
  const double y0 = std::max(pick(annotation[1], mark[1]), mark[1]);
  const double x1 = std::min(pick(annotation[2], mark[2]), mark[2]);
  const double y1 = std::min(pick(annotation[3], mark[3]), mark[3]);
  return x0 < x1 && y0 < y1;
}

bool overlaps_any(const Rect& annotation, const std::vector<Rect>& marks) {
  return std::any_of(marks.begin(), marks.end(), [&](const Rect& mark) { return overlaps(annotation, mark); });
}

cos::Dictionary page_object_dictionary(const cos::Document& document, cos::ObjectId id) {
  const cos::ObjectPtr object = document.get_object(id.number);
  const cos::Dictionary* dict = object->dictionary_or_stream_dict();
  return dict == nullptr ? cos::Dictionary{} : *dict;
}

cos::Dictionary resources_of(const cos::Document& document, const cos::Dictionary& page) {
  const cos::Object* entry = page.get("Resources");
  if (entry == nullptr) return {};
  auto dict = document.get_dictionary(*entry);
  return dict ? *dict : cos::Dictionary{};
}

std::vector<cos::Bytes> lenient_pieces(const cos::Document& document, const cos::Array& contents) {
  std::vector<cos::Bytes> pieces;
  for (const cos::Object& item : contents) {
    const cos::ObjectPtr object = document.resolve(item);
    const cos::Stream* stream = object->as_stream();
    if (stream == nullptr) {
      pieces.emplace_back();
      continue;
    }
    auto decoded = stream->decode_lenient(limits::decode_limit);
    pieces.emplace_back(decoded ? cos::Bytes(decoded->begin(), decoded->end()) : cos::Bytes{});
  }
  return pieces;
}

cos::Bytes joined(std::span<const cos::Bytes> pieces) { return edit::join_with_offsets(pieces).data; }

struct Removals {
  std::vector<cos::ObjectId> xobjects;
  std::vector<cos::Object> properties;
  std::vector<std::string> fields;
};

// Steps on one page's content: rewrite, store, prune, clean the tags.
std::expected<void, RedactError> rewrite_page(cos::Document& document, const PageGroup& group, ApplyReport& report,
                                              Removals& removals) {
  const std::vector<measure::PageEntry> pages = measure::page_list(document);
  if (group.page >= pages.size()) return std::unexpected(RedactError::unreadable_content(group.page));
  const cos::ObjectId page_id = pages[group.page].id;
  const cos::Dictionary page = page_object_dictionary(document, page_id);
  auto content = page_content_streams(document, page, group.page);
  if (!content) return std::unexpected(content.error());
  const cos::Dictionary resources = resources_of(document, page);

  RewriteState state(group.rects(), false, report);
  RewriteResult result =
      redact_rewrite_content(document, state, content->pieces, resources, GraphicsState::initial());
  if (result.resource_error) return std::unexpected(RedactError::cos(*result.resource_error));
  if (result.vertical_text) return std::unexpected(RedactError::vertical_text(group.page));
  if (result.unreadable) return std::unexpected(RedactError::unreadable_content(group.page));
  removals.xobjects.insert(removals.xobjects.end(), result.dropped_xobject_ids.begin(),
                           result.dropped_xobject_ids.end());
  removals.properties.insert(removals.properties.end(), result.pruned_properties.begin(),
                             result.pruned_properties.end());

  cos::Array contents = content->streams;
  bool any = false;
  for (std::size_t i = 0; i < result.pieces.size() && i < contents.size(); ++i) {
    if (!result.pieces[i]) continue;
    any = true;
    const cos::ObjectPtr old = document.resolve(contents[i]);
    cos::Dictionary dict = old->as_stream() != nullptr ? old->as_stream()->dict : cos::Dictionary{};
    dict.remove("Length");
    dict.remove("BFAdded");
    const std::uint32_t number =
        document.add_object(cos::Object(cos::Stream::new_flate(std::move(dict), *result.pieces[i])));
    contents[i] = cos::Object::reference(number);
  }
  if (any || !result.added_xobjects.empty() || !result.dropped_xobject_names.empty()) {
    cos::Dictionary new_resources = resources;
    if (!result.added_xobjects.empty() || !result.dropped_xobject_names.empty()) {
      cos::Dictionary xobjects = resource_subdictionary(document, new_resources, "XObject");
      const std::vector<cos::Bytes> pieces = lenient_pieces(document, contents);
      if (auto pruned = prune_removed_xobjects(document, xobjects, result.dropped_xobject_names, pieces); !pruned)
        return std::unexpected(pruned.error());
      for (const auto& [name, id] : result.added_xobjects) xobjects.set(name, cos::Object(id));
      new_resources.set("XObject", cos::Object(std::move(xobjects)));
    }
    cos::Dictionary with_new_contents = page;
    with_new_contents.set("Contents", cos::Object(contents));
    auto strict = page_content_streams(document, with_new_contents, group.page);
    if (!strict) return std::unexpected(strict.error());
    auto pruned = prune_properties(document, new_resources, strict->pieces);
    if (!pruned) return std::unexpected(RedactError::cos(pruned.error()));
    removals.properties.insert(removals.properties.end(), pruned->begin(), pruned->end());

    cos::Object stored = document.get_object(page_id.number)->clone();
    cos::Dictionary* stored_dict = mutable_dictionary(stored);
    if (stored_dict == nullptr) return std::unexpected(not_a_dictionary(page_id));
    stored_dict->set("Contents", cos::Object(contents));
    stored_dict->set("Resources", cos::Object(std::move(new_resources)));
    document.set_object(page_id.number, page_id.generation, std::move(stored));

    auto after = page_content_streams(document, page_object_dictionary(document, page_id), group.page);
    if (!after) return std::unexpected(after.error());
    const McidChanges changes =
        compare_marked_content(document, resources, joined(content->pieces), joined(after->pieces));
    auto cleaned = clean_tags_for_marked_content(document, page_id, ContentScope{ContentScope::Page{}}, changes);
    if (!cleaned) return std::unexpected(cleaned.error());
    report.tags_cleaned += *cleaned;
  }
  for (const FormReplacement& form : result.replaced_forms) {
    auto cleaned = clean_tags_for_marked_content(
        document, page_id, ContentScope{ContentScope::ReplacedForm{form.old, form.create}}, form.changes);
    if (!cleaned) return std::unexpected(cleaned.error());
    report.tags_cleaned += *cleaned;
  }
  return {};
}

// Steps on one page's annotations: what overlaps a mark goes, with replies
// and pop-ups; widgets queue their fields. Direct dictionaries are judged
// like the others and dropped by position.
std::expected<void, RedactError> remove_annotations(cos::Document& document, const PageGroup& group,
                                                    const std::vector<std::pair<cos::ObjectId, std::string>>& widgets,
                                                    ApplyReport& report, Removals& removals) {
  const std::vector<measure::PageEntry> pages = measure::page_list(document);
  if (group.page >= pages.size()) return std::unexpected(RedactError::unreadable_content(group.page));
  const cos::ObjectId page_id = pages[group.page].id;
  const std::vector<Rect> rects = group.rects();
  const std::vector<cos::Object> items = page_annotations(document, page_object_dictionary(document, page_id));

  std::vector<cos::ObjectPtr> objects;  // resolved items, null when unreadable
  for (const cos::Object& item : items) objects.push_back(document.resolve(item));
  std::vector<bool> removed(items.size(), false);
  IdSet removed_ids;
  auto remove = [&](std::size_t i) {
    removed[i] = true;
    if (const auto id = items[i].as_reference()) removed_ids.insert(*id);
  };

  for (std::size_t i = 0; i < items.size(); ++i) {
    const cos::Dictionary* dict = objects[i]->dictionary_or_stream_dict();
    if (dict == nullptr) continue;
    const cos::Object* subtype = dict->get("Subtype");
    if (subtype != nullptr && subtype->is_name("Popup")) continue;
    if (subtype != nullptr && subtype->is_name("Redact")) {
      const auto id = items[i].as_reference();
      if (id && std::any_of(group.marks.begin(), group.marks.end(),
                            [&](const RedactionMark& mark) { return mark.id == *id; }))
        remove(i);
      continue;
    }
    const auto rect = rect_from_object(document, dict->get("Rect"));
    if (!rect || rects.empty() || !overlaps_any(*rect, rects)) continue;
    remove(i);
    if (subtype != nullptr && subtype->is_name("Widget")) {
      const auto id = items[i].as_reference();
      if (!id) continue;
      for (const auto& [widget, name] : widgets) {
        if (widget != *id) continue;
        if (std::find(removals.fields.begin(), removals.fields.end(), name) == removals.fields.end())
          removals.fields.push_back(name);
        break;
      }
    } else {
      ++report.comments_removed;
    }
  }

  // Replies follow their target, replies of replies too.
  std::vector<std::pair<std::size_t, cos::ObjectId>> replies;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const cos::Dictionary* dict = objects[i]->dictionary_or_stream_dict();
    if (dict == nullptr) continue;
    const cos::Object* subtype = dict->get("Subtype");
    if (subtype != nullptr && subtype->is_name("Widget")) continue;
    if (const auto target = dict->get_reference("IRT")) replies.emplace_back(i, *target);
  }
  for (bool changed = true; changed;) {
    changed = false;
    for (const auto& [i, target] : replies) {
      if (removed[i] || !removed_ids.contains(target)) continue;
      remove(i);
      ++report.comments_removed;
      changed = true;
    }
  }

  cos::Array kept;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (removed[i]) continue;
    const cos::Dictionary* dict = objects[i]->dictionary_or_stream_dict();
    if (dict != nullptr)
      if (const auto parent = dict->get_reference("Parent"); parent && removed_ids.contains(*parent)) continue;
    kept.push_back(items[i]);
  }
  cos::Object page = document.get_object(page_id.number)->clone();
  cos::Dictionary* dict = mutable_dictionary(page);
  if (dict == nullptr) return std::unexpected(not_a_dictionary(page_id));
  if (kept.empty())
    dict->remove("Annots");
  else
    dict->set("Annots", cos::Object(std::move(kept)));
  // Pictures and private copies of the page as it was.
  dict->remove("Thumb");
  dict->remove("PieceInfo");
  dict->remove("Metadata");
  document.set_object(page_id.number, page_id.generation, std::move(page));
  return {};
}

// What is still under the marks of one page: the dry run of the rewriter
// without the overlay streams, and the annotations that overlap a mark.
std::expected<std::uint64_t, RedactError> still_found(cos::Document& document, const PageGroup& group,
                                                      const std::vector<cos::ObjectId>& overlays) {
  const std::vector<measure::PageEntry> pages = measure::page_list(document);
  if (group.page >= pages.size()) return std::unexpected(RedactError::unreadable_content(group.page));
  const cos::ObjectId page_id = pages[group.page].id;
  const cos::Dictionary page = page_object_dictionary(document, page_id);
  auto content = page_content_streams(document, page, group.page);
  if (!content) return std::unexpected(content.error());
  std::vector<cos::Bytes> pieces;
  for (std::size_t i = 0; i < content->streams.size(); ++i) {
    const auto id = content->streams[i].as_reference();
    if (id && std::find(overlays.begin(), overlays.end(), *id) != overlays.end()) continue;
    pieces.push_back(content->pieces[i]);
  }
  const std::vector<Rect> rects = group.rects();
  ApplyReport scratch;
  RewriteState state(rects, true, scratch);
  const RewriteResult result =
      redact_rewrite_content(document, state, pieces, resources_of(document, page), GraphicsState::initial());
  std::uint64_t found = result.found;
  if (result.unreadable || result.vertical_text) ++found;
  for (const cos::Object& item : page_annotations(document, page)) {
    const cos::ObjectPtr object = document.resolve(item);
    const cos::Dictionary* dict = object->dictionary_or_stream_dict();
    if (dict == nullptr) continue;
    const cos::Object* subtype = dict->get("Subtype");
    // A pop-up shows its parent's text; the parent is judged itself.
    if (subtype != nullptr && subtype->is_name("Popup")) continue;
    const auto rect = rect_from_object(document, dict->get("Rect"));
    if (rect && overlaps_any(*rect, rects)) ++found;
  }
  return found;
}

}  // namespace

std::expected<ApplyReport, RedactError> apply_redactions(cos::Document& document,
                                                         std::optional<std::span<const std::size_t>> pages) {
  // Steps 1-6 only read: every refusal here leaves the document as it was.
  const MarkList list = read_marks(document);
  const std::uint64_t without_area = static_cast<std::uint64_t>(std::count_if(
      list.without_area.begin(), list.without_area.end(), [&](std::size_t page) { return listed(pages, page); }));
  if (without_area > 0) return std::unexpected(RedactError{RedactError::MarksWithoutArea{without_area}});

  std::vector<RedactionMark> selected;
  for (const RedactionMark& mark : list.marks)
    if (listed(pages, mark.page)) selected.push_back(mark);
  if (selected.empty()) return std::unexpected(RedactError{RedactError::NoMarks{}});
  for (const RedactionMark& mark : selected)
    if (auto error = check_overlay_text(mark)) return std::unexpected(std::move(*error));

  std::vector<PageGroup> groups;
  for (const RedactionMark& mark : selected) {
    if (groups.empty() || groups.back().page != mark.page) groups.push_back(PageGroup{mark.page, {}});
    groups.back().marks.push_back(mark);
  }
  std::vector<std::size_t> page_indexes;
  for (const PageGroup& group : groups) page_indexes.push_back(group.page);

  std::uint64_t budget = overlay_budget;
  std::vector<OverlayContent> overlays;
  for (const PageGroup& group : groups) {
    auto overlay = build_overlay_content(group.page, group.marks, budget);
    if (!overlay) return std::unexpected(overlay.error());
    overlays.push_back(std::move(*overlay));
  }
  // A dynamic XFA form can't be converted, and its datasets would keep what
  // lies under the marks: refuse before anything changes.
  if (xfa::detect_xfa_state(document) == xfa::XfaState::Dynamic)
    return std::unexpected(
        RedactError{RedactError::Edit{edit_error_from_xfa(xfa::XfaError{xfa::XfaError::Kind::DynamicForm})}});

  // From here on the document changes.
  ApplyReport report;
  report.marks_applied = selected.size();
  report.pages_with_marks = groups.size();
  if (auto localized = localize_page_resources(document, page_indexes); !localized)
    return std::unexpected(RedactError::cos(localized.error()));

  std::vector<std::pair<cos::ObjectId, std::string>> widgets;
  for (const forms::FormField& field : forms::build_form_model(document).fields)
    for (const forms::FormWidget& widget : field.widgets) widgets.emplace_back(widget.object_id, field.name);
  std::vector<cos::ObjectId> before_list;
  for (const measure::PageEntry& page : measure::page_list(document))
    for (const cos::Object& item : page_annotations(document, page.dictionary))
      if (const auto id = item.as_reference()) before_list.push_back(*id);

  Removals removals;
  for (const PageGroup& group : groups) {
    if (auto rewritten = rewrite_page(document, group, report, removals); !rewritten)
      return std::unexpected(rewritten.error());
    if (auto annotations = remove_annotations(document, group, widgets, report, removals); !annotations)
      return std::unexpected(annotations.error());
  }

  for (const std::string& name : removals.fields) {
    const forms::FormModel model = forms::build_form_model(document);
    if (forms::find_field(model, name) == nullptr) continue;
    if (auto deleted = forms::delete_field(document, name); !deleted)
      return std::unexpected(RedactError{RedactError::Forms{deleted.error()}});
    ++report.fields_removed;
  }

  const cos::ObjectIdSet ids_after = annotation_ids(document);
  IdSet gone;
  for (const cos::ObjectId& id : before_list)
    if (!ids_after.contains(id)) gone.insert(id);
  auto untagged = clean_tags_for_removed_objects(document, gone);
  if (!untagged) return std::unexpected(untagged.error());
  report.tags_cleaned += *untagged;

  if (xfa::detect_xfa_state(document) != xfa::XfaState::None) {
    if (auto converted = xfa::convert_document(document); !converted)
      return std::unexpected(RedactError{RedactError::Edit{edit_error_from_xfa(converted.error())}});
  }

  for (const OverlayContent& overlay : overlays) {
    if (overlay.bytes.empty()) continue;
    auto added = edit::add_page_item_stream(document, overlay.page, "Redaction", overlay.bytes);
    if (!added) return std::unexpected(RedactError{RedactError::Edit{added.error()}});
    report.overlay_streams.push_back(*added);
  }

  if (auto cleaned = clean_shared_resources(document, removals.xobjects, removals.properties); !cleaned)
    return std::unexpected(cleaned.error());

  std::uint64_t found = 0;
  for (const PageGroup& group : groups) {
    auto count = still_found(document, group, report.overlay_streams);
    if (!count) return std::unexpected(count.error());
    found += *count;
  }
  if (found > 0) return std::unexpected(RedactError::not_verified(found));
  document.needs_full_rewrite = true;
  return report;
}

}  // namespace quill::redact
