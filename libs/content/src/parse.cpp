#include "content/parse.hpp"

#include <algorithm>
#include <utility>

#include <cos/parser.hpp>

#include "scan_context.hpp"

namespace quill::content {
namespace {

using cos::parser::is_whitespace;

bool starts_object(std::uint8_t b) {
  return (b >= '0' && b <= '9') || b == '(' || b == '+' || b == '-' || b == '.' || b == '/' || b == '<' ||
         b == '[';
}

bool is_stray_closer(std::uint8_t b) { return b == ')' || b == '>' || b == ']' || b == '{' || b == '}'; }

// Marks the joins of segmented content that fall inside top-level comments.
// Boundaries are visited once, in ascending order.
class CommentBoundaries {
 public:
  CommentBoundaries(std::span<const std::size_t> ends, std::vector<SegmentFlags>& flags)
      : ends_(ends), flags_(flags) {}

  // A comment occupying [from, to): from its % up to its line end.
  void comment(std::size_t from, std::size_t to) {
    while (next_ < ends_.size() && boundary(next_) < from) ++next_;
    while (next_ < ends_.size() && boundary(next_) < to) {
      flags_[next_].ends_in_comment = true;
      if (next_ + 1 < flags_.size()) flags_[next_ + 1].begins_in_comment = true;
      ++next_;
    }
  }

 private:
  // The joining space just before the segment's end offset.
  std::size_t boundary(std::size_t i) const { return ends_[i] == 0 ? 0 : ends_[i] - 1; }

  std::span<const std::size_t> ends_;
  std::vector<SegmentFlags>& flags_;
  std::size_t next_ = 0;
};

}  // namespace

ParsedContent parse(std::span<const std::uint8_t> data, std::span<const std::size_t> segment_ends) {
  ParsedContent result;
  result.segment_flags.resize(segment_ends.size());
  CommentBoundaries boundaries(segment_ends, result.segment_flags);
  detail::ScanContext context(data);

  const std::size_t n = data.size();
  std::size_t pos = 0;
  std::vector<cos::Object> pending;
  std::size_t pending_start = 0;

  auto push_operand = [&](cos::Object operand, std::size_t at) {
    if (pending.empty()) pending_start = at;
    pending.push_back(std::move(operand));
  };
  auto operation_start = [&](std::size_t keyword) { return pending.empty() ? keyword : pending_start; };

  for (;;) {
    while (pos < n) {
      if (is_whitespace(data[pos])) {
        ++pos;
      } else if (data[pos] == '%') {
        const std::size_t comment = pos;
        while (pos < n && data[pos] != '\n' && data[pos] != '\r') ++pos;
        if (!segment_ends.empty()) boundaries.comment(comment, pos);
      } else {
        break;
      }
    }
    if (pos >= n) {
      result.skipped += pending.size();
      return result;
    }

    const std::uint8_t byte = data[pos];
    if (starts_object(byte)) {
      cos::parser::Cursor cursor(data, pos);
      auto object = cos::parser::parse_object(cursor, 0);
      if (object) {
        push_operand(std::move(*object), pos);
        pos = std::max(cursor.position(), pos + 1);
      } else if (byte == '(') {
        // An unterminated string swallows the rest: nothing after it can be
        // told apart from string bytes.
        result.skipped += n - pos;
        pos = n;
      } else {
        // Step one byte on, unless failed reads have already re-read the data
        // several times over; then skip what this read went through.
        std::size_t read_end = cursor.position();
        if (const auto* syntax = std::get_if<cos::Error::Syntax>(&object.error().detail))
          read_end = std::max(read_end, std::min(syntax->offset, n));
        read_end = std::max(read_end, pos + 1);
        const std::size_t resume = context.charge_reread(read_end - (pos + 1)) ? pos + 1 : read_end;
        result.skipped += resume - pos;
        pos = resume;
      }
      continue;
    }
    if (is_stray_closer(byte)) {
      ++result.skipped;
      ++pos;
      continue;
    }

    cos::parser::Cursor cursor(data, pos);
    const std::string_view keyword = cursor.read_token();
    const std::size_t keyword_end = pos + keyword.size();
    if (keyword == "null") {
      push_operand(cos::Object(cos::Null{}), pos);
    } else if (keyword == "true" || keyword == "false") {
      push_operand(cos::Object(keyword == "true"), pos);
    } else if (keyword == "BI") {
      std::size_t dictionary_read_end = 0;
      auto read = detail::read_inline_image(context, pos, keyword_end, &dictionary_read_end);
      result.fallback_images += read.fallback ? 1 : 0;
      std::size_t resume = std::max(read.end, keyword_end);
      if (read.image) {
        Operation operation;
        operation.op = "BI";
        operation.inline_image = std::move(read.image);
        operation.start = operation_start(pos);
        operation.end = read.end;
        result.operations.push_back(std::move(operation));
      } else {
        // A failed dictionary read may have run far past the resume point.
        if (dictionary_read_end > resume && !context.charge_reread(dictionary_read_end - resume))
          resume = dictionary_read_end;
        result.skipped += resume - pos;
      }
      pending.clear();
      pos = resume;
      continue;
    } else {
      Operation operation;
      operation.op = cos::Bytes(keyword);
      operation.start = operation_start(pos);
      operation.operands = std::move(pending);
      operation.end = keyword_end;
      result.operations.push_back(std::move(operation));
      pending = {};
    }
    pos = keyword_end;
  }
}

}  // namespace quill::content
