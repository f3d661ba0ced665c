#pragma once
// Combining the pages of several open documents into one new document: one
// closed top-level bookmark per document holding its own outline, the
// attachments of every input, clashing field names renamed and reported,
// identical objects merged, and production properties kept only when every
// input agrees. The inputs are only read.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <cos/document.hpp>

#include "organize/embedded_files.hpp"
#include "organize/error.hpp"
#include "organize/field_names.hpp"
#include "organize/outline_import.hpp"
#include "organize/production_properties.hpp"

namespace quill::organize {

struct CombineInput {
  std::string name;  // the title of the document's bookmark
  const cos::Document* document = nullptr;
  std::uint64_t document_index = 0;  // equal values: the same document
  std::optional<std::vector<std::uint64_t>> pages;  // none: every page
};

struct Combined {
  cos::Document document;
  std::vector<FieldNamePair> renamed_fields;
};

// Each document is imported once; the pages are then put in input order.
Result<Combined> combine_documents(const std::vector<CombineInput>& inputs, bool keep_field_names);

// One document after another, as the command that makes one PDF from files
// feeds them. Abandon the builder after a failed add.
class CombineBuilder {
 public:
  explicit CombineBuilder(bool keep_field_names);

  Result<void> add(std::string_view name, const cos::Document& source,
                   std::optional<std::vector<std::uint64_t>> pages = std::nullopt);
  Result<Combined> finish() &&;
  Result<cos::Document> finish_document() &&;

 private:
  cos::Document document_;
  std::vector<CombinedOutlineEntry> outline_entries_;
  std::vector<EmbeddedFileEntry> embedded_files_;
  std::vector<FieldNamePair> renamed_fields_;
  std::optional<ProductionProperties> properties_;
  std::optional<cos::Document> properties_source_;
  IdMap properties_object_map_;
  bool properties_equal_ = true;
  bool keep_field_names_ = false;
};

}  // namespace quill::organize
