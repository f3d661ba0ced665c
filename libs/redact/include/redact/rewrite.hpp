#pragma once
// Rewriting one page's content, or one form XObject's, under redaction marks:
// the walk keeps the graphics and text state, and removes or rewrites what
// lies under the marks (glyphs, painted paths, shadings, images, forms).
// Everything else is written back as it was; a piece in which nothing
// changed is not written again at all, so its bytes and filters stay.
//
// The same walk verifies (a dry run only counts what is still under the
// marks) and sanitises (hidden text, hidden optional content).
//
// Threads: one call runs on the caller's thread with exclusive use of the
// state and the document. New objects (copies of forms and images) are added
// to the document; nothing shared is changed in place.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <content/matrix.hpp>
#include <cos/document.hpp>
#include <cos/object_id_set.hpp>
#include <fonts/loaded_font.hpp>

#include "redact/apply_report.hpp"
#include "redact/marked_content.hpp"
#include "redact/seeded_hash.hpp"

namespace quill::redact {

using Rect = content::Rect;  // x0, y0, x1, y1, normalised
using content::Matrix;
using FontPtr = std::shared_ptr<const fonts::LoadedFont>;

struct GraphicsState {
  FontPtr font;
  Matrix ctm{1, 0, 0, 1, 0, 0};
  double font_size = 0;
  double char_spacing = 0;
  double word_spacing = 0;
  std::int64_t render_mode = 0;
  double horizontal_scaling = 1.0;
  double leading = 0;
  double rise = 0;
  bool vertical = false;

  // A page's starting state: standard Helvetica, identity, horizontal text.
  static GraphicsState initial();
};

struct RewriteState {
  // Sanitising: glyphs judged by render mode and page_area, not by marks.
  bool hidden_text = false;
  Rect page_area{0, 0, 0, 0};
  // XObject resource names made so far on this page.
  std::vector<cos::Bytes> made_names;
  SeededSet<cos::Bytes> made_name_set;  // the same names, for lookups
  std::vector<Rect> marks;
  // The counters the walk increments (never in a dry run).
  ApplyReport* report = nullptr;
  // Optional content: the groups that count as hidden, the hidden groups
  // still governing visible content, and answers for referenced OC values.
  IdSet hidden_groups;
  IdSet kept_groups;
  IdMap<bool> membership_cache;
  // Hidden verdicts of XObjects whose OC entry is a reference.
  IdMap<bool> xobject_visibility;
  // Fonts of the content being walked; each nested form gets its own.
  BytesMap<FontPtr> font_cache;
  std::uint64_t hidden_content_count = 0;
  std::uint64_t form_depth = 0;
  // Operations of the forms walked so far on this page: forms that paint
  // other forms many times over would otherwise multiply the work at every
  // level. Beyond the budget a form is treated as one that can't be read.
  std::uint64_t nested_operations = 0;
  // Image pixels examined for blanking on this page; past the budget a
  // partly covered image is removed whole instead of copied.
  std::uint64_t examined_pixels = 0;
  bool dry_run = false;
  bool remove_hidden_content = false;

  // The state of one page of an apply or a verification: the marks, the
  // dry-run flag and the counters record; everything else off and empty.
  RewriteState(std::vector<Rect> marks, bool dry_run, ApplyReport& report);
};

struct FormReplacement {
  McidChanges changes;
  cos::ObjectId old;
  cos::ObjectId create;  // the copy, generation 0
};

struct RewriteResult {
  // One entry per input piece: the new bytes when the piece changed.
  std::vector<std::optional<cos::Bytes>> pieces;
  // Entries the caller adds to the XObject resources of this content.
  std::vector<std::pair<cos::Bytes, cos::ObjectId>> added_xobjects;
  // Names whose Do was removed or re-pointed in this content.
  std::vector<cos::Bytes> dropped_xobject_names;
  // XObjects removed or replaced, nested forms included.
  std::vector<cos::ObjectId> dropped_xobject_ids;
  // Property lists pruned from rewritten forms' resources, all levels.
  std::vector<cos::Object> pruned_properties;
  std::vector<FormReplacement> replaced_forms;
  // The latest failed resource check of a rewritten form.
  std::optional<cos::Error> resource_error;
  // Dry run: glyphs and inline images under the marks, and image XObjects
  // and painted paths that lie wholly inside one.
  std::uint64_t found = 0;
  bool vertical_text = false;
  bool unreadable = false;
};

// Rewrites the content given as pieces (a page's decoded Contents in order,
// or one form's data) with `resources` in force. Never fails: conditions
// that make the caller refuse are flags of the result.
RewriteResult redact_rewrite_content(cos::Document& document, RewriteState& state,
                                     std::span<const cos::Bytes> pieces, const cos::Dictionary& resources,
                                     const GraphicsState& initial);

}  // namespace quill::redact
