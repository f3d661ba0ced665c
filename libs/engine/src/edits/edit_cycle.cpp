#include <fmt/format.h>

#include <crypt/security_handler.hpp>

#include "edits/edit_cycle_steps.hpp"
#include "engine/dispatch.hpp"
#include "engine/edit_labels.hpp"
#include "engine/edit_rules.hpp"
#include "engine/limits.hpp"
#include "engine/session.hpp"
#include "support/failure_guard.hpp"

namespace quill::engine {

namespace {

constexpr std::string_view xfa_removed_prefix = "XFA removed: ";
constexpr std::string_view time_out_notice =
    "A script of this form ran too long and was abandoned; the form's scripts are off for this document (reopen "
    "it to run them again)";

// The handler whose rights apply to the document as it now stands.
const crypt::SecurityHandler* effective_handler(const cos::Document& document) {
  return document.security[document.security_changed != 0 ? 1 : 0].get();
}

}  // namespace

std::string renamed_fields_warning(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string list;
  const std::size_t shown = std::min(pairs.size(), limits::renamed_fields_listed);
  for (std::size_t i = 0; i < shown; ++i) {
    if (i > 0) list += ", ";
    list += pairs[i].first + " \u2192 " + pairs[i].second;
  }
  std::string more = pairs.size() > shown ? fmt::format(", and {} more", pairs.size() - shown) : "";
  return fmt::format(
      "inserted pages renamed {} form field{} to keep their names separate ({}{}); scripts that refer to the old "
      "names were not rewritten",
      pairs.size(), pairs.size() == 1 ? "" : "s", list, more);
}

EditLabel label_of(const EditOp& op, const EditContext& context) {
  if (const auto* insert = op.get<op::InsertPagesFrom>(); insert && !context.renamed_fields.empty()) {
    const char* template_text = context.renamed_fields.size() == 1 ? "Insert pages from {name} \u2014 1 field renamed"
                                                                   : "Insert pages from {name} \u2014 fields renamed";
    return {fill_label(template_text, insert->source_name), insert->source_name, template_text};
  }
  return edit_label(op);
}

OpenDocument* Session::find(std::uint64_t id) {
  for (OpenDocument& record : documents)
    if (record.id == id) return &record;
  return nullptr;
}

const OpenDocument* Session::find(std::uint64_t id) const {
  for (const OpenDocument& record : documents)
    if (record.id == id) return &record;
  return nullptr;
}

OpenOptions Session::open_options() const {
  Now current = now(clock);
  return {current.valid, current.seconds, scripts_off, trusted_certificates};
}

std::expected<void, Error> Session::apply_edit(std::uint64_t id, EditOp op) {
  const Now current = now(clock);
  const LocalDate date = current_local_date(clock);
  OpenDocument* record = find(id);
  if (!record) return std::unexpected(Error::NoSuchDocument{});
  record->undrawn_characters.clear();

  const XfaKind xfa = xfa_kind(record->inspection);
  const EditCategory category = edit_category(op);

  EditContext context;
  context.modification_date = modification_date(current);
  context.page_count = record->page_count();
  context.edit_date = date;
  context.seed = edit_seed(clock, id, record->edit_counter, current);
  const bool is_signed = record->is_signed();

  if (!record->document) return std::unexpected(Error::NotEditable{record->not_editable_reason.value_or("")});
  if (const crypt::SecurityHandler* handler = effective_handler(*record->document)) {
    const crypt::Permissions rights = handler->permissions();
    if (auto refused = permission_refusal(op, rights.bits, rights.owner_access)) return std::unexpected(*refused);
  }
  // The XFA data of a form is not written back yet: changes that would leave
  // it behind the fields are refused rather than made stale. Converting to
  // a static form takes the XFA away, so nothing is left stale.
  if (xfa != XfaKind::None && !op.get<op::ConvertToStaticForm>() &&
      (category == EditCategory::General || category == EditCategory::FormFilling ||
       category == EditCategory::PageContent))
    return std::unexpected(Error::other("this change isn't available in an XFA form yet"));

  cos::Document working = record->document->clone();

  auto dispatched = guarded([&] { return edit_op_dispatch(working, op, context); });
  if (!dispatched)
    return std::unexpected(Error::other(fmt::format("{} failed unexpectedly ({}); the document was not changed",
                                                    edit_label(op).text, dispatched.error())));
  if (!*dispatched) return std::unexpected(dispatched->error());

  if (const auto* redaction = op.get<op::ApplyRedactions>()) {
    auto verified = guarded([&] { return verify_redaction(*record, working, *redaction, context); });
    if (!verified)
      return std::unexpected(Error::other(fmt::format("{} failed unexpectedly ({}); the document was not changed",
                                                      edit_label(op).text, verified.error())));
    if (!*verified) return std::unexpected(verified->error());
  }

  if (!context.renamed_fields.empty()) working.push_warning(renamed_fields_warning(context.renamed_fields));
  EditLabel label = label_of(op, context);

  if (is_signed && signed_document_refuses(*record->document, working))
    return std::unexpected(Error::NotInSignedDocument{label.text});

  std::vector<UndrawnCharacter> undrawn;
  if (category == EditCategory::General || category == EditCategory::Comments ||
      category == EditCategory::FormFilling) {
    auto listed = guarded([&] { return undrawn_characters(*record->document, working); });
    if (listed) undrawn = std::move(*listed);
  }

  // ---- From here on nothing is refused by the rules. ----
  cos::Document unedited = std::move(*record->document);
  record->document.emplace(std::move(working));
  DocumentPasswords old_passwords = record->passwords;
  if (auto changed = passwords_after_edit(op)) record->passwords = std::move(*changed);
  // The oldest revision makes room, but comes back if the reopen fails.
  std::optional<Revision> dropped;
  if (record->undo_revisions.size() >= limits::max_undo_revisions) {
    dropped.emplace(std::move(record->undo_revisions.front()));
    record->undo_revisions.erase(record->undo_revisions.begin());
  }
  record->undo_revisions.push_back(Revision{label, std::move(unedited), std::move(old_passwords), category});
  // Kept until the reopen succeeds: a failed edit leaves the redo list.
  std::vector<Revision> redo = std::move(record->redo_revisions);
  record->redo_revisions.clear();

  record->sync_passwords();
  auto reopened = guarded([&] {
    return category == EditCategory::PageContent ? record->reopen_light(&op) : record->refresh_after_edit(category);
  });
  std::optional<Error> failure;
  if (!reopened)
    failure = Error::reopen_failed(reopened.error());
  else if (!*reopened)
    failure = reopened->error();

  if (failure) {
    Revision revision = std::move(record->undo_revisions.back());
    record->undo_revisions.pop_back();
    record->document.emplace(std::move(revision.document));
    record->passwords = std::move(revision.passwords);
    if (dropped) record->undo_revisions.insert(record->undo_revisions.begin(), std::move(*dropped));
    record->redo_revisions = std::move(redo);
    record->sync_passwords();
    auto again = guarded([&] { return record->reopen(true); });
    if (!again || !*again) record->rebuild_render_service();
    return std::unexpected(*failure);
  }

  record->modified = true;
  ++record->edit_counter;
  record->undrawn_characters = std::move(undrawn);
  if (!context.removal_list.empty()) {
    std::erase_if(record->notices, [](const std::string& n) { return !n.starts_with(xfa_removed_prefix); });
    std::vector<std::string> lines;
    for (const std::string& line : context.removal_list) lines.push_back(std::string(xfa_removed_prefix) + line);
    add_notices(record->notices, lines);
    add_notices(record->inspection.notes, lines);
  }
  add_notices(record->inspection.notes, record->notices);
  record->script_outputs.append(context.outputs);
  if (context.script_timed_out) {
    record->scripts_stopped = true;
    record->script_outputs.warnings.emplace_back(time_out_notice);
  }
  return {};
}

}  // namespace quill::engine
