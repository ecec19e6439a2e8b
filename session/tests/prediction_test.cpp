/*
 * Checks local movement prediction: inputs are applied at once and kept as pending frames, and
 * each usable snapshot puts the unit back at the server's state and replays the frames it has not
 * acknowledged. A jump in position then becomes a visual offset that decays, or a snap if it is
 * large. Auras feed into this through a table that turns them into modifiers, which set speed and
 * control for each tick. The tests build on a small aura table and an open map, so expected
 * positions follow from speed and tick count alone.
 */
#include "session/prediction.hpp"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "content/ticks.hpp"
#include "sim/geometry.hpp"

namespace vornhall::session {
namespace {

namespace aura_id {
// Each value is the index of its entry in test_table(), so the ids and the table must be kept in
// the same order. Adding an entry in the middle would shift the meaning of those after it.
constexpr std::uint16_t fear = 0;
constexpr std::uint16_t root = 1;
constexpr std::uint16_t stun = 2;
constexpr std::uint16_t speed = 3;
constexpr std::uint16_t slow = 4;
constexpr std::uint16_t immune = 5;
constexpr std::uint16_t fading = 6;
constexpr std::uint16_t speed_per_dose = 7;
}  // namespace aura_id

AuraModifierTable test_table() {
    // The stun entry holds another modifier ahead of its control, so code that looks only at an
    // aura's first modifier fails the stun cases. The last entry gives two modifiers, both scaled
    // by doses.
    AuraModifierTable table;
    table.auras = {
        {modifier::Control{ControlKind::Fear}},
        {modifier::Control{ControlKind::Root}},
        {modifier::Other{}, modifier::Control{ControlKind::Stun}},
        {modifier::Speed{0.3f}},
        {modifier::Slow{0.5f}},
        {modifier::ImmuneSlow{}},
        {modifier::FadingSlow{0.6f}},
        {modifier::SpeedPerDose{0.1f}, modifier::GlobalHaste{0.1f}},
    };
    return table;
}

sim::ZizorShapes open_shapes() {
    sim::ZizorMap map;
    // A circle of radius 200 with nothing else set on the map. The tests stay within a few metres
    // of the centre, so no wall or edge shortens a move.
    map.area = sim::CircleShape{{0, 0}, 200};
    return sim::build_zizor_shapes(map);
}

MoveInput east(std::uint64_t tick) { return MoveInput{tick, 127, 0, std::nullopt, false}; }

// Builds a listed, living unit that faces east on the ground, with no auras and prediction left
// on. Tests change single fields of it to get the other cases. `acked` is the last input tick the
// server has applied; pending frames up to it are dropped.
SnapshotView view_at(sim::Vec2 position, std::optional<std::uint64_t> acked) {
    SnapshotView view;
    view.lists_unit = true;
    view.health = 100;
    view.player = PlayerRecordView{acked, ServerMoveState{position, {1, 0}, 0.0f, 2, {}}, false};
    view.gates_flag = true;
    return view;
}

struct PredictionTest : testing::Test {
    AuraModifierTable table = test_table();
    sim::ZizorShapes shapes = open_shapes();
    // Unit 7 with radius 0.5 and a base speed of 7 m/s. gtest builds a new fixture for each test,
    // so no pending frames or offsets leak between them.
    Prediction prediction = make_prediction(7, 0.5f, 7.0f).value();
};

TEST(MakePrediction, RefusesARadiusOfZero) {
    EXPECT_FALSE(make_prediction(1, 0.0f, 7.0f));
    EXPECT_FALSE(make_prediction(1, -0.5f, 7.0f));
    EXPECT_TRUE(make_prediction(1, 0.5f, 7.0f));
}

TEST(MovementRules, SpeedsSlowsAndControls) {
    const AuraModifierTable table = test_table();
    struct Case {
        const char* name;
        std::vector<UnitAura> auras;
        sim::MoveControl control;
        float factor;
    };
    // Evaluated at tick 50 with a base speed of 10. Aura fields are first tick, last tick, id and
    // doses. Speed and slow multiply: 1.3 * 0.5 = 0.65. Immunity drops the slow and leaves 1.3,
    // and three doses of 0.1 add up to 1.3. An id outside the table is skipped.
    const std::vector<Case> cases = {
        {"nothing", {}, sim::MoveControl::Free, 1.0f},
        {"speed and slow",
         {{0, 100, aura_id::speed, 1}, {0, 100, aura_id::slow, 1}},
         sim::MoveControl::Free,
         0.65f},
        {"immune to slows",
         {{0, 100, aura_id::speed, 1}, {0, 100, aura_id::slow, 1}, {0, 100, aura_id::immune, 1}},
         sim::MoveControl::Free,
         1.3f},
        {"speed per dose", {{0, 100, aura_id::speed_per_dose, 3}}, sim::MoveControl::Free, 1.3f},
        {"root",
         {{0, 100, aura_id::root, 1}, {0, 100, aura_id::slow, 1}},
         sim::MoveControl::Turn,
         1.0f},
        {"stun beats root",
         {{0, 100, aura_id::root, 1}, {0, 100, aura_id::stun, 1}},
         sim::MoveControl::Locked,
         1.0f},
        {"fear does not change the local movement",
         {{0, 100, aura_id::fear, 1}},
         sim::MoveControl::Free,
         1.0f},
        {"expired aura", {{0, 49, aura_id::stun, 1}}, sim::MoveControl::Free, 1.0f},
        {"not yet started", {{51, 60, aura_id::stun, 1}}, sim::MoveControl::Free, 1.0f},
        {"unknown aura id", {{0, 100, 60000, 1}}, sim::MoveControl::Free, 1.0f},
    };
    std::vector<Modifier> active;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // `active` is reused for all cases, so active_modifiers has to replace its contents. If it
        // only appended, the stun from an earlier case would still lock the unit in the cases that
        // expect free movement.
        active_modifiers(c.auras, table, 50, active);
        const MoveRules rules = movement_rules(active, 10.0f);
        EXPECT_EQ(rules.control, c.control);
        // Speed is compared only under free control; the factor given for the root and stun cases
        // is a filler.
        if (c.control == sim::MoveControl::Free) {
            EXPECT_FLOAT_EQ(rules.speed, 10.0f * c.factor);
        }
    }
}

TEST(ActiveModifiers, FadingSlowAndDoses) {
    const AuraModifierTable table = test_table();
    std::vector<Modifier> active;
    const std::vector<UnitAura> fading = {{100, 130, aura_id::fading, 1}};
    // Tick 115 is halfway from 100 to 130, so half of the 0.6 slow is left: 0.3. The result is a
    // plain Slow, which means later code does not need to know about fading.
    active_modifiers(fading, table, 115, active);
    ASSERT_EQ(active.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<modifier::Slow>(active[0]));
    EXPECT_FLOAT_EQ(std::get<modifier::Slow>(active[0]).value, 0.3f);
    const std::vector<UnitAura> stacked = {{0, 10, aura_id::speed_per_dose, 2}};
    active_modifiers(stacked, table, 5, active);
    ASSERT_EQ(active.size(), 2u);
    // Doses add up for speed, 2 * 0.1 = 0.2, but compound for haste: 1.1 * 1.1 - 1 = 0.21.
    EXPECT_FLOAT_EQ(std::get<modifier::Speed>(active[0]).value, 0.2f);
    EXPECT_NEAR(std::get<modifier::GlobalHaste>(active[1]).value, 0.21f, 1e-6f);
    const std::vector<UnitAura> no_dose = {{0, 10, aura_id::speed_per_dose, 0}};
    active_modifiers(no_dose, table, 5, active);
    EXPECT_FLOAT_EQ(std::get<modifier::Speed>(active[0]).value, 0.1f);  // dose at least 1
}

TEST_F(PredictionTest, RepeatedTicksAreIgnoredAndAtMost128FramesPend) {
    for (std::uint64_t tick = 1; tick <= 130; ++tick) {
        predict_input(prediction, table, shapes, east(tick));
    }
    predict_input(prediction, table, shapes, east(130));
    predict_input(prediction, table, shapes, east(90));
    // 130 different ticks went in and the two oldest were pushed out, leaving 3 to 130. The
    // repeated 130 and the older 90 add nothing, because a tick has to be newer than the last one
    // to count.
    ASSERT_EQ(prediction.pending.size(), 128u);
    EXPECT_EQ(prediction.pending.front().tick, 3u);
    EXPECT_EQ(prediction.pending.back().tick, 130u);
    EXPECT_FALSE(prediction.current);  // no state before the first snapshot
}

TEST_F(PredictionTest, SnapshotDropsAcknowledgedFramesAndReplaysTheRest) {
    for (std::uint64_t tick = 1; tick <= 110; ++tick) {
        predict_input(prediction, table, shapes, east(tick));
    }
    reconcile_with_snapshot(prediction, table, shapes, view_at({0, 0}, 100));
    ASSERT_EQ(prediction.pending.size(), 10u);
    // Ticks 1 to 100 are acknowledged, which leaves 101 to 110 to replay from the server's
    // position.
    EXPECT_EQ(prediction.pending.front().tick, 101u);
    ASSERT_TRUE(prediction.current);
    // Ten ticks east at 7 m/s from the server's position.
    EXPECT_NEAR(prediction.current->position.x, 70.0f / content::ticks_per_second, 1e-4f);
    // `previous` is the state one tick before `current`, so it has nine of the ten steps: 9 * 7 =
    // 63.
    EXPECT_NEAR(prediction.previous->position.x, 63.0f / content::ticks_per_second, 1e-4f);
    EXPECT_EQ(prediction.last_correction, 0.0f);  // no earlier state to correct
    // Without an acknowledgement nothing changes.
    SnapshotView silent = view_at({5, 5}, 100);
    silent.player->acked_input.reset();
    reconcile_with_snapshot(prediction, table, shapes, silent);
    // The silent view puts the unit at {5, 5}. An unchanged x shows that its position was not
    // taken over.
    EXPECT_NEAR(prediction.current->position.x, 70.0f / content::ticks_per_second, 1e-4f);
    // A snapshot that does not list the unit changes nothing either.
    SnapshotView unlisted = view_at({5, 5}, 105);
    unlisted.lists_unit = false;
    reconcile_with_snapshot(prediction, table, shapes, unlisted);
    // The view acknowledges tick 105, which would have dropped five frames had it been used.
    EXPECT_EQ(prediction.pending.size(), 10u);
    // An acknowledgement without a tick keeps every frame.
    reconcile_with_snapshot(prediction, table, shapes, view_at({0, 0}, std::nullopt));
    EXPECT_EQ(prediction.pending.size(), 10u);
}

TEST_F(PredictionTest, CorrectionBecomesADecayingOffsetOrSnaps) {
    reconcile_with_snapshot(prediction, table, shapes, view_at({0, 0}, 0));
    // The server says the unit stands 1.5 m further west.
    reconcile_with_snapshot(prediction, table, shapes, view_at({-1.5f, 0}, 0));
    EXPECT_FLOAT_EQ(prediction.last_correction, 1.5f);
    EXPECT_EQ(prediction.corrections, 1u);
    // The offset is the old position minus the new one, 0 - (-1.5) = 1.5. Added to the corrected
    // position it gives the old place, so the unit glides over instead of jumping.
    EXPECT_FLOAT_EQ(prediction.offset.x, 1.5f);
    // Halves about every 0.07 s (0.1 ln 2): frames of 1/60 s.
    float elapsed = 0.0f;
    // The half-life is 0.0693 s, a little over four frames, so the loop ends after the fifth at
    // about 0.083 s. That is why the tolerance is one whole frame.
    while (prediction.offset.x > 0.75f) {
        decay_offset(prediction, 1.0f / 60.0f);
        elapsed += 1.0f / 60.0f;
    }
    EXPECT_NEAR(elapsed, 0.0693f, 1.0f / 60.0f);
    // Two more seconds of exponential decay leave a tiny value but not zero. The exact comparison
    // below holds only because decay_offset sets a small remainder to zero.
    for (int i = 0; i < 120; ++i) {
        decay_offset(prediction, 1.0f / 60.0f);
    }
    EXPECT_EQ(prediction.offset, (sim::Vec3{}));
    // 2.5 m snaps at once.
    reconcile_with_snapshot(prediction, table, shapes, view_at({1.0f, 0}, 0));
    // The unit stood at -1.5 and is now at 1.0, so the correction is 2.5 m. It is counted like the
    // first one but leaves no offset. The limit between gliding and snapping lies between 1.5 and
    // 2.5 m.
    EXPECT_FLOAT_EQ(prediction.last_correction, 2.5f);
    EXPECT_EQ(prediction.corrections, 2u);
    EXPECT_EQ(prediction.offset, (sim::Vec3{}));
    EXPECT_EQ(prediction.current->position, (sim::Vec2{1.0f, 0}));
}

TEST_F(PredictionTest, AFearedUnitFollowsTheServer) {
    reconcile_with_snapshot(prediction, table, shapes, view_at({0, 0}, 0));
    predict_input(prediction, table, shapes, east(1));
    SnapshotView feared = view_at({3, 3}, 0);
    feared.auras = {{0, 1000, aura_id::fear, 1}};
    reconcile_with_snapshot(prediction, table, shapes, feared);
    EXPECT_TRUE(prediction.disabled);
    // `current` and `previous` both take the server's position, so blending between them shows no
    // movement from the replaced prediction. Frame 1 is not replayed, though it stays pending.
    EXPECT_EQ(prediction.current->position, (sim::Vec2{3, 3}));
    EXPECT_EQ(prediction.previous->position, (sim::Vec2{3, 3}));
    EXPECT_EQ(prediction.offset, (sim::Vec3{}));
    // Inputs are kept but not applied while disabled.
    predict_input(prediction, table, shapes, east(2));
    EXPECT_EQ(prediction.current->position, (sim::Vec2{3, 3}));
    EXPECT_EQ(prediction.pending.size(), 2u);
    // A downed unit and the server's switch disable it too.
    SnapshotView down = view_at({3, 3}, 0);
    down.health = 0;
    // This view has no fear aura, so only the zero health keeps prediction disabled. The same goes
    // for the next view and its switch. The last view has none of the three and turns prediction
    // on again: the flag is worked out anew from each of these snapshots.
    reconcile_with_snapshot(prediction, table, shapes, down);
    EXPECT_TRUE(prediction.disabled);
    SnapshotView off = view_at({3, 3}, 0);
    off.player->prediction_off = true;
    reconcile_with_snapshot(prediction, table, shapes, off);
    EXPECT_TRUE(prediction.disabled);
    reconcile_with_snapshot(prediction, table, shapes, view_at({3, 3}, 0));
    EXPECT_FALSE(prediction.disabled);
}

TEST_F(PredictionTest, RootedUnitTurnsAndJumpsStraightUpStunnedDoesNeither) {
    // Moves east, aims north and jumps in one input, so each effect can be checked apart from the
    // others. Tick 10 lies inside the auras set below.
    const MoveInput jump_north{10, 127, 0, Aim{0, 127}, true};
    {
        prediction.auras = {{0, 1000, aura_id::root, 1}};
        sim::MoveState state;
        // apply_input changes the state it is given and reads the auras from the prediction, so no
        // snapshot is needed. A root allows turning and jumping but no travel: the air velocity is
        // zero even though the input moves east.
        apply_input(prediction, table, shapes, state, jump_north);
        EXPECT_EQ(state.position, (sim::Vec2{}));
        EXPECT_EQ(state.facing, (sim::Vec2{0, 1}));
        EXPECT_EQ(state.air, sim::Air::AirborneStill);
        EXPECT_EQ(state.air_velocity, (sim::Vec2{}));
        // Nine ticks after the input's tick 10.
        EXPECT_EQ(state.arc_tick, 19u);
        EXPECT_GT(state.height, 0.0f);
    }
    {
        prediction.auras = {{0, 1000, aura_id::stun, 1}};
        sim::MoveState state;
        apply_input(prediction, table, shapes, state, jump_north);
        EXPECT_EQ(state.position, (sim::Vec2{}));
        // {1, 0} is the facing a new MoveState starts with, so the aim was ignored along with the
        // move and the jump.
        EXPECT_EQ(state.facing, (sim::Vec2{1, 0}));
        EXPECT_EQ(state.air, sim::Air::Grounded);
        EXPECT_EQ(state.height, 0.0f);
    }
}

TEST_F(PredictionTest, AJumpKeepsTheAuraModifiedSpeed) {
    prediction.auras = {{0, 1000, aura_id::speed, 1}, {0, 1000, aura_id::slow, 1}};
    sim::MoveState state;
    apply_input(prediction, table, shapes, state, MoveInput{10, 127, 0, std::nullopt, true});
    EXPECT_EQ(state.air, sim::Air::AirborneMoving);
    // The speed in the air is fixed at take-off with the auras of that tick: 7 * 1.3 * 0.5 = 4.55
    // m/s.
    EXPECT_FLOAT_EQ(state.air_velocity.x, 7.0f * 0.65f);
    EXPECT_EQ(state.air_velocity.y, 0.0f);
    // The jump rises 1.1 m at its apex, 8 ticks after the jump's first tick.
    float highest = state.height;
    // Ticks must go on from the jump's tick 10, as the height follows from the tick. The bound of
    // 30 ends the loop if the unit fails to land, and the last check then reports it.
    for (std::uint64_t tick = 11; tick < 30 && state.air != sim::Air::Grounded; ++tick) {
        apply_input(prediction, table, shapes, state, MoveInput{tick, 0, 0, std::nullopt, false});
        highest = std::max(highest, state.height);
    }
    EXPECT_FLOAT_EQ(highest, 1.1f);
    EXPECT_EQ(state.air, sim::Air::Grounded);
}

TEST(FrameVectors, MoveIsClampedAndAimNormalised) {
    // 127 on both axes is a vector of length 1.41, which is cut to 1 so that moving diagonally is
    // not faster.
    const sim::Vec2 diagonal = frame_move(MoveInput{0, 127, 127, std::nullopt, false});
    EXPECT_NEAR(sim::length(diagonal), 1.0f, 1e-6f);
    EXPECT_EQ(frame_move(MoveInput{0, 0, -127, std::nullopt, false}), (sim::Vec2{0, -1}));
    // Only the direction of an aim matters: {3, 4} has length 5 and becomes {0.6, 0.8}. An aim of
    // {0, 0} has no direction and gives no facing, just like a missing one, which avoids a
    // division by zero.
    const std::optional<sim::Vec2> aim = frame_facing(MoveInput{0, 0, 0, Aim{3, 4}, false});
    ASSERT_TRUE(aim);
    EXPECT_NEAR(aim->x, 0.6f, 1e-6f);
    EXPECT_NEAR(aim->y, 0.8f, 1e-6f);
    EXPECT_FALSE(frame_facing(MoveInput{0, 0, 0, Aim{0, 0}, false}));
    EXPECT_FALSE(frame_facing(MoveInput{0, 0, 0, std::nullopt, false}));
}

TEST(ServerState, AirStates) {
    // The number after the height selects the air state: 0 is a moving jump and 1 a still one, and
    // both take their timing from the arc. With 1 but no arc, or with the unknown value 9, the
    // unit counts as grounded.
    const ServerArc arc{40, {1, 2}, 0.5f, 9};
    EXPECT_EQ(server_state(ServerMoveState{{1, 2}, {0, 1}, 3, 0, arc}, 0.4f).air,
              sim::Air::AirborneMoving);
    const sim::MoveState still = server_state(ServerMoveState{{1, 2}, {0, 1}, 3, 1, arc}, 0.4f);
    EXPECT_EQ(still.air, sim::Air::AirborneStill);
    EXPECT_EQ(still.arc_tick, 40u);
    // The radius comes from the second argument, since the server's move state does not carry one.
    EXPECT_EQ(still.radius, 0.4f);
    EXPECT_EQ(server_state(ServerMoveState{{1, 2}, {0, 1}, 3, 1, std::nullopt}, 0.4f).air,
              sim::Air::Grounded);
    EXPECT_EQ(server_state(ServerMoveState{{1, 2}, {0, 1}, 3, 9, arc}, 0.4f).air,
              sim::Air::Grounded);
}

}  // namespace
}  // namespace vornhall::session
