#include "engine/document_loading.hpp"

#include "engine/limits.hpp"

namespace quill::engine {

cos::SaveOptions engine_save_options(std::optional<std::string> modification_date) {
  cos::SaveOptions options;
  options.modification_date = std::move(modification_date);
  options.id_seed = limits::save_id_seed;
  options.use_object_streams = true;
  return options;
}

std::expected<cos::Document, cos::Error> load_with_password(const cos::BufferPtr& bytes,
                                                            const std::optional<std::string>& password) {
  auto source = password ? cos::SecuritySource::with_password(*password) : cos::SecuritySource::none();
  return cos::Document::load(bytes, std::move(source), limits::decode_limit);
}

std::expected<cos::Document, cos::Error> load_with_passwords(const cos::BufferPtr& bytes,
                                                             const DocumentPasswords& passwords) {
  auto loaded = load_with_password(bytes, passwords.for_loading());
  if (!loaded && loaded.error().is<cos::Error::WrongPassword>() && passwords.owner && passwords.user)
    loaded = load_with_password(bytes, passwords.user);
  return loaded;
}

bool xref_is_sound(const cos::Document& document) {
  if (!document.revisions || document.revisions->empty()) return true;
  for (std::uint32_t number : document.object_numbers()) {
    if (number == 0 || document.overlay.contains(number)) continue;
    auto entry = document.xref_entry(number);
    if (!entry || (!entry->as_in_file() && !entry->as_compressed())) continue;
    if (!document.entry_matches_object(number)) return false;
  }
  return true;
}

}  // namespace quill::engine
