// The refusal a disabled command shows. The availability rule is the
// engine's; the text says why, by enable class, with a command's own text
// where the class text would give the wrong reason.
#include <crypt/security_handler.hpp>
#include <engine/edit_rules.hpp>

#include "ui/app.hpp"
#include "ui/commands/command_runner.hpp"
#include "ui/i18n/text.hpp"

namespace quill::ui::commands {

namespace {

using engine::EnableClass;

constexpr std::string_view kOpenFirst = "Open a document first";
constexpr std::string_view kNotAllowed = "The document's security settings don't allow this change";

// Texts chosen per command, ahead of their class's text.
struct CommandRefusal {
  std::string_view id;
  std::string_view text;
};
constexpr CommandRefusal kCommandRefusals[] = {
    {"comment.export", "This document has no comments to export"},
    {"comment.summarize", "This document has no comments to summarize"},
    {"form.import_data", "This document has no form fields"},
    {"form.export_data", "This document has no form fields"},
    {"form.tab_order.row", "This document has no form fields"},
    {"form.tab_order.column", "This document has no form fields"},
    {"form.tab_order.structure", "This document has no form fields"},
    {"form.field.properties", "This document has no form fields"},
};

// The class texts.
struct ClassRefusal {
  EnableClass kind;
  std::string_view text;
};
constexpr ClassRefusal kClassRefusals[] = {
    {EnableClass::Document, kOpenFirst},
    {EnableClass::AssemblePages, kNotAllowed},
    {EnableClass::ModifyContents, kNotAllowed},
    {EnableClass::Annotate, kNotAllowed},
    {EnableClass::ExtractContent, "The document's security settings don't allow copying text and images"},
    {EnableClass::PrintDocument, "The document's security settings don't allow printing"},
    {EnableClass::FillForm, "This document has no form fields you can fill in"},
    {EnableClass::HasComments, "This document has no comments to flatten"},
    {EnableClass::HasFormFields, "This document has no form fields to flatten"},
    {EnableClass::HasRedactionMarks, "There are no redaction marks (mark text, areas or pages first)"},
    {EnableClass::HasPageAddition, "This document has no {kind} to change"},
    {EnableClass::UnlockPermissions, "This document has no restrictions to lift"},
    {EnableClass::CanUndo, "Nothing to undo"},
    {EnableClass::CanRedo, "Nothing to redo"},
    {EnableClass::CoverPage, "Switch to two-page view first to show the cover page"},
};

const crypt::SecurityHandler* current_handler(const cos::Document& document) {
  return document.security[document.security_changed != 0 ? 1 : 0].get();
}

// Editable and (unencrypted, owner access or all eight permission bits).
bool full_control(const engine::OpenDocument& record) {
  if (!record.document) return false;
  const crypt::SecurityHandler* handler = current_handler(*record.document);
  if (!handler) return true;
  const crypt::Permissions rights = handler->permissions();
  return rights.owner_access || (rights.bits & engine::permission::all_user) == engine::permission::all_user;
}

// Whether the permission a state class needs besides its own condition is
// missing: then the security settings are the reason, not the content.
bool lacks_permission(const engine::OpenDocument& record, EnableClass kind) {
  if (!record.document) return false;
  const crypt::SecurityHandler* handler = current_handler(*record.document);
  if (!handler) return false;
  const crypt::Permissions rights = handler->permissions();
  if (rights.owner_access) return false;
  std::uint32_t needed = 0;
  switch (kind) {
    case EnableClass::FillForm: needed = engine::permission::annotate | engine::permission::fill_in; break;
    case EnableClass::HasComments:
    case EnableClass::HasFormFields:
    case EnableClass::HasRedactionMarks:
    case EnableClass::HasPageAddition: needed = engine::permission::modify; break;
    default: return false;
  }
  return (rights.bits & needed) == 0;
}

std::string_view addition_name(engine::PageAdditionKind kind) {
  switch (kind) {
    case engine::PageAdditionKind::HeaderFooter: return "header or footer";
    case engine::PageAdditionKind::Watermark: return "watermark";
    case engine::PageAdditionKind::Background: return "background";
  }
  return "";
}

}  // namespace

std::string refusal_text(const App& app, const engine::CommandSpec& spec) {
  const EnableClass kind = spec.enable.kind;
  if (kind == EnableClass::Always) return {};
  // Conditions of the interface alone have no text that would tell the truth.
  if (spec.id == "edit.copy" || spec.id == "view.next_view" || spec.id == "view.previous_view") {
    const bool engine_allows = engine::command_available(
        spec, app.session,
        app.active_tab && *app.active_tab < app.tabs.size() ? std::optional(app.tabs[*app.active_tab].document_id)
                                                            : std::nullopt);
    if (engine_allows) return {};
  }
  const DocTab* tab = app.active_tab && *app.active_tab < app.tabs.size() ? &app.tabs[*app.active_tab] : nullptr;
  const engine::OpenDocument* record = tab ? app.session.find(tab->document_id) : nullptr;
  if (kind == EnableClass::CanUndo) return i18n::tr("Nothing to undo");
  if (kind == EnableClass::CanRedo) return i18n::tr("Nothing to redo");
  if (!record) return i18n::tr(kOpenFirst);

  if (kind == EnableClass::SetPassword || kind == EnableClass::RemoveSecurity) {
    if (!full_control(*record)) return i18n::fill_placeholders(i18n::tr("{name} is read-only"), {{"name", record->name}});
    return i18n::tr("This document isn't password-protected");
  }
  if (lacks_permission(*record, kind)) return i18n::tr(kNotAllowed);
  for (const CommandRefusal& own : kCommandRefusals)
    if (own.id == spec.id) return i18n::tr(own.text);
  for (const ClassRefusal& refusal : kClassRefusals) {
    if (refusal.kind != kind) continue;
    if (kind == EnableClass::HasPageAddition)
      return i18n::fill_placeholders(i18n::tr(refusal.text), {{"kind", i18n::tr(addition_name(spec.enable.addition))}});
    return i18n::tr(refusal.text);
  }
  return {};
}

}  // namespace quill::ui::commands
