// The type walk behind encode_compact and decode_compact. Every leaf position of a type owns
// a fixed column index (depth first, declaration order); a type's columns are the contiguous
// range that starts at its own index.
//   Encoding: gather (every leaf into its column; a run of records field by field, the rest
//   value by value), then write (column by column).
//   Decoding: scan (column by column: check every header, size and tag, count entries and
//   place a cursor per column), then build (value by value from the cursors; cannot fail).
// Only compact.hpp includes this header.
//
// Sections: type categories, column counts, encoding, decoding, equality.

#pragma once

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "protocol/compact_columns.hpp"

namespace vornhall::protocol::detail {

// --- Type categories ---

template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;

template <class T>
inline constexpr bool is_vector = false;
template <class T>
inline constexpr bool is_vector<std::vector<T>> = true;

template <class T>
inline constexpr bool is_array = false;
template <class T, std::size_t N>
inline constexpr bool is_array<std::array<T, N>> = true;

template <class T>
inline constexpr bool is_variant = false;
template <class... Ts>
inline constexpr bool is_variant<std::variant<Ts...>> = true;

template <class T>
inline constexpr bool is_choice = false;
template <std::size_t V>
inline constexpr bool is_choice<Choice<V>> = true;

template <class T>
inline constexpr bool is_byte = std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::int8_t>;

template <class T>
inline constexpr bool is_wide_int =
    std::is_integral_v<T> && !std::is_same_v<T, bool> && !is_byte<T> && sizeof(T) >= 2;

template <class T>
concept WireEnum = std::is_enum_v<T> && requires(T e) { wire_variant_count(e); };

template <class T>
concept WireRecord = requires { wire_fields(std::type_identity<T>{}); };

template <class T>
concept EmptyRecord = std::is_class_v<T> && std::is_empty_v<T> && !WireRecord<T>;

template <class T>
inline constexpr bool always_false = false;

/// Variant count of a union leaf without payload.
template <class T>
constexpr std::size_t tag_variants() {
    if constexpr (is_choice<T>) {
        return T::variants;
    } else {
        return wire_variant_count(T{});
    }
}

template <class M>
struct member_of;
template <class C, class M>
struct member_of<M C::*> {
    using type = M;
};

template <class T>
constexpr auto fields_of() {
    return wire_fields(std::type_identity<T>{});
}

template <class T, std::size_t I>
using field_type = typename member_of<std::tuple_element_t<I, decltype(fields_of<T>())>>::type;

template <class T>
constexpr std::size_t field_count() {
    return std::tuple_size_v<decltype(fields_of<T>())>;
}

// --- Column counts ---

template <class T>
constexpr std::size_t column_count();

template <class T, std::size_t I>
constexpr std::size_t field_offset() {
    std::size_t offset = 0;
    [&]<std::size_t... J>(std::index_sequence<J...>) {
        ((offset += column_count<field_type<T, J>>()), ...);
    }(std::make_index_sequence<I>{});
    return offset;
}

template <class V, std::size_t I>
constexpr std::size_t alternative_offset() {
    std::size_t offset = 1;
    [&]<std::size_t... J>(std::index_sequence<J...>) {
        ((offset += column_count<std::variant_alternative_t<J, V>>()), ...);
    }(std::make_index_sequence<I>{});
    return offset;
}

template <class T>
constexpr std::size_t column_count() {
    if constexpr (std::is_same_v<T, bool> || is_byte<T> || is_wide_int<T> ||
                  std::is_same_v<T, float> || is_choice<T> || WireEnum<T>) {
        return 1;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return 2;
    } else if constexpr (is_optional<T>) {
        return 1 + column_count<typename T::value_type>();
    } else if constexpr (is_vector<T>) {
        static_assert(column_count<typename T::value_type>() > 0,
                      "sequence elements must own a column, or a length could claim any count");
        return 1 + column_count<typename T::value_type>();
    } else if constexpr (is_array<T>) {
        return column_count<typename T::value_type>();
    } else if constexpr (is_variant<T>) {
        return alternative_offset<T, std::variant_size_v<T>>();
    } else if constexpr (WireRecord<T>) {
        return field_offset<T, field_count<T>()>();
    } else if constexpr (EmptyRecord<T>) {
        return 0;
    } else {
        static_assert(always_false<T>, "the type has no wire description");
    }
}

/// Calls `f(member pointer, column offset)` for every field of a record, in wire order.
template <class T, class F>
constexpr void for_each_field(F&& f) {
    if constexpr (WireRecord<T>) {
        static constexpr auto fields = fields_of<T>();
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (f(std::get<I>(fields), std::integral_constant<std::size_t, field_offset<T, I>()>{}),
             ...);
        }(std::make_index_sequence<field_count<T>()>{});
    }
}

template <class T>
constexpr std::uint64_t bit_pattern(T value) {
    return static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<T>>(value));
}

// --- Encoding ---

template <class T>
void gather_composite(Column* c, const T& v);

template <class T>
inline constexpr bool is_leaf = std::is_same_v<T, bool> || is_byte<T> || is_wide_int<T> ||
                                std::is_same_v<T, float> || is_choice<T> || WireEnum<T>;

/// The lane of a leaf's column: 64-bit patterns for wide integers and floats, else bytes.
template <class T>
[[gnu::always_inline]] inline auto& lane_of(Column& c) {
    if constexpr (is_wide_int<T> || std::is_same_v<T, float>) {
        return c.values;
    } else {
        return c.bytes;
    }
}

/// The gathered form of a leaf value.
template <class T>
[[gnu::always_inline]] inline auto leaf_of(const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        return static_cast<std::uint8_t>(v ? 1 : 0);
    } else if constexpr (is_byte<T>) {
        return static_cast<std::uint8_t>(v);
    } else if constexpr (is_wide_int<T>) {
        return bit_pattern(v);
    } else if constexpr (std::is_same_v<T, float>) {
        return std::uint64_t{std::bit_cast<std::uint32_t>(v)};
    } else if constexpr (is_choice<T>) {
        assert(v.value < tag_variants<T>() && "a choice holds a tag below its variant count");
        return v.value;
    } else {
        assert(static_cast<std::size_t>(v) < tag_variants<T>() && "an enum value names a variant");
        return static_cast<std::uint8_t>(v);
    }
}

/// Gathers one value; a scalar leaf is appended in place, everything else by `gather_composite`.
template <class T>
[[gnu::always_inline]] inline void gather(Column* c, const T& v) {
    if constexpr (is_leaf<T>) {
        lane_of<T>(*c).push(leaf_of(v));
    } else {
        gather_composite(c, v);
    }
}

/// Whether a run of values of T is gathered a column at a time (see `gather_run`).
template <class T>
constexpr bool is_gathered_by_column() {
    if constexpr (is_leaf<T>) {
        return true;
    } else if constexpr (is_optional<T>) {
        return is_gathered_by_column<typename T::value_type>();
    } else if constexpr (is_vector<T>) {
        return !std::is_same_v<typename T::value_type, bool>;
    } else if constexpr (WireRecord<T>) {
        bool all = true;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((all = all && is_gathered_by_column<field_type<T, I>>()), ...);
        }(std::make_index_sequence<field_count<T>()>{});
        return all;
    } else {
        return false;
    }
}

template <class T, bool AllPresent, class At>
[[gnu::always_inline]] inline void gather_run(Column* c, std::size_t count, const At& at);

/// Gathers the elements of a sequence into the columns of its element type.
// NOTE: a run pays for itself from a few elements on; a short sequence (a unit's few auras,
// an input's few ticks) is gathered value by value.
template <class E>
[[gnu::always_inline]] inline void gather_elements(Column* c, const std::vector<E>& v) {
    constexpr std::size_t shortest_run = 8;
    if constexpr (!std::is_same_v<E, bool>) {
        if (v.size() >= shortest_run) {
            const E* first = v.data();
            gather_run<E, true>(c, v.size(), [first](std::size_t i) { return first + i; });
            return;
        }
    }
    for (const E& element : v) {
        gather(c, element);
    }
}

/// Gathers the values `at(0)` to `at(count - 1)` into the columns of T; `at(i)` is null where
/// a value is absent (an empty optional further up), never when `AllPresent`.
// NOTE: the values of a column only keep their order among themselves, so a run of records is
// gathered one field after the other: each leaf column is one loop over the run, with room
// made once and, when every value is present, written in place. Unions, texts and arrays
// (and records holding them) are gathered value by value.
template <class T, bool AllPresent, class At>
[[gnu::always_inline]] inline void gather_run(Column* c, std::size_t count, const At& at) {
    if constexpr (!is_gathered_by_column<T>()) {
        for (std::size_t i = 0; i < count; ++i) {
            if (const T* v = at(i); AllPresent || v != nullptr) {
                gather(c, *v);
            }
        }
    } else if constexpr (is_leaf<T> || is_optional<T> || is_vector<T>) {
        // NOTE: the leaf itself, an optional's flag or a sequence's length.
        auto& lane = lane_of<std::conditional_t<is_vector<T>, std::uint64_t, T>>(*c);
        const auto own = [](const T& v) {
            if constexpr (is_optional<T>) {
                return static_cast<std::uint8_t>(v.has_value() ? 1 : 0);
            } else if constexpr (is_vector<T>) {
                return static_cast<std::uint64_t>(v.size());
            } else {
                return leaf_of(v);
            }
        };
        if constexpr (AllPresent) {
            auto* slot = lane.extend(count);
#pragma GCC unroll 4
            for (std::size_t i = 0; i < count; ++i) {
                slot[i] = own(*at(i));
            }
        } else {
            // NOTE: the slot is kept in a local, so that storing a byte does not make the
            // compiler load it again.
            auto* slot = lane.room(count);
#pragma GCC unroll 4
            for (std::size_t i = 0; i < count; ++i) {
                if (const T* v = at(i); v != nullptr) {
                    *slot++ = own(*v);
                }
            }
            lane.appended_up_to(slot);
        }
        if constexpr (is_optional<T>) {
            using X = typename T::value_type;
            gather_run<X, false>(c + 1, count, [at](std::size_t i) -> const X* {
                const T* v = at(i);
                return (AllPresent || v != nullptr) && v->has_value() ? &**v : nullptr;
            });
        } else if constexpr (is_vector<T>) {
            for (std::size_t i = 0; i < count; ++i) {
                if (const T* v = at(i); AllPresent || v != nullptr) {
                    gather_elements(c + 1, *v);
                }
            }
        }
    } else {
        for_each_field<T>([&](auto member, auto offset) {
            using F = typename member_of<decltype(member)>::type;
            gather_run<F, AllPresent>(c + offset(), count, [at, member](std::size_t i) -> const F* {
                const T* v = at(i);
                return AllPresent || v != nullptr ? &(v->*member) : nullptr;
            });
        });
    }
}

// NOTE: flattened so that appending a leaf is not a call per value; growing a column stays
// out of line.
template <class T>
[[gnu::flatten]] void gather_composite(Column* c, const T& v) {
    if constexpr (std::is_same_v<T, std::string>) {
        c[0].values.push(v.size());
        std::uint8_t* bytes = c[1].bytes.extend(v.size());
        if (!v.empty()) {
            std::memcpy(bytes, v.data(), v.size());
        }
    } else if constexpr (is_optional<T>) {
        c->bytes.push(v.has_value() ? 1 : 0);
        if (v.has_value()) {
            gather(c + 1, *v);
        }
    } else if constexpr (is_vector<T>) {
        c->values.push(v.size());
        gather_elements(c + 1, v);
    } else if constexpr (is_array<T>) {
        for (const auto& element : v) {
            gather(c, element);
        }
    } else if constexpr (is_variant<T>) {
        c->bytes.push(static_cast<std::uint8_t>(v.index()));
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((v.index() == I ? gather(c + alternative_offset<T, I>(), *std::get_if<I>(&v))
                             : void()),
             ...);
        }(std::make_index_sequence<std::variant_size_v<T>>{});
    } else {
        for_each_field<T>([&](auto member, auto offset) { gather(c + offset(), v.*member); });
    }
}

template <class T>
void write(Column* c, std::uint64_t n, std::vector<std::uint8_t>& out) {
    if (n == 0) {
        return;
    }
    if constexpr (std::is_same_v<T, bool>) {
        write_tag_column(out, c->bytes.view(), 2);
        c->bytes.clear();
    } else if constexpr (is_byte<T>) {
        write_byte_column(out, c->bytes.view(), std::is_signed_v<T>);
        c->bytes.clear();
    } else if constexpr (is_wide_int<T>) {
        write_int_column(out, c->values.view(), sizeof(T), std::is_signed_v<T>);
        c->values.clear();
    } else if constexpr (std::is_same_v<T, float>) {
        write_float_column(out, c->values.view());
        c->values.clear();
    } else if constexpr (is_choice<T> || WireEnum<T>) {
        write_tag_column(out, c->bytes.view(), tag_variants<T>());
        c->bytes.clear();
    } else if constexpr (std::is_same_v<T, std::string>) {
        write_lengths_column(out, c[0].values.view());
        const std::span<const std::uint8_t> text = c[1].bytes.view();
        out.insert(out.end(), text.begin(), text.end());
        c[0].values.clear();
        c[1].bytes.clear();
    } else if constexpr (is_optional<T>) {
        std::uint64_t present = 0;
        for (const std::uint8_t flag : c->bytes.view()) {
            present += flag;
        }
        write_tag_column(out, c->bytes.view(), 2);
        c->bytes.clear();
        write<typename T::value_type>(c + 1, present, out);
    } else if constexpr (is_vector<T>) {
        std::uint64_t total = 0;
        for (const std::uint64_t length : c->values.view()) {
            total += length;
        }
        write_lengths_column(out, c->values.view());
        c->values.clear();
        write<typename T::value_type>(c + 1, total, out);
    } else if constexpr (is_array<T>) {
        write<typename T::value_type>(c, n * std::tuple_size_v<T>, out);
    } else if constexpr (is_variant<T>) {
        constexpr std::size_t variants = std::variant_size_v<T>;
        std::array<std::uint64_t, variants> counts{};
        for (const std::uint8_t tag : c->bytes.view()) {
            ++counts[tag];
        }
        write_tag_column(out, c->bytes.view(), variants);
        c->bytes.clear();
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (write<std::variant_alternative_t<I, T>>(c + alternative_offset<T, I>(), counts[I],
                                                     out),
             ...);
        }(std::make_index_sequence<variants>{});
    } else {
        for_each_field<T>([&](auto member, auto offset) {
            using F = typename member_of<decltype(member)>::type;
            write<F>(c + offset(), n, out);
        });
    }
}

/// The calling thread's reusable encoder columns, all empty, at least `count` of them.
[[nodiscard]] Column* acquire_columns(std::size_t count);
/// Marks the columns acquired last as empty again.
void release_columns() noexcept;

// --- Decoding ---

template <class T>
[[nodiscard]] bool scan(Reader& r, Cursor* c, std::uint64_t n) {
    if (n == 0) {
        return true;
    }
    if constexpr (std::is_same_v<T, bool>) {
        return scan_tag_column(r, n, 2, c->packed, nullptr);
    } else if constexpr (is_byte<T>) {
        return scan_byte_column(r, n, c->packed);
    } else if constexpr (is_wide_int<T>) {
        return scan_int_column(r, n, sizeof(T), c->packed);
    } else if constexpr (std::is_same_v<T, float>) {
        return scan_float_column(r, n, *c);
    } else if constexpr (is_choice<T> || WireEnum<T>) {
        return scan_tag_column(r, n, tag_variants<T>(), c->packed, nullptr);
    } else if constexpr (std::is_same_v<T, std::string>) {
        std::uint64_t total = 0;
        return scan_lengths_column(r, n, c[0], total) && scan_text_bytes(r, n, c[0], total, c[1]);
    } else if constexpr (is_optional<T>) {
        std::array<std::uint64_t, 2> counts{};
        return scan_tag_column(r, n, 2, c->packed, counts.data()) &&
               scan<typename T::value_type>(r, c + 1, counts[1]);
    } else if constexpr (is_vector<T>) {
        std::uint64_t total = 0;
        return scan_lengths_column(r, n, *c, total) &&
               scan<typename T::value_type>(r, c + 1, total);
    } else if constexpr (is_array<T>) {
        return scan<typename T::value_type>(r, c, n * std::tuple_size_v<T>);
    } else if constexpr (is_variant<T>) {
        constexpr std::size_t variants = std::variant_size_v<T>;
        std::array<std::uint64_t, variants> counts{};
        if (!scan_tag_column(r, n, variants, c->packed, counts.data())) {
            return false;
        }
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            return (scan<std::variant_alternative_t<I, T>>(r, c + alternative_offset<T, I>(),
                                                           counts[I]) &&
                    ...);
        }(std::make_index_sequence<variants>{});
    } else {
        bool ok = true;
        for_each_field<T>([&](auto member, auto offset) {
            using F = typename member_of<decltype(member)>::type;
            ok = ok && scan<F>(r, c + offset(), n);
        });
        return ok;
    }
}

template <class T>
void build_composite(Cursor* c, T& out);

/// Builds one value; a scalar leaf is read in place, everything else by `build_composite`.
// NOTE: a call per integer was the largest cost of decoding a big message.
template <class T>
[[gnu::always_inline]] inline void build(Cursor* c, T& out) {
    if constexpr (std::is_same_v<T, bool>) {
        out = c->packed.next_digit() != 0;
    } else if constexpr (is_byte<T> || is_wide_int<T>) {
        out = static_cast<T>(c->packed.next());
    } else if constexpr (std::is_same_v<T, float>) {
        out = std::bit_cast<float>(c->next_float_bits());
    } else if constexpr (is_choice<T>) {
        out.value = c->packed.next_digit();
    } else if constexpr (WireEnum<T>) {
        out = static_cast<T>(c->packed.next_digit());
    } else {
        build_composite(c, out);
    }
}

template <class V, std::size_t I>
void build_alternative(Cursor* c, V& out) {
    // NOTE: a value that already holds this variant is rebuilt in place, keeping the
    // capacity of its vectors and texts; every field is overwritten either way.
    if (out.index() == I) {
        build(c + alternative_offset<V, I>(), *std::get_if<I>(&out));
    } else {
        build(c + alternative_offset<V, I>(), out.template emplace<I>());
    }
}

// NOTE: flattened like `gather_composite`, so that an element's fields are read without a
// call each.
template <class T>
[[gnu::flatten]] void build_composite(Cursor* c, T& out) {
    if constexpr (std::is_same_v<T, std::string>) {
        const std::uint64_t length = c[0].next_length();
        out.assign(reinterpret_cast<const char*>(c[1].raw), static_cast<std::size_t>(length));
        c[1].raw += length;
    } else if constexpr (is_optional<T>) {
        if (c->packed.next_digit() != 0) {
            build(c + 1, out.has_value() ? *out : out.emplace());
        } else {
            out.reset();
        }
    } else if constexpr (is_vector<T>) {
        using E = typename T::value_type;
        const auto length = static_cast<std::size_t>(c->next_length());
        // NOTE: kept elements are overwritten field by field, so their own vectors keep
        // their capacity when a caller decodes into the same value again.
        out.resize(length);
        if constexpr (std::is_same_v<E, bool>) {
            for (std::size_t i = 0; i < length; ++i) {
                bool element = false;
                build(c + 1, element);
                out[i] = element;
            }
        } else {
            for (E& element : out) {
                build(c + 1, element);
            }
        }
    } else if constexpr (is_array<T>) {
        for (auto& element : out) {
            build(c, element);
        }
    } else if constexpr (is_variant<T>) {
        using Builder = void (*)(Cursor*, T&);
        static constexpr auto builders = []<std::size_t... I>(std::index_sequence<I...>) {
            return std::array<Builder, sizeof...(I)>{&build_alternative<T, I>...};
        }(std::make_index_sequence<std::variant_size_v<T>>{});
        builders[c->packed.next_digit()](c, out);
    } else {
        for_each_field<T>([&](auto member, auto offset) { build(c + offset(), out.*member); });
    }
}

/// The calling thread's reusable decoder cursors, at least `count` of them.
[[nodiscard]] Cursor* acquire_cursors(std::size_t count);

// --- Equality ---

template <class T>
bool equal(const T& a, const T& b) {
    if constexpr (std::is_same_v<T, float>) {
        return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
    } else if constexpr (std::is_same_v<T, bool> || is_byte<T> || is_wide_int<T> ||
                         is_choice<T> || WireEnum<T> || std::is_same_v<T, std::string>) {
        return a == b;
    } else if constexpr (is_optional<T>) {
        return a.has_value() == b.has_value() && (!a.has_value() || equal(*a, *b));
    } else if constexpr (is_vector<T> || is_array<T>) {
        if (a.size() != b.size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!equal<typename T::value_type>(a[i], b[i])) {
                return false;
            }
        }
        return true;
    } else if constexpr (is_variant<T>) {
        if (a.index() != b.index()) {
            return false;
        }
        return std::visit(
            [&](const auto& left) {
                using A = std::decay_t<decltype(left)>;
                return equal(left, *std::get_if<A>(&b));
            },
            a);
    } else {
        bool same = true;
        for_each_field<T>([&](auto member, auto) { same = same && equal(a.*member, b.*member); });
        return same;
    }
}

}  // namespace vornhall::protocol::detail

namespace vornhall::protocol {

template <class T>
void encode_compact_into(const T& value, std::vector<std::uint8_t>& out) {
    detail::Column* columns = detail::acquire_columns(detail::column_count<T>());
    detail::gather(columns, value);
    detail::write<T>(columns, 1, out);
    detail::release_columns();
}

template <class T>
std::vector<std::uint8_t> encode_compact(const T& value) {
    std::vector<std::uint8_t> out;
    encode_compact_into(value, out);
    return out;
}

template <class T>
std::expected<T, DecodeError> decode_compact(std::span<const std::uint8_t> bytes) {
    detail::Reader reader{bytes.data(), bytes.data() + bytes.size()};
    detail::Cursor* cursors = detail::acquire_cursors(detail::column_count<T>());
    if (!detail::scan<T>(reader, cursors, 1) || reader.remaining() != 0) {
        return std::unexpected(DecodeError{});
    }
    // NOTE: every count was checked against the input, so building only allocates what the
    // bytes back; an allocation failure still must not escape into the frame loop.
    try {
        T value{};
        detail::build(cursors, value);
        return value;
    } catch (const std::bad_alloc&) {
        return std::unexpected(DecodeError{});
    }
}

template <class T>
std::expected<void, DecodeError> decode_compact_into(std::span<const std::uint8_t> bytes,
                                                     T& out) {
    detail::Reader reader{bytes.data(), bytes.data() + bytes.size()};
    detail::Cursor* cursors = detail::acquire_cursors(detail::column_count<T>());
    if (!detail::scan<T>(reader, cursors, 1) || reader.remaining() != 0) {
        return std::unexpected(DecodeError{});
    }
    try {
        detail::build(cursors, out);
        return {};
    } catch (const std::bad_alloc&) {
        // NOTE: a half-built value must not pass for a decoded one.
        out = T{};
        return std::unexpected(DecodeError{});
    }
}

template <class T>
bool wire_equal(const T& a, const T& b) {
    return detail::equal(a, b);
}

}  // namespace vornhall::protocol
