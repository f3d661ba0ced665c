#include "annot/stamps.hpp"

#include <array>

#include "annot/appearance.hpp"
#include "annot/comment_lookup.hpp"
#include "annot/page_walk.hpp"

namespace quill::annot {

namespace {

constexpr std::array<std::string_view, standard_stamp_count> names = {
    "Approved",          "BFCompleted",   "Confidential",  "Draft",         "Final",
    "ForComment",        "ForPublicRelease", "BFInformationOnly", "NotApproved", "NotForPublicRelease",
    "BFPreliminaryResults", "BFVoid",     "BFAccepted",    "BFInitialHere", "BFRejected",
    "BFSignHere",        "BFWitness",     "BFDynApproved", "BFDynConfidential", "BFDynReceived",
    "BFDynReviewed",     "BFDynRevised"};

// The addressed /Annots entry, loaded; null when it is no dictionary.
std::expected<cos::ObjectPtr, AnnotError> addressed_entry(const cos::Document& document, std::uint64_t page_index,
                                                          std::uint64_t comment_index) {
  auto pages = page_ids(document);
  if (!pages) return std::unexpected(pages.error());
  if (page_index >= pages->size()) return std::unexpected(AnnotError::page_out_of_range(page_index));
  const auto entries = page_annotations(document, (*pages)[page_index].number);
  if (comment_index >= entries.size()) return std::unexpected(AnnotError::no_such_comment(page_index, comment_index));
  return document.resolve(entries[comment_index]);
}

}  // namespace

std::string_view stamp_name(StandardStamp code) { return names[code < names.size() ? code : names.size() - 1]; }

std::optional<StandardStamp> stamp_code(std::string_view name) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<StandardStamp>(i);
  }
  return std::nullopt;
}

std::string_view stamp_subject(StandardStamp code) {
  if (code >= 12 && code <= 16) return "Sign Here";
  if (code >= 17) return "Dynamic stamp";
  return "Stamp";
}

Rgb stamp_colour(StandardStamp code) {
  switch (code) {
    case 0: case 1: case 4: case 12: case 17: case 19: case 20: return {0.13, 0.55, 0.13};
    case 2: case 8: case 9: case 11: case 14: case 18: return {0.8, 0.1, 0.1};
    case 13: case 15: case 16: return {0.85, 0.35, 0.05};
    default: return {0.1, 0.3, 0.7};
  }
}

std::expected<std::optional<cos::ObjectId>, AnnotError> fill_sign_picture(const cos::Document& document,
                                                                          std::uint64_t page_index,
                                                                          std::uint64_t comment_index) {
  auto entry = addressed_entry(document, page_index, comment_index);
  if (!entry) return std::unexpected(entry.error());
  const cos::Dictionary* dict = (*entry)->dictionary_or_stream_dict();
  if (dict == nullptr) return std::nullopt;
  const cos::Object* subtype = dict->get("Subtype");
  const cos::Object* name = dict->get("Name");
  const cos::Object* image = dict->get("BFPictureImage");
  if (subtype == nullptr || !subtype->is_name("Stamp")) return std::nullopt;
  if (name == nullptr || !(name->is_name("BFCustomInitials") || name->is_name("BFCustomSignature"))) {
    return std::nullopt;
  }
  if (image == nullptr || image->as_bool() != std::optional<bool>(true)) return std::nullopt;
  return dict->get_reference("BFPicture");
}

std::expected<int, AnnotError> comment_picture_rotation(const cos::Document& document, std::uint64_t page_index,
                                                        std::uint64_t comment_index) {
  auto entry = addressed_entry(document, page_index, comment_index);
  if (!entry) return std::unexpected(entry.error());
  const cos::Dictionary* dict = (*entry)->dictionary_or_stream_dict();
  if (dict == nullptr) return 0;
  return picture_rotation(*dict);
}

}  // namespace quill::annot
