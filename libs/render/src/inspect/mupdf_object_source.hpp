// MuPDF's reading of a file as an object source: the second reader, used
// when our own reading of a file cannot serve the inspection. MuPDF's
// objects are converted on first use under the same rules as our own
// (object_conversion.hpp); stream data is the stored data, decrypted but not
// decoded. The load is bounded by `inspect_load_limit` bytes of memory.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include <cos/shared_bytes.hpp>

#include "inspect/mupdf_reader.hpp"
#include "render/object_source.hpp"

namespace quill::render {

class MupdfObjectSource final : public ObjectSource {
 public:
  // The reader's error text on failure.
  static std::expected<std::unique_ptr<MupdfObjectSource>, std::string> load(
      const cos::SharedBytes& bytes, const std::optional<std::string>& password);
  // Over a document already open (whose objects it may have read).
  static std::expected<std::unique_ptr<MupdfObjectSource>, std::string> from_reader(
      std::unique_ptr<MupdfReader> reader);

  const cos::Dictionary& trailer() const override { return trailer_; }
  std::expected<const cos::Object*, SourceError> get_object(cos::ObjectId id) const override;
  bool is_encrypted() const override { return encrypted_; }

 private:
  MupdfObjectSource() = default;

  std::unique_ptr<MupdfReader> reader_;
  cos::Dictionary trailer_;
  bool encrypted_ = false;
  int xref_length_ = 0;
  struct Slot {
    std::shared_ptr<const cos::Object> object;  // null: the object could not be read
    std::uint16_t generation = 0;
  };
  mutable std::unordered_map<std::uint32_t, Slot> objects_;  // filled on first use
};

// A MuPDF object in inspection form (a dictionary costs two levels, as in
// convert_cos_object). References are not followed; a stream object comes
// through as its dictionary. Calls only MuPDF's accessors, which never throw
// on direct objects.
std::expected<cos::Object, SourceError> convert_mupdf_object(fz_context* ctx, pdf_obj* object, std::size_t depth);

// The message of a failed open, as the reader's error text.
std::string open_failure_text(const OpenFailure& failure);

}  // namespace quill::render
