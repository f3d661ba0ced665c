#pragma once
// The five page boxes as a viewer applies them (crop, bleed, trim and art
// box clipped to the media box), and changing one box on a set of pages:
// all of them or, when any argument is refused, none.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <cos/document.hpp>
#include <cos/object.hpp>

#include "organize/error.hpp"

namespace quill::organize {

// Points; left, bottom, right, top.
struct Rect {
  double left = 0;
  double bottom = 0;
  double right = 0;
  double top = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct PageBoxes {
  Rect media;
  Rect crop;
  Rect bleed;
  Rect trim;
  Rect art;
};

enum class PageBox : std::uint8_t { MediaBox = 0, CropBox = 1, BleedBox = 2, TrimBox = 3, ArtBox = 4 };

struct BoxChange {
  enum class Tag : std::uint64_t { Remove = 0, SetRect = 1, Margins = 2 };
  Tag tag = Tag::Remove;
  // SetRect: two opposite corners x0, y0, x1, y1 in any order.
  // Margins: left, bottom, right, top, inward from the media box.
  std::array<double, 4> numbers{};

  static BoxChange remove() { return {}; }
  static BoxChange set_rect(double x0, double y0, double x1, double y1) { return {Tag::SetRect, {x0, y0, x1, y1}}; }
  static BoxChange margins(double left, double bottom, double right, double top) {
    return {Tag::Margins, {left, bottom, right, top}};
  }
};

// Used when a page has no readable media box.
inline constexpr Rect default_media_box{0, 0, 612, 792};

// An array of exactly four finite numbers (references resolved, other
// elements skipped), normalised; none otherwise.
std::optional<Rect> read_box(const cos::Document& document, const cos::Object* value);

// One entry per page, in page order.
Result<std::vector<PageBoxes>> page_boxes(const cos::Document& document);

Result<void> set_page_boxes(cos::Document& document, std::span<const std::uint64_t> pages, PageBox box,
                            BoxChange change);

}  // namespace quill::organize
