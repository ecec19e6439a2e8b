// Sixteen chunks at once in 512-bit vectors; built with AVX-512 (F and VL) and called only
// where the processor has it.

#if defined(__x86_64__)

#include <immintrin.h>

#include "engine/core/blake3_lanes.hpp"
#include "engine/core/blake3_transpose.hpp"

namespace vornhall::blake3_lanes {
namespace {

struct Avx512 {
    using Lane = std::uint32_t __attribute__((vector_size(64)));
    static constexpr std::size_t lanes = 16;

    // NOTE: written as shifts, these become single rotate instructions with AVX-512.
    static Lane rotr16(Lane x) noexcept { return (x >> 16) | (x << 16); }
    static Lane rotr12(Lane x) noexcept { return (x >> 12) | (x << 20); }
    static Lane rotr8(Lane x) noexcept { return (x >> 8) | (x << 24); }
    static Lane rotr7(Lane x) noexcept { return (x >> 7) | (x << 25); }

    static void load_block(const std::uint8_t* at, std::size_t stride, Lane (&m)[16]) noexcept {
        __m256i low[16];
        __m256i high[16];
        load_transposed_8x16(at, stride, low);
        load_transposed_8x16(at + 8 * stride, stride, high);
        for (std::size_t w = 0; w < 16; ++w) {
            using Half = std::uint32_t __attribute__((vector_size(32)));
            m[w] = __builtin_shufflevector(reinterpret_cast<Half>(low[w]),
                                           reinterpret_cast<Half>(high[w]), 0, 1, 2, 3, 4, 5, 6,
                                           7, 8, 9, 10, 11, 12, 13, 14, 15);
        }
    }
};

}  // namespace

LaneFunctions avx512_functions() noexcept {
    return {Avx512::lanes,
            [](const std::uint8_t* input, std::uint64_t counter, Words8* out) noexcept {
                hash_lanes<Avx512>(input, chunk_len, true, counter, out);
            },
            [](const std::uint8_t* input, Words8* out) noexcept {
                hash_lanes<Avx512>(input, block_len, false, 0, out);
            }};
}

}  // namespace vornhall::blake3_lanes

#endif  // defined(__x86_64__)
