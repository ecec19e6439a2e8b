#pragma once
// Component storage: one sparse set per component type. Components of a type sit in a
// dense array beside their entity ids and two stamp arrays (when each was added, when last
// written); a sparse array maps entity index to dense slot. Removal swaps the last element
// in, so dense order depends only on the sequence of inserts and removals (deterministic,
// not sorted).

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/type_info.hpp"

namespace vornhall::ecs {

/// A change-detection time stamp; the world counts one up per system run.
using Tick = std::uint64_t;

/// A tick as the storages keep it beside each value: the same width, another type.
// NOTE: a write through a `Stamp` then cannot touch a `WriteLog` (whose fields are `Tick`s
// and counts), so a loop that writes many components keeps the log in registers instead
// of reloading it after every stamp.
using Stamp =
    std::conditional_t<std::is_same_v<Tick, unsigned long>, unsigned long long, unsigned long>;
static_assert(sizeof(Stamp) == sizeof(Tick) && !std::is_same_v<Stamp, Tick>);

/// A count of changes of storage order, which a running query iteration watches.
// NOTE: of a type that component stamps and write logs are not, so that a loop that writes
// components need not read the count again after every write.
using MoveCount = std::uint32_t;

/// When a resource was added and last written.
struct ComponentTicks {
    Stamp added = 0;
    Stamp changed = 0;
};

/// Write statistics of one storage or resource: what tests count, and the newest stamps,
/// which let a `Changed`/`Added` query skip a storage where nothing is new.
struct WriteLog {
    std::uint64_t count = 0;
    Tick last_changed = 0;
    Tick last_added = 0;
};

/// The writes made through the `Mut`s of query walks over one storage, counted apart from
/// its `WriteLog` so that a walk's loop counts with one addition per write.
struct WalkWrites {
    std::uint64_t count = 0;
    /// The newest tick of a walk that handed out `Mut`s: the newest a walk's write can have.
    Tick tick = 0;
    /// `count` when the writes were last added to the newest stamp of the `WriteLog`.
    std::uint64_t folded = 0;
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
    [[nodiscard, gnu::always_inline]] std::uint32_t slot_of_live(Entity e) const noexcept {
        return e.index < sparse_size_ ? sparse_[e.index] : no_slot;
    }
    [[nodiscard]] bool contains(Entity e) const noexcept { return slot_of(e) != no_slot; }
    [[nodiscard]] std::size_t size() const noexcept { return entities_.size(); }
    [[nodiscard]] std::span<const Entity> entities() const noexcept { return entities_; }
    /// When the component in `slot` was last written (or added).
    [[nodiscard]] Stamp& changed_at(std::uint32_t slot) noexcept { return changed_[slot]; }
    /// When the component in `slot` was added.
    [[nodiscard]] const Stamp& added_at(std::uint32_t slot) const noexcept { return added_[slot]; }
    [[nodiscard]] TypeId type() const noexcept { return type_; }
    [[nodiscard]] std::string_view name() const noexcept { return name_; }

    /// How many leading dense slots hold the same entities as `driver`'s (all of them when
    /// `driver` is this storage): in those a query driven by `driver` needs no lookup.
    // NOTE: remembered per driver until either storage's order changes, so the steady frames
    // of a system compare the two entity arrays only once.
    [[nodiscard]] std::uint32_t aligned_prefix(const StorageBase& driver) const noexcept {
        if (&driver == this) {
            return static_cast<std::uint32_t>(entities_.size());
        }
        for (const Alignment& known : alignments_) {
            if (known.driver == &driver && known.driver_layout == driver.layout_ &&
                known.layout == layout_) {
                return known.prefix;
            }
        }
        std::size_t common = std::min(entities_.size(), driver.entities_.size());
        auto differ =
            std::mismatch(entities_.begin(), entities_.begin() + common, driver.entities_.begin());
        auto prefix = static_cast<std::uint32_t>(differ.first - entities_.begin());
        alignments_[next_alignment_] = {&driver, driver.layout_, layout_, prefix};
        next_alignment_ = (next_alignment_ + 1) % alignments_.size();
        return prefix;
    }

    /// Counts every change of the dense order into `*counter` too (the world's count of
    /// them over all storages); null: not.
    void count_moves_in(MoveCount* counter) noexcept { moves_ = counter; }
    /// The counter given to `count_moves_in`, or null.
    [[nodiscard]] const MoveCount* moves() const noexcept { return moves_; }

    /// Notes that a walk stamping at `tick` hands out `Mut`s that count into `walk_writes`.
    void open_walk(Tick tick) noexcept { walk_writes.tick = std::max(walk_writes.tick, tick); }
    /// Takes the walks' writes into `writes.last_changed` (at their newest possible tick).
    void fold_walk_writes() noexcept {
        if (walk_writes.count != walk_writes.folded) {
            writes.last_changed = std::max(writes.last_changed, walk_writes.tick);
            walk_writes.folded = walk_writes.count;
        }
    }
    /// The newest stamp a value here may have, the walks' writes included.
    [[nodiscard]] Tick last_changed() const noexcept {
        return walk_writes.count != walk_writes.folded
                   ? std::max(writes.last_changed, walk_writes.tick)
                   : writes.last_changed;
    }
    /// All counted writes: through mutable accessors, walks' included, and inserts.
    [[nodiscard]] std::uint64_t write_count() const noexcept {
        return writes.count + walk_writes.count;
    }

    /// Writes through mutable accessors other than walks' and inserts (see `write_count`).
    WriteLog writes;
    /// Writes through the `Mut`s of query walks.
    // NOTE: the storage's own, so that a `Mut` kept past its walk still counts into live
    // memory: a storage lives as long as its world, longer than any `Mut` of it may.
    WalkWrites walk_writes;
    /// Entities that lost this component, with the tick of the loss (trimmed every frame).
    std::vector<std::pair<Entity, Tick>> removed;

protected:
    void link(Entity e, Tick tick) {
        if (e.index >= sparse_.size()) {
            sparse_.resize(e.index + 1, no_slot);
            sparse_size_ = static_cast<std::uint32_t>(sparse_.size());
        }
        sparse_[e.index] = static_cast<std::uint32_t>(entities_.size());
        entities_.push_back(e);
        added_.push_back(tick);
        changed_.push_back(tick);
        moved();
    }
    /// Unlinks slot `slot` by moving the last one into it; returns the slot that moved.
    std::uint32_t unlink(std::uint32_t slot) {
        auto last = static_cast<std::uint32_t>(entities_.size() - 1);
        sparse_[entities_[slot].index] = no_slot;
        if (slot != last) {
            entities_[slot] = entities_[last];
            added_[slot] = added_[last];
            changed_[slot] = changed_[last];
            sparse_[entities_[slot].index] = slot;
        }
        entities_.pop_back();
        added_.pop_back();
        changed_.pop_back();
        moved();
        return last;
    }

private:
    void moved() noexcept {
        ++layout_;
        if (moves_ != nullptr) {
            ++*moves_;
        }
    }

    /// A remembered `aligned_prefix`, valid while both layouts are unchanged.
    struct Alignment {
        const StorageBase* driver = nullptr;
        std::uint64_t driver_layout = 0;
        std::uint64_t layout = 0;
        std::uint32_t prefix = 0;
    };

    TypeId type_;
    std::string_view name_;
    std::vector<std::uint32_t> sparse_;
    /// `sparse_.size()`, kept so that a lookup compares with it in one step.
    std::uint32_t sparse_size_ = 0;
    std::vector<Entity> entities_;
    // NOTE: stamps sit in arrays of their own, so a write touches only the `changed` one and
    // walks it in step with the components.
    std::vector<Stamp> added_;
    std::vector<Stamp> changed_;
    /// Counts changes of the dense order (every link and unlink).
    std::uint64_t layout_ = 0;
    mutable std::array<Alignment, 4> alignments_{};
    mutable std::size_t next_alignment_ = 0;
    MoveCount* moves_ = nullptr;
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
            changed_at(slot) = tick;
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
