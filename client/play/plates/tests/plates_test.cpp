// The plate tree: one plate per unit entity, built whole with its start values, kept while the
// unit stays, gone with it; presses on the body recorded for the targeting input; the world's
// end clears everything.

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/castbar/cast_bar.hpp"
#include "client/play/control/control.hpp"
#include "client/play/plates/tests/plates_fixture.hpp"

namespace vornhall::play {
namespace {
namespace plates_test {

using namespace test;
using ecs::Entity;
using transform::Visibility;

// Each test starts from a running match of three units, the player's own, an enemy and an ally,
// whose plates the first frame has already built. From there a test changes the unit map or
// presses an entity, runs a frame where systems have to react, and looks the plates up again by
// unit.
class PlateTree : public ::testing::Test {
protected:
    void SetUp() override {
        m.match.add_unit(units::enemy, {3.0f, 0.0f}, 1, classes::rogue);
        m.match.add_unit(units::ally, {0.0f, 3.0f}, 0);
        m.start();
        // Being in the match is not what brings a plate: plates follow the unit map, which `put`
        // fills. Unit 7 below gets its plate from `put` alone.
        for (const std::uint16_t unit : {units::me, units::enemy, units::ally}) {
            m.put(unit, {0.0f, 0.0f, 0.0f});
        }
        m.frame();
    }
    // Fires the press straight at `entity` with no pointer position or hit test, so it works
    // although the plates lie off screen. From there it travels up the parents until it is
    // stopped.
    void press(Entity entity, ui::PointerButton button) {
        m.world().trigger_target(ui::Pointer<ui::Press>{{}, ui::Press{button}}, entity);
    }
    std::size_t plates() { return m.all_with<Plate>().size(); }

    PlatesMatch m;
};

TEST_F(PlateTree, EveryUnitGetsOnePlateBuiltWholeAndParkedOffScreen) {
    ASSERT_EQ(plates(), 3u);
    const Entity root = m.plate(units::enemy);
    ASSERT_NE(root, Entity::null());
    EXPECT_EQ(m.get<ui::GlobalZIndex>(root).value, -2);
    const ui::UiTransform& moved = m.get<ui::UiTransform>(root);
    EXPECT_EQ(moved.translation, (ui::Val2{ui::px(-1000), ui::px(-1000)}));
    EXPECT_EQ(moved.scale, glm::vec2(1.0f));
    EXPECT_EQ(m.get<ui::Pickable>(root), ui::Pickable::ignore());
    // Plates hang in one clear layer that goes with the world.
    const Entity layer = m.parent_of(root);
    EXPECT_TRUE(m.world().has<PlateLayer>(layer));
    EXPECT_EQ(m.parent_of(m.plate(units::me)), layer);
    EXPECT_TRUE(m.world().has<ecs::DespawnOnExit<InWorld>>(layer));
    EXPECT_EQ(m.get<ui::Pickable>(layer), ui::Pickable::ignore());

    // Every part of the tree carries the plate's unit, exactly once.
    EXPECT_EQ(m.below<PlateName>(root).size(), 1u);
    EXPECT_EQ(m.below<PlateTitle>(root).size(), 1u);
    EXPECT_EQ(m.below<PlateBody>(root).size(), 1u);
    EXPECT_EQ(m.below<PlatePortrait>(root).size(), 1u);
    EXPECT_EQ(m.below<PlateHealth>(root).size(), 1u);
    EXPECT_EQ(m.below<PlateResource>(root).size(), 1u);
    EXPECT_EQ(m.below<PlateCast>(root).size(), 1u);
    EXPECT_EQ(m.below<PlateCastFill>(root).size(), 1u);
    EXPECT_EQ(m.below<Doomed>(root).size(), 1u);
    EXPECT_EQ(m.below<Shielded>(root).size(), 1u);
    EXPECT_EQ(m.below<CastName>(root).size(), 1u);
    EXPECT_TRUE(m.below<CastIcon>(root).empty());
    EXPECT_TRUE(m.below<CastTime>(root).empty());
    EXPECT_EQ(m.below<ControlOverlay>(m.with_unit<PlatePortrait>(units::enemy)).size(), 1u);

    // The exact sizes of the plate's parts.
    const Entity portrait = m.with_unit<PlatePortrait>(units::enemy);
    EXPECT_FLOAT_EQ(m.get<ui::Node>(portrait).width.value, 16.96f);
    const Entity health = m.with_unit<PlateHealth>(units::enemy);
    const Entity track = m.parent_of(health);
    EXPECT_FLOAT_EQ(m.get<ui::Node>(track).width.value, 77.76f);
    EXPECT_FLOAT_EQ(m.get<ui::Node>(track).height.value, 8.64f);
    const Entity resource_track = m.parent_of(m.with_unit<PlateResource>(units::enemy));
    EXPECT_FLOAT_EQ(m.get<ui::Node>(resource_track).height.value, 4.32f);
    EXPECT_FLOAT_EQ(m.get<ui::TextFont>(m.with_unit<PlateName>(units::enemy)).font_size, 12.96f);
    const Entity cast_name = m.below<CastName>(root).front();
    EXPECT_FLOAT_EQ(m.get<ui::TextFont>(cast_name).font_size, 11.88f);
    const Entity cast_track = m.below<CastTrack>(root).front();
    EXPECT_FLOAT_EQ(m.get<ui::Node>(cast_track).height.value, 5.4f);
    // The box measured here is found as the cast name's grandparent, so a wrapper added between
    // the two would make this read another node.
    EXPECT_FLOAT_EQ(m.get<ui::Node>(m.parent_of(m.parent_of(cast_name))).width.value, 97.72f);

    // The health fill eases with a trail; the overlays start empty.
    const Smooth& smooth = m.get<Smooth>(health);
    // Asserted, not expected, because the next line dereferences it. The trail must share the
    // track with the fill as its sibling.
    ASSERT_TRUE(smooth.trail.has_value());
    EXPECT_EQ(m.parent_of(*smooth.trail), track);
    EXPECT_FLOAT_EQ(smooth.trail_level, 100.0f);
    EXPECT_FALSE(smooth.snap);
    const CastOf& cast = m.get<CastOf>(m.with_unit<PlateCastFill>(units::enemy));
    EXPECT_FALSE(cast.pending);
}

TEST_F(PlateTree, PlatesFollowTheUnitsOnlyWhenTheMapIsWritten) {
    const Entity kept = m.plate(units::enemy);
    const Entity gone = m.plate(units::ally);
    // The parts are collected while the tree still stands; once the root is gone there is nothing
    // left to walk.
    const std::vector<Entity> gone_tree = m.subtree(gone);

    m.drop(units::ally);
    // One unit leaves and one arrives in the same frame, so the count is 3 - 1 + 1 = 3 and proves
    // little by itself; the checks by entity tell a kept plate from a rebuilt one.
    m.put(7, {1.0f, 0.0f, 1.0f});
    m.frame();
    EXPECT_EQ(plates(), 3u);
    EXPECT_EQ(m.plate(units::enemy), kept);
    EXPECT_NE(m.plate(7), Entity::null());
    for (const Entity part : gone_tree) {
        EXPECT_FALSE(m.world().is_alive(part));
    }

    // A plate removed behind the plates' back is not rebuilt while the map stays as it is.
    m.world().despawn(kept);
    m.frame();
    EXPECT_EQ(m.plate(units::enemy), Entity::null());

    // Mutable access is what counts as writing the map. The plates left at this point are the own
    // unit's and unit 7's, and both must go.
    m.world().resource_mut<UnitEntities>()->units.clear();
    m.frame();
    EXPECT_EQ(plates(), 0u);
}

TEST_F(PlateTree, PressesOnTheBodyAreRecordedAndStopThere) {
    const Entity body = m.with_unit<PlateBody>(units::enemy);
    press(body, ui::PointerButton::Middle);
    EXPECT_EQ(m.world().resource<PressedPlate>(), PressedPlate{});

    // The portrait lies inside the body, so its press bubbles up and is recorded there with the
    // unit and the button.
    press(m.with_unit<PlatePortrait>(units::enemy), ui::PointerButton::Secondary);
    EXPECT_EQ(m.world().resource<PressedPlate>(),
              (PressedPlate{units::enemy, ui::PointerButton::Secondary}));

    // Reset by hand, or the record of the press before would hide whether the name and the cast
    // track, which lie outside the body, leave it alone.
    m.world().resource<PressedPlate>() = PressedPlate{};
    press(m.with_unit<PlateName>(units::enemy), ui::PointerButton::Primary);
    press(m.below<CastTrack>(m.plate(units::enemy)).front(), ui::PointerButton::Primary);
    EXPECT_EQ(m.world().resource<PressedPlate>(), PressedPlate{});

    // Two presses with no frame between them: the later one replaces the earlier, so the enemy's
    // remains.
    press(m.with_unit<PlateHealth>(units::ally), ui::PointerButton::Primary);
    press(body, ui::PointerButton::Primary);
    EXPECT_EQ(m.world().resource<PressedPlate>(),
              (PressedPlate{units::enemy, ui::PointerButton::Primary}));
    // The press stopped at the body: nothing above it sees it.
    EXPECT_FALSE(m.world().resource<PressedFrame>().subject.has_value());
}

TEST_F(PlateTree, LeavingTheWorldTakesEveryPlateAndForgetsPressesAndHeights) {
    // Both records are filled first; empty ones would pass the checks at the end without any
    // clearing.
    press(m.with_unit<PlateBody>(units::enemy), ui::PointerButton::Primary);
    m.world().resource<PlateHeights>().heights[units::enemy] = 2.0f;
    m.go(AppState::Lobby);
    EXPECT_EQ(plates(), 0u);
    EXPECT_EQ(m.world().resource<PressedPlate>(), PressedPlate{});
    EXPECT_TRUE(m.world().resource<PlateHeights>().heights.empty());
}

}  // namespace plates_test
}  // namespace
}  // namespace vornhall::play
