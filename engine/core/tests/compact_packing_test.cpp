// The byte packings: every packing, with and without a subtracted minimum (signed columns
// subtract a byte above some of their values, wrapping), at lengths that end on whole and
// partial bytes, against the digits written out one by one, and back through unpacking.

#include "engine/core/compact_packing.hpp"

#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace vornhall::compact {
namespace {

/// The packing of `digits` spelled out: each byte the digits of its group, lowest first.
std::vector<std::uint8_t> packed_by_hand(const std::vector<std::uint8_t>& digits,
                                         unsigned packing) {
    std::vector<std::uint8_t> out;
    for (std::size_t first = 0; first < digits.size(); first += group_size[packing]) {
        unsigned byte = 0;
        unsigned scale = 1;
        for (std::size_t i = first; i < digits.size() && i < first + group_size[packing]; ++i) {
            byte += digits[i] * scale;
            scale *= radix[packing];
        }
        out.push_back(static_cast<std::uint8_t>(byte));
    }
    return out;
}

TEST(PackBytes, EveryPackingMatchesItsDigitsAtEveryLength) {
    std::mt19937 rng(5);
    const std::vector<std::uint8_t> prefix = {0xAB, 0xCD};
    for (unsigned packing = 0; packing < 6; ++packing) {
        for (std::size_t count = 0; count <= 70; ++count) {
            for (const unsigned subtract : {0u, 1u, 200u, 255u}) {
                std::vector<std::uint8_t> digits(count);
                std::vector<std::uint8_t> values(count);
                for (std::size_t i = 0; i < count; ++i) {
                    digits[i] = static_cast<std::uint8_t>(rng() % radix[packing]);
                    values[i] = static_cast<std::uint8_t>(digits[i] + subtract);
                }
                std::vector<std::uint8_t> out = prefix;
                pack_bytes(out, values, packing, static_cast<std::uint8_t>(subtract));

                std::vector<std::uint8_t> expected = prefix;
                const std::vector<std::uint8_t> packed = packed_by_hand(digits, packing);
                expected.insert(expected.end(), packed.begin(), packed.end());
                ASSERT_EQ(out, expected)
                    << "packing " << packing << ", " << count << " values less " << subtract;
                std::vector<std::uint8_t> unpacked(count);
                unpack_bytes(packing, out.data() + prefix.size(), count, unpacked.data());
                ASSERT_EQ(unpacked, digits) << "packing " << packing << ", " << count;
            }
        }
    }
}

}  // namespace
}  // namespace vornhall::compact
