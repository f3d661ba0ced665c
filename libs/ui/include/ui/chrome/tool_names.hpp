#pragma once
// The small tables that name tools: comment tools, Fill & Sign tools, form
// fields and the Tools catalogue. Pure.

#include <cstdint>
#include <optional>
#include <string_view>

#include <render/inspection.hpp>

namespace quill::ui {

namespace comments {
// "comment.NAME" -> comment-tool code 0 to 18.
std::optional<std::uint8_t> comment_tool_from_id(std::string_view id);
// The comment-tool group (0 notes, 1 text markup, 2 drawing) of a code.
std::uint8_t comment_tool_group(std::uint8_t code);
// The comment-tool code of an annotation, by subtype and intent; none for
// other subtypes and for Fill & Sign text (a typewriter FreeText). Never Arrow:
// an arrow is a Line.
std::optional<std::uint8_t> comment_kind_of(const render::AnnotationEntry& entry);
}  // namespace comments

namespace fill_sign {
// "sign.fill.NAME" -> Fill & Sign tool code 0 to 7.
std::optional<std::uint8_t> tool_from_id(std::string_view id);
}  // namespace fill_sign

namespace forms {
// "form.add.NAME" -> form-field kind code 0 to 9.
std::optional<std::uint8_t> add_field_command_id(std::string_view id);
}  // namespace forms

// The Tools catalogue's canonical identifier for an id.
std::optional<std::string_view> tool_by_id(std::string_view id);

}  // namespace quill::ui
