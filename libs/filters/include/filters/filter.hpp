// Filter names and the parameters of one decoding step: plain values, safe to
// copy and share between threads.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quill::filters {

struct Filter {
    enum class Kind {
        FlateDecode,
        LZWDecode,
        ASCIIHexDecode,
        ASCII85Decode,
        RunLengthDecode,
        DCTDecode,
        JPXDecode,
        JBIG2Decode,
        CCITTFaxDecode,
        Crypt,
        Other,
    };

    Kind kind = Kind::Other;
    std::string other_name;  // the name as written (without "/"), only for Kind::Other

    // The full PDF name ("FlateDecode", ...), or other_name for Kind::Other.
    std::string full_name() const;

    friend bool operator==(const Filter&, const Filter&) = default;
};

// One step of a chain, with its /DecodeParms. Only LZWDecode reads early_change,
// and only as zero or non-zero; only LZWDecode and FlateDecode read the predictor fields.
struct FilterStep {
    Filter filter;
    std::int64_t predictor = 1, colors = 1, bits_per_component = 8, columns = 1, early_change = 1;
};

// Full names and the inline-image abbreviations ("Fl", "AHx", ...), case-sensitive;
// one leading "/" is ignored. Anything else is Kind::Other with the name as text,
// invalid UTF-8 replaced by U+FFFD.
Filter parse_filter_name(std::span<const std::uint8_t> name);
Filter parse_filter_name(std::string_view name);

}  // namespace quill::filters
