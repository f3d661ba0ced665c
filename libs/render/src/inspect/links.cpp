#include "render/links.hpp"

#include "render/destinations.hpp"
#include "render/inspection_values.hpp"

namespace quill::render {
namespace {

std::optional<LinkTarget> action_target(const InspectContext& context, const cos::Dictionary& annotation,
                                        DocumentInspection& report) {
  const ObjectSource& source = context.source;
  const cos::Object* a = annotation.get("A");
  if (a == nullptr) return std::nullopt;
  const cos::Dictionary* action = resolve_or_self(source, *a).as_dictionary();
  if (action == nullptr) return std::nullopt;
  auto type = name_value(source, *action, "S");
  if (!type) return std::nullopt;
  if (*type == "URI") {
    const cos::Object* uri = action->get("URI");
    if (uri == nullptr) return std::nullopt;
    const cos::String* text = resolve_or_self(source, *uri).as_string();
    if (text == nullptr) return std::nullopt;
    return LinkTarget{LinkTarget::Uri{lossy_utf8(text->bytes)}};
  }
  if (*type == "GoTo") {
    const cos::Object* d = action->get("D");
    if (d == nullptr) return std::nullopt;
    auto destination = resolve_destination(context, *d, 0);
    if (!destination) return std::nullopt;
    return LinkTarget{std::move(*destination)};
  }
  if (*type == "GoToR") {
    if (auto remote = parse_remote_go_to(context, *action)) return LinkTarget{std::move(*remote)};
    return default_remote_action();
  }
  if (*type == "SetOCGState") return LinkTarget{parse_set_ocg_state(context, *action)};
  if (*type == "JavaScript") report.has_javascript = true;
  return LinkTarget{LinkTarget::Other{*type}};
}

}  // namespace

void read_link(const InspectContext& context, const cos::Dictionary& annotation, std::uint64_t page,
               std::uint64_t index, DocumentInspection& report) {
  const cos::Object* rect = annotation.get("Rect");
  if (rect == nullptr) return;
  std::optional<LinkTarget> target;
  if (const cos::Object* dest = annotation.get("Dest")) {
    auto destination = resolve_destination(context, *dest, 0);
    if (!destination) return;
    target = LinkTarget{std::move(*destination)};
  } else {
    target = action_target(context, annotation, report);
  }
  if (!target) return;
  report.links.push_back(LinkEntry{std::move(*target), rect_value(resolve_or_self(context.source, *rect)), page, index});
}

}  // namespace quill::render
