// Applying snapshot deltas: the failure table and its order, the field rules of updates, the
// kept snapshot-level fields, and the unit search.

#include "protocol/snapshot.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "protocol/server_messages.hpp"
#include "protocol/snapshot_into.hpp"
#include "protocol/tests/support/random_value.hpp"

namespace vornhall::protocol {
namespace {

// Sets the sorting key and one payload field. Two members with the same id but a different x show
// which entry ended up in a snapshot.
CrowdMember crowd_member(std::uint16_t id, std::int16_t x = 0) {
    CrowdMember member;
    member.id = id;
    member.x = x;
    return member;
}

// The counterpart for watched units, whose key is `unit`; `fourth` is the payload that tells two
// entries of one key apart.
WatchedUnit watched_unit(std::uint16_t unit, std::uint32_t fourth = 0) {
    WatchedUnit watched;
    watched.unit = unit;
    watched.fourth = fourth;
    return watched;
}

/// An update of `id` whose every other field is absent (unchanged).
UnitUpdate unit_update(std::uint16_t id) {
    UnitUpdate update;
    update.id = id;
    return update;
}

// Enough for a unit the baseline holds, but not for a new one. The failure tests use it to provoke
// a Missing error.
UnitUpdate health_update(std::uint16_t id, std::uint16_t health) {
    UnitUpdate update = unit_update(id);
    update.health = health;
    return update;
}

UnitAura aura(content::AuraId id, std::uint16_t source = 0) {
    UnitAura aura;
    aura.aura = id;
    aura.source = source;
    aura.end = 90;
    return aura;
}

OwnState own_state(std::uint16_t unit) {
    OwnState own;
    own.unit = unit;
    return own;
}

// Leaves the rest at its defaults, which is enough for the search tests, as they look at ids
// alone.
UnitState unit_state(std::uint16_t id) {
    UnitState unit;
    unit.id = id;
    return unit;
}

/// An update that carries every field, as a new unit needs.
UnitUpdate full_unit(std::uint16_t id) {
    UnitUpdate unit;
    unit.id = id;
    // The position depends on the id, so that units differ from one another: unit 5 stands at x
    // 50.
    unit.position = Point16{static_cast<std::int16_t>(id * 10), -5};
    unit.height = 0;
    unit.facing = Facing{127, 0};
    unit.health = 100;
    unit.max_health = 100;
    unit.resource = 50;
    unit.pools = std::vector<std::uint32_t>{1, 2};
    unit.runes = std::vector<Rune>{};
    // Cast, `twelfth` and `target` have two optional layers: an absent outer layer means
    // unchanged, a present outer layer with an empty inner one means cleared. A new unit needs the
    // outer layer even when it has no cast.
    unit.cast = std::optional<Cast>(Cast{42, 7, 10, 40});
    unit.auras = std::vector<UnitAura>{aura(3, id)};
    unit.twelfth = std::optional<std::uint32_t>(9);
    unit.target = std::optional<std::uint16_t>(2);
    unit.in_combat = true;
    unit.fifteenth = false;
    unit.utilities = std::vector<UtilityState>{{500, std::nullopt}};
    return unit;
}

/// A delta that stands alone: every kept field present, units 1, 2 and 5.
SnapshotDelta full_delta(std::uint64_t tick = 100) {
    // `baseline` stays unset, which is what makes the delta stand alone. Tests that need a change
    // against a held snapshot start from `empty_delta` instead.
    SnapshotDelta delta;
    delta.tick = tick;
    delta.phase = MatchPhase{phase::Preparation{150}};
    delta.units = {full_unit(1), full_unit(2), full_unit(5)};
    delta.list_a = std::vector<EntryA>(1);
    delta.ground = std::vector<GroundObject>{};
    delta.own = std::optional<OwnState>(own_state(1));
    delta.crowd = {crowd_member(4), crowd_member(8)};
    delta.watched = {watched_unit(1), watched_unit(2)};
    return delta;
}

Snapshot full_snapshot(std::uint64_t tick = 100) {
    auto snapshot = apply_snapshot_delta(full_delta(tick), nullptr);
    // A fatal assertion cannot be used in a function that returns a value. A failure is recorded
    // here and the caller goes on with an empty snapshot.
    EXPECT_TRUE(snapshot.has_value());
    return snapshot.value_or(Snapshot{});
}

/// A delta against `baseline` that changes nothing.
SnapshotDelta empty_delta(std::uint64_t baseline, std::uint64_t tick) {
    SnapshotDelta delta;
    delta.tick = tick;
    // Must equal the tick of the snapshot later handed in as base; otherwise applying fails with
    // WrongBaseline.
    delta.baseline = baseline;
    return delta;
}

std::vector<std::uint16_t> unit_ids(const Snapshot& snapshot) {
    std::vector<std::uint16_t> ids;
    for (const UnitState& unit : snapshot.units) {
        ids.push_back(unit.id);
    }
    return ids;
}

// --- Failures ---

struct FailureCase {
    std::string name;
    std::function<void(SnapshotDelta&)> change;  ///< applied to a delta that stands alone
    bool with_baseline = false;                  ///< against `full_snapshot(100)`
    // The error is compared whole, so the id or tick it carries must match as well as its kind.
    DeltaError expected;
};

TEST(ApplySnapshotDelta, FailureTable) {
    // Each change edits a fresh stand-alone delta of tick 101 with units 1, 2 and 5, unless it
    // replaces the delta altogether. Where an update lacks a field the error names the unit's id;
    // where a snapshot-level field is absent it carries `snapshot_field_id`.
    const std::vector<FailureCase> cases = {
        {"baseline not held", [](SnapshotDelta& d) { d.baseline = 77; }, false,
         delta_error::NoBaseline{77}},
        {"baseline of another tick", [](SnapshotDelta& d) { d.baseline = 99; }, true,
         delta_error::WrongBaseline{100, 99}},
        {"new unit without position", [](SnapshotDelta& d) { d.units[1].position.reset(); }, false,
         delta_error::Missing{2}},
        {"new unit without the outer cast layer", [](SnapshotDelta& d) { d.units[2].cast.reset(); },
         false, delta_error::Missing{5}},
        {"new unit without utilities", [](SnapshotDelta& d) { d.units[0].utilities.reset(); },
         false, delta_error::Missing{1}},
        {"no phase without baseline", [](SnapshotDelta& d) { d.phase.reset(); }, false,
         delta_error::Missing{snapshot_field_id}},
        {"no list_a without baseline", [](SnapshotDelta& d) { d.list_a.reset(); }, false,
         delta_error::Missing{snapshot_field_id}},
        {"no ground without baseline", [](SnapshotDelta& d) { d.ground.reset(); }, false,
         delta_error::Missing{snapshot_field_id}},
        {"no own without baseline", [](SnapshotDelta& d) { d.own.reset(); }, false,
         delta_error::Missing{snapshot_field_id}},
        {"units 3, 7, 7",
         [](SnapshotDelta& d) {
             // Ids must strictly rise, so a repeated id counts as out of order. The error names
             // the id that broke the order, here the second 7.
             d.units = {full_unit(3), full_unit(7), full_unit(7)};
         },
         false, delta_error::UnitsOutOfOrder{7}},
        {"units going down",
         [](SnapshotDelta& d) {
             d.units = {full_unit(9), full_unit(4)};
         },
         false, delta_error::UnitsOutOfOrder{4}},
        {"crowd 3, 7, 7",
         [](SnapshotDelta& d) {
             d.crowd = {crowd_member(3), crowd_member(7), crowd_member(7)};
         },
         false, delta_error::CrowdOutOfOrder{7}},
        {"watched 3, 7, 7",
         [](SnapshotDelta& d) {
             d.watched = {watched_unit(3), watched_unit(7), watched_unit(7)};
         },
         false, delta_error::WatchedOutOfOrder{7}},
        // The first failure in the order of the steps wins.
        {"units out of order before a missing field",
         [](SnapshotDelta& d) {
             // Unit 3 lacks its health and comes first in the list, yet the order error for unit 2
             // is expected: the order of the whole list is checked before the fields of its units.
             d.units = {full_unit(3), full_unit(2)};
             d.units[0].health.reset();
         },
         false, delta_error::UnitsOutOfOrder{2}},
        {"missing unit field before crowd order",
         [](SnapshotDelta& d) {
             // Two failures at once: unit 1 is incomplete and the crowd ids go down. The units are
             // built before the crowd is looked at, so Missing wins.
             d.units[0].health.reset();
             d.crowd = {crowd_member(2), crowd_member(1)};
         },
         false, delta_error::Missing{1}},
        {"crowd order before a missing snapshot field",
         [](SnapshotDelta& d) {
             d.phase.reset();
             d.crowd = {crowd_member(2), crowd_member(1)};
         },
         false, delta_error::CrowdOutOfOrder{1}},
        {"baseline before unit order",
         [](SnapshotDelta& d) {
             // No snapshot is handed in and the units repeat an id. The baseline is settled before
             // the units are read, so its error is the one returned.
             d.baseline = 5;
             d.units = {full_unit(3), full_unit(3)};
         },
         false, delta_error::NoBaseline{5}},
        // Removed first, then inserted again: it must be whole.
        {"unit removed and updated again",
         [](SnapshotDelta& d) {
             // The baseline does hold unit 2, but the removal takes it out first. The health-only
             // update then meets an unknown id and is treated as an incomplete new unit.
             d = empty_delta(100, 101);
             d.removed_units = {2};
             d.units = {health_update(2, 7)};
         },
         true, delta_error::Missing{2}},
        {"unit update for an unknown id against a baseline",
         [](SnapshotDelta& d) {
             // The baseline holds units 1, 2 and 5, so an update of 3 is an insertion and has to
             // carry every field.
             d = empty_delta(100, 101);
             d.units = {health_update(3, 7)};
         },
         true, delta_error::Missing{3}},
    };
    const Snapshot baseline = full_snapshot(100);
    for (const FailureCase& c : cases) {
        SnapshotDelta delta = full_delta(101);
        c.change(delta);
        const Snapshot* base = c.with_baseline ? &baseline : nullptr;
        // The three ways of applying a delta must report the same error. This one is given the
        // delta as an lvalue, so it can be used again below.
        const auto copied = apply_snapshot_delta(delta, base);
        ASSERT_FALSE(copied.has_value()) << c.name;
        EXPECT_EQ(copied.error(), c.expected) << c.name << ": kind " << copied.error().index();
        // The target starts out filled, so that phase, lists or units left in it would show if
        // they were taken for the fields the delta lacks.
        Snapshot kept = full_snapshot(90);
        const auto into = apply_snapshot_delta_into(delta, base, kept);
        ASSERT_FALSE(into.has_value()) << c.name;
        EXPECT_EQ(into.error(), c.expected) << c.name;
        // Comes last, since the callee may take the contents of a delta passed as an rvalue.
        const auto moved = apply_snapshot_delta(std::move(delta), base);
        ASSERT_FALSE(moved.has_value()) << c.name;
        EXPECT_EQ(moved.error(), c.expected) << c.name;
    }
}

TEST(ApplySnapshotDelta, KeptFieldsComeFromTheBaseline) {
    const Snapshot baseline = full_snapshot(100);
    const auto next = apply_snapshot_delta(empty_delta(100, 103), &baseline);
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->tick, 103u);
    // Copying the baseline and changing the tick makes the comparison cover the whole snapshot,
    // not a chosen few fields.
    Snapshot expected = baseline;
    expected.tick = 103;
    EXPECT_TRUE(wire_equal(*next, expected));
}

TEST(ApplySnapshotDelta, AStandAloneDeltaIgnoresAHandedInSnapshot) {
    const Snapshot other = full_snapshot(50);
    SnapshotDelta delta = full_delta(100);
    // The handed-in snapshot holds units 1, 2 and 5. The result must be unit 9 alone, and the
    // removal of unit 1 has nothing to act on and is no error.
    delta.units = {full_unit(9)};
    delta.removed_units = {1};
    const auto snapshot = apply_snapshot_delta(delta, &other);
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(unit_ids(*snapshot), std::vector<std::uint16_t>{9});

    // The other snapshot does have a phase, but a delta that names no baseline may not borrow it.
    delta.phase.reset();
    const auto failed = apply_snapshot_delta(delta, &other);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), DeltaError{delta_error::Missing{snapshot_field_id}});
}

// --- Updates ---

TEST(ApplySnapshotDelta, UpdatesChangeOnlyTheirPresentFields) {
    const Snapshot baseline = full_snapshot(100);
    SnapshotDelta delta = empty_delta(100, 101);
    UnitUpdate update = unit_update(2);
    update.health = 40;
    // A present but empty list empties the field, unlike an absent one, which would keep the
    // baseline's two values.
    update.pools = std::vector<std::uint32_t>{};
    // Lists are replaced, not merged: the baseline's aura 3 is gone afterwards.
    update.auras = std::vector<UnitAura>{aura(8), aura(9)};
    delta.units = {update};
    const auto next = apply_snapshot_delta(delta, &baseline);
    ASSERT_TRUE(next.has_value());

    const UnitState* unit = find_snapshot_unit(*next, 2);
    ASSERT_NE(unit, nullptr);
    // Starts from the baseline's unit and edits just the three updated fields, so a change to some
    // other field fails the comparison too.
    UnitState expected = *find_snapshot_unit(baseline, 2);
    expected.health = 40;
    expected.pools.clear();
    expected.auras = {aura(8), aura(9)};
    EXPECT_TRUE(wire_equal(*unit, expected));
    EXPECT_TRUE(wire_equal(*find_snapshot_unit(*next, 1), *find_snapshot_unit(baseline, 1)));
    // The baseline is only read.
    EXPECT_EQ(find_snapshot_unit(baseline, 2)->health, 100);
}

TEST(ApplySnapshotDelta, DoubleOptionalFieldsClearSetOrKeep) {
    const Snapshot baseline = full_snapshot(100);
    SnapshotDelta delta = empty_delta(100, 101);
    UnitUpdate clears = unit_update(1);
    // An engaged outer optional around an empty inner one, which clears the cast. Leaving the
    // field untouched would keep it.
    clears.cast = std::optional<Cast>();
    clears.twelfth = std::optional<std::uint32_t>();
    clears.target = std::optional<std::uint16_t>();
    UnitUpdate sets = unit_update(2);
    sets.cast = std::optional<Cast>(Cast{77, std::nullopt, 100, 130});
    sets.target = std::optional<std::uint16_t>(5);
    // The update of unit 5 carries an id and nothing else, which is valid for a held unit and
    // changes nothing.
    delta.units = {clears, sets, unit_update(5)};
    const auto next = apply_snapshot_delta(delta, &baseline);
    ASSERT_TRUE(next.has_value());

    const UnitState& ended = *find_snapshot_unit(*next, 1);
    EXPECT_FALSE(ended.cast.has_value());
    EXPECT_FALSE(ended.twelfth.has_value());
    EXPECT_FALSE(ended.target.has_value());
    const UnitState& started = *find_snapshot_unit(*next, 2);
    ASSERT_TRUE(started.cast.has_value());
    EXPECT_EQ(started.cast->spell, 77);
    EXPECT_EQ(started.target, std::optional<std::uint16_t>(5));
    // The update of unit 2 left `twelfth` out, so the 9 from the baseline remains although its
    // cast and target changed.
    EXPECT_EQ(started.twelfth, std::optional<std::uint32_t>(9));
    const UnitState& kept = *find_snapshot_unit(*next, 5);
    ASSERT_TRUE(kept.cast.has_value());
    EXPECT_EQ(kept.cast->spell, 42);
}

TEST(ApplySnapshotDelta, UnitsAreRemovedAndInsertedInOrder) {
    const Snapshot baseline = full_snapshot(100);
    SnapshotDelta delta = empty_delta(100, 101);
    // Removal lists may be unsorted, repeat an id or name one that is not held, such as 300. Of
    // the baseline's 1, 2 and 5 this leaves 2.
    delta.removed_units = {5, 1, 1, 300};
    UnitUpdate again = full_unit(1);
    again.health = 1;
    // The new units land before, between and after the kept unit 2, so the result has to be merged
    // by id: 0, 1, 2, 3, 4, 9. Unit 1 was removed above and is therefore sent whole.
    delta.units = {full_unit(0), again, full_unit(3), full_unit(4)};
    delta.units.push_back(full_unit(9));
    const auto next = apply_snapshot_delta(delta, &baseline);
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(unit_ids(*next), (std::vector<std::uint16_t>{0, 1, 2, 3, 4, 9}));
    EXPECT_EQ(find_snapshot_unit(*next, 1)->health, 1);
}

TEST(ApplySnapshotDelta, CrowdAndWatchedEntriesReplaceWholeEntries) {
    const Snapshot baseline = full_snapshot(100);
    SnapshotDelta delta = empty_delta(100, 101);
    // The baseline has members 4 and 8. Member 1 is inserted, 8 is replaced and 4 is dropped,
    // which leaves 1 and 8. Crowd entries have no optional fields to merge, so a new member needs
    // no special form.
    delta.crowd = {crowd_member(1, 11), crowd_member(8, 88)};
    delta.removed_crowd = {4};
    // The same three operations on the baseline's units 1 and 2: 2 is replaced, 3 is inserted and
    // 1 is dropped.
    delta.watched = {watched_unit(2, 22), watched_unit(3, 33)};
    delta.removed_watched = {1};
    const auto next = apply_snapshot_delta(delta, &baseline);
    ASSERT_TRUE(next.has_value());
    ASSERT_EQ(next->crowd.size(), 2u);
    EXPECT_TRUE(wire_equal(next->crowd[0], crowd_member(1, 11)));
    EXPECT_TRUE(wire_equal(next->crowd[1], crowd_member(8, 88)));
    ASSERT_EQ(next->watched.size(), 2u);
    EXPECT_TRUE(wire_equal(next->watched[0], watched_unit(2, 22)));
    EXPECT_TRUE(wire_equal(next->watched[1], watched_unit(3, 33)));
}

TEST(ApplySnapshotDelta, OwnStateIsKeptClearedOrSet) {
    const Snapshot baseline = full_snapshot(100);
    SnapshotDelta keep = empty_delta(100, 101);
    // With the outer layer absent, the own state for unit 1 is carried over.
    EXPECT_EQ(apply_snapshot_delta(keep, &baseline)->own->unit, 1);

    SnapshotDelta clear = empty_delta(100, 101);
    // The outer layer is present and the inner one empty: the receiver must drop its own state,
    // not keep it.
    clear.own = std::optional<OwnState>();
    EXPECT_FALSE(apply_snapshot_delta(clear, &baseline)->own.has_value());

    SnapshotDelta set = empty_delta(100, 101);
    set.own = std::optional<OwnState>(own_state(6));
    EXPECT_EQ(apply_snapshot_delta(set, &baseline)->own->unit, 6);
}

TEST(ApplySnapshotDelta, ListsAndPhaseReplaceTheBaselines) {
    const Snapshot baseline = full_snapshot(100);
    SnapshotDelta delta = empty_delta(100, 101);
    delta.phase = MatchPhase{phase::Open{150}};
    // The baseline has one entry here, so an empty result shows that the present list replaced it.
    delta.list_a = std::vector<EntryA>{};
    GroundObject area;
    area.id = 3;
    area.kind = ground::Area{4};
    delta.ground = std::vector<GroundObject>{area};
    const auto next = apply_snapshot_delta(delta, &baseline);
    ASSERT_TRUE(next.has_value());
    EXPECT_TRUE(next->list_a.empty());
    ASSERT_EQ(next->ground.size(), 1u);
    EXPECT_EQ(next->ground[0].id, 3u);
    ASSERT_TRUE(next->phase.has_value());
    EXPECT_TRUE(std::holds_alternative<phase::Open>(*next->phase));
}

TEST(ApplySnapshotDelta, ADecodedDatagramApplies) {
    const Snapshot baseline = full_snapshot(100);
    SnapshotDelta delta = empty_delta(100, 104);
    delta.units = {unit_update(5)};
    // The negative x checks that the sign survives the encoding as well as the merge into the held
    // unit.
    delta.units[0].position = Point16{-300, 400};
    const auto decoded = decode_server_datagram(encode_server_datagram(delta));
    ASSERT_TRUE(decoded.has_value());
    const auto next = apply_snapshot_delta(std::get<SnapshotDelta>(std::move(*decoded)), &baseline);
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(find_snapshot_unit(*next, 5)->position.x, -300);
    EXPECT_EQ(find_snapshot_unit(*next, 5)->position.y, 400);
}

// --- Deltas made as a server makes them ---

/// Sets `out` when the value changed, or at random when it did not (servers may resend).
template <class T>
void diff_field(std::optional<T>& out, const T& from, const T& to, test::Rng& rng) {
    // The random draw happens only when the values are equal, and resends about one in four of
    // them. For a field that is itself optional, assigning an empty `to` engages the outer layer,
    // so an ended cast becomes a clear and not an unchanged field.
    if (!wire_equal(from, to) || rng() % 4 == 0) {
        out = to;
    }
}

UnitUpdate changed_fields(const UnitState& from, const UnitState& to, test::Rng& rng) {
    UnitUpdate update;
    // The id is set even when no other field follows. A new field of a unit must be added to the
    // list below, or changes to it would go unsent and the rebuilt snapshot would differ from the
    // target.
    update.id = to.id;
    diff_field(update.position, from.position, to.position, rng);
    diff_field(update.height, from.height, to.height, rng);
    diff_field(update.facing, from.facing, to.facing, rng);
    diff_field(update.health, from.health, to.health, rng);
    diff_field(update.max_health, from.max_health, to.max_health, rng);
    diff_field(update.resource, from.resource, to.resource, rng);
    diff_field(update.pools, from.pools, to.pools, rng);
    diff_field(update.runes, from.runes, to.runes, rng);
    diff_field(update.cast, from.cast, to.cast, rng);
    diff_field(update.auras, from.auras, to.auras, rng);
    diff_field(update.twelfth, from.twelfth, to.twelfth, rng);
    diff_field(update.target, from.target, to.target, rng);
    diff_field(update.in_combat, from.in_combat, to.in_combat, rng);
    diff_field(update.fifteenth, from.fifteenth, to.fifteenth, rng);
    diff_field(update.utilities, from.utilities, to.utilities, rng);
    return update;
}

/// Keyed entries of `to` that are new or changed against `from`, and the keys dropped.
template <class T, class Key>
void diff_entries(const std::vector<T>& from, const std::vector<T>& to, Key key,
                  std::vector<T>& changed, std::vector<std::uint16_t>& removed, test::Rng& rng) {
    // A key of the old list that the new one no longer has becomes a removal.
    for (const T& old : from) {
        const bool kept = std::any_of(to.begin(), to.end(),
                                      [&](const T& entry) { return key(entry) == key(old); });
        if (!kept) {
            removed.push_back(key(old));
        }
    }
    // NOTE: removal lists need no order; shuffle them to show it.
    std::shuffle(removed.begin(), removed.end(), rng);
    // Walking `to` in its own order keeps the changed entries sorted, as the receiver demands of
    // crowd and watched ids.
    for (const T& entry : to) {
        const auto old = std::find_if(from.begin(), from.end(),
                                      [&](const T& e) { return key(e) == key(entry); });
        // The end test must come first, as it keeps the comparison from dereferencing the end
        // iterator for a new key.
        if (old == from.end() || !wire_equal(*old, entry) || rng() % 4 == 0) {
            changed.push_back(entry);
        }
    }
}

/// The delta from `base` to `target`, as a server would send it.
SnapshotDelta make_delta(const Snapshot& base, const Snapshot& target, test::Rng& rng) {
    SnapshotDelta delta;
    delta.tick = target.tick;
    delta.baseline = base.tick;
    // The phase has a single optional layer in the delta, so an absent phase can only mean
    // unchanged. A target without a phase could not be expressed, which is why `random_snapshot`
    // supplies one.
    if (!wire_equal(base.phase, target.phase) || rng() % 4 == 0) {
        delta.phase = target.phase;
    }
    diff_field(delta.list_a, base.list_a, target.list_a, rng);
    diff_field(delta.ground, base.ground, target.ground, rng);
    diff_field(delta.own, base.own, target.own, rng);
    for (const UnitState& old : base.units) {
        // Relies on the search returning null for an id that is not held. These removals stay in
        // the base's order, unlike those of `diff_entries`.
        if (find_snapshot_unit(target, old.id) == nullptr) {
            delta.removed_units.push_back(old.id);
        }
    }
    for (const UnitState& unit : target.units) {
        const UnitState* old = find_snapshot_unit(base, unit.id);
        // A held unit gets just its changes, a new one a full update. Units that did not change
        // are sent too, possibly with nothing but their id, and the target's order keeps the ids
        // rising.
        delta.units.push_back(old != nullptr ? changed_fields(*old, unit, rng)
                                             : full_unit_update(unit));
    }
    diff_entries(
        base.crowd, target.crowd, [](const CrowdMember& m) { return m.id; }, delta.crowd,
        delta.removed_crowd, rng);
    diff_entries(
        base.watched, target.watched, [](const WatchedUnit& w) { return w.unit; }, delta.watched,
        delta.removed_watched, rng);
    return delta;
}

/// Sorted entries with unique keys below 40, so that snapshots share many of them.
template <class T, class Key>
std::vector<T> random_entries(test::Rng& rng, Key key) {
    // Between 0 and 11 entries before duplicates are dropped, so empty lists occur as well.
    std::vector<T> entries(rng() % 12);
    for (T& entry : entries) {
        test::randomize(rng, entry);
        // `key` returns a reference, so this writes the id into the entry. It must follow the
        // randomizing, which would overwrite it.
        key(entry) = static_cast<std::uint16_t>(rng() % 40);
    }
    // Needed twice: `std::unique` drops only equal neighbours, and snapshots keep their entries in
    // rising order.
    std::sort(entries.begin(), entries.end(),
              [&](const T& a, const T& b) { return key(a) < key(b); });
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [&](const T& a, const T& b) { return key(a) == key(b); }),
                  entries.end());
    return entries;
}

Snapshot random_snapshot(test::Rng& rng, std::uint64_t tick) {
    Snapshot snapshot;
    test::randomize(rng, snapshot);
    // Set after the randomizing, because the tick has to match the baseline tick that later deltas
    // name.
    snapshot.tick = tick;
    if (!snapshot.phase) {
        snapshot.phase = MatchPhase{phase::Open{tick}};
    }
    // These lists replace the randomized ones, whose ids need be neither sorted nor unique. The
    // generic lambda returns a reference that can be written for a mutable entry and merely read
    // for the const ones in the sort.
    snapshot.units = random_entries<UnitState>(
        rng, [](auto& u) -> auto& { return u.id; });
    snapshot.crowd = random_entries<CrowdMember>(
        rng, [](auto& m) -> auto& { return m.id; });
    snapshot.watched = random_entries<WatchedUnit>(
        rng, [](auto& w) -> auto& { return w.unit; });
    return snapshot;
}

TEST(ApplySnapshotDelta, RebuildsTheServersSnapshotFromItsChanges) {
    test::Rng rng(17);
    Snapshot held = random_snapshot(rng, 1000);
    for (int round = 0; round < 300; ++round) {
        // The tick grows by 1 to 3, so the baseline differs from round to round and is not simply
        // the previous number.
        const Snapshot target = random_snapshot(rng, held.tick + 1 + rng() % 3);
        const SnapshotDelta delta = make_delta(held, target, rng);
        const auto copied = apply_snapshot_delta(delta, &held);
        ASSERT_TRUE(copied.has_value()) << round << ": kind " << copied.error().index();
        ASSERT_TRUE(wire_equal(*copied, target)) << round;

        // Sends the same delta through the datagram encoding, so that what the receiver applies is
        // what the wire delivered.
        const auto decoded = decode_server_datagram(encode_server_datagram(delta));
        ASSERT_TRUE(decoded.has_value()) << round;
        const auto moved =
            apply_snapshot_delta(std::get<SnapshotDelta>(std::move(*decoded)), &held);
        ASSERT_TRUE(moved.has_value()) << round;
        ASSERT_TRUE(wire_equal(*moved, target)) << round;
        // The next round builds on the rebuilt snapshot and not on the target, as a receiver
        // would.
        held = *moved;
    }
}

// NOTE: the receiver's way: each snapshot is built in the one dropped before it, whatever
// that held, and a failed build in between leaves nothing the next build would pick up.
TEST(ApplySnapshotDeltaInto, BuildsInADroppedSnapshotWhatAFreshOneGets) {
    test::Rng rng(29);
    Snapshot held = random_snapshot(rng, 1000);
    // Starts with unrelated random content, so even the first build has leftovers to overwrite.
    Snapshot spare = random_snapshot(rng, 10);
    for (int round = 0; round < 300; ++round) {
        const Snapshot target = random_snapshot(rng, held.tick + 1 + rng() % 3);
        SnapshotDelta delta = make_delta(held, target, rng);
        // Holds in rounds 2, 7, 12 and so on. Even ones, such as 2 and 12, break the units; odd
        // ones, such as 7 and 17, break the crowd.
        if (round % 5 == 2) {
            // NOTE: both fail after the units were built: a new unit lacking fields, and
            // crowd ids out of order.
            SnapshotDelta broken = delta;
            if (round % 2 == 0) {
                // Id 60000 lies above the random keys, which stay below 40. The update is thus in
                // order but belongs to no held unit.
                broken.units.push_back(health_update(60000, 1));
            } else {
                broken.crowd.push_back(crowd_member(60000));
                broken.crowd.push_back(crowd_member(0));
            }
            const auto refused = apply_snapshot_delta_into(broken, &held, spare);
            ASSERT_FALSE(refused.has_value()) << round;
            // A fresh build from the same broken delta supplies the expected error, so reuse of
            // the storage may not change which failure is reported.
            EXPECT_EQ(refused.error(), apply_snapshot_delta(broken, &held).error()) << round;
        }
        // Builds into the same target that a refused delta may have left half written, with no
        // reset in between.
        const auto built = apply_snapshot_delta_into(delta, &held, spare);
        ASSERT_TRUE(built.has_value()) << round << ": kind " << built.error().index();
        ASSERT_TRUE(wire_equal(spare, target)) << round;
        // The snapshot just built becomes the next baseline, and the old baseline becomes the
        // storage for the next build. The two must stay separate objects, since the baseline is
        // read while the other is written.
        std::swap(held, spare);
    }
}

TEST(ApplySnapshotDeltaInto, TheSameShapeAgainKeepsTheStorage) {
    const Snapshot baseline = full_snapshot(100);
    SnapshotDelta delta = empty_delta(100, 101);
    delta.units = {health_update(2, 7)};
    delta.units[0].auras = std::vector<UnitAura>{aura(4), aura(5)};
    Snapshot kept;
    // The first build fills an empty snapshot and so has to allocate. It sets the storage that the
    // second build is measured against.
    ASSERT_TRUE(apply_snapshot_delta_into(delta, &baseline, kept).has_value());
    const UnitState* units = kept.units.data();
    // The address of every unit's aura buffer, kept for comparison only. Units 1 and 5 have one
    // aura and unit 2 has two.
    std::vector<const void*> inner;
    for (const UnitState& unit : kept.units) {
        inner.push_back(unit.auras.data());
    }

    // Changes a value but no element count, so the existing buffers are large enough for the
    // second build.
    delta.units[0].health = 9;
    ASSERT_TRUE(apply_snapshot_delta_into(delta, &baseline, kept).has_value());
    // An unchanged address shows that the unit list was neither reallocated nor swapped for a new
    // one; the loop below asks the same of the inner lists.
    EXPECT_EQ(kept.units.data(), units);
    ASSERT_EQ(kept.units.size(), inner.size());
    for (std::size_t i = 0; i < kept.units.size(); ++i) {
        EXPECT_EQ(static_cast<const void*>(kept.units[i].auras.data()), inner[i]) << "unit " << i;
    }
    EXPECT_EQ(find_snapshot_unit(kept, 2)->health, 9);
    // Reuse must not cost correctness: the result equals a build into fresh storage.
    EXPECT_TRUE(wire_equal(kept, *apply_snapshot_delta(delta, &baseline)));
}

// --- Unit search ---

TEST(FindSnapshotUnit, FindsOnlyHeldIds) {
    EXPECT_EQ(find_snapshot_unit(Snapshot{}, 0), nullptr);

    Snapshot one;
    one.units.push_back(unit_state(7));
    // The result points into the snapshot itself and is not a copy, so it lasts only as long as
    // the unit list is left alone.
    EXPECT_EQ(find_snapshot_unit(one, 7), &one.units[0]);
    EXPECT_EQ(find_snapshot_unit(one, 6), nullptr);
    EXPECT_EQ(find_snapshot_unit(one, 8), nullptr);

    Snapshot many;
    // Rising ids with neighbours (40, 41), wide gaps and the largest 16-bit value, so that both
    // ends and the middle of the list are searched.
    for (const std::uint16_t id : {2, 5, 9, 40, 41, 1000, 65535}) {
        many.units.push_back(unit_state(id));
    }
    for (std::size_t i = 0; i < many.units.size(); ++i) {
        EXPECT_EQ(find_snapshot_unit(many, many.units[i].id), &many.units[i]) << i;
    }
    // Ids below the first, inside the gaps and right next to held ones, where a search that stops
    // one place off would return the wrong unit.
    for (const std::uint16_t id : {0, 1, 3, 10, 42, 999, 65534}) {
        EXPECT_EQ(find_snapshot_unit(many, id), nullptr) << id;
    }
}

// --- Gates and air ---

TEST(SnapshotReadings, GatesFollowThePhase) {
    struct Case {
        std::optional<MatchPhase> phase;
        std::uint64_t tick;
        bool open;
    };
    // Preparation{300} pins the boundary: closed at tick 299, open from 300 on. The Open and Over
    // phases ignore the tick, as Open{300} at tick 10 shows, and a snapshot without a phase counts
    // as open.
    const std::vector<Case> cases = {
        {MatchPhase{phase::Preparation{300}}, 299, false},
        {MatchPhase{phase::Preparation{300}}, 300, true},
        {MatchPhase{phase::Preparation{300}}, 0, false},
        {MatchPhase{phase::Open{300}}, 10, true},
        {MatchPhase{phase::Open{300}}, 301, true},
        {MatchPhase{phase::Over{std::uint8_t{1}, 900}}, 0, true},
        {MatchPhase{phase::Over{std::nullopt, 900}}, 5000, true},
        {std::nullopt, 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gates_open_at(gates_of(c.phase), c.tick), c.open)
            << "phase " << (c.phase ? static_cast<int>(c.phase->index()) : -1) << " tick "
            << c.tick;
    }
    // The prediction's reset state keeps every input behind closed gates.
    EXPECT_FALSE(gates_open_at(Gates{}, 1'000'000));
}

TEST(SnapshotReadings, AirStateFollowsTheArcAndItsStillFlag) {
    OwnState own;
    // Without an arc the unit is on the ground.
    EXPECT_EQ(own_air_state(own), AirState::Grounded);
    own.airborne = Airborne{40, 0.5F, 9, {3.0F, 0.0F}, false};
    EXPECT_EQ(own_air_state(own), AirState::AirborneMoving);
    own.airborne->is_still = true;
    own.airborne->velocity = {0.0F, 0.0F};
    EXPECT_EQ(own_air_state(own), AirState::AirborneStill);
}

TEST(SnapshotReadings, TheStillFlagTravelsAsTheAirStateByte) {
    // The arc's last column is its flag: the byte is the movement step's air state value.
    for (const bool still : {false, true}) {
        // The velocity is zero both times, so the flag alone can separate the two states.
        const Airborne arc{1, 0.0F, 9, {0.0F, 0.0F}, still};
        const auto bytes = encode_compact(arc);
        OwnState own;
        own.airborne = arc;
        // Ties the flag's encoding to the numeric values of `AirState`: renumbering the airborne
        // states, or adding a column after the flag, fails here.
        EXPECT_EQ(bytes.back(), static_cast<std::uint8_t>(own_air_state(own))) << still;
    }
}

}  // namespace
}  // namespace vornhall::protocol
