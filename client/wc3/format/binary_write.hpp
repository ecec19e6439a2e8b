/*
 * Turns one value into a payload by building a tree of column writers that mirrors the value's
 * type. WriterOf picks a writer for each type; composite writers hold the writers of their parts,
 * and leaf writers hold plain vectors. Values pushed from different parents land in the same leaf
 * column, so the order of pushes is the order in which the reader later takes them. Nothing
 * reaches the output until write walks the tree, which has to follow the order of the matching
 * reader's read, because the payload holds no names or offsets.
 */
#pragma once
// Payload writer of the compact binary layout, driven by the same record descriptions as the
// reader. `push` gathers every value into its columns; `write` then emits the columns in file
// order, each packed the way the asset converter packs it, so that encoding a decoded
// converter file reproduces it byte for byte.
//
// The packings and the byte, integer and lengths columns are the shared compact layout
// (engine/core/compact_packing.hpp), the same the protocol's encoding writes.
//
// Sections: Column writers without type parameters, Writer selection by value type, Composite
// writers; then `encode_payload`.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/compact_packing.hpp"

#include "client/wc3/format/binary_layout.hpp"
#include "client/wc3/format/binary_read.hpp"

namespace vornhall::wc3::binary {

// --- Column writers without type parameters ---

/// Appends an integer column of `U`'s width with the narrowest stored width that holds it.
template <class U>
void write_int_column(std::span<const U> values, std::vector<std::uint8_t>& out) {
    if constexpr (std::is_same_v<U, std::uint64_t>) {
        compact::write_int_column(out, values, sizeof(U), false);
    } else {
        // Narrower values are widened into a temporary because the shared packer is handed 64-bit
        // values here; sizeof(U) still tells it the column's real width. The 64-bit branch needs
        // no copy.
        const std::vector<std::uint64_t> wide(values.begin(), values.end());
        compact::write_int_column(out, wide, sizeof(U), false);
    }
}

/// Appends `value` little-endian in `bytes` bytes.
inline void append_le(std::uint64_t value, std::size_t bytes, std::vector<std::uint8_t>& out) {
    // Lowest byte first: 0x123456 in 3 bytes gives 56 34 12. The count must not exceed 8, since a
    // shift by 64 or more is undefined.
    for (std::size_t i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

class ByteWriter {
public:
    void push(std::uint8_t value) { values_.push_back(value); }
    void write(std::vector<std::uint8_t>& out) const {
        compact::write_byte_column(out, values_, false);
    }

private:
    std::vector<std::uint8_t> values_;
};

template <class U>
class IntWriter {
public:
    void push(U value) { values_.push_back(value); }
    // U is spelled out because a vector converts to a span only when the parameter type is not
    // being deduced.
    void write(std::vector<std::uint8_t>& out) const { write_int_column<U>(values_, out); }

private:
    std::vector<U> values_;
};

class FloatWriter {
public:
    // Keeping the bit pattern instead of the number preserves negative zero and NaN payloads
    // exactly.
    void push(float value) { values_.push_back(std::bit_cast<std::uint32_t>(value)); }
    void write(std::vector<std::uint8_t>& out) const {
        // Two passes keep the high bytes together after all the low ones. A column holding only
        // 1.0f (0x3F800000) becomes 00 00 80, then 3F.
        for (const std::uint32_t bits : values_) {
            append_le(bits & 0xFFFFFFU, 3, out);
        }
        for (const std::uint32_t bits : values_) {
            out.push_back(static_cast<std::uint8_t>(bits >> 24));
        }
    }

private:
    std::vector<std::uint32_t> values_;
};

class BoolWriter {
public:
    void push(bool value) { values_.push_back(value ? 1 : 0); }
    // The result has to be what BoolColumn reads: one bit a value, lowest bit first, with no
    // header.
    void write(std::vector<std::uint8_t>& out) const { compact::pack_bytes(out, values_, 5); }

private:
    std::vector<std::uint8_t> values_;
};

class LengthWriter {
public:
    void push(std::uint64_t length) { lengths_.push_back(length); }
    // LengthColumn takes a byte of 255 as the sign to look in the 64-bit column, so a length of
    // exactly 255 belongs there too. Lengths 3 and 300 read back from bytes 3, 255 and one long
    // entry, 300.
    void write(std::vector<std::uint8_t>& out) const;

private:
    std::vector<std::uint64_t> lengths_;
};

class TextWriter {
public:
    void push(const std::string& text) {
        // The length counts bytes, not characters, and is the only thing that separates texts:
        // "ab", "" and "c" give lengths 2, 0, 1 and the bytes "abc".
        lengths_.push(text.size());
        bytes_.insert(bytes_.end(), text.begin(), text.end());
    }
    void write(std::vector<std::uint8_t>& out) const {
        lengths_.write(out);
        out.insert(out.end(), bytes_.begin(), bytes_.end());
    }

private:
    LengthWriter lengths_;
    std::vector<std::uint8_t> bytes_;
};

/// Variant indices in the fixed packing of the variant count.
class VariantWriter {
public:
    // The packing depends on the largest possible index, not on the indices pushed, so the reader
    // can derive it from the variant count alone. The count must be at least 1, or the subtraction
    // wraps.
    explicit VariantWriter(unsigned variants) : level_(compact::packing_for(variants - 1)) {}
    // Indices are kept in one byte, so they must stay below 256.
    void push(std::size_t index) { values_.push_back(static_cast<std::uint8_t>(index)); }
    void write(std::vector<std::uint8_t>& out) const { compact::pack_bytes(out, values_, level_); }

private:
    unsigned level_;
    std::vector<std::uint8_t> values_;
};

// --- Writer selection by value type ---

template <class T>
struct WriterOf;
/// The column writer of a value type.
template <class T>
using ColumnWriter = typename WriterOf<T>::type;

template <class T>
class RecordWriter;
template <class T>
class ListWriter;
template <class T, std::size_t N>
class ArrayWriter;
template <class T>
class OptionalWriter;
template <class... Ts>
class VariantPayloadWriter;
template <class E>
class EnumWriter;
template <class T>
class MapWriter;

// Fallback for every type without a specialization below. Such a type needs a wire_fields
// overload, so a double, for instance, does not compile without one. The choices must stay in step
// with ReaderOf.
template <class T>
struct WriterOf {
    using type = RecordWriter<T>;
};
template <>
struct WriterOf<std::uint8_t> {
    using type = ByteWriter;
};
template <>
struct WriterOf<std::uint16_t> {
    using type = IntWriter<std::uint16_t>;
};
template <>
struct WriterOf<std::uint32_t> {
    using type = IntWriter<std::uint32_t>;
};
template <>
struct WriterOf<std::uint64_t> {
    using type = IntWriter<std::uint64_t>;
};
template <>
struct WriterOf<float> {
    using type = FloatWriter;
};
template <>
struct WriterOf<bool> {
    using type = BoolWriter;
};
template <>
struct WriterOf<std::string> {
    using type = TextWriter;
};
template <class T>
struct WriterOf<std::vector<T>> {
    using type = ListWriter<T>;
};
template <class T, std::size_t N>
struct WriterOf<std::array<T, N>> {
    using type = ArrayWriter<T, N>;
};
template <class T>
struct WriterOf<std::optional<T>> {
    using type = OptionalWriter<T>;
};
template <class... Ts>
struct WriterOf<std::variant<Ts...>> {
    using type = VariantPayloadWriter<Ts...>;
};
template <class E>
requires std::is_enum_v<E>
struct WriterOf<E> {
    using type = EnumWriter<E>;
};
template <class T>
struct WriterOf<std::map<std::string, T>> {
    using type = MapWriter<T>;
};

template <class Fields>
struct WriterTuple;
// One writer per listed member, in list order; two fields of the same type still get separate
// columns.
template <class... Ps>
struct WriterTuple<std::tuple<Ps...>> {
    using type = std::tuple<ColumnWriter<typename MemberType<Ps>::type>...>;
};

// --- Composite writers ---

template <class T>
class RecordWriter {
public:
    void push(const T& value) {
        push_fields(value, std::make_index_sequence<std::tuple_size_v<Fields>>{});
    }
    void write(std::vector<std::uint8_t>& out) const {
        // The comma fold runs left to right, so columns leave in wire_fields order, the order
        // RecordReader reads them in.
        std::apply([&](const auto&... field) { (field.write(out), ...); }, fields_);
    }

private:
    static constexpr auto fields = wire_fields(std::type_identity<T>{});
    using Fields = std::remove_cvref_t<decltype(fields)>;

    template <std::size_t... I>
    void push_fields(const T& value, std::index_sequence<I...>) {
        (std::get<I>(fields_).push(value.*std::get<I>(fields)), ...);
    }

    typename WriterTuple<Fields>::type fields_;
};

// Lists {1,2}, {} and {3} become lengths 2, 0, 1 and a single element column 1, 2, 3.
template <class T>
class ListWriter {
public:
    void push(const std::vector<T>& values) {
        lengths_.push(values.size());
        for (const T& value : values) {
            elements_.push(value);
        }
    }
    void write(std::vector<std::uint8_t>& out) const {
        lengths_.write(out);
        elements_.write(out);
    }

private:
    LengthWriter lengths_;
    ColumnWriter<T> elements_;
};

// No length is written, because N is part of the type and ArrayReader multiplies its count by it.
template <class T, std::size_t N>
class ArrayWriter {
public:
    void push(const std::array<T, N>& values) {
        for (const T& value : values) {
            elements_.push(value);
        }
    }
    void write(std::vector<std::uint8_t>& out) const { elements_.write(out); }

private:
    ColumnWriter<T> elements_;
};

template <class T>
class OptionalWriter {
public:
    void push(const std::optional<T>& value) {
        // An absent value adds only its 0 here. For 7, empty, 9 the presence column is 1, 0, 1 and
        // the inner column 7, 9; the reader sums the presence values to size the inner column.
        present_.push(value.has_value() ? 1 : 0);
        if (value) {
            inner_.push(*value);
        }
    }
    void write(std::vector<std::uint8_t>& out) const {
        present_.write(out);
        inner_.write(out);
    }

private:
    VariantWriter present_{2};
    ColumnWriter<T> inner_;
};

template <class... Ts>
class VariantPayloadWriter {
public:
    void push(const std::variant<Ts...>& value) {
        indices_.push(value.index());
        // The payload's writer is looked up by type, so an alternative may occur only once in the
        // variant or this does not compile. A valueless variant makes std::visit throw
        // std::bad_variant_access.
        std::visit(
            [&]<class V>(const V& payload) { std::get<ColumnWriter<V>>(payloads_).push(payload); },
            value);
    }
    void write(std::vector<std::uint8_t>& out) const {
        indices_.write(out);
        // Alternatives that were never pushed are written too, as columns of zero values, matching
        // the zero counts VariantReader passes on.
        std::apply([&](const auto&... payload) { (payload.write(out), ...); }, payloads_);
    }

private:
    VariantWriter indices_{sizeof...(Ts)};
    std::tuple<ColumnWriter<Ts>...> payloads_;
};

template <class E>
class EnumWriter {
public:
    // The enumerator's numeric value is the index, so enumerators must run from 0 to the variant
    // count less 1 without exceeding it.
    void push(E value) { indices_.push(static_cast<std::size_t>(value)); }
    void write(std::vector<std::uint8_t>& out) const { indices_.write(out); }

private:
    VariantWriter indices_{static_cast<unsigned>(wire_variant_count(E{}))};
};

template <class T>
class MapWriter {
public:
    void push(const std::map<std::string, T>& map) {
        lengths_.push(map.size());
        // std::map iterates in key order, so equal maps give the same columns however they were
        // filled. Keys and values are pushed in step, which lets MapReader pair them by position.
        for (const auto& [key, value] : map) {
            keys_.push(key);
            values_.push(value);
        }
    }
    void write(std::vector<std::uint8_t>& out) const {
        lengths_.write(out);
        keys_.write(out);
        values_.write(out);
    }

private:
    LengthWriter lengths_;
    TextWriter keys_;
    ColumnWriter<T> values_;
};

}  // namespace vornhall::wc3::binary

namespace vornhall::wc3 {

/// Lays one value of record type `T` out as a payload, packed as the asset converter packs it.
template <class T>
[[nodiscard]] std::vector<std::uint8_t> encode_payload(const T& value) {
    auto writer = std::make_unique<binary::ColumnWriter<T>>();
    // Exactly one push: the count is not stored, and decode_payload reads the columns with a count
    // of 1.
    writer->push(value);
    std::vector<std::uint8_t> out;
    writer->write(out);
    return out;
}

}  // namespace vornhall::wc3
