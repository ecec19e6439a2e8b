#pragma once
// A generic RON value tree: any well-formed text read without a schema, for tools,
// tests and fuzzing. Record readers use the streaming reader instead.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ron/reader.hpp"
#include "engine/ron/writer.hpp"

namespace vornhall::ron {

/// One RON value of any form.
struct Value {
    /// The form of the value.
    enum class Kind : std::uint8_t {
        Unit,        // ()
        Bool,        // true
        Char,        // 'a'
        String,      // "text"
        Integer,     // 12, -3, 0xFF
        Float,       // 1.5, inf, NaN
        Identifier,  // a bare name: a unit variant or unit struct (`name`)
        None,        // None
        Some,        // Some(items[0])
        List,        // [items...]
        Map,         // {items[0]: items[1], ...}
        Tuple,       // name(items...) or (items...)
        Struct,      // name(field_names[i]: items[i], ...) or (...)
    };
    Kind kind = Kind::Unit;
    bool boolean = false;
    char32_t character = 0;
    /// Integer: its sign and magnitude.
    bool negative = false;
    std::uint64_t magnitude = 0;
    /// Float.
    double number = 0.0;
    /// String: the text; Identifier, Tuple, Struct: the name (may be empty for the last two).
    std::string text;
    /// Struct: the field names, one per item.
    std::vector<std::string> field_names;
    /// Some, List, Map (keys and values alternating), Tuple, Struct.
    std::vector<Value> items;
};

/// True when both values have the same form and contents; floats compare by value
/// and sign of zero, every NaN equal to every NaN.
[[nodiscard]] bool same_value(const Value& a, const Value& b) noexcept;

/// Reads any one value at the reader's position.
[[nodiscard]] Status read_value(Reader& reader, Value& out);

/// Writes a value tree.
void write_value(Writer& writer, const Value& value);

}  // namespace vornhall::ron
