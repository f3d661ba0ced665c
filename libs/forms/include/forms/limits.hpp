#pragma once
// Every bound the form library applies to document data, in one place.

#include <cstddef>
#include <cstdint>

namespace quill::forms::limits {

// Field-tree nodes are visited at depths 0 to this.
inline constexpr unsigned max_field_depth = 64;
// Objects looked at while climbing /Parent from a widget to its field root.
inline constexpr std::size_t max_root_search = 64;
// Objects looked at while climbing /Parent to build a target's full name.
inline constexpr std::size_t max_target_climb = 65;
// Page-tree nodes visited before the page list is cut off.
inline constexpr std::size_t max_page_tree_nodes = 999999;
// Output limit of a decoded value stream.
inline constexpr std::uint64_t value_stream_limit = 1073741824;  // 1 GiB
// Longest script source the script host accepts; a /JS stream is read to one
// byte more, so that a longer script is kept as too long and never run cut.
inline constexpr std::uint64_t script_source_limit = 262144;  // 256 KiB
// Nesting of lists inside a recognised call's argument list.
inline constexpr unsigned max_argument_nesting = 64;
// Items of a SetOCGState /State array that are looked at.
inline constexpr std::size_t max_ocg_state_items = 1024;
// Nesting of a simplified-field-notation expression.
inline constexpr unsigned max_expression_depth = 64;

}  // namespace quill::forms::limits
