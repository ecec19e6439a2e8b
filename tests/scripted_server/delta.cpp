/*
 * Turns two snapshots into the delta the server sends, with protocol::wire_equal alone deciding
 * what counts as a change. Without a baseline, make_snapshot_delta copies the target whole; with
 * one, it goes through the snapshot-level fields, then units, then crowd and watched entries.
 * Units are matched by id and compared field by field through changed_unit, while crowd and
 * watched entries are sent whole by diff_entries when they differ in any way. Nothing is kept
 * between calls, so the caller must pass the snapshot the client really holds.
 */
#include "tests/scripted_server/delta.hpp"

#include <algorithm>
#include <optional>
#include <vector>

namespace vornhall::scripted {

namespace {

/// Sets `out` to `to` unless it equals `from`.
template <class T>
void put_changed(std::optional<T>& out, const T& from, const T& to) {
    // Leaves `out` empty on equality, and an empty optional is how the delta says that the
    // receiver keeps its old value.
    if (!protocol::wire_equal(from, to)) {
        out = to;
    }
}

/// The changed fields of a unit; none when nothing changed.
std::optional<protocol::UnitUpdate> changed_unit(const protocol::UnitState& from,
                                                 const protocol::UnitState& to) {
    protocol::UnitUpdate update;
    update.id = to.id;
    put_changed(update.position, from.position, to.position);
    put_changed(update.height, from.height, to.height);
    put_changed(update.facing, from.facing, to.facing);
    put_changed(update.health, from.health, to.health);
    put_changed(update.max_health, from.max_health, to.max_health);
    put_changed(update.resource, from.resource, to.resource);
    put_changed(update.pools, from.pools, to.pools);
    put_changed(update.runes, from.runes, to.runes);
    put_changed(update.cast, from.cast, to.cast);
    put_changed(update.auras, from.auras, to.auras);
    put_changed(update.twelfth, from.twelfth, to.twelfth);
    put_changed(update.target, from.target, to.target);
    put_changed(update.in_combat, from.in_combat, to.in_combat);
    put_changed(update.fifteenth, from.fifteenth, to.fifteenth);
    put_changed(update.utilities, from.utilities, to.utilities);
    // An update that carries nothing but the id is the yardstick for "no change". A field added to
    // the update needs a put_changed line above, or its changes are never noticed here.
    protocol::UnitUpdate unchanged;
    unchanged.id = to.id;
    if (protocol::wire_equal(update, unchanged)) {
        return std::nullopt;
    }
    return update;
}

/// Entries of `to` that are new or changed against `from`, and the keys `from` has alone.
template <class T, class Key>
void diff_entries(const std::vector<T>& from, const std::vector<T>& to, Key key,
                  std::vector<T>& changed, std::vector<std::uint16_t>& removed) {
    // With keys 1, 2, 3 in `from` and 2, 3, 4 in `to`, where entry 3 differs, `removed` gets 1 and
    // `changed` gets 3 and 4. Keys should be unique within a list, as find_if compares against the
    // first match only.
    for (const T& old : from) {
        if (std::none_of(to.begin(), to.end(), [&](const T& e) { return key(e) == key(old); })) {
            removed.push_back(key(old));
        }
    }
    for (const T& entry : to) {
        const auto old = std::find_if(from.begin(), from.end(),
                                      [&](const T& e) { return key(e) == key(entry); });
        if (old == from.end() || !protocol::wire_equal(*old, entry)) {
            changed.push_back(entry);
        }
    }
}

}  // namespace

protocol::SnapshotDelta make_snapshot_delta(const protocol::Snapshot* baseline,
                                            const protocol::Snapshot& target) {
    protocol::SnapshotDelta delta;
    delta.tick = target.tick;
    // The baseline tick and the removal lists keep their defaults here, since there is nothing to
    // subtract from.
    if (baseline == nullptr) {
        delta.phase = target.phase;
        delta.list_a = target.list_a;
        delta.ground = target.ground;
        delta.own = target.own;
        for (const protocol::UnitState& unit : target.units) {
            delta.units.push_back(protocol::full_unit_update(unit));
        }
        delta.crowd = target.crowd;
        delta.watched = target.watched;
        return delta;
    }
    delta.baseline = baseline->tick;
    if (target.phase && !protocol::wire_equal(baseline->phase, target.phase)) {
        delta.phase = target.phase;
    }
    put_changed(delta.list_a, baseline->list_a, target.list_a);
    put_changed(delta.ground, baseline->ground, target.ground);
    put_changed(delta.own, baseline->own, target.own);
    for (const protocol::UnitState& old : baseline->units) {
        if (protocol::find_snapshot_unit(target, old.id) == nullptr) {
            delta.removed_units.push_back(old.id);
        }
    }
    for (const protocol::UnitState& unit : target.units) {
        const protocol::UnitState* old = protocol::find_snapshot_unit(*baseline, unit.id);
        // A unit the baseline lacks has no old fields to fall back on, so it must be sent in full.
        if (old == nullptr) {
            delta.units.push_back(protocol::full_unit_update(unit));
        } else if (std::optional<protocol::UnitUpdate> update = changed_unit(*old, unit)) {
            delta.units.push_back(std::move(*update));
        }
    }
    diff_entries(
        baseline->crowd, target.crowd, [](const protocol::CrowdMember& m) { return m.id; },
        delta.crowd, delta.removed_crowd);
    diff_entries(
        baseline->watched, target.watched, [](const protocol::WatchedUnit& w) { return w.unit; },
        delta.watched, delta.removed_watched);
    return delta;
}

}  // namespace vornhall::scripted
