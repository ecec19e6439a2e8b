// The plates over the ready buttons: which are shown, where they stand and what they say.

#include <string>

#include <gtest/gtest.h>

#include "client/play/ready/tests/ready_fixture.hpp"
#include "client/play/shared/floating_labels.hpp"

namespace vornhall::play {
namespace {

using test::ReadyWorld;
using transform::Visibility;

/// The plate of `button`.
ecs::Entity plate_of(ReadyWorld& r, ecs::Entity button) {
    // Finds the plate by the button it refers to, not by parentage. The result is null if there is
    // none, and the helpers below read components from it unchecked, so they need a button that
    // has its plate.
    for (auto [entity, plate] : r.w.world().query<ecs::Entity, const ready::ButtonPlate&>()) {
        if (plate.button == button) {
            return entity;
        }
    }
    return ecs::Entity::null();
}

bool is_shown(ReadyWorld& r, ecs::Entity button) {
    // Looks at the plate's own mode and not at what it inherits, so every mode other than hidden
    // counts as shown.
    return r.w.world().get<Visibility>(plate_of(r, button))->mode != Visibility::Mode::Hidden;
}

/// A part of `button`'s plate with marker `Part`.
template <class Part>
ecs::Entity part_of(ReadyWorld& r, ecs::Entity button) {
    // Searches the plate's direct children; a part nested deeper would not be found.
    for (const ecs::Entity child : r.w.world().children_of(plate_of(r, button))) {
        if (r.w.world().has<Part>(child)) {
            return child;
        }
    }
    return ecs::Entity::null();
}

std::string hint_of(ReadyWorld& r, ecs::Entity button) {
    return r.w.world().get<ui::Text>(part_of<ready::PlateHint>(r, button))->value;
}

// The hover shows in the title's colour, so the colour is what the tests compare, not the text.
ui::Color title_of(ReadyWorld& r, ecs::Entity button) {
    return r.w.world().get<ui::TextColor>(part_of<ready::PlateName>(r, button))->color;
}

/// Lays the plate of `button` out as `size` physical pixels at `factor` logical ones each.
void lay_out(ReadyWorld& r, ecs::Entity button, glm::vec2 size, float factor) {
    // Stands in for the layout, which this app does not run. A size of 200 x 60 at a factor of 0.5
    // makes a plate of 100 x 30 logical pixels.
    ui::ComputedNode& node = *r.w.world().get_mut<ui::ComputedNode>(plate_of(r, button));
    node.size = size;
    node.inverse_scale_factor = factor;
}

/// Where a plate laid out `size` physical px at `factor` logical px each stands on `anchor`
/// (logical px).
glm::vec2 corner_on(glm::vec2 anchor, glm::vec2 size, float factor) {
    // A loose node outside any world is enough, as the corner follows from the size, the factor
    // and the anchor.
    ui::ComputedNode node;
    node.size = size;
    node.inverse_scale_factor = factor;
    return label_corner(anchor, 0.0f, false, node, glm::vec2(1.0f));
}

ui::Val2 translation_of(ReadyWorld& r, ecs::Entity button) {
    return r.w.world().get<ui::UiTransform>(plate_of(r, button))->translation;
}

TEST(ReadyPlates, APlateStandsOnItsAnchorCentredAndSnapped) {
    // Interface scale 2: the anchor (400, 300) is (200, 150) logical pixels; a plate of
    // 100 × 30 logical pixels is 200 × 60 physical ones at 0.5 logical each.
    const glm::vec2 corner = corner_on(glm::vec2(400.0f, 300.0f) / 2.0f, {200.0f, 60.0f}, 0.5f);
    // The plate is centred across the anchor and stands on it with its lower edge: 200 - 100 / 2 =
    // 150 and 150 - 30 = 120.
    EXPECT_EQ(corner, glm::vec2(150.0f, 120.0f));
    // Unsnapped, the corner would be (150.3, 120.2). The step is half a logical pixel, one
    // physical pixel at this factor, so it goes to (150.5, 120).
    EXPECT_EQ(corner_on({200.3f, 150.2f}, {200.0f, 60.0f}, 0.5f), glm::vec2(150.5f, 120.0f))
        << "snapped to half logical pixels";
}

TEST(ReadyPlates, OnlyTheOwnTeamsPlatesShowOverTheirButtonsAndStartHiddenOffTheScreen) {
    ReadyWorld r;
    const std::size_t own = r.button(0, {4.0f, 0.0f});
    const std::size_t theirs = r.button(1, {8.0f, 2.0f});
    r.start();
    // At a scale of 2 a logical pixel covers two screen pixels, so a plate placed by screen
    // coordinates would stand twice as far from the corner as it should.
    r.w.world().insert_resource(ui::UiScale{2.0f});
    // Spawned while the app runs, to show that a button gets its plate then too and not just at
    // the start.
    const ecs::Entity added = r.add_button(0, {6.0f, -2.0f});
    r.w.frame();
    EXPECT_TRUE(is_shown(r, r.buttons[own]));
    EXPECT_FALSE(is_shown(r, r.buttons[theirs]));
    EXPECT_TRUE(is_shown(r, added));
    // The plate is shown, but without a size its corner cannot be worked out, so it waits far off
    // the screen instead of flashing at a wrong place.
    EXPECT_EQ(translation_of(r, added), (ui::Val2{ui::px(-1000.0f), ui::px(-1000.0f)}))
        << "not laid out yet";

    lay_out(r, added, {200.0f, 60.0f}, 0.5f);
    r.w.frame();
    const ReadyButton& button = *r.w.world().get<ReadyButton>(added);
    // The anchor is the point `plate_lift` above the button, projected in screen pixels; the
    // division by 2 below takes it to logical ones.
    const glm::vec2 anchor =
        r.w.screen_of(plan_to_world(button.point, button.elevation + plate_lift));
    const glm::vec2 corner = corner_on(anchor / 2.0f, {200.0f, 60.0f}, 0.5f);
    EXPECT_EQ(translation_of(r, added), (ui::Val2{ui::px(corner.x), ui::px(corner.y)}));
}

TEST(ReadyPlates, APlateBehindTheCameraHidesAndComesBack) {
    ReadyWorld r;
    const std::size_t own = r.button(0, {4.0f, 0.0f});
    r.start();
    EXPECT_TRUE(is_shown(r, r.buttons[own]));
    // The camera stays where it is and turns round: from x -14 it looks towards -30, with the
    // button at x 4 behind it. A point behind the camera has no usable place on the screen.
    r.w.look_from({-14.0f, 8.0f, 0.0f}, {-30.0f, 0.0f, 0.0f});
    r.w.frame();
    EXPECT_FALSE(is_shown(r, r.buttons[own]));
    r.w.look_from({-14.0f, 8.0f, 0.0f}, {6.0f, 0.0f, 0.0f});
    r.w.frame();
    EXPECT_TRUE(is_shown(r, r.buttons[own]));
}

TEST(ReadyPlates, TheHintFollowsTheReadinessAndTheTitleTheHover) {
    ReadyWorld r;
    const std::size_t first = r.button(0, {4.0f, 0.0f});
    const std::size_t second = r.button(0, {4.0f, 4.0f});
    r.start();
    const ecs::Entity a = r.buttons[first];
    const ecs::Entity b = r.buttons[second];
    EXPECT_EQ(hint_of(r, a), "<Click when ready>");
    // The resting colour, compared exactly, so even a slight tint left over from a hover fails.
    const ui::Color gold = ui::srgba(1.0f, 0.82f, 0.0f, 1.0f);
    EXPECT_EQ(title_of(r, a), gold);

    r.point_at(a);
    r.w.frame();
    // The hovered title is lighter, and the second button of the same team keeps its gold: the
    // hover belongs to one button, not to the team.
    EXPECT_EQ(title_of(r, a), ui::srgba(1.0f, 0.95f, 0.6f, 1.0f));
    EXPECT_EQ(title_of(r, b), gold);
    r.w.point({5.0f, 5.0f});
    r.w.frame();
    EXPECT_EQ(title_of(r, a), gold);

    namespace ev = protocol::event;
    // The hint speaks of the player's own readiness, so another unit of the team must not change
    // it.
    r.hear({ev::Ready{ReadyWorld::teammate}});
    r.w.frame();
    EXPECT_EQ(hint_of(r, a), "<Click when ready>") << "a teammate's readiness";
    r.hear({ev::Ready{1}});
    r.w.frame();
    EXPECT_EQ(hint_of(r, a), "<Waiting for the others>");
    // Unlike the title, the hint changes on all the team's plates at once, wherever the player
    // clicked.
    EXPECT_EQ(hint_of(r, b), "<Waiting for the others>");
    // `AllReady` outranks the player's own readiness, which is still in the list.
    r.hear({ev::AllReady{ReadyWorld::gates_tick}});
    r.w.frame();
    EXPECT_EQ(hint_of(r, a), "<Everyone is ready>");

    // The phase is still preparation; reaching the gates' tick is enough to hide the plates.
    r.w.m.newest.tick = ReadyWorld::gates_tick;
    r.w.resync();
    r.w.frame();
    EXPECT_FALSE(is_shown(r, a)) << "the gates' tick";
    EXPECT_FALSE(is_shown(r, b));
}

TEST(ReadyPlates, WithoutASessionThePlatesHideAndAVanishedButtonLeavesItsPlateAsItWas) {
    ReadyWorld r;
    const std::size_t own = r.button(0, {4.0f, 0.0f});
    const std::size_t other = r.button(0, {4.0f, 4.0f});
    r.start();
    // Taken before the button is despawned, so that its plate can still be looked at afterwards.
    const ecs::Entity kept = plate_of(r, r.buttons[other]);
    r.w.world().despawn(r.buttons[other]);
    // Both changes meet in one frame: the plate with a button is hidden for want of a session,
    // while the one whose button is gone is passed over and keeps its last mode.
    r.w.net().session.reset();
    r.w.frame();
    EXPECT_FALSE(is_shown(r, r.buttons[own]));
    EXPECT_NE(r.w.world().get<Visibility>(kept)->mode, Visibility::Mode::Hidden)
        << "frozen as it was";
}

// A notice ("Zed is ready") or the gates' countdown over a plate: the plate, under the
// interface, hides rather than put text on text, and shows again once they part.
TEST(ReadyPlates, APlateGivesWayToAShownTextItWouldMeet) {
    struct Case {
        const char* what;
        std::string text;
        bool is_visible;
        // From the plate's centre to the text's centre, in logical pixels.
        glm::vec2 offset;
        bool is_plate_shown;
    };
    // The plate is 100 x 30 and the text 200 x 100, so the boxes meet while their centres are less
    // than 150 apart across and 65 down. At (140, 60) they overlap by 10 and 5 at a corner; at
    // (160, 0) there is a gap of 10. An empty or hidden text does not count, even right over the
    // plate.
    const Case cases[] = {
        {"a countdown over the plate", "5", true, {0.0f, 0.0f}, false},
        {"a notice touching the plate's corner", "Zed is ready", true, {140.0f, 60.0f}, false},
        {"a notice beside the plate", "Zed is ready", true, {160.0f, 0.0f}, true},
        {"an empty line", "", true, {0.0f, 0.0f}, true},
        {"a hidden text", "5", false, {0.0f, 0.0f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadyWorld r;
        const std::size_t own = r.button(0, {4.0f, 0.0f});
        r.start();
        const ecs::Entity button = r.buttons[own];
        lay_out(r, button, {100.0f, 30.0f}, 1.0f);
        // The plate needs a size and then a frame before its translation is a real place to put
        // the text at.
        r.w.frame();
        ASSERT_TRUE(is_shown(r, button));
        const ui::Val2 at = translation_of(r, button);
        // The translation is the plate's upper left corner; half its size leads to the centre,
        // which is what a node's position means.
        const glm::vec2 centre = glm::vec2(at.x.value, at.y.value) + glm::vec2(50.0f, 15.0f);
        ui::ComputedNode text_node;
        text_node.size = {200.0f, 100.0f};
        text_node.position = centre + c.offset;
        // The marker makes the plates look at this text. Its box and inherited visibility are set
        // by hand, as the layout would otherwise supply the box.
        const ecs::Entity text =
            r.w.world().spawn(KeepsPlatesClear{}, ui::Text{c.text}, text_node,
                              transform::InheritedVisibility{c.is_visible});
        r.w.frame();
        EXPECT_EQ(is_shown(r, button), c.is_plate_shown);
        // The text goes away altogether here, and the plate must be back in the very next frame.
        r.w.world().despawn(text);
        r.w.frame();
        EXPECT_TRUE(is_shown(r, button)) << "back once they part";
    }
}

TEST(ReadyPlates, AReplayOfThePlayersMatchShowsNoPlate) {
    ReadyWorld r;
    const std::size_t own = r.button(0, {4.0f, 0.0f});
    r.start();
    ASSERT_TRUE(is_shown(r, r.buttons[own]));
    // NOTE: a replay's playback session takes the connection's slot, the recorded hero's seat
    // and preparation with it.
    r.w.net().status = online::status::Replaying{};
    // The session, the seat and the preparation phase are all left as they were, so the status
    // alone hides the plate.
    r.w.frame();
    EXPECT_FALSE(is_shown(r, r.buttons[own])) << "nobody in a replay can ready up";
    // Going back to connected shows it again, so the replay leaves nothing behind that keeps the
    // plate hidden.
    r.w.net().status = online::status::Connected{};
    r.w.frame();
    EXPECT_TRUE(is_shown(r, r.buttons[own]));
}

}  // namespace
}  // namespace vornhall::play
