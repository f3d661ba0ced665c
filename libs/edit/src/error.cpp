#include "edit/error.hpp"

#include <fmt/format.h>

namespace quill::edit {

std::string Error::message() const {
  struct Visitor {
    std::string operator()(const PageMissing& e) const { return fmt::format("page {} does not exist", e.page); }
    std::string operator()(const Text& e) const { return e.text; }
    std::string operator()(const Cos& e) const { return e.error.message(); }
  };
  return std::visit(Visitor{}, detail);
}

}  // namespace quill::edit
