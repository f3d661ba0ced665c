#include "organize/boxes.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "organize/object_edit.hpp"
#include "organize/page_tree.hpp"

namespace quill::organize {

namespace {

constexpr std::string_view box_keys[] = {"MediaBox", "CropBox", "BleedBox", "TrimBox", "ArtBox"};

Rect clip(const Rect& box, const Rect& media) {
  return {std::max(box.left, media.left), std::max(box.bottom, media.bottom), std::min(box.right, media.right),
          std::min(box.top, media.top)};
}

cos::Object rect_object(const Rect& r) {
  return cos::Object(cos::Array{cos::Object(r.left), cos::Object(r.bottom), cos::Object(r.right), cos::Object(r.top)});
}

PageBoxes boxes_of(const cos::Document& document, const PageEntry& page) {
  cos::ObjectPtr object = document.get_object(page.id.number);
  static const cos::Dictionary no_entries;
  const cos::Dictionary* own = dictionary_of(*object);
  if (!own) own = &no_entries;
  auto own_or_inherited = [&](std::string_view key) {
    const cos::Object* value = own->get(key);
    return value ? value : page.inherited.get(key);
  };
  PageBoxes boxes;
  boxes.media = read_box(document, own_or_inherited("MediaBox")).value_or(default_media_box);
  auto crop = read_box(document, own_or_inherited("CropBox"));
  boxes.crop = crop ? clip(*crop, boxes.media) : boxes.media;
  auto own_box = [&](std::string_view key) {
    auto box = read_box(document, own->get(key));
    return box ? clip(*box, boxes.media) : boxes.crop;
  };
  boxes.bleed = own_box("BleedBox");
  boxes.trim = own_box("TrimBox");
  boxes.art = own_box("ArtBox");
  return boxes;
}

bool all_finite(const std::array<double, 4>& numbers) {
  return std::all_of(numbers.begin(), numbers.end(), [](double d) { return std::isfinite(d); });
}

}  // namespace

std::optional<Rect> read_box(const cos::Document& document, const cos::Object* value) {
  if (!value) return std::nullopt;
  cos::ObjectPtr resolved;
  if (auto id = value->as_reference()) {
    resolved = document.get_object(id->number);
    value = resolved.get();
  }
  const cos::Array* array = value->as_array();
  if (!array) return std::nullopt;
  std::vector<double> numbers;
  for (const cos::Object& element : *array) {
    cos::ObjectPtr held;
    const cos::Object* e = &element;
    if (auto id = element.as_reference()) {
      held = document.get_object(id->number);
      e = held.get();
    }
    if (auto n = e->as_number()) numbers.push_back(*n);
  }
  if (numbers.size() != 4) return std::nullopt;
  for (double n : numbers)
    if (!std::isfinite(n)) return std::nullopt;
  return Rect{std::min(numbers[0], numbers[2]), std::min(numbers[1], numbers[3]), std::max(numbers[0], numbers[2]),
              std::max(numbers[1], numbers[3])};
}

Result<std::vector<PageBoxes>> page_boxes(const cos::Document& document) {
  auto pages = page_tree_walk(document);
  if (!pages) return std::unexpected(pages.error());
  std::vector<PageBoxes> out;
  out.reserve(pages->size());
  for (const PageEntry& page : *pages) out.push_back(boxes_of(document, page));
  return out;
}

Result<void> set_page_boxes(cos::Document& document, std::span<const std::uint64_t> indices, PageBox box,
                            BoxChange change) {
  auto pages = page_tree_walk(document);
  if (!pages) return std::unexpected(pages.error());
  if (auto ok = check_page_indices(*pages, indices); !ok) return ok;
  std::vector<PageBoxes> boxes;
  boxes.reserve(pages->size());
  for (const PageEntry& page : *pages) boxes.push_back(boxes_of(document, page));
  if (box == PageBox::MediaBox && change.tag == BoxChange::Tag::Remove)
    return std::unexpected(Error::invalid_input("the media box can't be removed"));

  std::string_view key = box_keys[static_cast<std::size_t>(box)];
  struct Planned {
    const PageEntry* page;
    std::optional<Rect> rect;  // SetRect, Margins, or Remove of an inherited box
    bool remove = false;
  };
  std::vector<Planned> plan;
  plan.reserve(indices.size());
  for (std::uint64_t index : indices) {
    const PageEntry& page = (*pages)[index];
    const Rect& media = boxes[index].media;
    Planned planned{&page, std::nullopt, false};
    switch (change.tag) {
      case BoxChange::Tag::Remove:
        if (page.inherited.get(key))
          planned.rect = media;
        else
          planned.remove = true;
        break;
      case BoxChange::Tag::SetRect: {
        if (!all_finite(change.numbers)) return std::unexpected(Error::invalid_input("the rectangle is not a number"));
        auto [x0, y0, x1, y1] = change.numbers;
        Rect r{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
        planned.rect = box == PageBox::MediaBox ? r : clip(r, media);
        break;
      }
      case BoxChange::Tag::Margins: {
        // Negative zero compares equal to zero and passes.
        bool valid = all_finite(change.numbers) &&
                     std::all_of(change.numbers.begin(), change.numbers.end(), [](double d) { return d >= 0; });
        if (!valid) return std::unexpected(Error::invalid_input("margins must be zero or more"));
        auto [l, b, r, t] = change.numbers;
        planned.rect = Rect{media.left + l, media.bottom + b, media.right - r, media.top - t};
        break;
      }
    }
    if (change.tag != BoxChange::Tag::Remove) {
      const Rect& r = *planned.rect;
      if (!(r.right - r.left >= 1.0) || !(r.top - r.bottom >= 1.0)) {
        std::uint64_t shown = index == std::numeric_limits<std::uint64_t>::max() ? index : index + 1;
        return std::unexpected(Error::invalid_input(fmt::format("page {} would be smaller than a point", shown)));
      }
    }
    plan.push_back(planned);
  }

  for (const Planned& planned : plan) {
    cos::ObjectId id = planned.page->id;
    cos::Object object = document.get_object(id.number)->clone();
    cos::Dictionary* dict = dictionary_of(object);
    if (!dict) return std::unexpected(Error::not_a_dictionary(id));
    if (planned.remove)
      dict->remove(key);
    else
      dict->set(key, rect_object(*planned.rect));
    document.set_object(id.number, id.generation, std::move(object));
  }
  return {};
}

}  // namespace quill::organize
