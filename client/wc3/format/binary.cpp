/*
 * Reads columns of a compact binary layout, in which the values of one field are stored together,
 * and writes the length column. The readers build on each other: `TextColumn` takes its string
 * lengths from `LengthColumn`, which reads its short lengths through `ByteColumn`. A `read`
 * returns false on malformed input, and its column must not be used after that.
 */
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/compact_packing.hpp"
#include "engine/core/unicode.hpp"

#include "client/wc3/format/binary_read.hpp"
#include "client/wc3/format/binary_write.hpp"

namespace vornhall::wc3::binary {

// --- Readers ---

bool ByteColumn::read(Cursor& cursor, std::uint64_t count) {
    count_ = count;
    // One or two values are stored plainly, without a packing header.
    if (count <= 2) {
        return cursor.take(count, values_);
    }
    const std::uint8_t* header = nullptr;
    if (!cursor.take(1, header)) {
        return false;
    }
    // The header holds both the level and, in its lowest bit, whether a minimum follows: 3 gives
    // level 2 with a minimum, 4 gives level 2 without. Only 0 gives level 0, so unpacked bytes
    // never carry a minimum.
    const unsigned level = (header[0] + 1U) / 2U;
    if (level >= 6) {
        return false;
    }
    std::uint8_t minimum = 0;
    const bool with_minimum = (header[0] & 1U) != 0;
    if (with_minimum) {
        const std::uint8_t* at = nullptr;
        if (!cursor.take(1, at)) {
            return false;
        }
        minimum = *at;
    }
    const std::uint8_t* packed = nullptr;
    if (!cursor.take(compact::packed_size(count, level), packed)) {
        return false;
    }
    if (level == 0) {
        // Points straight into the input, which must therefore outlive the column.
        values_ = packed;
        return true;
    }
    // Sized only after the packed bytes were found, so a huge count with too little data fails
    // before allocating.
    owned_.resize(static_cast<std::size_t>(count));
    compact::unpack_bytes(level, packed, count, owned_.data());
    if (with_minimum) {
        for (std::uint8_t& value : owned_) {
            value = static_cast<std::uint8_t>(value + minimum);
        }
    }
    values_ = owned_.data();
    return true;
}

bool LengthColumn::read(Cursor& cursor, std::uint64_t count) {
    if (!short_.read(cursor, count)) {
        return false;
    }
    total_ = 0;
    std::uint64_t sum = 0;
    std::uint64_t long_count = 0;
    for (const std::uint8_t value : short_.values()) {
        sum += value;
        long_count += value == 255 ? 1 : 0;
    }
    // A sum below 255 proves that no entry is the marker 255, so there are no long lengths to
    // read.
    if (sum < 255) {
        total_ = sum;
        return true;
    }
    if (long_count > 0 && !long_.read(cursor, long_count)) {
        return false;
    }
    // Each marker is taken out before the real length is added: 255, 10, 3 with one long length of
    // 300 gives 268 - 255 + 300 = 313.
    std::uint64_t total = sum - 255 * long_count;
    for (std::size_t i = 0; i < long_count; ++i) {
        const std::uint64_t length = long_.at(i);
        // Tested before adding, since a wrapped total could slip under the limit below.
        if (length > UINT64_MAX - total) {
            return false;
        }
        total += length;
    }
    if (total > max_length_total) {
        return false;
    }
    total_ = total;
    return true;
}

bool LengthColumn::boundaries_are_characters(const std::uint8_t* text) const noexcept {
    const std::span<const std::uint8_t> lengths = short_.values();
    std::uint64_t offset = 0;
    std::size_t next_long = 0;
    for (std::size_t i = 0; i + 1 < lengths.size(); ++i) {
        offset += lengths[i] == 255 ? long_.at(next_long++) : lengths[i];
        // Text that is valid as a whole can still be cut inside a character: bytes C3 A9 with
        // lengths 1 and 1 put a boundary on A9, a continuation byte. Offsets at the end are
        // skipped, as there is no byte to look at.
        if (offset > 0 && offset < total_ && (text[offset] & 0xC0U) == 0x80U) {
            return false;
        }
    }
    return true;
}

bool TextColumn::read(Cursor& cursor, std::uint64_t count) {
    if (!lengths_.read(cursor, count) || !cursor.take(lengths_.total(), text_)) {
        return false;
    }
    const std::span<const std::uint8_t> text(text_, static_cast<std::size_t>(lengths_.total()));
    bool ascii = true;
    for (const std::uint8_t byte : text) {
        if (byte >= 0x80) {
            ascii = false;
            break;
        }
    }
    // In plain ASCII each byte is a character, so no boundary can split one and both checks are
    // skipped.
    return ascii || (vornhall::is_valid_utf8(text) && lengths_.boundaries_are_characters(text_));
}

bool VariantColumn::read(Cursor& cursor, std::uint64_t count, unsigned variants,
                         bool with_payloads) {
    // `variants` must be at least 1, or the subtraction wraps.
    const unsigned level = compact::packing_for(variants - 1);
    const std::uint8_t* packed = nullptr;
    if (!cursor.take(compact::packed_size(count, level), packed)) {
        return false;
    }
    if (level == 4 && with_payloads && count > 499) {
        for (std::uint64_t b = 0; b < count / 5; ++b) {
            // A byte packs five three-way values, 3^5 = 243 combinations, so 243 and above encode
            // nothing. A last, partly filled byte is not covered by this loop.
            if (packed[b] >= 243) {
                return false;
            }
        }
    }
    values_.resize(static_cast<std::size_t>(count));
    compact::unpack_bytes(level, packed, count, values_.data());
    for (const std::uint8_t index : values_) {
        // Packing can hold indices beyond the variant count, so each one is checked before callers
        // use it.
        if (index >= variants) {
            return false;
        }
    }
    return true;
}

// --- Writers ---

void LengthWriter::write(std::vector<std::uint8_t>& out) const {
    compact::write_lengths_column(out, lengths_);
}

}  // namespace vornhall::wc3::binary
