#pragma once
// Component storage: one sparse set per component type. Components of a type sit in a
// dense array beside their entity ids and change ticks; a sparse array maps entity
// index to dense slot. Removal swaps the last element in, so dense order depends only
// on the sequence of inserts and removals (deterministic, not sorted).

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/type_info.hpp"

namespace vornhall::ecs {

/// A change-detection time stamp; the world counts one up per system run.
using Tick = std::uint64_t;

/// When a component or resource was added and last written.
struct ComponentTicks {
    Tick added = 0;
    Tick changed = 0;
};

/// Write statistics of one storage or resource: what tests count, and the newest stamps,
/// which let a `Changed`/`Added` query skip a storage where nothing is new.
struct WriteLog {
    std::uint64_t count = 0;
    Tick last_changed = 0;
    Tick last_added = 0;
};

/// Marker for "no slot".
inline constexpr std::uint32_t no_slot = UINT32_MAX;

/// The type-independent part of a component storage.
class StorageBase {
public:
    StorageBase(TypeId type, std::string_view name) : type_(type), name_(name) {}
    virtual ~StorageBase() = default;
    StorageBase(const StorageBase&) = delete;
    StorageBase& operator=(const StorageBase&) = delete;

    /// Removes `e`'s component if it has one (no removal record: the world keeps those).
    virtual void erase(Entity e) = 0;

    /// Dense slot of `e`'s component, or `no_slot`.
    [[nodiscard]] std::uint32_t slot_of(Entity e) const noexcept {
        if (e.index >= sparse_.size()) {
            return no_slot;
        }
        std::uint32_t slot = sparse_[e.index];
        return slot != no_slot && entities_[slot] == e ? slot : no_slot;
    }
    /// Like `slot_of` for an entity known to be alive (skips the generation check: a live
    /// entity's index maps only to its own components).
    [[nodiscard]] std::uint32_t slot_of_live(Entity e) const noexcept {
        return e.index < sparse_.size() ? sparse_[e.index] : no_slot;
    }
    [[nodiscard]] bool contains(Entity e) const noexcept { return slot_of(e) != no_slot; }
    [[nodiscard]] std::size_t size() const noexcept { return entities_.size(); }
    [[nodiscard]] std::span<const Entity> entities() const noexcept { return entities_; }
    [[nodiscard]] ComponentTicks& ticks(std::uint32_t slot) noexcept { return ticks_[slot]; }
    [[nodiscard]] TypeId type() const noexcept { return type_; }
    [[nodiscard]] std::string_view name() const noexcept { return name_; }

    /// Writes through mutable accessors and inserts (see `World::write_counts`).
    WriteLog writes;
    /// Entities that lost this component, with the tick of the loss (trimmed every frame).
    std::vector<std::pair<Entity, Tick>> removed;

protected:
    void link(Entity e, Tick tick) {
        if (e.index >= sparse_.size()) {
            sparse_.resize(e.index + 1, no_slot);
        }
        sparse_[e.index] = static_cast<std::uint32_t>(entities_.size());
        entities_.push_back(e);
        ticks_.push_back({tick, tick});
    }
    /// Unlinks slot `slot` by moving the last one into it; returns the slot that moved.
    std::uint32_t unlink(std::uint32_t slot) {
        auto last = static_cast<std::uint32_t>(entities_.size() - 1);
        sparse_[entities_[slot].index] = no_slot;
        if (slot != last) {
            entities_[slot] = entities_[last];
            ticks_[slot] = ticks_[last];
            sparse_[entities_[slot].index] = slot;
        }
        entities_.pop_back();
        ticks_.pop_back();
        return last;
    }

private:
    TypeId type_;
    std::string_view name_;
    std::vector<std::uint32_t> sparse_;
    std::vector<Entity> entities_;
    std::vector<ComponentTicks> ticks_;
};

/// Dense storage of the components of type `T`.
template <class T>
class Storage final : public StorageBase {
public:
    Storage() : StorageBase(type_id<T>(), short_type_name<T>()) {}

    [[nodiscard]] T& at(std::uint32_t slot) noexcept { return data_[slot]; }
    [[nodiscard]] T* find(Entity e) noexcept {
        std::uint32_t slot = slot_of(e);
        return slot == no_slot ? nullptr : &data_[slot];
    }

    /// Stores `value` for `e`, replacing any existing one; returns true when it was new.
    bool put(Entity e, T&& value, Tick tick) {
        std::uint32_t slot = slot_of(e);
        ++writes.count;
        writes.last_changed = std::max(writes.last_changed, tick);
        if (slot != no_slot) {
            if constexpr (std::is_move_assignable_v<T>) {
                data_[slot] = std::move(value);
            } else {
                std::destroy_at(&data_[slot]);
                std::construct_at(&data_[slot], std::move(value));
            }
            ticks(slot).changed = tick;
            return false;
        }
        data_.push_back(std::move(value));
        link(e, tick);
        writes.last_added = std::max(writes.last_added, tick);
        return true;
    }

    void erase(Entity e) override {
        std::uint32_t slot = slot_of(e);
        if (slot == no_slot) {
            return;
        }
        std::uint32_t last = unlink(slot);
        if (slot != last) {
            data_[slot] = std::move(data_[last]);
        }
        data_.pop_back();
    }

private:
    std::vector<T> data_;
};

}  // namespace vornhall::ecs
