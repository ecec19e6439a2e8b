#pragma once
// Transparent hashing of texts for the content's name maps.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vornhall::content {

/// Hashes owned texts and views alike, so that a name map answers a `std::string_view`
/// without making a string.
struct TextHash {
    using is_transparent = void;
    [[nodiscard]] std::size_t operator()(std::string_view text) const noexcept {
        return std::hash<std::string_view>{}(text);
    }
};

/// A table keyed by text that answers a `std::string_view` without making a string.
template <typename V>
using TextTable = std::unordered_map<std::string, V, TextHash, std::equal_to<>>;

}  // namespace vornhall::content
