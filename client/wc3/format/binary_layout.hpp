#pragma once
// Record descriptions of the compact binary layout, the same hook the protocol's records use. A
// record type lists its fields once, in file order, as a tuple of member pointers from a
// function found by argument-dependent lookup (so it sits in the record's own namespace); that
// one list drives both the payload reader (binary_read.hpp) and the payload writer
// (binary_write.hpp), so the two can never disagree. An enum without payloads gives its variant
// count the same way.
//
//     constexpr auto wire_fields(std::type_identity<Extent>) {
//         return std::tuple{&Extent::radius, &Extent::min, &Extent::max};
//     }
//     constexpr std::size_t wire_variant_count(HeadOrTail) { return 3; }

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace vornhall::wc3 {

/// A pair is laid out as a two-field record (which is also how a map entry is laid out).
template <class A, class B>
constexpr auto wire_fields(std::type_identity<std::pair<A, B>>) {
    return std::tuple{&std::pair<A, B>::first, &std::pair<A, B>::second};
}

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
