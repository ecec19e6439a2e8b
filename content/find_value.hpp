#pragma once
// One probe of a content map for a lookup: the value under a key, or null.

namespace vornhall::content {

/// The value under `key` in `map`, or null. An empty map answers without hashing the key;
/// a map with transparent hashing answers a view without making a string.
template <typename Map, typename Key>
[[nodiscard]] const typename Map::mapped_type* find_value(const Map& map, const Key& key) noexcept {
    if (map.empty()) {
        return nullptr;
    }
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

}  // namespace vornhall::content
