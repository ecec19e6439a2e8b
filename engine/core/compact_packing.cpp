#include "engine/core/compact_packing.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vornhall::compact {
namespace {

void append_le(std::vector<std::uint8_t>& out, std::uint64_t value, unsigned width) {
    for (unsigned i = 0; i < width; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

[[nodiscard]] constexpr std::uint64_t width_mask(unsigned width) noexcept {
    return width >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * width)) - 1;
}

/// The narrowest of 1, 2, 4 and 8 bytes, at most `width`, that holds `value`.
[[nodiscard]] constexpr unsigned width_for(std::uint64_t value, unsigned width) noexcept {
    unsigned chosen = 1;
    while (chosen < width && value > width_mask(chosen)) {
        chosen *= 2;
    }
    return chosen;
}

[[nodiscard]] constexpr std::int64_t sign_extend(std::uint64_t pattern, unsigned width) noexcept {
    const unsigned shift = 64 - 8 * width;
    return static_cast<std::int64_t>(pattern << shift) >> shift;
}

#if defined(__SSE2__)
/// The low 32-bit halves of the four values from `at`, in one register.
[[nodiscard]] __m128i low_halves(const std::uint64_t* at) noexcept {
    const __m128 pair_a = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
    const __m128 pair_b =
        _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 2)));
    return _mm_castps_si128(_mm_shuffle_ps(pair_a, pair_b, _MM_SHUFFLE(2, 0, 2, 0)));
}
#endif

/// The smallest and the largest of `values` (not empty), bit patterns of `width` bytes.
[[nodiscard]] std::pair<std::uint64_t, std::uint64_t> unsigned_bounds(
    std::span<const std::uint64_t> values, unsigned width) noexcept {
    std::size_t i = 0;
    std::uint64_t smallest[2] = {values[0], values[0]};
    std::uint64_t greatest[2] = {0, 0};
#if defined(__SSE2__)
    if (width <= 4 && values.size() >= 8) {
        // NOTE: patterns of four bytes or less fit 32-bit lanes, four values a step (the last
        // step may overlap the one before, which a minimum and a maximum do not mind); SSE2
        // compares them as signed, so the top bit is flipped on the way in and out.
        const __m128i flip = _mm_set1_epi32(std::numeric_limits<std::int32_t>::min());
        const auto four_at = [&](std::size_t at) {
            return _mm_xor_si128(low_halves(values.data() + at), flip);
        };
        const auto lane_min = [](__m128i a, __m128i b) {
            const __m128i below = _mm_cmplt_epi32(a, b);
            return _mm_or_si128(_mm_and_si128(below, a), _mm_andnot_si128(below, b));
        };
        const auto lane_max = [](__m128i a, __m128i b) {
            const __m128i above = _mm_cmpgt_epi32(a, b);
            return _mm_or_si128(_mm_and_si128(above, a), _mm_andnot_si128(above, b));
        };
        __m128i low = four_at(0);
        __m128i high = low;
        for (i = 4; i < values.size(); i += 4) {
            const __m128i four = four_at(std::min(i, values.size() - 4));
            low = lane_min(low, four);
            high = lane_max(high, four);
        }
        low = lane_min(low, _mm_shuffle_epi32(low, _MM_SHUFFLE(1, 0, 3, 2)));
        low = lane_min(low, _mm_shuffle_epi32(low, _MM_SHUFFLE(2, 3, 0, 1)));
        high = lane_max(high, _mm_shuffle_epi32(high, _MM_SHUFFLE(1, 0, 3, 2)));
        high = lane_max(high, _mm_shuffle_epi32(high, _MM_SHUFFLE(2, 3, 0, 1)));
        return {static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_xor_si128(low, flip))),
                static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_xor_si128(high, flip)))};
    }
#endif
    // NOTE: two running pairs, so that neighbouring values do not wait on each other.
    for (; i + 1 < values.size(); i += 2) {
        for (std::size_t k = 0; k < 2; ++k) {
            greatest[k] = std::max(greatest[k], values[i + k]);
            smallest[k] = std::min(smallest[k], values[i + k]);
        }
    }
    if (i < values.size()) {
        greatest[0] = std::max(greatest[0], values[i]);
        smallest[0] = std::min(smallest[0], values[i]);
    }
    return {std::min(smallest[0], smallest[1]), std::max(greatest[0], greatest[1])};
}

#if defined(__SSE2__)
/// The bounds of at least eight 16-bit patterns, read both as unsigned and as signed values.
struct Bounds16 {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::int64_t signed_low = 0;
    std::int64_t signed_high = 0;
};

// NOTE: eight values a step in 16-bit lanes (the last step may overlap the one before), which
// SSE2 compares as signed; with the top bit flipped they compare as unsigned.
[[nodiscard]] Bounds16 bounds16(std::span<const std::uint64_t> values) noexcept {
    const auto four_at = [&](std::size_t at) {
        return _mm_srai_epi32(_mm_slli_epi32(low_halves(values.data() + at), 16), 16);
    };
    const auto eight_at = [&](std::size_t at) {
        return _mm_packs_epi32(four_at(at), four_at(at + 4));
    };
    const __m128i flip = _mm_set1_epi16(std::numeric_limits<std::int16_t>::min());
    __m128i signed_low = eight_at(0);
    __m128i signed_high = signed_low;
    __m128i low = _mm_xor_si128(signed_low, flip);
    __m128i high = low;
    for (std::size_t i = 8; i < values.size(); i += 8) {
        const __m128i eight = eight_at(std::min(i, values.size() - 8));
        signed_low = _mm_min_epi16(signed_low, eight);
        signed_high = _mm_max_epi16(signed_high, eight);
        const __m128i flipped = _mm_xor_si128(eight, flip);
        low = _mm_min_epi16(low, flipped);
        high = _mm_max_epi16(high, flipped);
    }
    const auto lowest = [](__m128i lanes) {
        lanes = _mm_min_epi16(lanes, _mm_srli_si128(lanes, 8));
        lanes = _mm_min_epi16(lanes, _mm_srli_si128(lanes, 4));
        lanes = _mm_min_epi16(lanes, _mm_srli_si128(lanes, 2));
        return static_cast<std::int16_t>(_mm_cvtsi128_si32(lanes));
    };
    const auto highest = [](__m128i lanes) {
        lanes = _mm_max_epi16(lanes, _mm_srli_si128(lanes, 8));
        lanes = _mm_max_epi16(lanes, _mm_srli_si128(lanes, 4));
        lanes = _mm_max_epi16(lanes, _mm_srli_si128(lanes, 2));
        return static_cast<std::int16_t>(_mm_cvtsi128_si32(lanes));
    };
    Bounds16 bounds;
    bounds.low = static_cast<std::uint16_t>(lowest(low) ^ 0x8000);
    bounds.high = static_cast<std::uint16_t>(highest(high) ^ 0x8000);
    bounds.signed_low = lowest(signed_low);
    bounds.signed_high = highest(signed_high);
    return bounds;
}
#endif

/// What an integer column's header is chosen by: the largest pattern, and the smallest value
/// (as a pattern) and the range in the column's own order, signed or not.
struct IntBounds {
    std::uint64_t largest = 0;
    std::uint64_t low = 0;
    std::uint64_t range = 0;
};

[[nodiscard]] IntBounds int_bounds(std::span<const std::uint64_t> values, unsigned width,
                                   bool is_signed) noexcept {
#if defined(__SSE2__)
    if (width == 2 && values.size() >= 8) {
        const Bounds16 bounds = bounds16(values);
        if (is_signed) {
            return {bounds.high, static_cast<std::uint64_t>(bounds.signed_low) & width_mask(width),
                    static_cast<std::uint64_t>(bounds.signed_high) -
                        static_cast<std::uint64_t>(bounds.signed_low)};
        }
        return {bounds.high, bounds.low, bounds.high - bounds.low};
    }
#endif
    if (is_signed) {
        std::uint64_t largest = 0;
        std::int64_t min_value = sign_extend(values[0], width);
        std::int64_t max_value = min_value;
        for (const std::uint64_t value : values) {
            largest = std::max(largest, value);
            const std::int64_t signed_value = sign_extend(value, width);
            min_value = std::min(min_value, signed_value);
            max_value = std::max(max_value, signed_value);
        }
        return {largest, static_cast<std::uint64_t>(min_value) & width_mask(width),
                static_cast<std::uint64_t>(max_value) - static_cast<std::uint64_t>(min_value)};
    }
    const auto [smallest, greatest] = unsigned_bounds(values, width);
    return {greatest, smallest, greatest - smallest};
}

/// The smallest and the largest of `values` (not empty), each with `flip` xored in first
/// (0x80 orders signed bytes).
[[nodiscard]] std::pair<unsigned, unsigned> byte_bounds(std::span<const std::uint8_t> values,
                                                        std::uint8_t flip) noexcept {
#if defined(__SSE2__)
    if (values.size() >= 16) {
        // NOTE: sixteen bytes a step; the last step may overlap the one before, which a minimum
        // and a maximum do not mind.
        const __m128i flips = _mm_set1_epi8(static_cast<char>(flip));
        const auto load = [&](std::size_t at) {
            return _mm_xor_si128(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(values.data() + at)), flips);
        };
        __m128i low = load(0);
        __m128i high = low;
        for (std::size_t i = 16; i < values.size(); i += 16) {
            const __m128i sixteen = load(std::min(i, values.size() - 16));
            low = _mm_min_epu8(low, sixteen);
            high = _mm_max_epu8(high, sixteen);
        }
        low = _mm_min_epu8(low, _mm_srli_si128(low, 8));
        high = _mm_max_epu8(high, _mm_srli_si128(high, 8));
        low = _mm_min_epu8(low, _mm_srli_si128(low, 4));
        high = _mm_max_epu8(high, _mm_srli_si128(high, 4));
        low = _mm_min_epu8(low, _mm_srli_si128(low, 2));
        high = _mm_max_epu8(high, _mm_srli_si128(high, 2));
        low = _mm_min_epu8(low, _mm_srli_si128(low, 1));
        high = _mm_max_epu8(high, _mm_srli_si128(high, 1));
        return {static_cast<unsigned>(_mm_cvtsi128_si32(low)) & 0xFFU,
                static_cast<unsigned>(_mm_cvtsi128_si32(high)) & 0xFFU};
    }
#endif
    unsigned low = 255;
    unsigned high = 0;
    for (const std::uint8_t value : values) {
        const unsigned flipped = value ^ flip;
        low = std::min(low, flipped);
        high = std::max(high, flipped);
    }
    return {low, high};
}

/// Unpacks with `digit(byte, slot)`, `PerByte` values to a byte.
template <unsigned PerByte, class Digit>
void unpack_with(const std::uint8_t* packed, std::uint64_t count, std::uint8_t* out, Digit digit) {
    const std::uint64_t full = count / PerByte;
    for (std::uint64_t b = 0; b < full; ++b) {
        const std::uint8_t byte = packed[b];
        for (unsigned t = 0; t < PerByte; ++t) {
            *out++ = digit(byte, t);
        }
    }
    for (unsigned t = 0; t < count % PerByte; ++t) {
        *out++ = digit(packed[full], t);
    }
}

/// Packs `PerByte` values to a byte as the digits of a base-`Base` number, lowest first; a
/// digit is the low byte of its value less `subtract`.
template <unsigned PerByte, unsigned Base, class In>
void pack_with(std::span<const In> values, In subtract, std::uint8_t* at) {
    const std::size_t full = values.size() / PerByte;
    const In* in = values.data();
    for (std::size_t b = 0; b < full; ++b, in += PerByte) {
        unsigned byte = 0;
        unsigned scale = 1;
#pragma GCC unroll 8
        for (unsigned t = 0; t < PerByte; ++t) {
            byte += static_cast<std::uint8_t>(in[t] - subtract) * scale;
            scale *= Base;
        }
        *at++ = static_cast<std::uint8_t>(byte);
    }
    if (const std::size_t rest = values.size() % PerByte; rest > 0) {
        unsigned byte = 0;
        unsigned scale = 1;
        for (std::size_t t = 0; t < rest; ++t) {
            byte += static_cast<std::uint8_t>(in[t] - subtract) * scale;
            scale *= Base;
        }
        *at = static_cast<std::uint8_t>(byte);
    }
}

/// `pack_with` for byte values and a power-of-two radix (`PerByte` 2, 4 or 8), a whole byte
/// of digits at a time: the group read as one little-endian word, `subtract` taken from each
/// of its bytes on its own, and the digits moved into place by one multiplication (whose
/// partial products never overlap, so nothing carries) or, for two digits, one shift.
template <unsigned PerByte>
void pack_groups(std::span<const std::uint8_t> values, std::uint8_t subtract, std::uint8_t* at) {
    static_assert(PerByte == 2 || PerByte == 4 || PerByte == 8);
    constexpr std::uint64_t ones = PerByte == 8   ? 0x0101010101010101ULL
                                   : PerByte == 4 ? 0x01010101ULL
                                                  : 0x0101ULL;
    constexpr std::uint64_t high_bits = ones * 0x80;
    const std::uint64_t minus = ones * subtract;
    const std::size_t full = values.size() / PerByte;
    const std::uint8_t* in = values.data();
    for (std::size_t b = 0; b < full; ++b, in += PerByte) {
        std::uint64_t word = 0;
        std::memcpy(&word, in, PerByte);
        // NOTE: a byte-wise subtraction modulo 256 (signed columns subtract a "larger" byte).
        word = ((word | high_bits) - (minus & ~high_bits)) ^ ((word ^ ~minus) & high_bits);
        if constexpr (PerByte == 8) {
            *at++ = static_cast<std::uint8_t>((word * 0x0102040810204080ULL) >> 56);
        } else if constexpr (PerByte == 4) {
            *at++ = static_cast<std::uint8_t>((word * 0x01041040ULL) >> 24);
        } else {
            *at++ = static_cast<std::uint8_t>(word | word >> 4);
        }
    }
    if (const std::size_t rest = values.size() % PerByte; rest > 0) {
        unsigned byte = 0;
        for (std::size_t t = 0; t < rest; ++t) {
            byte |= static_cast<unsigned>(static_cast<std::uint8_t>(in[t] - subtract))
                    << (t * (8 / PerByte));
        }
        *at = static_cast<std::uint8_t>(byte);
    }
}

/// Appends `size` bytes that `fill(at)` writes: a few are written aside and pushed one by one,
/// as growing the output by a resize (which also zeroes) costs more than they do.
template <class Fill>
void append_bytes(std::vector<std::uint8_t>& out, std::size_t size, const Fill& fill) {
    constexpr std::size_t few = 16;
    if (size <= few) {
        std::array<std::uint8_t, few> aside;
        fill(aside.data());
        for (std::size_t i = 0; i < size; ++i) {
            out.push_back(aside[i]);
        }
        return;
    }
    const std::size_t start = out.size();
    out.resize(start + size);
    fill(out.data() + start);
}

/// `pack_bytes` under one packing, appending to `out`.
template <unsigned Packing, class In>
void pack_as(std::vector<std::uint8_t>& out, std::span<const In> values, In subtract) {
    constexpr unsigned per_byte = group_size[Packing];
    // NOTE: the group size is a constant here, so the size needs no division instruction.
    const std::size_t size = values.size() / per_byte + (values.size() % per_byte != 0 ? 1 : 0);
    append_bytes(out, size, [&](std::uint8_t* at) {
        if constexpr (Packing == 0) {
            for (const In value : values) {
                *at++ = static_cast<std::uint8_t>(value - subtract);
            }
        } else if constexpr (std::is_same_v<In, std::uint8_t> &&
                             std::endian::native == std::endian::little &&
                             std::has_single_bit(radix[Packing])) {
            pack_groups<per_byte>(values, subtract, at);
        } else {
            pack_with<per_byte, radix[Packing]>(values, subtract, at);
        }
    });
}

/// `pack_bytes` over values of any width whose low bytes less `subtract` are the digits.
template <class In>
void pack_values(std::vector<std::uint8_t>& out, std::span<const In> values, unsigned packing,
                 In subtract) {
    // NOTE: each packing has its own loop so that the digits of a byte are unrolled.
    switch (packing) {
        case 0:
            pack_as<0>(out, values, subtract);
            break;
        case 1:
            pack_as<1>(out, values, subtract);
            break;
        case 2:
            pack_as<2>(out, values, subtract);
            break;
        case 3:
            pack_as<3>(out, values, subtract);
            break;
        case 4:
            pack_as<4>(out, values, subtract);
            break;
        default:
            pack_as<5>(out, values, subtract);
            break;
    }
}

/// The byte column of `values` less `subtract`, each then one byte between `low` and `high`
/// (both known): the layout of `write_byte_column` for unsigned bytes, without narrowing the
/// values into bytes or scanning them again.
void write_narrowed_column(std::vector<std::uint8_t>& out, std::span<const std::uint64_t> values,
                           std::uint64_t subtract, unsigned low, unsigned high) {
    if (values.size() <= 2) {
        for (const std::uint64_t value : values) {
            out.push_back(static_cast<std::uint8_t>(value - subtract));
        }
        return;
    }
    const unsigned plain = packing_for(high);
    const unsigned offset = packing_for((high - low) & 0xFF);
    if (values.size() >= 6 && offset > plain) {
        out.push_back(static_cast<std::uint8_t>(2 * offset - 1));
        out.push_back(static_cast<std::uint8_t>(low));
        pack_values(out, values, offset, subtract + low);
    } else {
        out.push_back(static_cast<std::uint8_t>(2 * plain));
        pack_values(out, values, plain, subtract);
    }
}

/// Stores each value less `subtract` in `Width` little-endian bytes.
template <unsigned Width>
void store_le(std::span<const std::uint64_t> values, std::uint64_t subtract, std::uint8_t* at) {
    std::size_t i = 0;
#if defined(__SSE2__)
    if constexpr (Width <= 4 && std::endian::native == std::endian::little) {
        // NOTE: the stored bytes of a difference only depend on the low halves, so four values
        // are taken a step from their low halves; two bytes are kept by sign-extending the low
        // half of each lane, which the saturating pack then leaves as it is.
        const __m128i minus = _mm_set1_epi32(static_cast<std::int32_t>(subtract));
        const auto four_at = [&](std::size_t from) {
            return _mm_sub_epi32(low_halves(values.data() + from), minus);
        };
        if constexpr (Width == 4) {
            for (; i + 4 <= values.size(); i += 4, at += 16) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(at), four_at(i));
            }
        } else if constexpr (Width == 2) {
            for (; i + 8 <= values.size(); i += 8, at += 16) {
                const __m128i first = _mm_srai_epi32(_mm_slli_epi32(four_at(i), 16), 16);
                const __m128i second = _mm_srai_epi32(_mm_slli_epi32(four_at(i + 4), 16), 16);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_packs_epi32(first, second));
            }
        }
    }
#endif
    for (const std::uint64_t value : values.subspan(i)) {
        const std::uint64_t stored = value - subtract;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(at, &stored, Width);
        } else {
            for (unsigned i = 0; i < Width; ++i) {
                at[i] = static_cast<std::uint8_t>(stored >> (8 * i));
            }
        }
        at += Width;
    }
}

}  // namespace

void pack_bytes(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> values,
                unsigned packing, std::uint8_t subtract) {
    pack_values(out, values, packing, subtract);
}

void unpack_bytes(unsigned packing, const std::uint8_t* packed, std::uint64_t count,
                  std::uint8_t* out) noexcept {
    // NOTE: the power-of-two packings shift; base 6 and base 3 look their digits up.
    switch (packing) {
        case 0:
            std::copy(packed, packed + count, out);
            break;
        case 1:
            unpack_with<2>(packed, count, out, [](std::uint8_t b, unsigned t) {
                return static_cast<std::uint8_t>((b >> (4 * t)) & 0xFU);
            });
            break;
        case 2:
            unpack_with<3>(packed, count, out,
                           [](std::uint8_t b, unsigned t) { return digit_table.digits[2][b][t]; });
            break;
        case 3:
            unpack_with<4>(packed, count, out, [](std::uint8_t b, unsigned t) {
                return static_cast<std::uint8_t>((b >> (2 * t)) & 0x3U);
            });
            break;
        case 4:
            unpack_with<5>(packed, count, out,
                           [](std::uint8_t b, unsigned t) { return digit_table.digits[4][b][t]; });
            break;
        default:
            unpack_with<8>(packed, count, out, [](std::uint8_t b, unsigned t) {
                return static_cast<std::uint8_t>((b >> t) & 0x1U);
            });
            break;
    }
}

void write_byte_column(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> values,
                       bool is_signed) {
    if (values.size() <= 2) {
        for (const std::uint8_t value : values) {
            out.push_back(value);
        }
        return;
    }
    const std::uint8_t flip = is_signed ? 0x80 : 0;
    const auto [flipped_low, flipped_high] = byte_bounds(values, flip);
    int low = static_cast<int>(flipped_low ^ flip);
    int high = static_cast<int>(flipped_high ^ flip);
    if (is_signed) {
        low = static_cast<std::int8_t>(low);
        high = static_cast<std::int8_t>(high);
    }
    const unsigned plain = low < 0 ? 0 : packing_for(static_cast<unsigned>(high));
    const unsigned offset = packing_for(static_cast<unsigned>((high - low) & 0xFF));
    if (values.size() >= 6 && offset > plain) {
        out.push_back(static_cast<std::uint8_t>(2 * offset - 1));
        out.push_back(static_cast<std::uint8_t>(low));
        pack_bytes(out, values, offset, static_cast<std::uint8_t>(low));
    } else {
        out.push_back(static_cast<std::uint8_t>(2 * plain));
        pack_bytes(out, values, plain, 0);
    }
}

void write_int_column(std::vector<std::uint8_t>& out, std::span<const std::uint64_t> values,
                      unsigned width, bool is_signed) {
    if (values.empty()) {
        return;
    }
    if (width == 2 && values.size() == 1) {
        append_le(out, values[0], 2);
        return;
    }
    const auto [largest, low, range] = int_bounds(values, width, is_signed);
    const unsigned plain_width = width_for(largest, width);
    const unsigned offset_width = width_for(range, width);
    const bool use_offset = values.size() >= 6 && offset_width < plain_width;
    const unsigned value_width = use_offset ? offset_width : plain_width;
    const auto halvings = static_cast<unsigned>(std::countr_zero(width / value_width));
    const std::uint64_t subtract = use_offset ? low : 0;
    if (use_offset) {
        out.push_back(static_cast<std::uint8_t>(2 * halvings - 1));
        append_le(out, low, width);
    } else {
        out.push_back(static_cast<std::uint8_t>(2 * halvings));
    }
    if (value_width == 1) {
        // NOTE: one-byte values go through byte packing, with its own raw rule and header. Less
        // the offset they run from 0 to the range; without it they are at most 255 (so none is
        // negative) and run from the smallest to the largest.
        write_narrowed_column(out, values, subtract, use_offset ? 0 : static_cast<unsigned>(low),
                              static_cast<unsigned>(use_offset ? range : largest));
        return;
    }
    append_bytes(out, values.size() * value_width, [&](std::uint8_t* at) {
        switch (value_width) {
            case 2:
                store_le<2>(values, subtract, at);
                break;
            case 4:
                store_le<4>(values, subtract, at);
                break;
            default:
                store_le<8>(values, subtract, at);
                break;
        }
    });
}

void write_lengths_column(std::vector<std::uint8_t>& out, std::span<const std::uint64_t> lengths) {
    // NOTE: scratch buffers are reused so that encoding allocates nothing once warmed up.
    thread_local std::vector<std::uint8_t> small;
    thread_local std::vector<std::uint64_t> large;
    small.resize(lengths.size());
    std::size_t long_ones = 0;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        const bool is_long = lengths[i] >= 255;
        small[i] = is_long ? 255 : static_cast<std::uint8_t>(lengths[i]);
        long_ones += is_long ? 1 : 0;
    }
    write_byte_column(out, small, false);
    if (long_ones == 0) {
        return;
    }
    large.clear();
    for (const std::uint64_t length : lengths) {
        if (length >= 255) {
            large.push_back(length);
        }
    }
    write_int_column(out, large, 8, false);
}

}  // namespace vornhall::compact
