#pragma once
// The error of every RON read: where in the text it was found and what went wrong.

#include <cstdint>
#include <expected>
#include <string>

namespace vornhall::ron {

/// A read failure: 1-based line and column (in characters) of the text, and a description.
struct Error {
    std::uint32_t line = 0;
    std::uint32_t column = 0;
    std::string message;
    /// Line and column where the failing stretch ends, for an error that covers one rather
    /// than a point (default 0 and 0: a point).
    std::uint32_t end_line = 0;
    std::uint32_t end_column = 0;
};

/// The value of a read, or its first error.
template <typename T>
using Result = std::expected<T, Error>;

/// The outcome of a read that produces no value of its own.
using Status = std::expected<void, Error>;

/// "line:column: message", the form in which read errors are shown and logged; an error that
/// covers a stretch shows it as "line:column-line:column: message".
[[nodiscard]] std::string to_string(const Error& error);

}  // namespace vornhall::ron
