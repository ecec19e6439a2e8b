#pragma once
// Typed value readers over a `Reader`: one `read_value(Reader&, T&)` per value type.
//
// Every type a record field can hold has such an overload: the scalars here, the
// containers below (`std::optional`, `std::vector`, `std::array`, `std::pair`,
// `std::tuple`, `std::map`), and records and enumerations, whose overloads their own
// module declares in the type's namespace so that the containers find them by
// argument-dependent lookup (see record.hpp). `read<T>` and `read_document<T>` wrap
// them for callers that want a value back.
//
// Forms: an optional is `None` or `Some(value)` (a bare value only with the
// `implicit_some` extension); a list is `[a, b,]`; an array and a tuple are
// `(a, b)` of exactly their length ("invalid length 1, expected a tuple of size 2");
// a map is `{key: value,}`, where a key given twice keeps its later value.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/ron/reader.hpp"

namespace vornhall::ron {

// --- Scalars ---

/// `true` or `false`.
[[nodiscard]] Status read_value(Reader& reader, bool& out);
/// An integer in 0..255; a fraction ("3.0") or 256 is refused.
[[nodiscard]] Status read_value(Reader& reader, std::uint8_t& out);
/// An integer in 0..65535.
[[nodiscard]] Status read_value(Reader& reader, std::uint16_t& out);
/// An integer in 0..4294967295.
[[nodiscard]] Status read_value(Reader& reader, std::uint32_t& out);
/// An integer in 0..2^64-1.
[[nodiscard]] Status read_value(Reader& reader, std::uint64_t& out);
/// An integer in -128..127.
[[nodiscard]] Status read_value(Reader& reader, std::int8_t& out);
/// An integer in -32768..32767.
[[nodiscard]] Status read_value(Reader& reader, std::int16_t& out);
/// A 32-bit signed integer.
[[nodiscard]] Status read_value(Reader& reader, std::int32_t& out);
/// A 64-bit signed integer.
[[nodiscard]] Status read_value(Reader& reader, std::int64_t& out);
/// A float literal or decimal integer literal, nearest 32-bit float.
[[nodiscard]] Status read_value(Reader& reader, float& out);
/// A float literal or decimal integer literal, nearest 64-bit float.
[[nodiscard]] Status read_value(Reader& reader, double& out);
/// A string or raw string.
[[nodiscard]] Status read_value(Reader& reader, std::string& out);
/// A character literal.
[[nodiscard]] Status read_value(Reader& reader, char32_t& out);

// --- Building blocks for compound values ---

/// How an optional value starts.
enum class OptionStart {
    /// `None` was read.
    None,
    /// `Some(` was read and a nesting level taken; finish with `end_some`.
    Some,
    /// No `None` or `Some` stands here but `implicit_some` is on: the bare value follows.
    Bare,
};

/// Reads `None` or `Some(`; anything else fails ("Expected option") unless `implicit_some` is
/// on.
[[nodiscard]] Result<OptionStart> begin_option(Reader& reader);
/// Reads the optional comma and the `)` closing `Some(`, and gives back its level.
[[nodiscard]] Status end_some(Reader& reader);
/// Reads `open` and takes one nesting level.
[[nodiscard]] Status open_group(Reader& reader, char open);
/// Before each element of a group closed by `close`: true when an element follows,
/// false when `close` was read (its level given back). Between elements a comma is
/// required; one comma before `close` is allowed.
[[nodiscard]] Result<bool> next_item(Reader& reader, char close, bool first);
/// "invalid length {found}, expected {expecting}" at `offset`.
[[nodiscard]] std::unexpected<Error> invalid_length(const Reader& reader, std::size_t offset,
                                                    std::size_t found, std::string_view expecting);

/// Reads `[`, then `element(reader)` for each element, then `]`.
template <typename F>
[[nodiscard]] Status read_list(Reader& reader, F&& element) {
    if (Status s = open_group(reader, '['); !s) {
        return s;
    }
    for (bool first = true;; first = false) {
        Result<bool> more = next_item(reader, ']', first);
        if (!more) {
            return std::unexpected(more.error());
        }
        if (!*more) {
            return {};
        }
        if (Status s = element(reader); !s) {
            return s;
        }
    }
}

/// Reads one value in parentheses: `(` value `)`, one comma allowed before the `)`.
template <typename F>
[[nodiscard]] Status read_parenthesised(Reader& reader, F&& value) {
    if (Status s = open_group(reader, '('); !s) {
        return s;
    }
    if (Status s = value(reader); !s) {
        return s;
    }
    // NOTE: one comma may follow the value.
    (void)reader.consume(',');
    if (Status s = reader.expect(')'); !s) {
        return s;
    }
    reader.leave();
    return {};
}

/// Reads `(` then exactly `count` elements by `element(reader, index)`, then `)`;
/// `expecting()` gives the text of the invalid-length error ("an array of length 3" gives
/// "invalid length 2, expected an array of length 3"). Arrays, pairs and tuples read so, and
/// so may a type written as a fixed group.
template <typename E, typename F>
[[nodiscard]] Status read_fixed(Reader& reader, std::size_t count, E&& expecting, F&& element) {
    reader.skip_blanks();
    const std::size_t start = reader.offset();
    if (Status s = open_group(reader, '('); !s) {
        return s;
    }
    for (std::size_t i = 0;; ++i) {
        Result<bool> more = next_item(reader, ')', i == 0);
        if (!more) {
            return std::unexpected(more.error());
        }
        if (!*more) {
            return i == count ? Status{} : invalid_length(reader, start, i, expecting());
        }
        if (i == count) {
            return reader.fail_found(Reader::wanted_text(')'));
        }
        if (Status s = element(reader, i); !s) {
            return s;
        }
    }
}

// --- Containers ---

template <typename T>
[[nodiscard]] Status read_value(Reader& reader, std::optional<T>& out);
template <typename T, typename A>
[[nodiscard]] Status read_value(Reader& reader, std::vector<T, A>& out);
template <typename T, std::size_t N>
[[nodiscard]] Status read_value(Reader& reader, std::array<T, N>& out);
template <typename A, typename B>
[[nodiscard]] Status read_value(Reader& reader, std::pair<A, B>& out);
template <typename... T>
[[nodiscard]] Status read_value(Reader& reader, std::tuple<T...>& out);
template <typename K, typename V, typename C, typename A>
[[nodiscard]] Status read_value(Reader& reader, std::map<K, V, C, A>& out);

/// `None`, or `Some(value)`.
template <typename T>
Status read_value(Reader& reader, std::optional<T>& out) {
    Result<OptionStart> start = begin_option(reader);
    if (!start) {
        return std::unexpected(start.error());
    }
    if (*start == OptionStart::None) {
        out.reset();
        return {};
    }
    if (Status s = read_value(reader, out.emplace()); !s) {
        return s;
    }
    return *start == OptionStart::Some ? end_some(reader) : Status{};
}

/// `[a, b, ...]`, elements in written order.
template <typename T, typename A>
Status read_value(Reader& reader, std::vector<T, A>& out) {
    out.clear();
    return read_list(reader, [&](Reader& r) { return read_value(r, out.emplace_back()); });
}

namespace detail {

template <typename Tuple, std::size_t... I>
[[nodiscard]] Status read_tuple_element(Reader& reader, Tuple& out, std::size_t index,
                                        std::index_sequence<I...>) {
    Status result;
    ((index == I ? (void)(result = read_value(reader, std::get<I>(out))) : (void)0), ...);
    return result;
}

}  // namespace detail

/// `(a, b, c)`: exactly N elements ("invalid length 2, expected an array of length 3").
template <typename T, std::size_t N>
Status read_value(Reader& reader, std::array<T, N>& out) {
    const auto expecting = [] { return "an array of length " + std::to_string(N); };
    return read_fixed(reader, N, expecting,
                      [&](Reader& r, std::size_t i) { return read_value(r, out[i]); });
}

/// `(a, b)`.
template <typename A, typename B>
Status read_value(Reader& reader, std::pair<A, B>& out) {
    const auto expecting = [] { return std::string("a tuple of size 2"); };
    return read_fixed(reader, 2, expecting, [&](Reader& r, std::size_t i) {
        return i == 0 ? read_value(r, out.first) : read_value(r, out.second);
    });
}

/// `(a, b, ...)` with exactly one element per tuple member.
template <typename... T>
Status read_value(Reader& reader, std::tuple<T...>& out) {
    const auto expecting = [] { return "a tuple of size " + std::to_string(sizeof...(T)); };
    return read_fixed(reader, sizeof...(T), expecting, [&](Reader& r, std::size_t i) {
        return detail::read_tuple_element(r, out, i, std::index_sequence_for<T...>{});
    });
}

/// `{key: value, ...}`; a key given twice keeps its later value.
template <typename K, typename V, typename C, typename A>
Status read_value(Reader& reader, std::map<K, V, C, A>& out) {
    out.clear();
    if (Status s = open_group(reader, '{'); !s) {
        return s;
    }
    for (bool first = true;; first = false) {
        Result<bool> more = next_item(reader, '}', first);
        if (!more) {
            return std::unexpected(more.error());
        }
        if (!*more) {
            return {};
        }
        K key{};
        if (Status s = read_value(reader, key); !s) {
            return s;
        }
        if (Status s = reader.expect(':'); !s) {
            return s;
        }
        // NOTE: a repeated key is no error: its later entry replaces the earlier value.
        V value{};
        if (Status s = read_value(reader, value); !s) {
            return s;
        }
        out.insert_or_assign(std::move(key), std::move(value));
    }
}

// --- Whole values and texts ---

/// Reads one value of type T at the reader's position.
template <typename T>
[[nodiscard]] Result<T> read(Reader& reader) {
    T value{};
    if (Status s = read_value(reader, value); !s) {
        return std::unexpected(s.error());
    }
    return value;
}

/// Reads a whole text holding one value of type T: the attribute line if any, the value,
/// and nothing after it but blanks.
template <typename T>
[[nodiscard]] Result<T> read_document(std::string_view text, ReaderOptions options = {}) {
    Reader reader(text, options);
    if (Status s = reader.read_attributes(); !s) {
        return std::unexpected(s.error());
    }
    Result<T> value = read<T>(reader);
    if (!value) {
        return value;
    }
    if (Status s = reader.expect_end(); !s) {
        return std::unexpected(s.error());
    }
    return value;
}

}  // namespace vornhall::ron
