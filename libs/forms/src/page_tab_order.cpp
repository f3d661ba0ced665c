#include "forms/page_tab_order.hpp"

#include <fmt/format.h>

#include <vector>

#include "forms/form_model.hpp"

namespace quill::forms {

std::expected<void, Error> set_page_tab_order(cos::Document& document, std::span<const std::uint64_t> pages,
                                              std::uint8_t order) {
  if (order > static_cast<std::uint8_t>(PageTabOrder::Remove)) return std::unexpected(Error::other("unknown tab order"));
  const std::vector<cos::ObjectId> ids = page_ids(document);
  for (std::uint64_t page : pages)
    if (page >= ids.size()) return std::unexpected(Error::other(fmt::format("page {} does not exist", page + 1)));
  constexpr const char* names[] = {"R", "C", "S"};
  for (std::uint64_t page : pages) {
    const cos::ObjectId id = ids[page];
    auto loaded = document.load_object(id.number);
    if (!loaded) return std::unexpected(Error::cos(loaded.error()));
    const cos::Dictionary* dict = (*loaded)->as_dictionary();
    if (!dict) return std::unexpected(Error::cos(cos::Error::not_a_dictionary(id)));
    cos::Dictionary changed = dict->clone();
    if (order == static_cast<std::uint8_t>(PageTabOrder::Remove)) changed.remove("Tabs");
    else changed.set("Tabs", cos::Object::new_name(names[order]));
    document.set_object(id.number, id.generation, cos::Object(std::move(changed)));
  }
  return {};
}

}  // namespace quill::forms
