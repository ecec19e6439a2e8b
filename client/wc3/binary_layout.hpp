#pragma once
// Record descriptions of the compact binary layout. A record type lists its fields once, in file
// order, as a tuple of member pointers; that one list drives both the payload reader
// (binary_read.hpp) and the payload writer (binary_write.hpp), so the two can never disagree.
//
//     template <> struct Layout<Extent> {
//         static constexpr auto fields = std::tuple{&Extent::radius, &Extent::min, &Extent::max};
//     };

#include <cstdint>
#include <string_view>
#include <tuple>
#include <utility>

namespace vornhall::wc3 {

/// Field list of a record type in file order: `static constexpr auto fields = std::tuple{...}`.
template <class T>
struct Layout;

/// Variant count of an enum without payloads: `static constexpr std::uint8_t variants = N`.
template <class E>
struct UnitEnum;

/// A pair is laid out as a two-field record (which is also how a map entry is laid out).
template <class A, class B>
struct Layout<std::pair<A, B>> {
    static constexpr auto fields = std::tuple{&std::pair<A, B>::first, &std::pair<A, B>::second};
};

/// The payload reader's one error text: it never says which rule or column failed.
inline constexpr std::string_view payload_error_text =
    "the binary payload reader could not read the record";

/// Failure of `decode_payload`; carries no detail beyond the fixed text.
struct PayloadError {
    /// Always `payload_error_text`.
    std::string_view text = payload_error_text;
};

/// Largest total a length column may hold (two to the power 51, less 2).
inline constexpr std::uint64_t max_length_total = (std::uint64_t{1} << 51) - 2;

}  // namespace vornhall::wc3
