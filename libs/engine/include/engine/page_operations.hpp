#pragma once
// Operations on a session's open document that make new files from its
// pages (splitting, extracting), tell the print dialog which pages carry
// text running upwards, and lift permission restrictions with the
// permissions password. Only the unlock changes the session, and only after
// the password was accepted.
//
// Threads: the interface thread, like the session.

#include <cstdint>
#include <expected>
#include <set>
#include <string>
#include <vector>

#include <cos/shared_bytes.hpp>
#include <organize/extract_pages.hpp>

#include "engine/error.hpp"

namespace quill::engine {

class Session;

// A new part every n pages, or at each listed zero-based page index.
using SplitSpec = organize::SplitPlan;

struct SplitPart {
  std::uint64_t first_page = 0;  // one-based
  std::uint64_t last_page = 0;   // one-based, inclusive
  cos::BufferPtr bytes;
};

// All parts in order, or the first error and none.
std::expected<std::vector<SplitPart>, Error> split_document(const Session& session, std::uint64_t id,
                                                            const SplitSpec& spec);
// Parts whose single pages, each written alone, add up to at most the
// maximum; a page larger than the maximum is a part of its own.
std::expected<std::vector<SplitPart>, Error> split_by_size(const Session& session, std::uint64_t id,
                                                           std::uint64_t max_bytes);
std::expected<cos::BufferPtr, Error> extract_pages(const Session& session, std::uint64_t id,
                                                   const std::vector<std::uint64_t>& pages);
// One flag per page of the document: whether its text runs upwards, asked
// only for the pages of the set (the others are false). An unknown id or a
// file that doesn't load gives no flags.
std::vector<bool> pages_with_upward_text(const Session& session, std::uint64_t id,
                                         const std::set<std::uint64_t>& pages);
// Owner access for the document and its undo and redo revisions, when the
// password is the permissions password; nothing changes otherwise.
std::expected<void, Error> unlock_with_password(Session& session, std::uint64_t id, const std::string& password);

}  // namespace quill::engine
