// Four chunks at once in 128-bit vectors; built with SSE4.1 and called only where the
// processor has it.

#if defined(__x86_64__)

#include <immintrin.h>

#include "engine/core/blake3_lanes.hpp"

namespace vornhall::blake3_lanes {
namespace {

// Adapts `hash_lanes` to four BLAKE3 nodes at a time, with lane i of every vector belonging to
// node i. Message blocks are transposed on loading so that the rounds can work on whole vectors.
// `sse41_functions` exposes the chunk and parent forms, which the hasher calls through pointers.
struct Sse41 {
    using Lane = std::uint32_t __attribute__((vector_size(16)));
    static constexpr std::size_t lanes = 4;

    static Lane shuffle_bytes(Lane x, __m128i order) noexcept {
        return reinterpret_cast<Lane>(_mm_shuffle_epi8(reinterpret_cast<__m128i>(x), order));
    }
    static Lane rotr16(Lane x) noexcept {
        return shuffle_bytes(x,
                             _mm_setr_epi8(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13));
    }
    static Lane rotr8(Lane x) noexcept {
        // Byte 0 of each word takes byte 1, and byte 3 takes byte 0: 0x04030201 becomes
        // 0x01040302, a right rotation by 8.
        return shuffle_bytes(x,
                             _mm_setr_epi8(1, 2, 3, 0, 5, 6, 7, 4, 9, 10, 11, 8, 13, 14, 15, 12));
    }
    static Lane rotr12(Lane x) noexcept { return (x >> 12) | (x << 20); }
    static Lane rotr7(Lane x) noexcept { return (x >> 7) | (x << 25); }

    static void load_block(const std::uint8_t* at, std::size_t stride, Lane (&m)[16]) noexcept {
        // Each pass reads 16 bytes from each of the four blocks and transposes that 4x4 square of
        // words; unaligned loads let the input start anywhere.
        for (std::size_t w = 0; w < 16; w += 4) {
            const auto row = [&](std::size_t lane) {
                return _mm_loadu_si128(
                    reinterpret_cast<const __m128i*>(at + lane * stride + 4 * w));
            };
            const __m128i r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
            // Interleaving gives t0 = words 0, 0, 1, 1 of blocks 0, 1, 0, 1, and t2 the same for
            // blocks 2 and 3; joining their low halves yields word 0 of all four.
            const __m128i t0 = _mm_unpacklo_epi32(r0, r1), t1 = _mm_unpackhi_epi32(r0, r1);
            const __m128i t2 = _mm_unpacklo_epi32(r2, r3), t3 = _mm_unpackhi_epi32(r2, r3);
            m[w] = reinterpret_cast<Lane>(_mm_unpacklo_epi64(t0, t2));
            m[w + 1] = reinterpret_cast<Lane>(_mm_unpackhi_epi64(t0, t2));
            m[w + 2] = reinterpret_cast<Lane>(_mm_unpacklo_epi64(t1, t3));
            m[w + 3] = reinterpret_cast<Lane>(_mm_unpackhi_epi64(t1, t3));
        }
    }
};

}  // namespace

LaneFunctions sse41_functions() noexcept {
    return {Sse41::lanes,
            [](const std::uint8_t* input, std::uint64_t counter, Words8* out) noexcept {
                hash_lanes<Sse41>(input, chunk_len, true, counter, out);
            },
            [](const std::uint8_t* input, Words8* out) noexcept {
                hash_lanes<Sse41>(input, block_len, false, 0, out);
            }};
}

}  // namespace vornhall::blake3_lanes

#endif  // defined(__x86_64__)
