// Eight chunks at once in 256-bit vectors; built with AVX2 and called only where the
// processor has it.

#if defined(__x86_64__)

#include <immintrin.h>

#include "engine/core/blake3_lanes.hpp"
#include "engine/core/blake3_transpose.hpp"

namespace vornhall::blake3_lanes {
namespace {

// Supplies the vector type, rotations and message loading that `hash_lanes` needs to run eight
// BLAKE3 nodes in step. Each vector holds the same state or message word of all eight nodes, one
// node per lane. `avx2_functions` wraps the two instantiations, for chunks and for parents, as
// plain function pointers for the hasher.
struct Avx2 {
    using Lane = std::uint32_t __attribute__((vector_size(32)));
    static constexpr std::size_t lanes = 8;

    // The shuffle works within each 128-bit half, which is why the callers' byte orders list the
    // same 16 indices twice.
    static Lane shuffle_bytes(Lane x, __m256i order) noexcept {
        return reinterpret_cast<Lane>(_mm256_shuffle_epi8(reinterpret_cast<__m256i>(x), order));
    }
    static Lane rotr16(Lane x) noexcept {
        return shuffle_bytes(x, _mm256_setr_epi8(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12,
                                                 13, 2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15,
                                                 12, 13));
    }
    static Lane rotr8(Lane x) noexcept {
        return shuffle_bytes(x, _mm256_setr_epi8(1, 2, 3, 0, 5, 6, 7, 4, 9, 10, 11, 8, 13, 14, 15,
                                                 12, 1, 2, 3, 0, 5, 6, 7, 4, 9, 10, 11, 8, 13, 14,
                                                 15, 12));
    }
    // Rotations by 12 and 7 do not move whole bytes, so a byte shuffle cannot do them.
    static Lane rotr12(Lane x) noexcept { return (x >> 12) | (x << 20); }
    static Lane rotr7(Lane x) noexcept { return (x >> 7) | (x << 25); }

    static void load_block(const std::uint8_t* at, std::size_t stride, Lane (&m)[16]) noexcept {
        __m256i words[16];
        load_transposed_8x16(at, stride, words);
        for (std::size_t w = 0; w < 16; ++w) {
            m[w] = reinterpret_cast<Lane>(words[w]);
        }
    }
};

}  // namespace

LaneFunctions avx2_functions() noexcept {
    // Chunks lie 1024 bytes apart and take counters; parent blocks lie 64 apart and use counter 0.
    return {Avx2::lanes,
            [](const std::uint8_t* input, std::uint64_t counter, Words8* out) noexcept {
                hash_lanes<Avx2>(input, chunk_len, true, counter, out);
            },
            [](const std::uint8_t* input, Words8* out) noexcept {
                hash_lanes<Avx2>(input, block_len, false, 0, out);
            }};
}

}  // namespace vornhall::blake3_lanes

#endif  // defined(__x86_64__)
