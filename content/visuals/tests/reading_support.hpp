#pragma once
// Reading one visuals record from a short text, as the visuals text's reader does (the
// content texts' options), for the visuals reader tests.

#include <span>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "content/records/reading.hpp"

namespace vornhall::content::visuals::testing {

/// The record a text holds; a reading error fails the test and gives a default record.
template <typename T>
[[nodiscard]] T read_ok(std::string_view text) {
    ron::Result<T> value = read_content_text<T>(text);
    if (!value) {
        ADD_FAILURE() << "unexpected error " << ron::to_string(value.error()) << " in " << text;
        return T{};
    }
    return std::move(*value);
}

/// "line:column: message" of the text's reading error, or "read" when it reads.
template <typename T>
[[nodiscard]] std::string error_of(std::string_view text) {
    ron::Result<T> value = read_content_text<T>(text);
    return value ? std::string("read") : ron::to_string(value.error());
}

/// A text and the "line:column: message" of its reading error.
struct ErrorCase {
    std::string_view text;
    std::string_view error;
};

/// Expects each text, read as a T, to fail with its error.
template <typename T>
void expect_errors(std::span<const ErrorCase> cases) {
    for (const ErrorCase& c : cases) {
        EXPECT_EQ(error_of<T>(c.text), c.error) << c.text;
    }
}

}  // namespace vornhall::content::visuals::testing
