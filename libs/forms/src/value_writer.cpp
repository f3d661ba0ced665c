#include "forms/value_writer.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include <cos/text_string.hpp>

#include "forms/appearance_refresh.hpp"
#include "forms/check_appearance.hpp"
#include "forms/commit_scripts.hpp"
#include "forms/entry_checks.hpp"
#include "forms/field_writers.hpp"
#include "forms/names.hpp"
#include "forms/unicode.hpp"

namespace quill::forms {

namespace {

constexpr std::string_view default_on_state = "Yes";

Error refusal(std::string text) { return Error::other(std::move(text)); }

std::string join(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ", ";
    out += items[i];
  }
  return out;
}

// Loads the object, changes a copy of its dictionary and stores it back.
template <class Change>
std::expected<void, Error> store_changed(cos::Document& document, cos::ObjectId id, Change&& change) {
  return change_dictionary(document, id, std::forward<Change>(change));
}

std::expected<void, Error> write_text(cos::Document& document, const FormField& field, const FieldValue& value,
                                      ScriptContext& context, ScriptHost& host) {
  const auto* text = std::get_if<FieldValue::Text>(&value.value);
  if (!text)
    return std::unexpected(refusal(fmt::format("{} is a {} field and can't take {}", quoted(field.name),
                                               kind_name(field.kind), debug_text(value))));
  if (field.max_length && unicode::code_point_count(text->text) > static_cast<std::uint64_t>(*field.max_length))
    return std::unexpected(refusal(fmt::format("{} takes at most {} characters", quoted(field.name), *field.max_length)));
  auto checked = check_format(field.events.format, field.name, text->text);
  if (const auto* m = std::get_if<RefusalMessage>(&checked)) return std::unexpected(refusal(m->message));
  std::string stored = std::move(std::get<AcceptedText>(checked).text);
  if (auto message = check_range(field.events.validate, stored)) return std::unexpected(refusal(std::move(*message)));
  auto committed = run_commit_scripts(document, field, stored, context, host);
  if (!committed) return std::unexpected(committed.error());
  stored = std::move(*committed);
  if (auto written = set_text_value(document, field.object_id, stored); !written) return written;
  return refresh_field_appearances(document, field, {stored}, context, host);
}

std::expected<void, Error> write_check_box(cos::Document& document, const FormField& field, const FieldValue& value) {
  std::string on_state(default_on_state);
  for (const auto& w : field.widgets) {
    if (w.on_state) {
      on_state = *w.on_state;
      break;
    }
  }
  const auto not_a_switch = [&] {
    return std::unexpected(refusal(fmt::format("{} is a check box: use true or false", quoted(field.name))));
  };
  bool on = false;
  std::optional<std::string> text;
  if (const auto* c = std::get_if<FieldValue::Check>(&value.value)) {
    on = c->on;
  } else if (const auto* r = std::get_if<FieldValue::Radio>(&value.value)) {
    text = r->option;
  } else if (const auto* t = std::get_if<FieldValue::Text>(&value.value)) {
    text = t->text;
  } else {
    return not_a_switch();
  }
  if (text) {
    const std::string trimmed(unicode::trim(*text));
    if (trimmed == on_state || find_state_name(field, trimmed)) {
      on = true;
    } else {
      const std::string lower = unicode::to_lower(trimmed);
      static constexpr std::string_view on_words[] = {"1", "x", "on", "yes", "true", "checked"};
      static constexpr std::string_view off_words[] = {"0", "no", "off", "false", "unchecked"};
      if (std::find(std::begin(on_words), std::end(on_words), lower) != std::end(on_words))
        on = true;
      else if (trimmed.empty() || std::find(std::begin(off_words), std::end(off_words), lower) != std::end(off_words))
        on = false;
      else
        return not_a_switch();
    }
  }
  return write_check_state(document, field, on ? std::optional(on_state) : std::nullopt);
}

std::expected<void, Error> write_radio(cos::Document& document, const FormField& field, const FieldValue& value) {
  std::optional<std::string> text;
  bool clear = false;
  if (const auto* c = std::get_if<FieldValue::Check>(&value.value)) {
    if (c->on)
      return std::unexpected(
          refusal(fmt::format("{} is a radio group: choose one of its options", quoted(field.name))));
    clear = true;
  } else if (const auto* r = std::get_if<FieldValue::Radio>(&value.value)) {
    if (r->option)
      text = r->option;
    else
      clear = true;
  } else if (const auto* t = std::get_if<FieldValue::Text>(&value.value)) {
    if (t->text.empty())
      clear = true;
    else
      text = t->text;
  } else {
    return std::unexpected(refusal(fmt::format("{} is a radio group: choose one of its options", quoted(field.name))));
  }
  if (clear) {
    if ((field.flags & field_flags::no_toggle_to_off) && !field.value.empty())
      return std::unexpected(refusal(fmt::format("{} must keep one option selected", quoted(field.name))));
    return write_check_state(document, field, std::nullopt);
  }
  const std::string option = find_state_name(field, *text).value_or(*text);
  for (const auto& w : field.widgets)
    if (w.on_state == option) return write_check_state(document, field, option);
  std::vector<std::string> names;
  const bool by_position = field.options.size() == field.widgets.size();
  for (std::size_t i = 0; i < field.widgets.size(); ++i) {
    if (!field.widgets[i].on_state) continue;
    names.push_back(by_position ? field.options[i].export_value : *field.widgets[i].on_state);
  }
  return std::unexpected(
      refusal(fmt::format("{} has no option {} (options: {})", quoted(field.name), quoted(*text), join(names))));
}

std::expected<void, Error> write_choice(cos::Document& document, const FormField& field, const FieldValue& value,
                                        ScriptContext& context, ScriptHost& host) {
  std::vector<std::string> requested;
  if (const auto* t = std::get_if<FieldValue::Text>(&value.value)) {
    if (!t->text.empty()) requested.push_back(t->text);
  } else if (const auto* c = std::get_if<FieldValue::Choice>(&value.value)) {
    const bool multi = field.kind == FieldKind::List && (field.flags & field_flags::multi_select);
    if (c->items.size() >= 2 && !multi)
      return std::unexpected(refusal(fmt::format("{} takes a single value", quoted(field.name))));
    requested = c->items;
  } else {
    return std::unexpected(refusal(fmt::format("{} is a {} field and can't take {}", quoted(field.name),
                                               kind_name(field.kind), debug_text(value))));
  }
  const bool keep_unknown =
      field.options.empty() || (field.kind == FieldKind::Combo && (field.flags & field_flags::edit));
  std::vector<std::string> resolved;
  for (const auto& text : requested) {
    const auto it = std::find_if(field.options.begin(), field.options.end(), [&](const FieldOption& o) {
      return o.export_value == text || o.display_text == text;
    });
    if (it != field.options.end()) {
      resolved.push_back(it->export_value);
    } else if (keep_unknown) {
      resolved.push_back(text);
    } else {
      std::vector<std::string> shown;
      for (const auto& o : field.options) shown.push_back(o.display_text);
      return std::unexpected(
          refusal(fmt::format("{} has no option {} (options: {})", quoted(field.name), quoted(text), join(shown))));
    }
  }
  std::vector<std::size_t> indices;
  for (const auto& text : resolved) {
    const auto it = std::find_if(field.options.begin(), field.options.end(),
                                 [&](const FieldOption& o) { return o.export_value == text; });
    if (it != field.options.end()) indices.push_back(static_cast<std::size_t>(it - field.options.begin()));
  }
  std::sort(indices.begin(), indices.end());

  std::optional<std::uint64_t> new_top;
  if (field.kind == FieldKind::List && !field.widgets.empty() && field.widgets.front().list_metrics) {
    const auto [current, next] = list_top_index(field.widgets.front(), indices, field, *field.widgets.front().list_metrics);
    if (next != current) new_top = next;
  }
  auto stored = store_changed(document, field.object_id, [&](cos::Dictionary& d) {
    if (resolved.empty()) {
      d.remove("V");
    } else if (resolved.size() == 1) {
      d.set("V", cos::text_string_object(resolved.front()));
    } else {
      cos::Array array;
      for (const auto& t : resolved) array.push_back(cos::text_string_object(t));
      d.set("V", cos::Object(std::move(array)));
    }
    if (indices.empty()) {
      d.remove("I");
    } else {
      cos::Array array;
      for (auto i : indices) array.emplace_back(static_cast<std::int64_t>(i));
      d.set("I", cos::Object(std::move(array)));
    }
    if (new_top) d.set("TI", cos::Object(static_cast<std::int64_t>(*new_top)));
  });
  if (!stored) return stored;
  if (new_top) {
    for (const auto& w : field.widgets) {
      if (w.object_id == field.object_id) continue;
      const auto object = document.get_object(w.object_id.number);
      const auto* dict = object->dictionary_or_stream_dict();
      if (!dict) return std::unexpected(Error::cos(cos::Error::not_a_dictionary(w.object_id)));
      if (!dict->contains_key("TI")) continue;
      auto r = store_changed(document, w.object_id,
                             [&](cos::Dictionary& d) { d.set("TI", cos::Object(static_cast<std::int64_t>(*new_top))); });
      if (!r) return r;
    }
  }
  return refresh_field_appearances(document, field, resolved, context, host);
}

}  // namespace

std::string_view kind_name(FieldKind kind) {
  switch (kind) {
    case FieldKind::Text: return "Text";
    case FieldKind::CheckBox: return "CheckBox";
    case FieldKind::Radio: return "Radio";
    case FieldKind::PushButton: return "PushButton";
    case FieldKind::Combo: return "Combo";
    case FieldKind::List: return "List";
    case FieldKind::Signature: return "Signature";
  }
  return "Text";
}

std::optional<std::string> find_state_name(const FormField& field, std::string_view text) {
  for (const auto& w : field.widgets)
    if (w.on_state == text) return w.on_state;
  if ((field.kind == FieldKind::CheckBox || field.kind == FieldKind::Radio) &&
      field.options.size() == field.widgets.size()) {
    for (std::size_t i = 0; i < field.widgets.size(); ++i)
      if (field.widgets[i].on_state && field.options[i].export_value == text) return field.widgets[i].on_state;
  }
  return std::nullopt;
}

std::pair<std::uint64_t, std::uint64_t> list_top_index(const FormWidget& widget, const std::vector<std::size_t>& selected,
                                                       const FormField& field, const ListLayout& layout) {
  const double height = (widget.rotation == 90 || widget.rotation == 270) ? widget.rect[2] - widget.rect[0]
                                                                            : widget.rect[3] - widget.rect[1];
  std::uint64_t rows = 1;
  if (std::isfinite(height) && layout.line_height > 0) {
    const double f = std::floor((height - layout.margin) / layout.line_height);
    if (f >= 1) rows = f > 10000 ? 10000 : static_cast<std::uint64_t>(f);
  }
  const std::uint64_t current = layout.top_index;
  std::uint64_t next = current;
  if (!selected.empty()) {
    const auto [lo_it, hi_it] = std::minmax_element(selected.begin(), selected.end());
    const std::uint64_t lo = *lo_it, hi = *hi_it;
    const std::uint64_t bottom = current > UINT64_MAX - rows ? UINT64_MAX : current + rows;
    if (lo < current)
      next = lo;
    else if (hi < bottom)
      next = current;
    else if (hi - lo >= rows)
      next = lo;
    else
      next = hi + 1 >= rows ? hi + 1 - rows : 0;
  }
  const std::uint64_t count = field.options.size();
  const std::uint64_t limit = count > rows ? count - rows : 0;
  return {current, std::min(next, limit)};
}

std::expected<void, Error> write_check_state(cos::Document& document, const FormField& field,
                                             const std::optional<std::string>& state) {
  const std::string field_state = state ? unescape_name(*state) : std::string("Off");
  auto stored = change_dictionary(document, field.object_id,
                                  [&](cos::Dictionary& d) { d.set("V", cos::Object::new_name(field_state)); });
  if (!stored) return stored;
  for (const auto& w : field.widgets) {
    const std::string fallback = state ? *state : std::string(default_on_state);
    // A widget with no on state of its own takes the given one, so that V
    // and AS agree and the box shows set.
    const std::string widget_on = w.on_state.value_or(fallback);
    const bool is_on = state && widget_on == *state;
    std::optional<cos::Dictionary> new_ap;
    {
      const auto object = document.get_object(w.object_id.number);
      const auto* d = object->dictionary_or_stream_dict();
      if (d && !d->contains_key("AP")) new_ap = check_appearance(document, w, field.kind, widget_on);
    }
    auto r = change_dictionary(document, w.object_id, [&](cos::Dictionary& d) {
      if (new_ap) d.set("AP", cos::Object(std::move(*new_ap)));
      d.set("AS", cos::Object::new_name(is_on ? unescape_name(widget_on) : std::string("Off")));
    });
    if (!r) return r;
  }
  return {};
}

std::expected<void, Error> write_field_value(cos::Document& document, const FormField& field, const FieldValue& value,
                                             ScriptContext& context, ScriptHost& host) {
  switch (field.kind) {
    case FieldKind::Text: return write_text(document, field, value, context, host);
    case FieldKind::CheckBox: return write_check_box(document, field, value);
    case FieldKind::Radio: return write_radio(document, field, value);
    case FieldKind::PushButton:
      return std::unexpected(refusal(fmt::format("{} is a button; it has no value", quoted(field.name))));
    case FieldKind::Signature:
      return std::unexpected(refusal(
          fmt::format("{} is a signature field; sign it with Fill & Sign or a digital ID", quoted(field.name))));
    case FieldKind::Combo:
    case FieldKind::List: return write_choice(document, field, value, context, host);
  }
  return {};
}

}  // namespace quill::forms
