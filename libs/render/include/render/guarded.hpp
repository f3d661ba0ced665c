// A value that is only reached with its mutex held.
#pragma once

#include <mutex>
#include <utility>

namespace quill::render {

template <class T>
class Guarded {
 public:
  class Access {
   public:
    Access(std::mutex& m, T& value) : lock_(m), value_(&value) {}
    T& operator*() const { return *value_; }
    T* operator->() const { return value_; }

   private:
    std::unique_lock<std::mutex> lock_;
    T* value_;
  };

  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;

  Access lock() { return Access(mutex_, value_); }

 private:
  std::mutex mutex_;
  T value_{};
};

}  // namespace quill::render
