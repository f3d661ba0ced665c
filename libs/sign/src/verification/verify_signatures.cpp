#include "sign/verify_signatures.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <utility>

#include <annot/page_walk.hpp>
#include <cos/utf8.hpp>

#include "sign/modification_analysis.hpp"
#include "sign/signature_fields.hpp"
#include "sign/signature_values.hpp"
#include "sign/wordings.hpp"
#include "verification/verification_steps.hpp"

namespace quill::sign {
namespace {

constexpr std::uint64_t decode_limit = 1ull << 30;

std::pair<std::uint32_t, std::uint16_t> key(const cos::ObjectId& id) { return {id.number, id.generation}; }

// Annotation object ids to zero-based page indices; a later page wins.
std::map<std::pair<std::uint32_t, std::uint16_t>, std::uint32_t> page_map(const cos::Document& document,
                                                                          const std::vector<cos::ObjectId>& pages) {
  std::map<std::pair<std::uint32_t, std::uint16_t>, std::uint32_t> map;
  for (std::uint32_t index = 0; index < pages.size(); ++index) {
    const auto page = document.get_object(pages[index].number);
    const auto* dictionary = page ? page->dictionary_or_stream_dict() : nullptr;
    const auto* annots = dictionary ? dictionary->get("Annots") : nullptr;
    if (!annots) continue;
    const auto resolved = document.resolve(*annots);
    if (!resolved || !resolved->as_array()) continue;
    for (const auto& element : *resolved->as_array())
      if (auto id = element.as_reference()) map[key(*id)] = index;
  }
  return map;
}

std::optional<std::string> subfilter_of(const cos::Dictionary& signature) {
  const auto* entry = signature.get("SubFilter");
  if (!entry || !entry->as_name()) return std::nullopt;
  return cos::utf8::lossy(entry->as_name()->bytes);
}

// The signature dictionary, in the signed revision, whose byte range ends
// at `signed_length`.
std::optional<cos::Dictionary> signed_signature_dictionary(const cos::Document& revision,
                                                           std::uint64_t signed_length) {
  for (const auto& field : signature_fields(revision)) {
    auto value = field_value_dictionary(field.dictionary, revision);
    if (!value) continue;
    const auto range = number_array(revision, *value, "ByteRange");
    if (range && range->size() == 4 && (*range)[2] + (*range)[3] == static_cast<double>(signed_length)) return value;
  }
  return std::nullopt;
}

void verify_field(const detail::Context& context, const SignatureField& field,
                  const std::map<std::pair<std::uint32_t, std::uint16_t>, std::uint32_t>& pages,
                  const std::vector<cos::ObjectId>& page_list, std::set<std::pair<std::uint32_t, std::uint16_t>>& referenced,
                  SignatureVerification& record) {
  const auto& document = context.document;
  record.field_name = field.name;
  if (const auto* value = field.dictionary.get("V"))
    if (auto id = value->as_reference()) referenced.insert(key(*id));
  if (!field.widgets.empty()) {
    const auto& widget = field.widgets.front();
    const auto found = widget.indirect ? pages.find(key(widget.id)) : pages.end();
    if (found != pages.end()) {
      record.page = found->second;
    } else if (const auto* p = widget.dictionary.get("P"); p && p->as_reference()) {
      const auto target = *p->as_reference();
      for (std::uint32_t i = 0; i < page_list.size(); ++i)
        if (page_list[i] == target) {
          record.page = i;
          break;
        }
    }
    const auto rect = number_array(document, widget.dictionary, "Rect");
    if (rect && rect->size() == 4) {
      const auto& r = *rect;
      record.rect = std::array<double, 4>{std::min(r[0], r[2]), std::min(r[1], r[3]), std::max(r[0], r[2]),
                                          std::max(r[1], r[3])};
      record.visible = (*record.rect)[2] - (*record.rect)[0] > 0.5 && (*record.rect)[3] - (*record.rect)[1] > 0.5;
    }
  }
  const auto signature = field_value_dictionary(field.dictionary, document);
  if (!signature) return;
  record.is_signed = true;
  if (is_document_timestamp(*signature)) {
    record.subfilter = "ETSI.RFC3161";
    record.is_document_timestamp = true;
    record.has_timestamp = true;
    detail::verify_document_timestamp(context, *signature, record);
    return;
  }
  auto read_entries = [&](const cos::Document& source, const cos::Dictionary& dictionary) {
    record.signing_time_text = text_of_key(source, dictionary, "M");
    record.reason = text_of_key(source, dictionary, "Reason");
    record.location = text_of_key(source, dictionary, "Location");
    record.contact_info = text_of_key(source, dictionary, "ContactInfo");
    record.subfilter = subfilter_of(dictionary);
  };
  read_entries(document, *signature);
  record.signer_name = text_of_key(document, *signature, "Name");
  if (auto level = docmdp_level(document, *signature)) {
    record.is_certification = true;
    record.docmdp_permission = *level;
  }
  auto range = detail::accept_byte_range(context, *signature, record, false);
  if (!range) return;
  detail::note_signed_revision(context, *range, record);
  // What the signer signed counts, not what a later update put in the field.
  cos::Dictionary checked = *signature;
  if (auto revision = context.cache.signed_revision(document, context.view, record.signed_length)) {
    if (auto original = signed_signature_dictionary(*revision, record.signed_length)) {
      read_entries(*revision, *original);
      checked = *original;
    }
  }
  if (record.subfilter == "adbe.x509.rsa_sha1") {
    detail::verify_legacy_rsa_sha1(context, checked, *range, record);
  } else {
    detail::verify_cms(context, *range, record);
  }
}

}  // namespace

bool is_document_timestamp(const cos::Dictionary& dictionary) {
  const auto* subfilter = dictionary.get("SubFilter");
  const auto* type = dictionary.get("Type");
  return subfilter && subfilter->is_name("ETSI.RFC3161") && type && (type->is_name("Sig") || type->is_name("DocTimeStamp"));
}

std::vector<std::vector<std::uint8_t>> dss_stream_data(const cos::Dictionary& dss, const cos::Document& document,
                                                       std::string_view key_name) {
  std::vector<std::vector<std::uint8_t>> data;
  const auto* entry = dss.get(key_name);
  if (!entry) return data;
  const auto array = document.resolve(*entry);
  if (!array || !array->as_array()) return data;
  for (const auto& element : *array->as_array()) {
    const auto resolved = document.resolve(element);
    if (!resolved || !resolved->as_stream()) continue;
    auto decoded = resolved->as_stream()->decode_lenient(decode_limit);
    if (decoded) data.push_back(std::move(*decoded));
  }
  return data;
}

std::vector<SignatureVerification> verify_signatures(const cos::Document& document,
                                                     std::span<const std::uint8_t> file,
                                                     std::span<const Certificate> trusted, VerificationCache& cache) {
  FileView view(file, document.file);
  const detail::Context context{document, file, view, trusted, cache};
  auto pages = annot::page_ids(document);
  const std::vector<cos::ObjectId> page_list = pages ? std::move(*pages) : std::vector<cos::ObjectId>{};
  const auto map = page_map(document, page_list);
  std::set<std::pair<std::uint32_t, std::uint16_t>> referenced;
  std::vector<SignatureVerification> records;
  for (const auto& field : signature_fields(document)) {
    SignatureVerification record;
    verify_field(context, field, map, page_list, referenced, record);
    records.push_back(std::move(record));
  }
  for (const auto& id : detail::document_timestamp_ids(document, cache)) {
    if (referenced.contains(key({id.number, document.generation_of(id.number)}))) continue;
    const auto object = document.get_object(id.number);
    const auto* dictionary = object->dictionary_or_stream_dict();
    if (!dictionary || !is_document_timestamp(*dictionary) || !dictionary->contains_key("ByteRange")) continue;
    SignatureVerification record;
    record.field_name = "DocumentTimestamp";
    record.is_signed = true;
    record.is_document_timestamp = true;
    record.has_timestamp = true;
    record.subfilter = "ETSI.RFC3161";
    detail::verify_document_timestamp(context, *dictionary, record);
    records.push_back(std::move(record));
  }
  return records;
}

std::vector<SignatureVerification> verify_signatures_uncached(const cos::Document& document,
                                                              std::span<const std::uint8_t> file,
                                                              std::span<const Certificate> trusted) {
  VerificationCache cache;
  return verify_signatures(document, file, trusted, cache);
}

namespace detail {

bool only_white_space_after(std::span<const std::uint8_t> file, std::uint64_t length) {
  for (std::uint64_t i = length; i < file.size(); ++i) {
    const auto c = file[i];
    if (c != 0 && c != '\t' && c != '\n' && c != '\f' && c != '\r' && c != ' ') return false;
  }
  return true;
}

std::optional<AcceptedRange> accept_byte_range(const Context& context, const cos::Dictionary& signature,
                                               SignatureVerification& record, bool timestamp) {
  const auto numbers = number_array(context.document, signature, "ByteRange");
  if (!numbers || numbers->size() != 4 ||
      std::any_of(numbers->begin(), numbers->end(), [](double v) { return !(v >= 0); })) {
    record.reject(SignMessage::plain(timestamp ? pdf::DOC_TS_NO_BYTE_RANGE : pdf::NO_BYTE_RANGE));
    return std::nullopt;
  }
  auto to_u64 = [](double v) -> std::uint64_t {
    if (v >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(std::trunc(v));
  };
  const std::uint64_t a = to_u64((*numbers)[0]), b = to_u64((*numbers)[1]), c = to_u64((*numbers)[2]),
                      d = to_u64((*numbers)[3]);
  const std::uint64_t size = context.file.size();
  if (a != 0 || b > c || c + d < c || c + d > size || c - b < 2) {
    record.reject(SignMessage::plain(timestamp ? pdf::DOC_TS_BYTE_RANGE_MISMATCH : pdf::BYTE_RANGE_MISMATCH));
    return std::nullopt;
  }
  if (context.file[b] != '<' || context.file[c - 1] != '>') {
    record.reject(
        SignMessage::plain(timestamp ? pdf::DOC_TS_BYTE_RANGE_NOT_EXCLUSIVE : pdf::BYTE_RANGE_NOT_EXCLUSIVE));
    return std::nullopt;
  }
  const auto hex = context.file.subspan(b + 1, c - b - 2);
  auto decoded = hex_decode(std::string_view(reinterpret_cast<const char*>(hex.data()), hex.size()));
  if (!decoded) {
    record.reject(SignMessage::plain(timestamp ? pdf::DOC_TS_CONTENTS_NOT_HEX : pdf::CONTENTS_NOT_HEX));
    return std::nullopt;
  }
  return AcceptedRange{b, c, d, std::vector<std::uint8_t>(decoded->begin(), decoded->end())};
}

void note_signed_revision(const Context& context, const AcceptedRange& range, SignatureVerification& record) {
  record.signed_length = range.c + range.d;
  record.revision = 1;
  if (auto revision = context.cache.signed_revision(context.document, context.view, record.signed_length))
    if (revision->revisions && !revision->revisions->empty()) record.revision = revision->revisions->size();
}

}  // namespace detail
}  // namespace quill::sign
