#pragma once
// "Told once": what a fault that recurs every frame (an id the content lacks in every
// snapshot, a refused file on every save) remembers, so that it is logged the first time
// only. Keep one where the fault recurs (a system's `Local`, a resource, a member) and ask it
// right before logging:
//
//     if (unknown->spells.first(id)) {
//         log::warn("effects", "the content has no spell {}", id);
//     }
//
// `Once<>` for a fault without a key. Not thread-safe: one owner asks it.

#include <cstddef>
#include <unordered_set>

namespace vornhall::log {

/// The keys of a recurring fault already logged.
template <typename Key = void>
class Once {
public:
    /// True the first time `key` is asked about (and from then on remembered), false after.
    [[nodiscard]] bool first(const Key& key) { return told_.insert(key).second; }
    /// Whether `key` was logged.
    [[nodiscard]] bool has_told(const Key& key) const { return told_.contains(key); }
    /// How many keys were logged.
    [[nodiscard]] std::size_t size() const noexcept { return told_.size(); }
    /// Forgets every key, so that each is logged again.
    void reset() noexcept { told_.clear(); }

    bool operator==(const Once&) const = default;

private:
    std::unordered_set<Key> told_;
};

/// A recurring fault without a key.
template <>
class Once<void> {
public:
    /// True the first time it is asked, false after until `reset`.
    [[nodiscard]] bool first() noexcept {
        const bool is_first = !is_told_;
        is_told_ = true;
        return is_first;
    }
    /// Whether the fault was logged.
    [[nodiscard]] bool has_told() const noexcept { return is_told_; }
    /// Forgets it, so that it is logged again.
    void reset() noexcept { is_told_ = false; }

    bool operator==(const Once&) const = default;

private:
    bool is_told_ = false;
};

}  // namespace vornhall::log
