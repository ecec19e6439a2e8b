#pragma once
// The byte packings of the compact column layout, shared by the protocol's encoding and the
// converted asset files: small values packed several to a byte, the tightest packing for a
// largest value, and the byte, integer and lengths columns as their writers lay them out.
// Reading a column back stays with each format's own reader, which checks it its own way.
//
// Packing numbers: 0 plain (one value a byte), 1 four bits, 2 base 6, 3 two bits, 4 base 3,
// 5 one bit; the first value of a byte is its lowest digit.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vornhall::compact {

/// Values held by one packed byte under each packing.
inline constexpr std::array<std::uint8_t, 6> group_size = {1, 2, 3, 4, 5, 8};
/// The radix of each packing's digits.
inline constexpr std::array<std::uint16_t, 6> radix = {256, 16, 6, 4, 3, 2};

/// The tightest packing that holds every value up to `largest`.
[[nodiscard]] constexpr unsigned packing_for(std::uint64_t largest) noexcept {
    if (largest <= 1) {
        return 5;
    }
    if (largest == 2) {
        return 4;
    }
    if (largest == 3) {
        return 3;
    }
    if (largest <= 5) {
        return 2;
    }
    if (largest <= 15) {
        return 1;
    }
    return 0;
}

/// Bytes that `count` values take under `packing`.
[[nodiscard]] constexpr std::uint64_t packed_size(std::uint64_t count, unsigned packing) noexcept {
    const std::uint64_t group = group_size[packing];
    return count / group + (count % group != 0 ? 1 : 0);
}

/// The digits of every byte under every packing: `digits[packing][byte][slot]`.
struct DigitTable {
    std::uint8_t digits[6][256][8] = {};
};

[[nodiscard]] consteval DigitTable make_digit_table() {
    DigitTable table;
    for (unsigned packing = 0; packing < 6; ++packing) {
        for (unsigned byte = 0; byte < 256; ++byte) {
            unsigned rest = byte;
            for (unsigned slot = 0; slot < group_size[packing]; ++slot) {
                table.digits[packing][byte][slot] =
                    static_cast<std::uint8_t>(rest % radix[packing]);
                rest /= radix[packing];
            }
        }
    }
    return table;
}

inline constexpr DigitTable digit_table = make_digit_table();

/// Appends `values` less `subtract` (each then below the packing's radix), `group_size` to a
/// byte; the filler digits of a last, partial byte are 0.
void pack_bytes(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> values,
                unsigned packing, std::uint8_t subtract = 0);

/// Unpacks `count` values of `packing` from `packed` into `out`.
void unpack_bytes(unsigned packing, const std::uint8_t* packed, std::uint64_t count,
                  std::uint8_t* out) noexcept;

/// Appends a byte column: at most two values raw, else a header (twice the packing, or the
/// offset form's twice-less-one followed by the minimum) and the packed values. The offset
/// form is taken from six values on when it packs tighter; `is_signed` orders the values as
/// signed bytes when finding the minimum.
void write_byte_column(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> values,
                       bool is_signed);

/// Appends an integer column of `width`-byte values given as bit patterns of that width: a
/// single 16-bit value raw, else a header (the halvings of the stored width, or the offset
/// form with the minimum in `width` bytes) and the values in the narrowest of 1, 2, 4 and 8
/// bytes that holds them (one-byte values as a byte column).
void write_int_column(std::vector<std::uint8_t>& out, std::span<const std::uint64_t> values,
                      unsigned width, bool is_signed);

/// Appends a lengths column: lengths below 255 as a byte column with 255 marking a long one,
/// then the long lengths as a 64-bit integer column.
void write_lengths_column(std::vector<std::uint8_t>& out, std::span<const std::uint64_t> lengths);

}  // namespace vornhall::compact
