#include "engine/recovery_snapshot.hpp"

#include "engine/session.hpp"

namespace quill::engine {

std::vector<RecoveryCandidate> Session::take_recovery_candidates() {
  std::vector<RecoveryCandidate> candidates;
  for (OpenDocument& record : documents) {
    if (!record.modified || record.edit_counter == record.snapshot_mark) continue;
    record.snapshot_mark = record.edit_counter;
    // The handler the document will be written with.
    const bool handler =
        record.document && record.document->security[record.document->security_changed ? 1 : 0] != nullptr;
    candidates.push_back({record.name, record.path, record.file_bytes, record.id,
                          record.inspection.encrypted || handler});
  }
  return candidates;
}

}  // namespace quill::engine
