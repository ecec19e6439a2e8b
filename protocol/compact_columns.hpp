// Column level of the compact binary encoding: how one column of leaf values is packed into
// bytes (the packings themselves are engine/core/compact_packing.hpp, shared with the model
// files) and how a packed column is checked and read back. Used by the type walk in
// compact_walk.hpp; nothing outside the protocol library should need this header.

#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/compact_packing.hpp"

namespace vornhall::protocol::detail {

/// A growable run of gathered values. Growing leaves the new room uninitialised (every slot is
/// written before it is read), and the room stays when the lane is cleared.
template <class T>
class Lane {
public:
    /// The values appended since the last `clear`.
    [[nodiscard]] std::span<const T> view() const noexcept {
        return {data_.get(), static_cast<std::size_t>(at_ - data_.get())};
    }
    void clear() noexcept { at_ = data_.get(); }

    /// Appends one value, growing when full.
    [[gnu::always_inline]] void push(T value) {
        if (at_ == end_) [[unlikely]] {
            grow(1);
        }
        *at_++ = value;
    }
    /// Makes room for `count` more values, so that as many `append`s need no check.
    [[gnu::always_inline]] void make_room(std::size_t count) {
        if (static_cast<std::size_t>(end_ - at_) < count) [[unlikely]] {
            grow(count);
        }
    }
    /// The first free slot after making room for `count` more values; the caller writes up to
    /// `count` values from there and hands the slot after the last one to `appended_up_to`.
    [[nodiscard, gnu::always_inline]] T* room(std::size_t count) {
        make_room(count);
        return at_;
    }
    /// Takes the values written from `room` up to `end`.
    [[gnu::always_inline]] void appended_up_to(T* end) noexcept { at_ = end; }
    /// The next `count` slots, appended now and written in place by the caller.
    [[nodiscard, gnu::always_inline]] T* extend(std::size_t count) {
        make_room(count);
        T* first = at_;
        at_ += count;
        return first;
    }

private:
    [[gnu::noinline]] void grow(std::size_t count);

    std::unique_ptr<T[]> data_;
    T* at_ = nullptr;   ///< the next free slot
    T* end_ = nullptr;  ///< the end of the room
};

template <class T>
void Lane<T>::grow(std::size_t count) {
    const auto size = static_cast<std::size_t>(at_ - data_.get());
    const auto room = static_cast<std::size_t>(end_ - data_.get());
    const std::size_t capacity = std::max({2 * room, size + count, std::size_t{64}});
    std::unique_ptr<T[]> grown = std::make_unique_for_overwrite<T[]>(capacity);
    if (size != 0) {
        std::memcpy(grown.get(), data_.get(), size * sizeof(T));
    }
    data_ = std::move(grown);
    at_ = data_.get() + size;
    end_ = data_.get() + capacity;
}

/// Values gathered for one leaf position while a value is being encoded.
struct Column {
    Lane<std::uint64_t> values;  ///< integers (as bit patterns), float bits, lengths
    Lane<std::uint8_t> bytes;    ///< 8-bit integers, flags, tags, text bytes
};

// The byte packings and the byte, integer and lengths columns are the shared compact layout.
using compact::digit_table;
using compact::group_size;
using compact::pack_bytes;
using compact::packed_size;
using compact::packing_for;
using compact::write_byte_column;
using compact::write_int_column;
using compact::write_lengths_column;

// --- Writing ---

/// Tags of a union with `variants` variants (flags are a two-variant union), fixed packing.
void write_tag_column(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> tags,
                      std::size_t variants);

/// Floats given as their IEEE-754 bit patterns: all low three bytes, then all high bytes.
void write_float_column(std::vector<std::uint8_t>& out, std::span<const std::uint64_t> bits);

// --- Reading ---

/// The not yet consumed rest of the input.
struct Reader {
    const std::uint8_t* at = nullptr;
    const std::uint8_t* end = nullptr;

    [[nodiscard]] std::size_t remaining() const noexcept {
        return static_cast<std::size_t>(end - at);
    }
};

/// Reads the values of one checked integer, byte, tag or flag column in order.
struct PackedCursor {
    const std::uint8_t* data = nullptr;  ///< the byte (or value) read next
    std::uint64_t int_min = 0;  ///< minimum of the integer offset form, added modulo the width
    std::uint8_t byte_min = 0;  ///< minimum of the byte offset form, added modulo 256
    std::uint8_t width = 1;     ///< 1 (byte packing) or 2, 4, 8 (little-endian values)
    std::uint8_t packing = 0;   ///< byte packing number 0 to 5
    std::uint8_t group = 1;     ///< values per byte of the packing
    std::uint8_t slot = 0;      ///< position of the next value inside its byte

    /// The next packed digit, without any minimum.
    [[nodiscard, gnu::always_inline]] std::uint8_t next_digit() noexcept {
        const std::uint8_t digit = digit_table.digits[packing][*data][slot];
        if (++slot == group) {
            slot = 0;
            ++data;
        }
        return digit;
    }

    /// The next value with both minimums added; callers truncate it to their width.
    [[nodiscard, gnu::always_inline]] std::uint64_t next() noexcept {
        if (width == 1) {
            return static_cast<std::uint8_t>(next_digit() + byte_min) + int_min;
        }
        std::uint64_t value = 0;
        if constexpr (std::endian::native == std::endian::little) {
            // NOTE: one unaligned load per value; the scan checked that all `width` bytes exist.
            if (width == 2) {
                std::uint16_t word = 0;
                std::memcpy(&word, data, 2);
                value = word;
            } else if (width == 4) {
                std::uint32_t word = 0;
                std::memcpy(&word, data, 4);
                value = word;
            } else {
                std::memcpy(&value, data, 8);
            }
        } else {
            for (unsigned i = 0; i < width; ++i) {
                value |= std::uint64_t{data[i]} << (8 * i);
            }
        }
        data += width;
        return value + int_min;
    }
};

/// Everything a decoder needs to read one leaf position back.
struct Cursor {
    PackedCursor packed;           ///< the column itself, or a lengths column's small part
    PackedCursor large;            ///< a lengths column's large part
    const std::uint8_t* raw = nullptr;  ///< float and text bytes
    std::uint64_t count = 0;       ///< entries of a float column
    std::uint64_t index = 0;       ///< next float entry

    /// The next entry of a lengths column.
    [[nodiscard, gnu::always_inline]] std::uint64_t next_length() noexcept {
        const std::uint64_t small = packed.next();
        return small == 255 ? large.next() : small;
    }
    /// The next float's bit pattern.
    [[nodiscard]] std::uint32_t next_float_bits() noexcept;
};

/// Checks a byte column of `count` values and points `cursor` at it.
[[nodiscard]] bool scan_byte_column(Reader& reader, std::uint64_t count, PackedCursor& cursor);

/// Checks an integer column of `count` values of `width` bytes.
[[nodiscard]] bool scan_int_column(Reader& reader, std::uint64_t count, unsigned width,
                                   PackedCursor& cursor);

/// Checks a tag column; `counts` (one slot per variant, zeroed by the caller) or nullptr
/// receives how many tags name each variant. A tag not below `variants` fails.
[[nodiscard]] bool scan_tag_column(Reader& reader, std::uint64_t count, std::size_t variants,
                                   PackedCursor& cursor, std::uint64_t* counts);

/// Checks a float column of `count` values.
[[nodiscard]] bool scan_float_column(Reader& reader, std::uint64_t count, Cursor& cursor);

/// Checks a lengths column of `count` entries and gives the total of the lengths.
[[nodiscard]] bool scan_lengths_column(Reader& reader, std::uint64_t count, Cursor& cursor,
                                       std::uint64_t& total);

/// Checks the bytes of `count` texts whose lengths `lengths` reads (a copy is taken),
/// `total` bytes in all: each text must be valid UTF-8 on its own.
[[nodiscard]] bool scan_text_bytes(Reader& reader, std::uint64_t count, Cursor lengths,
                                   std::uint64_t total, Cursor& cursor);

}  // namespace vornhall::protocol::detail
