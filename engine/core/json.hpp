#pragma once
// Strict JSON reading for answers from the network. On top of RFC 8259 as nlohmann-json
// reads it (well-formed UTF-8 in strings, escapes checked, nothing but white space after
// the value), it refuses an object that names the same key twice, at any depth, where the
// plain parser would silently keep the last value, and nesting deeper than
// `max_json_depth` levels.

#include <cstddef>
#include <expected>
#include <iterator>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vornhall {

/// Deepest nesting of arrays and objects that `parse_json_strict` accepts.
inline constexpr std::size_t max_json_depth = 512;

namespace detail {

/// A pointer into the text that publishes how far the parser has read, so that events which
/// carry no position (a key) can still be placed.
struct TrackingIterator {
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* at = nullptr;
    const char** furthest = nullptr;

    reference operator*() const noexcept { return *at; }
    TrackingIterator& operator++() noexcept {
        ++at;
        *furthest = at;
        return *this;
    }
    TrackingIterator operator++(int) noexcept {
        TrackingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const TrackingIterator& other) const noexcept { return at == other.at; }
};

}  // namespace detail

/// "line L, column C" (both from 1) of the last byte the parser read before byte `end`.
[[nodiscard]] std::string json_position(std::string_view text, std::size_t end);

/// The description of a parser fault with its line and column, without the library's tag and
/// without quoting the text read (which may be a secret, or megabytes of it).
[[nodiscard]] std::string describe_json_fault(const nlohmann::detail::exception& fault);

/// Runs the SAX reader over `text` by the rules `parse_json_strict` reads by (RFC 8259,
/// nothing but white space after the value, no comments), handing its events to `handler`.
/// `furthest` follows how far the parser has read: `json_position(text, furthest -
/// text.data())` places an event. False when the handler or the parser stopped.
template <class Handler>
[[nodiscard]] bool sax_parse_tracked(std::string_view text, Handler& handler,
                                     const char*& furthest) {
    furthest = text.data();
    const detail::TrackingIterator first{text.data(), &furthest};
    const detail::TrackingIterator last{text.data() + text.size(), &furthest};
    return nlohmann::json::sax_parse(first, last, &handler, nlohmann::json::input_format_t::json,
                                     /*strict=*/true, /*ignore_comments=*/false);
}

/// The JSON value of `text`, or why it is not exactly one strict JSON value.
/// A repeated key gives "duplicate field `{key}` at line {}, column {}" (the key only when it
/// is a snake_case name of at most 32 lower-case letters, digits and '_'); other faults give
/// the parser's description with its line and column. No description quotes the text itself.
[[nodiscard]] std::expected<nlohmann::json, std::string> parse_json_strict(std::string_view text);

}  // namespace vornhall
