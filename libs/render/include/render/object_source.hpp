// The one interface through which document inspection reads objects, and
// its implementation over our own reading of a file.
//
// Values are `cos::Object`s in inspection form (see object_conversion.hpp):
// reals single precision, references unresolved. Everything a source hands
// out stays owned by the source and lives as long as it does, so callers
// keep plain pointers into it.
//
// Threads: one inspection uses one source on one thread. Lookups fill
// one-time caches behind const operations, so a source must not be shared
// between threads.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <cos/document.hpp>
#include <cos/object.hpp>

#include "render/source_error.hpp"

namespace quill::render {

// Where a dereference ended: the last reference followed (none when the
// value was no reference) and the value reached.
struct Dereferenced {
  std::optional<cos::ObjectId> id;
  const cos::Object* object = nullptr;  // never null on success
};

// Font resource name -> font dictionary, in name order.
using PageFonts = std::map<std::string, const cos::Dictionary*>;

class ObjectSource {
 public:
  virtual ~ObjectSource();

  virtual const cos::Dictionary& trailer() const = 0;
  // The object stored under the identifier; NotFound otherwise.
  virtual std::expected<const cos::Object*, SourceError> get_object(cos::ObjectId id) const = 0;
  virtual bool is_encrypted() const = 0;

  // Follows references: up to `max_reference_steps` lookups; the next one
  // fails with ReferenceLimit. A value that is no reference comes back as
  // it is (the same address), with no identifier.
  virtual std::expected<Dereferenced, SourceError> dereference(const cos::Object& object) const;
  // The object, dereferenced, when it is a Dictionary (a Stream is not).
  virtual std::expected<const cos::Dictionary*, SourceError> get_dictionary(cos::ObjectId id) const;
  // The dictionary that the trailer's /Root reference names.
  virtual std::expected<const cos::Dictionary*, SourceError> catalog() const;
  // Page objects in document order, each once; never fails.
  virtual std::vector<cos::ObjectId> page_ids() const;
  // The fonts of a page's resources, inherited through /Parent, the nearest
  // definition of a name winning. A /Parent loop or more than
  // `max_font_resource_nodes` nodes fail the call.
  virtual std::expected<PageFonts, SourceError> page_fonts(cos::ObjectId page) const;
};

// Our own reading of a file as an object source. Objects are converted on
// first use; one that cannot be loaded or converted counts as missing and
// raises the fallback flag, which tells the caller to read the file again
// another way.
class CosObjectSource final : public ObjectSource {
 public:
  // Fails when the trailer cannot be converted.
  static std::expected<std::unique_ptr<CosObjectSource>, SourceError> create(cos::Document document);

  const cos::Dictionary& trailer() const override { return trailer_; }
  std::expected<const cos::Object*, SourceError> get_object(cos::ObjectId id) const override;
  bool is_encrypted() const override;

  bool fallback() const { return fallback_; }
  const cos::Document& document() const { return document_; }

 private:
  struct Entry {
    std::uint32_t number = 0;
    bool filled = false;
    std::shared_ptr<const cos::Object> object;  // null once filled: nothing
  };

  CosObjectSource(cos::Document document, cos::Dictionary trailer);

  cos::Document document_;
  cos::Dictionary trailer_;
  mutable std::vector<Entry> entries_;  // ascending numbers
  mutable bool fallback_ = false;
};

}  // namespace quill::render
