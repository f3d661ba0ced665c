#include "organize/combine.hpp"

#include "organize/dedupe.hpp"
#include "organize/import_pages.hpp"
#include "organize/page_tree.hpp"

namespace quill::organize {
namespace {

Result<std::vector<std::uint64_t>> input_pages(const cos::Document& document,
                                               const std::optional<std::vector<std::uint64_t>>& pages) {
  auto list = page_tree_walk(document);
  if (!list) return std::unexpected(list.error());
  const std::uint64_t count = list->size();
  if (pages) {
    for (std::uint64_t index : *pages)
      if (index >= count) return std::unexpected(Error::page_out_of_range(index));
    return *pages;
  }
  std::vector<std::uint64_t> all(count);
  for (std::uint64_t i = 0; i < count; ++i) all[i] = i;
  return all;
}

Result<ImportedPages> import_at_end(cos::Document& target, const cos::Document& source,
                                    const std::vector<std::uint64_t>& pages, bool keep_field_names) {
  auto count = page_tree_walk(target);
  if (!count) return std::unexpected(count.error());
  return import_pages(target, source, pages, count->size(), keep_field_names);
}

// The attachments and the outline go in before the merge of identical
// objects: the collected file specifications live outside the document, so
// the merge could not re-point them at the objects it keeps.
Result<void> write_collected(cos::Document& document, const std::vector<CombinedOutlineEntry>& outline,
                             std::vector<EmbeddedFileEntry> files) {
  if (auto written = write_combined_outline(document, outline); !written) return written;
  if (auto written = write_embedded_files(document, std::move(files)); !written) return written;
  std::vector<cos::ObjectId> ids;
  for (std::uint32_t number : document.object_numbers()) ids.push_back({number, document.generation_of(number)});
  dedupe_objects(document, ids, false);
  return {};
}

}  // namespace

Result<Combined> combine_documents(const std::vector<CombineInput>& inputs, bool keep_field_names) {
  struct Group {
    std::uint64_t index;
    std::string name;
    const cos::Document* document;
    std::vector<std::uint64_t> pages;
    std::vector<cos::ObjectId> new_pages;
  };
  struct Span {
    std::size_t group;
    std::size_t offset;
    std::size_t count;
  };
  std::vector<Group> groups;
  std::vector<Span> spans;
  for (const CombineInput& input : inputs) {
    if (!input.document) return std::unexpected(Error::no_page_tree());
    std::size_t g = 0;
    while (g < groups.size() && groups[g].index != input.document_index) ++g;
    if (g == groups.size()) groups.push_back({input.document_index, input.name, input.document, {}, {}});
    auto pages = input_pages(*groups[g].document, input.pages);
    if (!pages) return std::unexpected(pages.error());
    spans.push_back({g, groups[g].pages.size(), pages->size()});
    groups[g].pages.insert(groups[g].pages.end(), pages->begin(), pages->end());
  }

  Combined result{cos::Document::new_empty(), {}};
  cos::Document& document = result.document;
  std::vector<CombinedOutlineEntry> outline;
  std::vector<EmbeddedFileEntry> files;
  std::optional<ProductionProperties> first_properties;
  const cos::Document* first_source = nullptr;
  IdMap first_map;
  bool agree = true;

  for (Group& group : groups) {
    auto imported = import_at_end(document, *group.document, group.pages, keep_field_names);
    if (!imported) return std::unexpected(imported.error());
    group.new_pages = imported->new_pages;
    result.renamed_fields.insert(result.renamed_fields.end(), imported->field_renames.begin(),
                                 imported->field_renames.end());
    if (!imported->new_pages.empty())
      outline.push_back({group.name, read_outline_for_import(*group.document, imported->page_map),
                         imported->new_pages.front()});
    if (auto collected = collect_embedded_files(document, *group.document, files); !collected)
      return std::unexpected(collected.error());
    ProductionProperties properties = read_production_properties(*group.document);
    if (!first_properties) {
      first_properties = std::move(properties);
      first_source = group.document;
      first_map = std::move(imported->object_map);
    } else if (!properties.eq(*first_properties)) {
      agree = false;
    }
  }

  std::vector<cos::ObjectId> order;
  for (const Span& span : spans) {
    const auto& ids = groups[span.group].new_pages;
    order.insert(order.end(), ids.begin() + static_cast<std::ptrdiff_t>(span.offset),
                 ids.begin() + static_cast<std::ptrdiff_t>(span.offset + span.count));
  }
  std::vector<PageEntry> entries = page_entries_for(order);
  if (auto rebuilt = rebuild_page_tree(document, entries); !rebuilt) return std::unexpected(rebuilt.error());

  if (agree && first_properties) {
    if (auto applied = apply_production_properties(document, first_source, *first_properties, std::move(first_map));
        !applied)
      return std::unexpected(applied.error());
  }
  if (auto written = write_collected(document, outline, std::move(files)); !written)
    return std::unexpected(written.error());
  return result;
}

CombineBuilder::CombineBuilder(bool keep_field_names)
    : document_(cos::Document::new_empty()), keep_field_names_(keep_field_names) {}

Result<void> CombineBuilder::add(std::string_view name, const cos::Document& source,
                                 std::optional<std::vector<std::uint64_t>> pages) {
  auto list = input_pages(source, pages);
  if (!list) return std::unexpected(list.error());
  auto imported = import_at_end(document_, source, *list, keep_field_names_);
  if (!imported) return std::unexpected(imported.error());
  renamed_fields_.insert(renamed_fields_.end(), imported->field_renames.begin(), imported->field_renames.end());
  if (!imported->new_pages.empty())
    outline_entries_.push_back(
        {std::string(name), read_outline_for_import(source, imported->page_map), imported->new_pages.front()});
  if (auto collected = collect_embedded_files(document_, source, embedded_files_); !collected) return collected;
  ProductionProperties properties = read_production_properties(source);
  if (!properties_) {
    // The source may be closed before finishing; its output intents are
    // copied from a snapshot.
    if (properties.output_intents_object) properties_source_ = source.clone();
    properties_ = std::move(properties);
    properties_object_map_ = std::move(imported->object_map);
  } else if (!properties.eq(*properties_)) {
    properties_equal_ = false;
  }
  return {};
}

Result<Combined> CombineBuilder::finish() && {
  if (properties_ && properties_equal_) {
    const cos::Document* source = properties_source_ ? &*properties_source_ : nullptr;
    if (auto applied = apply_production_properties(document_, source, *properties_, std::move(properties_object_map_));
        !applied)
      return std::unexpected(applied.error());
  }
  if (auto written = write_collected(document_, outline_entries_, std::move(embedded_files_)); !written)
    return std::unexpected(written.error());
  return Combined{std::move(document_), std::move(renamed_fields_)};
}

Result<cos::Document> CombineBuilder::finish_document() && {
  auto combined = std::move(*this).finish();
  if (!combined) return std::unexpected(combined.error());
  return std::move(combined->document);
}

}  // namespace quill::organize
