#pragma once
// A push button's action as the program can carry it out itself.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <cos/document.hpp>

#include "forms/stream_memo.hpp"

namespace quill::forms {

struct OcgChange {
  enum class Operation : std::uint8_t { On, Off, Toggle };
  Operation operation = Operation::On;
  cos::ObjectId group;
  friend bool operator==(const OcgChange&, const OcgChange&) = default;
};

struct ButtonAction {
  struct ResetForm {
    std::vector<std::string> fields;  // empty: every field
    bool exclude = false;             // the list names the fields to keep
  };
  struct Named {
    std::string name;
  };
  struct Uri {
    std::string address;
  };
  struct GoToPage {
    std::uint64_t page = 0;  // zero-based
  };
  struct Hide {
    std::vector<std::string> targets;
    bool hide = true;  // false shows
  };
  struct SetOcgState {
    std::vector<OcgChange> changes;
    bool preserve_radio_buttons = true;
  };
  struct Alert {
    std::string message;
  };
  struct SubmitForm {
    std::string address;
  };
  struct ImportIcon {};
  struct JavaScript {
    std::string script;  // trimmed
  };
  struct None {};
  std::variant<ResetForm, Named, Uri, GoToPage, Hide, SetOcgState, Alert, SubmitForm, ImportIcon, JavaScript, None>
      value = None{};

  bool is_none() const { return std::holds_alternative<None>(value); }
};

// The action of a push button; the widget ids are the field's widget list.
ButtonAction read_button_action(const cos::Document& document, const cos::Dictionary& field,
                                const std::vector<cos::ObjectId>& widgets, StreamTextMemo* memo = nullptr);
// A copy of the dictionary's /A, else of its /AA /U.
std::optional<cos::Object> find_action_entry(const cos::Document& document, const cos::Dictionary& dictionary);
std::optional<std::string> uri_text(const cos::Document& document, const cos::Dictionary& action);
std::optional<std::string> file_spec_text(const cos::Document& document, const cos::Object& resolved);
// A Hide target: a text, or a reference named by the T entries up its
// Parent chain.
std::optional<std::string> target_field_name(const cos::Document& document, const cos::Object& target);
// (valid, value): an Integer, or a whole finite Real converted with saturation.
std::pair<bool, std::int64_t> integer_value(const cos::Document& document, const cos::Object& object);
bool is_false(const cos::Document& document, const cos::Object& object);
// A JavaScript action's script as the simplest action it stands for.
ButtonAction recognise_action_script(std::string_view script);

}  // namespace quill::forms
