/*
 * Checks that a snapshot delta made by the scripted server, once applied by the protocol's own
 * code, gives back the snapshot it was made from. A small fixed snapshot at tick 10 serves as the
 * baseline; the tests send it whole or change a copy of it and send the difference. Results are
 * compared with wire_equal, and the number of unit updates shows that unchanged units are left
 * out.
 */
#include "tests/scripted_server/delta.hpp"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vornhall::scripted {
namespace {

protocol::UnitState unit(std::uint16_t id) {
    protocol::UnitState made;
    made.id = id;
    made.health = 100;
    made.max_health = 100;
    // Spreads the units along x by id (unit 2 stands at 200), so mixed-up units would show in the
    // comparison.
    made.position = {static_cast<std::int16_t>(id * 100), 0};
    return made;
}

protocol::Snapshot baseline() {
    protocol::Snapshot snapshot;
    snapshot.tick = 10;
    snapshot.phase = protocol::MatchPhase{protocol::phase::Preparation{40}};
    snapshot.units = {unit(1), unit(2), unit(3)};
    snapshot.own = protocol::OwnState{};
    snapshot.own->unit = 1;
    snapshot.crowd = {protocol::CrowdMember{1, 10, 20, {}, false, std::nullopt},
                      protocol::CrowdMember{2, 30, 40, {}, false, std::nullopt}};
    return snapshot;
}

TEST(SnapshotDelta, AStandAloneDeltaCarriesTheWholeSnapshot) {
    const protocol::Snapshot target = baseline();
    // With no baseline on either side, the delta has to hold everything needed to rebuild the
    // snapshot.
    const protocol::SnapshotDelta delta = make_snapshot_delta(nullptr, target);
    EXPECT_FALSE(delta.baseline.has_value());
    std::expected<protocol::Snapshot, protocol::DeltaError> applied =
        protocol::apply_snapshot_delta(delta, nullptr);
    ASSERT_TRUE(applied.has_value());
    EXPECT_TRUE(protocol::wire_equal(*applied, target));
}

TEST(SnapshotDelta, ADeltaCarriesOnlyWhatChangedAndRebuildsTheTarget) {
    struct Case {
        std::string name;
        std::function<void(protocol::Snapshot&)> change;
        // Counts changed or new units alone. A unit that left, the phase, the own state and the
        // crowd add nothing here, so those cases expect 0 and rely on the rebuilt snapshot to show
        // the change.
        std::size_t units;  // updates the delta carries
    };
    const std::vector<Case> cases = {
        {"nothing changed", [](protocol::Snapshot&) {}, 0},
        {"a unit moved", [](protocol::Snapshot& s) { s.units[1].position.x += 5; }, 1},
        {"a unit was hurt and gained an aura",
         [](protocol::Snapshot& s) {
             s.units[2].health = 40;
             s.units[2].auras.push_back(protocol::UnitAura{7, 1, 10, 0, 50, 0, 1, 0});
         },
         1},
        {"a unit arrived", [](protocol::Snapshot& s) { s.units.push_back(unit(9)); }, 1},
        {"a unit left", [](protocol::Snapshot& s) { s.units.erase(s.units.begin()); }, 0},
        {"the gates opened",
         [](protocol::Snapshot& s) { s.phase = protocol::MatchPhase{protocol::phase::Open{40}}; },
         0},
        {"the own state changed", [](protocol::Snapshot& s) { s.own->last_input = 11; }, 0},
        {"a spectator moved and another left",
         [](protocol::Snapshot& s) {
             s.crowd[0].x += 1;
             s.crowd.pop_back();
         },
         0},
    };
    const protocol::Snapshot base = baseline();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        protocol::Snapshot target = base;
        // The target moves on to 11 while the delta must name 10, the tick of its baseline.
        target.tick = 11;
        c.change(target);
        const protocol::SnapshotDelta delta = make_snapshot_delta(&base, target);
        EXPECT_EQ(delta.baseline, std::optional<std::uint64_t>{10});
        EXPECT_EQ(delta.units.size(), c.units);
        std::expected<protocol::Snapshot, protocol::DeltaError> applied =
            protocol::apply_snapshot_delta(delta, &base);
        ASSERT_TRUE(applied.has_value());
        EXPECT_TRUE(protocol::wire_equal(*applied, target));
    }
}

}  // namespace
}  // namespace vornhall::scripted
