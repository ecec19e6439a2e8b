#pragma once
// A fast 64-bit hash of what a frame or a pass draws. Not for use outside engine/render.

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/render/render_world.hpp"

namespace vornhall::render::detail {

/// A fast 64-bit hash fed in words; equal inputs give equal results within a process.
struct Signature {
    std::uint64_t state = 0x9e3779b97f4a7c15ull;

    void word(std::uint64_t value) noexcept {
        state ^= value + 0x9e3779b97f4a7c15ull + (state << 6) + (state >> 2);
        state *= 0xff51afd7ed558ccdull;
        state ^= state >> 33;
    }
    void bytes(const void* data, std::size_t size) noexcept {
        const auto* at = static_cast<const unsigned char*>(data);
        for (; size >= 8; size -= 8, at += 8) {
            std::uint64_t value = 0;
            std::memcpy(&value, at, 8);
            word(value);
        }
        std::uint64_t tail = 0;
        std::memcpy(&tail, at, size);
        word(tail ^ (static_cast<std::uint64_t>(size) << 56));
    }
    /// A value whose every byte is part of it (no padding, no pointers).
    template <class T>
    void value(const T& v) noexcept {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes(&v, sizeof(T));
    }
    template <class T>
    void handle(const Handle<T>& h) noexcept {
        word((static_cast<std::uint64_t>(h.generation) << 32) | h.index);
    }
    template <class T>
    void asset(const AssetStore<T>& store, Handle<T> h) noexcept {
        handle(h);
        word(store.revision(h));
    }
};

}  // namespace vornhall::render::detail
