#include "filters/predictor.hpp"

#include <algorithm>
#include <cstdlib>

#include "failure.hpp"
#include "filters/limits.hpp"

namespace quill::filters {
namespace {

// TIFF predictor 2, in place. Each sample from the (colors + 1)-th on gets the
// already decoded sample `colors` positions earlier added, modulo 2^bpc.
void undo_tiff(std::vector<std::uint8_t>& data, std::uint64_t row_bytes, std::uint64_t samples_per_row,
               unsigned colors, unsigned bpc) {
    for (std::uint64_t start = 0; start < data.size(); start += row_bytes) {
        std::uint64_t len = std::min<std::uint64_t>(row_bytes, data.size() - start);
        std::uint8_t* row = data.data() + start;
        if (bpc == 8) {
            for (std::uint64_t i = colors; i < len; ++i) row[i] = static_cast<std::uint8_t>(row[i] + row[i - colors]);
        } else if (bpc == 16) {
            std::uint64_t n = len / 2;  // a trailing half sample is left alone
            for (std::uint64_t j = colors; j < n; ++j) {
                unsigned prev = (row[2 * (j - colors)] << 8) | row[2 * (j - colors) + 1];
                unsigned cur = (row[2 * j] << 8) | row[2 * j + 1];
                unsigned sum = (prev + cur) & 0xFFFF;
                row[2 * j] = static_cast<std::uint8_t>(sum >> 8);
                row[2 * j + 1] = static_cast<std::uint8_t>(sum & 0xFF);
            }
        } else {
            // 1, 2 or 4 bits, packed most significant bits first.
            const unsigned mask = (1u << bpc) - 1;
            std::uint64_t n = std::min<std::uint64_t>(samples_per_row, len * 8 / bpc);
            auto get = [&](std::uint64_t j) {
                std::uint64_t bit = j * bpc;
                unsigned shift = 8 - bpc - static_cast<unsigned>(bit % 8);
                return (row[bit / 8] >> shift) & mask;
            };
            for (std::uint64_t j = colors; j < n; ++j) {
                unsigned sum = (get(j) + get(j - colors)) & mask;
                std::uint64_t bit = j * bpc;
                unsigned shift = 8 - bpc - static_cast<unsigned>(bit % 8);
                std::uint8_t& byte = row[bit / 8];
                byte = static_cast<std::uint8_t>((byte & ~(mask << shift)) | (sum << shift));
            }
        }
    }
}

std::uint8_t paeth(int left, int up, int upper_left) {
    int p = left + up - upper_left;
    int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upper_left);
    if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(left);
    if (pb <= pc) return static_cast<std::uint8_t>(up);
    return static_cast<std::uint8_t>(upper_left);
}

// PNG predictors, in place: each row is a type byte and up to row_bytes bytes.
// Output never overtakes input (each row drops its type byte), and the previous
// decoded row is the output just before the current one.
std::expected<std::vector<std::uint8_t>, Error> undo_png(std::vector<std::uint8_t> data, std::uint64_t row_bytes,
                                                         std::uint64_t pixel_bytes, const std::string& filter) {
    std::size_t in = 0, out = 0;
    std::size_t prev_row = 0;  // start of the previous decoded row in the output
    bool have_prev = false;    // before the first row the previous row is all zeros
    while (in < data.size()) {
        std::uint8_t type = data[in++];
        if (type > 4) {
            data.resize(out);
            return std::unexpected(
                detail::corrupt(filter, "invalid PNG filter type " + std::to_string(type), std::move(data)));
        }
        auto len = static_cast<std::size_t>(std::min<std::uint64_t>(row_bytes, data.size() - in));
        for (std::size_t i = 0; i < len; ++i) {
            int left = i >= pixel_bytes ? data[out + i - pixel_bytes] : 0;
            int up = have_prev ? data[prev_row + i] : 0;
            int upper_left = have_prev && i >= pixel_bytes ? data[prev_row + i - pixel_bytes] : 0;
            int add = 0;
            switch (type) {
            case 1: add = left; break;
            case 2: add = up; break;
            case 3: add = (left + up) / 2; break;
            case 4: add = paeth(left, up, upper_left); break;
            default: break;
            }
            data[out + i] = static_cast<std::uint8_t>(data[in + i] + add);
        }
        if (len > 0) {
            prev_row = out;
            have_prev = true;
        }
        in += len;
        out += len;
    }
    data.resize(out);
    return data;
}

}  // namespace

std::expected<std::vector<std::uint8_t>, Error> apply_predictor(const FilterStep& step,
                                                                std::vector<std::uint8_t> data) {
    if (step.predictor == 1) return data;

    const std::string filter = step.filter.full_name();
    auto fail = [&](std::string message) { return std::unexpected(detail::corrupt(filter, std::move(message))); };

    const bool tiff = step.predictor == 2;
    if (!tiff && (step.predictor < 10 || step.predictor > 15))
        return fail("invalid Predictor " + std::to_string(step.predictor));
    const std::int64_t bpc = step.bits_per_component;
    if (bpc != 1 && bpc != 2 && bpc != 4 && bpc != 8 && bpc != 16)
        return fail("invalid BitsPerComponent " + std::to_string(bpc));
    if (step.colors < 1 || step.colors > max_predictor_colors)
        return fail("invalid Colors " + std::to_string(step.colors));
    if (step.columns < 1) return fail("invalid Columns " + std::to_string(step.columns));

    std::uint64_t samples = 0, bits = 0;
    if (__builtin_mul_overflow(static_cast<std::uint64_t>(step.columns), static_cast<std::uint64_t>(step.colors),
                               &samples) ||
        __builtin_mul_overflow(samples, static_cast<std::uint64_t>(bpc), &bits))
        return fail("Columns " + std::to_string(step.columns) + " too large");

    const std::uint64_t row_bytes = bits / 8 + (bits % 8 != 0);
    const std::uint64_t pixel_bytes = (static_cast<std::uint64_t>(step.colors * bpc) + 7) / 8;

    if (tiff) {
        undo_tiff(data, row_bytes, samples, static_cast<unsigned>(step.colors), static_cast<unsigned>(bpc));
        return data;
    }
    return undo_png(std::move(data), row_bytes, pixel_bytes, filter);
}

}  // namespace quill::filters
