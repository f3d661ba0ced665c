#include "sign/sign_document.hpp"

#include <set>
#include <string>

#include <annot/page_walk.hpp>
#include <cos/text_string.hpp>
#include <cos/writer.hpp>
#include <crypt/security_handler.hpp>
#include <fmt/format.h>

#include "sign/cms.hpp"
#include "sign/cms_builder.hpp"
#include "sign/field_lookup.hpp"
#include "sign/name.hpp"
#include "sign/private_key.hpp"
#include "sign/signature_appearance.hpp"
#include "sign/signature_dictionary.hpp"
#include "sign/signature_fields.hpp"
#include "sign/signature_values.hpp"
#include "sign/timestamp.hpp"

namespace quill::sign {

namespace {

// Seeds the /ID that saving creates for a document that had none.
constexpr std::uint64_t signing_id_seed = 0x5157'4c53'4947'4e31;

constexpr std::uint32_t modify_contents = 0x08;
constexpr std::uint32_t modify_annotations = 0x20;
constexpr std::uint32_t fill_in_forms = 0x100;

std::unexpected<SignError> fail(std::string message) {
  return std::unexpected(SignError::signing(std::move(message)));
}

std::unexpected<SignError> not_a_dictionary(const cos::ObjectId& id) {
  return std::unexpected(SignError(cos::Error::not_a_dictionary(id)));
}

// The dictionary of a dictionary or stream object, for changing in place.
cos::Dictionary* mutable_dictionary(cos::Object& object) {
  if (cos::Dictionary* dict = object.as_dictionary_mut()) return dict;
  if (cos::Stream* stream = object.as_stream_mut()) return &stream->dict;
  return nullptr;
}

// Loads an object, lets `change` edit its dictionary, and stores it back.
template <class Change>
Result<void> update_dictionary(cos::Document& document, const cos::ObjectId& id, Change&& change) {
  cos::Object object = document.get_object(id.number)->clone();
  cos::Dictionary* dict = mutable_dictionary(object);
  if (!dict) return not_a_dictionary(id);
  change(*dict);
  document.set_object(id.number, id.generation, std::move(object));
  return {};
}

Result<void> check_permissions(const cos::Document& document, const SignOptions& options) {
  const auto& handler = document.security[0];
  if (!handler) return {};
  const crypt::Permissions permissions = handler->permissions();
  if (permissions.owner_access) return {};
  const std::uint32_t bits = permissions.bits;
  constexpr std::string_view refusal =
      "the document's security settings don't allow {}; open it with the permissions password, or sign an existing "
      "signature field";
  if (options.field_name) {
    if (!(bits & modify_annotations) && !(bits & fill_in_forms))
      return fail(
          "the document's security settings don't allow filling in form fields or signing; open it with the "
          "permissions password to sign it");
    if (options.certify && !(bits & modify_contents)) return fail(fmt::format(fmt::runtime(refusal), "certifying it"));
  } else if (!(bits & modify_contents) || !(bits & modify_annotations)) {
    return fail(fmt::format(fmt::runtime(refusal), "adding new signature fields"));
  }
  return {};
}

// Appends the widget to the page's /Annots; an indirect array is rewritten
// under its own number and the page is left alone.
Result<void> add_to_page_annotations(cos::Document& document, const cos::ObjectId& page, std::uint32_t widget) {
  cos::Object page_object = document.get_object(page.number)->clone();
  const cos::Dictionary* page_dict = page_object.dictionary_or_stream_dict();
  const cos::Object* annots = page_dict ? page_dict->get("Annots") : nullptr;
  if (annots) {
    if (auto ref = annots->as_reference()) {
      auto target = document.get_object(ref->number);
      cos::Array array = target->as_array() ? *target->as_array() : cos::Array{};
      array.push_back(cos::Object::reference(widget));
      document.set_object(ref->number, ref->generation, cos::Object(std::move(array)));
      return {};
    }
  }
  cos::Array array;
  if (annots && annots->as_array()) array = *annots->as_array();
  array.push_back(cos::Object::reference(widget));
  return update_dictionary(document, page, [&](cos::Dictionary& dict) { dict.set("Annots", cos::Object(std::move(array))); });
}

// Adds the widget to /AcroForm /Fields (always written direct) and sets
// /SigFlags 3.
Result<void> add_to_form(cos::Document& document, const cos::ObjectId& root, std::uint32_t widget) {
  const cos::Dictionary catalog = document.get_dictionary(cos::Object(root)).value_or(cos::Dictionary{});
  const cos::Object* entry = catalog.get("AcroForm");
  std::optional<cos::ObjectId> form_id;
  cos::Dictionary form;
  if (entry && entry->as_reference()) {
    form_id = entry->as_reference();
    auto object = document.get_object(form_id->number);
    if (const cos::Dictionary* dict = object->dictionary_or_stream_dict()) form = dict->clone();
  } else if (entry && entry->as_dictionary()) {
    form = entry->as_dictionary()->clone();
  }
  cos::Array fields;
  if (const cos::Object* fields_entry = form.get("Fields")) {
    auto resolved = document.resolve(*fields_entry);
    if (const cos::Array* array = resolved->as_array()) fields = *array;
  }
  fields.push_back(cos::Object::reference(widget));
  auto apply = [&](cos::Dictionary& dict) {
    dict.set("Fields", cos::Object(std::move(fields)));
    dict.set("SigFlags", cos::Object(3));
  };
  if (form_id) {
    cos::Object object = document.get_object(form_id->number)->clone();
    if (cos::Dictionary* dict = mutable_dictionary(object)) {
      apply(*dict);
      document.set_object(form_id->number, form_id->generation, std::move(object));
    } else {
      apply(form);
      document.set_object(form_id->number, form_id->generation, cos::Object(std::move(form)));
    }
    return {};
  }
  apply(form);
  return update_dictionary(document, root, [&](cos::Dictionary& dict) { dict.set("AcroForm", cos::Object(std::move(form))); });
}

// Sets /SigFlags 3 on the form of a document whose existing field is signed.
Result<void> set_signature_flags(cos::Document& document, const cos::ObjectId& root) {
  const cos::Dictionary catalog = document.get_dictionary(cos::Object(root)).value_or(cos::Dictionary{});
  const cos::Object* entry = catalog.get("AcroForm");
  if (entry && entry->as_reference()) {
    return update_dictionary(document, *entry->as_reference(),
                             [](cos::Dictionary& dict) { dict.set("SigFlags", cos::Object(3)); });
  }
  return update_dictionary(document, root, [](cos::Dictionary& dict) {
    if (cos::Object* form = dict.get_mut("AcroForm")) {
      if (cos::Dictionary* form_dict = form->as_dictionary_mut()) form_dict->set("SigFlags", cos::Object(3));
    }
  });
}

struct Target {
  cos::ObjectId widget;
  std::array<double, 4> rect{0, 0, 0, 0};
};

Result<Target> add_new_field(cos::Document& document, const cos::ObjectId& root, const SignOptions& options,
                             std::uint32_t signature) {
  auto pages = annot::page_ids(document);
  if (!pages) return fail(pages.error().message());
  if (options.page_index >= pages->size()) return fail(fmt::format("page {} does not exist", options.page_index + 1));
  const cos::ObjectId page = (*pages)[options.page_index];

  std::string name;
  if (options.new_field_name) {
    name = *options.new_field_name;
  } else {
    std::set<std::string> in_use;
    for (const SignatureField& field : signature_fields(document)) in_use.insert(field.name);
    name = next_signature_field_name(in_use);
  }
  const std::array<double, 4> rect = options.rect.value_or(std::array<double, 4>{0, 0, 0, 0});
  cos::Array rect_array;
  for (double value : rect) rect_array.push_back(cos::Object(value));

  cos::Dictionary widget;
  widget.set("Type", cos::Object::new_name("Annot"));
  widget.set("Subtype", cos::Object::new_name("Widget"));
  widget.set("FT", cos::Object::new_name("Sig"));
  widget.set("T", cos::text_string_object(name));
  widget.set("V", cos::Object::reference(signature));
  widget.set("Rect", cos::Object(std::move(rect_array)));
  widget.set("P", cos::Object(page));
  widget.set("F", cos::Object(132));
  const std::uint32_t w = document.add_dictionary(std::move(widget));

  if (auto added = add_to_page_annotations(document, page, w); !added) return std::unexpected(added.error());
  if (auto added = add_to_form(document, root, w); !added) return std::unexpected(added.error());
  return Target{cos::ObjectId{w, 0}, rect};
}

Result<Target> use_existing_field(cos::Document& document, const cos::ObjectId& root, const std::string& name,
                                  std::uint32_t signature) {
  auto field = find_signature_field(document, name);
  if (!field) return std::unexpected(field.error());
  if (field_value_dictionary(field->dictionary, document)) return fail(fmt::format("the field {} is already signed", name));
  if (field_has_foreign_value(field->dictionary, document))
    return fail(fmt::format("the value of the field {} is not a signature", name));
  if (!field->indirect) return std::unexpected(field_not_indirect_error());
  if (auto set = update_dictionary(document, field->id,
                                   [&](cos::Dictionary& dict) { dict.set("V", cos::Object::reference(signature)); });
      !set)
    return std::unexpected(set.error());
  if (field->widgets.empty()) return std::unexpected(field_without_widget_error());

  const SignatureWidget& first = field->widgets.front();
  Target target;
  target.widget = first.indirect ? first.id : field->id;
  if (auto numbers = number_array(document, first.dictionary, "Rect"); numbers && numbers->size() == 4)
    target.rect = normalized_rect(*numbers);
  if (auto flags = set_signature_flags(document, root); !flags) return std::unexpected(flags.error());
  return target;
}

}  // namespace

Result<std::vector<std::uint8_t>> sign_document(const cos::Document& original, const SigningIdentity& identity,
                                                const SignOptions& options, const TimestampCallback& timestamp) {
  if (original.security_changed != 0) return fail("save the document's new security settings before signing it");
  if (auto allowed = check_permissions(original, options); !allowed) return std::unexpected(allowed.error());

  cos::Document document = original.clone();
  const auto root = document.root_reference();
  if (!root) return fail("the document has no catalog");

  const DigestAlgorithm digest =
      std::holds_alternative<P384Key>(identity.private_key.public_key) ? DigestAlgorithm::Sha384 : DigestAlgorithm::Sha256;

  std::uint64_t chain_length = 0;
  for (const Certificate& certificate : identity.chain) chain_length += certificate.der.size();
  const std::uint64_t capacity =
      contents_capacity(identity.certificate.der.size(), chain_length, static_cast<bool>(timestamp));
  const std::string signer_name = name_display(identity.certificate.subject);
  SignatureDictionaryValues values{options.date, signer_name, options.reason, options.location, options.contact_info,
                                   std::nullopt};
  if (options.certify) values.certification_level = options.permission_level;
  const std::uint32_t signature = document.add_dictionary(build_signature_dictionary(values, capacity));

  if (options.certify) {
    cos::Dictionary perms;
    perms.set("DocMDP", cos::Object::reference(signature));
    auto set = update_dictionary(document, *root, [&](cos::Dictionary& dict) { dict.set("Perms", cos::Object(perms)); });
    if (!set) return std::unexpected(set.error());
  }

  // The page tree must be readable even when an existing field is signed.
  if (auto pages = annot::page_ids(document); !pages) return fail(pages.error().message());

  auto target = options.field_name ? use_existing_field(document, *root, *options.field_name, signature)
                                   : add_new_field(document, *root, options, signature);
  if (!target) return std::unexpected(target.error());

  auto appearance = build_signature_appearance(document, target->rect, signer_name, identity.certificate, options);
  if (!appearance) return std::unexpected(appearance.error());
  const std::uint32_t form = document.add_object(cos::Object(std::move(*appearance)));
  auto stored = update_dictionary(document, target->widget, [&](cos::Dictionary& dict) {
    cos::Dictionary ap;
    ap.set("N", cos::Object::reference(form));
    dict.set("AP", cos::Object(std::move(ap)));
  });
  if (!stored) return std::unexpected(stored.error());

  cos::SaveOptions save_options;
  save_options.modification_date = options.date;
  save_options.id_seed = signing_id_seed;
  // When the file must be written whole, the signature dictionary has to
  // stand as a plain object: its placeholders are patched in the bytes.
  save_options.use_object_streams = false;
  auto saved = document.save(save_options);
  if (!saved) return std::unexpected(SignError(saved.error()));
  std::vector<std::uint8_t> file = std::move(*saved);

  auto offsets = locate_signature_placeholders(file, capacity);
  if (!offsets) return std::unexpected(offsets.error());
  if (auto patched = patch_byte_range(file, *offsets); !patched) return std::unexpected(patched.error());
  const ByteSlice ranges[] = {ByteSlice(file.data(), offsets->contents_start),
                              ByteSlice(file.data() + offsets->contents_end, file.size() - offsets->contents_end)};
  const std::vector<std::uint8_t> content_digest = digest_byte_ranges(digest, ranges);

  auto cms = build_signed_data(identity.private_key, identity.certificate, identity.chain, digest, content_digest);
  if (!cms) return std::unexpected(cms.error());

  if (timestamp) {
    auto signed_data = read_signed_data(*cms);
    if (!signed_data) return std::unexpected(signed_data.error());
    const auto imprint = digest_bytes(DigestAlgorithm::Sha256, signed_data->signer.signature);
    auto request = build_timestamp_request(DigestAlgorithm::Sha256, imprint);
    if (!request) return std::unexpected(request.error());
    auto request_der = encode_timestamp_request(*request);
    if (!request_der) return std::unexpected(request_der.error());
    auto response = timestamp(*request_der);
    if (!response) return std::unexpected(response.error());
    auto token = parse_timestamp_response(*response, *request);
    if (!token) return std::unexpected(token.error());
    auto stamped = add_timestamp_token(*cms, token->token);
    if (!stamped) return std::unexpected(stamped.error());
    cms = std::move(stamped);
  }

  if (auto filled = fill_contents(file, *offsets, *cms); !filled) return std::unexpected(filled.error());
  return file;
}

}  // namespace quill::sign
