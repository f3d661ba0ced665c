#include "organize/dedupe.hpp"

#include <algorithm>
#include <bit>
#include <string_view>
#include <vector>

#include "organize/limits.hpp"
#include "organize/object_edit.hpp"

namespace quill::organize {

namespace {

cos::ObjectId chain_end(cos::ObjectId id, const MergeMap& merged) {
  for (auto it = merged.find(id); it != merged.end(); it = merged.find(id)) id = it->second;
  return id;
}

bool is_scalar(const cos::Object& object) {
  switch (object.kind()) {
    case cos::Object::Kind::Boolean:
    case cos::Object::Kind::Integer:
    case cos::Object::Kind::Real:
    case cos::Object::Kind::String:
    case cos::Object::Kind::Name:
      return true;
    default:
      return false;
  }
}

bool shareable(const cos::Object& object) {
  if (const cos::Stream* stream = object.as_stream()) {
    const cos::Object* type = stream->dict.get("Type");
    return !(type && (type->is_name("ObjStm") || type->is_name("XRef")));
  }
  if (const cos::Dictionary* dict = object.as_dictionary()) {
    if (const cos::Object* type = dict->get("Type")) {
      for (std::string_view name : {"Font", "CMap", "Pattern", "Encoding", "Halftone", "ExtGState", "FontDescriptor"})
        if (type->is_name(name)) return true;
    }
    return dict->contains_key("ShadingType") || dict->contains_key("FunctionType");
  }
  if (const cos::Array* array = object.as_array()) {
    if (array->empty()) return false;
    for (std::string_view name :
         {"Lab", "CalRGB", "Indexed", "DeviceN", "CalGray", "Pattern", "ICCBased", "Separation"})
      if (array->front().is_name(name)) return true;
  }
  return false;
}

// Direct references inside a value (streams by their dictionaries).
void collect_references(const cos::Object& object, std::vector<cos::ObjectId>& out) {
  if (auto id = object.as_reference()) {
    out.push_back(*id);
  } else if (const cos::Array* array = object.as_array()) {
    for (const cos::Object& element : *array) collect_references(element, out);
  } else if (const cos::Dictionary* dict = dictionary_of(object)) {
    for (const cos::DictEntry& entry : dict->entries()) collect_references(entry.value, out);
  }
}

void hash_dictionary(const cos::Dictionary& dict, const cos::Document& document, const MergeMap& merged,
                     SipHasher13& hasher) {
  hasher.write_u8(7);
  hasher.write_u64(dict.size());
  std::uint64_t sum = 0;
  for (const cos::DictEntry& entry : dict.entries()) {
    SipHasher13 one;
    one.write_u64(entry.key.size());
    one.write(entry.key);
    structural_hash(entry.value, document, merged, one);
    sum += one.finish();
  }
  hasher.write_u64(sum);
}

// A reference to a scalar stands for the scalar.
const cos::Object* scalar_behind(const cos::Object& object, const cos::Document& document, const MergeMap& merged,
                                 cos::ObjectPtr& holder) {
  auto id = object.as_reference();
  if (!id) return nullptr;
  holder = document.get_object(chain_end(*id, merged).number);
  return is_scalar(*holder) ? holder.get() : nullptr;
}

}  // namespace

void structural_hash(const cos::Object& object, const cos::Document& document, const MergeMap& merged,
                     SipHasher13& hasher) {
  switch (object.kind()) {
    case cos::Object::Kind::Null:
      hasher.write_u8(0);
      return;
    case cos::Object::Kind::Boolean:
      hasher.write_u8(1);
      hasher.write_u8(*object.as_bool() ? 1 : 0);
      return;
    case cos::Object::Kind::Integer:
      hasher.write_u8(2);
      hasher.write_u64(static_cast<std::uint64_t>(*object.as_integer()));
      return;
    case cos::Object::Kind::Real:
      hasher.write_u8(3);
      hasher.write_u64(std::bit_cast<std::uint64_t>(std::get<double>(object.value())));
      return;
    case cos::Object::Kind::String:
      hasher.write_u8(4);
      hasher.write_u64(object.as_string()->bytes.size());
      hasher.write(object.as_string()->bytes);
      return;
    case cos::Object::Kind::Name:
      hasher.write_u8(5);
      hasher.write_u64(object.as_name()->bytes.size());
      hasher.write(object.as_name()->bytes);
      return;
    case cos::Object::Kind::Array:
      hasher.write_u8(6);
      hasher.write_u64(object.as_array()->size());
      for (const cos::Object& element : *object.as_array()) structural_hash(element, document, merged, hasher);
      return;
    case cos::Object::Kind::Dictionary:
      hash_dictionary(*object.as_dictionary(), document, merged, hasher);
      return;
    case cos::Object::Kind::Stream: {
      const cos::Stream& stream = *object.as_stream();
      hasher.write_u8(8);
      hash_dictionary(stream.dict, document, merged, hasher);
      auto bytes = stream.data.bytes();
      hasher.write_u64(bytes.size());
      hasher.write(bytes);
      return;
    }
    case cos::Object::Kind::Reference: {
      cos::ObjectId id = chain_end(*object.as_reference(), merged);
      cos::ObjectPtr target = document.get_object(id.number);
      if (is_scalar(*target)) {
        structural_hash(*target, document, merged, hasher);
        return;
      }
      hasher.write_u8(9);
      std::array<std::uint8_t, 6> bytes{};
      for (std::size_t i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(id.number >> (8 * i));
      for (std::size_t i = 0; i < 2; ++i) bytes[4 + i] = static_cast<std::uint8_t>(id.generation >> (8 * i));
      hasher.write(bytes);
      return;
    }
  }
}

bool objects_equivalent(const cos::Object& a, const cos::Object& b, const cos::Document& document,
                        const MergeMap& merged) {
  cos::ObjectPtr hold_a, hold_b;
  const cos::Object* scalar_a = scalar_behind(a, document, merged, hold_a);
  const cos::Object* scalar_b = scalar_behind(b, document, merged, hold_b);
  if (scalar_a || scalar_b)
    return objects_equivalent(scalar_a ? *scalar_a : a, scalar_b ? *scalar_b : b, document, merged);

  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case cos::Object::Kind::Real:
      return std::bit_cast<std::uint64_t>(std::get<double>(a.value())) ==
             std::bit_cast<std::uint64_t>(std::get<double>(b.value()));
    case cos::Object::Kind::String:
      return a.as_string()->bytes == b.as_string()->bytes;
    case cos::Object::Kind::Array: {
      const cos::Array& x = *a.as_array();
      const cos::Array& y = *b.as_array();
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i)
        if (!objects_equivalent(x[i], y[i], document, merged)) return false;
      return true;
    }
    case cos::Object::Kind::Dictionary:
    case cos::Object::Kind::Stream: {
      if (a.is_stream() && !a.as_stream()->data.eq(b.as_stream()->data)) return false;
      const cos::Dictionary& x = *dictionary_of(a);
      const cos::Dictionary& y = *dictionary_of(b);
      if (x.size() != y.size()) return false;
      for (const cos::DictEntry& entry : x.entries()) {
        const cos::Object* other = y.get(entry.key);
        if (!other || !objects_equivalent(entry.value, *other, document, merged)) return false;
      }
      return true;
    }
    case cos::Object::Kind::Reference:
      return chain_end(*a.as_reference(), merged) == chain_end(*b.as_reference(), merged);
    default:
      return a.eq(b);
  }
}

bool refers_to_merged(const cos::Object& object, const MergeMap& merged) {
  if (auto id = object.as_reference()) return merged.contains(*id);
  if (const cos::Array* array = object.as_array())
    return std::any_of(array->begin(), array->end(), [&](const cos::Object& o) { return refers_to_merged(o, merged); });
  if (const cos::Dictionary* dict = dictionary_of(object)) {
    for (const cos::DictEntry& entry : dict->entries())
      if (refers_to_merged(entry.value, merged)) return true;
  }
  return false;
}

cos::Object rewrite_references(const cos::Object& object, const MergeMap& merged) {
  if (auto id = object.as_reference()) return merged.contains(*id) ? cos::Object(chain_end(*id, merged)) : object;
  if (const cos::Array* array = object.as_array()) {
    cos::Array out;
    out.reserve(array->size());
    for (const cos::Object& element : *array) out.push_back(rewrite_references(element, merged));
    return cos::Object(std::move(out));
  }
  auto rewrite_dict = [&](const cos::Dictionary& dict) {
    cos::Dictionary out = dict;
    for (cos::DictEntry& entry : out.entries_mut()) entry.value = rewrite_references(entry.value, merged);
    return out;
  };
  if (const cos::Dictionary* dict = object.as_dictionary()) return cos::Object(rewrite_dict(*dict));
  if (const cos::Stream* stream = object.as_stream()) return cos::Object(cos::Stream(rewrite_dict(stream->dict), stream->data));
  return object;
}

void collect_resource_refs(const cos::Document& document, const cos::Object& object, cos::ObjectIdSet& out) {
  if (const cos::Array* array = object.as_array()) {
    for (const cos::Object& element : *array) collect_resource_refs(document, element, out);
    return;
  }
  const cos::Dictionary* dict = dictionary_of(object);
  if (!dict) return;
  for (const cos::DictEntry& entry : dict->entries()) {
    if (entry.key != "Resources") {
      if (entry.value.is_array() || entry.value.is_dictionary()) collect_resource_refs(document, entry.value, out);
      continue;
    }
    if (auto id = entry.value.as_reference()) out.insert(*id);
    cos::ObjectPtr resources = document.resolve(entry.value);
    const cos::Dictionary* res = dictionary_of(*resources);
    if (!res) continue;
    for (std::string_view category : {"ExtGState", "ColorSpace", "Pattern", "Shading", "XObject", "Font"}) {
      const cos::Object* value = res->get(category);
      if (!value) continue;
      cos::ObjectPtr resolved = document.resolve(*value);
      const cos::Dictionary* members = dictionary_of(*resolved);
      if (!members) continue;
      for (const cos::DictEntry& member : members->entries())
        if (auto id = member.value.as_reference()) out.insert(*id);
    }
  }
}

std::uint64_t dedupe_objects(cos::Document& document, std::span<const cos::ObjectId> ids, bool against_all) {
  cos::ObjectIdSet given;
  std::vector<cos::ObjectId> sorted;
  for (cos::ObjectId id : ids)
    if (!given.insert(id)) sorted.push_back(id);  // a repeated id counts once
  std::sort(sorted.begin(), sorted.end());

  struct Candidate {
    cos::ObjectId id;
    cos::ObjectPtr object;
  };
  std::vector<Candidate> collected;
  if (against_all) {
    for (std::uint32_t number : document.object_numbers()) {
      cos::ObjectId id{number, document.generation_of(number)};
      if (!given.empty() && given.contains(id)) continue;
      collected.push_back({id, document.get_object(number)});
    }
  }
  for (cos::ObjectId id : sorted) collected.push_back({id, document.get_object(id.number)});

  cos::ObjectIdSet resource_refs;
  for (const Candidate& c : collected) collect_resource_refs(document, *c.object, resource_refs);

  // Shared resources, plus the arrays and dictionaries they refer to (a
  // font's /Widths, /DescendantFonts, /Encoding ...): without them two
  // copies of such a font could never be equal.
  std::unordered_map<cos::ObjectId, std::size_t, cos::ObjectIdHash> position;
  for (std::size_t i = 0; i < collected.size(); ++i) position.emplace(collected[i].id, i);
  std::vector<bool> keep(collected.size(), false);
  std::vector<std::size_t> work;
  for (std::size_t i = 0; i < collected.size(); ++i) {
    const cos::Object& object = *collected[i].object;
    if (shareable(object) || (!object.is_null() && resource_refs.contains(collected[i].id))) {
      keep[i] = true;
      work.push_back(i);
    }
  }
  while (!work.empty()) {
    std::size_t i = work.back();
    work.pop_back();
    std::vector<cos::ObjectId> refs;
    collect_references(*collected[i].object, refs);
    for (cos::ObjectId id : refs) {
      auto at = position.find(id);
      if (at == position.end() || keep[at->second]) continue;
      const cos::Object& object = *collected[at->second].object;
      if (!object.is_array() && !object.is_dictionary()) continue;
      keep[at->second] = true;
      work.push_back(at->second);
    }
  }
  std::vector<Candidate> candidates;
  for (std::size_t i = 0; i < collected.size(); ++i)
    if (keep[i]) candidates.push_back(collected[i]);

  MergeMap merged;
  for (int pass = 0; pass < limits::dedupe_passes; ++pass) {
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> groups;
    std::uint64_t merges = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      const Candidate& candidate = candidates[i];
      if (merged.contains(candidate.id)) continue;
      SipHasher13 hasher;
      structural_hash(*candidate.object, document, merged, hasher);
      std::vector<std::size_t>& group = groups[hasher.finish()];
      bool done = false;
      if (given.contains(candidate.id)) {
        for (std::size_t member : group) {
          if (candidates[member].id == candidate.id) continue;
          if (!objects_equivalent(*candidate.object, *candidates[member].object, document, merged)) continue;
          merged.emplace(candidate.id, candidates[member].id);
          ++merges;
          done = true;
          break;
        }
      }
      if (!done) group.push_back(i);
    }
    if (merges == 0) break;
  }
  if (merged.empty()) return 0;

  for (cos::ObjectId id : sorted) {
    if (merged.contains(id)) continue;
    cos::ObjectPtr object = document.get_object(id.number);
    if (refers_to_merged(*object, merged))
      document.set_object(id.number, id.generation, rewrite_references(*object, merged));
  }
  for (const auto& [id, survivor] : merged) {
    std::uint16_t next = id.generation == 65535 ? 65535 : static_cast<std::uint16_t>(id.generation + 1);
    document.overlay.set(id.number, cos::ObjectSlot::freed(next));
  }
  return merged.size();
}

}  // namespace quill::organize
