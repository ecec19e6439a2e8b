/*
 * Plays team callouts into a small world and checks what they leave on the player's screen, on the
 * floor and in the message queues. A test writes a callout in the form in which the server relays
 * it, runs frames of a chosen length, then reads back entities, components and messages. A written
 * callout has no effect until a frame has run, so the checks come after one. The expected texts,
 * images and volumes trace back to the names, icons and sound that the fixture registers before
 * the world starts.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ecs/hierarchy.hpp"
#include "engine/render/render_world.hpp"

#include "client/play/callouts/callouts.hpp"
#include "client/play/chat/chat.hpp"
#include "client/play/input/tests/support/input_world.hpp"
#include "client/play/plates/plates.hpp"
#include "client/play/ready/ready.hpp"
#include "client/play/shared/sounds_record.hpp"
#include "client/toolkit/icon_cache.hpp"
#include "client/toolkit/tests/toolkit_fixtures.hpp"
#include "client/toolkit/ui.hpp"
#include "client/wc3/sound/sound.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::play {
namespace {
namespace show_callouts_test {

using namespace ecs;
using test::InputWorld;
namespace classes = test::classes;
namespace units = test::units;
using Mode = transform::Visibility::Mode;

// Callouts name their sender and their target by unit id, so these two must differ from each other
// and from `units::me` and `units::ally`.
constexpr std::uint16_t grom = 10;
constexpr std::uint16_t shade = 11;

/// The hero, an ally "Cleric" (a mage with a portrait) and two opponents, with the callouts, a
/// camera above the arena, icons for "attack" and "danger", and a sound for "attack".
class Showing : public ::testing::Test {
protected:
    // The order matters: units, names and resources are prepared first, then `start()` runs, and
    // the camera is placed once the world exists. The closing frame lets the plugins run once
    // before a test writes its first callout.
    void SetUp() override {
        // Positions here are in metres, while callouts carry hundredths: Grom at x = 3.0 is what
        // the tests send as 300, and Shade at (-12, 4) is -1200, 400.
        w.m.add_unit(units::ally, {1.0f, 0.0f}, 0, classes::mage);
        w.m.add_unit(grom, {3.0f, 0.0f}, 1, classes::warrior);
        w.m.add_unit(shade, {-12.0f, 4.0f}, 1, classes::rogue);
        // The roster already holds the hero at index 0, so the three units added above take 1 to 3
        // in the order of their calls. Adding a unit in between would shift the names.
        w.m.roster.units[0].name = "Me";
        w.m.roster.units[1].name = "Cleric";
        w.m.roster.units[2].name = "Grom";
        w.m.roster.units[3].name = "Shade";
        auto loader = std::make_shared<toolkit::test::TableIcons>();
        // The number is the index of the image handle that the path resolves to, which lets a test
        // recognise an image by its handle: the mage's portrait below gets 9 and is looked for as
        // {9, 0}.
        loader->ready("icons/attack.blp", 7);
        loader->ready("icons/danger.blp", 8);
        content::visuals::Visuals visuals;
        visuals.callouts["attack"] = "icons/attack.blp";
        visuals.callouts["danger"] = "icons/danger.blp";
        visuals.classes[classes::mage].portrait = "portraits/mage.blp";
        loader->ready("portraits/mage.blp", 9);
        auto sounds = std::make_shared<content::sounds::ResolvedSounds>();
        // Volume 0.8 and pitch 1.2 both differ from 1, so a cue that ignored the table and played
        // at plain values would fail the test.
        sounds->callouts["attack"] = content::sounds::CalloutSound{"PingAttack", 0.8f, 1.2f};
        // Captured by value, because `w` keeps this function and the locals of `SetUp()` are gone
        // once it returns.
        w.more_plugins = [=](App& app) {
            app.insert_resource(visuals)
                .init_resource<Icons>()
                .init_resource<SharpImages>()
                .insert_resource(IconSource{loader})
                .insert_resource(Sounds{sounds})
                .init_resource<PlateHeights>()
                .init_resource<render::RenderWorld>()
                .add_plugins(ReadyPlugin{}, CalloutsPlugin{});
        };
        w.start();
        // The eye is 0.01 off the vertical, since a view exactly along the up axis has no defined
        // sideways direction unless another up vector is given.
        w.look_from({0.0f, 20.0f, 0.01f}, {0.0f, 0.0f, 0.0f});
        w.frame();
    }
    // Only queues the event; the callout is handled in the next `w.frame()`. Several calls before
    // one frame therefore arrive together and in this order, which the test of the newest three
    // relies on.
    void hear(std::uint16_t sender, protocol::Callout call) {
        w.world().write_message(online::ServerEvent{session::SessionEvent{
            session::event_kind::team_callout,
            protocol::ServerMessage{protocol::server::TeamCallout{sender, call}}}});
    }
    /// The banners' texts ("Name: text"), top to bottom.
    std::vector<std::string> banners() {
        std::vector<std::string> out;
        for (auto [column, children] : w.world().query<const BannerColumn&, const Children&>()) {
            (void)column;
            for (const Entity banner : children) {
                // NOTE: the column is the ready notices' too; their lines come first.
                if (!w.world().has<Banner>(banner)) {
                    continue;
                }
                // This relies on the banner's tree: child 0 is the framed portrait, child 1 the
                // sender's name, and the first child of the name is the span with the rest of the
                // line. Reordering them breaks this helper and the tests that index children
                // themselves.
                const Entity name = w.world().children_of(banner)[1];
                const Entity span = w.world().children_of(name)[0];
                out.push_back(w.world().get<ui::Text>(name)->value +
                              w.world().get<ui::TextSpan>(span)->value);
            }
        }
        return out;
    }
    // The order is the query's, not the order on screen; `banners()` walks the column for that.
    std::vector<Entity> all_with_banner() {
        std::vector<Entity> out;
        for (auto [e, b] : w.world().query<Entity, const Banner&>()) {
            (void)b;
            out.push_back(e);
        }
        return out;
    }
    // Copies the entities out, so that a test can run frames or look up other components without
    // holding a query open.
    template <class C>
    std::vector<Entity> all() {
        std::vector<Entity> out;
        for (auto [e, c] : w.world().query<Entity, const C&>()) {
            (void)c;
            out.push_back(e);
        }
        return out;
    }
    /// The messages of type `E` written since the last call for `E`.
    template <class E>
    std::vector<E> taken(std::uint64_t& cursor) {
        auto& messages = w.world().resource<Messages<E>>();
        // The queue hands back two ranges, the older first, and joining them in that order keeps
        // the messages as they were written. The cursor then moves to the next id, so a second
        // call returns only newer ones. Ids count per message type, which is why each type needs a
        // cursor of its own.
        const auto [older, newer] = messages.since(cursor);
        std::vector<E> out(older.begin(), older.end());
        out.insert(out.end(), newer.begin(), newer.end());
        cursor = messages.next_id();
        return out;
    }
    std::vector<ShowLine> lines() { return taken<ShowLine>(line_cursor); }

    std::uint64_t line_cursor = 0;
    std::uint64_t cue_cursor = 0;

    InputWorld w;
};

TEST_F(Showing, EachCalloutMakesALineASoundABannerAPingAndAMark) {
    hear(units::ally, protocol::CalloutPointUnit<1>{300, 0, 0, grom});
    w.frame();
    EXPECT_EQ(banners(), std::vector<std::string>{"Cleric: Attack Zizor 1: Grom"});
    const std::vector<ShowLine> said = lines();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].line.channel, protocol::ChatChannel::Team);
    EXPECT_EQ(said[0].line.sender, "Cleric");
    EXPECT_EQ(said[0].line.speaker_unit, std::optional<std::uint16_t>(units::ally));
    EXPECT_EQ(said[0].line.text, "Attack Zizor 1: Grom");
    const std::vector<wc3::SoundCue> cues = taken<wc3::SoundCue>(cue_cursor);
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_EQ(cues[0].name, "PingAttack");
    EXPECT_FLOAT_EQ(cues[0].volume, 0.8f);
    EXPECT_EQ(cues[0].pitch, std::optional<float>(1.2f));
    EXPECT_EQ(cues[0].channel, wc3::SoundChannel::Interface);
    // The callout has a point on the floor, yet its sound carries no position: it is an interface
    // sound and does not come from that place.
    EXPECT_EQ(cues[0].position, std::nullopt);

    // The ping lies at the opponent's position, lifted 5 cm, with its own material.
    const std::vector<Entity> pings = all<FloorPing>();
    ASSERT_EQ(pings.size(), 1u);
    const transform::Transform& at = *w.world().get<transform::Transform>(pings[0]);
    EXPECT_NEAR(at.translation.x, 3.0f, 1e-5f);
    EXPECT_NEAR(at.translation.y, 0.05f, 1e-5f);
    EXPECT_TRUE(w.world().get<FloorPing>(pings[0])->material.has_value());
    EXPECT_NE(w.world().get<render::Mesh3d>(pings[0]), nullptr);
    ASSERT_EQ(all<Mark>().size(), 1u);
    EXPECT_EQ(w.world().get<Mark>(all<Mark>()[0])->unit, grom);

    // Alerts make neither a ping nor a mark, and a second attack replaces the mark.
    hear(units::ally, protocol::Empty<6>{});
    hear(units::ally, protocol::CalloutPointUnit<3>{-1200, 400, 0, shade});
    w.frame();
    ASSERT_EQ(all<Mark>().size(), 1u);
    EXPECT_EQ(w.world().get<Mark>(all<Mark>()[0])->unit, shade);
    // One ping from the first attack, which is still lying there, and one from the second; the
    // alert sent in between adds none.
    EXPECT_EQ(all<FloorPing>().size(), 2u);
}

TEST_F(Showing, TheBannerShowsTheSendersPortraitRegisteredForSharpening) {
    hear(units::ally, protocol::Empty<6>{});
    w.frame();
    const std::vector<Entity> shown = all_with_banner();
    ASSERT_EQ(shown.size(), 1u);
    // Child 0 of the banner is the node that carries the portrait image.
    const Entity framed = w.world().children_of(shown[0])[0];
    const render::Handle<render::Image> portrait{9, 0};
    ASSERT_NE(w.world().get<ui::ImageNode>(framed), nullptr);
    EXPECT_EQ(w.world().get<ui::ImageNode>(framed)->image, portrait);
    EXPECT_TRUE(w.world().resource<SharpImages>().sources.contains(portrait))
        << "the 30 px frame gets a copy made at its size";
}

TEST_F(Showing, FourInAFrameKeepTheNewestThreeAndBannersFade) {
    hear(units::ally, protocol::CalloutPoint<2>{});
    hear(units::ally, protocol::CalloutPoint<0>{});
    hear(units::ally, protocol::CalloutPoint<4>{});
    // No unit in the roster has the id 999, so the sender's name falls back to "Someone".
    hear(999, protocol::Empty<6>{});
    w.frame();
    // Four callouts came in and three stay: the oldest, "Danger here!", is dropped and the others
    // keep their order from top to bottom.
    EXPECT_EQ(banners(), (std::vector<std::string>{"Cleric: Attack here!", "Cleric: Assist me!",
                                                   "Someone: I'm CC'd!"}));
    // All three banners were made in the same frame and so fade together; it makes no difference
    // which one the query yields first.
    const Entity first = all_with_banner().front();
    const auto alpha = [&] {
        const Entity name = w.world().children_of(first)[1];
        return w.world().get<ui::TextColor>(name)->color.a;
    };
    w.frame(3.9);
    EXPECT_FLOAT_EQ(alpha(), 1.0f);
    w.frame(0.6);  // 4.5 s and a frame
    // The expected values fit a fade over the fifth second: full at 3.9 s, (5 - 4.5) / 1 = 0.5
    // here, and gone at 5 s. The tolerance takes up the extra frame in which the banner appeared.
    EXPECT_NEAR(alpha(), 0.5f, 0.03f);
    w.frame(0.5);
    EXPECT_TRUE(all_with_banner().empty());
}

TEST_F(Showing, TheTeammatesSwitchLeavesOnlyOwnCallouts) {
    // The switch drops a teammate's callout as a whole, so the line, the banner, the ping and the
    // mark are each checked for absence.
    w.res<Settings>().wheel.teammates = false;
    hear(units::ally, protocol::CalloutPointUnit<1>{300, 0, 0, grom});
    w.frame();
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(banners().empty());
    EXPECT_TRUE(all<FloorPing>().empty());
    EXPECT_TRUE(all<Mark>().empty());
    // The hero's own callout comes back from the server by the same route and is told apart by its
    // sender id.
    hear(units::me, protocol::CalloutPoint<2>{});
    w.frame();
    EXPECT_EQ(banners(), std::vector<std::string>{"Me: Danger here!"});
}

TEST_F(Showing, FloorPingsShrinkFadeAndGo) {
    hear(units::ally, protocol::CalloutPoint<2>{-600, -200, 0});
    w.frame();
    // `at(0)` throws when no ping exists, so the test fails there and does not read past an empty
    // list.
    const Entity ping = all<FloorPing>().at(0);
    const auto scale = [&] { return w.world().get<transform::Transform>(ping)->scale.x; };
    const auto alpha = [&] {
        // The fade is in the material's colour, not in a component, so the alpha is looked up
        // through the ping's handle in the render world.
        const auto handle = *w.world().get<FloorPing>(ping)->material;
        return w.res<render::RenderWorld>().materials.get(handle)->base_color.a;
    };
    // The ping starts at 1.26 and at first loses 0.28 in 0.15 s; after one frame it has shrunk by
    // that rate times the frame's length. By 0.2 s it rests at 0.7.
    EXPECT_NEAR(scale(), 1.26f - 0.28f / 0.15f * static_cast<float>(InputWorld::frame_seconds),
                0.05f);
    w.frame(0.2);
    EXPECT_NEAR(scale(), 0.7f, 1e-5f);
    EXPECT_FLOAT_EQ(alpha(), 1.0f);
    w.frame(0.63);  // 0.85 s
    EXPECT_NEAR(alpha(), 0.5f, 0.03f);
    w.frame(0.4);
    EXPECT_TRUE(all<FloorPing>().empty());
}

TEST_F(Showing, TheMarkStandsOverItsLivingOpponentForTenSeconds) {
    (void)w.show_unit(grom, {3.0f, 0.0f, 0.0f});
    // The marks read the camera's global placement, which the transform plugin would keep.
    for (auto [camera, at] : w.world().query<Entity, const transform::Transform&,
                                             With<WorldCamera>>()) {
        w.world().insert(camera, transform::GlobalTransform{at.to_matrix()});
    }
    hear(units::ally, protocol::CalloutPointUnit<1>{300, 0, 0, grom});
    w.frame();
    w.frame();
    const Entity mark = all<Mark>().at(0);
    EXPECT_NE(w.world().get<transform::Visibility>(mark)->mode, Mode::Hidden);
    // With no plate height the anchor is 2.6 m above the unit's feet.
    const glm::vec2 anchor = w.screen_of({3.0f, 2.6f, 0.0f});
    const ui::Node& node = *w.world().get<ui::Node>(mark);
    EXPECT_EQ(node.left, ui::px(anchor.x - 17.0f));
    EXPECT_EQ(node.top, ui::px(anchor.y - 70.0f));

    w.m.unit(grom).health = 0;
    w.resync();
    w.frame();
    // A dead opponent hides the mark but does not remove it: its ten seconds run on, and the
    // entity is still there after the 9.8 s frame. The next 0.2 s takes it past ten.
    EXPECT_EQ(w.world().get<transform::Visibility>(mark)->mode, Mode::Hidden);
    w.frame(9.8);
    EXPECT_EQ(all<Mark>().size(), 1u);
    w.frame(0.2);
    EXPECT_TRUE(all<Mark>().empty());
}

TEST_F(Showing, FloorPingsFaceAlongTheCameraAcrossTheFloor) {
    struct Case {
        glm::vec3 eye;
        glm::vec3 up;
        glm::vec3 facing;
    };
    // Looking east, the view direction is about (0.89, -0.45, 0); without its height and brought
    // back to length 1 it is (1, 0, 0). Looking straight down nothing is left once the height is
    // gone, and the camera's up vector gives the direction instead.
    const Case cases[] = {
        {{-10.0f, 5.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},  // looking east
        {{0.0f, 20.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, -1.0f}},  // straight down
    };
    for (const Case& c : cases) {
        w.look_from(c.eye, {0.0f, 0.0f, 0.0f}, c.up);
        // The pings read the camera's global placement, which the transform plugin would keep.
        for (auto [camera, at] : w.world().query<Entity, const transform::Transform&,
                                                 With<WorldCamera>>()) {
            w.world().insert(camera, transform::GlobalTransform{at.to_matrix()});
        }
        hear(units::ally, protocol::CalloutPoint<2>{});
        w.frame();
        const Entity ping = all<FloorPing>().at(0);
        const glm::vec3 ahead =
            w.world().get<transform::Transform>(ping)->rotation * glm::vec3(0.0f, 0.0f, -1.0f);
        EXPECT_NEAR(ahead.x, c.facing.x, 1e-4f) << c.eye.x;
        EXPECT_NEAR(ahead.y, c.facing.y, 1e-4f) << c.eye.x;
        EXPECT_NEAR(ahead.z, c.facing.z, 1e-4f) << c.eye.x;
        // Outlasts the ping, so that `at(0)` in the next case finds the new ping and not this one.
        w.frame(1.3);
        ASSERT_TRUE(all<FloorPing>().empty());
    }
}

}  // namespace show_callouts_test
}  // namespace
}  // namespace vornhall::play
