/*
 * Checks how targets are chosen, at two levels. The first tests call the picking and cycling
 * functions directly, with a hand-built session or plain lists and with time passed in as an
 * argument. The later ones run the input and hover plugins in a headless app through `ClickWorld`:
 * a click or key goes in, a frame runs, and `Target`, `Focus` and the one pending action in the
 * player's intent are read back. A match has to be prepared before the app starts, because
 * starting moves its pack and session away; later changes to its snapshot reach the app through
 * `resync`.
 */
#include "client/play/input/targeting.hpp"

#include <chrono>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/input/input_plugin.hpp"
#include "client/play/input/tests/support/input_world.hpp"
#include "client/play/shared/frame_subject.hpp"
#include "client/play/shared/town_npc.hpp"

namespace vornhall::play {
namespace {
namespace targeting_test {

using input::KeyCode;
using test::InputWorld;
using test::MatchFixture;
using namespace std::chrono_literals;

constexpr std::uint16_t me = test::units::me;

/// A match whose render tick falls on its newest snapshot.
void at_render_tick(MatchFixture& m) {
    m.newest.tick = 1000;
    // The render tick trails the server clock by three ticks, so the clock goes to 1003 for a
    // snapshot at 1000. With the fixture's default of 1000 the render tick would lie before the
    // newest snapshot.
    m.at_tick(1003.0);
}

TEST(TabCandidates, InFrontFirstThenNearestFirst) {
    MatchFixture m;
    at_render_tick(m);
    m.add_unit(2, {25.0f, 0.0f}, 1, test::classes::warrior);
    m.add_unit(3, {-5.0f, 0.0f}, 1, test::classes::rogue);
    m.add_unit(4, {10.0f, 1.0f}, 1, test::classes::mage);
    m.add_unit(5, {3.0f, 0.0f}, 0, test::classes::mage);
    // No class is given, so the roster entry has no `class_id`; that is what makes this unit a
    // dummy. At 2 m it would come first in the nearest-first order if dummies counted.
    m.add_unit(6, {2.0f, 0.0f}, 1).health = 1000;
    // The reference `add_unit` returns points into the snapshot's unit vector, so it is used at
    // once; adding another unit may move the elements.
    m.add_unit(7, {4.0f, 0.0f}, 1, test::classes::warrior).health = 0;
    // The units above exist only in the fixture's own snapshot and roster until `sync` copies them
    // into the session that `tab_candidates` reads.
    m.sync();
    const sim::Vec2 east{1.0f, 0.0f};
    EXPECT_EQ(tab_candidates(m.session, m.pack, me, {0.0f, 0.0f}, true, east, m.now),
              (std::vector<std::uint16_t>{4, 2, 3}))
        << "the enemy 5 m behind comes after the one 25 m in front; no ally, no dummy, no "
           "dead hero";
    // The distances are 5 m for unit 3, about 10.05 m for unit 4 and 25 m for unit 2. Only the
    // missing facing changes the order from the call before.
    EXPECT_EQ(tab_candidates(m.session, m.pack, me, {0.0f, 0.0f}, true, std::nullopt, m.now),
              (std::vector<std::uint16_t>{3, 4, 2}))
        << "without a facing, nearest first";
}

TEST(NextTabTarget, CyclesWithinTwoSecondsAndStartsOverAfter) {
    const std::vector<std::uint16_t> by_distance{10, 20, 30};
    const net::Clock::time_point start = net::Clock::time_point{} + 1h;
    struct Case {
        std::string name;
        std::chrono::milliseconds apart;
        std::vector<std::uint16_t> picks;
    };
    // The window runs from the latest pick, not from the start of the round: at 1 s apart the
    // third press comes 2 s after the first and still goes on to 30. Starting over means the
    // nearest enemy that is not the current target, so at 2.5 s apart the picks swing between 10
    // and 20 and never reach 30.
    const std::vector<Case> cases = {
        {"1 s apart", 1000ms, {10, 20, 30, 10, 20}},
        {"2.5 s apart", 2500ms, {10, 20, 10, 20, 10}},
    };
    for (const Case& c : cases) {
        TabRound round;
        std::optional<std::uint16_t> target;
        std::vector<std::uint16_t> picks;
        for (int press = 0; press < 5; ++press) {
            // The pick is fed back as the current target, as it would be in play, and `round`
            // carries the memory between presses. 0 stands for no pick below, which works because
            // no id in the list is 0.
            target = next_tab_target(round, by_distance, target, start + press * c.apart);
            picks.push_back(target.value_or(0));
        }
        EXPECT_EQ(picks, c.picks) << c.name;
    }
}

TEST(NextTabTarget, NobodyLeftClearsThePick) {
    TabRound round;
    const net::Clock::time_point now = net::Clock::time_point{} + 1h;
    const std::vector<std::uint16_t> one{7};
    ASSERT_EQ(next_tab_target(round, one, std::nullopt, now), 7);
    // The round has already visited 7, so this covers the wrap with a single candidate: it must
    // give 7 again, not nothing.
    EXPECT_EQ(next_tab_target(round, one, 7, now + 100ms), 7) << "a lone enemy stays";
    EXPECT_EQ(next_tab_target(round, {}, 7, now + 200ms), std::nullopt);
    // An emptied round has no pick time left, so the next press cannot be taken for a continuation
    // of it.
    EXPECT_FALSE(round.picked_at.has_value());
}

/// A camera 174 m south of a unit, at its feet's height, looking north: a unit of 2 m shows
/// 10 pixels tall.
struct FarView {
    render::Camera camera;
    // The eye is at height 0, level with the feet, so feet on the line of sight project to the
    // same screen point whatever their depth. The tests that put one unit in front of another rely
    // on this.
    glm::mat4 to_world = render::look_at({0.0f, 0.0f, 174.0f}, {0.0f, 0.0f, 0.0f});
    [[nodiscard]] glm::vec2 feet() const {
        return *render::world_to_viewport(camera, to_world, glm::ivec2(1280, 720), {0, 0, 0});
    }
    [[nodiscard]] std::optional<std::uint16_t> pick(glm::vec2 at,
                                                    std::vector<PickShape> shapes,
                                                    std::optional<std::uint16_t> local = {}) const {
        // The cursor's screen size has to equal the viewport used in `feet`, or the pixel offsets
        // of the cases would not line up with the projection.
        return pick_among(camera, to_world, ScreenCursor{at, glm::vec2(1280.0f, 720.0f)}, shapes,
                          local);
    }
};

TEST(PickAmong, ASmallDistantUnitKeepsAHandyShape) {
    const FarView view;
    const std::vector<PickShape> unit{PickShape{{0, 0, 0}, 0.6f, 2.0f, 5}};
    const glm::vec2 feet = view.feet();
    const glm::vec2 head = *render::world_to_viewport(view.camera, view.to_world,
                                                      glm::ivec2(1280, 720), {0, 2, 0});
    // This guards the pixel figures below, which only mean something if the unit really shows
    // about 5 pixels to the metre. Screen y grows downward, so the feet have the larger value.
    ASSERT_NEAR(feet.y - head.y, 10.0f, 0.2f);
    struct Case {
        std::string name;
        glm::vec2 offset;
        bool is_hit;
    };
    // Drawn to scale, the shape would reach about 3 px to each side (0.6 m) and 10 px up. The hits
    // far outside that show a minimum size in pixels, and the pairs of cases bracket its edges: 16
    // px sideways, about 40 px up and a little over 9.5 px down.
    const std::vector<Case> cases = {
        {"on the feet", {0, 0}, true},
        {"39 px above the feet", {0, -39}, true},
        {"41 px above the feet", {0, -41}, false},
        {"9.5 px below the feet", {0, 9.5f}, true},
        {"9.7 px below the feet", {0, 9.7f}, false},
        {"15.9 px to the right", {15.9f, -5}, true},
        {"16.1 px to the right", {16.1f, -5}, false},
        {"15.9 px to the left", {-15.9f, -20}, true},
        {"16.1 px to the left", {-16.1f, -20}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(view.pick(feet + c.offset, unit).has_value(), c.is_hit) << c.name;
    }
}

TEST(PickAmong, AnotherUnitBeforeTheOwnHeroThenTheNearest) {
    const FarView view;
    const glm::vec2 at = view.feet() + glm::vec2(0.0f, -5.0f);
    EXPECT_EQ(
        view.pick(at, {PickShape{{0, 0, 5}, 0.6f, 2.0f, me}, PickShape{{0, 0, 0}, 0.6f, 2.0f, 4}},
                  me),
        4)
        << "the own hero in front is passed over";
    // The camera stands at z = 174, so z = 5 is the nearer unit at 169 m. It is listed second
    // here, which shows that depth decides and not the order of the shapes.
    EXPECT_EQ(
        view.pick(at, {PickShape{{0, 0, 0}, 0.6f, 2.0f, 4}, PickShape{{0, 0, 5}, 0.6f, 2.0f, 6}},
                  me),
        6)
        << "the nearer of two";
    EXPECT_EQ(view.pick(at, {PickShape{{0, 0, 5}, 0.6f, 2.0f, me}}, me), me)
        << "alone, the own hero is picked";
}

TEST(PickSizes, RadiiAndHeightsStayWithinTheirBounds) {
    EXPECT_FLOAT_EQ(pick_radius(0.5f), 0.8f);
    EXPECT_FLOAT_EQ(pick_radius(0.1f), 0.6f);
    EXPECT_FLOAT_EQ(pick_radius(2.0f), 1.2f);
    // A NaN compares false with both bounds, so a plain clamp would hand it on; the result has to
    // be the lower bound instead.
    EXPECT_FLOAT_EQ(pick_radius(std::numeric_limits<float>::quiet_NaN()), 0.6f);
    EXPECT_FLOAT_EQ(pick_height(std::nullopt), 2.0f);
    EXPECT_FLOAT_EQ(pick_height(2.0f), 1.7f);
    EXPECT_FLOAT_EQ(pick_height(10.0f), 2.6f);
    // A height of 0 counts as unknown and gives the same 2.0 as no height at all. It is not raised
    // to the lower bound of 1.7, as the small height 2.0 is.
    EXPECT_FLOAT_EQ(pick_height(0.0f), 2.0f);
}

/// The hero (team 0) with an enemy warrior 2 at (10, 0) and an ally 3 at (0, 10), seen from
/// above; both shown by entities.
struct ClickWorld {
    explicit ClickWorld(bool spectator = false,
                        const std::function<void(MatchFixture&)>& prepare = {}) {
        at_render_tick(w.m);
        // `prepare` runs before `start`, since `start` takes the hero's kit and moves the pack
        // into the app; a spell added afterwards would be in neither.
        if (prepare) {
            prepare(w.m);
        }
        w.m.add_unit(enemy, {10.0f, 0.0f}, 1, test::classes::warrior);
        w.m.add_unit(ally, {0.0f, 10.0f}, 0, test::classes::rogue);
        w.m.add_unit(other_enemy, {-10.0f, 0.0f}, 1, test::classes::mage);
        if (spectator) {
            // The seat lives in the session itself, not in the snapshot, so it has to be changed
            // while the fixture still holds the session.
            w.m.session.match.world->seat = protocol::BystanderSeat{};
        }
        w.start();
        // The slight z offset keeps the view from running exactly along the up vector (0, 1, 0),
        // where a look-at matrix has no defined sideways axis.
        w.look_from({0, 40, 0.01f}, {0, 0, 0});
        w.show_unit(me, {0, 0, 0});
        w.show_unit(enemy, {10, 0, 0});
        // The match plane's y becomes minus z in world axes, so the ally at (0, 10) in the match
        // stands at (0, 0, -10) here.
        w.show_unit(ally, {0, 0, -10});
        w.show_unit(other_enemy, {-10, 0, 0});
    }
    void left_click_at(glm::vec3 world) { click_at(world, true); }
    void right_click_at(glm::vec3 world) { click_at(world, false); }
    void click_at(glm::vec3 world, bool left) {
        // Aims 1 m above the given point, at the body of a unit whose feet are there. This also
        // marks the pointer as off the interface.
        w.point(w.screen_of(world + glm::vec3(0.0f, 1.0f, 0.0f)));
        (left ? w.res<Orbit>().left_click : w.res<Orbit>().right_click) = true;
        w.frame();
        // The test plays the orbit camera's part and raised the flag itself, so it lowers both
        // again; a later frame must not take the same click for a new one.
        w.res<Orbit>().left_click = false;
        w.res<Orbit>().right_click = false;
    }

    static constexpr std::uint16_t enemy = 2;
    static constexpr std::uint16_t ally = 3;
    static constexpr std::uint16_t other_enemy = 4;
    InputWorld w;
};

TEST(ClickTargets, ALeftClickTargetsTheUnitUnderTheCursor) {
    ClickWorld c;
    c.left_click_at({10, 0, 0});
    EXPECT_EQ(c.w.res<Target>().unit, ClickWorld::enemy);
    EXPECT_FALSE(c.w.intent().action.has_value()) << "a left click starts no attack";
}

TEST(ClickTargets, EmptyGroundClearsTheTargetOnlyWithDeselectOnClick) {
    for (const bool deselect : {false, true}) {
        ClickWorld c;
        c.w.res<Settings>().controls.deselect_on_click = deselect;
        c.w.res<Target>().unit = ClickWorld::enemy;
        // The spot is about 9.4 m from both the hero and enemy 2 and farther from the others, well
        // beyond the largest pick radius of 1.2 m, so the click meets no unit.
        c.left_click_at({5, 0, 8});
        EXPECT_EQ(c.w.res<Target>().unit.has_value(), !deselect) << deselect;
    }
}

TEST(ClickTargets, ClicksThatBelongElsewhereChangeNothing) {
    struct Case {
        std::string name;
        std::function<void(InputWorld&)> setup;
    };
    const std::vector<Case> cases = {
        {"a unit frame is pressed",
         [](InputWorld& w) {
             w.world().insert_resource(PressedFrame{FrameSubject{FrameKind::Player, 0}});
         }},
        {"a ground aim is active", [](InputWorld& w) { w.res<Aiming>().active = true; }},
        {"the pointer is over the interface", [](InputWorld&) {}},
    };
    for (const Case& c : cases) {
        ClickWorld world;
        c.setup(world.w);
        // The interface case has an empty setup because `point` would overwrite the flag anyway;
        // it is recognised by its name here, so the two strings must stay the same. The cursor is
        // on enemy 2 in all three cases, so a click that got through would show as a target.
        world.w.point(world.w.screen_of({10, 1, 0}), c.name == "the pointer is over the interface");
        world.w.res<Orbit>().left_click = true;
        world.w.frame();
        EXPECT_FALSE(world.w.res<Target>().unit.has_value()) << c.name;
    }
}

// Samuro stands behind Dee: a click on him talks to him (his own feature's doing) and
// targets nobody, whichever button; an NPC nobody can talk to takes no click.
TEST(ClickTargets, AClickOnATownNpcIsTheNpcsAndTargetsNoUnitInFrontOfIt) {
    struct Case {
        std::string name;
        content::scenery::NpcRole role;
        bool has_greeting;
        bool left;
        std::optional<std::uint16_t> target;
    };
    using content::scenery::NpcRole;
    const std::vector<Case> cases = {
        {"left on the battlemaster", NpcRole::Battlemaster, true, true, std::nullopt},
        {"right on the battlemaster", NpcRole::Battlemaster, true, false, std::nullopt},
        {"left on townsfolk who say nothing", NpcRole::Townsfolk, false, true, ClickWorld::enemy},
    };
    for (const Case& c : cases) {
        ClickWorld world;
        content::scenery::Npc record;
        record.role = c.role;
        record.name = "Samuro";
        if (c.has_greeting) {
            record.greeting = "Well met.";
        }
        // The NPC is put on the very spot of enemy 2, so one click covers both and the result
        // tells who took it.
        world.w.world().spawn(TownNpc{.npc = record, .point = {10.0f, 0.0f}});
        world.click_at({10, 0, 0}, c.left);
        EXPECT_EQ(world.w.res<Target>().unit, c.target) << c.name;
        // An attack needs a right click that also reaches the enemy. No row has both, so all three
        // expect no action.
        EXPECT_EQ(world.w.intent().action.has_value(), !c.left && c.target.has_value()) << c.name;
    }
}

TEST(ClickTargets, TheClickThatEndsAGroundAimDoesNotRetarget) {
    content::SpellId aimed = 0;
    // The spell's id is known only once it is in the pack, so it is passed out by reference; the
    // constructor runs this before it returns, and `aimed` is set by the time it is used below.
    ClickWorld c(false, [&aimed](MatchFixture& m) {
        content::SpellEntry spell = m.spell("rain", 100.0f);
        spell.target = content::Targeting::Ground;
        spell.effects.push_back(test::effect(content::checked_effect::Area{0},
                                             content::EffectTargetKind::EnemiesNearSpot));
        spell.effects.back().to.radius = 4.0f;
        aimed = m.add_spell(spell);
    });
    c.w.res<Aiming>() = Aiming{true, aimed, false};
    c.w.point(c.w.screen_of({10, 1, 0}));
    // NOTE: a press that comes after a move waits for the frame after the move's.
    c.w.frame();
    // One physical click reaches the app by two ways: as a button event and as the orbit camera's
    // click. Both are given in the same frame, so the targeting sees a click on enemy 2 just as
    // the aim ends.
    c.w.press(input::mouse_buttons::left);
    c.w.res<Orbit>().left_click = true;
    c.w.frame();
    EXPECT_TRUE(c.w.res<Aiming>().ended);
    ASSERT_TRUE(c.w.intent().action.has_value());
    EXPECT_TRUE(std::holds_alternative<protocol::action::CastAt>(*c.w.intent().action));
    EXPECT_FALSE(c.w.res<Target>().unit.has_value());
}

TEST(ClickTargets, ARightClickAttacksAnEnemyAndOnlyTargetsAnAlly) {
    ClickWorld c;
    c.right_click_at({10, 0, 0});
    EXPECT_EQ(c.w.res<Target>().unit, ClickWorld::enemy);
    ASSERT_TRUE(c.w.intent().action.has_value());
    EXPECT_EQ(std::get<protocol::action::SetTarget>(*c.w.intent().action).unit, ClickWorld::enemy);
    // The attack on the enemy is dropped by hand, so that the last check sees only what the click
    // on the ally did.
    c.w.intent().action.reset();
    c.right_click_at({0, 0, -10});
    EXPECT_EQ(c.w.res<Target>().unit, ClickWorld::ally);
    EXPECT_FALSE(c.w.intent().action.has_value());
}

TEST(ClickTargets, ANameplatePressTargetsItsUnit) {
    ClickWorld c;
    c.w.world().insert_resource(PressedPlate{ClickWorld::other_enemy, ui::PointerButton::Primary});
    c.w.frame();
    EXPECT_EQ(c.w.res<Target>().unit, ClickWorld::other_enemy);
    EXPECT_FALSE(c.w.intent().action.has_value());
    c.w.world().insert_resource(PressedPlate{ClickWorld::enemy, ui::PointerButton::Secondary});
    c.w.frame();
    EXPECT_EQ(c.w.res<Target>().unit, ClickWorld::enemy);
    ASSERT_TRUE(c.w.intent().action.has_value());
    EXPECT_TRUE(std::holds_alternative<protocol::action::SetTarget>(*c.w.intent().action));
    // A handled press is taken out of the resource, or the same press would act again on the next
    // frame.
    EXPECT_FALSE(c.w.res<PressedPlate>().button.has_value());
}

TEST(ClickTargets, CyclingAwayFromTheAttackedEnemyStopsTheAttackUnlessAnActionWaits) {
    for (const bool is_pending : {false, true}) {
        ClickWorld c;
        c.w.m.own().attacking = ClickWorld::other_enemy;
        // `attacking` was changed in the fixture's snapshot after the start, so it has to be
        // published again before the frame.
        c.w.resync();
        c.w.res<Target>().unit = ClickWorld::other_enemy;
        if (is_pending) {
            c.w.intent().action = protocol::action::CastSpell{0, ClickWorld::other_enemy};
        }
        c.w.down(KeyCode::Tab);
        c.w.frame();
        EXPECT_EQ(c.w.res<Target>().unit, ClickWorld::enemy) << is_pending;
        ASSERT_TRUE(c.w.intent().action.has_value()) << is_pending;
        // The intent holds a single action, so stopping the attack would overwrite a waiting cast.
        // The cast stays in that case, though the target still moves on.
        EXPECT_EQ(std::holds_alternative<protocol::action::ClearTarget>(*c.w.intent().action),
                  !is_pending);
    }
}

TEST(ClickTargets, TheNextTargetKeyCyclesTheEnemiesAlive) {
    ClickWorld c;
    c.w.tap(KeyCode::Tab);
    EXPECT_EQ(c.w.res<Target>().unit, ClickWorld::enemy) << "in front of the camera first";
    // Two taps are only a few frames of 1/60 s apart, well within the two seconds of a round, so
    // this one goes on to the next enemy.
    c.w.tap(KeyCode::Tab);
    EXPECT_EQ(c.w.res<Target>().unit, ClickWorld::other_enemy);
    c.w.m.unit(ClickWorld::enemy).health = 0;
    c.w.m.unit(ClickWorld::other_enemy).health = 0;
    c.w.resync();
    c.w.tap(KeyCode::Tab);
    EXPECT_FALSE(c.w.res<Target>().unit.has_value());
    EXPECT_FALSE(c.w.res<TabRound>().picked_at.has_value());
}

TEST(ClickTargets, FromTheStandsShiftCyclesTheWatchableUnitsBackwards) {
    ClickWorld c(true);
    // Units 5 and 6 are not in the match at all: from the stands the cycle follows this list, not
    // the snapshot's enemies.
    c.w.world().insert_resource(StandsLink{{4, 5, 6}});
    c.w.res<Target>().unit = 5;
    c.w.tap(KeyCode::Tab);
    EXPECT_EQ(c.w.res<Target>().unit, 6);
    c.w.tap(KeyCode::Tab);
    EXPECT_EQ(c.w.res<Target>().unit, 4) << "after the last comes the first";
    // Shift goes down a frame earlier and is never released, so it is held when Tab arrives. Going
    // back from 4, the first, wraps round to 6.
    c.w.down(KeyCode::ShiftLeft);
    c.w.frame();
    c.w.tap(KeyCode::Tab);
    EXPECT_EQ(c.w.res<Target>().unit, 6) << "backwards with Shift";
}

TEST(TargetKeys, FocusKeysAndUnitKeys) {
    ClickWorld c;
    c.w.res<Focus>().unit = ClickWorld::enemy;
    c.w.tap(KeyCode::KeyF);
    EXPECT_FALSE(c.w.res<Focus>().unit.has_value()) << "the focus key without a target clears";
    c.w.res<Target>().unit = ClickWorld::ally;
    c.w.tap(KeyCode::KeyF);
    EXPECT_EQ(c.w.res<Focus>().unit, ClickWorld::ally);
    c.w.res<Settings>().keys.target_self = Binding{bind_input::Keyboard{KeyCode::Numpad1}};
    c.w.res<Settings>().keys.target_enemy_2 = Binding{bind_input::Keyboard{KeyCode::Numpad3}};
    c.w.res<Settings>().keys.target_focus = Binding{bind_input::Keyboard{KeyCode::Numpad5}};
    c.w.res<Settings>().keys.focus_mouseover = Binding{bind_input::Keyboard{KeyCode::Numpad6}};
    c.w.tap(KeyCode::Numpad1);
    EXPECT_EQ(c.w.res<Target>().unit, me);
    c.w.tap(KeyCode::Numpad3);
    // The roster lists the units as they were added: the hero, 2, 3, 4. Unit 3 is an ally, so the
    // second enemy is 4.
    EXPECT_EQ(c.w.res<Target>().unit, ClickWorld::other_enemy)
        << "the second enemy in roster order";
    c.w.tap(KeyCode::Numpad5);
    EXPECT_EQ(c.w.res<Target>().unit, ClickWorld::ally);
    c.w.point(c.w.screen_of({10, 1, 0}));
    c.w.tap(KeyCode::Numpad6);
    EXPECT_EQ(c.w.res<Focus>().unit, ClickWorld::enemy) << "the unit under the mouse";
}

}  // namespace targeting_test
}  // namespace
}  // namespace vornhall::play
