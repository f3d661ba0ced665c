#include "forms/field_writers.hpp"

#include <algorithm>

#include <cos/text_string.hpp>

#include "forms/names.hpp"
#include "forms/unicode.hpp"

namespace quill::forms {

namespace {

cos::ObjectId number_only(std::uint32_t number) { return {number, 0}; }

cos::Object literal(std::string_view bytes) { return cos::Object::new_string(bytes); }

cos::Object real_array(std::initializer_list<double> values) {
  cos::Array array;
  for (double v : values) array.emplace_back(v);
  return cos::Object(std::move(array));
}

double clamp(double v, double lo, double hi) {
  if (!(v >= lo)) return lo;  // NaN too
  return v > hi ? hi : v;
}

}  // namespace

WriteResult set_co_entry(cos::Document& document, cos::ObjectId acroform, std::vector<cos::Object> items) {
  return change_dictionary(document, acroform, [&](cos::Dictionary& d) { d.set("CO", cos::Object(std::move(items))); });
}

WriteResult set_catalog_acroform(cos::Document& document, cos::ObjectId catalog, cos::Dictionary acroform) {
  return change_dictionary(document, catalog,
                           [&](cos::Dictionary& d) { d.set("AcroForm", cos::Object(std::move(acroform))); });
}

WriteResult set_text_value(cos::Document& document, cos::ObjectId field, std::string_view text) {
  return change_dictionary(document, field, [&](cos::Dictionary& d) {
    if (text.empty())
      d.remove("V");
    else
      d.set("V", cos::text_string_object(text));
    d.remove("RV");
  });
}

WriteResult set_page_annots(cos::Document& document, cos::ObjectId page, std::vector<cos::Object> items) {
  return change_dictionary(document, page, [&](cos::Dictionary& d) { d.set("Annots", cos::Object(std::move(items))); });
}

WriteResult remove_page_tabs(cos::Document& document, cos::ObjectId page) {
  return change_dictionary(document, page, [&](cos::Dictionary& d) { d.remove("Tabs"); });
}

WriteResult replace_in_page_annots(cos::Document& document, cos::ObjectId page, std::vector<cos::Object> items,
                                   cos::ObjectId old_id, cos::ObjectId new_id) {
  for (auto& item : items)
    if (item.as_reference() == old_id) item = cos::Object(new_id);
  return set_page_annots(document, page, std::move(items));
}

WriteResult set_parent(cos::Document& document, std::uint32_t number, cos::ObjectId parent) {
  return change_dictionary(document, number_only(number), [&](cos::Dictionary& d) { d.set("Parent", cos::Object(parent)); });
}

WriteResult append_kid(cos::Document& document, cos::ObjectId field, std::uint32_t kid) {
  const cos::Object reference = cos::Object::reference(kid, 0);
  // An indirect /Kids array: the kid goes into that array object, so that
  // the kids it lists stay attached.
  {
    const auto current = document.get_object(field.number);
    const auto* dict = current->dictionary_or_stream_dict();
    const auto* kids = dict ? dict->get("Kids") : nullptr;
    if (kids && kids->is_reference()) {
      const auto target = *kids->as_reference();
      const auto array = document.get_object(target.number);
      if (const auto* items = array->as_array()) {
        cos::Array appended = *items;
        appended.push_back(reference);
        // The field itself is stored back too, as every writer does.
        auto stored = change_dictionary(document, field, [](cos::Dictionary&) {});
        if (!stored) return stored;
        document.set_object(target.number, target.generation, cos::Object(std::move(appended)));
        return {};
      }
    }
  }
  return change_dictionary(document, field, [&](cos::Dictionary& d) {
    cos::Array kids;
    if (const auto* existing = d.get("Kids"); existing && existing->as_array()) kids = *existing->as_array();
    kids.push_back(reference);
    d.set("Kids", cos::Object(std::move(kids)));
  });
}

WriteResult set_appearances(cos::Document& document, std::uint32_t number, cos::Dictionary appearances) {
  return change_dictionary(document, number_only(number),
                           [&](cos::Dictionary& d) { d.set("AP", cos::Object(std::move(appearances))); });
}

WriteResult set_partial_name(cos::Document& document, std::uint32_t number, std::string_view text) {
  return change_dictionary(document, number_only(number), [&](cos::Dictionary& d) { d.set("T", cos::text_string_object(text)); });
}

WriteResult rename_field(cos::Document& document, cos::ObjectId field, std::string_view text) {
  return change_dictionary(document, field, [&](cos::Dictionary& d) { d.set("T", cos::text_string_object(text)); });
}

WriteResult set_widget_characteristics(cos::Document& document, cos::ObjectId widget, cos::Dictionary mk) {
  return change_dictionary(document, widget, [&](cos::Dictionary& d) { d.set("MK", cos::Object(std::move(mk))); });
}

WriteResult update_widget_characteristics(cos::Document& document, cos::ObjectId widget, cos::Dictionary mk) {
  return change_dictionary(document, widget, [&](cos::Dictionary& d) {
    if (mk.empty())
      d.remove("MK");
    else
      d.set("MK", cos::Object(std::move(mk)));
  });
}

WriteResult set_additional_actions(cos::Document& document, cos::ObjectId target, cos::Dictionary actions) {
  return change_dictionary(document, target, [&](cos::Dictionary& d) {
    if (actions.empty())
      d.remove("AA");
    else
      d.set("AA", cos::Object(std::move(actions)));
  });
}

WriteResult set_default_appearance(cos::Document& document, cos::ObjectId target, std::string_view bytes) {
  return change_dictionary(document, target, [&](cos::Dictionary& d) { d.set("DA", literal(bytes)); });
}

WriteResult replace_default_appearance(cos::Document& document, cos::ObjectId target, std::string_view bytes) {
  return change_dictionary(document, target, [&](cos::Dictionary& d) {
    if (d.contains_key("DA")) d.set("DA", literal(bytes));
  });
}

WriteResult set_widget_rect(cos::Document& document, cos::ObjectId widget, double x0, double y0, double x1,
                            double y1) {
  return change_dictionary(document, widget, [&](cos::Dictionary& d) { d.set("Rect", real_array({x0, y0, x1, y1})); });
}

namespace {

// Lower-cased texts compared byte by byte, a prefix first.
bool display_less(const std::string& a, const std::string& b) { return a < b; }

}  // namespace

WriteResult write_field_properties(cos::Document& document, cos::ObjectId field, FieldPropertyWrite request) {
  const auto& changes = request.changes;
  return change_dictionary(document, field, [&](cos::Dictionary& d) {
    d.set("Ff", cos::Object(static_cast<std::int64_t>(request.flags)));
    if (changes.tooltip) {
      if (changes.tooltip->empty())
        d.remove("TU");
      else
        d.set("TU", cos::text_string_object(*changes.tooltip));
    }
    if (changes.character_limit.kind == CharacterLimitChange::Kind::Remove)
      d.remove("MaxLen");
    else if (changes.character_limit.kind == CharacterLimitChange::Kind::Set)
      d.set("MaxLen", cos::Object(changes.character_limit.value));
    if (changes.option_texts) {
      cos::Array opt;
      for (const auto& text : *changes.option_texts) opt.push_back(cos::text_string_object(text));
      d.set("Opt", cos::Object(std::move(opt)));
    }
    if ((request.flags & field_flags::sort) && (request.kind == FieldKind::Combo || request.kind == FieldKind::List)) {
      std::vector<FieldOption> options;
      if (changes.option_texts) {
        for (const auto& text : *changes.option_texts) options.push_back({text, text});
      } else {
        options = request.options;
      }
      std::vector<std::pair<std::string, FieldOption>> keyed;
      keyed.reserve(options.size());
      for (auto& option : options) keyed.emplace_back(unicode::to_lower(option.display_text), std::move(option));
      std::stable_sort(keyed.begin(), keyed.end(),
                       [](const auto& a, const auto& b) { return display_less(a.first, b.first); });
      cos::Array opt;
      for (const auto& [key, option] : keyed) {
        if (option.export_value == option.display_text)
          opt.push_back(cos::text_string_object(option.display_text));
        else
          opt.push_back(cos::Object(cos::Array{cos::text_string_object(option.export_value),
                                               cos::text_string_object(option.display_text)}));
      }
      d.set("Opt", cos::Object(std::move(opt)));
    }
    if (changes.alignment) d.set("Q", cos::Object(*changes.alignment));
    if (changes.default_value.kind == DefaultValueChange::Kind::Remove) {
      d.remove("DV");
    } else if (changes.default_value.kind == DefaultValueChange::Kind::Set) {
      if (request.kind == FieldKind::CheckBox || request.kind == FieldKind::Radio)
        d.set("DV", cos::Object::new_name(unescape_name(changes.default_value.text)));
      else
        d.set("DV", cos::text_string_object(changes.default_value.text));
    }
    const bool look_changes_text =
        changes.look_changes && (changes.look_changes->font_index || changes.look_changes->text_colour);
    if (changes.font_size || changes.look || look_changes_text) d.set("DA", literal(request.default_appearance));
  });
}

WriteResult write_widget_style(cos::Document& document, cos::ObjectId widget, cos::Dictionary mk,
                               const WidgetStyle& style) {
  auto colour = [](const Rgb& c) {
    return real_array({clamp(c[0], 0, 1), clamp(c[1], 0, 1), clamp(c[2], 0, 1)});
  };
  if (style.border_colour)
    mk.set("BC", colour(*style.border_colour));
  else
    mk.remove("BC");
  if (style.fill_colour)
    mk.set("BG", colour(*style.fill_colour));
  else
    mk.remove("BG");
  static constexpr const char* style_names[] = {"S", "D", "B", "I", "U"};
  cos::Dictionary bs;
  bs.set("W", cos::Object(clamp(style.border_width, 0, 12)));
  bs.set("S", cos::Object::new_name(style_names[style.border_style < 5 ? style.border_style : 0]));
  if (style.border_style == 1) bs.set("D", cos::Object(cos::Array{cos::Object(3)}));
  return change_dictionary(document, widget, [&](cos::Dictionary& d) {
    d.set("MK", cos::Object(std::move(mk)));
    d.set("BS", cos::Object(std::move(bs)));
  });
}

std::vector<cos::Object> reorder_annots(std::vector<cos::Object> items, const ObjectIdSetOfWidgets& reordered,
                                        const std::vector<cos::ObjectId>& new_order) {
  std::size_t next = 0;
  for (auto& item : items) {
    const auto id = item.as_reference();
    if (!id || !reordered.contains(*id)) continue;
    if (next >= new_order.size()) continue;
    item = cos::Object(new_order[next++]);
  }
  return items;
}

}  // namespace quill::forms
