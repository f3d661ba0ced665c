// Text under redaction marks: fonts, glyph placement, the removal tests and
// the TJ rebuild that keeps every remaining glyph where it was drawn.

#include <cmath>
#include <limits>

#include <fonts/loaded_font.hpp>

#include "content_walk.hpp"
#include "number_form.hpp"
#include "redact/limits.hpp"
#include "redact/text_fonts.hpp"

namespace quill::redact {

bool is_vertical_font(const cos::Document& document, const cos::Dictionary& font) {
  const cos::Object* subtype = font.get("Subtype");
  if (subtype == nullptr || !subtype->is_name("Type0")) return false;
  const cos::Object* encoding = font.get("Encoding");
  if (encoding == nullptr) return false;
  const cos::ObjectPtr value = document.resolve(*encoding);
  if (const cos::Name* name = value->as_name())
    return name->bytes.size() >= 2 && name->bytes.ends_with("-V");
  if (const cos::Stream* cmap = value->as_stream()) {
    const cos::Object* mode = cmap->dict.get("WMode");
    if (mode == nullptr) return false;
    if (const auto integer = mode->as_integer()) return *integer == 1;
    return mode->is_real() && *mode->as_number() == 1.0;
  }
  return false;
}

namespace interp {
namespace {

constexpr double largest = std::numeric_limits<double>::max();

struct Glyph {
  std::size_t first = 0;  // byte offsets within the string
  std::size_t end = 0;
  double tx = 0;
  bool removed = false;
};

Rect glyph_box(const Matrix& m, double width, double descent, double ascent) {
  Rect box{largest, largest, -largest, -largest};
  const double xs[] = {0, width};
  const double ys[] = {descent, ascent};
  for (const double y : ys) {
    for (const double x : xs) {
      const double px = m[0] * x + m[2] * y + m[4];
      const double py = m[1] * x + m[3] * y + m[5];
      if (!std::isnan(px)) {
        box[0] = std::min(box[0], std::clamp(px, -largest, largest));
        box[2] = std::max(box[2], std::clamp(px, -largest, largest));
      }
      if (!std::isnan(py)) {
        box[1] = std::min(box[1], std::clamp(py, -largest, largest));
        box[3] = std::max(box[3], std::clamp(py, -largest, largest));
      }
    }
  }
  return box;
}

bool overlaps_positive(const Rect& a, const Rect& b) {
  return std::max(a[0], b[0]) < std::min(a[2], b[2]) && std::max(a[1], b[1]) < std::min(a[3], b[3]);
}

}  // namespace

FontPtr ContentWalk::load_font(const cos::Bytes& key, const cos::Object* entry, bool& vertical) {
  cos::ObjectPtr loaded;
  const cos::Dictionary* dictionary = nullptr;
  if (entry != nullptr) {
    loaded = document_.resolve(*entry);
    dictionary = loaded->dictionary_or_stream_dict();
  }
  vertical = dictionary != nullptr && is_vertical_font(document_, *dictionary);
  if (const auto cached = state_.font_cache.find(key); cached != state_.font_cache.end()) return cached->second;
  FontPtr font = dictionary != nullptr
                     ? std::make_shared<const fonts::LoadedFont>(fonts::load_pdf_font(document_, *dictionary))
                     : helvetica_;
  state_.font_cache.emplace(key, font);
  return font;
}

void ContentWalk::select_font(const content::Operation& operation) {
  const auto& operands = operation.operands;
  if (operands.size() >= 2)
    if (const auto size = operands[1].as_number()) gs_.font_size = *size;
  if (operands.empty()) return;
  const cos::Name* name = operands[0].as_name();
  if (name == nullptr) return;
  bool vertical = false;
  gs_.font = load_font(name->bytes, fonts_.get(name->bytes), vertical);
  gs_.vertical = vertical;
}

void ContentWalk::select_graphics_state_font(const content::Operation& operation) {
  if (operation.operands.empty()) return;
  const cos::Name* name = operation.operands[0].as_name();
  if (name == nullptr) return;
  const cos::Object* entry = ext_gstates_.get(name->bytes);
  if (entry == nullptr) return;
  const cos::ObjectPtr state = document_.resolve(*entry);
  const cos::Dictionary* dictionary = state->dictionary_or_stream_dict();
  if (dictionary == nullptr) return;
  const cos::Object* font_entry = dictionary->get("Font");
  if (font_entry == nullptr) return;
  const cos::ObjectPtr pair = document_.resolve(*font_entry);
  const cos::Array* array = pair->as_array();
  if (array == nullptr || array->size() != 2) return;
  const auto size = document_.resolve((*array)[1])->as_number();
  if (!size) return;
  gs_.font_size = *size;
  // Cache keys of graphics-state fonts start with byte 0, so they never meet
  // a font resource name.
  cos::Bytes key(1, '\0');
  key += name->bytes;
  bool vertical = false;
  gs_.font = load_font(key, &(*array)[0], vertical);
  gs_.vertical = vertical;
}

bool ContentWalk::glyph_removed(const Rect& box, const Matrix& trm) const {
  const double dx = box[2] - box[0];
  const double dy = box[3] - box[1];
  if (state_.hidden_text) {
    if (gs_.render_mode == 3 || gs_.render_mode == 7) return true;
    if (dx < limits::degenerate_size && dy < limits::degenerate_size) return false;
    return !overlaps_positive(box, state_.page_area);
  }
  if (state_.marks.empty()) return false;
  if (dx < limits::degenerate_size || dy < limits::degenerate_size) {
    const double x = trm[4];
    const double y = trm[5];
    for (const Rect& mark : state_.marks)
      if (mark[0] <= x && x <= mark[2] && mark[1] <= y && y <= mark[3]) return true;
    return false;
  }
  const double ox = std::min(1.0, 0.2 * dx);
  const double oy = std::min(1.0, 0.2 * dy);
  auto pick = [](double mark, double box_value) { return std::isnan(mark) ? box_value : mark; };
  for (const Rect& mark : state_.marks) {
    const double w = std::min(box[2], pick(mark[2], box[2])) - std::max(box[0], pick(mark[0], box[0]));
    const double h = std::min(box[3], pick(mark[3], box[3])) - std::max(box[1], pick(mark[1], box[1]));
    if (w > ox && h > oy) return true;
  }
  return false;
}

void ContentWalk::show_text(content::Operation operation, std::size_t piece) {
  const std::string_view op = operation.op;
  auto& operands = operation.operands;
  if (op == "'") {
    next_line();
  } else if (op == "\"") {
    if (!operands.empty())
      if (const auto value = operands[0].as_number()) gs_.word_spacing = *value;
    if (operands.size() >= 2)
      if (const auto value = operands[1].as_number()) gs_.char_spacing = *value;
    next_line();
  }

  cos::Array show;
  if (op == "TJ") {
    if (!operands.empty())
      if (const cos::Array* array = operands.back().as_array()) show = *array;
  } else if (!operands.empty()) {
    show.push_back(operands.back());
  }

  if (gs_.vertical && !state_.hidden_text && !state_.dry_run && !state_.marks.empty()) {
    for (const cos::Object& element : show)
      if (const cos::String* string = element.as_string(); string != nullptr && !string->bytes.empty())
        result_.vertical_text = true;
  }

  const fonts::LoadedFont& font = *gs_.font;
  const double size = gs_.font_size;
  const double scaling = gs_.horizontal_scaling;
  std::vector<std::vector<Glyph>> glyphs(show.size());
  std::uint64_t removed = 0;
  for (std::size_t i = 0; i < show.size(); ++i) {
    const cos::Object& element = show[i];
    if (const auto number = element.as_number()) {
      text_matrix_ = multiply(translate(-*number / 1000 * size * scaling, 0), text_matrix_);
      continue;
    }
    const cos::String* string = element.as_string();
    if (string == nullptr) continue;
    std::size_t offset = 0;
    for (const fonts::GlyphCode& code : font.glyph_ids(string->bytes)) {
      const double width = font.advance_width(code.code);
      const Matrix trm = multiply(multiply({size * scaling, 0, 0, size, 0, gs_.rise}, text_matrix_), gs_.ctm);
      const Rect box = glyph_box(trm, width, font.descent, font.ascent);
      Glyph glyph;
      glyph.first = offset;
      glyph.end = std::min<std::size_t>(string->bytes.size(), offset + static_cast<std::size_t>(code.length));
      offset = glyph.end;
      glyph.removed = glyph_removed(box, trm);
      const bool space = glyph.end - glyph.first == 1 && string->bytes[glyph.first] == ' ';
      glyph.tx = width * size + gs_.char_spacing + (space ? gs_.word_spacing : 0);
      text_matrix_ = multiply(translate(glyph.tx * scaling, 0), text_matrix_);
      if (glyph.removed) ++removed;
      glyphs[i].push_back(glyph);
    }
  }

  if (removed == 0) return emit(std::move(operation), piece);
  if (state_.dry_run) {
    result_.found += removed;
    return emit(std::move(operation), piece);
  }
  if (state_.report != nullptr) state_.report->glyphs_removed += removed;

  cos::Array rebuilt;
  auto contribute = [&](double value) {
    if (!rebuilt.empty() && rebuilt.back().is_number()) {
      rebuilt.back() = number_form(*rebuilt.back().as_number() + value);
    } else {
      rebuilt.push_back(number_form(value));
    }
  };
  for (std::size_t i = 0; i < show.size(); ++i) {
    const cos::Object& element = show[i];
    if (const auto number = element.as_number()) {
      if (*number != 0) contribute(*number);
      continue;
    }
    const cos::String* string = element.as_string();
    if (string == nullptr) continue;
    cos::Bytes run;
    auto end_run = [&] {
      if (!run.empty()) rebuilt.push_back(cos::Object::new_string(run));
      run.clear();
    };
    for (const Glyph& glyph : glyphs[i]) {
      if (!glyph.removed) {
        run.append(string->bytes, glyph.first, glyph.end - glyph.first);
        continue;
      }
      end_run();
      if (size == 0) continue;
      const double adjustment = -glyph.tx * 1000 / size;
      if (adjustment != 0) contribute(adjustment);
    }
    end_run();
  }

  mark_changed(piece);
  if (op == "'") {
    emit(content::Operation::create("T*"), piece);
  } else if (op == "\"") {
    emit(content::Operation::create("Tw", {number_form(gs_.word_spacing)}), piece);
    emit(content::Operation::create("Tc", {number_form(gs_.char_spacing)}), piece);
    emit(content::Operation::create("T*"), piece);
  }
  emit(content::Operation::create("TJ", {cos::Object(std::move(rebuilt))}), piece);
}

}  // namespace interp
}  // namespace quill::redact
