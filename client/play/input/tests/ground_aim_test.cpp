/*
 * Checks how a cursor ray becomes a point on the floor, how the choice between a deck and the
 * ground below it is made, how a ground-targeted spell is aimed and placed, and how a dead
 * player's ghost walks. The first two groups call plain functions over tables of cases. The others
 * drive an InputWorld: they queue pointer, button or key input, run frames, then read resources
 * such as Aiming, CastFeedback and Spectating, and the outgoing intent. Input takes effect in a
 * later frame, so the order of input, frame and check matters. Map points are (x east, y north),
 * while world points are (x, height, -y).
 */
#include "client/play/input/ground_aim.hpp"

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "client/play/input/tests/support/input_world.hpp"
#include "client/play/shared/cast_feedback.hpp"
#include "sim/geometry.hpp"
#include "sim/movement.hpp"
#include "sim/zizor_map.hpp"

namespace vornhall::play {
namespace {

using input::KeyCode;
using test::InputWorld;

// Corners run counterclockwise from the south-west. Bounds are in map coordinates, so box(-2, 8,
// 2, 14) covers world z from -8 down to -14.
sim::Shape box(float min_x, float min_y, float max_x, float max_y) {
    return sim::PolygonShape{{{min_x, min_y}, {max_x, min_y}, {max_x, max_y}, {min_x, max_y}}};
}

/// An arena with a 2 m block east of the middle, a ramp west of it rising from 0 to 2 m, and a
/// bridge (a deck, 0.5 m thick) 4 m up north of it.
sim::ZizorShapes decks_and_ramps() {
    sim::ZizorMap map;
    map.area = sim::CircleShape{{0.0f, 0.0f}, 60.0f};
    map.floors.push_back(sim::Floor{box(8, -2, 12, 2), sim::FlatHeight{2.0f}});
    // The height runs linearly from 0 at x = -4 to 2 at x = -12, so x = -8 is at 1 m, the value
    // the ramp case expects.
    map.floors.push_back(sim::Floor{box(-12, -2, -4, 2),
                                    sim::RampHeight{{-4.0f, 0.0f}, {-12.0f, 0.0f}, 0.0f, 2.0f}});
    // The underside makes this a slab filling heights 3.5 to 4 m, with open space beneath. That
    // gap is what gives one cursor position two possible floors, at 4 m and at 0 m.
    map.floors.push_back(sim::Floor{box(-2, 8, 2, 14), sim::FlatHeight{4.0f},
                                    sim::SlabUnderside{0.5f}});
    return sim::build_zizor_shapes(map);
}

/// A ray from `from` toward `to`.
render::Ray ray(glm::vec3 from, glm::vec3 to) {
    // The two points must differ, since normalising a zero vector gives no usable direction. The
    // length between them is lost, so `to` only sets the direction and need not be the expected
    // hit.
    return render::Ray{from, glm::normalize(to - from)};
}

TEST(CursorZizorPoint, FindsTheFloorUnderTheCursor) {
    const sim::ZizorShapes shapes = decks_and_ramps();
    struct Case {
        std::string name;
        render::Ray ray;
        bool ignore_decks = false;
        std::optional<glm::vec3> point;
    };
    // In the side case the ray drops 1 m over 20 m, so it meets the face x = 12 at height 0.6, yet
    // the expected point is lifted to the block's top at 2 m. The level ray at y = 2 skims that
    // same top and still expects no point. The last ray comes down to the ground only 2000 m away.
    const std::vector<Case> cases = {
        {"open ground", ray({0, 20, 20}, {3, 0, 2}), false, glm::vec3(3, 0, 2)},
        {"the block's top", ray({10, 20, 0.01f}, {10, 0, 0}), false, glm::vec3(10, 2, 0)},
        {"the block's side, seen from low: its top height", ray({20, 1, 0}, {0, 0, 0}), false,
         glm::vec3(12, 2, 0)},
        {"halfway up the ramp", ray({-8, 20, 0.01f}, {-8, 0, 0}), false, glm::vec3(-8, 1, 0)},
        {"the bridge", ray({0, 20, -11}, {0, 0, -11}), false, glm::vec3(0, 4, -11)},
        {"under the bridge, decks left out", ray({0, 20, -11}, {0, 0, -11}), true,
         glm::vec3(0, 0, -11)},
        {"along the ground", render::Ray{{0, 2, 0}, {1, 0, 0}}, false, std::nullopt},
        {"up into the sky", ray({0, 2, 0}, {5, 10, 0}), false, std::nullopt},
        {"the ground beyond the march", ray({0, 1, 0}, {0, 0, 2000}), false, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<glm::vec3> got = cursor_zizor_point(c.ray, shapes, c.ignore_decks);
        // An assertion, not an expectation: it leaves the test on a mismatch, so both optionals
        // hold a value when they are dereferenced below.
        ASSERT_EQ(got.has_value(), c.point.has_value()) << c.name;
        if (got) {
            // NOTE: five bisections of a 0.25 m step leave under a centimetre along the ray.
            EXPECT_LT(glm::length(*got - *c.point), 0.02f)
                << c.name << ": (" << got->x << ", " << got->y << ", " << got->z << ")";
        }
    }
    // Exact equality is asked here, unlike the 2 cm tolerance above.
    EXPECT_EQ(cursor_zizor_point(ray({0, 20, 20}, {3, 0, 2}), sim::ZizorShapes{}, false),
              glm::vec3(3, 0, 2))
        << "without floors the ground plane's hit";
}

// Builds a unit in wire form from metres: (1, 11) at height 4 stands at world (1, 4, -11), 1 m
// east of the bridge point used below. Health 0 makes a dead unit.
protocol::UnitState unit_at(std::uint16_t id, float x, float y, float height,
                            std::uint16_t health = 100) {
    protocol::UnitState unit;
    unit.id = id;
    unit.position = test::hundredths({x, y});
    // Rounding rather than truncating keeps a height such as 1.9 at 190 even if the float product
    // falls slightly short of it.
    unit.height = static_cast<std::int16_t>(std::lround(height * 100.0f));
    unit.health = health;
    return unit;
}

TEST(AimPoint, UnderADeckTheGroundUnlessUnitsSayTheBridge) {
    // The cursor sees the bridge at (0, 4, -11) and the ground under it at (0, 0, -11).
    const glm::vec3 bridge(0, 4, -11);
    const glm::vec3 ground(0, 0, -11);
    struct Case {
        std::string name;
        bool under_deck = true;
        std::vector<protocol::UnitState> units;
        glm::vec3 expected;
    };
    // Units 1 m away count and the one at (1, 17) does not, being sqrt(1 + 36) = about 6.1 m off.
    // With units on both levels the smaller distance wins: 3 m on the bridge against 1 m on the
    // ground gives the ground, and swapping them gives the bridge. The hero has id 1, the last
    // argument of the call, and so has no say.
    const std::vector<Case> cases = {
        {"under the deck, nobody near", true, {}, ground},
        {"on top, nobody near", false, {}, bridge},
        {"a unit on the bridge, none below", true, {unit_at(5, 1, 11, 4)}, bridge},
        {"a dead unit on the bridge", true, {unit_at(5, 1, 11, 4, 0)}, ground},
        {"the hero itself on the bridge", true, {unit_at(1, 1, 11, 4)}, ground},
        {"a unit on the bridge beyond 5 m", true, {unit_at(5, 1, 17, 4)}, ground},
        {"units on both, the ground's nearer", true,
         {unit_at(5, 3, 11, 4), unit_at(6, 1, 11, 0)}, ground},
        {"units on both, the bridge's nearer", true,
         {unit_at(5, 1, 11, 4), unit_at(6, 3, 11, 0)}, bridge},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(choose_aim_point(bridge, ground, c.under_deck, c.units, 1), c.expected)
            << c.name;
    }
    // The unit 1 m away on the low bridge would tip the choice to the bridge if units were asked,
    // so getting the ground shows that the small height gap settles it first.
    const glm::vec3 low_bridge(0, 1.9f, -11);
    EXPECT_EQ(choose_aim_point(low_bridge, ground, true, {{unit_at(5, 1, 11, 1.9f)}}, 1), ground)
        << "1.9 m apart the preferred point is taken without asking the units";
}

/// A hero aiming a trap of radius 3 (range 30, at least 8 m away) from the middle of the
/// arena, seen from straight above.
struct AimWorld {
    // Starts with the aim already active, so tests need no key press to begin it. The spell is
    // added before the world starts, and the camera is set afterwards.
    AimWorld() {
        content::TrapEntry trap;
        trap.id = "mage.trap";
        trap.radius = 3.0f;
        w.m.pack.traps.push_back(trap);
        content::SpellEntry spell = w.m.spell("trap", 30.0f);
        spell.target = content::Targeting::Ground;
        spell.min_range = 8.0f;
        spell.triggers_gcd = true;
        spell.effects.push_back(test::effect(content::checked_effect::Trap{0},
                                             content::EffectTargetKind::Ground));
        trap_spell = w.m.add_spell(spell);
        w.start();
        // The 0.01 offset keeps the view direction from being exactly vertical, where a look-at
        // that takes y as up has no defined sideways axis.
        w.look_from({0, 60, 0.01f}, {0, 0, 0});
        w.res<Aiming>() = Aiming{true, trap_spell, false};
    }
    /// The reticle's placement and visibility.
    [[nodiscard]] std::pair<transform::Transform, transform::Visibility> reticle() {
        auto& world = w.world();
        for (auto [placed, shown] :
             world.query<const transform::Transform&, const transform::Visibility&,
                         ecs::With<Reticle>>()) {
            return {placed, shown};
        }
        // Records a failure without stopping, so the caller goes on with default values and its
        // own checks may fail as well.
        ADD_FAILURE() << "no reticle";
        return {};
    }
    /// Points at the arena point (x east, y north) and clicks the left button.
    void click_at(float x, float y, bool over_interface = false) {
        point_at(x, y, over_interface);
        press_there(over_interface);
    }
    /// Points at the arena point and runs the move's frame.
    void point_at(float x, float y, bool over_interface = false) {
        // North is negative z in the world, hence the sign: (12, 5) on the map is projected from
        // (12, 0, -5).
        w.point(w.screen_of({x, 0.0f, -y}), over_interface);
        // NOTE: a press that comes after a move waits for the frame after the move's.
        w.frame();
    }
    /// Clicks the left button where the pointer is.
    void press_there(bool over_interface = false) {
        // Set again here because this can be called without a preceding move. The release after
        // the frame is left for the next one, so callers see the state produced by the press
        // itself.
        w.res<ui::HoverMap>().is_over_interface = over_interface;
        w.press(input::mouse_buttons::left);
        w.frame();
        w.release(input::mouse_buttons::left);
    }

    InputWorld w;
    content::SpellId trap_spell = 0;
};

TEST(AimAtGround, TheReticleFollowsTheCursorAtTheTrapsSize) {
    AimWorld a;
    a.w.point(a.w.screen_of({12.0f, 0.0f, -5.0f}));
    a.w.frame();
    const auto [placed, shown] = a.reticle();
    // x and z went through the screen and back, so they get 5 cm of slack. The reticle floats 0.05
    // above the ground at height 0, and that offset and the scale are held to 1e-4.
    EXPECT_NEAR(placed.translation.x, 12.0f, 0.05f);
    EXPECT_NEAR(placed.translation.y, 0.05f, 1e-4f);
    EXPECT_NEAR(placed.translation.z, -5.0f, 0.05f);
    EXPECT_NEAR(placed.scale.x, 6.818182f, 1e-4f);
    EXPECT_EQ(shown.mode, transform::Visibility::Mode::Inherited);
    EXPECT_TRUE(a.w.res<Aiming>().active);
}

// The point lies 13 m from the hero, between the limits of 8 and 30. It is sent in hundredths with
// y pointing north, so 12 and 5 become 1200 and 500, give or take 5 cm.
TEST(AimAtGround, AClickInRangeSendsTheSpellAtTheQuantisedPoint) {
    AimWorld a;
    a.click_at(12.0f, 5.0f);
    ASSERT_TRUE(a.w.intent().action.has_value());
    const auto* sent = std::get_if<protocol::action::CastAt>(&*a.w.intent().action);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->spell, a.trap_spell);
    EXPECT_NEAR(sent->x, 1200, 5);
    EXPECT_NEAR(sent->y, 500, 5);
    // The height must be present and zero; an empty optional would fail here.
    EXPECT_EQ(sent->height, std::optional<std::uint16_t>(0));
    EXPECT_FALSE(a.w.res<Aiming>().active);
    EXPECT_TRUE(a.w.res<Aiming>().ended) << "ended in this frame";
    // The spell triggers the global cooldown, which starts locally in the frame of the click.
    EXPECT_EQ(a.w.res<CastFeedback>().global_cooldown_at, a.w.m.now);
    EXPECT_EQ(a.reticle().second.mode, transform::Visibility::Mode::Hidden);
    a.w.frame();
    EXPECT_FALSE(a.w.res<Aiming>().ended) << "only for that frame";
}

TEST(AimAtGround, OutOfRangeClicksSayWhyAndKeepTheAim) {
    struct Case {
        std::string name;
        float x = 0.0f;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"0.4 m inside the least range", 7.6f, "Too close"},
        {"beyond the range", 31.0f, "Out of range"},
    };
    for (const Case& c : cases) {
        AimWorld a;
        a.click_at(c.x, 0.0f);
        EXPECT_FALSE(a.w.intent().action.has_value()) << c.name;
        EXPECT_EQ(a.w.res<CastFeedback>().message, c.text) << c.name;
        EXPECT_TRUE(a.w.res<Aiming>().active) << c.name;
        // `ended` is set although the aim stays active, so it cannot be read as the opposite of
        // `active`: a refused click raises it too.
        EXPECT_TRUE(a.w.res<Aiming>().ended) << c.name;
    }
}

TEST(AimAtGround, OverTheInterfaceOnlyANameplatePlacesTheSpell) {
    AimWorld a;
    a.click_at(12.0f, 0.0f, true);
    EXPECT_FALSE(a.w.intent().action.has_value()) << "a click on a panel does nothing";
    EXPECT_TRUE(a.w.res<Aiming>().active);
    a.point_at(12.0f, 0.0f, true);
    // Inserted after the move's frame, so that the frame with the press is the one that meets it.
    // The pointer is still over the interface, which leaves the plate as the only difference from
    // the click that did nothing.
    a.w.world().insert_resource(PressedPlate{2, ui::PointerButton::Primary});
    a.press_there(true);
    EXPECT_TRUE(a.w.intent().action.has_value()) << "a click on a nameplate places it";
    EXPECT_FALSE(a.w.res<PressedPlate>().button.has_value()) << "the press was taken";
}

TEST(AimAtGround, EscapeARightClickOrARightPressOnANameplateGiveTheAimUp) {
    struct Case {
        std::string name;
        std::function<void(InputWorld&)> give_up;
    };
    const std::vector<Case> cases = {
        {"Escape", [](InputWorld& w) { w.down(KeyCode::Escape); }},
        {"a right click", [](InputWorld& w) { w.press(input::mouse_buttons::right); }},
        {"a right press on a nameplate",
         [](InputWorld& w) {
             // No mouse button is pressed in this case, so the resource alone has to end the aim.
             w.world().insert_resource(PressedPlate{2, ui::PointerButton::Secondary});
         }},
    };
    for (const Case& c : cases) {
        AimWorld a;
        a.w.point(a.w.screen_of({12.0f, 0.0f, 0.0f}));
        // Runs the move first, so the aim is on a valid point 12 m away when it is given up, and
        // the missing action is not due to range.
        a.w.frame();
        c.give_up(a.w);
        a.w.frame();
        EXPECT_FALSE(a.w.res<Aiming>().active) << c.name;
        EXPECT_TRUE(a.w.res<Aiming>().ended) << c.name;
        EXPECT_EQ(a.reticle().second.mode, transform::Visibility::Mode::Hidden) << c.name;
        EXPECT_FALSE(a.w.intent().action.has_value()) << c.name;
    }
}

TEST(AimAtGround, APointThatCannotBeQuantisedKeepsTheAim) {
    AimWorld a;
    // NOTE: an unlimited range lets the click through the range test; the point lies beyond
    // what the wire can carry.
    content::ResolvedBuild hero = *a.w.res<Kit>().loadout;
    hero.spells[a.trap_spell].range = std::numeric_limits<float>::infinity();
    hero.spells[a.trap_spell].min_range = 0.0f;
    // The loadout is shared and const, so an altered copy replaces it instead of being edited in
    // place.
    a.w.res<Kit>().loadout = std::make_shared<const content::ResolvedBuild>(hero);
    // The camera moves above the far point so that it can be projected to the screen. In
    // hundredths its x would be 1,500,000.
    a.w.look_from({15000, 60, 0.01f}, {15000, 0, 0});
    a.click_at(15000.0f, 0.0f);
    EXPECT_FALSE(a.w.intent().action.has_value());
    EXPECT_TRUE(a.w.res<Aiming>().active);
}

TEST(WalkAsGhost, TheGhostWalksFromOneAndAHalfSecondsAfterTheDeath) {
    InputWorld w;
    w.start();
    w.net().session->shapes = decks_and_ramps();
    w.res<Orbit>().facing = 0.0f;
    LocalWalker ghost;
    ghost.speed = 6.0f;
    // Read after the start, so the delay counts from the world's present time and not from zero.
    const auto died = static_cast<float>(w.res<ecs::RealTime>().elapsed_secs());
    w.res<Spectating>() = Spectating{died, ghost, std::uint16_t{3}};
    w.down(KeyCode::KeyW);
    // Sixty frames make 1.0 s. The 31 further down bring the total to 91, one past the 90 that
    // make 1.5 s, so the ghost has just begun to move.
    for (int i = 0; i < 60; ++i) {
        w.frame();
    }
    EXPECT_FALSE(w.res<Spectating>().watched.has_value()) << "the keys stop the watching";
    EXPECT_EQ(w.res<Spectating>().walker->position, sim::Vec2{}) << "1.0 s: not yet";
    EXPECT_EQ(w.intent().move, sim::Vec2{}) << "a dead player's movement is never sent";
    EXPECT_FALSE(w.intent().aim.has_value());
    for (int i = 0; i < 31; ++i) {
        w.frame();
    }
    const LocalWalker& walked = *w.res<Spectating>().walker;
    EXPECT_GT(walked.position.x, 0.0f) << "1.5 s: it walks east, along the heading";
    // Walking advances in whole ticks, and the time left over must stay above minus one tick and
    // at most zero.
    EXPECT_LE(walked.step_time, 0.0f);
    EXPECT_GT(walked.step_time, -sim::tick_seconds);
}

TEST(WalkAsGhost, WatchingWithoutKeysMovesNothing) {
    InputWorld w;
    w.start();
    LocalWalker ghost;
    ghost.speed = 6.0f;
    w.res<Spectating>() = Spectating{0.0f, ghost, std::uint16_t{3}};
    // Two seconds pass, beyond the 1.5 s delay, so it is the lack of keys and not the wait that
    // holds the ghost still. The whole walker is compared, not just its position.
    for (int i = 0; i < 120; ++i) {
        w.frame();
    }
    EXPECT_EQ(w.res<Spectating>().watched, 3);
    EXPECT_EQ(*w.res<Spectating>().walker, ghost);
}

}  // namespace
}  // namespace vornhall::play
