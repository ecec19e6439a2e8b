#pragma once
// What the content tests print of a read that failed: the reader's whole error text, or only
// its message, and an empty text for a read that succeeded, so that an assertion shows why.

#include <string>

#include "engine/ron/error.hpp"

namespace vornhall::content::testing {

/// The whole error text (place and message) of a failed read; empty when it succeeded.
template <typename T>
[[nodiscard]] std::string error_of(const ron::Result<T>& result) {
    return result ? "" : to_string(result.error());
}

/// The message alone of a failed read; empty when it succeeded.
template <typename T>
[[nodiscard]] std::string message_of(const ron::Result<T>& result) {
    return result ? "" : result.error().message;
}

}  // namespace vornhall::content::testing
