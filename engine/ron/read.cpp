/*
 * Scalar overloads fetch a value from the Reader and, except for strings, assign `out` only on
 * success, so a failed read leaves the old value in place. The compound helpers share the reader's
 * nesting level: open_group takes one, and next_item or end_some gives it back once the closing
 * bracket is read. The container templates rely on that pairing and never call leave themselves
 * after these helpers.
 */
#include "engine/ron/read.hpp"

#include <fmt/format.h>

#include <limits>

namespace vornhall::ron {

namespace {

// The limit of T goes into the 64-bit read, so the cast below cannot lose bits: for u8 the limit
// is 255, and 256 is already refused by the reader.
template <typename T>
[[nodiscard]] Status read_unsigned_into(Reader& reader, T& out, std::string_view type_name) {
    Result<std::uint64_t> value = reader.read_unsigned(std::numeric_limits<T>::max(), type_name);
    if (!value) {
        return std::unexpected(value.error());
    }
    out = static_cast<T>(*value);
    return {};
}

// Same scheme with both bounds, -128 and 127 for i8.
template <typename T>
[[nodiscard]] Status read_signed_into(Reader& reader, T& out, std::string_view type_name) {
    Result<std::int64_t> value =
        reader.read_signed(std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), type_name);
    if (!value) {
        return std::unexpected(value.error());
    }
    out = static_cast<T>(*value);
    return {};
}

}  // namespace

// --- Scalars ---

Status read_value(Reader& reader, bool& out) {
    Result<bool> value = reader.read_bool();
    if (!value) {
        return std::unexpected(value.error());
    }
    out = *value;
    return {};
}

Status read_value(Reader& reader, std::uint8_t& out) {
    return read_unsigned_into(reader, out, "u8");
}
Status read_value(Reader& reader, std::uint16_t& out) {
    return read_unsigned_into(reader, out, "u16");
}
Status read_value(Reader& reader, std::uint32_t& out) {
    return read_unsigned_into(reader, out, "u32");
}
Status read_value(Reader& reader, std::uint64_t& out) {
    return read_unsigned_into(reader, out, "u64");
}
Status read_value(Reader& reader, std::int8_t& out) { return read_signed_into(reader, out, "i8"); }
Status read_value(Reader& reader, std::int16_t& out) {
    return read_signed_into(reader, out, "i16");
}
Status read_value(Reader& reader, std::int32_t& out) {
    return read_signed_into(reader, out, "i32");
}
Status read_value(Reader& reader, std::int64_t& out) {
    return read_signed_into(reader, out, "i64");
}

Status read_value(Reader& reader, float& out) {
    Result<float> value = reader.read_f32();
    if (!value) {
        return std::unexpected(value.error());
    }
    out = *value;
    return {};
}

Status read_value(Reader& reader, double& out) {
    Result<double> value = reader.read_f64();
    if (!value) {
        return std::unexpected(value.error());
    }
    out = *value;
    return {};
}

Status read_value(Reader& reader, std::string& out) { return reader.read_string_into(out); }

Status read_value(Reader& reader, char32_t& out) {
    Result<char32_t> value = reader.read_char();
    if (!value) {
        return std::unexpected(value.error());
    }
    out = *value;
    return {};
}

// --- Building blocks for compound values ---

Result<OptionStart> begin_option(Reader& reader) {
    // The explicit forms are tried before `implicit_some` is consulted, so with the extension on,
    // `None` still gives an empty optional and `Some(5)` is still unwrapped; only other text is
    // left unread for the caller as a bare value.
    if (reader.consume_word("None")) {
        return OptionStart::None;
    }
    if (reader.consume_word("Some")) {
        if (Status s = open_group(reader, '('); !s) {
            return std::unexpected(s.error());
        }
        return OptionStart::Some;
    }
    if (reader.extensions().implicit_some) {
        return OptionStart::Bare;
    }
    return reader.fail_found("Expected option");
}

// Call this only after OptionStart::Some, since None and Bare take no nesting level and leave
// would then unbalance the count.
Status end_some(Reader& reader) {
    // NOTE: one comma may follow the value.
    (void)reader.consume(',');
    if (Status s = reader.expect(')'); !s) {
        return s;
    }
    reader.leave();
    return {};
}

// The bracket is checked first, so a wrong character takes no level. A failure from enter comes
// after the bracket has been consumed.
Status open_group(Reader& reader, char open) {
    if (Status s = reader.expect(open); !s) {
        return s;
    }
    return reader.enter();
}

// Pass `first` as true only before the first element, where no comma is looked for. For `[1, 2,]`
// the calls give true, then true after the first comma, then false, as the second comma is
// followed by `]`. For `[,]` the first call gives true and the element reader meets the comma.
// After false the group is closed and its level returned, so the caller must not close it again.
Result<bool> next_item(Reader& reader, char close, bool first) {
    if (reader.consume(close)) {
        reader.leave();
        return false;
    }
    if (!first) {
        if (!reader.consume(',')) {
            return reader.fail_between(close);
        }
        if (reader.consume(close)) {
            reader.leave();
            return false;
        }
    }
    return true;
}

// The caller chooses `offset`: read_fixed passes the start of the group, so `(1)` read as a pair
// reports length 1 at its opening parenthesis although the reader already stands past the closing
// one.
std::unexpected<Error> invalid_length(const Reader& reader, std::size_t offset, std::size_t found,
                                      std::string_view expecting) {
    return reader.fail_at(offset, fmt::format("invalid length {}, expected {}", found, expecting));
}

}  // namespace vornhall::ron
