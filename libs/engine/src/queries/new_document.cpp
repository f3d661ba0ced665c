#include "engine/new_document.hpp"

#include <organize/page_tree.hpp>
#include <render/edit_check.hpp>

#include "engine/document_loading.hpp"
#include "engine/open_error.hpp"
#include "engine/session.hpp"

namespace quill::engine {

std::expected<cos::BufferPtr, Error> write_whole_document(const ClockHooks& clock, const cos::Document& document) {
  auto written = document.write_full(engine_save_options(modification_date(now(clock))));
  if (!written) return std::unexpected(Error::write_failed(written.error().message()));
  return std::make_shared<const cos::Buffer>(std::move(*written));
}

std::expected<cos::BufferPtr, Error> new_document_bytes(const ClockHooks& clock, const cos::Document& document) {
  auto bytes = write_whole_document(clock, document);
  if (!bytes) return bytes;
  auto count = organize::page_count(document);
  if (!count) return std::unexpected(Error::Organize{count.error()});
  if (auto loaded = load_with_password(*bytes, std::nullopt); !loaded)
    return std::unexpected(Error::reopen_failed(loaded.error().message()));
  if (auto checked = render::check_page_count_change(cos::SharedBytes(*bytes), std::nullopt, *count); !checked)
    return std::unexpected(Error::reopen_failed(OpenError::from_inspection(checked.error()).message()));
  return bytes;
}

std::expected<cos::BufferPtr, Error> new_document_bytes(const Session& session, const cos::Document& document) {
  return new_document_bytes(session.clock, document);
}

}  // namespace quill::engine
