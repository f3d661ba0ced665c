#pragma once
// The opened PDF file that every library works on.
//
// A Document holds the file bytes (never rewritten), the cross-reference
// index, the trailer, the changed-object overlay and two shared caches.
// Objects are read by number: the overlay first, then the object cache, then
// the index with a chain of fallbacks for wrong offsets.
//
// Threads: the const operations (every load, lookup and checkpoint) may run
// on any number of threads at once. The caches are the only state they
// change; each sits behind its own mutex, held only for one lookup or
// insertion, never while an object is parsed, decoded or decrypted. The
// non-const operations (set_object, add_*, push_warning, load_object_cached,
// the record fields) need exclusive access: callers serialise their edits.
//
// Ownership: objects are handed out as shared pointers to immutable values;
// shared fields (file, identity, index, revisions, suspects, header index,
// warnings, caches, security handlers) are shared with copies, while the
// trailer, overlay and version belong to each copy.

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "cos/encryption.hpp"
#include "cos/error.hpp"
#include "cos/limits.hpp"
#include "cos/object.hpp"
#include "cos/object_cache.hpp"
#include "cos/object_stream.hpp"
#include "cos/shared_bytes.hpp"
#include "cos/xref.hpp"

namespace quill::crypt {
class SecurityHandler;
}

namespace quill::cos {

using ObjectPtr = std::shared_ptr<const Object>;
enum class CatalogCheck : std::uint8_t;  // repair.hpp

// Its address identifies a document and the copies made from it.
struct IdentityToken {};

// Where a scanned object header stands in the file.
struct HeaderLocation {
  std::uint64_t offset = 0;
  std::uint16_t generation = 0;
  friend bool operator==(const HeaderLocation&, const HeaderLocation&) = default;
};
using HeaderIndex = std::map<std::uint32_t, HeaderLocation>;

struct PresentSlot {
  std::uint16_t generation = 0;
  std::shared_ptr<const Object> object;  // never null
};
struct FreedSlot {
  std::uint16_t next_generation = 0;
};

// One entry of the changed-object overlay: the object as it now stands, or a
// freed number with the generation a later object of that number gets.
struct ObjectSlot {
  using Present = PresentSlot;
  using Freed = FreedSlot;
  std::variant<Present, Freed> value;

  static ObjectSlot present(std::uint16_t generation, ObjectPtr object) {
    return {Present{generation, std::move(object)}};
  }
  static ObjectSlot freed(std::uint16_t next_generation) { return {Freed{next_generation}}; }

  const Present* as_present() const { return std::get_if<Present>(&value); }
  const Freed* as_freed() const { return std::get_if<Freed>(&value); }
  bool is_freed() const { return std::holds_alternative<Freed>(value); }
  // A Present slot's generation, or a Freed slot's next generation.
  std::uint16_t generation() const;
};

// The objects changed, added or freed since the file was loaded, by number.
// An ordered map that also counts removals: numbers only become free again
// when a slot is removed, which the free-number search must know.
class ObjectOverlay {
 public:
  using Map = std::map<std::uint32_t, ObjectSlot>;

  const Map& slots() const { return slots_; }
  const ObjectSlot* find(std::uint32_t number) const;
  bool contains(std::uint32_t number) const { return slots_.contains(number); }
  std::size_t size() const { return slots_.size(); }
  bool empty() const { return slots_.empty(); }
  Map::const_iterator begin() const { return slots_.begin(); }
  Map::const_iterator end() const { return slots_.end(); }

  // Stores a slot as given, replacing any slot of that number. Objects are
  // stored through Document::set_object, which detaches their stream data.
  void set(std::uint32_t number, ObjectSlot slot) { slots_.insert_or_assign(number, std::move(slot)); }
  bool erase(std::uint32_t number);
  void clear();
  std::uint64_t removals() const { return removals_; }

 private:
  Map slots_;
  std::uint64_t removals_ = 0;
};

class Document;
struct SaveOptions;    // writer.hpp
struct UnchangedWalk;  // revisions.hpp

// A document's state before an edit, to tell later whether it changed.
struct DocumentCheckpoint {
  Dictionary trailer;
  std::weak_ptr<const IdentityToken> identity;
  ObjectOverlay::Map overlay;  // Present slots share their objects with the document

  // Same identity token, equal trailer, and the same overlay slots holding
  // the very same shared objects.
  bool matches(const Document& document) const;
};

class Document {
 public:
  // ---- The record ----
  BufferPtr file;                                   // the whole file, never null
  std::shared_ptr<const IdentityToken> identity;    // replaced by the encryption set-up
  std::shared_ptr<const XrefIndex> xref;            // never null
  Dictionary trailer;
  std::shared_ptr<const std::vector<XrefRevision>> revisions;  // oldest first
  std::shared_ptr<const std::vector<XrefSuspect>> suspects;
  // Hybrid sections' stream entries that contradict their table, as read.
  std::shared_ptr<const std::vector<XrefConflict>> xref_conflicts;
  std::shared_ptr<const HeaderIndex> header_index;  // scanned headers, empty unless the load scanned
  std::shared_ptr<const std::vector<std::string>> warnings;
  std::shared_ptr<ObjectCache> object_cache;
  std::shared_ptr<ObjectStreamCache> stream_cache;
  std::uint64_t decode_limit = limits::decode_limit;  // output limit of every decode while reading
  ObjectOverlay overlay;                               // takes precedence over the file
  std::uint64_t header_offset = 0;                     // position of "%PDF-"
  std::uint32_t next_number_hint = 1;                  // where the free-number search starts
  std::string version;
  // Slot 0: the handler the file was opened with; slot 1: the one chosen for
  // saving. encrypt_object holds the number of each handler's /Encrypt object.
  std::array<std::shared_ptr<const crypt::SecurityHandler>, 2> security;
  std::array<std::optional<std::uint32_t>, 2> encrypt_object;
  std::uint8_t security_changed = 0;  // index of the slot that applies when writing
  bool needs_full_rewrite = false;
  // A repair found the file's objects encrypted but could not recover how:
  // the document is read-only and every save fails with EncryptionLost.
  bool encryption_lost = false;
  std::uint64_t stream_cache_seen = 0;  // stream_cache size when load_object_cached last looked

  // ---- Making documents ----

  // A fresh record over the file bytes, as a load starts it: empty trailer
  // and Rebuilt index, new identity token and caches, no security, hint 1.
  // Fill it with read_xref (or let the loader do it).
  static Document fresh_record(BufferPtr file, std::string version, std::uint64_t header_offset,
                               std::uint64_t decode_limit = limits::decode_limit);
  // A new PDF: page tree 1 (no kids), catalog 2, trailer /Root 2 0 R,
  // version 1.7; the next new object is 3.
  static Document new_empty();

  // ---- Opening a file (document_load.cpp, repair.cpp) ----

  // Opens the bytes of a PDF file: reads the cross-reference data, repairs it
  // from object headers when it is damaged or leads to no catalog or page
  // tree, unlocks encryption with the source, and checks the catalog. The
  // buffer becomes the file buffer, never copied. The decode limit is capped
  // at 1 GiB; a document opened below it cannot be saved, nor can one whose
  // encryption dictionary a repair could not recover (encryption_lost).
  // Work-arounds leave warnings in `warnings`.
  static std::expected<Document, Error> load(BufferPtr bytes, SecuritySource source,
                                             std::uint64_t decode_limit = limits::decode_limit);
  // Whether the trailer's /Root leads to a document catalog.
  CatalogCheck root_is_catalog(const Dictionary& trailer) const;

  // ---- Security (encryption.cpp; each needs exclusive access) ----

  // Reads the /Encrypt value (the trailer's entry) and unlocks it with the
  // source; from then on objects load decrypted. Gives the document a new
  // identity token and new caches. An /Encrypt that names no dictionary only
  // warns, and is removed from the trailer.
  std::expected<void, Error> init_security(const Object& encrypt, const SecuritySource& source);
  // A new password for the next save, which is then a whole-file save. The
  // caller passes a non-empty owner password (a random one when the user
  // gave none): an empty one would hand owner rights to whoever can open
  // the file. Loading still decrypts with the handler the file opened with.
  void set_encryption(const crypt::EncryptionOptions& options);
  // The next save writes the whole file without encryption.
  void remove_encryption();
  // Owner rights for a document opened with the user password, when the
  // password is the owner password; else WrongPassword and nothing changes.
  std::expected<void, Error> unlock_owner(std::string_view password);

  Document(Document&&) noexcept = default;
  Document& operator=(Document&&) noexcept = default;
  ~Document();

  // Field by field; shares the caches with this document.
  Document shallow_copy() const;
  // A shallow copy with new, empty caches of its own.
  Document clone() const;

  // ---- Reading objects ----

  // The object as it now stands. Free and unknown numbers give Null.
  std::expected<ObjectPtr, Error> load_object(std::uint32_t number) const;
  // As load_object; any error gives Null.
  ObjectPtr get_object(std::uint32_t number) const;
  // A Reference loaded with get_object (Null when missing); any other object
  // copied into a new shared object.
  ObjectPtr resolve(const Object& object) const;
  // A Dictionary, or a Stream's dictionary, after resolving one Reference.
  std::optional<Dictionary> get_dictionary(const Object& object) const;
  // The trailer's /Root when it is a Reference.
  std::optional<ObjectId> root_reference() const;
  // The overlay's generation, else that of a Free or InFile entry, else 0.
  std::uint16_t generation_of(std::uint32_t number) const;
  // Ascending numbers in use once the overlay is applied.
  std::vector<std::uint32_t> object_numbers() const;
  // The index entry of a number (the overlay not consulted).
  std::optional<XrefEntry> xref_entry(std::uint32_t number) const;
  FileBytes file_bytes() const { return FileBytes(file->data(), file->size()); }

  // The parsed object stream s, from the stream cache or read afresh.
  std::expected<std::shared_ptr<const ObjectStreamIndex>, Error> object_stream_index(std::uint32_t stream) const;
  // The object "number G obj" at a file offset, decrypted; nothing when it
  // does not parse or its header has another number.
  std::optional<Object> load_at_offset(std::uint32_t number, std::uint64_t offset) const;
  // The last object in the file whose header has this number, with the
  // header's identifier (not decrypted).
  std::optional<std::pair<ObjectId, Object>> find_object_in_file(std::uint32_t number) const;
  // The integer value of an object, for an indirect /Length; answers are
  // remembered per thread for the duration of the outermost load.
  std::optional<std::int64_t> resolve_length(std::uint32_t number, std::uint16_t generation) const;
  // A stream whose data lies in a foreign buffer that it covers only in part
  // gets a buffer of its own; anything else is returned unchanged.
  Object detach_stream_data(Object object) const;

  // Cache bounds, applied after every insertion.
  std::expected<void, Error> trim_object_cache(std::uint32_t keep, const Object& incoming) const;
  std::expected<void, Error> trim_object_stream_cache(std::uint32_t keep) const;

  // For copies that visit many objects once (full save, subsetting,
  // signing): load_object, then keep both caches small.
  std::expected<ObjectPtr, Error> load_object_cached(std::uint32_t number);
  ObjectPtr get_object_cached(std::uint32_t number);

  // ---- Changing the document ----

  // Stores the object (stream data detached first), replacing any slot.
  void set_object(std::uint32_t number, std::uint16_t generation, Object object);
  // Stores the object under a new number, generation 0, and returns it.
  std::uint32_t add_object(Object object);
  std::uint32_t add_dictionary(Dictionary dictionary);
  // A number neither the index nor the overlay knows; never 0 or
  // 4294967295. Advances the hint.
  std::uint32_t next_free_object_number();
  // Appends to a new copy of the warning list; earlier copies keep theirs.
  void push_warning(std::string text);
  DocumentCheckpoint checkpoint() const;

  // ---- Saving (writer.hpp) ----
  // Neither changes this document: both work on a private copy. The bytes
  // are returned, never written anywhere. Streams can only be indirect
  // objects: a stream that stands inside another object or in the trailer is
  // written as a new object of its own, referenced from where it stood.

  // An incremental update appended to the file's bytes; the whole file from
  // write_full when the document has no revisions, its security changed, or
  // needs_full_rewrite is set. ReadOnlyDecodeLimit below a 1 GiB decode limit.
  std::expected<Buffer, Error> save(const SaveOptions& options) const;
  // A new file of the objects reachable from the trailer, numbered from 1 in
  // breadth-first order; objects that load as null are left out.
  std::expected<Buffer, Error> write_full(const SaveOptions& options) const;
  // Sets /ModDate in the information dictionary when the options carry a
  // date; a direct or missing /Info is replaced by a new indirect one.
  void stamp_modification_date(const SaveOptions& options);
  // The object for the write pass of a full write; fails with "object {n}
  // read differently while saving; nothing was written" when it is null or
  // its stream-ness differs from what the numbering pass saw.
  std::expected<ObjectPtr, Error> reload_for_write(std::uint32_t number, std::uint16_t generation,
                                                   bool expect_stream);

  // ---- Revisions and changes (revisions.hpp) ----

  // Ascending byte positions just past each revision's "%%EOF" and line end.
  std::vector<std::uint64_t> revision_end_offsets() const;
  // Opens a prefix of the file (an earlier revision) as a new document with
  // this document's decode limit; an encrypted document passes its handler
  // on, so no password is asked for.
  std::expected<Document, Error> load_revision(BufferPtr bytes) const;
  // The overlay's numbers, freed and changed alike, ascending.
  std::vector<std::uint32_t> changed_object_numbers() const;
  // Whether the index entry of the number leads to an object of that number.
  bool entry_matches_object(std::uint32_t number) const;
  // Records in this document's overlay and trailer what `other` (an edited
  // copy) changed, so that an incremental save writes exactly that. Needs
  // exclusive access. On error the changes recorded so far stay: callers
  // discard this document then.
  std::expected<void, Error> apply_changes_from(const Document& other);
  // A clone with an empty overlay (the document as stored in the file) and a
  // cursor over the given numbers.
  UnchangedWalk without_changes(std::vector<std::uint32_t> numbers) const;

 private:
  Document();
  Document(const Document&) = default;
  Document& operator=(const Document&) = default;

  std::expected<ObjectPtr, Error> load_uncached(std::uint32_t number) const;
  // The object as parsed at header (number, generation), decrypted with the
  // handler the file was opened with, unless it is the /Encrypt object.
  Object decrypt_loaded(Object object, std::uint32_t number, std::uint16_t generation) const;
  // A stream's /Filter and /DecodeParms given by reference (or as arrays of
  // references) replaced by the values they name, so that decoding sees them.
  Object with_filters_resolved(Object object) const;
  // Why an object the index lists could not be loaded: UnreadableObject when
  // a header of its number stands where it was looked for, else MissingObject.
  Error unreadable_or_missing(std::uint32_t number, std::uint64_t offset) const;

  // Once /Size is exhausted every search starts from 1; remembering the last
  // answer keeps adding many objects linear. Valid while the index is the
  // same and no overlay slot was removed.
  struct FreeNumberMemo {
    std::weak_ptr<const XrefIndex> xref;
    std::uint64_t overlay_removals = 0;
    std::uint32_t from = 0;  // 0: nothing remembered
  };
  FreeNumberMemo free_number_memo_;
};

}  // namespace quill::cos
