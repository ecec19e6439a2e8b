// The compact binary encoding: the one column-oriented serialisation of every game message,
// recording record and recording header. The bytes hold no names, types, version or length;
// the reader must know the type. Framing is the caller's business.
//
// A type is put on the wire by describing it once:
// - a record (struct) lists its fields in wire order with a function found by argument
//   dependent lookup: `constexpr auto wire_fields(std::type_identity<T>) { return
//   std::tuple{&T::a, &T::b}; }`; an empty struct needs no list (a variant without fields);
// - an enumeration without payload (`enum class E : std::uint8_t`) gives its variant count
//   with `constexpr std::size_t wire_variant_count(E) { return N; }`;
// - `Choice<V>` is an unnamed payload-free union of V variants, `Empty<I>` an unnamed variant
//   without fields and `Payload<I, T>` an unnamed variant holding one value;
// - leaves are bool, std::uint8_t/int8_t ... std::uint64_t/int64_t, float and std::string;
//   std::optional, std::vector (a byte vector is std::vector<std::uint8_t>), std::array and
//   std::variant (a tagged union; variant order is tag order) compose them.
// Encoding, decoding, equality and the tests' random values are all driven by these lists.

#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace vornhall::protocol {

/// The one failure of decoding: the bytes are not exactly one value of the expected type.
struct DecodeError {
    /// The fixed phrase that callers embed in their own messages.
    [[nodiscard]] static constexpr std::string_view text() noexcept {
        return "the bytes are not a valid compact encoding";
    }
    friend constexpr bool operator==(DecodeError, DecodeError) noexcept { return true; }
};

/// An unnamed union of `V` variants without payload, held as its tag.
template <std::size_t V>
struct Choice {
    static_assert(V >= 1 && V <= 256);
    static constexpr std::size_t variants = V;
    std::uint8_t value = 0;  ///< the tag, below V
    friend constexpr bool operator==(Choice, Choice) noexcept = default;
};

/// An unnamed variant without fields; `I` only keeps the variants of one union apart.
template <std::size_t I>
struct Empty {
    friend constexpr bool operator==(Empty, Empty) noexcept { return true; }
};

/// An unnamed variant holding one value; `I` only keeps the variants of one union apart.
template <std::size_t I, class T>
struct Payload {
    T value{};
};

template <std::size_t I, class T>
constexpr auto wire_fields(std::type_identity<Payload<I, T>>) {
    return std::tuple{&Payload<I, T>::value};
}

/// Encodes one value (cannot fail).
template <class T>
[[nodiscard]] std::vector<std::uint8_t> encode_compact(const T& value);

/// Appends the encoding of one value to `out`.
template <class T>
void encode_compact_into(const T& value, std::vector<std::uint8_t>& out);

/// Decodes exactly one value from all of `bytes`. Never reads past the input, never
/// allocates more than the input can back, and fails on any fault, trailing bytes included.
template <class T>
[[nodiscard]] std::expected<T, DecodeError> decode_compact(std::span<const std::uint8_t> bytes);

/// As `decode_compact`, but into `out`, whose vectors and texts keep their capacity: decoding
/// messages of one shape into the same value again does not allocate. Members outside a
/// record's field list keep their value. On failure `out` is untouched when the bytes are at
/// fault, and reset to a default value when memory ran out while building.
template <class T>
[[nodiscard]] std::expected<void, DecodeError> decode_compact_into(
    std::span<const std::uint8_t> bytes, T& out);

/// Field-by-field equality of two values, floats compared by their bit patterns.
template <class T>
[[nodiscard]] bool wire_equal(const T& a, const T& b);

}  // namespace vornhall::protocol

/// Declares the functions above for one wire type as compiled elsewhere (in the header that
/// defines the type, inside namespace vornhall::protocol); VORNHALL_COMPACT_INSTANCES compiles
/// them, in one source of the library. For the large message unions, whose walk takes a long
/// time to compile, so that the objects that send or read them link one copy instead.
#define VORNHALL_EXTERN_COMPACT_INSTANCES(T) VORNHALL_COMPACT_INSTANCES_WITH(extern, T)
#define VORNHALL_COMPACT_INSTANCES(T) VORNHALL_COMPACT_INSTANCES_WITH(, T)
#define VORNHALL_COMPACT_INSTANCES_WITH(EXTERN, T)                                            \
    EXTERN template std::vector<std::uint8_t> encode_compact<T>(const T&);                   \
    EXTERN template void encode_compact_into<T>(const T&, std::vector<std::uint8_t>&);        \
    EXTERN template std::expected<T, DecodeError> decode_compact<T>(                          \
        std::span<const std::uint8_t>);                                                       \
    EXTERN template std::expected<void, DecodeError> decode_compact_into<T>(                  \
        std::span<const std::uint8_t>, T&);                                                   \
    EXTERN template bool wire_equal<T>(const T&, const T&)

#include "protocol/compact_walk.hpp"
