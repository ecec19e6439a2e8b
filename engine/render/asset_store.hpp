#pragma once
// A store of render assets (meshes, materials, images) addressed by generational handles,
// with a revision per asset so the GPU side re-uploads only what changed.

#include <cassert>
#include <compare>
#include <cstdint>
#include <vector>

namespace vornhall::render {

/// A reference to an asset in an `AssetStore<T>`; stale once the asset is removed.
template <class T>
struct Handle {
    std::uint32_t index = UINT32_MAX;
    std::uint32_t generation = 0;

    [[nodiscard]] bool is_valid() const { return index != UINT32_MAX; }
    friend auto operator<=>(const Handle&, const Handle&) = default;
};

/// Assets of one type. `get_mut` marks an asset changed (its revision goes up).
template <class T>
class AssetStore {
public:
    /// Stores `value` and returns its handle.
    Handle<T> add(T value) {
        std::uint32_t index = 0;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = static_cast<std::uint32_t>(slots_.size());
            slots_.emplace_back();
        }
        Slot& slot = slots_[index];
        slot.value = std::move(value);
        slot.is_alive = true;
        slot.revision = ++revision_counter_;
        return Handle<T>{index, slot.generation};
    }
    /// Removes the asset; its handle and every copy of it become stale.
    void remove(Handle<T> handle) {
        Slot* slot = find(handle);
        if (slot == nullptr) {
            return;
        }
        slot->is_alive = false;
        slot->value = T{};
        ++slot->generation;
        free_.push_back(handle.index);
    }
    /// The asset, or null for a stale handle.
    [[nodiscard]] const T* get(Handle<T> handle) const {
        const Slot* slot = find(handle);
        return slot != nullptr ? &slot->value : nullptr;
    }
    /// The asset for editing (marks it changed), or null for a stale handle.
    [[nodiscard]] T* get_mut(Handle<T> handle) {
        Slot* slot = find(handle);
        if (slot == nullptr) {
            return nullptr;
        }
        slot->revision = ++revision_counter_;
        return &slot->value;
    }
    /// The asset for changes that must not count as edits (the renderer dropping a CPU copy
    /// it has uploaded), or null for a stale handle.
    [[nodiscard]] T* get_mut_untracked(Handle<T> handle) {
        Slot* slot = find(handle);
        return slot != nullptr ? &slot->value : nullptr;
    }
    /// The asset's revision (changes with every `add`/`get_mut`); 0 for a stale handle.
    [[nodiscard]] std::uint64_t revision(Handle<T> handle) const {
        const Slot* slot = find(handle);
        return slot != nullptr ? slot->revision : 0;
    }
    /// Number of slots ever used (live or free); indexes are below it.
    [[nodiscard]] std::size_t capacity() const { return slots_.size(); }
    /// Number of assets stored now.
    [[nodiscard]] std::size_t size() const { return slots_.size() - free_.size(); }

private:
    struct Slot {
        T value{};
        std::uint32_t generation = 0;
        std::uint64_t revision = 0;
        bool is_alive = false;
    };
    Slot* find(Handle<T> handle) {
        if (handle.index >= slots_.size()) {
            return nullptr;
        }
        Slot& slot = slots_[handle.index];
        return slot.is_alive && slot.generation == handle.generation ? &slot : nullptr;
    }
    const Slot* find(Handle<T> handle) const { return const_cast<AssetStore*>(this)->find(handle); }

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    std::uint64_t revision_counter_ = 0;
};

}  // namespace vornhall::render
