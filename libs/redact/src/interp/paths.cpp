// Painted paths and shadings under redaction marks. A path inside a mark is
// removed; a partly covered one loses the subpaths that lie inside a mark
// and is painted through a clip that cuts the marks out; clipping paths keep
// their effect on what follows.

#include <cmath>

#include "content_walk.hpp"
#include "geometry.hpp"
#include "number_form.hpp"
#include "redact/limits.hpp"
#include "redact/path_clip.hpp"
#include "redact/xobjects.hpp"

namespace quill::redact {

std::optional<std::vector<content::Operation>> clip_outside_marks(std::span<const content::Rect> marks,
                                                                  const content::Matrix& ctm,
                                                                  const content::Rect& box) {
  const auto [a, b, c, d, e, f] = ctm;
  const double det = a * d - c * b;
  if (!std::isfinite(det) || std::fabs(det) < limits::singular_determinant) return std::nullopt;
  auto point = [&](double x, double y) {
    const double ux = (d * x - c * y + c * f - d * e) / det;
    const double uy = (a * y - b * x + b * e - a * f) / det;
    return std::vector<cos::Object>{number_form(ux), number_form(uy)};
  };
  std::vector<content::Operation> operations;
  const double m = limits::clip_margin;
  for (const content::Rect& mark : marks) {
    if (!path_overlaps(box, mark)) continue;
    operations.push_back(content::Operation::create("m", point(box[0] - m, box[1] - m)));
    operations.push_back(content::Operation::create("l", point(box[2] + m, box[1] - m)));
    operations.push_back(content::Operation::create("l", point(box[2] + m, box[3] + m)));
    operations.push_back(content::Operation::create("l", point(box[0] - m, box[3] + m)));
    operations.push_back(content::Operation::create("h"));
    operations.push_back(content::Operation::create("m", point(mark[0], mark[1])));
    operations.push_back(content::Operation::create("l", point(mark[0], mark[3])));
    operations.push_back(content::Operation::create("l", point(mark[2], mark[3])));
    operations.push_back(content::Operation::create("l", point(mark[2], mark[1])));
    operations.push_back(content::Operation::create("h"));
    operations.push_back(content::Operation::create("W*"));
    operations.push_back(content::Operation::create("n"));
  }
  return operations;
}

namespace interp {
namespace {

void extend(std::optional<Rect>& box, double x, double y) {
  if (std::isnan(x) || std::isnan(y)) return;
  if (!box) {
    box = Rect{x, y, x, y};
    return;
  }
  (*box)[0] = std::min((*box)[0], x);
  (*box)[1] = std::min((*box)[1], y);
  (*box)[2] = std::max((*box)[2], x);
  (*box)[3] = std::max((*box)[3], y);
}

void extend(std::optional<Rect>& box, const std::optional<Rect>& other) {
  if (!other) return;
  extend(box, (*other)[0], (*other)[1]);
  extend(box, (*other)[2], (*other)[3]);
}

bool is_clip(std::string_view op) { return op == "W" || op == "W*"; }

}  // namespace

bool ContentWalk::is_path_construction(std::string_view op) {
  return op == "m" || op == "l" || op == "c" || op == "v" || op == "y" || op == "re" || op == "h" || is_clip(op);
}

bool ContentWalk::is_path_painting(std::string_view op) {
  return op == "S" || op == "s" || op == "f" || op == "F" || op == "f*" || op == "B" || op == "B*" || op == "b" ||
         op == "b*" || op == "n";
}

void ContentWalk::collect_path(content::Operation operation, std::size_t piece) {
  const std::string_view op = operation.op;
  const Matrix& m = gs_.ctm;
  auto map = [&](std::optional<Rect>& box, double x, double y) {
    extend(box, m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]);
  };
  std::optional<Rect> box;
  if (op == "re") {
    const auto& operands = operation.operands;
    if (operands.size() >= 4) {
      const auto x = operands[operands.size() - 4].as_number();
      const auto y = operands[operands.size() - 3].as_number();
      const auto w = operands[operands.size() - 2].as_number();
      const auto h = operands[operands.size() - 1].as_number();
      if (x && y && w && h) {
        map(box, *x, *y);
        map(box, *x + *w, *y);
        map(box, *x, *y + *h);
        map(box, *x + *w, *y + *h);
      }
    }
  } else if (is_clip(op)) {
    path_clips_ = true;
  } else if (op != "h") {
    std::vector<double> numbers;
    for (const cos::Object& operand : operation.operands)
      if (const auto value = operand.as_number()) numbers.push_back(*value);
    for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) map(box, numbers[i], numbers[i + 1]);
  }
  extend(path_box_, box);
  path_.push_back({std::move(operation), piece, box});
}

void ContentWalk::flush_path() {
  for (auto& pending : path_) outputs_[pending.piece].push_back(std::move(pending.operation));
  path_.clear();
  path_box_.reset();
  path_clips_ = false;
}

void ContentWalk::paint_path(content::Operation operation, std::size_t piece) {
  const bool paints = operation.op != "n";
  if (state_.dry_run && paints && path_box_ && rect_inside_any(state_.marks, *path_box_)) ++result_.found;
  if (state_.dry_run || !paints || !path_box_ ||
      (!path_overlaps_any(state_.marks, *path_box_) && !rect_inside_any(state_.marks, *path_box_))) {
    flush_path();
    return emit(std::move(operation), piece);
  }

  // The path changes: it is written whole into this piece, and the pieces
  // its construction came from are rewritten without it.
  for (const auto& pending : path_) mark_changed(pending.piece);
  mark_changed(piece);
  const Rect box = *path_box_;
  const bool clips = path_clips_;
  std::vector<content::Operation> pending;
  pending.reserve(path_.size());

  // Subpaths (from an m or re to the next) that lie inside one mark go, so
  // their geometry does not stay in the file behind the clip.
  std::vector<content::Operation> painted;
  bool any_kept = false;
  for (std::size_t i = 0; i < path_.size();) {
    if (is_clip(path_[i].operation.op)) {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < path_.size() && path_[end].operation.op != "m" && path_[end].operation.op != "re") ++end;
    std::optional<Rect> sub_box;
    for (std::size_t k = i; k < end; ++k)
      if (!is_clip(path_[k].operation.op)) extend(sub_box, path_[k].box);
    const bool inside = sub_box && rect_inside_any(state_.marks, *sub_box);
    for (std::size_t k = i; k < end; ++k) {
      if (is_clip(path_[k].operation.op) || inside) continue;
      painted.push_back(path_[k].operation);
    }
    if (!inside && sub_box) any_kept = true;
    i = end;
  }
  for (auto& entry : path_) pending.push_back(std::move(entry.operation));
  path_.clear();
  path_box_.reset();
  path_clips_ = false;

  auto keep_clip_only = [&] {
    for (auto& op : pending) emit(std::move(op), piece);
    emit(content::Operation::create("n"), piece);
  };

  if (rect_inside_any(state_.marks, box) || !any_kept) {
    if (state_.report != nullptr) ++state_.report->paths_removed;
    if (clips) keep_clip_only();
    return;
  }
  if (state_.report != nullptr) ++state_.report->paths_clipped;
  auto clip = clip_outside_marks(state_.marks, gs_.ctm, box);
  if (!clip) {
    if (clips) keep_clip_only();
    return;
  }
  emit(content::Operation::create("q"), piece);
  for (auto& op : *clip) emit(std::move(op), piece);
  for (auto& op : painted) emit(std::move(op), piece);
  emit(std::move(operation), piece);
  emit(content::Operation::create("Q"), piece);
  if (clips) keep_clip_only();
}

void ContentWalk::paint_shading(content::Operation operation, std::size_t piece) {
  if (state_.dry_run) return emit(std::move(operation), piece);
  auto clip = clip_outside_marks(state_.marks, gs_.ctm, {-1000000, -1000000, 1000000, 1000000});
  if (!clip) return emit(std::move(operation), piece);
  mark_changed(piece);
  emit(content::Operation::create("q"), piece);
  for (auto& op : *clip) emit(std::move(op), piece);
  emit(std::move(operation), piece);
  emit(content::Operation::create("Q"), piece);
}

}  // namespace interp
}  // namespace quill::redact
