#pragma once
// The errors of a page-range text, with their display form.

#include <cstdint>
#include <string>

namespace quill::ui::print {

struct PrintError {
  enum class Kind : std::uint8_t { NoPages, OutOfRange, NotAPage };
  Kind kind = Kind::NotAPage;
  std::uint64_t number = 0;  // OutOfRange: the page asked for
  std::uint64_t count = 0;   // OutOfRange: the document's pages
  std::string text;          // NotAPage: the text that was read

  static PrintError out_of_range(std::uint64_t number, std::uint64_t count) {
    return {Kind::OutOfRange, number, count, {}};
  }
  static PrintError not_a_page(std::string text) { return {Kind::NotAPage, 0, 0, std::move(text)}; }

  std::string message() const;
  friend bool operator==(const PrintError&, const PrintError&) = default;
};

}  // namespace quill::ui::print
