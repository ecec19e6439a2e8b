#pragma once
// Strict JSON reading for answers from the network. On top of RFC 8259 as nlohmann-json
// reads it (well-formed UTF-8 in strings, escapes checked, nothing but white space after
// the value), it refuses an object that names the same key twice, at any depth, where the
// plain parser would silently keep the last value, and nesting deeper than
// `max_json_depth` levels.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vornhall {

/// Deepest nesting of arrays and objects that `parse_json_strict` accepts.
inline constexpr std::size_t max_json_depth = 512;

/// The JSON value of `text`, or why it is not exactly one strict JSON value.
/// A repeated key gives "duplicate field `{key}` at line {}, column {}" (the key only when it
/// is a snake_case name of at most 32 lower-case letters, digits and '_'); other faults give
/// the parser's description with its line and column. No description quotes the text itself.
[[nodiscard]] std::expected<nlohmann::json, std::string> parse_json_strict(std::string_view text);

}  // namespace vornhall
