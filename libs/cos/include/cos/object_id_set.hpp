#pragma once
// A set of indirect object identifiers (number and generation), the visited
// set of every walk over the object graph that must end on loops and on
// objects listed twice. A plain value; not shared between threads.

#include <cstddef>
#include <unordered_set>

#include "cos/object.hpp"

namespace quill::cos {

class ObjectIdSet {
 public:
  // Adds the id; true when it was already present (the set is then unchanged).
  bool insert(ObjectId id);
  bool contains(ObjectId id) const;
  std::size_t size() const { return ids_.size(); }
  bool empty() const { return ids_.empty(); }
  void clear() { ids_.clear(); }

 private:
  std::unordered_set<ObjectId, ObjectIdHash> ids_;
};

}  // namespace quill::cos
