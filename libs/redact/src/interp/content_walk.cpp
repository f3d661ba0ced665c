#include "content_walk.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <content/segments.hpp>
#include <edit/join_with_offsets.hpp>
#include <edit/matrix_multiply.hpp>

#include "redact/optional_content.hpp"
#include "redact/resources.hpp"

namespace quill::redact {

GraphicsState GraphicsState::initial() {
  GraphicsState state;
  state.font = std::make_shared<const fonts::LoadedFont>(fonts::LoadedFont::standard_helvetica());
  return state;
}

RewriteState::RewriteState(std::vector<Rect> marks_, bool dry_run_, ApplyReport& report_)
    : marks(std::move(marks_)), report(&report_), dry_run(dry_run_) {}

RewriteResult redact_rewrite_content(cos::Document& document, RewriteState& state,
                                     std::span<const cos::Bytes> pieces, const cos::Dictionary& resources,
                                     const GraphicsState& initial) {
  interp::ContentWalk walk(document, state, resources, initial);
  return walk.run(pieces);
}

namespace interp {
namespace {

bool is_op(const content::Operation& operation, std::string_view op) { return operation.op == op; }

std::optional<double> first_number(const content::Operation& operation) {
  if (operation.operands.empty()) return std::nullopt;
  return operation.operands.front().as_number();
}

// A Real truncated toward zero and saturated; not a number gives 0.
std::int64_t to_render_mode(const content::Operation& operation) {
  if (operation.operands.empty()) return 0;
  const cos::Object& value = operation.operands.front();
  if (auto integer = value.as_integer()) return *integer;
  const auto real = value.as_number();
  if (!real || std::isnan(*real)) return 0;
  if (*real >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (*real <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(*real);
}

bool same_operation(const content::Operation& a, const content::Operation& b) {
  if (a.op != b.op || a.start != b.start || a.end != b.end || a.operands.size() != b.operands.size()) return false;
  for (std::size_t i = 0; i < a.operands.size(); ++i)
    if (!a.operands[i].eq(b.operands[i])) return false;
  if (a.inline_image.has_value() != b.inline_image.has_value()) return false;
  if (a.inline_image &&
      (!a.inline_image->dictionary.eq(b.inline_image->dictionary) || a.inline_image->data != b.inline_image->data))
    return false;
  return true;
}

// An inline image runs to the end of the data when no EI closed it.
bool closed_by_ei(const cos::Bytes& data, const content::Operation& operation) {
  return operation.end >= 2 && operation.end <= data.size() && data.compare(operation.end - 2, 2, "EI") == 0;
}

}  // namespace

Matrix multiply(const Matrix& a, const Matrix& b) { return edit::matrix_multiply(a, b); }
Matrix translate(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }

ContentWalk::ContentWalk(cos::Document& document, RewriteState& state, const cos::Dictionary& resources,
                         const GraphicsState& initial)
    : document_(document),
      state_(state),
      resources_(resources),
      fonts_(resource_subdictionary(document, resources, "Font")),
      ext_gstates_(resource_subdictionary(document, resources, "ExtGState")),
      xobjects_(resource_subdictionary(document, resources, "XObject")),
      gs_(initial),
      helvetica_(std::make_shared<const fonts::LoadedFont>(fonts::LoadedFont::standard_helvetica())) {
  if (!gs_.font) gs_.font = helvetica_;
}

RewriteResult ContentWalk::run(std::span<const cos::Bytes> pieces) {
  const std::size_t count = pieces.size();
  outputs_.assign(count, {});
  changed_.assign(count, false);
  result_.pieces.assign(count, std::nullopt);
  if (count == 0) return std::move(result_);

  const content::JoinedStreams joined = edit::join_with_offsets(pieces);
  content::ParsedContent parsed = content::parse(joined.data, joined.segment_ends);
  flags_ = content::segment_comment_flags(joined, parsed);
  for (const auto& operation : parsed.operations)
    if (operation.op == "BI" && operation.inline_image && !closed_by_ei(joined.data, operation))
      result_.unreadable = true;
  if (state_.form_depth > 0) state_.nested_operations += parsed.operations.size();

  const std::vector<content::Operation> original = parsed.operations;
  std::vector<content::Operation> operations = std::move(parsed.operations);
  if (state_.remove_hidden_content) operations = filter_optional_content(std::move(operations));

  // Each operation belongs to the piece holding its last byte; one that
  // starts in an earlier piece rewrites every piece it touches.
  std::vector<std::vector<content::Operation>> by_piece(count);
  for (auto& operation : operations) {
    const std::size_t last = content::segment_index_at(joined.segment_ends, operation.end == 0 ? 0 : operation.end - 1);
    const std::size_t first = content::segment_index_at(joined.segment_ends, operation.start);
    if (first < last)
      for (std::size_t piece = first; piece <= last; ++piece) changed_[piece] = true;
    by_piece[last].push_back(std::move(operation));
  }

  for (std::size_t piece = 0; piece < count; ++piece)
    for (auto& operation : by_piece[piece]) walk_operation(std::move(operation), piece);
  flush_path();

  if (!state_.dry_run) clear_alternates(original);
  for (std::size_t piece = 0; piece < count; ++piece) result_.pieces[piece] = write_piece(piece);
  return std::move(result_);
}

void ContentWalk::walk_operation(content::Operation operation, std::size_t piece) {
  const std::string_view op = operation.op;
  if (is_path_construction(op)) return collect_path(std::move(operation), piece);
  if (is_path_painting(op)) return paint_path(std::move(operation), piece);
  flush_path();

  if (op == "q") {
    saved_.push_back(gs_);
  } else if (op == "Q") {
    if (!saved_.empty()) {
      gs_ = std::move(saved_.back());
      saved_.pop_back();
    }
  } else if (op == "cm") {
    if (const auto matrix = content::operands_matrix(operation.operands)) gs_.ctm = multiply(*matrix, gs_.ctm);
  } else if (op == "BT") {
    text_matrix_ = line_matrix_ = {1, 0, 0, 1, 0, 0};
  } else if (op == "Tc") {
    gs_.char_spacing = first_number(operation).value_or(0);
  } else if (op == "Tw") {
    gs_.word_spacing = first_number(operation).value_or(0);
  } else if (op == "TL") {
    gs_.leading = first_number(operation).value_or(0);
  } else if (op == "Ts") {
    gs_.rise = first_number(operation).value_or(0);
  } else if (op == "Tz") {
    gs_.horizontal_scaling = first_number(operation).value_or(100) / 100;
  } else if (op == "Tr") {
    gs_.render_mode = to_render_mode(operation);
  } else if (op == "Td" || op == "TD") {
    const auto& operands = operation.operands;
    if (operands.size() >= 2) {
      const auto tx = operands[operands.size() - 2].as_number();
      const auto ty = operands.back().as_number();
      if (tx && ty) {
        if (op == "TD") gs_.leading = -*ty;
        line_matrix_ = multiply(translate(*tx, *ty), line_matrix_);
        text_matrix_ = line_matrix_;
      }
    }
  } else if (op == "T*") {
    next_line();
  } else if (op == "Tm") {
    if (const auto matrix = content::operands_matrix(operation.operands)) text_matrix_ = line_matrix_ = *matrix;
  } else if (op == "Tf") {
    select_font(operation);
  } else if (op == "gs") {
    select_graphics_state_font(operation);
  } else if (op == "Tj" || op == "TJ" || op == "'" || op == "\"") {
    return show_text(std::move(operation), piece);
  } else if (op == "sh") {
    return paint_shading(std::move(operation), piece);
  } else if (op == "BI") {
    return inline_image(std::move(operation), piece);
  } else if (op == "Do") {
    return paint_xobject(std::move(operation), piece);
  }
  emit(std::move(operation), piece);
}

void ContentWalk::next_line() {
  line_matrix_ = multiply(translate(0, -gs_.leading), line_matrix_);
  text_matrix_ = line_matrix_;
}

std::vector<content::Operation> ContentWalk::filter_optional_content(std::vector<content::Operation> operations) {
  const cos::Dictionary properties = resource_subdictionary(document_, resources_, "Properties");
  std::vector<bool> hidden_stack;
  std::uint64_t hidden_sections = 0;
  std::vector<content::Operation> kept;
  kept.reserve(operations.size());
  for (auto& operation : operations) {
    const bool parent_hidden = !hidden_stack.empty() && hidden_stack.back();
    if (is_op(operation, "BMC") || is_op(operation, "BDC")) {
      bool self_hidden = false;
      if (is_op(operation, "BDC") && operation.operands.size() >= 2 && operation.operands[0].is_name("OC")) {
        const cos::Object& list = operation.operands[1];
        if (const cos::Name* name = list.as_name()) {
          if (const cos::Object* entry = properties.get(name->bytes))
            self_hidden = optional_content_hidden(state_, document_, *entry);
        } else {
          self_hidden = optional_content_hidden(state_, document_, list);
        }
      }
      hidden_stack.push_back(parent_hidden || self_hidden);
      if (self_hidden && !parent_hidden) ++hidden_sections;
      if (!hidden_stack.back()) kept.push_back(std::move(operation));
    } else if (is_op(operation, "EMC")) {
      if (hidden_stack.empty()) {
        kept.push_back(std::move(operation));
        continue;
      }
      const bool popped = hidden_stack.back();
      hidden_stack.pop_back();
      if (!popped) kept.push_back(std::move(operation));
    } else if (!parent_hidden) {
      kept.push_back(std::move(operation));
    }
  }
  if (hidden_sections != 0) {
    state_.hidden_content_count += hidden_sections;
    std::fill(changed_.begin(), changed_.end(), true);
  }
  return kept;
}

void ContentWalk::clear_alternates(const std::vector<content::Operation>& parsed) {
  SeededMap<std::size_t, std::size_t> by_offset;
  for (std::size_t i = 0; i < parsed.size(); ++i) by_offset.emplace(parsed[i].start, i);

  SeededSet<std::size_t> kept;
  for (const auto& output : outputs_)
    for (const auto& operation : output)
      if (const auto found = by_offset.find(operation.start);
          found != by_offset.end() && same_operation(parsed[found->second], operation))
        kept.insert(operation.start);

  SeededSet<std::size_t> affected;
  std::vector<std::size_t> open;
  // The open sections below this depth are in `affected` already, so deep
  // nesting with many changes stays linear.
  std::size_t recorded = 0;
  for (const auto& operation : parsed) {
    if (is_op(operation, "BDC") || is_op(operation, "BMC")) {
      open.push_back(operation.start);
    } else if (is_op(operation, "EMC")) {
      if (!open.empty()) open.pop_back();
      recorded = std::min(recorded, open.size());
    } else if (!kept.contains(operation.start)) {
      affected.insert(open.begin() + static_cast<std::ptrdiff_t>(recorded), open.end());
      recorded = open.size();
    }
  }
  if (affected.empty()) return;

  const cos::Dictionary properties = resource_subdictionary(document_, resources_, "Properties");
  for (std::size_t piece = 0; piece < outputs_.size(); ++piece) {
    for (auto& operation : outputs_[piece]) {
      if (!is_op(operation, "BDC") || operation.operands.size() < 2 || !affected.contains(operation.start)) continue;
      const cos::Object& list = operation.operands[1];
      cos::ObjectPtr loaded;
      if (const cos::Name* name = list.as_name()) {
        const cos::Object* entry = properties.get(name->bytes);
        if (entry == nullptr) continue;
        loaded = document_.resolve(*entry);
      } else {
        loaded = document_.resolve(list);
      }
      const cos::Dictionary* dictionary = loaded->dictionary_or_stream_dict();
      if (dictionary == nullptr) continue;
      cos::Dictionary copy = *dictionary;
      bool removed = false;
      for (const std::string_view key : {"ActualText", "Alt", "E", "T"}) removed = copy.remove(key).has_value() || removed;
      if (!removed) continue;
      operation.operands[1] = cos::Object(std::move(copy));
      mark_changed(piece);
      if (state_.report != nullptr) ++state_.report->alternates_cleared;
    }
  }
}

std::optional<cos::Bytes> ContentWalk::write_piece(std::size_t piece) const {
  if (!changed_[piece]) return std::nullopt;
  cos::Bytes bytes;
  const content::SegmentFlags flags = piece < flags_.size() ? flags_[piece] : content::SegmentFlags{};
  if (flags.begins_in_comment) bytes += '\n';
  for (const auto& operation : outputs_[piece]) operation.write(bytes);
  if (flags.ends_in_comment) bytes += '%';
  return bytes;
}

}  // namespace interp
}  // namespace quill::redact
