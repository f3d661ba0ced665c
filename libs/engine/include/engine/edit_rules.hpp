#pragma once
// How an edit is classified: the permission it needs in an encrypted
// document, its category, whether it runs document scripts, the passwords
// it leaves behind, and whether a signed document may take it. Pure.

#include <cos/document.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/edit_category.hpp"
#include "engine/edit_op.hpp"
#include "engine/error.hpp"
#include "engine/passwords.hpp"

namespace quill::engine {

namespace permission {
inline constexpr std::uint32_t print = 0x4;
inline constexpr std::uint32_t modify = 0x8;
inline constexpr std::uint32_t copy = 0x10;
inline constexpr std::uint32_t annotate = 0x20;
inline constexpr std::uint32_t fill_in = 0x100;
inline constexpr std::uint32_t extract = 0x200;
inline constexpr std::uint32_t assemble = 0x400;
inline constexpr std::uint32_t high_quality_print = 0x800;
inline constexpr std::uint32_t all_user = 0xF3C;
}  // namespace permission

// NotPermitted with the phrase of the operation's class, or nothing. The
// owner flag allows everything; a batch is checked item by item.
std::optional<Error> permission_refusal(const EditOp& op, std::uint32_t bits, bool owner);

EditCategory edit_category(const EditOp& op);

// FillField, SetFieldScript, RunJavaScript, SetCalculationOrder, or a batch
// holding one at any depth.
bool runs_document_scripts(const EditOp& op);

// For a signed document: whether the change could not be appended as an
// incremental update.
bool signed_document_refuses(const cos::Document& unedited, const cos::Document& working);

// The passwords after a security edit; nothing when the edit keeps them.
std::optional<DocumentPasswords> passwords_after_edit(const EditOp& op);

// The field names FillField fills and whether ClearForm runs, also inside
// batches, appended to what is there.
void script_targets_of_edit(const EditOp& op, std::vector<std::string>& names, bool& form_cleared);

}  // namespace quill::engine
