// One step of collecting the named children of a structure node: the child
// is inspected one level deeper than its parent; the first failure ends the
// collection and becomes its result.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quill::render {

// The state of one collection: the failure that ended it, if any.
template <class Failure>
struct NamedChildCollection {
  std::optional<Failure> failure;
};

template <class Result>
struct NamedChild {
  std::string name;
  Result result;
};

// inspect(child, depth) gives std::expected<Result, Failure>. On success the
// child's item; on failure nothing, with the failure stored in the collection
// (replacing one stored earlier).
template <class Result, class Failure, class Child, class Inspect>
std::optional<NamedChild<Result>> visit_named_child(NamedChildCollection<Failure>& collection, std::string_view name,
                                                    const Child& child, int parent_depth, Inspect&& inspect) {
  std::string copied(name);
  std::expected<Result, Failure> outcome = inspect(child, parent_depth + 1);
  if (!outcome) {
    collection.failure = std::move(outcome.error());
    return std::nullopt;
  }
  return NamedChild<Result>{std::move(copied), std::move(*outcome)};
}

}  // namespace quill::render
