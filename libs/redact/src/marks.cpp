#include "redact/marks.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include <cos/array_numbers.hpp>
#include <cos/text_string.hpp>
#include <cos/utf8.hpp>
#include <measure/page_list.hpp>

#include "redact/page_content.hpp"

namespace quill::redact {

namespace {

// What one item of a page's Annots array is, for marks.
enum class ItemKind : std::uint8_t { Other, Mark, Unappliable };

struct Item {
  ItemKind kind = ItemKind::Other;
  RedactionMark mark;  // Mark only
};

const cos::Dictionary* annotation_dictionary(const cos::ObjectPtr& object) {
  if (object == nullptr) return nullptr;
  return object->dictionary_or_stream_dict();
}

cos::ObjectPtr load_or_null(const cos::Document& document, std::uint32_t number) {
  auto loaded = document.load_object(number);
  if (!loaded || *loaded == nullptr) return std::make_shared<const cos::Object>();
  return *loaded;
}

// A Redact annotation, whatever form its Subtype takes: a reference to the
// name counts too, because a viewer draws it as one.
bool looks_like_redact(const cos::Document& document, const cos::Dictionary& dict) {
  const cos::Object* subtype = dict.get("Subtype");
  if (subtype == nullptr) return false;
  return document.resolve(*subtype)->is_name("Redact");
}

std::optional<double> parse_number(std::string_view token) {
  if (!token.empty() && token.front() == '+') token.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (ec != std::errc() || end != token.data() + token.size()) return std::nullopt;
  return value;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::vector<std::string> split_white_space(std::string_view text) {
  std::vector<std::string> tokens;
  std::string current;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t c = cos::utf8::next(text, pos);
    if (is_white_space(c)) {
      if (!current.empty()) tokens.push_back(std::move(current));
      current.clear();
    } else if (c == 0xFFFD && !(pos - start == 3 && text.substr(start, 3) == "\xEF\xBF\xBD")) {
      current += "\xEF\xBF\xBD";
    } else {
      current += text.substr(start, pos - start);
    }
  }
  if (!current.empty()) tokens.push_back(std::move(current));
  return tokens;
}

void read_appearance(const std::string& da, RedactionMark& mark) {
  const std::vector<std::string> tokens = split_white_space(da);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string& token = tokens[i];
    if (token == "g" && i >= 1) {
      if (const auto v = parse_number(tokens[i - 1])) mark.text_colour = {*v, *v, *v};
    } else if (token == "rg" && i >= 3) {
      const auto r = parse_number(tokens[i - 3]);
      const auto g = parse_number(tokens[i - 2]);
      const auto b = parse_number(tokens[i - 1]);
      if (r && g && b) mark.text_colour = {*r, *g, *b};
    } else if (token == "Tf" && i >= 2) {
      std::string_view name = tokens[i - 2];
      while (!name.empty() && name.front() == '/') name.remove_prefix(1);
      if (name == "TiRo" || name == "TimesRoman" || name == "Times-Roman")
        mark.font = MarkFont::Times;
      else if (name == "Cour" || name == "Courier")
        mark.font = MarkFont::Courier;
      else
        mark.font = MarkFont::Helvetica;
      const auto size = parse_number(tokens[i - 1]);
      mark.font_size = size && *size > 0 ? *size : 0;  // NaN gives 0 too
    }
  }
}

std::vector<Rect> quad_point_areas(const cos::Document& document, const cos::Object* value) {
  std::vector<Rect> areas;
  if (value == nullptr) return areas;
  const cos::ObjectPtr resolved = document.resolve(*value);
  const cos::Array* array = resolved->as_array();
  if (array == nullptr) return areas;
  const std::vector<double> numbers = cos::array_numbers(*array);
  constexpr double lowest = std::numeric_limits<double>::lowest();
  constexpr double highest = std::numeric_limits<double>::max();
  for (std::size_t group = 0; group + 8 <= numbers.size(); group += 8) {
    Rect box{highest, highest, lowest, lowest};
    for (std::size_t k = 0; k < 4; ++k) {
      const double x = numbers[group + 2 * k];
      const double y = numbers[group + 2 * k + 1];
      // fmin/fmax ignore a NaN argument, so NaN takes no part.
      box[0] = std::fmin(box[0], x);
      box[2] = std::fmax(box[2], x);
      box[1] = std::fmin(box[1], y);
      box[3] = std::fmax(box[3], y);
    }
    if (!std::isfinite(box[0]) || !std::isfinite(box[1]) || !std::isfinite(box[2]) || !std::isfinite(box[3]))
      continue;
    if (box[0] > box[2] || box[1] > box[3]) continue;  // every coordinate was NaN
    areas.push_back(box);
  }
  return areas;
}

std::optional<Colour> interior_colour(const cos::Document& document, const cos::Object* value) {
  if (value == nullptr) return std::nullopt;
  const cos::ObjectPtr resolved = document.resolve(*value);
  const cos::Array* array = resolved->as_array();
  if (array == nullptr) return std::nullopt;
  const std::vector<double> n = cos::array_numbers(*array);
  switch (n.size()) {
    case 1:
      return Colour{n[0], n[0], n[0]};
    case 3:
      return Colour{n[0], n[1], n[2]};
    case 4:
      return Colour{(1 - n[0]) * (1 - n[3]), (1 - n[1]) * (1 - n[3]), (1 - n[2]) * (1 - n[3])};
    default:
      return std::nullopt;
  }
}

std::uint8_t alignment_of(const cos::Object* value) {
  if (value == nullptr) return 1;
  if (const auto i = value->as_integer()) return static_cast<std::uint8_t>(std::clamp<std::int64_t>(*i, 0, 2));
  if (value->is_real()) {
    const double d = *value->as_number();
    if (std::isfinite(d) && std::trunc(d) == d) return static_cast<std::uint8_t>(std::clamp(d, 0.0, 2.0));
  }
  return 1;
}

Item classify(const cos::Document& document, std::size_t page, const cos::Object& entry) {
  Item item;
  const auto reference = entry.as_reference();
  if (!reference) {
    // A direct Redact annotation is drawn by viewers but can't be told apart
    // from another; it is never applied, and applying refuses while it exists.
    const cos::Dictionary* dict = entry.dictionary_or_stream_dict();
    if (dict != nullptr && looks_like_redact(document, *dict)) item.kind = ItemKind::Unappliable;
    return item;
  }
  const cos::ObjectPtr object = load_or_null(document, reference->number);
  const cos::Dictionary* dict = annotation_dictionary(object);
  if (dict == nullptr) return item;
  const cos::Object* subtype = dict->get("Subtype");
  if (subtype == nullptr) return item;
  if (!subtype->is_name("Redact")) {
    if (subtype->is_reference() && document.resolve(*subtype)->is_name("Redact")) item.kind = ItemKind::Unappliable;
    return item;
  }
  RedactionMark& mark = item.mark;
  mark.page = page;
  mark.id = *reference;
  mark.areas = quad_point_areas(document, dict->get("QuadPoints"));
  if (mark.areas.empty()) {
    if (const auto rect = rect_from_object(document, dict->get("Rect"))) mark.areas.push_back(*rect);
  }
  if (mark.areas.empty()) {
    item.kind = ItemKind::Unappliable;
    return item;
  }
  if (const cos::Object* text = dict->get("OverlayText")) {
    const cos::ObjectPtr resolved = document.resolve(*text);
    if (const cos::String* s = resolved->as_string()) mark.overlay_text = cos::decode_text_string(s->bytes);
  }
  mark.fill = interior_colour(document, dict->get("IC"));
  if (const cos::Object* da = dict->get("DA")) {
    const cos::ObjectPtr resolved = document.resolve(*da);
    if (const cos::String* s = resolved->as_string()) read_appearance(s->bytes, mark);
  }
  mark.alignment = alignment_of(dict->get("Q"));
  if (const cos::Object* repeat = dict->get("Repeat"))
    if (const auto b = repeat->as_bool()) mark.repeat = *b;
  item.kind = ItemKind::Mark;
  return item;
}

bool page_listed(std::optional<std::span<const std::size_t>> pages, std::size_t page) {
  return !pages || std::find(pages->begin(), pages->end(), page) != pages->end();
}

}  // namespace

std::optional<Rect> rect_from_object(const cos::Document& document, const cos::Object* value) {
  if (value == nullptr) return std::nullopt;
  const cos::ObjectPtr resolved = document.resolve(*value);
  const cos::Array* array = resolved->as_array();
  if (array == nullptr) return std::nullopt;
  std::vector<double> n;
  for (const cos::Object& element : *array) {
    const cos::ObjectPtr e = document.resolve(element);
    if (const auto v = e->as_number()) n.push_back(*v);
  }
  if (n.size() != 4) return std::nullopt;
  for (double v : n)
    if (!std::isfinite(v)) return std::nullopt;
  return Rect{std::min(n[0], n[2]), std::min(n[1], n[3]), std::max(n[0], n[2]), std::max(n[1], n[3])};
}

MarkList read_marks(const cos::Document& document) {
  MarkList list;
  const std::vector<measure::PageEntry> pages = measure::page_list(document);
  for (std::size_t page = 0; page < pages.size(); ++page) {
    for (const cos::Object& entry : page_annotations(document, pages[page].dictionary)) {
      Item item = classify(document, page, entry);
      if (item.kind == ItemKind::Mark)
        list.marks.push_back(std::move(item.mark));
      else if (item.kind == ItemKind::Unappliable)
        list.without_area.push_back(page);
    }
  }
  return list;
}

std::expected<std::uint64_t, RedactError> clear_marks(cos::Document& document,
                                                      std::optional<std::span<const std::size_t>> pages) {
  const std::vector<measure::PageEntry> page_entries = measure::page_list(document);
  // Classify first, so that nothing changes when there is nothing to remove.
  struct PagePlan {
    std::size_t page;
    std::vector<cos::Object> items;
    std::vector<bool> drop;
  };
  std::vector<PagePlan> plans;
  cos::ObjectIdSet removed;
  std::uint64_t count = 0;
  for (std::size_t page = 0; page < page_entries.size(); ++page) {
    if (!page_listed(pages, page)) continue;
    PagePlan plan{page, page_annotations(document, page_entries[page].dictionary), {}};
    plan.drop.assign(plan.items.size(), false);
    for (std::size_t i = 0; i < plan.items.size(); ++i) {
      const Item item = classify(document, page, plan.items[i]);
      if (item.kind == ItemKind::Other) continue;
      plan.drop[i] = true;
      ++count;
      if (const auto id = plan.items[i].as_reference()) removed.insert(*id);
    }
    plans.push_back(std::move(plan));
  }
  if (count == 0) return std::unexpected(RedactError{RedactError::NoMarks{}});

  for (PagePlan& plan : plans) {
    cos::Array kept;
    bool dropped = false;
    for (std::size_t i = 0; i < plan.items.size(); ++i) {
      bool drop = plan.drop[i];
      if (!drop) {
        if (const auto id = plan.items[i].as_reference()) {
          if (removed.contains(*id)) {
            drop = true;
          } else {
            const cos::ObjectPtr object = load_or_null(document, id->number);
            if (const cos::Dictionary* dict = annotation_dictionary(object)) {
              const auto parent = dict->get_reference("Parent");
              drop = parent && removed.contains(*parent);
            }
          }
        }
      }
      if (drop)
        dropped = true;
      else
        kept.push_back(plan.items[i]);
    }
    if (!dropped) continue;
    const cos::ObjectId page_id = page_entries[plan.page].id;
    const cos::ObjectPtr page_object = load_or_null(document, page_id.number);
    cos::Object copy = page_object->clone();
    cos::Dictionary* dict = copy.as_dictionary_mut();
    if (dict == nullptr && copy.as_stream_mut() != nullptr) dict = &copy.as_stream_mut()->dict;
    if (dict == nullptr)
      return std::unexpected(RedactError::cos(cos::Error{cos::Error::NotADictionary{page_id.number, page_id.generation}}));
    dict->set("Annots", cos::Object(std::move(kept)));
    document.set_object(page_id.number, page_id.generation, std::move(copy));
  }
  return count;
}

cos::ObjectIdSet annotation_ids(const cos::Document& document) {
  cos::ObjectIdSet ids;
  for (const measure::PageEntry& page : measure::page_list(document))
    for (const cos::Object& entry : page_annotations(document, page.dictionary))
      if (const auto id = entry.as_reference()) ids.insert(*id);
  return ids;
}

}  // namespace quill::redact
