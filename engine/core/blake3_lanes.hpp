#pragma once
// BLAKE3 nodes hashed side by side, one node per vector lane, for the instruction-set files
// (blake3_sse41.cpp, blake3_avx2.cpp, blake3_avx512.cpp). Each of them compiles `hash_lanes`
// with its own instruction set and a traits type of its own; only the constants here are used
// by code built for the baseline processor.

#include <array>
#include <cstddef>
#include <cstdint>

namespace vornhall::blake3_lanes {

using Words8 = std::array<std::uint32_t, 8>;

inline constexpr std::size_t chunk_len = 1024;
inline constexpr std::size_t block_len = 64;
inline constexpr std::uint32_t chunk_start = 1u << 0;
inline constexpr std::uint32_t chunk_end = 1u << 1;
inline constexpr std::uint32_t parent = 1u << 2;

inline constexpr std::array<std::uint32_t, 8> iv = {0x6A09E667, 0xBB67AE85, 0x3C6EF372,
                                                     0xA54FF53A, 0x510E527F, 0x9B05688C,
                                                     0x1F83D9AB, 0x5BE0CD19};

// Message word order of each of the seven rounds.
inline constexpr std::array<std::array<std::uint8_t, 16>, 7> schedule = {{
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {2, 6, 3, 10, 7, 0, 4, 13, 1, 11, 12, 5, 9, 14, 15, 8},
    {3, 4, 10, 12, 13, 2, 7, 14, 6, 5, 9, 0, 11, 15, 8, 1},
    {10, 7, 12, 9, 14, 3, 13, 15, 4, 0, 11, 2, 5, 8, 1, 6},
    {12, 13, 9, 11, 15, 10, 14, 8, 7, 2, 5, 3, 0, 1, 6, 4},
    {9, 14, 11, 5, 8, 12, 15, 1, 13, 3, 0, 10, 2, 6, 4, 7},
    {11, 15, 5, 0, 1, 9, 8, 6, 14, 10, 2, 12, 3, 4, 7, 13},
}};

// The largest lane count of any instruction set.
inline constexpr std::size_t max_lanes = 16;

/// Hashes `Isa::lanes` nodes that are not the root and writes each one's chaining value to
/// `out`. Lane i's node starts at `input + i * stride`. Chunks (`chunks` true) are sixteen
/// blocks with the chunk counter `counter + i`; parents are one block of two chaining values.
///
/// `Isa` gives `Lane` (a vector of `lanes` 32-bit words), `rotr16`, `rotr12`, `rotr8` and
/// `rotr7`, and `load_block(at, stride, m)`, which fills the sixteen message vectors with word
/// w of the block at `at + i * stride` in lane i.
template <class Isa>
void hash_lanes(const std::uint8_t* input, std::size_t stride, bool chunks, std::uint64_t counter,
                Words8* out) noexcept {
    using Lane = typename Isa::Lane;
    constexpr std::size_t lanes = Isa::lanes;

    Lane counter_low{};
    Lane counter_high{};
    if (chunks) {
        for (std::size_t i = 0; i < lanes; ++i) {
            counter_low[i] = static_cast<std::uint32_t>(counter + i);
            counter_high[i] = static_cast<std::uint32_t>((counter + i) >> 32);
        }
    }
    const std::size_t blocks = chunks ? chunk_len / block_len : 1;
    Lane h[8];
    for (std::size_t i = 0; i < 8; ++i) {
        h[i] = Lane{} + iv[i];
    }
    for (std::size_t block = 0; block < blocks; ++block) {
        Lane m[16];
        Isa::load_block(input + block * block_len, stride, m);
        const std::uint32_t flags =
            chunks ? (block == 0 ? chunk_start : 0) | (block == blocks - 1 ? chunk_end : 0)
                   : parent;
        Lane v[16] = {
            h[0],           h[1],           h[2],
            h[3],           h[4],           h[5],
            h[6],           h[7],           Lane{} + iv[0],
            Lane{} + iv[1], Lane{} + iv[2], Lane{} + iv[3],
            counter_low,    counter_high,   Lane{} + static_cast<std::uint32_t>(block_len),
            Lane{} + flags};
        const auto g = [&v](int a, int b, int c, int d, const Lane& x, const Lane& y) {
            v[a] = v[a] + v[b] + x;
            v[d] = Isa::rotr16(v[d] ^ v[a]);
            v[c] = v[c] + v[d];
            v[b] = Isa::rotr12(v[b] ^ v[c]);
            v[a] = v[a] + v[b] + y;
            v[d] = Isa::rotr8(v[d] ^ v[a]);
            v[c] = v[c] + v[d];
            v[b] = Isa::rotr7(v[b] ^ v[c]);
        };
        for (const std::array<std::uint8_t, 16>& r : schedule) {
            g(0, 4, 8, 12, m[r[0]], m[r[1]]);
            g(1, 5, 9, 13, m[r[2]], m[r[3]]);
            g(2, 6, 10, 14, m[r[4]], m[r[5]]);
            g(3, 7, 11, 15, m[r[6]], m[r[7]]);
            g(0, 5, 10, 15, m[r[8]], m[r[9]]);
            g(1, 6, 11, 12, m[r[10]], m[r[11]]);
            g(2, 7, 8, 13, m[r[12]], m[r[13]]);
            g(3, 4, 9, 14, m[r[14]], m[r[15]]);
        }
        for (std::size_t i = 0; i < 8; ++i) {
            h[i] = v[i] ^ v[i + 8];
        }
    }
    for (std::size_t lane = 0; lane < lanes; ++lane) {
        for (std::size_t i = 0; i < 8; ++i) {
            out[lane][i] = h[i][lane];
        }
    }
}

// The instruction-set entry points. Each hashes its own number of nodes at once: whole chunks
// lying one after another from `input` with counters from `counter`, or parents whose blocks
// lie one after another (each two chaining values).
struct LaneFunctions {
    std::size_t lanes = 0;
    void (*chunks)(const std::uint8_t* input, std::uint64_t counter,
                   Words8* out) noexcept = nullptr;
    void (*parents)(const std::uint8_t* input, Words8* out) noexcept = nullptr;
};
LaneFunctions sse41_functions() noexcept;
LaneFunctions avx2_functions() noexcept;
LaneFunctions avx512_functions() noexcept;

}  // namespace vornhall::blake3_lanes
