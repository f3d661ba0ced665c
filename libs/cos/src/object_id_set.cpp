#include "cos/object_id_set.hpp"

namespace quill::cos {

bool ObjectIdSet::insert(ObjectId id) { return !ids_.insert(id).second; }

bool ObjectIdSet::contains(ObjectId id) const { return ids_.contains(id); }

}  // namespace quill::cos
