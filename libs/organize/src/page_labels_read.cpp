#include <algorithm>
#include <cmath>
#include <limits>

#include <cos/object_id_set.hpp>
#include <cos/text_string.hpp>
#include <fmt/format.h>

#include "organize/limits.hpp"
#include "organize/object_edit.hpp"
#include "organize/page_labels.hpp"

namespace quill::organize {

namespace {

constexpr std::uint64_t max_u32 = std::numeric_limits<std::uint32_t>::max();

// An integer, or a finite integral real converted with saturation.
std::optional<std::int64_t> integral(const cos::Object& value) {
  if (auto i = value.as_integer()) return *i;
  if (!value.is_real()) return std::nullopt;
  double d = *value.as_number();
  if (!std::isfinite(d) || d != std::trunc(d)) return std::nullopt;
  if (d >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (d <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(d);
}

class LabelReader {
 public:
  explicit LabelReader(const cos::Document& document) : document_(document) {}

  Result<void> visit_node(const cos::Object& value, std::uint64_t level) {
    if (budget_ == 0) return fail("the number tree has too many entries");
    --budget_;
    if (level > limits::label_tree_depth) return fail("the number tree is too deep");
    if (auto id = value.as_reference(); id && visited_.insert(*id))
      return fail("the number tree repeats a node or contains a cycle");
    auto node = resolve(value);
    if (!node) return std::unexpected(node.error());
    const cos::Dictionary* dict = dictionary_of(**node);
    if (!dict) return {};
    return read_dictionary(*dict, level);
  }

  std::vector<PageLabelRange> entries;

 private:
  static std::unexpected<Error> fail(std::string_view detail) { return std::unexpected(page_label_failure(detail)); }

  // A value that is no reference is used as it is; a reference is followed
  // through at most 32 references, none met twice.
  Result<cos::ObjectPtr> resolve(const cos::Object& value) {
    auto id = value.as_reference();
    if (!id) return std::make_shared<const cos::Object>(value.clone());
    cos::ObjectIdSet chain;
    chain.insert(*id);
    cos::ObjectPtr object = document_.get_object(id->number);
    while (auto next = object->as_reference()) {
      if (chain.size() >= limits::label_reference_chain || chain.insert(*next))
        return fail("a number tree reference is cyclic or too deeply nested");
      object = document_.get_object(next->number);
    }
    return object;
  }

  Result<void> read_dictionary(const cos::Dictionary& dict, std::uint64_t level) {
    if (const cos::Object* nums = dict.get("Nums")) {
      auto value = resolve(*nums);
      if (!value) return std::unexpected(value.error());
      if (auto r = read_nums(**value); !r) return r;
    }
    if (const cos::Object* kids = dict.get("Kids")) {
      auto value = resolve(*kids);
      if (!value) return std::unexpected(value.error());
      if (auto r = read_kids(**value, level); !r) return r;
    }
    return {};
  }

  Result<void> read_nums(const cos::Object& value) {
    const cos::Array* nums = value.as_array();
    if (!nums) return {};
    std::uint64_t charge = nums->size() - nums->size() / 2;
    if (budget_ < charge) return fail("the number tree has too many entries");
    budget_ -= charge;
    for (std::size_t i = 0; i + 1 < nums->size(); i += 2) {
      auto key = integral((*nums)[i]);
      if (!key || *key < 0) continue;
      auto label = resolve((*nums)[i + 1]);
      if (!label) return std::unexpected(label.error());
      const cos::Dictionary* dict = dictionary_of(**label);
      if (!dict) continue;
      if (auto r = read_label(*dict, static_cast<std::uint64_t>(*key)); !r) return r;
    }
    return {};
  }

  Result<void> read_kids(const cos::Object& value, std::uint64_t level) {
    const cos::Array* kids = value.as_array();
    if (!kids) return {};
    if (budget_ < kids->size()) return fail("the number tree has too many entries");
    budget_ -= kids->size();
    if (!kids->empty() && level == limits::label_tree_depth) return fail("the number tree is too deep");
    for (const cos::Object& kid : *kids)
      if (auto r = visit_node(kid, level + 1); !r) return r;
    return {};
  }

  Result<void> read_label(const cos::Dictionary& dict, std::uint64_t start) {
    PageLabelRange range;
    range.start = start;
    if (const cos::Object* p = dict.get("P")) {
      auto value = resolve(*p);
      if (!value) return std::unexpected(value.error());
      if (const cos::String* s = (*value)->as_string()) {
        if (s->bytes.size() > limits::label_raw_prefix_bytes) return fail("a raw prefix exceeds 2050 bytes");
        range.prefix = cos::decode_text_string(s->bytes);
      }
      if (range.prefix.size() > limits::label_prefix_bytes) return fail("a decoded prefix exceeds 1024 UTF-8 bytes");
      if (prefix_budget_ < range.prefix.size()) return fail("decoded prefixes exceed 4 MiB in total");
      prefix_budget_ -= range.prefix.size();
    }

    range.style = PageLabelStyle::NoNumber;
    if (auto s = dict.get_name("S"); s && s->size() == 1) {
      switch ((*s)[0]) {
        case 'D': range.style = PageLabelStyle::Decimal; break;
        case 'R': range.style = PageLabelStyle::UpperRoman; break;
        case 'r': range.style = PageLabelStyle::LowerRoman; break;
        case 'A': range.style = PageLabelStyle::UpperLetters; break;
        case 'a': range.style = PageLabelStyle::LowerLetters; break;
        default: break;
      }
    }

    std::int64_t first = 1;
    if (const cos::Object* st = dict.get("St"))
      if (auto v = integral(*st); v && *v >= 2) first = *v;
    if (static_cast<std::uint64_t>(first) > max_u32) {
      if (range.style != PageLabelStyle::NoNumber) return fail("a first number exceeds the supported integer range");
      first = static_cast<std::int64_t>(max_u32);
    }
    range.first = static_cast<std::uint32_t>(first);
    entries.push_back(std::move(range));
    return {};
  }

  const cos::Document& document_;
  std::uint64_t budget_ = limits::label_walk_budget;
  std::uint64_t prefix_budget_ = limits::label_prefix_total_bytes;
  cos::ObjectIdSet visited_;
};

}  // namespace

Error page_label_failure(std::string_view detail) {
  return Error::failed(fmt::format("Page labels could not be processed: {}", detail));
}

Result<std::vector<PageLabelRange>> read_page_labels(const cos::Document& document) {
  const cos::Object* root = document.trailer.get("Root");
  if (!root || !root->is_reference()) return std::vector<PageLabelRange>{};
  cos::ObjectPtr catalog = document.get_object(root->as_reference()->number);
  const cos::Dictionary* dict = dictionary_of(*catalog);
  const cos::Object* labels = dict ? dict->get("PageLabels") : nullptr;
  if (!labels) return std::vector<PageLabelRange>{};

  LabelReader reader(document);
  if (auto r = reader.visit_node(*labels, 0); !r) return std::unexpected(r.error());
  std::vector<PageLabelRange> sorted = std::move(reader.entries);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const PageLabelRange& a, const PageLabelRange& b) { return a.start < b.start; });
  std::vector<PageLabelRange> unique;
  unique.reserve(sorted.size());
  for (auto& range : sorted) {
    if (!unique.empty() && unique.back().start == range.start)
      unique.back() = std::move(range);
    else
      unique.push_back(std::move(range));
  }
  return unique;
}

}  // namespace quill::organize
