#pragma once
// The text recognition engine, loaded at most once per process and shared by
// every thread that recognises text, and the steps from recognised fragments
// to words on the PDF page and to the edit that writes an invisible text
// layer.
//
// Threads: load_ocr_engine may be called from any thread; loads are
// serialised and the engine is used by several threads at once (it keeps a
// recognition instance per concurrent run). The other functions are pure.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <ocr/engine.hpp>
#include <ocr/text_layer.hpp>
#include <render/page_geometry.hpp>

#include "engine/edit_op.hpp"

namespace quill::engine {

// The shared engine, or the load error's text. A failed load is not kept:
// the next call tries again.
std::expected<std::shared_ptr<const ocr::Engine>, std::string> load_ocr_engine();

// Whether the model files can be found; loads nothing.
bool text_recognition_available();

// One recognised fragment; the box in the page as shown (origin top left, y
// down), in the unit of the page's shown size.
struct RecognizedFragment {
  std::string text;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct RecognizedLines {
  std::vector<RecognizedFragment> fragments;
  std::vector<std::uint32_t> line_numbers;  // one per fragment
  std::vector<std::uint8_t> word_breaks;    // non-zero: the fragment starts a word
};

struct PageWord {
  std::string text;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // PDF user space, x0 <= x1, y0 <= y1
  friend bool operator==(const PageWord&, const PageWord&) = default;
};

// The fragments joined into words and mapped to the page's user space.
std::vector<PageWord> words_on_page(const RecognizedLines& lines, const render::PageGeometry& page);

// One page's recognition result as the text layer will place it.
struct PageRecognition {
  std::uint64_t page = 0;
  std::vector<ocr::PlacedWord> words;
};

// Walks the results: the next AddTextLayer, pages without words skipped.
class TextLayerOps {
 public:
  explicit TextLayerOps(const std::vector<PageRecognition>& results) : results_(results) {}
  std::optional<EditOp> next();

 private:
  const std::vector<PageRecognition>& results_;
  std::size_t position_ = 0;
};

}  // namespace quill::engine
