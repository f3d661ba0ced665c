#include "ui/print/print_error.hpp"

#include <fmt/format.h>

namespace quill::ui::print {

std::string PrintError::message() const {
  switch (kind) {
    case Kind::NoPages: return "there are no pages to print";
    case Kind::OutOfRange: return fmt::format("page {} is out of range (1\u2013{})", number, count);
    case Kind::NotAPage: return fmt::format("{} is not a page number or label", text);
  }
  return {};
}

}  // namespace quill::ui::print
