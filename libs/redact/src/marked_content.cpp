#include "redact/marked_content.hpp"

#include <algorithm>
#include <limits>

#include <content/parse.hpp>

#include "redact/limits.hpp"

namespace quill::redact {
namespace {

bool has_bytes(const cos::Object& object) {
  const cos::String* string = object.as_string();
  return string != nullptr && !string->bytes.empty();
}

bool paints(const content::Operation& operation) {
  static constexpr std::string_view always[] = {"B", "B*", "b", "b*", "F", "f", "f*", "S", "s", "sh", "Do", "BI"};
  for (const std::string_view op : always)
    if (operation.op == op) return true;
  if (operation.op == "Tj" || operation.op == "'" || operation.op == "\"")
    return !operation.operands.empty() && has_bytes(operation.operands.back());
  if (operation.op == "TJ") {
    if (operation.operands.empty()) return false;
    const cos::Array* array = operation.operands.front().as_array();
    return array != nullptr && std::any_of(array->begin(), array->end(), has_bytes);
  }
  return false;
}

std::optional<std::int64_t> mcid_of(const cos::Document& document, const cos::Dictionary& resources,
                                    const content::Operation& operation) {
  if (operation.operands.size() < 2) return std::nullopt;
  const cos::Object& list = operation.operands[1];
  cos::ObjectPtr resolved;
  if (const cos::Name* name = list.as_name()) {
    const cos::Object* properties = resources.get("Properties");
    if (properties == nullptr) return std::nullopt;
    const cos::ObjectPtr table = document.resolve(*properties);
    const cos::Dictionary* dictionary = table->dictionary_or_stream_dict();
    if (dictionary == nullptr) return std::nullopt;
    const cos::Object* entry = dictionary->get(name->bytes);
    if (entry == nullptr) return std::nullopt;
    resolved = document.resolve(*entry);
  } else {
    resolved = document.resolve(list);
  }
  const cos::Dictionary* dictionary = resolved->dictionary_or_stream_dict();
  if (dictionary == nullptr) return std::nullopt;
  return dictionary->get_integer("MCID");
}

std::uint64_t total_length(const McidContent& content) {
  std::uint64_t sum = 0;
  for (const auto& [start, end] : content.ranges) {
    if (end <= start) continue;
    const std::uint64_t length = end - start;
    sum = length > std::numeric_limits<std::uint64_t>::max() - sum ? std::numeric_limits<std::uint64_t>::max()
                                                                   : sum + length;
  }
  return sum;
}

// The bytes of the ranges as one sequence; ranges empty or beyond the buffer
// are skipped.
cos::Bytes joined_ranges(const cos::Bytes& bytes, const McidContent& content) {
  cos::Bytes out;
  for (const auto& [start, end] : content.ranges) {
    if (end <= start || end > bytes.size()) continue;
    out.append(bytes, start, end - start);
  }
  return out;
}

}  // namespace

void MarkedContentScan::close_sequence(const Open& entry) {
  McidContent& content = sequences[entry.mcid];
  content.ranges.emplace_back(entry.start, bytes.size());
  if (entry.paints_at_start < painting_count) content.paints = true;
}

MarkedContentScan scan_marked_content(const cos::Document& document, const cos::Dictionary& resources,
                                      const cos::Bytes& content) {
  MarkedContentScan scan;
  const content::ParsedContent parsed = content::parse(content);
  std::vector<MarkedContentScan::Open> stack;
  std::uint64_t depth = 0;
  for (const auto& operation : parsed.operations) {
    if (operation.op == "BMC") {
      stack.push_back({});
    } else if (operation.op == "BDC") {
      const auto mcid = mcid_of(document, resources, operation);
      if (!mcid) {
        stack.push_back({});
        continue;
      }
      scan.sequences.try_emplace(*mcid);
      ++depth;
      stack.push_back({true, *mcid, scan.bytes.size(), scan.painting_count});
    } else if (operation.op == "EMC") {
      if (stack.empty()) continue;
      const auto top = stack.back();
      stack.pop_back();
      if (top.has_mcid) {
        scan.close_sequence(top);
        if (depth > 0) --depth;
      }
    } else if (depth > 0) {
      if (paints(operation)) ++scan.painting_count;
      operation.write(scan.bytes);
    }
  }
  while (!stack.empty()) {
    if (stack.back().has_mcid) scan.close_sequence(stack.back());
    stack.pop_back();
  }
  return scan;
}

McidChanges compare_marked_content(const cos::Document& document, const cos::Dictionary& resources,
                                   const cos::Bytes& before, const cos::Bytes& after) {
  const MarkedContentScan a = scan_marked_content(document, resources, before);
  const MarkedContentScan b = scan_marked_content(document, resources, after);
  McidChanges changes;
  std::uint64_t budget = limits::comparison_bytes;
  for (const auto& [mcid, old_content] : a.sequences) {
    const auto found = b.sequences.find(mcid);
    if (found == b.sequences.end()) {
      changes.changed.insert(mcid);
      changes.emptied.insert(mcid);
      continue;
    }
    const McidContent& new_content = found->second;
    const std::uint64_t old_length = total_length(old_content);
    const std::uint64_t new_length = total_length(new_content);
    if (old_length != new_length || old_length > budget) {
      changes.changed.insert(mcid);
    } else {
      budget -= old_length;
      if (joined_ranges(a.bytes, old_content) != joined_ranges(b.bytes, new_content)) changes.changed.insert(mcid);
    }
    if (!new_content.paints) changes.emptied.insert(mcid);
  }
  return changes;
}

}  // namespace quill::redact
