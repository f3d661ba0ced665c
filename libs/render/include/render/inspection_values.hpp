// Small readers that turn entries of a document's objects into the plain
// values of the inspection report. None fails: a missing value or one of
// another kind gives nothing. Values handed back by reference or pointer
// live as long as the source or the input they came from.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <cos/object.hpp>

#include "render/inspect_context.hpp"
#include "render/inspection.hpp"
#include "render/object_source.hpp"

namespace quill::render {

// Bytes as UTF-8 text, each invalid sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);
// A PDF text string (UTF-16BE or UTF-8 after their marks, else
// PDFDocEncoding) as UTF-8.
std::string decode_text_bytes(std::string_view bytes);

// The dereferenced value, or the value itself when that fails.
const cos::Object& resolve_or_self(const ObjectSource& source, const cos::Object& object);
// The dictionary of the value after resolve_or_self: a Dictionary, or a
// Stream's dictionary.
const cos::Dictionary* resolve_dictionary(const ObjectSource& source, const cos::Object& object);
// resolve_dictionary of a dictionary's entry; null when the key is absent.
const cos::Dictionary* entry_dictionary(const ObjectSource& source, const cos::Dictionary& dict,
                                        std::string_view key);

// A Name entry's bytes as text.
std::optional<std::string> name_value(const ObjectSource& source, const cos::Dictionary& dict,
                                      std::string_view key);
// A Name's text or a String decoded as PDF text, with U+0000 trimmed from
// both ends and then Unicode white space; empty gives nothing.
std::optional<std::string> text_value(const ObjectSource& source, const cos::Dictionary& dict,
                                      std::string_view key);

// A page reference through the context's page index, or an Integer of at
// least 0 as the index itself. Not dereferenced.
std::optional<std::uint64_t> page_index_of(const InspectContext& context, const cos::Object& object);

// An Array of exactly four numbers (not dereferenced; other elements count
// 0) as (min x, min y, max x, max y), NaN ignored by min and max; anything
// else gives zeros.
std::array<float, 4> rect_value(const cos::Object& object);

// A number as a single-precision float, or nothing.
std::optional<float> number_value(const cos::Object& object);

// Typed entries: a dereferenced dictionary entry that is a finite number.
std::optional<float> entry_number(const ObjectSource& source, const cos::Dictionary& dict, std::string_view key);
// The value dereferenced (taken as it is when that fails) when an Integer.
std::optional<std::int64_t> entry_integer(const ObjectSource& source, const cos::Object& object);
// The value dereferenced (as it is when that fails) when a String: its bytes.
std::optional<std::string_view> entry_string(const ObjectSource& source, const cos::Object& object);
// The value dereferenced (as it is when that fails) when a Boolean.
std::optional<bool> entry_bool(const ObjectSource& source, const cos::Object& object);

struct TypeMismatch {
  std::string_view expected;
  std::string_view found;
};
// The value itself (not dereferenced) when an Array.
std::expected<const cos::Array*, TypeMismatch> expect_array(const cos::Object& object);

// The target of a remote go-to link whose action cannot be read.
LinkTarget default_remote_action();

}  // namespace quill::render
