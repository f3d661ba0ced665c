#include "cos/error.hpp"

#include <fmt/format.h>

#include "cos/object.hpp"

namespace quill::cos {

namespace {
template <class... Ts>
struct Overload : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overload(Ts...) -> Overload<Ts...>;
}  // namespace

Error Error::not_a_dictionary(const ObjectId& id) { return {NotADictionary{id.number, id.generation}}; }

std::string Error::message() const {
  return std::visit(
      Overload{
          [](const NotPdf&) -> std::string { return "not a PDF file (no %PDF- header)"; },
          [](const Syntax& e) { return fmt::format("syntax error at byte {}: {}", e.offset, e.message); },
          [](const MissingObject& e) { return fmt::format("object {} is missing", e.number); },
          [](const UnreadableObject& e) { return fmt::format("object {} could not be read: {}", e.number, e.reason); },
          [](const Structure& e) { return e.message; },
          [](const NotADictionary& e) {
            return fmt::format("object {} is not a dictionary", ObjectId{e.number, e.generation}.text());
          },
          [](const Decode& e) { return fmt::format("stream data could not be decoded: {}", e.message); },
          [](const PasswordRequired&) -> std::string { return "the document is protected by a password"; },
          [](const WrongPassword&) -> std::string { return "the password is incorrect"; },
          [](const UnsupportedSecurity& e) { return fmt::format("unsupported security: {}", e.detail); },
          [](const LockPoisoned&) -> std::string { return "internal lock poisoned"; },
          [](const ReadOnlyDecodeLimit&) -> std::string {
            return "this document was opened read-only with a decode limit and cannot be saved";
          },
          [](const EncryptionLost&) -> std::string { return encryption_lost_text; },
      },
      detail);
}

}  // namespace quill::cos
