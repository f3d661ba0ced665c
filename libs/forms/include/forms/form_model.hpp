#pragma once
// The read-only picture of a document's interactive form. A model is built
// afresh from the document whenever an operation needs the form's current
// state, used once and dropped; nothing writes it back. It holds no
// reference into the document: its ids and positions stay valid only while
// the document is unchanged.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <cos/document.hpp>
#include <cos/object_id_set.hpp>

#include "forms/button_action.hpp"
#include "forms/field_events.hpp"
#include "forms/stream_memo.hpp"
#include "forms/widget_geometry.hpp"

namespace quill::forms {

enum class FieldKind : std::uint8_t { Text, CheckBox, Radio, PushButton, Combo, List, Signature };

// Field flags (bit 1 is the value 1).
namespace field_flags {
inline constexpr std::uint32_t read_only = 1u << 0;
inline constexpr std::uint32_t required = 1u << 1;
inline constexpr std::uint32_t no_export = 1u << 2;
inline constexpr std::uint32_t multiline = 1u << 12;
inline constexpr std::uint32_t password = 1u << 13;
inline constexpr std::uint32_t no_toggle_to_off = 1u << 14;
inline constexpr std::uint32_t radio = 1u << 15;
inline constexpr std::uint32_t push_button = 1u << 16;
inline constexpr std::uint32_t combo = 1u << 17;
inline constexpr std::uint32_t edit = 1u << 18;
inline constexpr std::uint32_t sort = 1u << 19;
inline constexpr std::uint32_t file_select = 1u << 20;
inline constexpr std::uint32_t multi_select = 1u << 21;
inline constexpr std::uint32_t do_not_spell_check = 1u << 22;
inline constexpr std::uint32_t do_not_scroll = 1u << 23;
inline constexpr std::uint32_t comb = 1u << 24;
inline constexpr std::uint32_t radios_in_unison = 1u << 25;
inline constexpr std::uint32_t commit_on_sel_change = 1u << 26;
}  // namespace field_flags

inline constexpr const char* default_da_text = "/Helv 0 Tf 0 g";

struct FieldOption {
  std::string export_value;  // stored in V when chosen
  std::string display_text;
  friend bool operator==(const FieldOption&, const FieldOption&) = default;
};
using ChoiceOption = FieldOption;

struct FormWidget {
  cos::ObjectId object_id;  // the field dictionary itself for a merged field and widget
  std::optional<std::size_t> page;  // first page whose /Annots lists it
  std::array<double, 4> rect{};     // x0, y0, x1, y1 normalised; zero when unreadable
  std::optional<std::size_t> tab_index;
  std::optional<std::string> on_state;          // check boxes and radios
  std::optional<std::string> appearance_state;  // direct /AS, escaped
  std::optional<std::string> caption;           // push buttons: /MK /CA
  unsigned rotation = 0;
  std::optional<ListBoxMetrics> list_metrics;  // list boxes
  bool locked = false;
  bool hidden = false;
  bool read_only = false;
};

struct FormField {
  std::string name;  // full name
  cos::ObjectId object_id;
  FieldKind kind = FieldKind::Text;
  std::uint32_t flags = 0;
  std::vector<std::string> value;
  std::vector<std::string> default_value;
  std::vector<FieldOption> options;
  std::string default_appearance = default_da_text;
  std::int64_t quadding = 0;
  std::optional<std::int64_t> max_length;  // only when > 0
  std::optional<std::string> tooltip;
  std::vector<FormWidget> widgets;
  FieldEvents events;
  ButtonAction button_action;  // push buttons only
};

struct FormModel {
  std::vector<FormField> fields;  // discovery order; other code indexes by position
  std::size_t unlisted_field_count = 0;
};

using Field = FormField;
using Widget = FormWidget;

// What a field-tree node hands its kids.
struct InheritedAttributes {
  std::string name_prefix;
  std::optional<std::string> field_type;
  std::optional<std::uint32_t> flags;
  std::optional<cos::Object> value;  // unresolved
  std::optional<cos::Object> default_value;
  std::optional<std::string> default_appearance;
  std::optional<std::int64_t> quadding;
  std::optional<std::int64_t> max_length;
};

using PageMap = std::unordered_map<cos::ObjectId, std::size_t, cos::ObjectIdHash>;

// Never fails: a document without a form gives an empty model.
FormModel build_form_model(const cos::Document& document);

// A copy of the AcroForm dictionary, or none.
std::optional<cos::Dictionary> acroform_dictionary(const cos::Document& document);
// The page objects in document order.
std::vector<cos::ObjectId> page_ids(const cos::Document& document);

// The root of the field tree a widget belongs to, unless that tree was walked.
std::optional<cos::ObjectId> find_field_root(const cos::Document& document, cos::ObjectId widget,
                                             const cos::ObjectIdSet& visited);
// Visits one field-tree node, appending terminal fields to `out`.
void collect_field(const cos::Document& document, cos::ObjectId node, const InheritedAttributes& inherited,
                   const PageMap& page_map, cos::ObjectIdSet& visited, std::vector<FormField>& out, unsigned depth,
                   StreamTextMemo* memo = nullptr);

// The widget record, or none when the object is not a dictionary.
std::optional<FormWidget> read_widget(const cos::Document& document, cos::ObjectId widget, FieldKind kind,
                                      std::uint32_t field_flags, cos::ObjectId field_id,
                                      std::string_view default_appearance, const cos::Dictionary& field,
                                      const PageMap& page_map);
// One record per widget reference that is a dictionary, in order.
std::vector<FormWidget> widget_records(const cos::Document& document, const std::vector<cos::ObjectId>& widgets,
                                       cos::ObjectId field_id, const PageMap& page_map, FieldKind kind,
                                       std::uint32_t field_flags, std::string_view default_appearance,
                                       const cos::Dictionary& field);
// The options of an /Opt array; unusable items are left out.
std::vector<FieldOption> choice_options(const cos::Document& document, const cos::Array& items);
std::optional<FieldOption> read_option(const cos::Document& document, const cos::Object& item);
// The leaves of a tree of /Kids arrays below `roots`, depth first; a node
// met again is skipped, a /Type /Page node is a leaf even with /Kids, and the
// walk ends once the visited set holds more than 999,999 objects.
std::vector<cos::ObjectId> tree_leaves(const cos::Document& document, const cos::Array& roots,
                                       cos::ObjectIdSet& visited);
// The full names of the fields of `newer` whose built-in calculation or
// calculate script differs from the field with the same object id in the
// older model; fields the older model lacks are left out.
std::vector<std::string> changed_calculations(
    const std::vector<FormField>& newer,
    const std::unordered_map<cos::ObjectId, const FormField*, cos::ObjectIdHash>& older);
// V or DV as texts ("Off" and "" give none).
std::vector<std::string> value_texts(const cos::Document& document, const std::optional<cos::Object>& value,
                                     StreamTextMemo* memo = nullptr);
// The text of a String (decoded) or Name (escaped), after resolving.
std::optional<std::string> object_text(const cos::Document& document, const cos::Object& object);

// The kind from FT and the flags; none for a missing or unknown FT.
std::optional<FieldKind> field_kind(std::string_view field_type, std::uint32_t flags);

// The first field with that full name.
const FormField* find_field(const FormModel& model, std::string_view name);

}  // namespace quill::forms
