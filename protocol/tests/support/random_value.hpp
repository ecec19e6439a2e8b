// Random values of any wire type, driven by the same field lists as the encoder, for
// round-trip property tests. Numbers mix tiny, mid-sized and full-range values so that every
// packing and width is met; texts mix ASCII and multi-byte characters.

#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <variant>

#include "protocol/compact.hpp"

namespace vornhall::protocol::test {

/// The random source of generated values.
using Rng = std::mt19937_64;

template <class T>
void randomize(Rng& rng, T& out);

/// How many elements a sequence gets: mostly few, sometimes none, rarely several hundred.
[[nodiscard]] inline std::size_t random_length(Rng& rng, bool allow_long = true) {
    const auto roll = rng() % 100;
    if (roll < 15) {
        return 0;
    }
    if (roll < 97 || !allow_long) {
        return 1 + rng() % 5;
    }
    return 250 + rng() % 20;
}

template <class T>
[[nodiscard]] T random_integer(Rng& rng) {
    using U = std::make_unsigned_t<T>;
    const std::uint64_t bits = rng();
    switch (rng() % 4) {
    case 0:
        return static_cast<T>(static_cast<U>(bits % 4));
    case 1:
        return static_cast<T>(static_cast<U>(bits % 300));
    case 2:
        return static_cast<T>(static_cast<U>(bits % 70000));
    default:
        return static_cast<T>(static_cast<U>(bits));
    }
}

[[nodiscard]] inline std::string random_text(Rng& rng) {
    static constexpr std::array<std::string_view, 8> fragments = {
        "a", "Z", " ", "\xC3\xA9", "\xE2\x80\x93", "\xF0\x9F\x99\x82", "gg", "\t"};
    std::string text;
    const std::size_t count = random_length(rng);
    for (std::size_t i = 0; i < count; ++i) {
        text += fragments[rng() % fragments.size()];
    }
    return text;
}

template <class V, std::size_t I>
void randomize_alternative(Rng& rng, V& out) {
    randomize(rng, out.template emplace<I>());
}

/// Fills a variant with a random value of its alternative `index`.
template <class V>
void randomize_variant(Rng& rng, V& out, std::size_t index) {
    using Filler = void (*)(Rng&, V&);
    static constexpr auto fillers = []<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<Filler, sizeof...(I)>{&randomize_alternative<V, I>...};
    }(std::make_index_sequence<std::variant_size_v<V>>{});
    fillers[index](rng, out);
}

template <class T>
void randomize(Rng& rng, T& out) {
    using namespace detail;
    if constexpr (std::is_same_v<T, bool>) {
        out = (rng() & 1) != 0;
    } else if constexpr (is_byte<T> || is_wide_int<T>) {
        out = random_integer<T>(rng);
    } else if constexpr (std::is_same_v<T, float>) {
        out = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
    } else if constexpr (is_choice<T>) {
        out.value = static_cast<std::uint8_t>(rng() % T::variants);
    } else if constexpr (WireEnum<T>) {
        out = static_cast<T>(rng() % wire_variant_count(T{}));
    } else if constexpr (std::is_same_v<T, std::string>) {
        out = random_text(rng);
    } else if constexpr (is_optional<T>) {
        if (rng() % 3 == 0) {
            out.reset();
        } else {
            randomize(rng, out.emplace());
        }
    } else if constexpr (is_vector<T>) {
        // NOTE: only leaf lists grow long, so nested lists stay small.
        out.resize(random_length(rng, detail::column_count<typename T::value_type>() <= 2));
        for (std::size_t i = 0; i < out.size(); ++i) {
            typename T::value_type element{};
            randomize(rng, element);
            out[i] = element;
        }
    } else if constexpr (is_array<T>) {
        for (auto& element : out) {
            randomize(rng, element);
        }
    } else if constexpr (is_variant<T>) {
        randomize_variant(rng, out, rng() % std::variant_size_v<T>);
    } else {
        for_each_field<T>([&](auto member, auto) { randomize(rng, out.*member); });
    }
}

}  // namespace vornhall::protocol::test
