#include "inspect/mupdf_object_source.hpp"

#include "render/limits.hpp"
#include "render/object_conversion.hpp"

namespace quill::render {
namespace {

std::expected<cos::Dictionary, SourceError> convert_mupdf_dictionary(fz_context* ctx, pdf_obj* dict,
                                                                     std::size_t depth) {
  if (depth > max_inspect_nesting) return std::unexpected(SourceError::nesting_depth());
  cos::Dictionary out;
  const int n = pdf_dict_len(ctx, dict);
  auto& entries = out.entries_mut();
  entries.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
  for (int i = 0; i < n; ++i) {
    const char* key = pdf_to_name(ctx, pdf_dict_get_key(ctx, dict, i));
    auto value = convert_mupdf_object(ctx, pdf_dict_get_val(ctx, dict, i), depth + 1);
    if (!value) return std::unexpected(std::move(value.error()));
    entries.push_back(cos::DictEntry{key != nullptr ? std::string(key) : std::string(), std::move(*value)});
  }
  return out;
}

}  // namespace

std::expected<cos::Object, SourceError> convert_mupdf_object(fz_context* ctx, pdf_obj* object, std::size_t depth) {
  if (depth > max_inspect_nesting) return std::unexpected(SourceError::nesting_depth());
  if (object == nullptr) return cos::Object();
  // Checked first: every other accessor would follow the reference.
  if (pdf_is_indirect(ctx, object)) {
    const int num = pdf_to_num(ctx, object);
    const int gen = pdf_to_gen(ctx, object);
    return cos::Object::reference(static_cast<std::uint32_t>(num), static_cast<std::uint16_t>(gen));
  }
  if (pdf_is_bool(ctx, object)) return cos::Object(pdf_to_bool(ctx, object) != 0);
  if (pdf_is_int(ctx, object)) return cos::Object(static_cast<std::int64_t>(pdf_to_int64(ctx, object)));
  if (pdf_is_real(ctx, object)) return cos::Object(inspection_real(pdf_to_real(ctx, object)));
  if (pdf_is_name(ctx, object)) return cos::Object::new_name(pdf_to_name(ctx, object));
  if (pdf_is_string(ctx, object)) {
    return cos::Object::new_string(std::string_view(pdf_to_str_buf(ctx, object), pdf_to_str_len(ctx, object)));
  }
  if (pdf_is_array(ctx, object)) {
    const int n = pdf_array_len(ctx, object);
    cos::Array out;
    out.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
    for (int i = 0; i < n; ++i) {
      auto element = convert_mupdf_object(ctx, pdf_array_get(ctx, object, i), depth + 1);
      if (!element) return std::unexpected(std::move(element.error()));
      out.push_back(std::move(*element));
    }
    return cos::Object(std::move(out));
  }
  if (pdf_is_dict(ctx, object)) {
    auto dict = convert_mupdf_dictionary(ctx, object, depth + 1);
    if (!dict) return std::unexpected(std::move(dict.error()));
    return cos::Object(std::move(*dict));
  }
  return cos::Object();
}

std::string open_failure_text(const OpenFailure& failure) {
  switch (failure.kind) {
    case OpenFailure::Kind::PasswordRequired: return "the document is protected by a password";
    case OpenFailure::Kind::WrongPassword: return "the password is incorrect";
    case OpenFailure::Kind::Encryption: return "encryption not supported: " + failure.message;
    case OpenFailure::Kind::Unreadable: break;
  }
  return failure.message.empty() ? std::string("the document could not be read") : failure.message;
}

std::expected<std::unique_ptr<MupdfObjectSource>, std::string> MupdfObjectSource::load(
    const cos::SharedBytes& bytes, const std::optional<std::string>& password) {
  auto reader = MupdfReader::open(bytes, password, inspect_load_limit);
  if (!reader) return std::unexpected(open_failure_text(reader.error()));
  return from_reader(std::move(*reader));
}

std::expected<std::unique_ptr<MupdfObjectSource>, std::string> MupdfObjectSource::from_reader(
    std::unique_ptr<MupdfReader> reader) {
  std::unique_ptr<MupdfObjectSource> source(new MupdfObjectSource());
  source->reader_ = std::move(reader);
  fz_context* ctx = source->reader_->ctx();
  pdf_document* doc = source->reader_->document();

  pdf_obj* trailer = nullptr;
  int length = 0;
  auto failed = mupdf_try(ctx, [&] {
    trailer = pdf_trailer(ctx, doc);
    length = pdf_xref_len(ctx, doc);
  });
  if (failed) return std::unexpected(failed->message);
  source->xref_length_ = length;
  if (trailer != nullptr) {
    auto converted = convert_mupdf_dictionary(ctx, trailer, 0);
    if (!converted) return std::unexpected(converted.error().message());
    source->trailer_ = std::move(*converted);
  }
  source->encrypted_ = doc->crypt != nullptr || source->trailer_.contains_key("Encrypt");
  return source;
}

std::expected<const cos::Object*, SourceError> MupdfObjectSource::get_object(cos::ObjectId id) const {
  auto [it, inserted] = objects_.try_emplace(id.number);
  if (inserted) {
    fz_context* ctx = reader_->ctx();
    pdf_document* doc = reader_->document();
    const int num = static_cast<int>(id.number);
    pdf_obj* object = nullptr;
    fz_buffer* data = nullptr;
    int exists = 0;
    int stream = 0;
    int generation = 0;
    if (id.number < static_cast<std::uint32_t>(xref_length_) && num > 0) {
      auto failed = mupdf_try(ctx, [&] {
        pdf_xref_entry* entry = pdf_get_xref_entry(ctx, doc, num);
        if (entry == nullptr || (entry->type != 'n' && entry->type != 'o')) return;
        generation = entry->type == 'o' ? 0 : entry->gen;
        exists = 1;
        object = pdf_load_object(ctx, doc, num);
        stream = pdf_obj_num_is_stream(ctx, doc, num);
        if (stream) data = pdf_load_raw_stream_number(ctx, doc, num);
      });
      if (failed) exists = 0;
    }
    if (exists && object != nullptr) {
      auto converted = convert_mupdf_object(ctx, object, 0);
      if (converted) {
        if (stream) {
          cos::Dictionary dict;
          if (converted->is_dictionary()) dict = std::move(*converted->as_dictionary_mut());
          unsigned char* bytes = nullptr;
          const size_t size = data != nullptr ? fz_buffer_storage(ctx, data, &bytes) : 0;
          auto shared = cos::SharedBytes::from_copy(std::span<const std::uint8_t>(bytes, size));
          it->second.object = std::make_shared<const cos::Object>(cos::Stream(std::move(dict), std::move(shared)));
        } else {
          it->second.object = std::make_shared<const cos::Object>(std::move(*converted));
        }
      }
    }
    it->second.generation = static_cast<std::uint16_t>(generation);
    mupdf_try(ctx, [&] {
      fz_drop_buffer(ctx, data);
      pdf_drop_obj(ctx, object);
    });
  }
  const Slot& slot = it->second;
  if (!slot.object || slot.generation != id.generation) return std::unexpected(SourceError::not_found(id));
  return slot.object.get();
}

}  // namespace quill::render
