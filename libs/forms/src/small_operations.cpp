#include "forms/small_operations.hpp"

#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "forms/script_host.hpp"

namespace quill::forms {

EventOutcome accept_unchanged(EventKind, std::string_view, const FormField&, std::string_view value,
                              const std::vector<FormField>&) {
  EventOutcome outcome;
  outcome.value = std::string(value);
  outcome.accepted = true;
  return outcome;
}

namespace {

bool same_calculation(const Calculation& a, const Calculation& b) {
  if (a.value.index() != b.value.index()) return false;
  if (const auto* s = std::get_if<Calculation::Simple>(&a.value)) {
    const auto& t = std::get<Calculation::Simple>(b.value);
    return s->operation == t.operation && s->fields == t.fields;
  }
  if (const auto* s = std::get_if<Calculation::Sfn>(&a.value)) return s->text == std::get<Calculation::Sfn>(b.value).text;
  return true;
}

bool names_or_lies_below(std::string_view name, std::string_view base) {
  return name == base || (name.size() > base.size() && name.starts_with(base) && name[base.size()] == '.');
}

}  // namespace

std::vector<std::string> changed_calculations(const std::vector<FormField>& first,
                                              const std::vector<FormField>& second) {
  std::unordered_map<cos::ObjectId, const FormField*, cos::ObjectIdHash> index;
  for (const auto& f : first) index.try_emplace(f.object_id, &f);
  std::vector<std::string> names;
  for (const auto& f : second) {
    const auto it = index.find(f.object_id);
    if (it == index.end()) continue;
    const auto& old = *it->second;
    if (!same_calculation(old.events.calculate, f.events.calculate) ||
        old.events.calculate_script != f.events.calculate_script)
      names.push_back(f.name);
  }
  return names;
}

std::optional<std::string> free_name_candidate(const std::vector<FormField>& fields, std::string_view base,
                                               std::uint64_t n) {
  const std::string candidate = fmt::format("{}{}", base, n);
  for (const auto& f : fields)
    if (names_or_lies_below(f.name, candidate)) return std::nullopt;
  return candidate;
}

std::vector<std::string> unique_texts(const std::vector<std::string>& texts) {
  std::unordered_set<std::string> seen;
  std::vector<std::string> out;
  for (const auto& t : texts)
    if (seen.insert(t).second) out.push_back(t);
  return out;
}

std::vector<std::string> group_values(const std::vector<FormField>& fields, std::string_view name) {
  std::vector<std::string> values;
  for (const auto& f : fields)
    if (names_or_lies_below(f.name, name) && !f.value.empty()) values.push_back(f.value.front());
  return values;
}

void finish_subpath(Subpath& subpath, std::vector<Subpath>& collected) {
  const bool trivial =
      subpath.horizontal_segments.empty() && (subpath.irregular || subpath.vertices.size() <= 3);
  if (!trivial) collected.push_back(std::move(subpath));
  subpath = Subpath{};
}

}  // namespace quill::forms
