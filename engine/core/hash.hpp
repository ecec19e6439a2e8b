#pragma once
// Small non-cryptographic hashing and pseudo-random numbers: FNV-1a 64 for stable
// fingerprints of bytes, and SplitMix64 for reproducible random sequences from a seed.
// Both are fixed algorithms: their results never change between builds or platforms.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vornhall {

/// FNV-1a 64 parameters.
namespace fnv1a64_constants {
inline constexpr std::uint64_t offset_basis = 0xcbf29ce484222325ULL;
inline constexpr std::uint64_t prime = 0x100000001b3ULL;
}  // namespace fnv1a64_constants

/// Streaming FNV-1a 64: feeding bytes in pieces gives the same value as feeding them at once.
struct Fnv1a64 {
    /// The hash of everything fed so far (the offset basis when nothing was fed).
    std::uint64_t state = fnv1a64_constants::offset_basis;

    /// Feeds bytes.
    constexpr void update(std::span<const std::uint8_t> bytes) noexcept {
        for (std::uint8_t byte : bytes) {
            state = (state ^ byte) * fnv1a64_constants::prime;
        }
    }

    /// Feeds the bytes of a text.
    constexpr void update(std::string_view text) noexcept {
        for (char c : text) {
            state = (state ^ static_cast<std::uint8_t>(c)) * fnv1a64_constants::prime;
        }
    }

    /// The hash of everything fed so far.
    [[nodiscard]] constexpr std::uint64_t value() const noexcept { return state; }
};

/// FNV-1a 64 of bytes in one call.
[[nodiscard]] constexpr std::uint64_t fnv1a64(std::span<const std::uint8_t> bytes) noexcept {
    Fnv1a64 hasher;
    hasher.update(bytes);
    return hasher.value();
}

/// FNV-1a 64 of the bytes of a text in one call.
[[nodiscard]] constexpr std::uint64_t fnv1a64(std::string_view text) noexcept {
    Fnv1a64 hasher;
    hasher.update(text);
    return hasher.value();
}

/// SplitMix64's output function: mixes one 64-bit state into a well-spread 64-bit value.
[[nodiscard]] constexpr std::uint64_t splitmix64_mix(std::uint64_t z) noexcept {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

/// SplitMix64 generator: each draw first adds the golden-ratio step to the state, then mixes
/// the new state. Any seed, zero included, gives a full-period sequence of 2^64 values.
struct SplitMix64 {
    /// The golden-ratio step added to the state before each draw.
    static constexpr std::uint64_t step = 0x9e3779b97f4a7c15ULL;

    /// The current state; the seed before the first draw.
    std::uint64_t state = 0;

    /// The next 64-bit output of the sequence.
    constexpr std::uint64_t next() noexcept {
        state += step;
        return splitmix64_mix(state);
    }

    /// The next output's top 24 bits times 2^-24: a 32-bit float in [0, 1).
    constexpr float next_f32() noexcept { return static_cast<float>(next() >> 40) * 0x1.0p-24f; }

    /// The next output's top 53 bits times 2^-53: a 64-bit float in [0, 1).
    constexpr double next_f64() noexcept { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
};

}  // namespace vornhall
