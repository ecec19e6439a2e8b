/*
 * Packs columns of small unsigned values several to a byte and reads them back, checking the input
 * as it goes. Reading nests: a text column first reads its lengths, which are a byte column
 * followed by a wider column for those that do not fit, then takes that many bytes and tests them
 * as UTF-8. Writing mirrors this order. Both directions share one level number, where a higher
 * level puts more values in a byte, and both put the earliest value in a byte's lowest digit. The
 * readers return false on malformed input.
 */
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "client/wc3/binary_read.hpp"
#include "client/wc3/binary_write.hpp"

namespace vornhall::wc3::binary {

namespace {

/// Values held by one packed byte at each level (plain, 4 bits, base 6, 2 bits, base 3, 1 bit).
constexpr std::array<unsigned, 6> values_per_byte{1, 2, 3, 4, 5, 8};

/// Digit tables of the base-6 and base-3 forms: entry [b][t] is digit t of byte b.
template <unsigned Base, unsigned Digits>
constexpr std::array<std::array<std::uint8_t, Digits>, 256> make_digits() {
    std::array<std::array<std::uint8_t, Digits>, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        // Byte 100 in base 6 gives 4, 4, 2, since 4 + 4 * 6 + 2 * 36 = 100. Bytes of 216 and up
        // have a fourth digit that is dropped, so 216 reads like 0.
        unsigned rest = byte;
        for (unsigned t = 0; t < Digits; ++t) {
            table[byte][t] = static_cast<std::uint8_t>(rest % Base);
            rest /= Base;
        }
    }
    return table;
}
constexpr auto base6_digits = make_digits<6, 3>();
constexpr auto base3_digits = make_digits<3, 5>();

template <unsigned PerByte, class Digit>
void unpack_with(const std::uint8_t* packed, std::uint64_t count, std::uint8_t* out, Digit digit) {
    const std::uint64_t full = count / PerByte;
    for (std::uint64_t b = 0; b < full; ++b) {
        const std::uint8_t byte = packed[b];
        for (unsigned t = 0; t < PerByte; ++t) {
            *out++ = digit(byte, t);
        }
    }
    // The last, partly filled byte is touched only when a remainder exists, so nothing past the
    // packed bytes is read when count divides evenly.
    for (unsigned t = 0; t < count % PerByte; ++t) {
        *out++ = digit(packed[full], t);
    }
}

}  // namespace

// Rounds up without adding to count first, so a huge count cannot overflow. At level 4, 7 values
// take 7 / 5 + 1 = 2 bytes. The level must be below 6, as it indexes the table unchecked.
std::uint64_t packed_size(unsigned level, std::uint64_t count) noexcept {
    const unsigned per_byte = values_per_byte[level];
    return count / per_byte + (count % per_byte != 0 ? 1 : 0);
}

// The caller provides packed_size(level, count) readable bytes and room for count values. Any
// level above 4 is treated as one bit per value.
void unpack(unsigned level, const std::uint8_t* packed, std::uint64_t count,
            std::uint8_t* out) noexcept {
    switch (level) {
        case 0:
            std::copy(packed, packed + count, out);
            break;
        case 1:
            unpack_with<2>(packed, count, out, [](std::uint8_t b, unsigned t) {
                return static_cast<std::uint8_t>((b >> (4 * t)) & 0xFU);
            });
            break;
        case 2:
            unpack_with<3>(packed, count, out,
                           [](std::uint8_t b, unsigned t) { return base6_digits[b][t]; });
            break;
        case 3:
            unpack_with<4>(packed, count, out, [](std::uint8_t b, unsigned t) {
                return static_cast<std::uint8_t>((b >> (2 * t)) & 0x3U);
            });
            break;
        case 4:
            unpack_with<5>(packed, count, out,
                           [](std::uint8_t b, unsigned t) { return base3_digits[b][t]; });
            break;
        default:
            unpack_with<8>(packed, count, out, [](std::uint8_t b, unsigned t) {
                return static_cast<std::uint8_t>((b >> t) & 0x1U);
            });
            break;
    }
}

bool is_valid_utf8(std::span<const std::uint8_t> bytes) noexcept {
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const std::uint8_t lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t extra = 0;
        // Only the second byte's range depends on the lead byte. The narrowed ranges shut out
        // overlong forms (after E0 and F0), surrogates (after ED) and code points above U+10FFFF
        // (after F4).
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
        // The sequence needs extra + 1 bytes, so this rejects one cut off by the end of the text
        // before its bytes are read.
        if (n - i <= extra) {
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

// --- Readers ---

bool ByteColumn::read(Cursor& cursor, std::uint64_t count) {
    count_ = count;
    // One or two values are stored bare, with no header byte, just as write_byte_column leaves
    // them.
    if (count <= 2) {
        return cursor.take(count, values_);
    }
    const std::uint8_t* header = nullptr;
    if (!cursor.take(1, header)) {
        return false;
    }
    // An even header 2 * level means no minimum, an odd 2 * level - 1 means one follows. Headers 7
    // and 8 both give level 4, but only 7 has a minimum. Level 0 comes from header 0 alone, so it
    // never has one.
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
    if (!cursor.take(packed_size(level, count), packed)) {
        return false;
    }
    // Plain bytes are used where they lie, so they must outlive this column's use. Other levels
    // unpack into owned_.
    if (level == 0) {
        values_ = packed;
        return true;
    }
    owned_.resize(static_cast<std::size_t>(count));
    unpack(level, packed, count, owned_.data());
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
    // A single 255 marker would already bring the sum to 255, so a smaller sum proves that no long
    // lengths follow.
    if (sum < 255) {
        total_ = sum;
        return true;
    }
    if (long_count > 0 && !long_.read(cursor, long_count)) {
        return false;
    }
    // Takes the markers back out before adding the real lengths. Short values 3, 255, 10 with a
    // long length of 300 give 268 - 255 + 300 = 313.
    std::uint64_t total = sum - 255 * long_count;
    for (std::size_t i = 0; i < long_count; ++i) {
        const std::uint64_t length = long_.at(i);
        // Tested before adding, because a wrapped total could slip under the limit below.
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

// Checks that no string starts in the middle of a character, given text of total_ bytes that is
// valid UTF-8 as a whole. The last length is skipped because its end is the end of the text.
bool LengthColumn::boundaries_are_characters(const std::uint8_t* text) const noexcept {
    const std::span<const std::uint8_t> lengths = short_.values();
    std::uint64_t offset = 0;
    std::size_t next_long = 0;
    for (std::size_t i = 0; i + 1 < lengths.size(); ++i) {
        offset += lengths[i] == 255 ? long_.at(next_long++) : lengths[i];
        // Offsets equal to total_ occur when the trailing strings are empty, and text[offset]
        // would then lie past the end. A byte of the form 10xxxxxx continues a character.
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
    // In pure ASCII every byte is a whole character, so any split is valid and both slower checks
    // can be skipped.
    return ascii || (is_valid_utf8(text) && lengths_.boundaries_are_characters(text_));
}

bool VariantColumn::read(Cursor& cursor, std::uint64_t count, unsigned variants,
                         bool with_payloads) {
    // There must be at least one variant, or the subtraction wraps.
    const unsigned level = level_for(variants - 1);
    const std::uint8_t* packed = nullptr;
    if (!cursor.take(packed_size(level, count), packed)) {
        return false;
    }
    if (level == 4 && with_payloads && count > 499) {
        // Five base-3 digits reach at most 242, so larger bytes have no proper decoding: the digit
        // table would read 243 as five zeros. Only full bytes are tested here.
        for (std::uint64_t b = 0; b < count / 5; ++b) {
            if (packed[b] >= 243) {
                return false;
            }
        }
    }
    values_.resize(static_cast<std::size_t>(count));
    unpack(level, packed, count, values_.data());
    // A level can hold more values than there are variants. With 5 variants the base-6 level is
    // used, and a digit of 5 must be refused.
    for (const std::uint8_t index : values_) {
        if (index >= variants) {
            return false;
        }
    }
    return true;
}

// --- Writers ---

unsigned level_for(std::uint64_t largest) noexcept {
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

// Each value must be below the level's base, or it would spill into its neighbour's digit. At
// level 4, the values 2, 1, 0, 2, 1 become 2 + 3 + 0 + 54 + 81 = 140. Digits missing from the last
// byte count as zero.
void pack(unsigned level, std::span<const std::uint8_t> values, std::vector<std::uint8_t>& out) {
    if (level == 0) {
        out.insert(out.end(), values.begin(), values.end());
        return;
    }
    static constexpr std::array<unsigned, 6> base{256, 16, 6, 4, 3, 2};
    const unsigned per_byte = values_per_byte[level];
    for (std::size_t first = 0; first < values.size(); first += per_byte) {
        unsigned byte = 0;
        unsigned weight = 1;
        for (std::size_t i = first; i < values.size() && i < first + per_byte; ++i) {
            byte += values[i] * weight;
            weight *= base[level];
        }
        out.push_back(static_cast<std::uint8_t>(byte));
    }
}

void write_byte_column(std::span<const std::uint8_t> values, std::vector<std::uint8_t>& out) {
    if (values.size() < 3) {
        out.insert(out.end(), values.begin(), values.end());
        return;
    }
    std::uint8_t largest = values[0];
    std::uint8_t smallest = values[0];
    for (const std::uint8_t value : values) {
        largest = value > largest ? value : largest;
        smallest = value < smallest ? value : smallest;
    }
    const unsigned plain = level_for(largest);
    const unsigned offset = level_for(largest - smallest);
    // Subtracting the minimum costs a byte, so it is done only when it reaches a denser level. For
    // 100, 101, 102, 100, 101, 102 the level rises from 0 to 4, giving header 7, minimum 100 and
    // two packed bytes: 4 bytes instead of 7.
    if (values.size() > 5 && offset > plain) {
        out.push_back(static_cast<std::uint8_t>(2 * offset - 1));
        out.push_back(smallest);
        std::vector<std::uint8_t> shifted(values.begin(), values.end());
        for (std::uint8_t& value : shifted) {
            value = static_cast<std::uint8_t>(value - smallest);
        }
        pack(offset, shifted, out);
        return;
    }
    out.push_back(static_cast<std::uint8_t>(2 * plain));
    pack(plain, values, out);
}

void LengthWriter::write(std::vector<std::uint8_t>& out) const {
    std::vector<std::uint8_t> short_lengths;
    short_lengths.reserve(lengths_.size());
    std::vector<std::uint64_t> long_lengths;
    for (const std::uint64_t length : lengths_) {
        // Exactly 255 also goes to the long column, since 255 in the short one is the marker. The
        // long column holds the full length, not the excess over 255.
        if (length >= 255) {
            short_lengths.push_back(255);
            long_lengths.push_back(length);
        } else {
            short_lengths.push_back(static_cast<std::uint8_t>(length));
        }
    }
    // The short lengths must come first, because the reader counts their markers to know how many
    // long ones to read.
    write_byte_column(short_lengths, out);
    write_int_column<std::uint64_t>(long_lengths, out);
}

}  // namespace vornhall::wc3::binary
