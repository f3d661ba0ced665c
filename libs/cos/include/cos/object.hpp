#pragma once
// The in-memory value of a PDF object and its companions: the indirect object
// identifier, the ordered dictionary and the stream over shared bytes.
//
// Objects are plain values: an object owns its strings, arrays and
// dictionaries; only a stream's data is shared (a range of a reference-counted
// buffer). Values may be moved between threads and read concurrently behind
// shared pointers; changing one means building a changed copy.
//
// Byte strings (string contents, name bytes, dictionary keys) are held in
// std::string as raw bytes; no encoding is implied.

#include <compare>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include <filters/filter.hpp>

#include "cos/error.hpp"
#include "cos/shared_bytes.hpp"

namespace quill::cos {

using Bytes = std::string;

struct ObjectId {
  std::uint32_t number = 0;
  std::uint16_t generation = 0;

  // "12 0 R"
  std::string text() const;
  friend bool operator==(const ObjectId&, const ObjectId&) = default;
  friend auto operator<=>(const ObjectId&, const ObjectId&) = default;
};

struct ObjectIdHash {
  std::size_t operator()(const ObjectId& id) const noexcept {
    return std::hash<std::uint64_t>{}((std::uint64_t{id.number} << 16) | id.generation);
  }
};

// Old (number, generation) -> new number, for renumbering a rewritten file.
using ReferenceMap = std::unordered_map<ObjectId, std::uint32_t, ObjectIdHash>;

enum class StringForm : std::uint8_t { Literal = 0, Hex = 1 };

struct Null {
  friend bool operator==(const Null&, const Null&) = default;
};

struct String {
  Bytes bytes;
  StringForm form = StringForm::Literal;
};

struct Name {
  Bytes bytes;  // without the slash, #xx escapes decoded
};

class Object;
struct DictEntry;
using Array = std::vector<Object>;

// Ordered name/object entries. Insertion order is kept and is the order of
// serialisation; lookups take the first entry whose key matches exactly and
// never resolve references.
class Dictionary {
 public:
  Dictionary();
  ~Dictionary();
  Dictionary(const Dictionary&);
  Dictionary(Dictionary&&) noexcept;
  Dictionary& operator=(const Dictionary&);
  Dictionary& operator=(Dictionary&&) noexcept;

  const Object* get(std::string_view key) const;
  Object* get_mut(std::string_view key);
  // Integer, or an integral finite Real converted with saturation.
  std::optional<std::int64_t> get_integer(std::string_view key) const;
  // The bytes of a direct Name.
  std::optional<std::string_view> get_name(std::string_view key) const;
  // The identifier of a direct Reference.
  std::optional<ObjectId> get_reference(std::string_view key) const;
  bool contains_key(std::string_view key) const;

  // Replaces the value of an existing key in place, else appends.
  void set(std::string_view key, Object value);
  // Removes the first entry with the key and returns its value.
  std::optional<Object> remove(std::string_view key);

  Dictionary clone() const { return *this; }

  const std::vector<DictEntry>& entries() const { return entries_; }
  std::vector<DictEntry>& entries_mut() { return entries_; }
  std::size_t size() const;
  bool empty() const;

  bool eq(const Dictionary& other) const;

  // Appends <<...>> (see Object::write); defined with the serialiser.
  void write(Bytes& out) const;
  void write(Buffer& out) const;
  // Sets /ID to two equal 16-byte Hex strings derived from seed and bytes,
  // unless /ID already is an array of two elements.
  void ensure_file_id(std::uint64_t seed, std::span<const std::uint8_t> bytes);

 private:
  std::vector<DictEntry> entries_;
};

// A stream: its dictionary and its still-encoded data.
class Stream {
 public:
  Dictionary dict;
  SharedBytes data;

  Stream() = default;
  Stream(Dictionary d, SharedBytes bytes) : dict(std::move(d)), data(std::move(bytes)) {}

  // The bytes moved into a new buffer; /Length is not touched (the serialiser
  // writes the true length). ("new" is a keyword, hence the name.)
  static Stream create(Dictionary dict, std::vector<std::uint8_t> bytes);
  static Stream create(Dictionary dict, std::string_view bytes);
  // Sets /Filter /FlateDecode, drops /DecodeParms and compresses the bytes.
  static Stream new_flate(Dictionary dict, std::span<const std::uint8_t> bytes);
  static Stream new_flate(Dictionary dict, std::string_view bytes);

  std::vector<filters::FilterStep> filter_chain() const;
  // 1 GiB output limit, every corrupt step an error.
  std::expected<std::vector<std::uint8_t>, Error> decode_strict() const;
  // Output limit min(limit, 1 GiB); a corrupt step passes on what it decoded.
  std::expected<std::vector<std::uint8_t>, Error> decode_lenient(std::uint64_t limit) const;
  // Only the first filter of the chain, strict.
  std::expected<std::vector<std::uint8_t>, Error> decode_first_filter(std::uint64_t limit) const;

  bool eq(const Stream& other) const;
};

class Object {
 public:
  enum class Kind : std::uint8_t { Null, Boolean, Integer, Real, String, Name, Array, Dictionary, Stream, Reference };
  using Value = std::variant<Null, bool, std::int64_t, double, String, Name, Array, Dictionary, Stream, ObjectId>;

  Object() = default;
  Object(Null) {}
  Object(bool b) : v_(b) {}
  Object(std::int64_t i) : v_(i) {}
  Object(int i) : v_(std::int64_t{i}) {}
  Object(double d) : v_(d) {}
  Object(String s) : v_(std::move(s)) {}
  Object(Name n) : v_(std::move(n)) {}
  Object(Array a) : v_(std::move(a)) {}
  Object(Dictionary d) : v_(std::move(d)) {}
  Object(Stream s) : v_(std::move(s)) {}
  Object(ObjectId r) : v_(r) {}
  Object(const char*) = delete;  // would silently become a Boolean

  static Object new_name(std::string_view bytes) { return Object(Name{Bytes(bytes)}); }
  static Object new_string(std::string_view bytes, StringForm form = StringForm::Literal) {
    return Object(String{Bytes(bytes), form});
  }
  static Object reference(std::uint32_t number, std::uint16_t generation = 0) {
    return Object(ObjectId{number, generation});
  }

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  const Value& value() const { return v_; }
  Value& value_mut() { return v_; }

  bool is_null() const { return kind() == Kind::Null; }
  bool is_bool() const { return kind() == Kind::Boolean; }
  bool is_integer() const { return kind() == Kind::Integer; }
  bool is_real() const { return kind() == Kind::Real; }
  bool is_number() const { return is_integer() || is_real(); }
  bool is_string() const { return kind() == Kind::String; }
  bool is_name() const { return kind() == Kind::Name; }
  bool is_array() const { return kind() == Kind::Array; }
  bool is_dictionary() const { return kind() == Kind::Dictionary; }
  bool is_stream() const { return kind() == Kind::Stream; }
  bool is_reference() const { return kind() == Kind::Reference; }

  std::optional<bool> as_bool() const;
  std::optional<std::int64_t> as_integer() const;  // Integer only
  std::optional<double> as_number() const;         // Integer or Real
  const String* as_string() const { return std::get_if<String>(&v_); }
  const Name* as_name() const { return std::get_if<Name>(&v_); }
  const Array* as_array() const { return std::get_if<Array>(&v_); }
  Array* as_array_mut() { return std::get_if<Array>(&v_); }
  const Dictionary* as_dictionary() const { return std::get_if<Dictionary>(&v_); }
  Dictionary* as_dictionary_mut() { return std::get_if<Dictionary>(&v_); }
  const Stream* as_stream() const { return std::get_if<Stream>(&v_); }
  Stream* as_stream_mut() { return std::get_if<Stream>(&v_); }
  std::optional<ObjectId> as_reference() const;
  // A dictionary, or a stream's dictionary.
  const Dictionary* dictionary_or_stream_dict() const;
  Dictionary* dictionary_or_stream_dict_mut();
  // True for a Name with exactly these bytes.
  bool is_name(std::string_view bytes) const;

  // Deep copy; a stream's buffer is shared, never copied.
  Object clone() const { return *this; }
  bool eq(const Object& other) const;

  // Appends the object's PDF syntax (compact, deterministic); never fails.
  // Defined with the serialiser.
  void write(Bytes& out) const;
  void write(Buffer& out) const;
  // A deep copy whose references are renumbered through the map (generation
  // 0); a reference missing from the map becomes null. Stream data is shared.
  Object remap_references(const ReferenceMap& map) const;

  // Bytes held beyond the given file buffer, looked at to a depth of 5.
  std::uint64_t owned_data_size(const Buffer* file_buffer, int depth = 0) const;

 private:
  Value v_;
};

struct DictEntry {
  Bytes key;
  Object value;
};

// Structural equality as eq() defines it (Real by IEEE comparison).
bool operator==(const Object& a, const Object& b);
bool operator==(const Dictionary& a, const Dictionary& b);
bool operator==(const String& a, const String& b);
bool operator==(const Name& a, const Name& b);
bool operator==(const Stream& a, const Stream& b);

}  // namespace quill::cos
