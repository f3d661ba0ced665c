// A whole new file: the objects reachable from the trailer, renumbered from 1
// in breadth-first order, optionally packed into object streams with a
// cross-reference stream, else plain objects with a classic table.

#include <deque>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "cos/limits.hpp"
#include "writer_internal.hpp"

namespace quill::cos {

namespace {

using IdSet = std::unordered_set<ObjectId, ObjectIdHash>;

void put(Buffer& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

Error too_many_objects() { return Error::syntax("too many objects to save", 0); }

// Every Reference inside the object in order of appearance: array elements in
// order, dictionary values in entry order, a stream's dictionary values, depth
// first.
template <class Sink>
void for_each_reference(const Object& object, Sink&& sink) {
  switch (object.kind()) {
    case Object::Kind::Reference:
      sink(*object.as_reference());
      break;
    case Object::Kind::Array:
      for (const auto& item : *object.as_array()) for_each_reference(item, sink);
      break;
    case Object::Kind::Dictionary:
    case Object::Kind::Stream:
      for (const auto& entry : object.dictionary_or_stream_dict()->entries()) for_each_reference(entry.value, sink);
      break;
    default:
      break;
  }
}

// The first three characters of the version text (UTF-8 aware, so a
// replacement character is never cut in half).
std::string header_version(const std::string& version) {
  std::size_t chars = 0, i = 0;
  for (; i < version.size(); ++i) {
    bool starts_char = (static_cast<unsigned char>(version[i]) & 0xC0) != 0x80;
    if (starts_char && ++chars > 3) break;
  }
  return version.substr(0, i);
}

struct WriteItem {
  ObjectId old;
  bool is_stream = false;
};

struct Member {
  std::uint32_t number = 0;  // new
  ObjectId old;
};

// The number of page leaves under each page-tree node reached from the
// catalog's /Pages, by a walk that enters every node once: a node met again
// below itself (a cycle) adds nothing, and kids that do not load as
// dictionaries are no pages.
std::unordered_map<ObjectId, std::int64_t, ObjectIdHash> true_page_counts(Document& copy, const Dictionary& trailer) {
  std::unordered_map<ObjectId, std::int64_t, ObjectIdHash> counts;
  auto root = trailer.get_reference("Root");
  if (!root) return counts;
  ObjectPtr catalog = copy.get_object_cached(root->number);
  const Dictionary* catalog_dict = catalog->as_dictionary();
  auto top = catalog_dict ? catalog_dict->get_reference("Pages") : std::nullopt;
  if (!top) return counts;

  struct Frame {
    ObjectId id;
    std::vector<ObjectId> kids;
    std::size_t next = 0;
    std::int64_t leaves = 0;
  };
  IdSet entered;
  std::vector<Frame> stack;
  auto enter = [&](const ObjectId& id) -> std::optional<std::int64_t> {
    // A leaf's count, or nothing when a node frame was pushed.
    if (!entered.insert(id).second) {
      auto done = counts.find(id);
      return done == counts.end() ? 0 : done->second;  // in progress: a cycle
    }
    ObjectPtr object = copy.get_object_cached(id.number);
    const Dictionary* dict = object->as_dictionary();
    if (!dict) return 0;
    const Object* kids = dict->get("Kids");
    const Object* type = dict->get("Type");
    if (!kids || !kids->is_array()) return type && type->is_name("Pages") ? 0 : 1;
    Frame frame{id, {}, 0, 0};
    for (const Object& kid : *kids->as_array())
      if (auto ref = kid.as_reference()) frame.kids.push_back(*ref);
    stack.push_back(std::move(frame));
    return std::nullopt;
  };
  if (enter(*top)) return counts;
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next == frame.kids.size()) {
      counts[frame.id] = frame.leaves;
      std::int64_t leaves = frame.leaves;
      stack.pop_back();
      if (!stack.empty()) stack.back().leaves += leaves;
      continue;
    }
    ObjectId kid = frame.kids[frame.next++];
    if (auto leaves = enter(kid)) stack.back().leaves += *leaves;
  }
  return counts;
}

}  // namespace

std::expected<ObjectPtr, Error> Document::reload_for_write(std::uint32_t number, std::uint16_t, bool expect_stream) {
  auto loaded = load_object_cached(number);
  if (!loaded) return std::unexpected(loaded.error());
  const Object& object = **loaded;
  if (object.is_null() || object.is_stream() != expect_stream)
    return std::unexpected(
        Error::syntax(fmt::format("object {} read differently while saving; nothing was written", number), 0));
  return loaded;
}

std::expected<void, Error> ObjectStreamBatch::flush(const Document& document, std::uint32_t& next_number,
                                                    XrefMap& entries, Buffer& out) {
  if (count == 0) return {};
  if (next_number == limits::max_written_object_number) return std::unexpected(too_many_objects());

  Buffer bytes;
  bytes.reserve(header.size() + data.size());
  bytes.insert(bytes.end(), header.begin(), header.end());
  bytes.insert(bytes.end(), data.begin(), data.end());
  Dictionary dict;
  dict.set("Type", Object::new_name("ObjStm"));
  dict.set("N", Object(static_cast<std::int64_t>(count)));
  dict.set("First", Object(static_cast<std::int64_t>(header.size())));
  Object stream(Stream::new_flate(std::move(dict), bytes));

  entries.insert_or_assign(next_number, XrefEntry::in_file(0, out.size()));
  if (writer_detail::writing_handler(document))
    stream = writer_detail::encrypt_for_write(document, stream, next_number, 0);
  write_indirect_object(next_number, 0, stream, out);
  ++next_number;
  header.clear();
  data.clear();
  count = 0;
  return {};
}

std::expected<Buffer, Error> Document::write_full(const SaveOptions& options) const {
  using namespace writer_detail;
  if (decode_limit < limits::decode_limit) return std::unexpected(Error{Error::ReadOnlyDecodeLimit{}});
  if (encryption_lost) return std::unexpected(Error{Error::EncryptionLost{}});

  // A clone: fresh caches, so this walk over every object does not evict
  // what other readers of the document cached.
  Document copy = clone();
  copy.stamp_modification_date(options);
  promote_direct_streams(copy);
  const Dictionary t = copy.trailer;
  const crypt::SecurityHandler* handler = writing_handler(copy);

  // Numbering, breadth first from /Root, /Info, /Encrypt and then the other
  // trailer entries.
  std::deque<ObjectId> queue;
  for (const char* key : {"Root", "Info", "Encrypt"})
    if (auto id = t.get_reference(key)) queue.push_back(*id);
  for (const auto& entry : t.entries())
    if (!is_trailer_structure_key(entry.key))
      for_each_reference(entry.value, [&](const ObjectId& id) { queue.push_back(id); });

  ReferenceMap renumber;
  IdSet dropped;  // loaded as null: no number, references become null
  std::vector<WriteItem> items;
  while (!queue.empty()) {
    ObjectId id = queue.front();
    queue.pop_front();
    if (renumber.contains(id) || dropped.contains(id)) continue;
    ObjectPtr object = copy.get_object_cached(id.number);
    if (object->is_null()) {
      dropped.insert(id);
      continue;
    }
    // New numbers stay below 4294967295, so next_number below never wraps.
    if (items.size() + 1 >= limits::max_written_object_number) return std::unexpected(too_many_objects());
    renumber.emplace(id, static_cast<std::uint32_t>(items.size() + 1));
    items.push_back(WriteItem{id, object->is_stream()});
    for_each_reference(*object, [&](const ObjectId& ref) { queue.push_back(ref); });
  }
  dropped.clear();

  // Each page-tree node is written with the number of pages really under it.
  const auto page_counts = true_page_counts(copy, t);
  auto remapped_for_write = [&](const Object& object, const ObjectId& old) {
    Object remapped = object.remap_references(renumber);
    if (auto it = page_counts.find(old); it != page_counts.end())
      if (Dictionary* dict = remapped.as_dictionary_mut()) {
        const Object* count = dict->get("Count");
        if (!count || count->as_integer() != it->second) dict->set("Count", Object(it->second));
      }
    return remapped;
  };

  Buffer out;
  std::string version = header_version(copy.version);
  if (options.use_object_streams && version < "1.5") version = "1.5";
  put(out, "%PDF-");
  put(out, version);
  put(out, "\n%\xE2\xE3\xCF\xD3\n");

  // Objects that stay out of object streams: the /Encrypt tree, and the
  // catalog when encrypting, which readers need before any stream decrypts.
  IdSet protected_ids;
  if (auto encrypt = t.get_reference("Encrypt")) {
    std::vector<ObjectId> stack{*encrypt};
    while (!stack.empty()) {
      ObjectId id = stack.back();
      stack.pop_back();
      if (!protected_ids.insert(id).second) continue;
      ObjectPtr object = copy.get_object_cached(id.number);
      for_each_reference(*object, [&](const ObjectId& ref) {
        if (!protected_ids.contains(ref)) stack.push_back(ref);
      });
    }
  }
  if (handler)
    if (auto root = t.get_reference("Root")) protected_ids.insert(*root);

  XrefMap entries;
  std::vector<Member> members;
  for (std::size_t k = 0; k < items.size(); ++k) {
    const WriteItem& item = items[k];
    const auto number = static_cast<std::uint32_t>(k + 1);
    if (options.use_object_streams && !item.is_stream && !protected_ids.contains(item.old)) {
      members.push_back(Member{number, item.old});
      continue;
    }
    auto object = copy.reload_for_write(item.old.number, item.old.generation, item.is_stream);
    if (!object) return std::unexpected(object.error());
    Object remapped = remapped_for_write(**object, item.old);
    entries.insert_or_assign(number, XrefEntry::in_file(0, out.size()));
    if (handler && !is_writing_encrypt_object(copy, item.old.number))
      remapped = encrypt_for_write(copy, remapped, number, 0);
    write_indirect_object(number, 0, remapped, out);
  }

  auto next_number = static_cast<std::uint32_t>(items.size() + 1);
  ObjectStreamBatch batch;
  for (const Member& member : members) {
    auto object = copy.reload_for_write(member.old.number, member.old.generation, false);
    if (!object) return std::unexpected(object.error());
    Bytes body;
    remapped_for_write(**object, member.old).write(body);
    if (batch.count > 0 && batch.data.size() + body.size() > limits::max_written_stream_data)
      if (auto r = batch.flush(copy, next_number, entries, out); !r) return std::unexpected(r.error());
    batch.header += fmt::format("{} {} ", member.number, batch.data.size());
    batch.data.insert(batch.data.end(), body.begin(), body.end());
    batch.data.push_back('\n');
    entries.insert_or_assign(member.number, XrefEntry::compressed(next_number, batch.count));
    ++batch.count;
    if (batch.count == limits::max_written_stream_members || batch.data.size() > limits::max_written_stream_data)
      if (auto r = batch.flush(copy, next_number, entries, out); !r) return std::unexpected(r.error());
  }
  if (auto r = batch.flush(copy, next_number, entries, out); !r) return std::unexpected(r.error());

  // The new trailer, built from nothing.
  Dictionary u;
  for (const char* key : {"Root", "Info", "Encrypt"})
    if (auto id = t.get_reference(key))
      if (auto it = renumber.find(*id); it != renumber.end()) u.set(key, Object::reference(it->second, 0));
  if (const Object* encrypt = t.get("Encrypt"); encrypt && encrypt->is_dictionary()) u.set("Encrypt", *encrypt);
  if (const Object* id = t.get("ID")) u.set("ID", *id);
  for (const auto& entry : t.entries())
    if (!is_trailer_structure_key(entry.key)) u.set(entry.key, entry.value.remap_references(renumber));
  // The file key of revisions before 5 depends on the /ID: an encrypted file
  // keeps the one its key was made with, even none.
  if (!handler || handler->parameters().r >= 5) u.ensure_file_id(options.id_seed, *copy.file);

  if (!options.use_object_streams) {
    u.set("Size", Object(static_cast<std::int64_t>(next_number)));
    const std::uint64_t position = out.size();
    XrefRows rows;
    for (const auto& [number, entry] : entries) {
      const auto* in_file = entry.as_in_file();
      rows[number] = XrefRow{number, in_file ? in_file->offset : 0, 0, true};
    }
    write_xref_table(out, rows, true);
    put(out, "trailer\n");
    u.write(out);
    write_startxref(out, position);
  } else {
    if (next_number == limits::max_written_object_number) return std::unexpected(too_many_objects());
    write_xref_stream(out, 0, u, std::move(entries), next_number);
  }
  out.shrink_to_fit();
  return out;
}

}  // namespace quill::cos
