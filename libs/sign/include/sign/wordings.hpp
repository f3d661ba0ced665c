#pragma once
// Every sentence the signature library words its findings in, and the words
// for kinds of change. The English texts are the translation keys of the
// interface's catalogues, so they must stay exactly as they are.

#include <array>
#include <string_view>

namespace quill::sign::pdf {

inline constexpr std::string_view NO_BYTE_RANGE =
    "The signature has no valid byte range.";
inline constexpr std::string_view BYTE_RANGE_MISMATCH =
    "The signature's byte range does not match the file.";
inline constexpr std::string_view BYTE_RANGE_NOT_EXCLUSIVE =
    "The signature's byte range does not exclude exactly its contents.";
inline constexpr std::string_view CONTENTS_NOT_HEX =
    "The signature contents are not hexadecimal.";
inline constexpr std::string_view CANNOT_READ =
    "The signature could not be read ({}).";
inline constexpr std::string_view CANNOT_CHECK_YET =
    "PDF Quillora can't check this signature yet: {}.";
inline constexpr std::string_view LEGACY_RSA_SHA1 =
    "The signature uses the legacy adbe.x509.rsa_sha1 format.";
inline constexpr std::string_view BER_ENCODED =
    "The signature is BER-encoded (indefinite lengths) rather than DER; it was read leniently.";
inline constexpr std::string_view SEGMENTED_CONTENT =
    "The signed content is a constructed (segmented) OCTET STRING, as BER allows; it was read anyway.";
inline constexpr std::string_view RSA_LENGTH_MISMATCH =
    "The RSA signature value does not have the length of the key's modulus (leading zero bytes dropped or added); it was read anyway.";
inline constexpr std::string_view RSA_NO_NULL =
    "The RSA signature's DigestInfo has no NULL parameter (older signers write it so); it was read anyway.";
inline constexpr std::string_view ECDSA_NOT_CANONICAL =
    "The ECDSA signature is not in canonical DER (trailing bytes, padding or a missing sign byte); it was read anyway.";
inline constexpr std::string_view ECDSA_RAW =
    "The ECDSA signature is the raw r and s values instead of a DER sequence; it was read anyway.";
inline constexpr std::string_view DIGEST_MISMATCH =
    "The signature algorithm and the SignerInfo's digest algorithm name different hashes; the signature was made with the SignerInfo's.";
inline constexpr std::string_view NO_CONTENT_TYPE =
    "The signature's signed attributes have no content type, which CMS requires; it was read anyway.";
inline constexpr std::string_view WEAK_SHA1 =
    "This signature uses SHA-1, a weak hash algorithm: collisions in it have been demonstrated. It still validates because many documents signed years ago use it, but it should not be relied on.";
inline constexpr std::string_view WEAK_RIPEMD160 =
    "This signature uses RIPEMD-160, a legacy 160-bit hash algorithm that is no longer recommended for signatures. It still validates, but it should not be relied on.";
inline constexpr std::string_view WEAK_RSA_KEY =
    "This signature uses an RSA key shorter than 2048 bits, which is no longer considered strong enough for signatures. It still validates, but it should not be relied on.";
inline constexpr std::string_view NO_MESSAGE_DIGEST =
    "The signature's signed attributes have no message digest, so the signature does not cover the document.";
inline constexpr std::string_view CONTENT_TYPE_NOT_DATA =
    "The signature's signed attributes name a content type other than data, so it is not a signature of the document.";
inline constexpr std::string_view ALTERED =
    "The document has been altered or corrupted since the signature was applied.";
inline constexpr std::string_view SIGNER_CERT_MISSING =
    "The signer's certificate is not in the signature.";
inline constexpr std::string_view SIGNATURE_CORRUPT =
    "The signature value does not match the signer's certificate: the signature is corrupt.";
inline constexpr std::string_view COULD_NOT_CHECK =
    "The signature could not be checked ({}).";
inline constexpr std::string_view COULD_NOT_VERIFY =
    "The signature could not be verified ({}).";
inline constexpr std::string_view NOT_MODIFIED =
    "This document has not been modified since this signature was applied.";
inline constexpr std::string_view MODIFIED_PERMITTED =
    "The document has been modified since this signature was applied, but the changes are permitted ({}).";
inline constexpr std::string_view MODIFIED_NOT_PERMITTED =
    "The document has been altered since this signature was applied in ways it does not permit ({}).";
inline constexpr std::string_view SIGNER_CERT_NOT_VALID_AT_SIGNING =
    "The signer's certificate was not valid at the time of signing.";
inline constexpr std::string_view SIGNER_KEY_USAGE =
    "The signer's certificate does not allow digital signatures (its key usage has neither digital signature nor non-repudiation).";
inline constexpr std::string_view SIGNER_EXTENDED_KEY_USAGE =
    "The signer's certificate is not issued for signing documents (its extended key usage has no document-signing purpose).";
inline constexpr std::string_view SIGNER_CRITICAL_EXTENSIONS =
    "The signer's certificate has critical extensions PDF Quillora does not recognize ({}).";
inline constexpr std::string_view CHAIN_NOT_CA =
    "The certificate of {} is not a CA certificate that may issue certificates, so it is not used to vouch for {}.";
inline constexpr std::string_view CHAIN_CRITICAL =
    "The certificate of {} has critical extensions PDF Quillora does not recognize, so it is not used to vouch for {}.";
inline constexpr std::string_view CHAIN_PATH_LENGTH =
    "The certificate of {} does not allow this many CA certificates below it (path length), so it is not used to vouch for {}.";
inline constexpr std::string_view CHAIN_NOT_VALID =
    "The certificate of {} was not valid at the time of signing, so it is not used to vouch for {}.";
inline constexpr std::string_view IDENTITY_UNKNOWN =
    "The signer's identity is unknown because it has not been included in your list of trusted certificates and none of its parent certificates are trusted certificates.";
inline constexpr std::string_view IDENTITY_VALID =
    "The signer's identity is valid.";
inline constexpr std::string_view EMBEDDED_TIMESTAMP =
    "The signature includes an embedded timestamp.";
inline constexpr std::string_view SIGNER_CLOCK =
    "Signing time is from the clock on the signer's computer.";
inline constexpr std::string_view TIMESTAMP_NOT_COVERING =
    "The signature's timestamp token does not cover the signature value.";
inline constexpr std::string_view TIMESTAMP_NOT_VERIFIED =
    "The signature's timestamp token could not be verified ({}).";
inline constexpr std::string_view TIMESTAMP_TRUSTED =
    "The embedded timestamp token is valid and its authority is trusted; trusted time is {}.";
inline constexpr std::string_view TIMESTAMP_UNTRUSTED =
    "The signature carries an unverified timestamp ({}): the timestamp authority is not in your list of trusted certificates, so the signing time claimed by the signer is used instead.";
inline constexpr std::string_view REVOKED =
    "The signer's certificate has been revoked ({}).";
inline constexpr std::string_view NOT_REVOKED =
    "The document's embedded revocation information shows that the signer's certificate has not been revoked.";
inline constexpr std::string_view DOC_TS_NO_BYTE_RANGE =
    "The timestamp has no valid byte range.";
inline constexpr std::string_view DOC_TS_BYTE_RANGE_MISMATCH =
    "The timestamp's byte range does not match the file.";
inline constexpr std::string_view DOC_TS_BYTE_RANGE_NOT_EXCLUSIVE =
    "The timestamp's byte range does not exclude exactly its contents.";
inline constexpr std::string_view DOC_TS_CONTENTS_NOT_HEX =
    "The timestamp contents are not hexadecimal.";
inline constexpr std::string_view DOC_TS_CANNOT_READ =
    "The timestamp token could not be read ({}).";
inline constexpr std::string_view DOC_TS_ALTERED =
    "The document has been altered or corrupted since the timestamp was applied.";
inline constexpr std::string_view DOC_TS_AUTHORITY_NOT_VALID =
    "The timestamp authority's certificate was not valid at the time of timestamping.";
inline constexpr std::string_view DOC_TS_NOT_FOR_TIMESTAMPING =
    "The timestamp authority's certificate is not issued for time stamping.";
inline constexpr std::string_view DOC_TS_NOT_MODIFIED =
    "This document has not been modified since this timestamp was applied.";
inline constexpr std::string_view DOC_TS_MODIFIED_PERMITTED =
    "The document has been modified since this timestamp was applied, but the changes are permitted ({}).";
inline constexpr std::string_view DOC_TS_MODIFIED_NOT_PERMITTED =
    "The document has been altered since this timestamp was applied in ways it does not permit ({}).";
inline constexpr std::string_view DOC_TS_TRUSTED =
    "The timestamp token is valid and its authority is trusted.";
inline constexpr std::string_view DOC_TS_UNTRUSTED =
    "The timestamp token is valid, but the timestamp authority is not in your list of trusted certificates.";
inline constexpr std::string_view HEADING_UNSIGNED =
    "Unsigned signature field";
inline constexpr std::string_view HEADING_VALID =
    "Signature is valid";
inline constexpr std::string_view HEADING_UNKNOWN =
    "Signature validity is unknown";
inline constexpr std::string_view HEADING_INVALID =
    "Signature is invalid";

// Flat, in catalogue order.
inline constexpr std::array<std::string_view, 63> WORDINGS = {
    NO_BYTE_RANGE,
    BYTE_RANGE_MISMATCH,
    BYTE_RANGE_NOT_EXCLUSIVE,
    CONTENTS_NOT_HEX,
    CANNOT_READ,
    CANNOT_CHECK_YET,
    LEGACY_RSA_SHA1,
    BER_ENCODED,
    SEGMENTED_CONTENT,
    RSA_LENGTH_MISMATCH,
    RSA_NO_NULL,
    ECDSA_NOT_CANONICAL,
    ECDSA_RAW,
    DIGEST_MISMATCH,
    NO_CONTENT_TYPE,
    WEAK_SHA1,
    WEAK_RIPEMD160,
    WEAK_RSA_KEY,
    NO_MESSAGE_DIGEST,
    CONTENT_TYPE_NOT_DATA,
    ALTERED,
    SIGNER_CERT_MISSING,
    SIGNATURE_CORRUPT,
    COULD_NOT_CHECK,
    COULD_NOT_VERIFY,
    NOT_MODIFIED,
    MODIFIED_PERMITTED,
    MODIFIED_NOT_PERMITTED,
    SIGNER_CERT_NOT_VALID_AT_SIGNING,
    SIGNER_KEY_USAGE,
    SIGNER_EXTENDED_KEY_USAGE,
    SIGNER_CRITICAL_EXTENSIONS,
    CHAIN_NOT_CA,
    CHAIN_CRITICAL,
    CHAIN_PATH_LENGTH,
    CHAIN_NOT_VALID,
    IDENTITY_UNKNOWN,
    IDENTITY_VALID,
    EMBEDDED_TIMESTAMP,
    SIGNER_CLOCK,
    TIMESTAMP_NOT_COVERING,
    TIMESTAMP_NOT_VERIFIED,
    TIMESTAMP_TRUSTED,
    TIMESTAMP_UNTRUSTED,
    REVOKED,
    NOT_REVOKED,
    DOC_TS_NO_BYTE_RANGE,
    DOC_TS_BYTE_RANGE_MISMATCH,
    DOC_TS_BYTE_RANGE_NOT_EXCLUSIVE,
    DOC_TS_CONTENTS_NOT_HEX,
    DOC_TS_CANNOT_READ,
    DOC_TS_ALTERED,
    DOC_TS_AUTHORITY_NOT_VALID,
    DOC_TS_NOT_FOR_TIMESTAMPING,
    DOC_TS_NOT_MODIFIED,
    DOC_TS_MODIFIED_PERMITTED,
    DOC_TS_MODIFIED_NOT_PERMITTED,
    DOC_TS_TRUSTED,
    DOC_TS_UNTRUSTED,
    HEADING_UNSIGNED,
    HEADING_VALID,
    HEADING_UNKNOWN,
    HEADING_INVALID,
};

namespace kind {

inline constexpr std::string_view PAGE_CONTENT = "page content";
inline constexpr std::string_view FORM_FILL = "form fill";
inline constexpr std::string_view COMMENTS = "comments";
inline constexpr std::string_view DOCUMENT_SECURITY_STORE = "document security store";
inline constexpr std::string_view METADATA = "metadata";
inline constexpr std::string_view LINKS = "links";
inline constexpr std::string_view DOCUMENT_STRUCTURE = "document structure";
inline constexpr std::string_view PAGES_ADDED_OR_REMOVED = "pages added or removed";
inline constexpr std::string_view OTHER_CHANGES = "other changes";
inline constexpr std::string_view SIGNED_VERSION_UNREADABLE = "the signed version could not be read";

inline constexpr std::array<std::string_view, 10> ALL = {
    PAGE_CONTENT,
    FORM_FILL,
    COMMENTS,
    DOCUMENT_SECURITY_STORE,
    METADATA,
    LINKS,
    DOCUMENT_STRUCTURE,
    PAGES_ADDED_OR_REMOVED,
    OTHER_CHANGES,
    SIGNED_VERSION_UNREADABLE,
};

}  // namespace kind

}  // namespace quill::sign::pdf
