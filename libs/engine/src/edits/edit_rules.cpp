#include "engine/edit_rules.hpp"

namespace quill::engine {

namespace {

bool in(std::size_t i, std::size_t first, std::size_t last) { return i >= first && i <= last; }

// Variant numbers of the operations the rules name.
constexpr std::size_t add_comment = 20, fill_field = 37, clear_form = 38, set_field_image = 41, set_field_script = 54,
                      run_java_script = 57, run_form_script = 58, set_calculation_order = 66, protect = 89,
                      remove_security = 90, batch = 91;
constexpr std::size_t file_attachment_kind = 18;
constexpr int max_depth = 256;

bool scripts_at(const EditOp& op, int depth) {
  const std::size_t i = op.index();
  if (i == fill_field || i == set_field_script || i == run_java_script || i == set_calculation_order) return true;
  if (const auto* b = op.get<op::Batch>(); b && depth < max_depth)
    for (const EditOp& item : b->ops)
      if (scripts_at(item, depth + 1)) return true;
  return false;
}

std::optional<Error> refusal_at(const EditOp& op, std::uint32_t bits, int depth) {
  using namespace permission;
  const std::size_t i = op.index();
  auto refuse = [](const char* phrase) { return std::optional<Error>(Error::NotPermitted{phrase}); };
  if (i == batch) {
    if (depth >= max_depth) return std::nullopt;
    for (const EditOp& item : op.get<op::Batch>()->ops)
      if (auto refused = refusal_at(item, bits, depth + 1)) return refused;
    return std::nullopt;
  }
  if (in(i, 0, 8) || in(i, 10, 17)) {
    if (bits & (modify | assemble)) return std::nullopt;
    return refuse("page changes");
  }
  if (in(i, 18, 36)) {
    if (bits & annotate) return std::nullopt;
    return refuse("comments");
  }
  if (i == fill_field || i == clear_form || i == set_field_image || i == run_java_script || i == run_form_script) {
    if (bits & (annotate | fill_in)) return std::nullopt;
    return refuse("filling in form fields");
  }
  if (i == protect || i == remove_security) {
    if ((bits & all_user) == all_user) return std::nullopt;
    return refuse("changing security");
  }
  if (bits & modify) return std::nullopt;
  return refuse("changes to the document");
}

EditCategory category_at(const EditOp& op, int depth) {
  const std::size_t i = op.index();
  if (i == 9) return EditCategory::Metadata;
  if (i == 18 || in(i, 21, 36)) return EditCategory::Comments;
  if (i == add_comment)
    return op.get<op::AddComment>()->spec.kind.index() == file_attachment_kind ? EditCategory::General
                                                                               : EditCategory::Comments;
  if (i == fill_field || i == clear_form || i == set_field_image || i == run_java_script)
    return EditCategory::FormFilling;
  if (in(i, 78, 82)) return EditCategory::Links;
  if (in(i, 60, 63) || in(i, 67, 75)) return EditCategory::PageContent;
  if (i == batch) {
    const auto& ops = op.get<op::Batch>()->ops;
    if (ops.empty() || depth >= max_depth) return EditCategory::General;
    const EditCategory first = category_at(ops.front(), depth + 1);
    for (const EditOp& item : ops)
      if (category_at(item, depth + 1) != first) return EditCategory::General;
    return first;
  }
  return EditCategory::General;
}

std::optional<DocumentPasswords> passwords_at(const EditOp& op, int depth) {
  if (const auto* p = op.get<op::ProtectWithPassword>())
    return DocumentPasswords{p->open_password, p->permissions_password ? p->permissions_password : p->open_password};
  if (op.get<op::RemoveSecurity>()) return DocumentPasswords{};
  if (const auto* b = op.get<op::Batch>(); b && depth < max_depth)
    for (auto it = b->ops.rbegin(); it != b->ops.rend(); ++it)
      if (auto found = passwords_at(*it, depth + 1)) return found;
  return std::nullopt;
}

void targets_at(const EditOp& op, std::vector<std::string>& names, bool& cleared, int depth) {
  if (const auto* f = op.get<op::FillField>())
    names.push_back(f->name);
  else if (op.get<op::ClearForm>())
    cleared = true;
  else if (const auto* b = op.get<op::Batch>(); b && depth < max_depth)
    for (const EditOp& item : b->ops) targets_at(item, names, cleared, depth + 1);
}

}  // namespace

std::optional<Error> permission_refusal(const EditOp& op, std::uint32_t bits, bool owner) {
  if (owner) return std::nullopt;
  return refusal_at(op, bits, 0);
}

EditCategory edit_category(const EditOp& op) { return category_at(op, 0); }

bool runs_document_scripts(const EditOp& op) { return scripts_at(op, 0); }

bool signed_document_refuses(const cos::Document& unedited, const cos::Document& working) {
  const bool unedited_flagged = unedited.security_changed != 0 || unedited.needs_full_rewrite;
  const bool working_flagged = working.security_changed != 0 || working.needs_full_rewrite;
  if (working_flagged && !unedited_flagged) return true;
  const bool has_sections = working.revisions && !working.revisions->empty();
  return (!working.overlay.empty() || working.security_changed != 0) && !has_sections;
}

std::optional<DocumentPasswords> passwords_after_edit(const EditOp& op) { return passwords_at(op, 0); }

void script_targets_of_edit(const EditOp& op, std::vector<std::string>& names, bool& form_cleared) {
  targets_at(op, names, form_cleared, 0);
}

}  // namespace quill::engine
