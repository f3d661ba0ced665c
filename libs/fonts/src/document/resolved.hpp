// A value read from a dictionary or array with one level of references
// resolved: a pointer to the direct value, or to the loaded object it holds.
#pragma once

#include <string_view>

#include <cos/document.hpp>
#include <cos/object.hpp>

namespace quill::fonts {

class Resolved {
 public:
  Resolved() = default;

  static Resolved of(const cos::Document& document, const cos::Object* value) {
    Resolved r;
    if (value == nullptr) return r;
    if (auto ref = value->as_reference()) {
      r.owned_ = document.get_object(ref->number);
      r.value_ = r.owned_.get();
    } else {
      r.value_ = value;
    }
    return r;
  }

  static Resolved get(const cos::Document& document, const cos::Dictionary& dict,
                      std::string_view key) {
    return of(document, dict.get(key));
  }

  // Null when absent.
  const cos::Object* operator->() const { return value_; }
  const cos::Object* get() const { return value_; }
  explicit operator bool() const { return value_ != nullptr; }

  std::optional<double> number() const { return value_ ? value_->as_number() : std::nullopt; }
  const cos::Name* name() const { return value_ ? value_->as_name() : nullptr; }
  const cos::Array* array() const { return value_ ? value_->as_array() : nullptr; }
  const cos::Stream* stream() const { return value_ ? value_->as_stream() : nullptr; }

 private:
  cos::ObjectPtr owned_;
  const cos::Object* value_ = nullptr;
};

}  // namespace quill::fonts
