#include "render/source_error.hpp"

#include <fmt/format.h>

namespace quill::render {

SourceError SourceError::object_type(std::string_view expected, const cos::Object& found) {
  return {Kind::ObjectType, {}, expected, kind_name(found), {}};
}

std::string SourceError::message() const {
  switch (kind) {
    case Kind::NotFound: return fmt::format("object {} {} R not found", id.number, id.generation);
    case Kind::ReferenceLimit: return "a chain of references is too long to follow";
    case Kind::ReferenceCycle: return fmt::format("reference cycle at object {} {} R", id.number, id.generation);
    case Kind::RecursionLimit: return "the page's parents are nested too deeply";
    case Kind::MissingKey: return fmt::format("missing key /{}", text);
    case Kind::ObjectType: return fmt::format("expected {}, found {}", expected, found);
    case Kind::NestingDepth:
      return "object graph traversal reached the nesting-depth limit, may indicate a reference cycle";
    case Kind::Load:
    case Kind::Decode: return text;
  }
  return text;
}

std::string_view kind_name(const cos::Object& object) {
  switch (object.kind()) {
    case cos::Object::Kind::Null: return "Null";
    case cos::Object::Kind::Boolean: return "Boolean";
    case cos::Object::Kind::Integer: return "Integer";
    case cos::Object::Kind::Real: return "Real";
    case cos::Object::Kind::String: return "String";
    case cos::Object::Kind::Name: return "Name";
    case cos::Object::Kind::Array: return "Array";
    case cos::Object::Kind::Dictionary: return "Dictionary";
    case cos::Object::Kind::Stream: return "Stream";
    case cos::Object::Kind::Reference: return "Reference";
  }
  return "Null";
}

}  // namespace quill::render
