#pragma once
// Payload reader of the compact binary layout. Reading runs in two phases: `read` takes and
// checks the columns of `count` values from the front of the cursor (the only phase that can
// fail), then `take` hands out those values one by one in order (it cannot fail, because every
// count, index and length it uses was checked by `read`). Columns that need no unpacking stay
// views into the payload, so the payload must outlive the `take` phase.
//
// Sections: Cursor and non-template columns, Reader selection by value type, Composite readers,
// Integer column definition; then `decode_payload`.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <expected>
#include <map>
#include <memory>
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

namespace vornhall::wc3::binary {

// --- Cursor and non-template columns ---

/// Forward-only view of the unread rest of a payload.
class Cursor {
public:
    explicit Cursor(std::span<const std::uint8_t> bytes) noexcept
        : next_(bytes.data()), left_(bytes.size()) {}

    /// Takes `count` bytes from the front into `at`; false (and nothing taken) when fewer remain.
    [[nodiscard]] bool take(std::uint64_t count, const std::uint8_t*& at) noexcept {
        if (count > left_) {
            return false;
        }
        at = next_;
        next_ += count;
        left_ -= static_cast<std::size_t>(count);
        return true;
    }

    /// Bytes not read yet.
    [[nodiscard]] std::size_t remaining() const noexcept { return left_; }

private:
    const std::uint8_t* next_;
    std::size_t left_;
};

/// Reads a little-endian unsigned integer of `sizeof(U)` bytes.
template <class U>
[[nodiscard]] inline U load_le(const std::uint8_t* at) noexcept {
    U value;
    std::memcpy(&value, at, sizeof(U));
    if constexpr (std::endian::native == std::endian::big) {
        value = std::byteswap(value);
    }
    return value;
}

/// Byte column (also used for integer columns stored in eight bits).
class ByteColumn {
public:
    [[nodiscard]] bool read(Cursor& cursor, std::uint64_t count);
    [[nodiscard]] std::uint8_t take() noexcept { return values_[next_++]; }
    /// Every value of the column, for checks made while reading.
    [[nodiscard]] std::span<const std::uint8_t> values() const noexcept {
        return {values_, static_cast<std::size_t>(count_)};
    }

private:
    const std::uint8_t* values_ = nullptr;
    std::vector<std::uint8_t> owned_;
    std::uint64_t count_ = 0;
    std::size_t next_ = 0;
};

/// Integer column of 16, 32 or 64 bits.
template <class U>
class IntColumn {
public:
    [[nodiscard]] bool read(Cursor& cursor, std::uint64_t count);
    [[nodiscard]] U take() noexcept {
        if (view_ != nullptr) {
            return load_le<U>(view_ + sizeof(U) * next_++);
        }
        return owned_[next_++];
    }
    /// Value `index` without consuming it.
    [[nodiscard]] U at(std::size_t index) const noexcept {
        return view_ != nullptr ? load_le<U>(view_ + sizeof(U) * index) : owned_[index];
    }

private:
    static constexpr unsigned max_level = std::bit_width(sizeof(U)) - 1;
    const std::uint8_t* view_ = nullptr;
    std::vector<U> owned_;
    std::size_t next_ = 0;
};

/// Float column: the low three bytes of every value, then the high byte of every value.
class FloatColumn {
public:
    [[nodiscard]] bool read(Cursor& cursor, std::uint64_t count) {
        count_ = count;
        return count <= cursor.remaining() / 4 && cursor.take(count * 4, low_);
    }
    [[nodiscard]] float take() noexcept {
        const std::uint8_t* low = low_ + 3 * next_;
        const std::uint32_t bits = std::uint32_t{low[0]} | (std::uint32_t{low[1]} << 8) |
                                   (std::uint32_t{low[2]} << 16) |
                                   (std::uint32_t{low_[3 * count_ + next_]} << 24);
        ++next_;
        return std::bit_cast<float>(bits);
    }

private:
    const std::uint8_t* low_ = nullptr;
    std::uint64_t count_ = 0;
    std::size_t next_ = 0;
};

/// Bool column: one bit a value, lowest bit first.
class BoolColumn {
public:
    [[nodiscard]] bool read(Cursor& cursor, std::uint64_t count) {
        return cursor.take(count / 8 + (count % 8 != 0), bits_);
    }
    [[nodiscard]] bool take() noexcept {
        const bool value = ((bits_[next_ / 8] >> (next_ % 8)) & 1U) != 0;
        ++next_;
        return value;
    }

private:
    const std::uint8_t* bits_ = nullptr;
    std::size_t next_ = 0;
};

/// Length column: short lengths as bytes, 255 marking a long length kept in a 64-bit column.
class LengthColumn {
public:
    [[nodiscard]] bool read(Cursor& cursor, std::uint64_t count);
    /// Sum of all lengths: the count of the element columns that follow.
    [[nodiscard]] std::uint64_t total() const noexcept { return total_; }
    [[nodiscard]] std::uint64_t take() noexcept {
        const std::uint8_t value = short_.take();
        return value == 255 ? long_.take() : value;
    }
    /// Checks that no text boundary falls inside a UTF-8 character of `text`.
    [[nodiscard]] bool boundaries_are_characters(const std::uint8_t* text) const noexcept;

private:
    ByteColumn short_;
    IntColumn<std::uint64_t> long_;
    std::uint64_t total_ = 0;
};

/// Text column: lengths, then all texts back to back.
class TextColumn {
public:
    [[nodiscard]] bool read(Cursor& cursor, std::uint64_t count);
    [[nodiscard]] std::string take() {
        const std::uint64_t length = lengths_.take();
        std::string text(reinterpret_cast<const char*>(text_ + next_),
                         static_cast<std::size_t>(length));
        next_ += static_cast<std::size_t>(length);
        return text;
    }

private:
    LengthColumn lengths_;
    const std::uint8_t* text_ = nullptr;
    std::size_t next_ = 0;
};

/// Variant column: indices in the fixed packing of the variant count, no header.
class VariantColumn {
public:
    /// `with_payloads` selects the stricter base-3 rule of enums whose variants carry payloads.
    [[nodiscard]] bool read(Cursor& cursor, std::uint64_t count, unsigned variants,
                            bool with_payloads);
    [[nodiscard]] std::uint8_t take() noexcept { return values_[next_++]; }
    [[nodiscard]] std::span<const std::uint8_t> values() const noexcept { return values_; }

private:
    std::vector<std::uint8_t> values_;
    std::size_t next_ = 0;
};

// --- Reader selection by value type ---

template <class T>
struct ReaderOf;
/// The column reader of a value type.
template <class T>
using ColumnReader = typename ReaderOf<T>::type;

template <class T>
class RecordReader;
template <class T>
class ListReader;
template <class T, std::size_t N>
class ArrayReader;
template <class T>
class OptionalReader;
template <class... Ts>
class VariantReader;
template <class E>
class EnumReader;
template <class T>
class MapReader;

template <class T>
struct ReaderOf {
    using type = RecordReader<T>;
};
template <>
struct ReaderOf<std::uint8_t> {
    using type = ByteColumn;
};
template <>
struct ReaderOf<std::uint16_t> {
    using type = IntColumn<std::uint16_t>;
};
template <>
struct ReaderOf<std::uint32_t> {
    using type = IntColumn<std::uint32_t>;
};
template <>
struct ReaderOf<std::uint64_t> {
    using type = IntColumn<std::uint64_t>;
};
template <>
struct ReaderOf<float> {
    using type = FloatColumn;
};
template <>
struct ReaderOf<bool> {
    using type = BoolColumn;
};
template <>
struct ReaderOf<std::string> {
    using type = TextColumn;
};
template <class T>
struct ReaderOf<std::vector<T>> {
    using type = ListReader<T>;
};
template <class T, std::size_t N>
struct ReaderOf<std::array<T, N>> {
    using type = ArrayReader<T, N>;
};
template <class T>
struct ReaderOf<std::optional<T>> {
    using type = OptionalReader<T>;
};
template <class... Ts>
struct ReaderOf<std::variant<Ts...>> {
    using type = VariantReader<Ts...>;
};
template <class E>
requires std::is_enum_v<E>
struct ReaderOf<E> {
    using type = EnumReader<E>;
};
template <class T>
struct ReaderOf<std::map<std::string, T>> {
    using type = MapReader<T>;
};

/// Type of the member a member pointer names.
template <class P>
struct MemberType;
template <class C, class M>
struct MemberType<M C::*> {
    using type = M;
};

template <class Fields>
struct ReaderTuple;
template <class... Ps>
struct ReaderTuple<std::tuple<Ps...>> {
    using type = std::tuple<ColumnReader<typename MemberType<Ps>::type>...>;
};

// --- Composite readers ---

/// A record: each field's columns in declaration order.
template <class T>
class RecordReader {
public:
    [[nodiscard]] bool read(Cursor& cursor, std::uint64_t count) {
        return std::apply([&](auto&... field) { return (field.read(cursor, count) && ...); },
                          fields_);
    }
    [[nodiscard]] T take() {
        T value{};
        take_fields(value, std::make_index_sequence<std::tuple_size_v<Fields>>{});
        return value;
    }

private:
    static constexpr auto fields = wire_fields(std::type_identity<T>{});
    using Fields = std::remove_cvref_t<decltype(fields)>;

    template <std::size_t... I>
    void take_fields(T& value, std::index_sequence<I...>) {
        ((value.*std::get<I>(fields) = std::get<I>(fields_).take()), ...);
    }

    typename ReaderTuple<Fields>::type fields_;
};

/// A list: a length column, then the element columns for the sum of the lengths.
template <class T>
class ListReader {
public:
    [[nodiscard]] bool read(Cursor& cursor, std::uint64_t count) {
        return lengths_.read(cursor, count) && elements_.read(cursor, lengths_.total());
    }
    [[nodiscard]] std::vector<T> take() {
        const auto length = static_cast<std::size_t>(lengths_.take());
        std::vector<T> values;
        values.reserve(length);
        for (std::size_t i = 0; i < length; ++i) {
            values.push_back(elements_.take());
        }
        return values;
    }

private:
    LengthColumn lengths_;
    ColumnReader<T> elements_;
};

/// A fixed array: one element column of N values a value.
template <class T, std::size_t N>
class ArrayReader {
public:
    [[nodiscard]] bool read(Cursor& cursor, std::uint64_t count) {
        if (N != 0 && count > UINT64_MAX / N) {
            return false;
        }
        return elements_.read(cursor, count * N);
    }
    [[nodiscard]] std::array<T, N> take() {
        std::array<T, N> values{};
        for (T& value : values) {
            value = elements_.take();
        }
        return values;
    }

private:
    ColumnReader<T> elements_;
};

/// An optional: presence bits, then the columns of the present values only.
template <class T>
class OptionalReader {
public:
    [[nodiscard]] bool read(Cursor& cursor, std::uint64_t count) {
        if (!present_.read(cursor, count, 2, true)) {
            return false;
        }
        std::uint64_t present = 0;
        for (const std::uint8_t bit : present_.values()) {
            present += bit;
        }
        return inner_.read(cursor, present);
    }
    [[nodiscard]] std::optional<T> take() {
        if (present_.take() == 0) {
            return std::nullopt;
        }
        return inner_.take();
    }

private:
    VariantColumn present_;
    ColumnReader<T> inner_;
};

/// An enum with payloads: the variant column, then each variant's payload columns in order.
template <class... Ts>
class VariantReader {
public:
    [[nodiscard]] bool read(Cursor& cursor, std::uint64_t count) {
        if (!indices_.read(cursor, count, sizeof...(Ts), true)) {
            return false;
        }
        std::array<std::uint64_t, sizeof...(Ts)> counts{};
        for (const std::uint8_t index : indices_.values()) {
            ++counts[index];
        }
        return read_payloads(cursor, counts, std::index_sequence_for<Ts...>{});
    }
    [[nodiscard]] std::variant<Ts...> take() {
        std::variant<Ts...> value;
        take_payload(indices_.take(), value, std::index_sequence_for<Ts...>{});
        return value;
    }

private:
    template <std::size_t... I>
    bool read_payloads(Cursor& cursor, const std::array<std::uint64_t, sizeof...(Ts)>& counts,
                       std::index_sequence<I...>) {
        return (std::get<I>(payloads_).read(cursor, counts[I]) && ...);
    }
    template <std::size_t... I>
    void take_payload(std::uint8_t index, std::variant<Ts...>& value, std::index_sequence<I...>) {
        ((index == I ? (value.template emplace<I>(std::get<I>(payloads_).take()), 0) : 0), ...);
    }

    VariantColumn indices_;
    std::tuple<ColumnReader<Ts>...> payloads_;
};

/// An enum without payloads: only its variant column.
template <class E>
class EnumReader {
public:
    [[nodiscard]] bool read(Cursor& cursor, std::uint64_t count) {
        return indices_.read(cursor, count, static_cast<unsigned>(wire_variant_count(E{})), false);
    }
    [[nodiscard]] E take() noexcept { return static_cast<E>(indices_.take()); }

private:
    VariantColumn indices_;
};

/// A map from text: entry counts, the keys, then the values. A repeated key keeps the later entry.
template <class T>
class MapReader {
public:
    [[nodiscard]] bool read(Cursor& cursor, std::uint64_t count) {
        return lengths_.read(cursor, count) && keys_.read(cursor, lengths_.total()) &&
               values_.read(cursor, lengths_.total());
    }
    [[nodiscard]] std::map<std::string, T> take() {
        const auto length = static_cast<std::size_t>(lengths_.take());
        std::vector<std::string> keys;
        keys.reserve(length);
        for (std::size_t i = 0; i < length; ++i) {
            keys.push_back(keys_.take());
        }
        std::map<std::string, T> map;
        for (std::string& key : keys) {
            map.insert_or_assign(std::move(key), values_.take());
        }
        return map;
    }

private:
    LengthColumn lengths_;
    TextColumn keys_;
    ColumnReader<T> values_;
};

// --- Integer column definition ---

template <class U>
bool IntColumn<U>::read(Cursor& cursor, std::uint64_t count) {
    const bool headerless = count == 0 || (sizeof(U) == 2 && count == 1);
    if (headerless) {
        return cursor.take(count * sizeof(U), view_);
    }
    const std::uint8_t* header = nullptr;
    if (!cursor.take(1, header)) {
        return false;
    }
    const unsigned level = (header[0] + 1U) / 2U;
    if (level > max_level) {
        return false;
    }
    U minimum = 0;
    if ((header[0] & 1U) != 0) {
        const std::uint8_t* at = nullptr;
        if (!cursor.take(sizeof(U), at)) {
            return false;
        }
        minimum = load_le<U>(at);
    }
    const std::size_t stored = sizeof(U) >> level;
    if (stored == sizeof(U)) {
        // NOTE: level 0 never carries a minimum, so a full-width column stays a view.
        return count <= cursor.remaining() / sizeof(U) && cursor.take(count * sizeof(U), view_);
    }
    if (stored == 1) {
        ByteColumn bytes;
        if (!bytes.read(cursor, count)) {
            return false;
        }
        owned_.resize(static_cast<std::size_t>(count));
        const std::span<const std::uint8_t> values = bytes.values();
        for (std::size_t i = 0; i < owned_.size(); ++i) {
            owned_[i] = static_cast<U>(values[i] + minimum);
        }
        return true;
    }
    const std::uint8_t* at = nullptr;
    if (count > cursor.remaining() / stored || !cursor.take(count * stored, at)) {
        return false;
    }
    owned_.resize(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < owned_.size(); ++i) {
        U value = 0;
        if (stored == 2) {
            value = load_le<std::uint16_t>(at + 2 * i);
        } else {
            value = static_cast<U>(load_le<std::uint32_t>(at + 4 * i));
        }
        owned_[i] = static_cast<U>(value + minimum);
    }
    return true;
}

}  // namespace vornhall::wc3::binary

namespace vornhall::wc3 {

/// Reads one value of record type `T` from a payload that it must use to the last byte.
template <class T>
[[nodiscard]] std::expected<T, PayloadError> decode_payload(std::span<const std::uint8_t> payload) {
    // NOTE: the reader tree of a large record is big; keep it off the stack.
    auto reader = std::make_unique<binary::ColumnReader<T>>();
    binary::Cursor cursor(payload);
    if (!reader->read(cursor, 1) || cursor.remaining() != 0) {
        return std::unexpected(PayloadError{});
    }
    return reader->take();
}

}  // namespace vornhall::wc3
