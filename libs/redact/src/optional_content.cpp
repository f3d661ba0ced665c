#include "redact/optional_content.hpp"

#include "redact/limits.hpp"
#include "redact/rewrite.hpp"

namespace quill::redact {
namespace {

// Takes one node off the budget; false when depth or budget are exhausted.
bool take_node(std::uint64_t depth, std::uint64_t& budget) {
  if (depth > limits::expression_depth || budget == 0) return false;
  --budget;
  return true;
}

bool is_operator_array(const cos::Array& array) {
  return array.size() >= 2 && array.size() <= limits::expression_operands + 1 && array.front().is_name();
}

bool first_type_is(const cos::Dictionary& dictionary, std::string_view type) {
  const cos::Object* value = dictionary.get("Type");
  return value != nullptr && value->is_name(type);
}

// A node reached through a reference stays on the path until it is left.
class PathEntry {
 public:
  PathEntry(IdSet& path, cos::ObjectId id) : path_(path), id_(id) { fresh_ = path_.insert(id_).second; }
  ~PathEntry() {
    if (fresh_) path_.erase(id_);
  }
  PathEntry(const PathEntry&) = delete;
  PathEntry& operator=(const PathEntry&) = delete;
  // False when the reference was on the path already: a cycle.
  bool fresh() const { return fresh_; }

 private:
  IdSet& path_;
  cos::ObjectId id_;
  bool fresh_ = false;
};

bool policy_hides(const cos::Dictionary& dictionary, const cos::Document& document,
                  const std::vector<cos::ObjectId>& members, const IdSet& hidden) {
  std::size_t on = 0;
  for (const cos::ObjectId& id : members)
    if (!hidden.contains(id)) ++on;
  const std::size_t off = members.size() - on;
  const cos::Object* policy = dictionary.get("P");
  if (policy == nullptr) return on == 0;
  const cos::ObjectPtr value = document.resolve(*policy);
  if (value->is_name("AnyOn")) return on == 0;
  if (value->is_name("AllOn")) return off > 0;
  if (value->is_name("AnyOff")) return off == 0;
  if (value->is_name("AllOff")) return on > 0;
  return off > 0;
}

}  // namespace

std::vector<cos::ObjectId> array_references(std::span<const cos::Object> items) {
  std::vector<cos::ObjectId> ids;
  for (const cos::Object& item : items)
    if (const auto id = item.as_reference()) ids.push_back(*id);
  return ids;
}

bool optional_content_hidden(RewriteState& state, const cos::Document& document, const cos::Object& oc) {
  if (!state.remove_hidden_content) return false;
  const std::optional<cos::ObjectId> reference = oc.as_reference();
  cos::ObjectPtr loaded;
  if (reference) {
    if (const auto cached = state.membership_cache.find(*reference); cached != state.membership_cache.end())
      return cached->second;
    if (state.hidden_groups.contains(*reference)) {
      state.membership_cache[*reference] = true;
      return true;
    }
    loaded = document.get_object(reference->number);
  } else {
    loaded = std::make_shared<const cos::Object>(oc);
  }
  const cos::Dictionary* dictionary = loaded->dictionary_or_stream_dict();
  if (dictionary == nullptr || !first_type_is(*dictionary, "OCMD")) return false;

  std::vector<cos::ObjectId> members;
  if (const cos::Object* ocgs = dictionary->get("OCGs")) {
    const cos::ObjectPtr resolved = document.resolve(*ocgs);
    if (const cos::Array* array = resolved->as_array())
      members = array_references(*array);
    else if (const auto id = ocgs->as_reference())
      members.push_back(*id);
  }
  auto member_hidden = [&] {
    for (const cos::ObjectId& id : members)
      if (state.hidden_groups.contains(id)) return true;
    return false;
  };

  bool hidden = false;
  const cos::Object* ve = dictionary->get("VE");
  if (ve != nullptr) {
    IdSet path;
    std::uint64_t budget = limits::expression_nodes;
    switch (evaluate_visibility_expression(state, document, *ve, 0, path, budget)) {
      case VisibilityValue::Off:
        hidden = true;
        break;
      case VisibilityValue::On:
        hidden = false;
        break;
      case VisibilityValue::Invalid: {
        IdSet scan_path;
        std::uint64_t scan_budget = limits::expression_nodes;
        hidden = member_hidden() || expression_may_hide(state, document, *ve, 0, scan_path, scan_budget);
        break;
      }
    }
  } else {
    hidden = !members.empty() && policy_hides(*dictionary, document, members, state.hidden_groups);
  }

  if (!hidden) {
    for (const cos::ObjectId& id : members)
      if (state.hidden_groups.contains(id)) state.kept_groups.insert(id);
    if (ve != nullptr) {
      IdSet path;
      std::uint64_t budget = limits::expression_nodes;
      IdSet collected;
      if (collect_expression_groups(document, *ve, state.hidden_groups, 0, path, budget, collected))
        state.kept_groups.insert(collected.begin(), collected.end());
      else
        state.kept_groups.insert(state.hidden_groups.begin(), state.hidden_groups.end());
    }
  }
  if (reference) state.membership_cache[*reference] = hidden;
  return hidden;
}


VisibilityValue evaluate_visibility_expression(const RewriteState& state, const cos::Document& document,
                                               const cos::Object& expression, std::uint64_t depth, IdSet& path,
                                               std::uint64_t& budget) {
  if (!take_node(depth, budget)) return VisibilityValue::Invalid;
  const std::optional<cos::ObjectId> reference = expression.as_reference();
  std::optional<PathEntry> entry;
  cos::ObjectPtr loaded;
  const cos::Object* node = &expression;
  if (reference) {
    entry.emplace(path, *reference);
    if (!entry->fresh()) return VisibilityValue::Invalid;
    loaded = document.get_object(reference->number);
    node = loaded.get();
  }
  if (const cos::Dictionary* dictionary = node->as_dictionary()) {
    if (!reference || !first_type_is(*dictionary, "OCG")) return VisibilityValue::Invalid;
    return state.hidden_groups.contains(*reference) ? VisibilityValue::Off : VisibilityValue::On;
  }
  const cos::Array* array = node->as_array();
  if (array == nullptr || !is_operator_array(*array)) return VisibilityValue::Invalid;
  const cos::Name& op = *array->front().as_name();
  if (op.bytes == "Not") {
    if (array->size() != 2) return VisibilityValue::Invalid;
    switch (evaluate_visibility_expression(state, document, (*array)[1], depth + 1, path, budget)) {
      case VisibilityValue::Off:
        return VisibilityValue::On;
      case VisibilityValue::On:
        return VisibilityValue::Off;
      case VisibilityValue::Invalid:
        return VisibilityValue::Invalid;
    }
  }
  const bool is_or = op.bytes == "Or";
  if (!is_or && op.bytes != "And") return VisibilityValue::Invalid;
  bool any_on = false;
  bool all_on = true;
  for (std::size_t i = 1; i < array->size(); ++i) {
    const VisibilityValue value = evaluate_visibility_expression(state, document, (*array)[i], depth + 1, path, budget);
    if (value == VisibilityValue::Invalid) return VisibilityValue::Invalid;
    any_on = any_on || value == VisibilityValue::On;
    all_on = all_on && value == VisibilityValue::On;
  }
  return (is_or ? any_on : all_on) ? VisibilityValue::On : VisibilityValue::Off;
}

bool expression_may_hide(const RewriteState& state, const cos::Document& document, const cos::Object& expression,
                         std::uint64_t depth, IdSet& path, std::uint64_t& budget) {
  if (!take_node(depth, budget)) return true;
  const std::optional<cos::ObjectId> reference = expression.as_reference();
  std::optional<PathEntry> entry;
  cos::ObjectPtr loaded;
  const cos::Object* node = &expression;
  if (reference) {
    if (state.hidden_groups.contains(*reference)) return true;
    entry.emplace(path, *reference);
    if (!entry->fresh()) return true;
    loaded = document.get_object(reference->number);
    node = loaded.get();
  }
  if (const cos::Array* array = node->as_array()) {
    for (const cos::Object& element : *array)
      if (expression_may_hide(state, document, element, depth + 1, path, budget)) return true;
    return false;
  }
  if (const cos::Dictionary* dictionary = node->as_dictionary())
    return !(reference && first_type_is(*dictionary, "OCG"));
  return false;
}

bool collect_expression_groups(const cos::Document& document, const cos::Object& expression, const IdSet& hidden,
                               std::uint64_t depth, IdSet& path, std::uint64_t& budget, IdSet& collected) {
  if (!take_node(depth, budget)) return false;
  const std::optional<cos::ObjectId> reference = expression.as_reference();
  std::optional<PathEntry> entry;
  cos::ObjectPtr loaded;
  const cos::Object* node = &expression;
  if (reference) {
    entry.emplace(path, *reference);
    if (!entry->fresh()) return false;
    loaded = document.get_object(reference->number);
    node = loaded.get();
  }
  if (const cos::Dictionary* dictionary = node->as_dictionary()) {
    if (!reference || !first_type_is(*dictionary, "OCG")) return false;
    if (hidden.contains(*reference)) collected.insert(*reference);
    return true;
  }
  const cos::Array* array = node->as_array();
  if (array == nullptr || !is_operator_array(*array)) return false;
  const cos::Bytes& op = array->front().as_name()->bytes;
  if (op == "Not") {
    return array->size() == 2 && collect_expression_groups(document, (*array)[1], hidden, depth + 1, path, budget, collected);
  }
  if (op != "Or" && op != "And") return false;
  for (std::size_t i = 1; i < array->size(); ++i)
    if (!collect_expression_groups(document, (*array)[i], hidden, depth + 1, path, budget, collected)) return false;
  return true;
}

}  // namespace quill::redact
