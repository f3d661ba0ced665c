#include "filters/filter.hpp"

#include <array>

namespace quill::filters {
namespace {

struct NameRow {
    Filter::Kind kind;
    std::string_view full;
    std::string_view abbreviation;  // empty: none
};

constexpr std::array<NameRow, 10> names{{
    {Filter::Kind::FlateDecode, "FlateDecode", "Fl"},
    {Filter::Kind::LZWDecode, "LZWDecode", "LZW"},
    {Filter::Kind::ASCIIHexDecode, "ASCIIHexDecode", "AHx"},
    {Filter::Kind::ASCII85Decode, "ASCII85Decode", "A85"},
    {Filter::Kind::RunLengthDecode, "RunLengthDecode", "RL"},
    {Filter::Kind::DCTDecode, "DCTDecode", "DCT"},
    {Filter::Kind::JPXDecode, "JPXDecode", ""},
    {Filter::Kind::JBIG2Decode, "JBIG2Decode", ""},
    {Filter::Kind::CCITTFaxDecode, "CCITTFaxDecode", "CCF"},
    {Filter::Kind::Crypt, "Crypt", ""},
}};

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Valid UTF-8 is kept; each maximal invalid subpart becomes one U+FFFD.
std::string lossy_utf8(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    std::size_t i = 0;
    while (i < in.size()) {
        auto c = static_cast<unsigned char>(in[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        std::size_t len = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        }
        if (len == 0) {
            append_utf8(out, 0xFFFD);
            ++i;
            continue;
        }
        std::size_t k = 1;
        for (; k < len && i + k < in.size(); ++k) {
            auto b = static_cast<unsigned char>(in[i + k]);
            bool ok = k == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF);
            if (!ok) break;
        }
        if (k == len) {
            out.append(in.substr(i, len));
        } else {
            append_utf8(out, 0xFFFD);
        }
        i += k;
    }
    return out;
}

}  // namespace

std::string Filter::full_name() const {
    for (const auto& row : names) {
        if (row.kind == kind) return std::string(row.full);
    }
    return other_name;
}

Filter parse_filter_name(std::string_view name) {
    if (name.starts_with('/')) name.remove_prefix(1);
    for (const auto& row : names) {
        if (name == row.full || (!row.abbreviation.empty() && name == row.abbreviation)) {
            return Filter{row.kind, {}};
        }
    }
    return Filter{Filter::Kind::Other, lossy_utf8(name)};
}

Filter parse_filter_name(std::span<const std::uint8_t> name) {
    return parse_filter_name(std::string_view(reinterpret_cast<const char*>(name.data()), name.size()));
}

}  // namespace quill::filters
