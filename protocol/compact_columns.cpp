/*
 * Writes tag and float columns, and checks columns of every kind before their values are read. A
 * scan function tests a column against the bytes left in the reader, moves the reader past it and
 * leaves a cursor pointing into the input, so the input must outlive the cursor. The cursor's
 * later reads do no checks of their own and rely on a scan that returned true. Columns carry no
 * count, so the caller supplies it and must scan them in the order they were written. An empty
 * column takes no bytes.
 */
#include "protocol/compact_columns.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

#include "engine/core/unicode.hpp"

namespace vornhall::protocol::detail {
namespace {

/// The largest total a lengths column may declare.
constexpr std::uint64_t max_lengths_total = (std::uint64_t{1} << 51) - 2;

// Builds the value byte by byte, so neither host byte order nor alignment matters: 34 12 gives
// 0x1234. The caller must already have checked that `width` bytes, at most 8, are there.
[[nodiscard]] std::uint64_t read_le(const std::uint8_t* at, unsigned width) noexcept {
    std::uint64_t value = 0;
    for (unsigned i = 0; i < width; ++i) {
        value |= std::uint64_t{at[i]} << (8 * i);
    }
    return value;
}

// Counts trailing zeros, so the result is the logarithm only for powers of two: 8 gives 3.
[[nodiscard]] constexpr unsigned log2_of(unsigned value) noexcept {
    return static_cast<unsigned>(std::countr_zero(value));
}

// Checks the size before moving, so the reader never passes its end; on failure both `reader` and
// `data` are unchanged.
[[nodiscard]] bool take(Reader& reader, std::uint64_t size, const std::uint8_t*& data) noexcept {
    if (size > reader.remaining()) {
        return false;
    }
    data = reader.at;
    reader.at += size;
    return true;
}

}  // namespace

// --- Writing ---

void write_tag_column(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> tags,
                      std::size_t variants) {
    // The column has no header naming its packing, so this choice must stay the same as the one in
    // scan_tag_column.
    const unsigned packing = variants > 256 ? 0 : packing_for(static_cast<unsigned>(variants - 1));
    pack_bytes(out, tags, packing, 0);
}

// Puts the low three bytes of each value first and all the top bytes after them. 1.0f, 0x3F800000,
// gives 00 00 80 in the first part and 3F in the second.
void write_float_column(std::vector<std::uint8_t>& out, std::span<const std::uint64_t> bits) {
    for (const std::uint64_t value : bits) {
        out.push_back(static_cast<std::uint8_t>(value));
        out.push_back(static_cast<std::uint8_t>(value >> 8));
        out.push_back(static_cast<std::uint8_t>(value >> 16));
    }
    for (const std::uint64_t value : bits) {
        out.push_back(static_cast<std::uint8_t>(value >> 24));
    }
}

// --- Reading ---

std::uint32_t Cursor::next_float_bits() noexcept {
    const std::uint64_t at = index++;
    const std::uint8_t* low = raw + 3 * at;
    // The top bytes start after `count` triples: with 4 values, value 1 has its low bytes at 3 to
    // 5 and its top byte at 13.
    const std::uint32_t high = raw[3 * count + at];
    return static_cast<std::uint32_t>(low[0]) | static_cast<std::uint32_t>(low[1]) << 8 |
           static_cast<std::uint32_t>(low[2]) << 16 | high << 24;
}

bool scan_byte_column(Reader& reader, std::uint64_t count, PackedCursor& cursor) {
    cursor = PackedCursor{};
    if (count == 0) {
        return true;
    }
    // One or two values are stored raw, without a header.
    if (count <= 2) {
        return take(reader, count, cursor.data);
    }
    if (reader.remaining() == 0) {
        return false;
    }
    const std::uint8_t header = *reader.at++;
    if (header > 10) {
        return false;
    }
    // An odd header means a minimum byte follows: 7 is packing 4 with a minimum, 8 is packing 4
    // without one. The limit of 10 keeps the packing at 5 or below, within what `group_size` is
    // indexed by here.
    if (header % 2 == 1) {
        if (reader.remaining() == 0) {
            return false;
        }
        cursor.byte_min = *reader.at++;
        cursor.packing = static_cast<std::uint8_t>((header + 1) / 2);
    } else {
        cursor.packing = static_cast<std::uint8_t>(header / 2);
    }
    cursor.group = group_size[cursor.packing];
    return take(reader, packed_size(count, cursor.packing), cursor.data);
}

bool scan_int_column(Reader& reader, std::uint64_t count, unsigned width, PackedCursor& cursor) {
    cursor = PackedCursor{};
    if (count == 0) {
        return true;
    }
    // A single 16-bit value is stored raw, without a header.
    if (width == 2 && count == 1) {
        cursor.width = 2;
        return take(reader, 2, cursor.data);
    }
    if (reader.remaining() == 0) {
        return false;
    }
    const std::uint8_t header = *reader.at++;
    // The header says how often the width is halved, with odd values adding a full-width minimum.
    // For width 8 the limit is 6, and header 3 means an 8-byte minimum and values 2 bytes wide.
    if (header > 2 * log2_of(width)) {
        return false;
    }
    std::uint64_t minimum = 0;
    unsigned halvings = header / 2;
    if (header % 2 == 1) {
        halvings = (header + 1u) / 2;
        const std::uint8_t* at = nullptr;
        if (!take(reader, width, at)) {
            return false;
        }
        minimum = read_le(at, width);
    }
    const unsigned value_width = width >> halvings;
    if (value_width == 1) {
        if (!scan_byte_column(reader, count, cursor)) {
            return false;
        }
        // Set only after the nested scan, which resets the cursor. That byte column may bring its
        // own `byte_min` as well.
        cursor.int_min = minimum;
        return true;
    }
    cursor.width = static_cast<std::uint8_t>(value_width);
    cursor.int_min = minimum;
    // Dividing avoids the overflow that count * value_width could have with a huge count.
    if (count > reader.remaining() / value_width) {
        return false;
    }
    return take(reader, count * value_width, cursor.data);
}

// NOTE: a table, as the portable build has no population-count instruction and would call
// out for every byte.
constexpr auto bits_set = [] {
    std::array<std::uint8_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        table[byte] = static_cast<std::uint8_t>(std::popcount(byte));
    }
    return table;
}();

// Adds to `counts` without clearing it, so the caller provides one initialised entry per variant,
// or null to skip counting. After a failure the entries may be partly raised.
bool scan_tag_column(Reader& reader, std::uint64_t count, std::size_t variants,
                     PackedCursor& cursor, std::uint64_t* counts) {
    cursor = PackedCursor{};
    if (count == 0) {
        return true;
    }
    cursor.packing = static_cast<std::uint8_t>(
        variants > 256 ? 0 : packing_for(static_cast<unsigned>(variants - 1)));
    cursor.group = group_size[cursor.packing];
    if (!take(reader, packed_size(count, cursor.packing), cursor.data)) {
        return false;
    }
    if (variants == 2 && cursor.packing == 5) {
        // NOTE: flags and two-variant unions, the most common columns: every bit is a valid
        // tag, so only the set bits among the `count` real digits need counting.
        if (counts != nullptr) {
            const std::uint64_t whole = count / 8;
            std::uint64_t ones = 0;
            for (std::uint64_t i = 0; i < whole; ++i) {
                ones += bits_set[cursor.data[i]];
            }
            if (const std::uint64_t rest = count % 8; rest != 0) {
                // Keeps the low digits of the last byte: with 11 tags, one whole byte is counted
                // and the mask 0b111 covers the other three.
                const auto mask = static_cast<std::uint8_t>((1u << rest) - 1);
                ones += bits_set[cursor.data[whole] & mask];
            }
            counts[1] += ones;
            counts[0] += count - ones;
        }
        return true;
    }
    // NOTE: a digit that the packing can express but the union doesn't have is refused here,
    // so the value builder never meets a tag out of range.
    PackedCursor check = cursor;
    // Walks a copy, so the returned cursor still stands at the first tag.
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint8_t tag = check.next_digit();
        if (tag >= variants) {
            return false;
        }
        if (counts != nullptr) {
            ++counts[tag];
        }
    }
    // NOTE: the filler digits of a last, partial byte are written as 0; a byte whose filler
    // unpacks to a tag the union lacks is refused like any other out-of-range tag.
    const std::uint64_t group = group_size[cursor.packing];
    for (std::uint64_t i = count; i % group != 0; ++i) {
        if (check.next_digit() >= variants) {
            return false;
        }
    }
    return true;
}

bool scan_float_column(Reader& reader, std::uint64_t count, Cursor& cursor) {
    cursor = Cursor{};
    if (count == 0) {
        return true;
    }
    if (count > reader.remaining() / 4) {
        return false;
    }
    // next_float_bits needs the count to find the top bytes.
    cursor.count = count;
    return take(reader, 4 * count, cursor.raw);
}

// Each length has one byte, where 255 means that the real length is in the 8-byte integer column
// that follows. Lengths 3, 255 and 300 are stored as 3, 255, 255 and then 255, 300, with a total
// of 558.
bool scan_lengths_column(Reader& reader, std::uint64_t count, Cursor& cursor,
                         std::uint64_t& total) {
    cursor = Cursor{};
    total = 0;
    if (count == 0) {
        return true;
    }
    if (!scan_byte_column(reader, count, cursor.packed)) {
        return false;
    }
    PackedCursor small = cursor.packed;
    std::uint64_t large_count = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        const auto length = static_cast<std::uint8_t>(small.next());
        if (length == 255) {
            ++large_count;
        } else {
            total += length;
        }
    }
    if (!scan_int_column(reader, large_count, 8, cursor.large)) {
        return false;
    }
    PackedCursor large = cursor.large;
    for (std::uint64_t i = 0; i < large_count; ++i) {
        const std::uint64_t length = large.next();
        // Compares with the room left, since adding a length near the 64-bit limit first could
        // wrap the sum.
        if (length > max_lengths_total - total) {
            return false;
        }
        total += length;
    }
    // When no length is large the loop above does not run, and this is the only test of the limit.
    return total <= max_lengths_total;
}

// `total` must be the sum that scan_lengths_column gave for these lengths, as the loop moves
// through the bytes without checking again. `lengths` is taken by value, so the caller's cursor
// stays at the first length.
bool scan_text_bytes(Reader& reader, std::uint64_t count, Cursor lengths, std::uint64_t total,
                     Cursor& cursor) {
    cursor = Cursor{};
    if (!take(reader, total, cursor.raw)) {
        return false;
    }
    const std::uint8_t* at = cursor.raw;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t length = lengths.next_length();
        // Each text is checked by itself: C3 A9 split over two texts of length 1 is refused,
        // although the joined bytes are valid UTF-8.
        if (!is_valid_utf8(std::span(at, static_cast<std::size_t>(length)))) {
            return false;
        }
        at += length;
    }
    return true;
}

}  // namespace vornhall::protocol::detail
