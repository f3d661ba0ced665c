#include "engine/text_recognition.hpp"

#include <algorithm>
#include <mutex>

#include <ocr/model_lookup.hpp>

namespace quill::engine {

namespace {

struct EngineSlot {
  std::mutex mutex;
  std::shared_ptr<const ocr::Engine> engine;
};

// Never destroyed: Tesseract's own caches are static objects made during the
// first load, so they would be torn down before a static slot at exit.
EngineSlot& engine_slot() {
  static EngineSlot* slot = new EngineSlot;
  return *slot;
}

bool blank(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; });
}

bool underscores(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == '_'; });
}

}  // namespace

std::expected<std::shared_ptr<const ocr::Engine>, std::string> load_ocr_engine() {
  EngineSlot& slot = engine_slot();
  // Loading under the lock: a second caller waits and gets the same engine.
  std::lock_guard lock(slot.mutex);
  if (slot.engine) return slot.engine;
  auto loaded = ocr::load_engine();
  if (!loaded) return std::unexpected(loaded.error().message());
  slot.engine = std::make_shared<const ocr::Engine>(std::move(*loaded));
  return slot.engine;
}

bool text_recognition_available() { return ocr::find_models().has_value(); }

std::vector<PageWord> words_on_page(const RecognizedLines& lines, const render::PageGeometry& page) {
  struct Joined {
    std::string text;
    float x0, y0, x1, y1;
  };
  std::vector<Joined> words;
  std::optional<std::uint32_t> previous_line;  // of the last fragment taken
  for (std::size_t i = 0; i < lines.fragments.size(); ++i) {
    const RecognizedFragment& fragment = lines.fragments[i];
    if (blank(fragment.text)) continue;
    const std::uint32_t line = i < lines.line_numbers.size() ? lines.line_numbers[i] : 0;
    const bool breaks = i < lines.word_breaks.size() && lines.word_breaks[i] != 0;
    if (!words.empty() && previous_line == line && !breaks &&
        underscores(words.back().text) == underscores(fragment.text)) {
      Joined& word = words.back();
      word.text += fragment.text;
      word.x0 = std::min(word.x0, fragment.x0);
      word.y0 = std::min(word.y0, fragment.y0);
      word.x1 = std::max(word.x1, fragment.x1);
      word.y1 = std::max(word.y1, fragment.y1);
    } else {
      words.push_back({fragment.text, fragment.x0, fragment.y0, fragment.x1, fragment.y1});
    }
    previous_line = line;
  }

  const float shown_width = std::max(page.view_width, 0.001f);
  const float shown_height = std::max(page.view_height, 0.001f);
  const float X0 = page.box[0], Y1 = page.box[3];
  const float W = page.box[2] - page.box[0], H = page.box[3] - page.box[1];
  auto unturn = [&](float x, float y) -> std::pair<float, float> {
    switch (page.rotation) {
      case 90: return {y, 1 - x};
      case 180: return {1 - x, 1 - y};
      case 270: return {1 - y, x};
      default: return {x, y};
    }
  };
  std::vector<PageWord> result;
  result.reserve(words.size());
  for (Joined& word : words) {
    auto [ax, ay] = unturn(word.x0 / shown_width, word.y0 / shown_height);
    auto [cx, cy] = unturn(word.x1 / shown_width, word.y1 / shown_height);
    const float px0 = X0 + ax * W, py0 = Y1 - ay * H;
    const float px1 = X0 + cx * W, py1 = Y1 - cy * H;
    result.push_back({std::move(word.text), std::min(px0, px1), std::min(py0, py1), std::max(px0, px1),
                      std::max(py0, py1)});
  }
  return result;
}

std::optional<EditOp> TextLayerOps::next() {
  while (position_ < results_.size()) {
    const PageRecognition& result = results_[position_++];
    if (result.words.empty()) continue;
    return EditOp{op::AddTextLayer{result.page, result.words}};
  }
  return std::nullopt;
}

}  // namespace quill::engine
