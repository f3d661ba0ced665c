#pragma once
// Document-level attachments (the catalog's /Names /EmbeddedFiles tree)
// carried into a combined document: read from each source, copied into the
// target, and written at the end as one sorted name tree, clashing names made
// unique with " (2)", " (3)", ...

#include <cstdint>
#include <vector>

#include <cos/document.hpp>
#include <cos/object.hpp>

#include "organize/error.hpp"

namespace quill::organize {

struct EmbeddedFileEntry {
  cos::Bytes name;    // the name-tree key's bytes
  cos::Object value;  // the file specification
};

// Levels of a name tree read (0 to 32), and nodes plus entries in one read.
inline constexpr std::uint8_t EMBEDDED_NAME_TREE_LEVELS = 33;
inline constexpr std::uint64_t NAME_TREE_READ_BUDGET = 1'000'000;

// Appends every (string key, value as stored) pair of the tree under the
// node, each node read once.
void name_tree_entries(const cos::Document& document, const cos::Object& node, std::uint8_t level,
                       std::vector<EmbeddedFileEntry>& out);
// Appends the source's attachments, copied into the target.
Result<void> collect_embedded_files(cos::Document& target, const cos::Document& source,
                                    std::vector<EmbeddedFileEntry>& out);
// Makes the target's /EmbeddedFiles one leaf holding every entry.
Result<void> write_embedded_files(cos::Document& target, std::vector<EmbeddedFileEntry> entries);
// Names made unique in entry order: the first keeps its name, later ones get
// " (n)" with the smallest free n from 2; text keys stay text.
void make_names_unique(std::vector<EmbeddedFileEntry>& entries);

}  // namespace quill::organize
