// The errors of reading a document's objects for inspection.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <cos/object.hpp>

namespace quill::render {

struct SourceError {
  enum class Kind : std::uint8_t {
    NotFound,        // no object under the identifier
    ReferenceLimit,  // a chain of references too long to follow
    ReferenceCycle,  // an object reached twice while walking up a page's parents
    RecursionLimit,  // too many parents above a page
    MissingKey,      // a required entry is absent
    ObjectType,      // a value of another kind than required
    NestingDepth,    // an object nested too deeply to convert
    Load,            // the document could not be loaded
    Decode,          // a stream could not be decoded
  };

  Kind kind = Kind::NotFound;
  cos::ObjectId id{};              // NotFound, ReferenceCycle
  std::string_view expected;       // ObjectType: one of the kind names below
  std::string_view found;          // ObjectType
  std::string text;                // MissingKey: the key; Load, Decode: the message

  std::string message() const;

  static SourceError not_found(cos::ObjectId id) { return {Kind::NotFound, id, {}, {}, {}}; }
  static SourceError reference_limit() { return {Kind::ReferenceLimit, {}, {}, {}, {}}; }
  static SourceError reference_cycle(cos::ObjectId id) { return {Kind::ReferenceCycle, id, {}, {}, {}}; }
  static SourceError recursion_limit() { return {Kind::RecursionLimit, {}, {}, {}, {}}; }
  static SourceError missing_key(std::string_view key) { return {Kind::MissingKey, {}, {}, {}, std::string(key)}; }
  static SourceError object_type(std::string_view expected, const cos::Object& found);
  static SourceError nesting_depth() { return {Kind::NestingDepth, {}, {}, {}, {}}; }
  static SourceError load(std::string message) { return {Kind::Load, {}, {}, {}, std::move(message)}; }
  static SourceError decode(std::string message) { return {Kind::Decode, {}, {}, {}, std::move(message)}; }
};

// "Null", "Boolean", "Integer", "Real", "Name", "String", "Array",
// "Dictionary", "Stream" or "Reference".
std::string_view kind_name(const cos::Object& object);

}  // namespace quill::render
