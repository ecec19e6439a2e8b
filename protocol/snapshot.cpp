/*
 * Builds the snapshot of a tick from a delta and, when the delta names one, the baseline it was
 * made against. All three public entry points run the same `apply`: it matches the baseline,
 * places the units, settles the four single fields, then places crowd and watched entries. Each
 * list is first refilled with the baseline's surviving entries, then updated or appended to, and
 * finally merged back into key order. The whole scheme rests on lists with strictly increasing
 * keys, which the searches here and in `find_snapshot_unit` need. The remaining functions read a
 * finished snapshot or turn one of its units back into an update.
 */
#include "protocol/snapshot.hpp"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

#include "protocol/snapshot_into.hpp"

namespace vornhall::protocol {
namespace {

/// A field of the delta, moved out when the delta is ours to consume, else copied.
template <bool Move, class T>
decltype(auto) take(T& field) {
    // Either branch yields a reference, so nothing is moved or copied until the caller assigns
    // from the result.
    if constexpr (Move) {
        return std::move(field);
    } else {
        return static_cast<const T&>(field);
    }
}

/// The ids of a removal list, sorted once so that each baseline entry is one search.
class RemovedIds {
public:
    // Works on its own sorted copy, so the delta may list removals in any order and repeat an id.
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

// The `key_of` overloads let one set of templates check, search and merge all four entry types; a
// watched entry is keyed by the unit it refers to.
std::uint16_t key_of(const UnitState& unit) noexcept { return unit.id; }
std::uint16_t key_of(const UnitUpdate& unit) noexcept { return unit.id; }
std::uint16_t key_of(const CrowdMember& member) noexcept { return member.id; }
std::uint16_t key_of(const WatchedUnit& watched) noexcept { return watched.unit; }

/// The first key of `entries` that is not greater than the one before it.
template <class T>
std::optional<std::uint16_t> first_key_out_of_order(const std::vector<T>& entries) noexcept {
    // Starts at the second entry, so a list of none or one passes. Equal keys count as out of
    // order: 3, 5, 5 reports 5.
    for (std::size_t i = 1; i < entries.size(); ++i) {
        if (key_of(entries[i]) <= key_of(entries[i - 1])) {
            return key_of(entries[i]);
        }
    }
    return std::nullopt;
}

/// Overwrites `kept` with the baseline's entries without the removed ones, in order, with
/// room for `extra` more; entries already in `kept` are assigned over, so that their own lists
/// keep their capacity.
template <class T>
void keep_entries(std::vector<T>& kept, const std::vector<T>* base,
                  std::span<const std::uint16_t> removed, std::size_t extra) {
    // Without a baseline there is nothing to remove from, so `removed` is ignored and the list
    // starts empty.
    if (base == nullptr) {
        kept.clear();
        kept.reserve(extra);
        return;
    }
    // Reserved up front, so appending up to `extra` entries afterwards does not reallocate.
    kept.reserve(base->size() + extra);
    if (removed.empty()) {
        kept.assign(base->begin(), base->end());
        return;
    }
    const RemovedIds ids(removed);
    std::size_t count = 0;
    for (const T& entry : *base) {
        if (ids.contains(key_of(entry))) {
            continue;
        }
        if (count < kept.size()) {
            kept[count] = entry;
        } else {
            kept.push_back(entry);
        }
        ++count;
    }
    // Cuts what `kept` still holds from its earlier use. With four old entries and a baseline of
    // 2, 5, 9 less 5, slots 0 and 1 are assigned and the last two are erased.
    kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(count), kept.end());
}

/// The index of the entry with `key` among the first `count` sorted entries, or `count`.
template <class T>
std::size_t search(const std::vector<T>& entries, std::size_t count, std::uint16_t key) noexcept {
    const auto end = entries.begin() + static_cast<std::ptrdiff_t>(count);
    const auto found =
        std::lower_bound(entries.begin(), end, key,
                         [](const T& entry, std::uint16_t k) { return key_of(entry) < k; });
    // `lower_bound` gives the first key not below `key`, which may be the end or a larger key, so
    // both are ruled out before it counts as a match.
    if (found != end && key_of(*found) == key) {
        return static_cast<std::size_t>(found - entries.begin());
    }
    return count;
}

/// Merges the sorted entries appended after the first `kept` ones into their sorted places.
template <class T>
void merge_appended(std::vector<T>& entries, std::size_t kept) {
    // With nothing appended, or nothing kept before the appended entries, the list is already one
    // sorted run. Past this check both `middle - 1` and `middle` refer to real entries.
    if (kept == entries.size() || kept == 0) {
        return;
    }
    const auto middle = entries.begin() + static_cast<std::ptrdiff_t>(kept);
    // Both runs are sorted, so comparing their touching ends is enough: 2, 5 followed by 7, 8
    // needs no merge, while 2, 9 followed by 3 does.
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
    // Tests presence, not value: a field that is there but holds zero or false counts. The list
    // must match the fields `update_unit` writes, or a new unit could keep a default value
    // unnoticed.
    return unit.position && unit.height && unit.facing && unit.health && unit.max_health &&
           unit.resource && unit.pools && unit.runes && unit.cast && unit.auras && unit.twelfth &&
           unit.target && unit.in_combat && unit.fifteenth && unit.utilities;
}

// Fields absent from the update leave the unit as it was. When `Move` is set, the pools, runes,
// auras and utilities are moved out of the update, so it can't be applied a second time.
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
std::expected<void, DeltaError> place_units(Delta& delta, const Snapshot* base,
                                            std::vector<UnitState>& units) {
    keep_entries(units, base != nullptr ? &base->units : nullptr, delta.removed_units,
                 delta.units.size());
    // Fixed before anything is appended, because only this prefix is sorted as a whole. Baseline
    // 2, 5, 9 with 5 removed and updates 3 and 9 gives the prefix 2, 9; unit 9 is updated in
    // place, 3 goes to the end and the merge yields 2, 3, 9.
    const std::size_t kept = units.size();
    for (auto& update : delta.units) {
        const std::size_t at = search(units, kept, update.id);
        if (at != kept) {
            update_unit<Move>(units[at], update);
            continue;
        }
        // A unit that is both removed and updated also gets here, since its old entry is gone, and
        // so must be complete like a new one.
        if (!is_complete(update)) {
            return std::unexpected(delta_error::Missing{update.id});
        }
        UnitState& unit = units.emplace_back();
        unit.id = update.id;
        update_unit<Move>(unit, update);
    }
    merge_appended(units, kept);
    return {};
}

/// Steps 4 and 5: entries that replace whole ones with the same key or are added.
template <bool Move, class T, class Updates>
void place_entries(std::vector<T>& entries, const std::vector<T>* base,
                   std::span<const std::uint16_t> removed, Updates& updates) {
    // Unlike units, these entries come whole, so a match is replaced outright and no completeness
    // check is needed.
    keep_entries(entries, base, removed, updates.size());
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
}

/// A kept field: the delta's value when it has one, else the baseline's (then known).
template <bool Move, class T, class Own>
void keep_field(T& out, Own& own, const T* base) {
    if (own) {
        out = take<Move>(*own);
        return;
    }
    assert(base != nullptr && "a field absent without a baseline was refused as missing");
    out = *base;
}

template <bool Move, class Delta>
std::expected<void, DeltaError> apply(Delta& delta, const Snapshot* baseline, Snapshot& out) {
    // `out` is overwritten while the baseline is still being read, so sharing one object would
    // destroy the entries being copied.
    assert(baseline != &out && "a snapshot is not built over its own baseline");
    // Stays null when the delta names no baseline, even if the caller passed one; that baseline is
    // then ignored.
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
    // Checked before placing: a repeated new id would otherwise be appended twice, and the merge
    // relies on the appended run being sorted.
    if (const auto id = first_key_out_of_order(delta.units)) {
        return std::unexpected(delta_error::UnitsOutOfOrder{*id});
    }
    // Writes `out.units` before the later checks have run, so an error from here on can leave
    // `out` partly rewritten, and a delta being consumed partly moved from.
    if (auto placed = place_units<Move>(delta, base, out.units); !placed) {
        return placed;
    }
    if (const auto id = first_key_out_of_order(delta.crowd)) {
        return std::unexpected(delta_error::CrowdOutOfOrder{*id});
    }
    if (const auto id = first_key_out_of_order(delta.watched)) {
        return std::unexpected(delta_error::WatchedOutOfOrder{*id});
    }
    // NOTE: without a baseline every kept field must come with the delta; with one, a
    // baseline whose own phase is absent keeps it absent.
    if (base == nullptr && (!delta.phase || !delta.list_a || !delta.ground || !delta.own)) {
        // The missing field belongs to the snapshot and not to a unit, so `snapshot_field_id`
        // stands where a unit id would.
        return std::unexpected(delta_error::Missing{snapshot_field_id});
    }

    // The check above guarantees that a null baseline comes with all four values present, which is
    // what the assertion in `keep_field` relies on.
    keep_field<Move>(out.phase, delta.phase, base != nullptr ? &base->phase : nullptr);
    keep_field<Move>(out.list_a, delta.list_a, base != nullptr ? &base->list_a : nullptr);
    keep_field<Move>(out.ground, delta.ground, base != nullptr ? &base->ground : nullptr);
    keep_field<Move>(out.own, delta.own, base != nullptr ? &base->own : nullptr);
    place_entries<Move>(out.crowd, base != nullptr ? &base->crowd : nullptr, delta.removed_crowd,
                        delta.crowd);
    place_entries<Move>(out.watched, base != nullptr ? &base->watched : nullptr,
                        delta.removed_watched, delta.watched);
    out.tick = delta.tick;
    return {};
}

/// A new snapshot built by `apply`; a failure builds nothing.
template <bool Move, class Delta>
std::expected<Snapshot, DeltaError> apply_afresh(Delta& delta, const Snapshot* baseline) {
    Snapshot snapshot;
    if (auto applied = apply<Move>(delta, baseline, snapshot); !applied) {
        return std::unexpected(applied.error());
    }
    return snapshot;
}

}  // namespace

std::expected<Snapshot, DeltaError> apply_snapshot_delta(const SnapshotDelta& delta,
                                                         const Snapshot* baseline) {
    return apply_afresh<false>(delta, baseline);
}

// Consumes the delta: its lists are moved into the result, so the caller should not read them
// afterwards, even after an error.
std::expected<Snapshot, DeltaError> apply_snapshot_delta(SnapshotDelta&& delta,
                                                         const Snapshot* baseline) {
    return apply_afresh<true>(delta, baseline);
}

// Reuses the storage `out` already has, which suits a caller that applies one delta after another.
// Use `out` only on success, and never pass the baseline itself as `out`.
std::expected<void, DeltaError> apply_snapshot_delta_into(const SnapshotDelta& delta,
                                                          const Snapshot* baseline, Snapshot& out) {
    return apply<false>(delta, baseline, out);
}

// Fills the same fields that `is_complete` asks for, so that the update can introduce the unit
// where the baseline lacks it. A field added to one belongs in the other and in `update_unit` too.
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

// Needs the units sorted by id. Returns null when the id is absent; otherwise the pointer refers
// into `snapshot` and lasts only as long as its unit list is left unchanged.
const UnitState* find_snapshot_unit(const Snapshot& snapshot, std::uint16_t id) noexcept {
    const std::vector<UnitState>& units = snapshot.units;
    if (units.empty()) {
        return nullptr;
    }
    std::size_t base = 0;
    std::size_t n = units.size();
    // If the id is present, it lies within the `n` entries from `base`. Looking for 5 in 2, 5, 9:
    // half is 1 and 5 >= 5 moves `base` to 1; then 9 is too large, `n` drops to 1 and entry 1
    // matches.
    while (n > 1) {
        const std::size_t half = n / 2;
        if (id >= units[base + half].id) {
            base += half;
        }
        // Shrinks by the same amount whichever way the comparison went, so the number of rounds
        // depends only on the list's size.
        n -= half;
    }
    return units[base].id == id ? &units[base] : nullptr;
}

// Only the preparation phase yields closed gates; an absent phase and a decided match both count
// as open.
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

// `opens_at` matters only while the gates are closed. With a preparation tick of 300, tick 299
// gives false and 300 gives true.
bool gates_open_at(const Gates& gates, std::uint64_t tick) noexcept {
    return gates.is_open || tick >= gates.opens_at;
}

// `is_still` exists only while airborne, so the grounded case has to be settled first.
AirState own_air_state(const OwnState& own) noexcept {
    if (!own.airborne) {
        return AirState::Grounded;
    }
    return own.airborne->is_still ? AirState::AirborneStill : AirState::AirborneMoving;
}

}  // namespace vornhall::protocol
