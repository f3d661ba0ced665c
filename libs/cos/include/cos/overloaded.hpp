#pragma once
// One visitor out of several lambdas, for std::visit over the libraries'
// variants. The deduction guide is spelled out for clang, which the fuzz
// build uses.

namespace quill {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace quill
