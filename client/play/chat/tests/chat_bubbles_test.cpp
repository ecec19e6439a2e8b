// Speech bubbles: which lines raise one and in which style, what they say, how long they
// last, and their widgets following the speakers 44 units above the projected heads (off
// screen behind the camera), with a world camera and unit entities placed by hand.

#include <chrono>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <gtest/gtest.h>

#include "engine/render/camera.hpp"
#include "engine/transform/transform.hpp"

#include "client/play/chat/tests/chat_fixture.hpp"
#include "client/play/plates/plates.hpp"
#include "client/play/shared/crowd_entities.hpp"
#include "client/play/shared/town_npc.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/play/shared/world_to_screen.hpp"

namespace vornhall::play {
namespace {
namespace chat_bubbles_test {

using namespace ecs;
using namespace std::chrono_literals;
using protocol::ChatChannel;
using test::chat_line;

// A bare chat_line names nobody in the scene, neither unit nor crowd seat, so a line has to pass
// through here before it can raise a bubble over a unit. Only the unit is set; a test about crowd
// seats sets speaker_crowd itself.
protocol::ChatLine said_by_unit(ChatChannel channel, std::uint16_t unit, std::string text = "hi") {
    protocol::ChatLine line = chat_line(channel, "Ann", std::move(text));
    line.speaker_unit = unit;
    return line;
}

/// A scene that shows units 1 to 9 and crowd figures 1 to 9.
struct ShownScene {
    // The entities are never spawned: bubble_for_line needs no world here, only an entry under the
    // speaker's id. Crowd figures start at 101 so that unit 4 (entity 4) and crowd seat 4 (entity
    // 104) can't be mistaken for each other.
    ShownScene() {
        for (std::uint16_t id = 1; id <= 9; ++id) {
            units.units[id] = Entity{id, 0};
            crowd.figures[id] = Entity{100u + id, 0};
        }
    }
    // With `now` left at zero, a bubble's expiry equals its lifetime.
    std::optional<LineBubble> bubble(const protocol::ChatLine& line, AppState state,
                                     Duration now = Duration{0}) const {
        return bubble_for_line(line, state, now, test::chat_pack(), &units, &crowd);
    }
    UnitEntities units;
    CrowdEntities crowd;
};

// The same channel can mean different things by state: Team raises a group bubble in a match but
// none in town, and Lobby raises a public one in town but none in a match or in the lobby.
TEST(SpeechBubbleLines, TheStateAndKindChooseTheStyle) {
    struct Case {
        AppState state;
        ChatChannel channel;
        std::optional<BubbleStyle> style;
    };
    const std::vector<Case> cases = {
        {AppState::Town, ChatChannel::Lobby, BubbleStyle::Public},
        {AppState::Town, ChatChannel::Party, BubbleStyle::Group},
        {AppState::Town, ChatChannel::Team, std::nullopt},
        {AppState::Town, ChatChannel::WhisperFrom, std::nullopt},
        {AppState::Match, ChatChannel::Spectators, BubbleStyle::Public},
        {AppState::Match, ChatChannel::Team, BubbleStyle::Group},
        {AppState::Match, ChatChannel::Lobby, std::nullopt},
        {AppState::Lobby, ChatChannel::Lobby, std::nullopt},
    };
    const ShownScene scene;
    for (const Case& c : cases) {
        const std::optional<LineBubble> bubble = scene.bubble(said_by_unit(c.channel, 3), c.state);
        // A missing bubble becomes nullopt, so this one comparison covers both whether a bubble is
        // raised and which style it has. The state and channel are printed as numbers to tell
        // which row failed.
        EXPECT_EQ(bubble ? std::optional(bubble->bubble.style) : std::nullopt, c.style)
            << static_cast<int>(c.state) << " " << static_cast<int>(c.channel);
    }
}

// A single line is changed step by step, so each check depends on the fields the earlier steps
// left set.
TEST(SpeechBubbleLines, TheSpeakerIsTheUnitElseTheCrowdSeatWhenTheSceneShowsIt) {
    const ShownScene scene;
    protocol::ChatLine line = chat_line(ChatChannel::Lobby, "Ann");
    EXPECT_FALSE(scene.bubble(line, AppState::Town)) << "neither unit nor crowd";
    line.speaker_crowd = 9;
    EXPECT_EQ(scene.bubble(line, AppState::Town)->speaker, Speaker::crowd(9));
    // The crowd seat 9 is still set, so this shows that the unit wins when a line carries both.
    line.speaker_unit = 4;
    const std::optional<LineBubble> bubble = scene.bubble(line, AppState::Town, 3s);
    EXPECT_EQ(bubble->speaker, Speaker::unit(4));
    // A player's bubble lasts six seconds from `now`: 3 s + 6 s = 9 s.
    EXPECT_EQ(bubble->bubble.expires, 9s);
    // Crowd seat 9 would still be found, yet no bubble comes: a unit the scene doesn't show is not
    // replaced by the crowd seat.
    line.speaker_unit = 60000;
    EXPECT_FALSE(scene.bubble(line, AppState::Town)) << "a unit the scene doesn't show";
    // The unit must go first. While it is set, the crowd seat isn't looked at, and the next check
    // would pass without testing seat 10.
    line.speaker_unit.reset();
    line.speaker_crowd = 10;
    EXPECT_FALSE(scene.bubble(line, AppState::Town)) << "a crowd seat nobody sits in";
    EXPECT_FALSE(
        bubble_for_line(line, AppState::Town, Duration{0}, test::chat_pack(), nullptr, nullptr))
        << "without the maps";
}

TEST(SpeechBubbleLines, LinksShowAsTheirLabels) {
    // The scene is a temporary that ends with this statement, so the bubble must own its text and
    // speaker rather than point into the scene's maps.
    const std::optional<LineBubble> bubble = ShownScene{}.bubble(
        said_by_unit(ChatChannel::Lobby, 1,
                     "see " + test::link_of(test::warrior(1)) + " and " + test::broken_link()),
        AppState::Town);
    ASSERT_TRUE(bubble.has_value());
    EXPECT_EQ(bubble->bubble.text, "see " + test::warrior_label(1) + " and [Broken build link]");
}

class ChatBubbles : public test::ChatWorld {
protected:
    // UnitEntities is made through the hook, which has to be assigned before start(). put() writes
    // to that resource and the chat reads speakers from it. The closing frame lets the state
    // change and the new camera take effect before a test acts.
    void SetUp() override {
        before_chat = [](App& made) { made.init_resource<UnitEntities>(); };
        start();
        go(AppState::Lobby);
        go(AppState::Town);
        // The eye stands at z = 20 and looks towards the origin, so points well beyond z = 20 lie
        // behind it. The test with a speaker at z = 40 relies on this.
        look(glm::vec3(0.0f, 10.0f, 20.0f), glm::vec3(0.0f, 0.0f, 0.0f));
        frame();
    }
    // Places the world camera, spawning it on the first call and moving it afterwards. It must not
    // be called once a test has despawned the camera, because the stored handle isn't null then
    // and no new camera would be spawned.
    void look(glm::vec3 eye, glm::vec3 at) {
        transform::Transform placed = transform::Transform::from_xyz(eye.x, eye.y, eye.z);
        placed.rotation = glm::quat_cast(glm::mat3(render::look_at(eye, at)));
        if (camera.is_null()) {
            lens.projection = render::PerspectiveProjection{1.2217305f, 0.1f, 1000.0f};
            camera = world().spawn(lens, WorldCamera{}, placed);
        }
        *world().get_mut<transform::Transform>(camera) = placed;
        // anchor_for projects with this copy, so it has to change together with the camera's
        // transform; otherwise the expected places would belong to the old view.
        eye_matrix = placed.to_matrix();
    }
    // Spawns a unit's entity and enters it under its id. Putting the same id again points the map
    // at the new entity but leaves the earlier one alive.
    Entity put(std::uint16_t unit, glm::vec3 at) {
        const Entity entity = world().spawn(transform::Transform::from_xyz(at.x, at.y, at.z));
        res<UnitEntities>().units[unit] = entity;
        return entity;
    }
    /// Where a bubble's bottom centre belongs for a head at `head` (interface units).
    glm::vec2 anchor_for(glm::vec3 head) {
        const std::optional<glm::vec2> at =
            render::world_to_viewport(lens, eye_matrix, glm::ivec2(1280, 720), head);
        // A failed projection is reported here, and value_or below keeps the helper from reading
        // an empty optional. Heads behind the camera have no anchor and are checked against the
        // off-screen place instead.
        EXPECT_TRUE(at.has_value());
        // Screen y grows downwards, so 44 units above is a subtraction: a head at y = 300 gives a
        // bubble bottom at y = 256.
        return at.value_or(glm::vec2(0.0f)) - glm::vec2(0.0f, 44.0f);
    }
    std::vector<Entity> widgets() { return all_with<Bubble>(); }
    // Gives the null entity when no widget belongs to the speaker, so tests assert on that before
    // reading components through the result.
    Entity widget_of(Speaker speaker) {
        for (auto [entity, bubble] : world().query<Entity, const Bubble&>()) {
            if (bubble.speaker == speaker) {
                return entity;
            }
        }
        return Entity::null();
    }
    /// The bottom centre of a widget's box as placed (interface units).
    glm::vec2 bottom_centre(Entity widget) {
        // The translation is the box's top left corner. A widget at (100, 50) measuring 60 by 20
        // has its bottom centre at (130, 70). The size comes from layout, so the result means
        // nothing until the widget has been laid out.
        const ui::UiTransform& moved = *world().get<ui::UiTransform>(widget);
        const glm::vec2 size = computed(widget).size;
        return glm::vec2(moved.translation.x.value + size.x * 0.5f,
                         moved.translation.y.value + size.y);
    }
    std::string text_of(Entity widget) { return world().get<ui::Text>(first_child(widget))->value; }

    render::Camera lens;
    glm::mat4 eye_matrix{1.0f};
    Entity camera = Entity::null();
};

TEST_F(ChatBubbles, ABubbleFollowsItsUnitAboveThePlateHeight) {
    put(1, glm::vec3(2.0f, 0.0f, 0.0f));
    put(2, glm::vec3(-3.0f, 0.0f, 1.0f));
    // Only unit 2 has a height of its own, 3.5. Unit 1 is missing from the map and falls back to
    // 2.6, which is why its expected head is at y = 2.6.
    world().insert_resource(PlateHeights{{{2, 3.5f}}});
    from_server(said_by_unit(ChatChannel::Lobby, 1, "hello there"));
    from_server(said_by_unit(ChatChannel::Lobby, 2, "hi"));
    // A widget has to be spawned, measured and then placed by its size, so several frames pass
    // before its position is read.
    for (int i = 0; i < 4; ++i) {
        frame();
    }
    ASSERT_EQ(widgets().size(), 2u);
    const Entity one = widget_of(Speaker::unit(1));
    EXPECT_EQ(text_of(one), "hello there");
    const glm::vec2 wanted_one = anchor_for(glm::vec3(2.0f, 2.6f, 0.0f));
    // Snapping to whole pixels moves a widget by less than one unit, which the tolerance of 1
    // allows for.
    EXPECT_NEAR(bottom_centre(one).x, wanted_one.x, 1.0f);
    EXPECT_NEAR(bottom_centre(one).y, wanted_one.y, 1.0f);
    const glm::vec2 wanted_two = anchor_for(glm::vec3(-3.0f, 3.5f, 1.0f));
    EXPECT_NEAR(bottom_centre(widget_of(Speaker::unit(2))).y, wanted_two.y, 1.0f);
    const ui::UiTransform& placed = *world().get<ui::UiTransform>(one);
    EXPECT_EQ(placed.translation.x.value, std::floor(placed.translation.x.value))
        << "snapped to whole pixels";
    EXPECT_EQ(world().get<ui::Node>(one)->max_width, ui::px(180));
    EXPECT_EQ(world().get<ui::BorderColor>(one)->top, bubble_look(BubbleStyle::Public).border);
}

TEST_F(ChatBubbles, ASpeakerBehindTheCameraOrGoneStandsOffScreen) {
    // Behind the eye: from (0, 10, 20), looking along (0, -10, -20), the offset to this point is
    // (0, -10, 20), and the dot product 100 - 400 is negative.
    put(1, glm::vec3(0.0f, 0.0f, 40.0f));
    put(2, glm::vec3(0.0f, 0.0f, 0.0f));
    from_server(said_by_unit(ChatChannel::Lobby, 1));
    from_server(said_by_unit(ChatChannel::Lobby, 2));
    from_server(said_by_unit(ChatChannel::Lobby, 7));
    frame();
    EXPECT_FALSE(res<Bubbles>().current.contains(Speaker::unit(7)))
        << "a unit the scene doesn't show raises no bubble";
    // Unit 2 is taken away only after the frame that raised its bubble. Erased earlier, it would
    // be like unit 7 and raise none, and the case of a speaker who leaves would go untested.
    res<UnitEntities>().units.erase(2);
    for (int i = 0; i < 4; ++i) {
        frame();
    }
    ASSERT_EQ(widgets().size(), 2u) << "the bubbles are kept";
    for (Entity widget : widgets()) {
        // Both kinds of speaker without a screen position share one parking place, (-1000, -1000).
        // The widgets stay alive there, ready to come back.
        EXPECT_NEAR(bottom_centre(widget).x, -1000.0f, 1.0f);
        EXPECT_NEAR(bottom_centre(widget).y, -1000.0f, 1.0f);
    }
}

TEST_F(ChatBubbles, ABubbleGivesWayToAReadoutItWouldMeet) {
    put(1, glm::vec3(0.0f, 0.0f, 0.0f));
    from_server(said_by_unit(ChatChannel::Lobby, 1, "hello there"));
    for (int i = 0; i < 4; ++i) {
        frame();
    }
    const Entity bubble = widget_of(Speaker::unit(1));
    ASSERT_FALSE(bubble.is_null());
    const glm::vec2 home = bottom_centre(bubble);
    // Rules out the parking place at -1000, where the readout placed from `home` would be off
    // screen as well.
    ASSERT_GT(home.y, 0.0f);
    // NOTE: a readout standing where the bubble's text is, and one well away from it.
    ui::Node layer_node;
    layer_node.position_type = ui::PositionType::Absolute;
    const Entity layer = world().spawn(layer_node);
    auto readout = [&](glm::vec2 at) {
        ui::Node node;
        node.position_type = ui::PositionType::Absolute;
        node.left = ui::px(at.x);
        node.top = ui::px(at.y);
        const Entity made = world().spawn(node, ui::Text{"60 fps"}, KeepsPlatesClear{});
        EXPECT_TRUE(world().set_parent(made, layer).has_value());
        return made;
    };
    // This one stands clear of the bubble and stays to the end, so the last checks also show that
    // a readout hides a bubble only when the two would meet.
    readout(glm::vec2(20.0f, 20.0f));
    // Starting 10 units left of and 14 above the bubble's bottom centre, the readout's box begins
    // within the bubble's own.
    const Entity over = readout(home - glm::vec2(10.0f, 14.0f));
    for (int i = 0; i < 3; ++i) {
        frame();
    }
    const auto is_hidden = [&] {
        return world().get<transform::Visibility>(bubble)->mode ==
               transform::Visibility::Mode::Hidden;
    };
    EXPECT_TRUE(is_hidden()) << "it hides until they part";
    // The readout entity and its KeepsPlatesClear stay; only the text goes. The bubble's return is
    // therefore due to the empty text, not to a despawn.
    world().get_mut<ui::Text>(over)->value.clear();
    for (int i = 0; i < 3; ++i) {
        frame();
    }
    EXPECT_FALSE(is_hidden()) << "an empty readout is no reason";
    EXPECT_NEAR(bottom_centre(bubble).x, home.x, 1.0f);
    EXPECT_NEAR(bottom_centre(bubble).y, home.y, 1.0f);
}

TEST_F(ChatBubbles, APartyLineReplacesTheRoomBubbleWithTheLavenderOne) {
    put(1, glm::vec3(0.0f, 0.0f, 0.0f));
    from_server(said_by_unit(ChatChannel::Lobby, 1, "first"));
    frame();
    frame();
    const Entity white = widget_of(Speaker::unit(1));
    ASSERT_FALSE(white.is_null());
    // The two advances of 4 s add up to 8 s, more than one lifetime of 6 s. The widget can outlast
    // the second one only if the line "again" restarted the expiry.
    clock->advance(4s);
    from_server(said_by_unit(ChatChannel::Lobby, 1, "again"));
    frame();
    frame();
    EXPECT_EQ(widget_of(Speaker::unit(1)), white) << "the same style keeps the widget";
    EXPECT_EQ(text_of(white), "again");
    clock->advance(4s);
    frame();
    EXPECT_EQ(widget_of(Speaker::unit(1)), white) << "its six seconds started again";

    from_server(said_by_unit(ChatChannel::Party, 1, "psst"));
    frame();
    frame();
    const Entity lavender = widget_of(Speaker::unit(1));
    ASSERT_FALSE(lavender.is_null());
    // A change of style makes a new widget, unlike a change of text. Handles to the old one are
    // dead from here on.
    EXPECT_NE(lavender, white);
    EXPECT_FALSE(world().is_alive(white));
    EXPECT_EQ(world().get<Bubble>(lavender)->style, BubbleStyle::Group);
    EXPECT_EQ(text_of(lavender), "psst");
}

TEST_F(ChatBubbles, ABubbleEndsWhenItsExpiryIsReached) {
    put(1, glm::vec3(0.0f, 0.0f, 0.0f));
    from_server(said_by_unit(ChatChannel::Lobby, 1));
    frame();
    const Duration expires = res<Bubbles>().current.at(Speaker::unit(1)).expires;
    EXPECT_EQ(expires, clock->monotonic() + 6s);
    // frame() itself moves the clock by 16 ms, so stopping 16 ms short makes the next frame run at
    // exactly the expiry. This tells "expired when equal" from "expired when later".
    clock->advance(expires - clock->monotonic() - 16ms);
    frame();
    EXPECT_TRUE(res<Bubbles>().current.empty()) << "equal to the clock is expired";
    // The Bubbles entry goes first and the widget follows, so one more frame runs before the
    // widgets are counted.
    frame();
    EXPECT_TRUE(widgets().empty());
}

// An NPC's ground point (x, y) lies at (x, elevation, -y) in the world, and its bubble's head is
// the plate height above that. For the tall one, point (4, 6), elevation 1 and height 4 give (4,
// 5, -6); the plain one has no plate height and uses 3.2, giving (-4, 3.2, -2).
TEST_F(ChatBubbles, AnNpcSpeaksTenSecondsFromItsPlateHeightOrThreePointTwo) {
    TownNpc tall;
    tall.point = glm::vec2(4.0f, 6.0f);
    tall.elevation = 1.0f;
    tall.npc.plate_height = 4.0f;
    TownNpc plain;
    plain.point = glm::vec2(-4.0f, 2.0f);
    const Entity tall_npc = world().spawn(tall);
    const Entity plain_npc = world().spawn(plain);
    world().write_message(NpcSays{tall_npc, "Welcome!"});
    world().write_message(NpcSays{plain_npc, "Fish here."});
    for (int i = 0; i < 4; ++i) {
        frame();
    }
    const Entity tall_widget = widget_of(Speaker::npc(tall_npc));
    ASSERT_FALSE(tall_widget.is_null());
    EXPECT_EQ(text_of(tall_widget), "Welcome!");
    EXPECT_NEAR(bottom_centre(tall_widget).y, anchor_for(glm::vec3(4.0f, 5.0f, -6.0f)).y, 1.0f);
    const Entity plain_widget = widget_of(Speaker::npc(plain_npc));
    EXPECT_NEAR(bottom_centre(plain_widget).x, anchor_for(glm::vec3(-4.0f, 3.2f, -2.0f)).x, 1.0f);
    EXPECT_NEAR(bottom_centre(plain_widget).y, anchor_for(glm::vec3(-4.0f, 3.2f, -2.0f)).y, 1.0f);
    // Nine seconds and a few 16 ms frames are still under ten, but past a player's six, so both
    // widgets must remain. One more second passes the limit.
    clock->advance(9s);
    frame();
    EXPECT_EQ(widgets().size(), 2u);
    clock->advance(1s);
    frame();
    frame();
    EXPECT_TRUE(widgets().empty());
}

// Placement needs the camera but expiry must not: otherwise bubbles raised while no camera exists
// would pile up. 7 s is past the 6 s lifetime.
TEST_F(ChatBubbles, WithoutAWorldCameraNothingIsPlacedButBubblesStillExpire) {
    world().despawn(camera);
    put(1, glm::vec3(0.0f, 0.0f, 0.0f));
    from_server(said_by_unit(ChatChannel::Lobby, 1));
    frame();
    frame();
    EXPECT_TRUE(widgets().empty());
    clock->advance(7s);
    frame();
    EXPECT_TRUE(res<Bubbles>().current.empty());
}

TEST_F(ChatBubbles, LeavingTheWorldTakesTheBubblesAway) {
    put(1, glm::vec3(0.0f, 0.0f, 0.0f));
    from_server(said_by_unit(ChatChannel::Lobby, 1));
    frame();
    frame();
    // Makes sure there is a widget to take away, since the checks below would also hold if none
    // had ever been raised.
    ASSERT_EQ(widgets().size(), 1u);
    go(AppState::Lobby);
    frame();
    EXPECT_TRUE(widgets().empty());
    EXPECT_TRUE(res<Bubbles>().current.empty());
}

}  // namespace chat_bubbles_test
}  // namespace
}  // namespace vornhall::play
