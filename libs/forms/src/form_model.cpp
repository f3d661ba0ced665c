#include "forms/form_model.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include <cos/utf8.hpp>

#include "forms/limits.hpp"
#include "read_helpers.hpp"

namespace quill::forms {

using detail::dict_of;
using detail::resolve;
using detail::resolve_entry;

std::optional<FieldKind> field_kind(std::string_view field_type, std::uint32_t flags) {
  if (field_type == "Tx") return FieldKind::Text;
  if (field_type == "Btn") {
    if (flags & field_flags::push_button) return FieldKind::PushButton;
    if (flags & field_flags::radio) return FieldKind::Radio;
    return FieldKind::CheckBox;
  }
  if (field_type == "Ch") return (flags & field_flags::combo) ? FieldKind::Combo : FieldKind::List;
  if (field_type == "Sig") return FieldKind::Signature;
  return std::nullopt;
}

std::optional<std::string> object_text(const cos::Document& document, const cos::Object& object) {
  return detail::text_of(*resolve(document, object));
}

std::optional<cos::Dictionary> acroform_dictionary(const cos::Document& document) {
  const auto root = document.trailer.get_reference("Root");
  if (!root) return std::nullopt;
  const auto catalog = document.get_object(root->number);
  const auto* catalog_dict = dict_of(*catalog);
  if (!catalog_dict) return std::nullopt;
  const auto acroform = resolve_entry(document, *catalog_dict, "AcroForm");
  if (const auto* d = dict_of(*acroform)) return d->clone();
  return std::nullopt;
}

std::vector<cos::ObjectId> tree_leaves(const cos::Document& document, const cos::Array& roots,
                                       cos::ObjectIdSet& visited) {
  std::vector<cos::ObjectId> leaves;
  struct Level {
    cos::Array kids;
    std::size_t position = 0;
  };
  std::vector<Level> stack;
  stack.push_back({roots, 0});
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.position >= level.kids.size()) {
      stack.pop_back();
      continue;
    }
    const cos::Object item = level.kids[level.position++];
    const auto id = item.as_reference();
    if (!id) continue;
    if (visited.size() > limits::max_page_tree_nodes) break;
    if (visited.insert(*id)) continue;
    const auto node = document.get_object(id->number);
    const auto* dict = dict_of(*node);
    if (!dict) continue;
    if (dict->empty() || !dict->contains_key("Kids")) {
      leaves.push_back(*id);
      continue;
    }
    const auto kids = resolve_entry(document, *dict, "Kids");
    const auto* type = dict->get("Type");
    if (type && type->is_name("Page")) {
      leaves.push_back(*id);
      continue;
    }
    // A node whose Kids is not an array is a level with nothing under it.
    const auto* array = kids->as_array();
    stack.push_back({array ? *array : cos::Array{}, 0});
  }
  return leaves;
}

std::vector<cos::ObjectId> page_ids(const cos::Document& document) {
  const auto root = document.trailer.get_reference("Root");
  if (!root) return {};
  const auto catalog = document.get_object(root->number);
  const auto* catalog_dict = dict_of(*catalog);
  if (!catalog_dict) return {};
  const auto tree_root = catalog_dict->get_reference("Pages");
  if (!tree_root) return {};
  cos::ObjectIdSet visited;
  return tree_leaves(document, cos::Array{cos::Object(*tree_root)}, visited);
}

std::optional<cos::ObjectId> find_field_root(const cos::Document& document, cos::ObjectId widget,
                                             const cos::ObjectIdSet& visited) {
  cos::ObjectIdSet chain;
  chain.insert(widget);
  cos::ObjectId current = widget;
  for (;;) {
    const auto object = document.get_object(current.number);
    const auto* dict = dict_of(*object);
    const auto parent = dict ? dict->get_reference("Parent") : std::nullopt;
    if (!parent) break;
    if (chain.insert(*parent) || chain.size() > limits::max_root_search || visited.contains(*parent))
      return std::nullopt;
    current = *parent;
  }
  if (visited.contains(current)) return std::nullopt;
  return current;
}

std::vector<std::string> value_texts(const cos::Document& document, const std::optional<cos::Object>& value,
                                     StreamTextMemo* memo) {
  std::vector<std::string> texts;
  if (!value) return texts;
  const auto resolved = resolve(document, *value);
  const cos::Object& object = *resolved;
  if (const auto* array = object.as_array()) {
    for (const auto& item : *array) {
      if (auto text = detail::text_of(*resolve(document, item))) texts.push_back(std::move(*text));
    }
    return texts;
  }
  if (auto text = detail::text_of(object)) {
    if (!text->empty() && *text != "Off") texts.push_back(std::move(*text));
    return texts;
  }
  if (const auto* stream = object.as_stream()) {
    const auto id = value->as_reference();
    if (memo && id) {
      if (const auto& bytes = memo->decoded(*id, *stream, limits::value_stream_limit))
        texts.push_back(cos::decode_text_string(*bytes));
    } else if (auto bytes = stream->decode_lenient(limits::value_stream_limit)) {
      texts.push_back(cos::decode_text_string(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())));
    }
  }
  return texts;
}

std::vector<FormWidget> widget_records(const cos::Document& document, const std::vector<cos::ObjectId>& widgets,
                                       cos::ObjectId field_id, const PageMap& page_map, FieldKind kind,
                                       std::uint32_t field_flags, std::string_view default_appearance,
                                       const cos::Dictionary& field) {
  std::vector<FormWidget> records;
  for (const auto& id : widgets)
    if (auto w = read_widget(document, id, kind, field_flags, field_id, default_appearance, field, page_map))
      records.push_back(std::move(*w));
  return records;
}

std::vector<FieldOption> choice_options(const cos::Document& document, const cos::Array& items) {
  std::vector<FieldOption> options;
  for (const auto& item : items)
    if (auto option = read_option(document, item)) options.push_back(std::move(*option));
  return options;
}

std::optional<FieldOption> read_option(const cos::Document& document, const cos::Object& item) {
  const auto resolved = resolve(document, item);
  if (auto text = detail::text_of(*resolved)) return FieldOption{*text, *text};
  if (const auto* pair = resolved->as_array(); pair && pair->size() >= 2) {
    auto export_value = detail::text_of(*resolve(document, (*pair)[0]));
    auto display_text = detail::text_of(*resolve(document, (*pair)[1]));
    if (export_value && display_text) return FieldOption{std::move(*export_value), std::move(*display_text)};
  }
  return std::nullopt;
}

namespace {

// min and max where a NaN loses against a number.
double min_of(double a, double b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return std::min(a, b);
}
double max_of(double a, double b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return std::max(a, b);
}

std::array<double, 4> read_rect(const cos::Document& document, const cos::Dictionary& widget) {
  const auto rect = resolve_entry(document, widget, "Rect");
  const auto* array = rect->as_array();
  if (!array || array->size() != 4) return {};
  std::array<double, 4> v{};
  for (std::size_t i = 0; i < 4; ++i) {
    const auto n = resolve(document, (*array)[i])->as_number();
    if (!n) return {};
    v[i] = *n;
  }
  return {min_of(v[0], v[2]), min_of(v[1], v[3]), max_of(v[0], v[2]), max_of(v[1], v[3])};
}

}  // namespace

std::optional<FormWidget> read_widget(const cos::Document& document, cos::ObjectId widget_id, FieldKind kind,
                                      std::uint32_t field_flags_value, cos::ObjectId field_id,
                                      std::string_view default_appearance, const cos::Dictionary& field,
                                      const PageMap& page_map) {
  const auto object = document.get_object(widget_id.number);
  const auto* widget = dict_of(*object);
  if (!widget) return std::nullopt;

  FormWidget w;
  w.object_id = widget_id;
  w.rect = read_rect(document, *widget);

  const auto annotation_flags = detail::integer_of(*resolve_entry(document, *widget, "F")).value_or(0);
  w.locked = (annotation_flags & 128) != 0;
  w.hidden = (annotation_flags & (2 | 32)) != 0;

  std::uint32_t own_flags = 0;
  if (widget_id != field_id) own_flags = detail::flags_of(*resolve_entry(document, *widget, "Ff")).value_or(0);
  w.read_only = ((own_flags | field_flags_value) & field_flags::read_only) != 0;

  if (kind == FieldKind::CheckBox || kind == FieldKind::Radio) {
    const auto ap = resolve_entry(document, *widget, "AP");
    if (const auto* ap_dict = dict_of(*ap)) {
      const auto normal = resolve_entry(document, *ap_dict, "N");
      if (const auto* states = dict_of(*normal)) {
        for (const auto& entry : states->entries()) {
          auto name = escape_name(entry.key);
          if (name != "Off") {
            w.on_state = std::move(name);
            break;
          }
        }
      }
    }
  }
  if (const auto as = widget->get_name("AS")) w.appearance_state = escape_name(*as);

  if (kind == FieldKind::PushButton) {
    const auto mk = resolve_entry(document, *widget, "MK");
    if (const auto* mk_dict = dict_of(*mk)) {
      const auto ca = resolve_entry(document, *mk_dict, "CA");
      if (const auto* s = ca->as_string()) w.caption = cos::decode_text_string(s->bytes);
    }
  }
  w.rotation = widget_rotation(document, *widget);
  if (kind == FieldKind::List) w.list_metrics = list_box_metrics(document, default_appearance, field, *widget);
  if (auto it = page_map.find(widget_id); it != page_map.end()) w.page = it->second;
  return w;
}

void collect_field(const cos::Document& document, cos::ObjectId node, const InheritedAttributes& inherited,
                   const PageMap& page_map, cos::ObjectIdSet& visited, std::vector<FormField>& out, unsigned depth,
                   StreamTextMemo* memo) {
  if (depth > limits::max_field_depth) return;
  if (visited.insert(node)) return;
  const auto object = document.get_object(node.number);
  const auto* dict = dict_of(*object);
  if (!dict) return;

  InheritedAttributes own = inherited;
  if (auto t = detail::text_of(*resolve_entry(document, *dict, "T"))) {
    own.name_prefix = inherited.name_prefix.empty() ? std::move(*t) : inherited.name_prefix + "." + *t;
  }
  if (const auto ft = dict->get_name("FT")) own.field_type = std::string(*ft);
  if (dict->contains_key("Ff")) {
    if (const auto ff = detail::flags_of(*resolve_entry(document, *dict, "Ff"))) own.flags = ff;
  }
  if (const auto* v = dict->get("V")) own.value = *v;
  if (const auto* dv = dict->get("DV")) own.default_value = *dv;
  if (auto da = detail::text_of(*resolve_entry(document, *dict, "DA"))) own.default_appearance = std::move(*da);
  if (const auto q = detail::integer_of(*resolve_entry(document, *dict, "Q"))) own.quadding = q;
  if (const auto max_len = detail::integer_of(*resolve_entry(document, *dict, "MaxLen"))) {
    if (*max_len > 0)
      own.max_length = max_len;
    else
      own.max_length.reset();
  }

  std::vector<cos::ObjectId> kids;
  const auto kids_object = resolve_entry(document, *dict, "Kids");
  if (const auto* array = kids_object->as_array()) {
    for (const auto& item : *array)
      if (const auto id = item.as_reference()) kids.push_back(*id);
  }
  auto has_t = [&](cos::ObjectId id) {
    const auto kid = document.get_object(id.number);
    const auto* kid_dict = dict_of(*kid);
    return kid_dict && kid_dict->contains_key("T");
  };
  if (std::any_of(kids.begin(), kids.end(), has_t)) {
    for (const auto& kid : kids)
      if (has_t(kid)) collect_field(document, kid, own, page_map, visited, out, depth + 1, memo);
    return;
  }

  std::vector<cos::ObjectId> widget_ids;
  if (dict->contains_key("Rect"))
    widget_ids.push_back(node);
  else
    widget_ids = kids;

  const std::uint32_t flags = own.flags.value_or(0);
  const auto kind = own.field_type ? field_kind(*own.field_type, flags) : std::nullopt;

  if (!kind) return;

  cos::Dictionary actions;
  {
    const auto aa = resolve_entry(document, *dict, "AA");
    if (const auto* aa_dict = dict_of(*aa)) {
      actions = aa_dict->clone();
    } else if (widget_ids.size() == 1) {
      const auto widget = document.get_object(widget_ids[0].number);
      if (const auto* widget_dict = dict_of(*widget)) {
        const auto widget_aa = resolve_entry(document, *widget_dict, "AA");
        if (const auto* d = dict_of(*widget_aa)) actions = d->clone();
      }
    }
  }

  FormField field;
  field.name = own.name_prefix;
  field.object_id = node;
  field.kind = *kind;
  field.flags = flags;
  field.events = read_field_events(document, actions, memo);
  if (*kind == FieldKind::PushButton && own.flags) field.button_action = read_button_action(document, *dict, widget_ids, memo);
  if (own.default_appearance) field.default_appearance = *own.default_appearance;
  field.quadding = own.quadding.value_or(0);
  field.max_length = own.max_length;
  field.widgets = widget_records(document, widget_ids, node, page_map, *kind, flags, field.default_appearance, *dict);
  const auto opt = resolve_entry(document, *dict, "Opt");
  if (const auto* items = opt->as_array()) field.options = choice_options(document, *items);
  field.value = value_texts(document, own.value, memo);
  field.default_value = value_texts(document, own.default_value, memo);
  if (const auto* tu = dict->get("TU")) field.tooltip = object_text(document, *tu);
  out.push_back(std::move(field));
}

FormModel build_form_model(const cos::Document& document) {
  FormModel model;
  const auto acroform = acroform_dictionary(document);
  const auto pages = page_ids(document);

  PageMap page_map;
  std::vector<std::vector<cos::ObjectId>> page_annots(pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const auto page = document.get_object(pages[i].number);
    const auto* page_dict = dict_of(*page);
    if (!page_dict || !page_dict->contains_key("Annots")) continue;
    const auto annots = resolve_entry(document, *page_dict, "Annots");
    const auto* array = annots->as_array();
    if (!array) continue;
    for (const auto& item : *array) {
      if (const auto id = item.as_reference()) {
        page_map.try_emplace(*id, i);
        page_annots[i].push_back(*id);
      }
    }
  }

  InheritedAttributes root;
  if (acroform) {
    if (auto da = detail::text_of(*resolve_entry(document, *acroform, "DA"))) root.default_appearance = std::move(*da);
    if (const auto q = detail::integer_of(*resolve_entry(document, *acroform, "Q"))) root.quadding = q;
  }

  StreamTextMemo memo;
  cos::ObjectIdSet visited;
  if (acroform && acroform->contains_key("Fields")) {
    const auto fields = resolve_entry(document, *acroform, "Fields");
    if (const auto* array = fields->as_array()) {
      for (const auto& item : *array)
        if (const auto id = item.as_reference())
          collect_field(document, *id, root, page_map, visited, model.fields, 0, &memo);
    }
  }
  const std::size_t listed = model.fields.size();

  for (const auto& annots : page_annots) {
    for (const auto& id : annots) {
      if (visited.contains(id)) continue;
      const auto object = document.get_object(id.number);
      const auto* dict = dict_of(*object);
      if (!dict) continue;
      const auto* subtype = dict->get("Subtype");
      if (!subtype || !subtype->is_name("Widget")) continue;
      if (!dict->contains_key("FT") && !dict->contains_key("T") && !dict->contains_key("Parent")) continue;
      if (const auto field_root = find_field_root(document, id, visited))
        collect_field(document, *field_root, root, page_map, visited, model.fields, 0, &memo);
    }
  }
  model.unlisted_field_count = model.fields.size() - listed;
  return model;
}

const FormField* find_field(const FormModel& model, std::string_view name) {
  for (const auto& field : model.fields)
    if (field.name == name) return &field;
  return nullptr;
}

namespace {

bool same_calculation(const Calculation& a, const Calculation& b) {
  if (a.value.index() != b.value.index()) return false;
  if (const auto* x = std::get_if<Calculation::Simple>(&a.value)) {
    const auto& y = std::get<Calculation::Simple>(b.value);
    return x->operation == y.operation && x->fields == y.fields;
  }
  if (const auto* x = std::get_if<Calculation::Sfn>(&a.value)) return x->text == std::get<Calculation::Sfn>(b.value).text;
  return true;
}

}  // namespace

std::vector<std::string> changed_calculations(
    const std::vector<FormField>& newer,
    const std::unordered_map<cos::ObjectId, const FormField*, cos::ObjectIdHash>& older) {
  std::vector<std::string> names;
  for (const auto& field : newer) {
    const auto it = older.find(field.object_id);
    if (it == older.end() || !it->second) continue;
    const FormField& old = *it->second;
    if (!same_calculation(field.events.calculate, old.events.calculate) ||
        field.events.calculate_script != old.events.calculate_script)
      names.push_back(field.name);
  }
  return names;
}

}  // namespace quill::forms
