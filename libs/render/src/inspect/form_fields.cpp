#include "render/form_fields.hpp"

#include <algorithm>

#include "render/inspection_values.hpp"
#include "render/limits.hpp"

namespace quill::render {
namespace {

FieldKind kind_of(const std::optional<std::string>& type, std::int64_t flags) {
  if (!type) return FieldKind::Other;
  if (*type == "Btn") {
    if (flags & 0x10000) return FieldKind::PushButton;
    if (flags & 0x8000) return FieldKind::RadioButton;
    return FieldKind::CheckBox;
  }
  if (*type == "Tx") return FieldKind::Text;
  if (*type == "Ch") return (flags & 0x20000) ? FieldKind::ComboBox : FieldKind::ListBox;
  if (*type == "Sig") return FieldKind::Signature;
  return FieldKind::Other;
}

std::optional<std::string> field_value(const ObjectSource& source, const cos::Dictionary& field, FieldKind kind) {
  const cos::Object* v = field.get("V");
  if (v == nullptr) return std::nullopt;
  const cos::Object& value = resolve_or_self(source, *v);
  if (const cos::Name* name = value.as_name()) return lossy_utf8(name->bytes);
  if (const cos::String* string = value.as_string()) return decode_text_bytes(string->bytes);
  if (const cos::Array* array = value.as_array()) {
    std::string joined;
    bool first = true;
    for (const cos::Object& element : *array) {
      const cos::String* string = resolve_or_self(source, element).as_string();
      if (string == nullptr) continue;
      if (!first) joined += ", ";
      joined += decode_text_bytes(string->bytes);
      first = false;
    }
    return joined;
  }
  if (value.is_dictionary() && kind == FieldKind::Signature) return "signed";
  return std::nullopt;
}

}  // namespace

void collect_form_fields(const InspectContext& context, const cos::Object& field,
                         const std::optional<InheritedField>& inherited, std::vector<FieldInfo>& out,
                         VisitedFields& visited, std::uint32_t depth) {
  if (depth > max_field_depth) return;
  const auto field_id = field.as_reference();
  if (field_id && !visited.insert(*field_id).second) return;
  const ObjectSource& source = context.source;
  const cos::Dictionary* dict = resolve_dictionary(source, field);
  if (dict == nullptr) return;

  const std::string parent_name = inherited ? inherited->name : std::string();
  std::string name = parent_name;
  if (auto partial = text_value(source, *dict, "T")) name = parent_name.empty() ? *partial : parent_name + "." + *partial;
  std::optional<std::string> type = name_value(source, *dict, "FT");
  if (!type && inherited) type = inherited->type;
  std::optional<std::int64_t> flags = inherited ? inherited->flags : std::nullopt;
  if (const cos::Object* ff = dict->get("Ff"); ff != nullptr && ff->is_integer()) flags = ff->as_integer();

  const cos::Array* kids = nullptr;
  if (const cos::Object* k = dict->get("Kids")) kids = resolve_or_self(source, *k).as_array();
  if (kids != nullptr) {
    std::vector<const cos::Object*> children;
    for (const cos::Object& kid : *kids) {
      const cos::Dictionary* kid_dict = resolve_dictionary(source, kid);
      if (kid_dict != nullptr && kid_dict->contains_key("T")) children.push_back(&kid);
    }
    if (!children.empty()) {
      const std::optional<InheritedField> passed = InheritedField{type, name, flags};
      for (const cos::Object* child : children) collect_form_fields(context, *child, passed, out, visited, depth + 1);
      return;
    }
  }

  FieldInfo info;
  info.name = std::move(name);
  info.kind = kind_of(type, flags.value_or(0));
  info.value = field_value(source, *dict, info.kind);

  const cos::Dictionary* widget = nullptr;
  if (dict->contains_key("Rect")) {
    widget = dict;
  } else if (kids != nullptr && !kids->empty()) {
    widget = resolve_dictionary(source, (*kids)[0]);
  }

  if (widget != nullptr) {
    if (const cos::Object* p = widget->get("P")) info.page = page_index_of(context, *p);
  }
  if (!info.page) {
    const PageIndex& pages = context.annotation_pages();
    auto consider = [&](const cos::ObjectId& id) {
      auto it = pages.find(id);
      if (it != pages.end() && (!info.page || it->second < *info.page)) info.page = it->second;
    };
    if (!pages.empty()) {
      if (field_id) consider(*field_id);
      if (kids != nullptr) {
        for (const cos::Object& kid : *kids) {
          if (auto id = kid.as_reference()) consider(*id);
        }
      }
    }
  }

  info.has_actions = dict->contains_key("AA") ||
                     (widget != nullptr && (widget->contains_key("AA") || widget->contains_key("A")));
  if (widget != nullptr) {
    if (const cos::Object* rect = widget->get("Rect")) info.rect = rect_value(resolve_or_self(source, *rect));
  }
  info.tooltip = text_value(source, *dict, "TU");
  out.push_back(std::move(info));
}

std::optional<cos::ObjectId> orphan_field_root(const InspectContext& context, cos::ObjectId widget,
                                               const VisitedFields& visited) {
  const ObjectSource& source = context.source;
  VisitedFields chain{widget};
  cos::ObjectId current = widget;
  for (;;) {
    auto reached = source.dereference(cos::Object(current));
    if (!reached) return std::nullopt;
    const cos::Dictionary* dict = reached->object->dictionary_or_stream_dict();
    if (dict == nullptr) return std::nullopt;
    const auto parent = dict->get_reference("Parent");
    if (!parent) return visited.contains(current) ? std::nullopt : std::optional<cos::ObjectId>(current);
    if (!chain.insert(*parent).second || chain.size() > max_orphan_chain) return std::nullopt;
    if (visited.contains(*parent)) return std::nullopt;
    current = *parent;
  }
}

void collect_fields(const InspectContext& context, const cos::Dictionary& catalog, DocumentInspection& report) {
  const ObjectSource& source = context.source;
  VisitedFields visited;
  if (const cos::Dictionary* form = entry_dictionary(source, catalog, "AcroForm")) {
    if (const cos::Object* fields = form->get("Fields")) {
      if (const cos::Array* array = resolve_or_self(source, *fields).as_array()) {
        for (const cos::Object& field : *array) {
          collect_form_fields(context, field, std::nullopt, report.fields, visited, 0);
        }
      }
    }
  }

  for (const cos::ObjectId& page : context.page_ids) {
    auto dict = source.get_dictionary(page);
    if (!dict) continue;
    const cos::Object* annots = (*dict)->get("Annots");
    if (annots == nullptr) continue;
    const cos::Array* array = resolve_or_self(source, *annots).as_array();
    if (array == nullptr) continue;
    for (const cos::Object& element : *array) {
      const auto id = element.as_reference();
      if (!id) continue;  // widgets given directly are not followed
      const cos::Dictionary* widget = resolve_dictionary(source, element);
      if (widget == nullptr || name_value(source, *widget, "Subtype") != "Widget") continue;
      if (!widget->contains_key("FT") && !widget->contains_key("T") && !widget->contains_key("Parent")) continue;
      if (auto root = orphan_field_root(context, *id, visited)) {
        collect_form_fields(context, cos::Object(*root), std::nullopt, report.fields, visited, 0);
      }
    }
  }

  if (std::any_of(report.fields.begin(), report.fields.end(), [](const FieldInfo& f) { return f.has_actions; })) {
    report.has_javascript = true;
  }
}

}  // namespace quill::render
