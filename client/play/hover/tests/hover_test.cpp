/*
 * Builds a small match of units seen from above, points the mouse at one and runs frames, then
 * checks which unit is marked, how the ground ring is drawn and which cursor shows. The tests of
 * the systems go through `HoverWorld`: `hover` moves the pointer and runs one frame, and the
 * outcome is read back from the resources or from the ring entity. That entity is spawned hidden
 * and placed a frame later, so tests of its look run more frames first. The tilt and the sword
 * image are checked by calling their functions directly.
 */
#include "client/play/hover/hover.hpp"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/render/image.hpp"
#include "engine/tests/support/reference_image.hpp"

#include "client/play/input/tests/support/input_world.hpp"
#include "client/play/shared/callout_wheel.hpp"
#include "client/toolkit/menu_state.hpp"

namespace vornhall::play {
namespace {

using test::InputWorld;

constexpr std::uint16_t me = test::units::me;

/// The hero (team 0) among a living enemy 2, a dead enemy 3 and an ally 4, seen from above;
/// all shown by entities.
struct HoverWorld {
    explicit HoverWorld(bool spectator = false) {
        w.m.newest.tick = 1000;
        w.m.at_tick(1003.0);
        // Units are entered twice, here as match data on a plane and below as entities in a world
        // with y up. The plane's second axis is the world's -z, so the ally at {0, 10} is shown at
        // {0, 0, -10}; the two places have to be kept in step by hand.
        w.m.add_unit(enemy, {10.0f, 0.0f}, 1, test::classes::warrior);
        w.m.add_unit(dead, {-10.0f, 0.0f}, 1, test::classes::rogue).health = 0;
        w.m.add_unit(ally, {0.0f, 10.0f}, 0, test::classes::mage);
        if (spectator) {
            w.m.session.match.world->seat = protocol::BystanderSeat{};
        }
        w.start();
        // The 0.01 keeps the view from being exactly parallel to the world's up axis, where a
        // camera's sideways direction is undefined.
        w.look_from({0, 40, 0.01f}, {0, 0, 0});
        w.show_unit(me, {0, 0, 0});
        w.show_unit(enemy, {10, 0, 0});
        w.show_unit(dead, {-10, 0, 0});
        w.show_unit(ally, {0, 0, -10});
    }
    /// Points at a unit's middle and runs a frame.
    void hover(glm::vec3 feet) {
        // One metre above the feet, so the pointer meets the body and not the floor beneath it.
        w.point(w.screen_of(feet + glm::vec3(0.0f, 1.0f, 0.0f)));
        w.frame();
    }
    [[nodiscard]] HoverRing ring() { return w.res<HoverRing>(); }
    [[nodiscard]] bool attackable() { return w.res<WorldCursor>().attackable; }
    /// The ring entity's mark, transform and visibility, if it exists.
    [[nodiscard]] std::optional<
        std::tuple<HoverRingMark, transform::Transform, transform::Visibility>>
    shown_ring() {
        // Returns copies of the first match, so a result does not follow later frames and has to
        // be fetched again after each one.
        for (auto [mark, at, visible] :
             w.world().query<const HoverRingMark&, const transform::Transform&,
                             const transform::Visibility&>()) {
            return std::tuple{mark, at, visible};
        }
        return std::nullopt;
    }

    static constexpr std::uint16_t enemy = 2;
    static constexpr std::uint16_t dead = 3;
    static constexpr std::uint16_t ally = 4;
    InputWorld w;
};

HoverRing unit_ring(bool hostile, std::uint16_t unit) {
    return HoverRing{HoverRing::Unit{hostile, unit}};
}

TEST(PickWorldCursor, MarksTheUnitUnderTheMouseAndWhetherItCanBeAttacked) {
    struct Case {
        std::string name;
        glm::vec3 feet;
        HoverRing ring;
        bool attackable;
    };
    const std::vector<Case> cases = {
        {"a living enemy", {10, 0, 0}, unit_ring(true, HoverWorld::enemy), true},
        {"a dead enemy: red, no sword", {-10, 0, 0}, unit_ring(true, HoverWorld::dead), false},
        {"an ally", {0, 0, -10}, unit_ring(false, HoverWorld::ally), false},
        {"the own hero marks nothing", {0, 0, 0}, HoverRing{}, false},
        {"empty ground", {5, 0, 8}, HoverRing{}, false},
    };
    // One world serves all the cases in turn, so the empty ones also prove that the mark of the
    // case before is cleared.
    HoverWorld h;
    for (const Case& c : cases) {
        h.hover(c.feet);
        EXPECT_EQ(h.ring(), c.ring) << c.name;
        EXPECT_EQ(h.attackable(), c.attackable) << c.name;
    }
}

TEST(PickWorldCursor, ASpectatorSeesBothTeamsAndNeverTheSword) {
    HoverWorld h(true);
    h.hover({10, 0, 0});
    EXPECT_EQ(h.ring(), unit_ring(true, HoverWorld::enemy));
    EXPECT_FALSE(h.attackable());
    // A seated player's own hero is never marked, but a bystander has no own hero, so the same
    // unit is marked here.
    h.hover({0, 0, 0});
    EXPECT_EQ(h.ring(), unit_ring(false, me)) << "team 0 is green";
}

TEST(PickWorldCursor, ANameplateMarksItsUnitThroughOtherUnits) {
    HoverWorld h;
    const ecs::Entity body = h.w.world().spawn(PlateBody{HoverWorld::ally});
    const ecs::Entity label = h.w.world().spawn(ecs::Parent{body});
    h.w.res<ui::HoverMap>().hits = {label};
    // The pointer is over the enemy's body while the hit label belongs to the ally's plate, so the
    // expected ally can come only from the walk up from label to `PlateBody`.
    h.w.point(h.w.screen_of({10, 1, 0}), true);
    h.w.frame();
    EXPECT_EQ(h.ring(), unit_ring(false, HoverWorld::ally));
    // This node has neither a `PlateBody` nor a parent. The enemy is still under the pointer, yet
    // it must not show through the interface.
    h.w.res<ui::HoverMap>().hits = {h.w.world().spawn()};
    h.w.frame();
    EXPECT_EQ(h.ring(), HoverRing{}) << "any other interface node marks nothing";
}

TEST(PickWorldCursor, WhateverHoldsThePointerEmptiesTheMark) {
    struct Case {
        std::string name;
        std::function<void(InputWorld&)> hold;
    };
    const std::vector<Case> cases = {
        {"the menu",
         [](InputWorld& w) { w.world().insert_resource(toolkit::menu::MenuState{.open = true}); }},
        {"the callout wheel",
         [](InputWorld& w) { w.world().insert_resource(CalloutWheel{.is_open = true}); }},
        {"a ground aim", [](InputWorld& w) { w.res<Aiming>().active = true; }},
        {"a camera drag", [](InputWorld& w) { w.res<Orbit>().right_drag = 6.0f; }},
    };
    for (const Case& c : cases) {
        // A fresh world for each case, because nothing releases the hold again.
        HoverWorld h;
        h.hover({10, 0, 0});
        for (int i = 0; i < 10; ++i) {
            h.w.frame();
        }
        ASSERT_EQ(std::get<0>(*h.shown_ring()).fade, 1.0f) << c.name;
        c.hold(h.w);
        // Half of the 0.08 s fade: 1 - 0.04 / 0.08 = 0.5. The mark empties in the same frame, as
        // picking runs before the ring is updated.
        h.w.frame(0.04);
        EXPECT_EQ(h.ring(), HoverRing{}) << c.name;
        EXPECT_NEAR(std::get<0>(*h.shown_ring()).fade, 0.5f, 1e-5f) << c.name;
        h.w.frame(0.04);
        EXPECT_EQ(std::get<0>(*h.shown_ring()).fade, 0.0f) << c.name << ": gone in 0.08 s";
        EXPECT_EQ(std::get<2>(*h.shown_ring()).mode, transform::Visibility::Mode::Hidden);
    }
}

// The expected scale is 2 * 1.15 / 0.88, about 2.61. The square then reaches 1.31 m from its
// centre, and the band's end, at 0.88 of that, falls on 1.15 m.
TEST(ShowHoverRing, TheRingLiesUnderTheUnitSizedByItsBody) {
    HoverWorld h;
    h.hover({10, 0, 0});
    ASSERT_TRUE(h.shown_ring().has_value()) << "spawned in the first marked frame";
    EXPECT_EQ(std::get<2>(*h.shown_ring()).mode, transform::Visibility::Mode::Hidden)
        << "placed from the next";
    h.w.frame();
    // Bound by value, since the optional is a temporary that is gone after this statement.
    const auto [mark, at, visible] = *h.shown_ring();
    EXPECT_EQ(glm::vec3(mark.colour), hover_enemy_colour);
    EXPECT_NEAR(at.translation.x, 10.0f, 1e-4f);
    EXPECT_NEAR(at.translation.y, 0.05f, 1e-4f);
    // A warrior's body radius of 0.5: a ring of 1.15 m over a square whose band ends at 0.88.
    EXPECT_NEAR(at.scale.x, 2.0f * 1.15f / 0.88f, 1e-4f);
    EXPECT_EQ(visible.mode, transform::Visibility::Mode::Inherited);
}

TEST(ShowHoverRing, TheTargetHasNoHoverRingButStillCountsAsHovered) {
    HoverWorld h;
    // Set before the first hover: a ring spawned for an earlier mark would still exist and fail
    // the last check.
    h.w.res<Target>().unit = HoverWorld::enemy;
    h.hover({10, 0, 0});
    h.w.frame();
    EXPECT_EQ(h.ring(), unit_ring(true, HoverWorld::enemy));
    EXPECT_TRUE(h.attackable());
    EXPECT_FALSE(h.shown_ring().has_value()) << "nothing to mark, no ring spawned";
}

TEST(FloorTilt, FlatFloorsLieFlatAndRampsTiltTheRingUp) {
    // `glm::quat` takes w first, so this is the identity.
    EXPECT_EQ(floor_tilt({0.0f, 0.0f}), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    // A ramp rising 0.5 m per metre east: the normal leans west.
    const glm::quat tilt = floor_tilt({0.5f, 0.0f});
    // Turning the up axis gives the floor's normal, here about (-0.45, 0.89, 0).
    const glm::vec3 up = tilt * glm::vec3(0.0f, 1.0f, 0.0f);
    EXPECT_LT(glm::length(up - glm::normalize(glm::vec3(-0.5f, 1.0f, 0.0f))), 1e-5f);
    // A ramp rising to the north, the world's -z: the normal leans south (+z).
    const glm::vec3 north_up = floor_tilt({0.0f, 0.5f}) * glm::vec3(0.0f, 1.0f, 0.0f);
    EXPECT_GT(north_up.z, 0.0f);
}

TEST(CursorIcon, TheHandForAFrameTheSwordOverEnemiesTheArrowElse) {
    HoverWorld h;
    h.w.res<WorldCursor>().clickable = true;
    h.w.frame();
    EXPECT_EQ(h.w.res<ShownCursor>().icon, CursorIcon::Hand);
    EXPECT_FALSE(h.w.res<WorldCursor>().clickable) << "asked for one frame only";
    h.w.frame();
    EXPECT_EQ(h.w.res<ShownCursor>().icon, CursorIcon::Arrow);
    h.hover({10, 0, 0});
    EXPECT_EQ(h.w.res<ShownCursor>().icon, CursorIcon::Sword);
    // The pointer has not moved, so the enemy is still attackable in this frame and both wishes
    // compete.
    h.w.res<WorldCursor>().clickable = true;
    h.w.frame();
    EXPECT_EQ(h.w.res<ShownCursor>().icon, CursorIcon::Hand) << "clickable wins over attackable";
}

TEST(CursorIcon, ADragKeepsTheCursorAndAnUnchangedOneWritesNothing) {
    HoverWorld h;
    h.hover({10, 0, 0});
    ASSERT_EQ(h.w.res<ShownCursor>().icon, CursorIcon::Sword);
    h.w.res<Orbit>().left_drag = 10.0f;
    // The drag frame keeps the icon but still clears this flag; otherwise the hand would show once
    // the drag ends, where the arrow is expected.
    h.w.res<WorldCursor>().clickable = true;
    h.w.frame();
    EXPECT_EQ(h.w.res<ShownCursor>().icon, CursorIcon::Sword) << "no change during a drag";
    h.w.res<Orbit>().left_drag.reset();
    h.hover({-10, 0, 0});
    EXPECT_EQ(h.w.res<ShownCursor>().icon, CursorIcon::Arrow) << "the first frame after it";

    const auto changed = [&h] {
        // Reads the change tick from the resource's slot and returns a copy, so `before` stays
        // fixed while frames run.
        return h.w.world().resource_slot(ecs::type_id<ShownCursor>())->ticks.changed;
    };
    const ecs::Tick before = changed();
    h.w.frame();
    h.w.frame();
    EXPECT_EQ(changed(), before) << "an unchanged cursor writes nothing";
}

TEST(CursorIcon, TheSwordIsDrawnAlongTheDiagonal) {
    const platform::RgbaPixels sword = attack_cursor_image();
    ASSERT_EQ(sword.width, 32);
    ASSERT_EQ(sword.height, 32);
    EXPECT_EQ(attack_cursor_image().rgba, sword.rgba) << "the same pixels every time";
    render::Image image;
    image.width = 32;
    image.height = 32;
    image.format = render::PixelFormat::Rgba8UnormSrgb;
    image.data = sword.rgba;
    EXPECT_TRUE(vornhall::test::matches_reference(
        image, "client/play/hover/tests/reference/sword_cursor.png", 0));
}

}  // namespace
}  // namespace vornhall::play
