#pragma once
// Loading eight 64-byte blocks as sixteen 256-bit vectors of words,
// for the AVX2 and AVX-512 chunk hashers (each compiles it with its own instruction set).

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "engine/core/blake3_lanes.hpp"

namespace vornhall::blake3_lanes {
namespace {

// Word w of eight blocks into words[w]: block i is at `at + i * stride`.
[[gnu::always_inline]] inline void load_transposed_8x16(const std::uint8_t* at, std::size_t stride,
                                                        __m256i (&words)[16]) noexcept {
    for (std::size_t half = 0; half < 2; ++half) {
        __m256i r[8];
        for (std::size_t lane = 0; lane < 8; ++lane) {
            r[lane] = _mm256_loadu_si256(
                reinterpret_cast<const __m256i*>(at + lane * stride + 32 * half));
        }
        // Pairs of words, then quadruples, within each 128-bit half; then the halves swap.
        const __m256i t0 = _mm256_unpacklo_epi32(r[0], r[1]),
                      t1 = _mm256_unpackhi_epi32(r[0], r[1]);
        const __m256i t2 = _mm256_unpacklo_epi32(r[2], r[3]),
                      t3 = _mm256_unpackhi_epi32(r[2], r[3]);
        const __m256i t4 = _mm256_unpacklo_epi32(r[4], r[5]),
                      t5 = _mm256_unpackhi_epi32(r[4], r[5]);
        const __m256i t6 = _mm256_unpacklo_epi32(r[6], r[7]),
                      t7 = _mm256_unpackhi_epi32(r[6], r[7]);
        const __m256i u0 = _mm256_unpacklo_epi64(t0, t2), u1 = _mm256_unpackhi_epi64(t0, t2);
        const __m256i u2 = _mm256_unpacklo_epi64(t1, t3), u3 = _mm256_unpackhi_epi64(t1, t3);
        const __m256i u4 = _mm256_unpacklo_epi64(t4, t6), u5 = _mm256_unpackhi_epi64(t4, t6);
        const __m256i u6 = _mm256_unpacklo_epi64(t5, t7), u7 = _mm256_unpackhi_epi64(t5, t7);
        __m256i* w = words + 8 * half;
        w[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
        w[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
        w[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
        w[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
        w[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
        w[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
        w[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
        w[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
    }
}

}  // namespace
}  // namespace vornhall::blake3_lanes
