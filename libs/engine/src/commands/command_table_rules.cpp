#include <algorithm>
#include <crypt/security_handler.hpp>

#include "engine/command_table.hpp"
#include "engine/edit_rules.hpp"
#include "engine/session.hpp"

namespace quill::engine {

namespace {

// The handler whose rights apply to the document as it now stands.
const crypt::SecurityHandler* current_handler(const cos::Document& document) {
  return document.security[document.security_changed != 0 ? 1 : 0].get();
}

bool has_bits(const crypt::SecurityHandler* handler, std::uint32_t any_of) {
  if (!handler) return true;
  const crypt::Permissions rights = handler->permissions();
  return rights.owner_access || (rights.bits & any_of) != 0;
}

std::size_t redaction_marks(const OpenDocument& record) {
  return static_cast<std::size_t>(std::count_if(record.inspection.annotations.begin(),
                                                record.inspection.annotations.end(),
                                                [](const auto& a) { return a.subtype == "Redact"; }));
}

}  // namespace

std::vector<PageAdditionKind> page_addition_kinds(const OpenDocument&) {
  // No page additions are written or recognised yet, so no page carries one.
  return {};
}

bool command_available(const CommandSpec& spec, const Session& session, std::optional<std::uint64_t> active) {
  const EnableClass kind = spec.enable.kind;
  if (kind == EnableClass::Always) return true;
  const OpenDocument* record = active ? session.find(*active) : nullptr;
  if (!record) return false;
  if (kind == EnableClass::Document || kind == EnableClass::CoverPage) return true;

  const cos::Document* document = record->document ? &*record->document : nullptr;
  const crypt::SecurityHandler* handler = document ? current_handler(*document) : nullptr;
  if (kind == EnableClass::ExtractContent || kind == EnableClass::PrintDocument)
    return has_bits(handler, kind == EnableClass::ExtractContent ? permission::copy : permission::print);
  if (!document) return false;

  switch (kind) {
    case EnableClass::AssemblePages:
      return has_bits(handler, permission::assemble | permission::modify);
    case EnableClass::ModifyContents:
      return has_bits(handler, permission::modify);
    case EnableClass::Annotate:
      return has_bits(handler, permission::annotate);
    case EnableClass::FillForm:
      return has_bits(handler, permission::annotate | permission::fill_in) && !record->form_model->fields.empty();
    case EnableClass::HasComments:
      return has_bits(handler, permission::modify) && !record->inspection.annotations.empty();
    case EnableClass::HasFormFields:
      return has_bits(handler, permission::modify) && !record->form_model->fields.empty();
    case EnableClass::HasRedactionMarks:
      return has_bits(handler, permission::modify) && redaction_marks(*record) > 0;
    case EnableClass::HasPageAddition: {
      if (!has_bits(handler, permission::modify)) return false;
      const auto kinds = page_addition_kinds(*record);
      return std::find(kinds.begin(), kinds.end(), spec.enable.addition) != kinds.end();
    }
    case EnableClass::SetPassword:
      return true;
    case EnableClass::RemoveSecurity:
      // The document reports security settings exactly when it is encrypted.
      return handler != nullptr;
    case EnableClass::UnlockPermissions: {
      if (!handler) return false;
      const crypt::Permissions rights = handler->permissions();
      return !rights.owner_access && (rights.bits & permission::all_user) != permission::all_user;
    }
    case EnableClass::CanUndo:
      return !record->undo_revisions.empty();
    case EnableClass::CanRedo:
      return !record->redo_revisions.empty();
    default:
      return false;
  }
}

std::string command_label(const CommandSpec& spec, const Session& session, std::optional<std::uint64_t> active) {
  const OpenDocument* record = active ? session.find(*active) : nullptr;
  if (record && record->document) {
    if (spec.id == "edit.undo" && !record->undo_revisions.empty())
      return "Undo " + record->undo_revisions.back().label.text;
    if (spec.id == "edit.redo" && !record->redo_revisions.empty())
      return "Redo " + record->redo_revisions.back().label.text;
  }
  return std::string(spec.label);
}

}  // namespace quill::engine
