#pragma once
// Editing XMP metadata packets as text, without an XML parser: a property is
// found by its qualified name and replaced, removed or added by splicing, so
// every other byte of the packet (indentation, padding, the wrapper) stays as
// it was. Pure functions; nothing here fails, "nothing" means no change.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quill::organize {

enum class XmpValueForm { LanguageAlternative, OrderedArray, Simple };

struct XmpAttributeSpan {
  std::size_t start = 0;        // where the white space before the name begins
  std::size_t value_start = 0;  // just after the opening quote
  std::size_t value_end = 0;    // the closing quote
  char quote = '"';
};

// Drops control characters (tab, line feed and carriage return stay) and
// writes & < > " as entity references; the apostrophe stays.
std::string xml_escape(std::string_view text);
// The five predefined entities, &amp; last; nothing else is decoded.
std::string xml_unescape(std::string_view text);

// The packet with the property set to the value (no value or an empty one
// removes it); nothing when there is nothing to change or no place for it.
// The namespace is used only when a new rdf:Description is added.
std::optional<std::string> xmp_set_property(std::string_view packet, std::string_view name,
                                            std::string_view name_space, XmpValueForm form,
                                            std::optional<std::string_view> value);
std::optional<XmpAttributeSpan> xmp_find_attribute(std::string_view packet, std::string_view name);
// A new rdf:Description holding the element, before the last </rdf:RDF>.
std::optional<std::string> xmp_insert_description(std::string_view packet, std::string_view name,
                                                  std::string_view name_space, std::string_view element);
// The value of a simple property, attribute or element form.
std::optional<std::string> xmp_get_property(std::string_view packet, std::string_view name);

}  // namespace quill::organize
