// Decodes hand-built one-stream PDFs both here and with qpdf, when qpdf is installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "filters/decode.hpp"
#include "filters/flate.hpp"
#include "filters/limits.hpp"
#include "test_support.hpp"

namespace quill::filters {
namespace {

using test::Bytes;

bool have_qpdf() { return std::system("qpdf --version >/dev/null 2>&1") == 0; }

// A minimal file whose object 3 is the stream, with a correct cross-reference table.
Bytes one_stream_pdf(const std::string& dict_entries, const Bytes& data) {
    std::string head = "%PDF-1.5\n";
    std::vector<std::size_t> offsets;
    auto add = [&](const std::string& s) {
        offsets.push_back(head.size());
        head += s;
    };
    add("1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    add("2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n");
    offsets.push_back(head.size());
    head += "3 0 obj\n<< /Length " + std::to_string(data.size()) + " " + dict_entries + " >>\nstream\n";
    std::string tail = "\nendstream\nendobj\n";
    std::size_t xref = head.size() + data.size() + tail.size();
    tail += "xref\n0 4\n0000000000 65535 f \n";
    for (std::size_t off : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
        tail += line;
    }
    tail += "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    Bytes out(head.begin(), head.end());
    out.insert(out.end(), data.begin(), data.end());
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

std::optional<Bytes> qpdf_filtered(const std::filesystem::path& file) {
    std::string cmd = "qpdf --decode-level=specialized --show-object=3 --filtered-stream-data '" + file.string() +
                      "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return std::nullopt;
    Bytes out;
    std::uint8_t buf[65536];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.insert(out.end(), buf, buf + n);
    int status = pclose(p);
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 3)) return std::nullopt;
    return out;
}

// qpdf pads a short last row and clears the padding bits of packed rows, where we
// keep the bytes as they are; real encoders never produce either, so the inputs
// here have whole rows with clear padding.
Bytes whole_rows(Bytes data, std::size_t row_bytes, std::size_t row_bits) {
    data.resize(data.size() / row_bytes * row_bytes);
    if (std::size_t pad = row_bytes * 8 - row_bits; pad > 0)
        for (std::size_t end = row_bytes; end <= data.size(); end += row_bytes)
            data[end - 1] = static_cast<std::uint8_t>(data[end - 1] & (0xFF << pad));
    return data;
}

FilterStep named(std::string_view name) {
    FilterStep s;
    s.filter = parse_filter_name(name);
    return s;
}

FilterStep predicted(std::string_view name, std::int64_t predictor, std::int64_t colors, std::int64_t bpc,
                     std::int64_t columns) {
    FilterStep s = named(name);
    s.predictor = predictor;
    s.colors = colors;
    s.bits_per_component = bpc;
    s.columns = columns;
    return s;
}

TEST(AgainstQpdf, HandBuiltStreamsDecodeAlike) {
    if (!have_qpdf()) GTEST_SKIP() << "qpdf is not installed";

    Bytes text = test::random_bytes(60000, 21, 12);
    Bytes small = test::random_bytes(5000, 22);
    const std::uint8_t png_types[] = {0, 1, 2, 3, 4};
    FilterStep lzw_late = named("LZWDecode");
    lzw_late.early_change = 0;

    struct Case {
        const char* name;
        std::string dict;
        std::vector<FilterStep> steps;
        Bytes encoded;
    };
    const Case cases[] = {
        {"LZW, early change", "/Filter /LZWDecode", {named("LZWDecode")}, test::lzw_encode(text, true)},
        {"LZW, EarlyChange 0", "/Filter /LZWDecode /DecodeParms << /EarlyChange 0 >>", {lzw_late},
         test::lzw_encode(text, false)},
        {"LZW without end code", "/Filter /LZWDecode", {named("LZWDecode")}, test::lzw_encode(small, true, 4094, false)},
        {"ASCII85", "/Filter /ASCII85Decode", {named("ASCII85Decode")}, test::ascii85_encode(small)},
        {"ASCIIHex", "/Filter /ASCIIHexDecode", {named("ASCIIHexDecode")}, test::ascii_hex_encode(small)},
        {"RunLength", "/Filter /RunLengthDecode", {named("RunLengthDecode")}, test::run_length_encode(text)},
        {"ASCII85 then Flate with PNG rows",
         "/Filter [/ASCII85Decode /FlateDecode] /DecodeParms [null << /Predictor 12 /Columns 5 /Colors 3 >>]",
         {named("A85"), predicted("Fl", 12, 3, 8, 5)},
         test::ascii85_encode(flate_encode(test::png_encode(whole_rows(small, 15, 120), 15, 3, png_types)))},
        {"Flate with TIFF, 8 bits", "/Filter /FlateDecode /DecodeParms << /Predictor 2 /Colors 3 /Columns 7 >>",
         {predicted("Fl", 2, 3, 8, 7)}, flate_encode(test::tiff_encode(whole_rows(small, 21, 168), 21, 21, 3, 8))},
        {"Flate with TIFF, 16 bits",
         "/Filter /FlateDecode /DecodeParms << /Predictor 2 /Colors 2 /BitsPerComponent 16 /Columns 10 >>",
         {predicted("Fl", 2, 2, 16, 10)}, flate_encode(test::tiff_encode(whole_rows(small, 40, 320), 40, 20, 2, 16))},
        {"LZW with TIFF, 4 bits",
         "/Filter /LZWDecode /DecodeParms << /Predictor 2 /Colors 1 /BitsPerComponent 4 /Columns 9 >>",
         {predicted("LZW", 2, 1, 4, 9)}, test::lzw_encode(test::tiff_encode(whole_rows(small, 5, 36), 5, 9, 1, 4), true)},
        {"Flate with TIFF, 1 bit",
         "/Filter /FlateDecode /DecodeParms << /Predictor 2 /Colors 1 /BitsPerComponent 1 /Columns 20 >>",
         {predicted("Fl", 2, 1, 1, 20)}, flate_encode(test::tiff_encode(whole_rows(small, 3, 20), 3, 20, 1, 1))},
    };

    auto dir = std::filesystem::temp_directory_path() / ("filters-qpdf-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = dir / "stream.pdf";
        Bytes pdf = one_stream_pdf(c.dict, c.encoded);
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(pdf.data()),
                                                    static_cast<std::streamsize>(pdf.size()));
        auto theirs = qpdf_filtered(file);
        ASSERT_TRUE(theirs) << "qpdf could not decode the stream";
        auto ours = decode_stream_filters(c.steps, c.encoded, default_decode_limit, true);
        ASSERT_TRUE(ours) << ours.error().message();
        EXPECT_EQ(ours->size(), theirs->size());
        auto diff = std::mismatch(ours->begin(), ours->end(), theirs->begin(), theirs->end());
        EXPECT_TRUE(diff.first == ours->end() && diff.second == theirs->end())
            << "first difference at byte " << (diff.first - ours->begin());
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quill::filters
