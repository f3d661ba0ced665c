#include "sign/error.hpp"

#include <fmt/format.h>

namespace quill::sign {

namespace {
template <class... F>
struct Overload : F... {
  using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;
}  // namespace

std::string SignError::message() const {
  return std::visit(Overload{
                        [](const Malformed& m) { return fmt::format("malformed data: {}", m.detail); },
                        [](const Unsupported& u) { return fmt::format("not supported: {}", u.detail); },
                        [](const WrongPassword&) { return std::string("the password is incorrect"); },
                        [](const Crypto& c) { return c.message; },
                        [](const Signing& s) { return s.message; },
                        [](const Cos& c) { return c.error.message(); },
                    },
                    detail);
}

SignError field_not_indirect_error() { return SignError::signing("the field is not an indirect object"); }
SignError field_without_widget_error() { return SignError::signing("the field has no widget"); }
SignError mgf1_hash_error() { return SignError::malformed("MGF1 hash"); }

}  // namespace quill::sign
