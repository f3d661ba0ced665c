// Connecting a document to the standard security handler: reading /Encrypt,
// authenticating, encrypting and decrypting the strings and streams of
// objects, setting and removing a password, and unlocking owner rights.

#include "cos/encryption.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include <crypt/crypt_data.hpp>
#include <crypt/file_identifier.hpp>

#include "cos/document.hpp"
#include "cos/object_cache.hpp"

namespace quill::cos {

namespace {

constexpr std::uint16_t max_generation = 65535;

crypt::ByteView view_of(std::string_view bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

Bytes bytes_of(const crypt::Bytes& bytes) { return Bytes(bytes.begin(), bytes.end()); }
crypt::Bytes crypt_bytes_of(std::string_view bytes) { return crypt::Bytes(bytes.begin(), bytes.end()); }

// An Integer, or a finite Real without fraction converted with saturation.
std::optional<std::int64_t> number_value(const Object& object) {
  if (auto i = object.as_integer()) return i;
  if (!object.is_real()) return std::nullopt;
  double d = std::get<double>(object.value());
  if (!std::isfinite(d) || std::trunc(d) != d) return std::nullopt;
  if (d >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (d <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(d);
}

// The first entry with the key, a Reference loaded through the document.
ObjectPtr followed(const Dictionary& dict, const Document& document, std::string_view key) {
  const Object* value = dict.get(key);
  if (!value) return nullptr;
  if (auto ref = value->as_reference()) return document.get_object(ref->number);
  return std::make_shared<const Object>(*value);
}

std::optional<std::int64_t> followed_number(const Dictionary& dict, const Document& document, std::string_view key) {
  ObjectPtr value = followed(dict, document, key);
  return value ? number_value(*value) : std::nullopt;
}

crypt::CryptMethod method_of(const Dictionary& filter) {
  const Object* cfm = filter.get("CFM");
  if (!cfm) return crypt::CryptMethod::None;
  if (cfm->is_name("V2")) return crypt::CryptMethod::Rc4;
  if (cfm->is_name("AESV2")) return crypt::CryptMethod::AesV2;
  if (cfm->is_name("AESV3")) return crypt::CryptMethod::AesV3;
  return crypt::CryptMethod::None;
}

// The key length in bits for V 4: the /Length of /CF /StdCF, in bytes when
// small (writers disagree on the unit), else in bits.
std::int64_t std_cf_length(const Dictionary& encrypt, const Document& document) {
  constexpr std::int64_t fallback = 128;
  ObjectPtr cf = followed(encrypt, document, "CF");
  const Dictionary* cf_dict = cf ? cf->dictionary_or_stream_dict() : nullptr;
  if (!cf_dict) return fallback;
  ObjectPtr std_cf = followed(*cf_dict, document, "StdCF");
  const Dictionary* std_dict = std_cf ? std_cf->dictionary_or_stream_dict() : nullptr;
  if (!std_dict) return fallback;
  const Object* length = std_dict->get("Length");
  std::optional<std::int64_t> value = length ? number_value(*length) : std::nullopt;
  if (!value || *value <= 0) return fallback;
  if (*value < 33) return *value * 8;
  return *value;
}

Bytes name_or(const Dictionary& dict, std::string_view key, std::string_view fallback) {
  if (auto name = dict.get_name(key)) return Bytes(*name);
  return Bytes(fallback);
}

cos::Error handler_error(const crypt::Error& e, bool password_given) {
  if (std::holds_alternative<crypt::Error::WrongPassword>(e.kind))
    return password_given ? Error{Error::WrongPassword{}} : Error{Error::PasswordRequired{}};
  return Error::unsupported_security(e.message());
}

Object hex_string(const crypt::Bytes& bytes) { return Object(String{bytes_of(bytes), StringForm::Hex}); }

// --- crypt_object ---

struct Crypter {
  const crypt::SecurityHandler& handler;
  std::uint32_t number;
  std::uint16_t generation;
  CryptMode mode;

  bool encrypting() const { return mode != CryptMode::Decrypt; }

  Bytes crypt(crypt::CryptMethod method, std::span<const std::uint8_t> data) const {
    return bytes_of(crypt::crypt_data(handler.file_key(), method, number, generation, data, encrypting()));
  }

  void process(Object& object) const {
    switch (object.kind()) {
      case Object::Kind::String: {
        String& s = std::get<String>(object.value_mut());
        s.bytes = crypt(handler.method_for(crypt::DataKind::String{}), view_of(s.bytes));
        if (encrypting()) s.form = StringForm::Hex;
        break;
      }
      case Object::Kind::Array:
        for (Object& element : std::get<Array>(object.value_mut())) process(element);
        break;
      case Object::Kind::Dictionary:
        process_dictionary(std::get<Dictionary>(object.value_mut()));
        break;
      case Object::Kind::Stream:
        process_stream(std::get<Stream>(object.value_mut()));
        break;
      default:
        break;
    }
  }

  static bool is_signature(const Dictionary& dict) {
    if (dict.contains_key("Subtype")) return false;
    if (const Object* type = dict.get("Type")) return type->is_name("Sig") || type->is_name("DocTimeStamp");
    const Object* contents = dict.get("Contents");
    const Object* byte_range = dict.get("ByteRange");
    return contents && contents->is_string() && byte_range && byte_range->is_array();
  }

  void process_dictionary(Dictionary& dict) const {
    // The signed bytes of a signature are its /Contents as they stand in the
    // file: encrypting them would break every signature.
    const Object* exempt = nullptr;
    if (is_signature(dict)) {
      const Object* contents = dict.get("Contents");
      if (contents && contents->is_string()) exempt = contents;
    }
    for (DictEntry& entry : dict.entries_mut())
      if (&entry.value != exempt) process(entry.value);
  }

  // The position of the first /Crypt in /Filter, if any.
  static std::optional<std::size_t> crypt_filter_position(const Dictionary& dict) {
    const Object* filter = dict.get("Filter");
    if (!filter) return std::nullopt;
    if (filter->is_name("Crypt")) return 0;
    if (const Array* list = filter->as_array()) {
      for (std::size_t k = 0; k < list->size(); ++k)
        if ((*list)[k].is_name("Crypt")) return k;
    }
    return std::nullopt;
  }

  static Bytes crypt_filter_name(const Dictionary& dict, std::size_t k) {
    const Dictionary* parms = nullptr;
    if (const Object* p = dict.get("DecodeParms")) {
      if (const Dictionary* d = p->as_dictionary(); d && k == 0) {
        parms = d;
      } else if (const Array* list = p->as_array(); list && k < list->size()) {
        parms = (*list)[k].dictionary_or_stream_dict();
      }
    }
    if (parms)
      if (auto name = parms->get_name("Name")) return Bytes(*name);
    return "Identity";
  }

  static void drop_crypt_filter(Dictionary& dict, std::size_t k) {
    bool filter_gone = false;
    if (Object* filter = dict.get_mut("Filter")) {
      if (Array* list = filter->as_array_mut()) {
        list->erase(list->begin() + static_cast<std::ptrdiff_t>(k));
        if (list->empty()) {
          dict.remove("Filter");
          filter_gone = true;
        }
      } else {
        dict.remove("Filter");
        filter_gone = true;
      }
    }
    if (Object* parms = dict.get_mut("DecodeParms")) {
      if (Array* list = parms->as_array_mut()) {
        if (k < list->size()) list->erase(list->begin() + static_cast<std::ptrdiff_t>(k));
      } else if (parms->is_dictionary() && k == 0) {
        dict.remove("DecodeParms");
      }
    }
    if (filter_gone) {
      const Object* parms = dict.get("DecodeParms");
      if (parms && parms->as_array() && parms->as_array()->empty()) dict.remove("DecodeParms");
    }
  }

  bool new_handler_defines(std::string_view name) const {
    const auto& filters = handler.parameters().crypt_filters;
    return std::any_of(filters.begin(), filters.end(),
                       [&](const crypt::CryptFilter& f) { return std::ranges::equal(f.name, view_of(name)); });
  }

  void process_stream(Stream& stream) const {
    // A cross-reference stream is never encrypted, its dictionary's strings
    // (the /ID) included: the file key of revisions 2 to 4 depends on them.
    const Object* type = stream.dict.get("Type");
    if (type && type->is_name("XRef")) return;
    process_dictionary_values(stream.dict);

    type = stream.dict.get("Type");
    if (type && type->is_name("Metadata") && !handler.parameters().encrypt_metadata) return;

    std::optional<crypt::DataKind> kind;
    if (auto k = crypt_filter_position(stream.dict)) {
      Bytes name = crypt_filter_name(stream.dict, *k);
      if (mode == CryptMode::EncryptNew && !new_handler_defines(name)) {
        drop_crypt_filter(stream.dict, *k);
      } else {
        kind = crypt::DataKind(crypt::DataKind::Named{crypt_bytes_of(name)});
      }
    }
    if (!kind) {
      type = stream.dict.get("Type");
      if (type && type->is_name("EmbeddedFile"))
        kind = crypt::DataKind(crypt::DataKind::EmbeddedFile{});
      else
        kind = crypt::DataKind(crypt::DataKind::Stream{});
    }

    crypt::CryptMethod method = handler.method_for(*kind);
    // Data left in clear keeps its place in the file buffer.
    if (method == crypt::CryptMethod::None) return;
    crypt::Bytes out =
        crypt::crypt_data(handler.file_key(), method, number, generation, stream.data.bytes(), encrypting());
    stream.data = SharedBytes::from_vector(Buffer(out.begin(), out.end()));
  }

  // Stream dictionaries are processed whole: the signature rule is for
  // signature dictionaries only.
  void process_dictionary_values(Dictionary& dict) const {
    for (DictEntry& entry : dict.entries_mut()) process(entry.value);
  }
};

}  // namespace

Object crypt_object(Object object, const crypt::SecurityHandler& handler, std::uint32_t number,
                    std::uint16_t generation, CryptMode mode) {
  Crypter{handler, number, generation, mode}.process(object);
  return object;
}

Bytes encrypt_entry_bytes(const Dictionary& entries, const Document& document, std::string_view key) {
  ObjectPtr value = followed(entries, document, key);
  if (!value) return {};
  if (const String* s = value->as_string()) return s->bytes;
  return {};
}

std::vector<Bytes> array_names(const Array& elements) {
  std::vector<Bytes> names;
  for (const Object& element : elements)
    if (const Name* n = element.as_name()) names.push_back(n->bytes);
  return names;
}

Bytes trailer_first_id(const Dictionary& trailer) {
  const Object* id = trailer.get("ID");
  const Array* list = id ? id->as_array() : nullptr;
  if (!list || list->empty()) return {};
  if (const String* first = list->front().as_string()) return first->bytes;
  return {};
}

crypt::EncryptionParameters read_encryption_parameters(const Dictionary& encrypt, const Document& document) {
  crypt::EncryptionParameters p;
  if (auto filter = encrypt.get_name("Filter")) p.filter = crypt_bytes_of(*filter);
  p.v = followed_number(encrypt, document, "V").value_or(0);
  p.r = followed_number(encrypt, document, "R").value_or(0);
  if (p.v > 4)
    p.length = 256;
  else if (p.v == 4)
    p.length = std_cf_length(encrypt, document);
  else
    p.length = followed_number(encrypt, document, "Length").value_or(40);
  if (auto value = followed_number(encrypt, document, "P"))
    p.p = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(*value)));
  else
    p.p = -1;
  p.o = crypt_bytes_of(encrypt_entry_bytes(encrypt, document, "O"));
  p.u = crypt_bytes_of(encrypt_entry_bytes(encrypt, document, "U"));
  p.oe = crypt_bytes_of(encrypt_entry_bytes(encrypt, document, "OE"));
  p.ue = crypt_bytes_of(encrypt_entry_bytes(encrypt, document, "UE"));
  p.perms = crypt_bytes_of(encrypt_entry_bytes(encrypt, document, "Perms"));

  if (ObjectPtr cf = followed(encrypt, document, "CF")) {
    if (const Dictionary* filters = cf->dictionary_or_stream_dict()) {
      for (const DictEntry& entry : filters->entries()) {
        ObjectPtr value =
            entry.value.as_reference() ? document.get_object(entry.value.as_reference()->number) : nullptr;
        const Object& filter = value ? *value : entry.value;
        const Dictionary* dict = filter.dictionary_or_stream_dict();
        if (!dict) continue;
        p.crypt_filters.push_back(crypt::CryptFilter{crypt_bytes_of(entry.key), method_of(*dict)});
      }
    }
  }
  p.stream_filter = crypt_bytes_of(name_or(encrypt, "StmF", "Identity"));
  p.string_filter = crypt_bytes_of(name_or(encrypt, "StrF", "Identity"));
  p.embedded_file_filter = crypt_bytes_of(name_or(encrypt, "EFF", ""));
  if (const Object* meta = encrypt.get("EncryptMetadata"))
    if (auto b = meta->as_bool()) p.encrypt_metadata = *b;
  return p;
}

// --- The document's security state ---

std::expected<void, Error> Document::init_security(const Object& encrypt, const SecuritySource& source) {
  // Checkpoints taken before no longer describe what loads from here on.
  identity = std::make_shared<const IdentityToken>();
  // A second set-up (after a repair found a new trailer) starts from the raw
  // file again: what the earlier handler decrypted must not be reused.
  if (security[0]) {
    security[0] = nullptr;
    encrypt_object[0] = std::nullopt;
    object_cache = std::make_shared<ObjectCache>();
    stream_cache = std::make_shared<ObjectStreamCache>();
    stream_cache_seen = 0;
  }

  std::optional<Dictionary> dict;
  std::optional<std::uint32_t> encrypt_number;
  if (auto ref = encrypt.as_reference()) {
    ObjectPtr loaded = get_object(ref->number);
    if (const Dictionary* d = loaded->dictionary_or_stream_dict()) {
      dict = *d;
      encrypt_number = ref->number;
    }
  } else if (const Dictionary* d = encrypt.as_dictionary()) {
    dict = *d;
  }
  if (!dict) {
    push_warning("the trailer names an /Encrypt dictionary that does not exist; reading the file as unencrypted");
    trailer.remove("Encrypt");
    return {};
  }

  crypt::EncryptionParameters parameters = read_encryption_parameters(*dict, *this);
  Bytes first_id = trailer_first_id(trailer);

  std::shared_ptr<const crypt::SecurityHandler> handler;
  if (const auto* reuse = std::get_if<SecuritySource::Reuse>(&source.value)) {
    if (!reuse->handler || reuse->handler->parameters() != parameters || reuse->first_id != first_id)
      return std::unexpected(Error{Error::PasswordRequired{}});
    handler = reuse->handler;
  } else {
    const auto& password = std::get<SecuritySource::Password>(source.value).password;
    std::optional<std::string_view> typed;
    if (password) typed = *password;
    auto authenticated = crypt::SecurityHandler::authenticate(parameters, view_of(first_id), typed);
    if (!authenticated) return std::unexpected(handler_error(authenticated.error(), password.has_value()));
    handler = std::make_shared<const crypt::SecurityHandler>(std::move(*authenticated));
  }

  security[0] = std::move(handler);
  encrypt_object[0] = encrypt_number;
  // Objects cached so far were read before there was a key to decrypt them.
  object_cache = std::make_shared<ObjectCache>();
  stream_cache = std::make_shared<ObjectStreamCache>();
  stream_cache_seen = 0;
  return {};
}

namespace {

// Frees the object the trailer's /Encrypt names, so the next save drops it.
void free_encrypt_object(Document& document) {
  auto ref = document.trailer.get_reference("Encrypt");
  if (!ref) return;
  std::uint16_t next = ref->generation == max_generation ? max_generation : ref->generation + 1;
  document.overlay.set(ref->number, ObjectSlot::freed(next));
}

Dictionary encryption_dictionary(const crypt::EncryptionParameters& p) {
  Dictionary d;
  d.set("Filter", Object::new_name("Standard"));
  d.set("V", Object(p.v));
  d.set("R", Object(p.r));
  d.set("Length", Object(p.length));
  d.set("O", hex_string(p.o));
  d.set("U", hex_string(p.u));
  d.set("P", Object(std::int64_t{p.p}));
  if (p.v >= 4) {
    const bool aes128 = p.v == 4;
    Dictionary std_cf;
    std_cf.set("Type", Object::new_name("CryptFilter"));
    std_cf.set("CFM", Object::new_name(aes128 ? "AESV2" : "AESV3"));
    std_cf.set("Length", Object(aes128 ? 16 : 32));
    std_cf.set("AuthEvent", Object::new_name("DocOpen"));
    Dictionary cf;
    cf.set("StdCF", Object(std::move(std_cf)));
    d.set("CF", Object(std::move(cf)));
    d.set("StmF", Object::new_name("StdCF"));
    d.set("StrF", Object::new_name("StdCF"));
    if (!p.encrypt_metadata) d.set("EncryptMetadata", Object(false));
    if (!aes128) {
      d.set("OE", hex_string(p.oe));
      d.set("UE", hex_string(p.ue));
      d.set("Perms", hex_string(p.perms));
    }
  }
  return d;
}

}  // namespace

void Document::set_encryption(const crypt::EncryptionOptions& options) {
  Bytes first_id;
  const Object* id = trailer.get("ID");
  if (id && id->as_array() && id->as_array()->size() == 2) {
    if (const String* first = id->as_array()->front().as_string(); first && !first->bytes.empty())
      first_id = first->bytes;
  } else {
    auto identifier = crypt::new_file_identifier(std::span<const std::uint8_t, 32>(options.seed));
    first_id = Bytes(identifier.begin(), identifier.end());
    Array pair;
    pair.push_back(Object(String{first_id, StringForm::Hex}));
    pair.push_back(Object(String{first_id, StringForm::Hex}));
    trailer.set("ID", Object(std::move(pair)));
  }

  auto handler = std::make_shared<const crypt::SecurityHandler>(
      crypt::SecurityHandler::create(options, view_of(first_id)));

  free_encrypt_object(*this);
  std::uint32_t number = add_dictionary(encryption_dictionary(handler->parameters()));
  trailer.set("Encrypt", Object::reference(number, 0));

  security[1] = std::move(handler);
  encrypt_object[1] = number;
  security_changed = 1;
}

void Document::remove_encryption() {
  free_encrypt_object(*this);
  trailer.remove("Encrypt");
  security[1] = nullptr;
  encrypt_object[1] = std::nullopt;
  security_changed = 1;
}

std::expected<void, Error> Document::unlock_owner(std::string_view password) {
  const auto& current = security[0];
  if (!current || !current->user_only()) return {};
  Bytes first_id = trailer_first_id(trailer);
  auto upgraded = current->upgrade_to_owner(view_of(first_id), password);
  if (!upgraded) return std::unexpected(handler_error(upgraded.error(), true));
  // Objects already loaded stay valid only under the same key.
  if (upgraded->file_key() != current->file_key()) return std::unexpected(Error{Error::WrongPassword{}});
  security[0] = std::make_shared<const crypt::SecurityHandler>(std::move(*upgraded));
  return {};
}

}  // namespace quill::cos
