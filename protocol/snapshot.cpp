#include "protocol/snapshot.hpp"

#include <algorithm>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

namespace vornhall::protocol {
namespace {

/// A field of the delta, moved out when the delta is ours to consume, else copied.
template <bool Move, class T>
decltype(auto) take(T& field) {
    if constexpr (Move) {
        return std::move(field);
    } else {
        return static_cast<const T&>(field);
    }
}

/// The ids of a removal list, sorted once so that each baseline entry is one search.
class RemovedIds {
public:
    explicit RemovedIds(std::span<const std::uint16_t> ids) : ids_(ids.begin(), ids.end()) {
        std::sort(ids_.begin(), ids_.end());
    }
    [[nodiscard]] bool empty() const noexcept { return ids_.empty(); }
    [[nodiscard]] bool contains(std::uint16_t id) const noexcept {
        return std::binary_search(ids_.begin(), ids_.end(), id);
    }

private:
    std::vector<std::uint16_t> ids_;
};

std::uint16_t key_of(const UnitState& unit) noexcept { return unit.id; }
std::uint16_t key_of(const UnitUpdate& unit) noexcept { return unit.id; }
std::uint16_t key_of(const CrowdMember& member) noexcept { return member.id; }
std::uint16_t key_of(const WatchedUnit& watched) noexcept { return watched.unit; }

/// The first key of `entries` that is not greater than the one before it.
template <class T>
std::optional<std::uint16_t> first_key_out_of_order(const std::vector<T>& entries) noexcept {
    for (std::size_t i = 1; i < entries.size(); ++i) {
        if (key_of(entries[i]) <= key_of(entries[i - 1])) {
            return key_of(entries[i]);
        }
    }
    return std::nullopt;
}

/// The baseline's entries without the removed ones, in order, with room for `extra` more.
template <class T>
std::vector<T> kept_entries(const std::vector<T>* base, std::span<const std::uint16_t> removed,
                            std::size_t extra) {
    std::vector<T> kept;
    if (base == nullptr) {
        kept.reserve(extra);
        return kept;
    }
    kept.reserve(base->size() + extra);
    if (removed.empty()) {
        kept.insert(kept.end(), base->begin(), base->end());
        return kept;
    }
    const RemovedIds ids(removed);
    for (const T& entry : *base) {
        if (!ids.contains(key_of(entry))) {
            kept.push_back(entry);
        }
    }
    return kept;
}

/// The index of the entry with `key` among the first `count` sorted entries, or `count`.
template <class T>
std::size_t search(const std::vector<T>& entries, std::size_t count, std::uint16_t key) noexcept {
    const auto end = entries.begin() + static_cast<std::ptrdiff_t>(count);
    const auto found =
        std::lower_bound(entries.begin(), end, key,
                         [](const T& entry, std::uint16_t k) { return key_of(entry) < k; });
    if (found != end && key_of(*found) == key) {
        return static_cast<std::size_t>(found - entries.begin());
    }
    return count;
}

/// Merges the sorted entries appended after the first `kept` ones into their sorted places.
template <class T>
void merge_appended(std::vector<T>& entries, std::size_t kept) {
    if (kept == entries.size() || kept == 0) {
        return;
    }
    const auto middle = entries.begin() + static_cast<std::ptrdiff_t>(kept);
    if (key_of(*(middle - 1)) < key_of(*middle)) {
        return;
    }
    // NOTE: merged through a vector of our own: libstdc++ 12's `std::inplace_merge` borrows its
    // buffer through `get_temporary_buffer`, which clang 19 reports as deprecated. Both merges
    // keep an earlier entry first on equal keys.
    std::vector<T> merged;
    merged.reserve(entries.size());
    std::merge(std::make_move_iterator(entries.begin()), std::make_move_iterator(middle),
               std::make_move_iterator(middle), std::make_move_iterator(entries.end()),
               std::back_inserter(merged),
               [](const T& a, const T& b) { return key_of(a) < key_of(b); });
    entries = std::move(merged);
}

/// Whether an update carries every field that a new unit needs.
bool is_complete(const UnitUpdate& unit) noexcept {
    return unit.position && unit.height && unit.facing && unit.health && unit.max_health &&
           unit.resource && unit.pools && unit.runes && unit.cast && unit.auras && unit.twelfth &&
           unit.target && unit.in_combat && unit.fifteenth && unit.utilities;
}

template <bool Move, class Update>
void update_unit(UnitState& unit, Update& update) {
    if (update.position) {
        unit.position = *update.position;
    }
    if (update.height) {
        unit.height = *update.height;
    }
    if (update.facing) {
        unit.facing = *update.facing;
    }
    if (update.health) {
        unit.health = *update.health;
    }
    if (update.max_health) {
        unit.max_health = *update.max_health;
    }
    if (update.resource) {
        unit.resource = *update.resource;
    }
    if (update.pools) {
        unit.pools = take<Move>(*update.pools);
    }
    if (update.runes) {
        unit.runes = take<Move>(*update.runes);
    }
    if (update.cast) {
        unit.cast = *update.cast;
    }
    if (update.auras) {
        unit.auras = take<Move>(*update.auras);
    }
    if (update.twelfth) {
        unit.twelfth = *update.twelfth;
    }
    if (update.target) {
        unit.target = *update.target;
    }
    if (update.in_combat) {
        unit.in_combat = *update.in_combat;
    }
    if (update.fifteenth) {
        unit.fifteenth = *update.fifteenth;
    }
    if (update.utilities) {
        unit.utilities = take<Move>(*update.utilities);
    }
}

/// Step 3: the working units with every update placed; a new unit must be complete.
template <bool Move, class Delta>
std::expected<std::vector<UnitState>, DeltaError> place_units(Delta& delta, const Snapshot* base) {
    std::vector<UnitState> units = kept_entries(base != nullptr ? &base->units : nullptr,
                                                delta.removed_units, delta.units.size());
    const std::size_t kept = units.size();
    for (auto& update : delta.units) {
        const std::size_t at = search(units, kept, update.id);
        if (at != kept) {
            update_unit<Move>(units[at], update);
            continue;
        }
        if (!is_complete(update)) {
            return std::unexpected(delta_error::Missing{update.id});
        }
        UnitState& unit = units.emplace_back();
        unit.id = update.id;
        update_unit<Move>(unit, update);
    }
    merge_appended(units, kept);
    return units;
}

/// Steps 4 and 5: entries that replace whole ones with the same key or are added.
template <bool Move, class T, class Updates>
std::vector<T> place_entries(const std::vector<T>* base, std::span<const std::uint16_t> removed,
                             Updates& updates) {
    std::vector<T> entries = kept_entries(base, removed, updates.size());
    const std::size_t kept = entries.size();
    for (auto& update : updates) {
        const std::size_t at = search(entries, kept, key_of(update));
        if (at != kept) {
            entries[at] = take<Move>(update);
        } else {
            entries.push_back(take<Move>(update));
        }
    }
    merge_appended(entries, kept);
    return entries;
}

/// A kept field: the delta's value, else the baseline's, else missing.
template <bool Move, class T>
std::optional<T> kept_field(std::conditional_t<Move, std::optional<T>, const std::optional<T>>& own,
                            const T* base) {
    if (own) {
        return take<Move>(*own);
    }
    if (base != nullptr) {
        return *base;
    }
    return std::nullopt;
}

template <bool Move, class Delta>
std::expected<Snapshot, DeltaError> apply(Delta& delta, const Snapshot* baseline) {
    const Snapshot* base = nullptr;
    if (delta.baseline) {
        if (baseline == nullptr) {
            return std::unexpected(delta_error::NoBaseline{*delta.baseline});
        }
        if (baseline->tick != *delta.baseline) {
            return std::unexpected(delta_error::WrongBaseline{baseline->tick, *delta.baseline});
        }
        base = baseline;
    }
    if (const auto id = first_key_out_of_order(delta.units)) {
        return std::unexpected(delta_error::UnitsOutOfOrder{*id});
    }
    auto units = place_units<Move>(delta, base);
    if (!units) {
        return std::unexpected(units.error());
    }
    if (const auto id = first_key_out_of_order(delta.crowd)) {
        return std::unexpected(delta_error::CrowdOutOfOrder{*id});
    }
    if (const auto id = first_key_out_of_order(delta.watched)) {
        return std::unexpected(delta_error::WatchedOutOfOrder{*id});
    }

    using Missing = delta_error::Missing;
    auto phase = kept_field<Move, MatchPhase>(
        delta.phase, base != nullptr && base->phase ? &*base->phase : nullptr);
    // NOTE: a baseline whose own phase is absent keeps it absent.
    if (!phase && base == nullptr) {
        return std::unexpected(Missing{snapshot_field_id});
    }
    auto list_a = kept_field<Move, std::vector<EntryA>>(delta.list_a,
                                                        base != nullptr ? &base->list_a : nullptr);
    if (!list_a) {
        return std::unexpected(Missing{snapshot_field_id});
    }
    auto ground = kept_field<Move, std::vector<GroundObject>>(
        delta.ground, base != nullptr ? &base->ground : nullptr);
    if (!ground) {
        return std::unexpected(Missing{snapshot_field_id});
    }
    auto own = kept_field<Move, std::optional<OwnState>>(delta.own,
                                                         base != nullptr ? &base->own : nullptr);
    if (!own) {
        return std::unexpected(Missing{snapshot_field_id});
    }

    Snapshot snapshot;
    snapshot.units = std::move(*units);
    snapshot.crowd = place_entries<Move>(base != nullptr ? &base->crowd : nullptr,
                                         delta.removed_crowd, delta.crowd);
    snapshot.watched = place_entries<Move>(base != nullptr ? &base->watched : nullptr,
                                           delta.removed_watched, delta.watched);
    snapshot.phase = std::move(phase);
    snapshot.list_a = std::move(*list_a);
    snapshot.ground = std::move(*ground);
    snapshot.own = std::move(*own);
    snapshot.tick = delta.tick;
    return snapshot;
}

}  // namespace

std::expected<Snapshot, DeltaError> apply_snapshot_delta(const SnapshotDelta& delta,
                                                         const Snapshot* baseline) {
    return apply<false>(delta, baseline);
}

std::expected<Snapshot, DeltaError> apply_snapshot_delta(SnapshotDelta&& delta,
                                                         const Snapshot* baseline) {
    return apply<true>(delta, baseline);
}

UnitUpdate full_unit_update(const UnitState& unit) {
    UnitUpdate update;
    update.id = unit.id;
    update.position = unit.position;
    update.height = unit.height;
    update.facing = unit.facing;
    update.health = unit.health;
    update.max_health = unit.max_health;
    update.resource = unit.resource;
    update.pools = unit.pools;
    update.runes = unit.runes;
    update.cast = unit.cast;
    update.auras = unit.auras;
    update.twelfth = unit.twelfth;
    update.target = unit.target;
    update.in_combat = unit.in_combat;
    update.fifteenth = unit.fifteenth;
    update.utilities = unit.utilities;
    return update;
}

const UnitState* find_snapshot_unit(const Snapshot& snapshot, std::uint16_t id) noexcept {
    const std::vector<UnitState>& units = snapshot.units;
    if (units.empty()) {
        return nullptr;
    }
    std::size_t base = 0;
    std::size_t n = units.size();
    while (n > 1) {
        const std::size_t half = n / 2;
        if (id >= units[base + half].id) {
            base += half;
        }
        n -= half;
    }
    return units[base].id == id ? &units[base] : nullptr;
}

Gates gates_of(const std::optional<MatchPhase>& phase) noexcept {
    if (!phase) {
        return Gates{.is_open = true, .opens_at = 0};
    }
    if (const auto* preparation = std::get_if<phase::Preparation>(&*phase)) {
        return Gates{.is_open = false, .opens_at = preparation->tick};
    }
    if (const auto* open = std::get_if<phase::Open>(&*phase)) {
        return Gates{.is_open = true, .opens_at = open->tick};
    }
    return Gates{.is_open = true, .opens_at = 0};
}

bool gates_open_at(const Gates& gates, std::uint64_t tick) noexcept {
    return gates.is_open || tick >= gates.opens_at;
}

AirState own_air_state(const OwnState& own) noexcept {
    if (!own.airborne) {
        return AirState::Grounded;
    }
    return own.airborne->is_still ? AirState::AirborneStill : AirState::AirborneMoving;
}

}  // namespace vornhall::protocol
