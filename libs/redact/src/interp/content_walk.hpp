#pragma once
// The walk of one content under redaction marks. One object per call of
// redact_rewrite_content; the handlers of text, paths and XObjects live in
// files of their own.

#include <optional>
#include <span>
#include <vector>

#include <content/operation.hpp>
#include <content/parse.hpp>

#include "redact/rewrite.hpp"

namespace quill::redact::interp {

// One operation of the path being built, with the piece it came from and
// the box of its points (page space; none without points).
struct PathOperation {
  content::Operation operation;
  std::size_t piece = 0;
  std::optional<Rect> box;
};

class ContentWalk {
 public:
  ContentWalk(cos::Document& document, RewriteState& state, const cos::Dictionary& resources,
              const GraphicsState& initial);

  RewriteResult run(std::span<const cos::Bytes> pieces);

 private:
  // The walk.
  void walk_operation(content::Operation operation, std::size_t piece);
  void emit(content::Operation operation, std::size_t piece) { outputs_[piece].push_back(std::move(operation)); }
  void mark_changed(std::size_t piece) { changed_[piece] = true; }
  std::vector<content::Operation> filter_optional_content(std::vector<content::Operation> operations);
  void clear_alternates(const std::vector<content::Operation>& parsed);
  std::optional<cos::Bytes> write_piece(std::size_t piece) const;

  // Text (text.cpp).
  void select_font(const content::Operation& operation);
  void select_graphics_state_font(const content::Operation& operation);
  void show_text(content::Operation operation, std::size_t piece);
  void next_line();
  FontPtr load_font(const cos::Bytes& key, const cos::Object* entry, bool& vertical);
  bool glyph_removed(const Rect& box, const Matrix& glyph_matrix) const;

  // Paths (paths.cpp).
  static bool is_path_construction(std::string_view op);
  static bool is_path_painting(std::string_view op);
  void collect_path(content::Operation operation, std::size_t piece);
  void paint_path(content::Operation operation, std::size_t piece);
  void flush_path();
  void paint_shading(content::Operation operation, std::size_t piece);

  // XObjects and inline images (xobjects.cpp).
  void inline_image(content::Operation operation, std::size_t piece);
  void paint_xobject(content::Operation operation, std::size_t piece);
  void paint_image(content::Operation operation, std::size_t piece, const cos::Bytes& name, cos::ObjectId id,
                   const cos::Stream& image);
  void paint_form(content::Operation operation, std::size_t piece, const cos::Bytes& name, cos::ObjectId id,
                  const cos::Stream& form);
  void drop_xobject(const cos::Bytes& name, cos::ObjectId id, std::size_t piece);
  cos::ObjectId add_copy(cos::Stream stream);
  // The Do of a copy under a fresh name, with the old name and object
  // recorded as dropped.
  content::Operation paint_copy(const cos::Bytes& old_name, cos::ObjectId old_id, cos::ObjectId copy);

  cos::Document& document_;
  RewriteState& state_;
  const cos::Dictionary& resources_;
  cos::Dictionary fonts_;
  cos::Dictionary ext_gstates_;
  cos::Dictionary xobjects_;
  GraphicsState gs_;
  std::vector<GraphicsState> saved_;
  Matrix text_matrix_{1, 0, 0, 1, 0, 0};
  Matrix line_matrix_{1, 0, 0, 1, 0, 0};
  FontPtr helvetica_;

  // The pending path, its box and its clip flag.
  std::vector<PathOperation> path_;
  std::optional<Rect> path_box_;
  bool path_clips_ = false;

  std::vector<std::vector<content::Operation>> outputs_;
  std::vector<bool> changed_;
  std::vector<content::SegmentFlags> flags_;
  RewriteResult result_;
};

Matrix multiply(const Matrix& a, const Matrix& b);
Matrix translate(double tx, double ty);

}  // namespace quill::redact::interp
