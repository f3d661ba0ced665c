#include "engine/optimize_job.hpp"

#include "engine/document_loading.hpp"
#include "engine/session.hpp"

namespace quill::engine {

std::expected<OptimizeWork, Error> Session::prepare_optimize_work(std::uint64_t id,
                                                                  std::vector<std::uint8_t> hidden_kinds) const {
  const OpenDocument* record = find(id);
  if (!record) return std::unexpected(Error::NoSuchDocument{});
  // The optimiser writes a whole new file: never for a signed document,
  // whether or not it could be edited.
  if (record->is_signed()) return std::unexpected(Error::SignedDocument{});
  if (!record->document) return std::unexpected(Error::NotEditable{record->not_editable_reason.value_or("")});
  return OptimizeWork{record->document->clone(), std::move(hidden_kinds),
                      engine_save_options(modification_date(now(clock)))};
}

}  // namespace quill::engine
