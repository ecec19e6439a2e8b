#include "protocol/compact_columns.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

namespace vornhall::protocol::detail {
namespace {

/// Values per byte and radix of each byte packing number.
constexpr std::array<std::uint8_t, 6> group_size = {1, 2, 3, 4, 5, 8};
constexpr std::array<std::uint16_t, 6> radix = {256, 16, 6, 4, 3, 2};

/// The largest total a lengths column may declare.
constexpr std::uint64_t max_lengths_total = (std::uint64_t{1} << 51) - 2;

/// The tightest packing that holds every value up to `largest`.
[[nodiscard]] constexpr unsigned packing_for(unsigned largest) noexcept {
    if (largest <= 1) {
        return 5;
    }
    if (largest == 2) {
        return 4;
    }
    if (largest == 3) {
        return 3;
    }
    if (largest <= 5) {
        return 2;
    }
    if (largest <= 15) {
        return 1;
    }
    return 0;
}

[[nodiscard]] constexpr std::uint64_t packed_size(std::uint64_t count, unsigned packing) noexcept {
    const std::uint64_t group = group_size[packing];
    return count / group + (count % group != 0 ? 1 : 0);
}

/// Appends `values` (each already below the packing's radix), `group_size` to a byte.
void pack_bytes(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> values,
                unsigned packing, std::uint8_t subtract) {
    const std::size_t start = out.size();
    out.resize(start + packed_size(values.size(), packing));
    std::uint8_t* at = out.data() + start;
    if (packing == 0) {
        for (const std::uint8_t value : values) {
            *at++ = static_cast<std::uint8_t>(value - subtract);
        }
        return;
    }
    const std::size_t group = group_size[packing];
    const unsigned base = radix[packing];
    for (std::size_t first = 0; first < values.size(); first += group) {
        const std::size_t stop = std::min(values.size(), first + group);
        unsigned byte = 0;
        unsigned scale = 1;
        for (std::size_t i = first; i < stop; ++i) {
            byte += static_cast<std::uint8_t>(values[i] - subtract) * scale;
            scale *= base;
        }
        *at++ = static_cast<std::uint8_t>(byte);
    }
}

void append_le(std::vector<std::uint8_t>& out, std::uint64_t value, unsigned width) {
    for (unsigned i = 0; i < width; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

[[nodiscard]] std::uint64_t read_le(const std::uint8_t* at, unsigned width) noexcept {
    std::uint64_t value = 0;
    for (unsigned i = 0; i < width; ++i) {
        value |= std::uint64_t{at[i]} << (8 * i);
    }
    return value;
}

[[nodiscard]] constexpr std::uint64_t width_mask(unsigned width) noexcept {
    return width >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * width)) - 1;
}

/// The narrowest of 1, 2, 4 and 8 bytes, at most `width`, that holds `value`.
[[nodiscard]] constexpr unsigned width_for(std::uint64_t value, unsigned width) noexcept {
    unsigned chosen = 1;
    while (chosen < width && value > width_mask(chosen)) {
        chosen *= 2;
    }
    return chosen;
}

[[nodiscard]] constexpr std::int64_t sign_extend(std::uint64_t pattern, unsigned width) noexcept {
    const unsigned shift = 64 - 8 * width;
    return static_cast<std::int64_t>(pattern << shift) >> shift;
}

[[nodiscard]] constexpr unsigned log2_of(unsigned value) noexcept {
    return static_cast<unsigned>(std::countr_zero(value));
}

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

void write_byte_column(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> values,
                       bool is_signed) {
    if (values.size() <= 2) {
        out.insert(out.end(), values.begin(), values.end());
        return;
    }
    int low = 0;
    int high = 0;
    if (is_signed) {
        const auto [min_it, max_it] = std::minmax_element(
            values.begin(), values.end(), [](std::uint8_t a, std::uint8_t b) {
                return static_cast<std::int8_t>(a) < static_cast<std::int8_t>(b);
            });
        low = static_cast<std::int8_t>(*min_it);
        high = static_cast<std::int8_t>(*max_it);
    } else {
        const auto [min_it, max_it] = std::minmax_element(values.begin(), values.end());
        low = *min_it;
        high = *max_it;
    }
    const unsigned plain = low < 0 ? 0 : packing_for(static_cast<unsigned>(high));
    const unsigned offset = packing_for(static_cast<unsigned>((high - low) & 0xFF));
    if (values.size() >= 6 && offset > plain) {
        out.push_back(static_cast<std::uint8_t>(2 * offset - 1));
        out.push_back(static_cast<std::uint8_t>(low));
        pack_bytes(out, values, offset, static_cast<std::uint8_t>(low));
    } else {
        out.push_back(static_cast<std::uint8_t>(2 * plain));
        pack_bytes(out, values, plain, 0);
    }
}

void write_int_column(std::vector<std::uint8_t>& out, std::span<const std::uint64_t> values,
                      unsigned width, bool is_signed) {
    if (values.empty()) {
        return;
    }
    if (width == 2 && values.size() == 1) {
        append_le(out, values[0], 2);
        return;
    }
    std::uint64_t largest = 0;
    std::uint64_t low = values[0];
    std::uint64_t range = 0;
    if (is_signed) {
        std::int64_t min_value = sign_extend(values[0], width);
        std::int64_t max_value = min_value;
        for (const std::uint64_t value : values) {
            largest = std::max(largest, value);
            const std::int64_t signed_value = sign_extend(value, width);
            min_value = std::min(min_value, signed_value);
            max_value = std::max(max_value, signed_value);
        }
        low = static_cast<std::uint64_t>(min_value) & width_mask(width);
        range = static_cast<std::uint64_t>(max_value) - static_cast<std::uint64_t>(min_value);
    } else {
        std::uint64_t smallest = values[0];
        for (const std::uint64_t value : values) {
            largest = std::max(largest, value);
            smallest = std::min(smallest, value);
        }
        low = smallest;
        range = largest - smallest;
    }
    const unsigned plain_width = width_for(largest, width);
    const unsigned offset_width = width_for(range, width);
    const bool use_offset = values.size() >= 6 && offset_width < plain_width;
    const unsigned value_width = use_offset ? offset_width : plain_width;
    const unsigned halvings = log2_of(width / value_width);
    const std::uint64_t subtract = use_offset ? low : 0;
    if (use_offset) {
        out.push_back(static_cast<std::uint8_t>(2 * halvings - 1));
        append_le(out, low, width);
    } else {
        out.push_back(static_cast<std::uint8_t>(2 * halvings));
    }
    if (value_width == 1) {
        // NOTE: one-byte values go through byte packing, with its own raw rule and header.
        thread_local std::vector<std::uint8_t> narrowed;
        narrowed.clear();
        for (const std::uint64_t value : values) {
            narrowed.push_back(static_cast<std::uint8_t>(value - subtract));
        }
        write_byte_column(out, narrowed, false);
        return;
    }
    const std::size_t start = out.size();
    out.resize(start + values.size() * value_width);
    std::uint8_t* at = out.data() + start;
    for (const std::uint64_t value : values) {
        const std::uint64_t stored = value - subtract;
        for (unsigned i = 0; i < value_width; ++i) {
            *at++ = static_cast<std::uint8_t>(stored >> (8 * i));
        }
    }
}

void write_tag_column(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> tags,
                      std::size_t variants) {
    const unsigned packing = variants > 256 ? 0 : packing_for(static_cast<unsigned>(variants - 1));
    pack_bytes(out, tags, packing, 0);
}

void write_float_column(std::vector<std::uint8_t>& out, std::span<const std::uint64_t> bits) {
    for (const std::uint64_t value : bits) {
        append_le(out, value, 3);
    }
    for (const std::uint64_t value : bits) {
        out.push_back(static_cast<std::uint8_t>(value >> 24));
    }
}

void write_lengths_column(std::vector<std::uint8_t>& out, std::span<const std::uint64_t> lengths) {
    // NOTE: scratch buffers are reused so that encoding allocates nothing once warmed up.
    thread_local std::vector<std::uint8_t> small;
    thread_local std::vector<std::uint64_t> large;
    small.clear();
    large.clear();
    for (const std::uint64_t length : lengths) {
        if (length >= 255) {
            small.push_back(255);
            large.push_back(length);
        } else {
            small.push_back(static_cast<std::uint8_t>(length));
        }
    }
    write_byte_column(out, small, false);
    write_int_column(out, large, 8, false);
}

// --- Reading ---

std::uint64_t Cursor::next_length() noexcept {
    const std::uint64_t small = packed.next();
    return small == 255 ? large.next() : small;
}

std::uint32_t Cursor::next_float_bits() noexcept {
    const std::uint64_t at = index++;
    const std::uint8_t* low = raw + 3 * at;
    const std::uint32_t high = raw[3 * count + at];
    return static_cast<std::uint32_t>(low[0]) | static_cast<std::uint32_t>(low[1]) << 8 |
           static_cast<std::uint32_t>(low[2]) << 16 | high << 24;
}

bool scan_byte_column(Reader& reader, std::uint64_t count, PackedCursor& cursor) {
    cursor = PackedCursor{};
    if (count == 0) {
        return true;
    }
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
    if (width == 2 && count == 1) {
        cursor.width = 2;
        return take(reader, 2, cursor.data);
    }
    if (reader.remaining() == 0) {
        return false;
    }
    const std::uint8_t header = *reader.at++;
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
        cursor.int_min = minimum;
        return true;
    }
    cursor.width = static_cast<std::uint8_t>(value_width);
    cursor.int_min = minimum;
    if (count > reader.remaining() / value_width) {
        return false;
    }
    return take(reader, count * value_width, cursor.data);
}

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
    // NOTE: a digit that the packing can express but the union doesn't have is refused here,
    // so the value builder never meets a tag out of range.
    PackedCursor check = cursor;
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
    cursor.count = count;
    return take(reader, 4 * count, cursor.raw);
}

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
        if (length > max_lengths_total - total) {
            return false;
        }
        total += length;
    }
    return total <= max_lengths_total;
}

bool scan_text_bytes(Reader& reader, std::uint64_t count, Cursor lengths, std::uint64_t total,
                     Cursor& cursor) {
    cursor = Cursor{};
    if (!take(reader, total, cursor.raw)) {
        return false;
    }
    const std::uint8_t* at = cursor.raw;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t length = lengths.next_length();
        if (!is_valid_utf8({at, static_cast<std::size_t>(length)})) {
            return false;
        }
        at += length;
    }
    return true;
}

bool is_valid_utf8(std::span<const std::uint8_t> bytes) noexcept {
    std::size_t i = 0;
    const std::size_t size = bytes.size();
    while (i < size) {
        const std::uint8_t lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t extra = 0;
        std::uint8_t low = 0x80;
        std::uint8_t high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (size - i <= extra) {
            return false;
        }
        if (bytes[i + 1] < low || bytes[i + 1] > high) {
            return false;
        }
        for (std::size_t k = 2; k <= extra; ++k) {
            if (bytes[i + k] < 0x80 || bytes[i + k] > 0xBF) {
                return false;
            }
        }
        i += extra + 1;
    }
    return true;
}

}  // namespace vornhall::protocol::detail
