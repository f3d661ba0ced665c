#include "print/text_direction.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include <content/matrix.hpp>
#include <content/parse.hpp>
#include <content/segments.hpp>
#include <organize/page_tree.hpp>

#include "print/limits.hpp"
#include "print/read_matrix.hpp"

namespace quill::print {

namespace {

using content::Matrix;
constexpr Matrix identity{1, 0, 0, 1, 0, 0};

// m1 then m2.
Matrix multiply(const Matrix& m1, const Matrix& m2) {
  return {m1[0] * m2[0] + m1[1] * m2[2],        m1[0] * m2[1] + m1[1] * m2[3],
          m1[2] * m2[0] + m1[3] * m2[2],        m1[2] * m2[1] + m1[3] * m2[3],
          m1[4] * m2[0] + m1[5] * m2[2] + m2[4], m1[4] * m2[1] + m1[5] * m2[3] + m2[5]};
}

Matrix translation(double x, double y) { return {1, 0, 0, 1, x, y}; }

std::optional<double> number_at(const std::vector<cos::Object>& operands, std::size_t from_end) {
  if (operands.size() < from_end) return std::nullopt;
  return operands[operands.size() - from_end].as_number();
}

class DirectionCounter {
 public:
  DirectionCounter(const cos::Document& document, int rotation) : document_(document), rotation_(rotation) {}

  std::int64_t total() const { return total_; }

  // The decoded content of the streams, run with the resources and the
  // matrix that maps their space onto the page.
  void run(const std::vector<std::vector<std::uint8_t>>& streams, const cos::Dictionary& resources,
           const Matrix& base, int depth) {
    std::vector<std::string_view> views;
    for (const auto& s : streams) views.emplace_back(reinterpret_cast<const char*>(s.data()), s.size());
    const auto joined = content::SegmentedContent::join(views);
    const auto parsed = content::parse(
        std::span(reinterpret_cast<const std::uint8_t*>(joined.data.data()), joined.data.size()));
    std::vector<Matrix> stack;
    Matrix ctm = base, tm = identity, tlm = identity;
    double leading = 0;
    auto next_line = [&](double tx, double ty) {
      tlm = multiply(translation(tx, ty), tlm);
      tm = tlm;
    };
    for (const content::Operation& op : parsed.operations) {
      const std::string_view name(reinterpret_cast<const char*>(op.op.data()), op.op.size());
      const auto& a = op.operands;
      if (name == "q") {
        if (stack.size() < 4096) stack.push_back(ctm);
      } else if (name == "Q") {
        if (!stack.empty()) ctm = stack.back(), stack.pop_back();
      } else if (name == "cm") {
        if (auto m = content::operands_matrix(a)) ctm = multiply(*m, ctm);
      } else if (name == "BT") {
        tm = tlm = identity;
      } else if (name == "Tm") {
        if (auto m = content::operands_matrix(a)) tm = tlm = *m;
      } else if (name == "TL") {
        if (auto v = number_at(a, 1)) leading = *v;
      } else if (name == "Td" || name == "TD") {
        auto tx = number_at(a, 2), ty = number_at(a, 1);
        if (tx && ty) {
          if (name == "TD") leading = -*ty;
          next_line(*tx, *ty);
        }
      } else if (name == "T*") {
        next_line(0, -leading);
      } else if (name == "Tj" || name == "TJ") {
        count(multiply(tm, ctm));
      } else if (name == "'" || name == "\"") {
        next_line(0, -leading);
        count(multiply(tm, ctm));
      } else if (name == "Do" && !a.empty() && a.back().as_name()) {
        form(resources, a.back().as_name()->bytes, ctm, depth);
      }
    }
  }

 private:
  // The baseline direction on the displayed page.
  void count(const Matrix& m) {
    double x = m[0], y = m[1];
    for (int turn = 0; turn < rotation_ / 90; ++turn) {
      // A quarter turn clockwise, as the page is shown.
      const double nx = y, ny = -x;
      x = nx, y = ny;
    }
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    if (y > std::abs(x)) ++total_;
    else if (-y > std::abs(x)) --total_;
  }

  void form(const cos::Dictionary& resources, const cos::Bytes& name, const Matrix& ctm, int depth) {
    if (depth >= limits::form_depth) return;
    const cos::Object* xobjects_entry = resources.get("XObject");
    if (!xobjects_entry) return;
    auto xobjects = document_.get_dictionary(*xobjects_entry);
    if (!xobjects) return;
    const cos::Object* entry = xobjects->get(std::string_view(reinterpret_cast<const char*>(name.data()), name.size()));
    if (!entry) return;
    const auto id = entry->as_reference();
    if (id && std::find(visiting_.begin(), visiting_.end(), *id) != visiting_.end()) return;  // draws itself
    if (id) visiting_.push_back(*id);
    const cos::ObjectPtr loaded = document_.resolve(*entry);
    const cos::Stream* stream = loaded->as_stream();
    if (stream && stream->dict.get_name("Subtype") == std::optional<std::string_view>("Form")) {
      Matrix matrix = identity;
      if (const cos::Object* m = stream->dict.get("Matrix"))
        if (auto read = read_matrix(document_, *m)) matrix = *read;
      cos::Dictionary inner;
      if (const cos::Object* r = stream->dict.get("Resources"))
        if (auto d = document_.get_dictionary(*r)) inner = std::move(*d);
      if (auto data = stream->decode_lenient(limits::content_bytes))
        run({std::move(*data)}, inner, multiply(matrix, ctm), depth + 1);
    }
    if (id) visiting_.pop_back();
  }

  const cos::Document& document_;
  int rotation_;
  std::int64_t total_ = 0;
  std::vector<cos::ObjectId> visiting_;  // the forms being run, outermost first
};

}  // namespace

bool page_text_runs_upward(const cos::Document& document, std::uint64_t page_index) {
  auto walk = organize::PageTreeWalk::start(document);
  if (!walk) return false;
  std::optional<organize::PageEntry> entry;
  for (std::uint64_t i = 0; i <= page_index; ++i) {
    entry = walk->next();
    if (!entry) return false;
  }
  const cos::ObjectPtr page = document.get_object(entry->id.number);
  const cos::Dictionary* dict = page->dictionary_or_stream_dict();
  if (!dict) return false;

  int rotation = 0;
  if (const cos::Object* r = entry->inherited.get("Rotate")) {
    const auto value = document.resolve(*r)->as_integer();
    if (value && *value % 90 == 0) rotation = static_cast<int>(((*value % 360) + 360) % 360);
  }
  cos::Dictionary resources;
  if (const cos::Object* r = entry->inherited.get("Resources"))
    if (auto d = document.get_dictionary(*r)) resources = std::move(*d);

  std::vector<std::vector<std::uint8_t>> streams;
  if (const cos::Object* contents = dict->get("Contents")) {
    const cos::ObjectPtr resolved = document.resolve(*contents);
    auto add = [&](const cos::Object& item) {
      const cos::ObjectPtr loaded = document.resolve(item);
      if (const cos::Stream* s = loaded->as_stream())
        if (auto data = s->decode_lenient(limits::content_bytes)) streams.push_back(std::move(*data));
    };
    if (const cos::Array* items = resolved->as_array()) {
      for (const cos::Object& item : *items) add(item);
    } else {
      add(*resolved);
    }
  }
  DirectionCounter counter(document, rotation);
  counter.run(streams, resources, identity, 0);
  return counter.total() > 0;
}

}  // namespace quill::print
