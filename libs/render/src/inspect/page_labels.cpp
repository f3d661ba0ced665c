#include "render/page_labels.hpp"

#include <expected>
#include <map>
#include <unordered_set>

#include <fmt/format.h>

#include <cos/page_label_numerals.hpp>

#include "render/inspection_values.hpp"
#include "render/limits.hpp"
#include "text/text_trim.hpp"

namespace quill::render {
namespace {

constexpr const char* reference_failure = "a number tree reference is missing or cyclic";
constexpr const char* too_many_entries = "the number tree has too many entries";
constexpr const char* too_deep = "the number tree is too deep";

using Failure = std::unexpected<std::string>;

struct Range {
  std::string prefix;
  std::int64_t start = 1;
  std::optional<std::string> style;
};

// Notices collected while the section runs; each text once.
struct Notices {
  std::vector<std::string> list;
  std::unordered_set<std::string> seen;
  void add(std::string text) {
    if (seen.insert(text).second) list.push_back(std::move(text));
  }
};

std::expected<const cos::Object*, std::string> resolve(const ObjectSource& source, const cos::Object& value) {
  auto reached = source.dereference(value);
  if (!reached) return Failure(reference_failure);
  return reached->object;
}

// The number tree's ranges: start page -> label dictionary.
std::expected<std::map<std::uint64_t, const cos::Dictionary*>, std::string> walk_tree(
    const ObjectSource& source, const cos::Dictionary& root, Notices& notices) {
  std::map<std::uint64_t, const cos::Dictionary*> ranges;
  std::vector<std::pair<const cos::Dictionary*, std::uint32_t>> stack{{&root, 0}};
  std::unordered_set<const cos::Dictionary*> visited;
  std::uint64_t budget = page_label_budget;
  while (!stack.empty()) {
    const auto [node, depth] = stack.back();
    stack.pop_back();
    if (budget == 0) return Failure(too_many_entries);
    if (depth > max_page_label_depth) return Failure(too_deep);
    if (!visited.insert(node).second) return Failure("the number tree repeats a node or contains a cycle");
    --budget;

    if (const cos::Object* nums_entry = node->get("Nums")) {
      auto nums = resolve(source, *nums_entry);
      if (!nums) return Failure(nums.error());
      if (const cos::Array* array = (*nums)->as_array()) {
        const std::uint64_t pairs = (array->size() + 1) / 2;
        if (budget < pairs) return Failure(too_many_entries);
        budget -= pairs;
        for (std::size_t i = 0; i + 1 < array->size(); i += 2) {
          auto key = resolve(source, (*array)[i]);
          if (!key) return Failure(key.error());
          auto value = resolve(source, (*array)[i + 1]);
          if (!value) return Failure(value.error());
          const cos::Dictionary* dict = (*value)->dictionary_or_stream_dict();
          const auto start = (*key)->as_integer();
          if (dict == nullptr || !start || *start < 0) continue;
          const auto page = static_cast<std::uint64_t>(*start);
          auto [it, inserted] = ranges.try_emplace(page, dict);
          if (!inserted) {
            it->second = dict;
            notices.add(fmt::format("a range starts on page {} twice; the later one is used", page + 1));
          }
        }
      }
    }

    const cos::Object* kids_entry = node->get("Kids");
    if (kids_entry == nullptr) continue;
    auto kids = resolve(source, *kids_entry);
    if (!kids) return Failure(kids.error());
    const cos::Array* array = (*kids)->as_array();
    if (array == nullptr) continue;
    const std::uint64_t m = array->size();
    if (budget < m) return Failure(too_many_entries);
    budget -= m;
    const std::uint64_t room = stack.size() < page_label_budget ? page_label_budget - stack.size() : 0;
    if (room < m) return Failure("the number tree has too many pending nodes");
    if (depth == max_page_label_depth && m != 0) return Failure(too_deep);
    for (const cos::Object& kid : *array) {
      auto reached = resolve(source, kid);
      if (!reached) return Failure(reached.error());
      if (const cos::Dictionary* dict = (*reached)->dictionary_or_stream_dict()) stack.emplace_back(dict, depth + 1);
    }
  }
  return ranges;
}

std::expected<Range, std::string> read_range(const ObjectSource& source, const cos::Dictionary& dict,
                                             std::uint64_t& prefix_total) {
  Range range;
  if (const cos::Object* st = dict.get("St")) {
    if (auto value = resolve_or_self(source, *st).as_integer()) range.start = *value < 1 ? 1 : *value;
  }
  if (const cos::Object* p = dict.get("P")) {
    const cos::Object& value = resolve_or_self(source, *p);
    std::string text;
    if (const cos::String* string = value.as_string()) {
      if (string->bytes.size() > max_raw_label_prefix) return Failure("a raw prefix exceeds 2050 bytes");
      text = decode_text_bytes(string->bytes);
    } else if (const cos::Name* name = value.as_name()) {
      if (name->bytes.size() > max_raw_label_prefix) return Failure("a raw prefix exceeds 2050 bytes");
      text = lossy_utf8(name->bytes);
    }
    range.prefix = trim_text(text, [](char32_t c) { return c == 0; });
    if (range.prefix.size() > max_label_prefix) return Failure("a decoded prefix exceeds 1024 UTF-8 bytes");
    prefix_total += range.prefix.size();
    if (prefix_total > max_label_prefix_total) return Failure("decoded prefixes exceed 4 MiB in total");
  }
  if (const cos::Object* s = dict.get("S")) {
    if (const cos::Name* name = resolve_or_self(source, *s).as_name()) range.style = name->bytes;
  }
  return range;
}

// The number part of a label within `budget` bytes; none when it does not
// fit. An empty text for a style without numbers.
std::optional<std::string> number_text(const std::optional<std::string>& style, std::uint64_t number,
                                       std::size_t budget) {
  if (!style || style->size() != 1) return std::string();
  std::optional<std::string> text;
  switch ((*style)[0]) {
    case 'D': text = std::to_string(number); break;
    case 'R':
    case 'r': text = cos::page_labels::roman_numeral(number, budget); break;
    case 'A':
    case 'a': text = cos::page_labels::letters(number, budget); break;
    default: return std::string();
  }
  if (!text || text->size() > budget) return std::nullopt;
  if ((*style)[0] == 'R' || (*style)[0] == 'A') {
    for (char& c : *text) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return text;
}

// The labels (page index, text) and the notices, or the reason to give up.
std::expected<std::vector<std::pair<std::uint64_t, std::string>>, std::string> build_labels(
    const InspectContext& context, const cos::Dictionary& catalog, std::uint64_t page_count, Notices& notices) {
  const ObjectSource& source = context.source;
  std::vector<std::pair<std::uint64_t, std::string>> labels;
  const cos::Object* entry = catalog.get("PageLabels");
  if (entry == nullptr) return labels;
  auto root = resolve(source, *entry);
  if (!root) return Failure(root.error());
  const cos::Dictionary* root_dict = (*root)->dictionary_or_stream_dict();
  if (root_dict == nullptr) return labels;

  auto tree = walk_tree(source, *root_dict, notices);
  if (!tree) return Failure(tree.error());
  std::map<std::uint64_t, Range> ranges;
  std::uint64_t prefix_total = 0;
  for (const auto& [start, dict] : *tree) {
    auto range = read_range(source, *dict, prefix_total);
    if (!range) return Failure(range.error());
    ranges.emplace(start, std::move(*range));
  }

  std::uint64_t label_total = 0;
  for (std::uint64_t n = 0; n < page_count && !ranges.empty(); ++n) {
    auto it = ranges.upper_bound(n);
    if (it == ranges.begin()) continue;
    --it;
    const std::uint64_t range_start = it->first;
    const Range& range = it->second;
    const std::size_t budget = max_label_bytes - range.prefix.size();
    auto number = number_text(range.style, (n - range_start) + static_cast<std::uint64_t>(range.start), budget);
    if (!number) {
      notices.add(fmt::format("labels from page {} exceed 1024 UTF-8 bytes; those pages show their physical page "
                              "numbers",
                              range_start + 1));
      continue;
    }
    std::string label = range.prefix + *number;
    if (label.empty()) continue;
    label_total += label.size();
    if (label_total > max_label_total) return Failure("custom labels exceed 4 MiB in total");
    labels.emplace_back(n, std::move(label));
  }
  return labels;
}

}  // namespace

void apply_page_labels(const InspectContext& context, const cos::Dictionary& catalog, DocumentInspection& report) {
  Notices notices;
  auto labels = build_labels(context, catalog, report.pages.size(), notices);
  if (!labels) {
    report.notes.push_back(
        fmt::format("Page labels were skipped: {}; using physical page numbers.", labels.error()));
    return;
  }
  for (auto& [page, label] : *labels) report.pages[page].label = std::move(label);
  for (const std::string& notice : notices.list) report.notes.push_back(fmt::format("Page labels: {}.", notice));
}

}  // namespace quill::render
