#include "forms/button_action.hpp"

#include <cos/utf8.hpp>

#include "forms/af_calls.hpp"
#include "forms/field_events.hpp"
#include "forms/form_model.hpp"
#include "forms/limits.hpp"
#include "forms/script_helpers.hpp"
#include "forms/unicode.hpp"
#include "read_helpers.hpp"

namespace quill::forms {

using detail::dict_of;
using detail::resolve;
using detail::resolve_entry;

std::pair<bool, std::int64_t> integer_value(const cos::Document& document, const cos::Object& object) {
  if (const auto i = detail::integer_of(*resolve(document, object))) return {true, *i};
  return {false, 0};
}

bool is_false(const cos::Document& document, const cos::Object& object) {
  const auto b = resolve(document, object)->as_bool();
  return b && !*b;
}

std::optional<cos::Object> find_action_entry(const cos::Document& document, const cos::Dictionary& dictionary) {
  if (const auto* a = dictionary.get("A")) return a->clone();
  const auto aa = resolve_entry(document, dictionary, "AA");
  if (const auto* aa_dict = dict_of(*aa))
    if (const auto* u = aa_dict->get("U")) return u->clone();
  return std::nullopt;
}

std::optional<std::string> uri_text(const cos::Document& document, const cos::Dictionary& action) {
  return detail::text_of(*resolve_entry(document, action, "URI"));
}

std::optional<std::string> file_spec_text(const cos::Document& document, const cos::Object& resolved) {
  if (const auto* dict = dict_of(resolved)) return detail::text_of(*resolve_entry(document, *dict, "F"));
  return detail::text_of(resolved);
}

std::optional<std::string> target_field_name(const cos::Document& document, const cos::Object& target) {
  if (auto text = detail::text_of(target)) return text;
  const auto id = target.as_reference();
  if (!id) return std::nullopt;

  std::vector<std::string> names;  // from the referenced object up
  cos::ObjectIdSet visited;
  std::optional<cos::ObjectId> current = *id;
  while (current) {
    if (visited.size() >= limits::max_target_climb || visited.insert(*current)) break;
    const auto object = document.get_object(current->number);
    const auto* dict = dict_of(*object);
    if (!dict) {
      names.clear();
      break;
    }
    if (auto t = detail::text_of(*resolve_entry(document, *dict, "T"))) names.push_back(std::move(*t));
    current = dict->get_reference("Parent");
  }
  if (!names.empty()) {
    std::string joined;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
      if (!joined.empty()) joined += '.';
      joined += *it;
    }
    return joined;
  }
  return detail::text_of(*document.get_object(id->number));
}

ButtonAction recognise_action_script(std::string_view script) {
  const std::string_view trimmed = unicode::trim(script);
  if (trimmed.starts_with("this.print(") || trimmed.starts_with("print(") ||
      trimmed.find(";this.print(") != std::string_view::npos || trimmed.find("; this.print(") != std::string_view::npos)
    return {ButtonAction::Named{"Print"}};

  auto reset = find_call(trimmed, "this.resetForm");
  if (!reset) reset = find_call(trimmed, "resetForm");
  if (reset) {
    ButtonAction::ResetForm action;
    if (!reset->empty()) {
      const auto& first = (*reset)[0];
      if (const auto* list = std::get_if<AfArgument::List>(&first.value))
        action.fields = list_item_texts(list->items);
      else if (const auto* text = std::get_if<AfArgument::Text>(&first.value))
        action.fields.push_back(text->text);
    }
    return {std::move(action)};
  }
  if (const auto alert = find_call(trimmed, "app.alert"); alert && !alert->empty())
    if (auto text = as_text((*alert)[0])) return {ButtonAction::Alert{std::move(*text)}};
  if (const auto launch = find_call(trimmed, "app.launchURL"); launch && !launch->empty())
    if (auto text = as_text((*launch)[0])) return {ButtonAction::Uri{std::move(*text)}};

  std::string compact;
  cos::utf8::for_each_char(trimmed, [&](char32_t c) {
    if (!unicode::is_white_space(c)) cos::utf8::append(compact, c);
  });
  while (!compact.empty() && compact.back() == ';') compact.pop_back();
  if (compact == "event.target.buttonImportIcon()") return {ButtonAction::ImportIcon{}};
  if (compact == "pageNum++" || compact == "this.pageNum++") return {ButtonAction::Named{"NextPage"}};
  if (compact == "pageNum--" || compact == "this.pageNum--") return {ButtonAction::Named{"PrevPage"}};
  if (compact == "this.pageNum=0") return {ButtonAction::Named{"FirstPage"}};
  return {ButtonAction::JavaScript{std::string(trimmed)}};
}

namespace {

ButtonAction action_of(const cos::Document& document, const cos::Dictionary& action, StreamTextMemo* memo) {
  const auto s = action.get_name("S");
  if (!s || s->size() < 3 || s->size() > 11) return {};
  if (*s == "URI") {
    if (auto uri = uri_text(document, action)) return {ButtonAction::Uri{std::move(*uri)}};
    return {};
  }
  if (*s == "Hide") {
    ButtonAction::Hide hide;
    if (const auto* t = action.get("T")) {
      const auto resolved = resolve(document, *t);
      if (const auto* array = resolved->as_array())
        hide.targets = target_field_names(*array, document);
      else if (auto name = target_field_name(document, *t))
        hide.targets.push_back(std::move(*name));
    }
    if (const auto* h = action.get("H")) hide.hide = !is_false(document, *h);
    return {std::move(hide)};
  }
  if (*s == "GoTo") {
    const auto d = resolve_entry(document, action, "D");
    const auto* array = d->as_array();
    if (!array || array->empty()) return {};
    const auto target = (*array)[0].as_reference();
    if (!target) return {};
    const auto pages = page_ids(document);
    for (std::size_t i = 0; i < pages.size(); ++i)
      if (pages[i] == *target) return {ButtonAction::GoToPage{i}};
    return {};
  }
  if (*s == "Named") {
    const auto n = action.get_name("N");
    if (!n) return {};
    return {ButtonAction::Named{cos::utf8::lossy(*n)}};
  }
  if (*s == "ResetForm") {
    ButtonAction::ResetForm reset;
    const auto fields = resolve_entry(document, action, "Fields");
    if (const auto* array = fields->as_array()) reset.fields = names_of_objects(*array, document);
    if (const auto* flags = action.get("Flags")) {
      const auto [valid, value] = integer_value(document, *flags);
      reset.exclude = valid && (value & 1) != 0;
    }
    return {std::move(reset)};
  }
  if (*s == "JavaScript") {
    const auto script = action_script(document, cos::Object(action), memo);
    if (!script) return {};
    return recognise_action_script(*script);
  }
  if (*s == "SubmitForm") {
    const auto f = resolve_entry(document, action, "F");
    return {ButtonAction::SubmitForm{file_spec_text(document, *f).value_or("")}};
  }
  if (*s == "SetOCGState") {
    ButtonAction::SetOcgState state;
    const auto items = resolve_entry(document, action, "State");
    if (const auto* array = items->as_array()) {
      std::optional<OcgChange::Operation> operation;
      const std::size_t n = std::min(array->size(), limits::max_ocg_state_items);
      for (std::size_t i = 0; i < n; ++i) {
        const auto& item = (*array)[i];
        if (const auto* name = item.as_name()) {
          if (name->bytes == "ON")
            operation = OcgChange::Operation::On;
          else if (name->bytes == "OFF")
            operation = OcgChange::Operation::Off;
          else if (name->bytes == "Toggle")
            operation = OcgChange::Operation::Toggle;
          else
            operation.reset();
        } else if (const auto id = item.as_reference(); id && operation) {
          state.changes.push_back({*operation, *id});
        }
      }
    }
    if (const auto* preserve = action.get("PreserveRB")) state.preserve_radio_buttons = !is_false(document, *preserve);
    return {std::move(state)};
  }
  return {};
}

}  // namespace

ButtonAction read_button_action(const cos::Document& document, const cos::Dictionary& field,
                                const std::vector<cos::ObjectId>& widgets, StreamTextMemo* memo) {
  if (const auto* image = field.get("BFXfaImage")) {
    const auto b = resolve(document, *image)->as_bool();
    if (b && *b) return {ButtonAction::ImportIcon{}};
  }
  auto entry = find_action_entry(document, field);
  for (std::size_t i = 0; !entry && i < widgets.size(); ++i) {
    const auto widget = document.get_object(widgets[i].number);
    if (const auto* dict = dict_of(*widget)) entry = find_action_entry(document, *dict);
  }
  if (!entry) return {};
  const auto action = resolve(document, *entry);
  const auto* dict = dict_of(*action);
  if (!dict) return {};
  return action_of(document, *dict, memo);
}

}  // namespace quill::forms
