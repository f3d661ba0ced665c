#include "organize/page_form.hpp"

#include <array>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "organize/limits.hpp"
#include "organize/object_copy.hpp"
#include "organize/object_edit.hpp"
#include "organize/optional_content.hpp"
#include "organize/page_operations.hpp"
#include "organize/page_tree.hpp"

namespace quill::organize {

std::optional<Rect> read_rect_entry(const cos::Document& document, const cos::Dictionary& entries,
                                    std::string_view key) {
  // The box rule of page boxes: an infinite BBox, Matrix or size must never
  // reach a stream.
  return read_box(document, entries.get(key));
}

Result<PageForm> page_as_form_xobject(cos::Document& target, const cos::Document& source, std::uint64_t index) {
  auto pages = page_tree_walk(source);
  if (!pages) return std::unexpected(pages.error());
  if (index >= pages->size()) return std::unexpected(Error::page_out_of_range(index));
  const PageEntry& entry = (*pages)[index];
  cos::ObjectPtr page_object = source.get_object(entry.id.number);
  const cos::Dictionary* own_ptr = dictionary_of(*page_object);
  const cos::Dictionary own = own_ptr ? *own_ptr : cos::Dictionary();

  Rect box = read_rect_entry(source, entry.inherited, "CropBox")
                 .or_else([&] { return read_rect_entry(source, entry.inherited, "MediaBox"); })
                 .value_or(default_media_box);
  const double w = box.right - box.left;
  const double h = box.top - box.bottom;
  if (w < 1.0 || h < 1.0)
    return std::unexpected(Error::failed(fmt::format("page {} has no visible area", index + 1)));

  std::int64_t r = 0;
  if (const cos::Object* rotate = entry.inherited.get("Rotate")) r = ((rotation_value(source, rotate) % 360) + 360) % 360;

  std::vector<std::uint8_t> content;
  if (const cos::Object* contents_value = own.get("Contents")) {
    cos::ObjectPtr contents = source.resolve(*contents_value);
    std::vector<cos::Object> parts;
    if (const cos::Array* array = contents->as_array())
      parts = *array;
    else
      parts.push_back(contents->clone());
    for (const cos::Object& part_value : parts) {
      cos::ObjectPtr part = source.resolve(part_value);
      const cos::Stream* stream = part->as_stream();
      if (!stream) continue;
      auto decoded = stream->decode_lenient(limits::form_content_bytes);
      if (!decoded)
        return std::unexpected(Error::failed(fmt::format("page {} content: {}", index + 1, decoded.error().message())));
      content.insert(content.end(), decoded->begin(), decoded->end());
      content.push_back('\n');
    }
  }

  ImportContext context = ImportContext::create(source, {});
  cos::Object resources{cos::Dictionary()};
  if (const cos::Object* value = entry.inherited.get("Resources")) {
    auto copied = copy_object(context, target, *value);
    if (!copied) return std::unexpected(copied.error());
    resources = std::move(*copied);
  }
  if (auto registered = register_optional_content(target, source, context.optional_content); !registered)
    return std::unexpected(registered.error());

  const double x0 = box.left, y0 = box.bottom, x1 = box.right, y1 = box.top;
  std::array<double, 6> m{1, 0, 0, 1, -x0, -y0};
  if (r == 90)
    m = {0, -1, 1, 0, -y0, x1};
  else if (r == 180)
    m = {-1, 0, 0, -1, x1, y1};
  else if (r == 270)
    m = {0, 1, -1, 0, y1, -x0};

  auto reals = [](std::span<const double> values) {
    cos::Array out;
    for (double v : values) out.push_back(cos::Object(v + 0.0));  // no -0 in the file
    return cos::Object(std::move(out));
  };
  cos::Dictionary dict;
  dict.set("Type", cos::Object::new_name("XObject"));
  dict.set("Subtype", cos::Object::new_name("Form"));
  dict.set("BBox", reals(std::array<double, 4>{x0, y0, x1, y1}));
  dict.set("Matrix", reals(m));
  dict.set("Resources", std::move(resources));
  cos::Stream stream = cos::Stream::new_flate(std::move(dict), content);
  cos::ObjectId id{target.add_object(cos::Object(std::move(stream))), 0};
  if (r == 90 || r == 270) return PageForm{id, h, w};
  return PageForm{id, w, h};
}

}  // namespace quill::organize
