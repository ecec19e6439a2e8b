/*
 * Drives the callout wheel with simulated key, mouse and pointer input, frame by frame, and checks
 * both the wheel's state and the bytes that reach the connection. The fixture starts a match with
 * CalloutsPlugin and holds the other ends of the transport, so a sent ping can be read back. A
 * typical test opens the wheel with G, moves the pointer to a choice and ends with a release, a
 * click or a cancel. Input set between frames is seen by the next frame(), so the order of these
 * calls matters.
 */
#include <vector>

#include <gtest/gtest.h>

#include "client/play/callouts/callouts.hpp"
#include "client/play/shared/cast_feedback.hpp"
#include "client/play/input/tests/support/input_world.hpp"
#include "client/play/plates/plates.hpp"
#include "client/toolkit/icon_cache.hpp"
#include "client/toolkit/menu_state.hpp"
#include "client/toolkit/ui.hpp"
#include "content/visuals/visuals.hpp"
#include "net/connection.hpp"

namespace vornhall::play {
namespace {
namespace callout_wheel_test {

using namespace ecs;
using test::InputWorld;
namespace classes = test::classes;
using K = input::KeyCode;

/// The hero in a match against Grom (3 m east) and Shade, with the callouts beside the input,
/// a camera straight above the arena and every sent message kept.
class Wheeling : public ::testing::Test {
protected:
    void SetUp() override {
        w.m.add_unit(10, {3.0f, 0.0f}, 1, classes::warrior);
        w.m.add_unit(11, {-12.0f, 4.0f}, 1, classes::rogue);
        w.m.roster.units[1].name = "Grom";
        w.m.roster.units[2].name = "Shade";
        w.more_plugins = [](App& app) {
            app.insert_resource(content::visuals::Visuals{})
                .init_resource<Icons>()
                .init_resource<PlateHeights>()
                .add_plugins(CalloutsPlugin{});
        };
        w.start();
        net::NewConnection made = net::new_connection();
        ends.emplace(std::move(made.ends));
        // The session gets one side of the connection and the fixture keeps the other, which is
        // where sent() reads what the game wrote.
        w.net().session->connection = std::move(made.connection);
        // The eye is 1 cm off the vertical, since looking exactly along the up axis would leave
        // the view without a defined sideways direction.
        w.look_from({0.0f, 20.0f, 0.01f}, {0.0f, 0.0f, 0.0f});
        w.frame();
    }
    CalloutWheel& wheel() { return w.res<CalloutWheel>(); }
    /// The callouts sent since the last call.
    std::vector<std::vector<std::uint8_t>> sent() {
        std::vector<std::vector<std::uint8_t>> out;
        for (;;) {
            auto polled = ends->outbound.try_receive();
            // Anything other than a message, such as an empty queue, ends the loop. Reading also
            // removes, so a second call sees just what was sent in between.
            auto* message = std::get_if<net::OutgoingMessage>(&polled);
            if (message == nullptr) {
                return out;
            }
            out.push_back(message->bytes);
        }
    }
    static std::vector<std::uint8_t> bytes_of(protocol::Callout callout) {
        // Expected callouts go through the protocol's own encoder, so tests compare whole messages
        // byte for byte.
        return protocol::encode_client_message(
            protocol::ClientMessage{protocol::client::SendCallout{callout}});
    }
    /// Opens the wheel with the pointer over `world` (on the floor).
    void open_over(glm::vec3 world) {
        // The pointer gets a frame of its own before the key goes down, so the wheel opens over
        // the new place. G is still held on return; the test lets it go.
        w.point(w.screen_of(world));
        w.frame();
        w.down(K::KeyG);
        w.frame();
    }
    /// Moves the pointer `offset` interface units from the wheel's centre.
    void hover(glm::vec2 offset) {
        // Measured from the wheel's centre and not from where the pointer was, because near an
        // edge the two differ. The wheel must already be open.
        w.point(wheel().centre + offset);
        w.frame();
    }

    InputWorld w;
    std::optional<net::TransportEnds> ends;
};

TEST_F(Wheeling, LettingGoSendsTheHoveredChoice) {
    open_over({3.0f, 0.0f, 0.0f});
    ASSERT_TRUE(wheel().is_open);
    EXPECT_FALSE(wheel().is_idle());
    ASSERT_TRUE(wheel().target.has_value());
    EXPECT_EQ(wheel().target->name, "Grom");
    EXPECT_EQ(wheel().point, (PingPoint{300, 0, 0}));
    EXPECT_EQ(wheel().choices.size(), 3u);

    hover({100.0f, 0.0f});  // right: Attack
    EXPECT_EQ(wheel().hovered, std::optional<std::size_t>(1));
    w.up(K::KeyG);
    w.frame();
    EXPECT_FALSE(wheel().is_open);
    EXPECT_TRUE(wheel().closed_now);
    // The opponent's own position, from the snapshot.
    EXPECT_EQ(sent(), std::vector<std::vector<std::uint8_t>>{
                          bytes_of(protocol::CalloutPointUnit<1>{300, 0, 0, 10})});
    // closed_now marks the closing frame; with nothing held, the wheel is idle one frame later.
    w.frame();
    EXPECT_TRUE(wheel().is_idle());
}

TEST_F(Wheeling, TheDeadZoneAndCancelsSendNothingAndSpendNoToken) {
    const auto is_shown = [&](std::string_view wanted) {
        for (const ui::Text& text : w.world().query<const ui::Text&>()) {
            if (text.value == wanted) {
                return true;
            }
        }
        return false;
    };
    open_over({-6.0f, 0.0f, 2.0f});
    hover({0.0f, -49.0f});
    EXPECT_EQ(wheel().hovered, std::nullopt);
    // One more frame after the hover, so the hub text has had time to follow it before it is read.
    w.frame();
    EXPECT_TRUE(is_shown("Let go here to cancel")) << "the hub says what letting go does";
    hover({0.0f, -100.0f});
    w.frame();
    EXPECT_FALSE(is_shown("Let go here to cancel")) << "over a choice the hub names it";
    hover({0.0f, -49.0f});
    w.up(K::KeyG);
    w.frame();
    EXPECT_TRUE(sent().empty());
    // The limiter is created by the first ping that asks for a token, so an empty one proves that
    // none was spent.
    EXPECT_FALSE(wheel().limiter.has_value());

    // Escape while the key is held closes it; letting go afterwards sends nothing.
    open_over({-6.0f, 0.0f, 2.0f});
    hover({0.0f, -100.0f});
    w.down(K::Escape);
    w.frame();
    EXPECT_FALSE(wheel().is_open);
    EXPECT_TRUE(wheel().closed_now) << "the Escape is the wheel's: the menu stays shut";
    w.up(K::Escape);
    w.up(K::KeyG);
    w.frame();
    EXPECT_TRUE(sent().empty());

    // The right button cancels too, even in the frame the key is let go.
    open_over({-6.0f, 0.0f, 2.0f});
    hover({0.0f, -100.0f});
    w.press(input::mouse_buttons::right);
    w.up(K::KeyG);
    w.frame();
    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(wheel().is_idle()) << "the right button is still down";
    w.release(input::mouse_buttons::right);
    w.frame();
    EXPECT_FALSE(wheel().is_idle()) << "held through the frame it is released in";
    w.frame();
    EXPECT_TRUE(wheel().is_idle());
    EXPECT_FALSE(wheel().limiter.has_value());
}

TEST_F(Wheeling, AClickSendsAndIsNotTakenForTargeting) {
    open_over({-6.0f, 0.0f, 2.0f});
    hover({0.0f, -100.0f});  // up: Danger
    w.press(input::mouse_buttons::left);
    w.frame();
    // World (-6, 0, 2) in metres becomes (-600, -200, 0): centimetres, with z negated as the
    // second value and the height last.
    EXPECT_EQ(sent(), std::vector<std::vector<std::uint8_t>>{
                          bytes_of(protocol::CalloutPoint<2>{-600, -200, 0})});
    EXPECT_FALSE(wheel().is_idle());
    w.release(input::mouse_buttons::left);
    w.up(K::KeyG);
    w.frame();
    EXPECT_TRUE(sent().empty()) << "the wheel closed with the click";
    // The click that chose Danger must not also select a unit in the world behind the wheel.
    EXPECT_EQ(w.res<Target>().unit, std::nullopt);
}

// The limiter outlives each opening of the wheel, so the count runs on across the four rounds. A
// wait of 5 means that more than 4 s remain, so the fourth try comes less than a second after the
// third ping.
TEST_F(Wheeling, TheFourthQuickPingIsRefused) {
    for (int i = 0; i < 4; ++i) {
        open_over({-6.0f, 0.0f, 2.0f});
        hover({100.0f, 0.0f});
        w.up(K::KeyG);
        w.frame();
    }
    EXPECT_EQ(sent().size(), 3u);
    EXPECT_EQ(w.res<CastFeedback>().message,
              std::optional<std::string>("Wait 5 seconds to ping again"));
}

TEST_F(Wheeling, TheCentreKeepsOffTheEdgeAndTheMenuClosesTheWheel) {
    // The pointer at x = 20 is too near the left edge, so the centre moves to x = 158 while y
    // stays 360. The offset (-138, 0) is 0.75 turns, exactly the border between Assist and Danger,
    // and it belongs to Danger, index 0.
    w.point({20.0f, 360.0f});
    w.frame();
    w.down(K::KeyG);
    w.frame();
    ASSERT_TRUE(wheel().is_open);
    EXPECT_EQ(wheel().centre, glm::vec2(158.0f, 360.0f));
    // The pointer starts 138 units left of the centre: a segment is hovered at once.
    EXPECT_EQ(wheel().hovered, std::optional<std::size_t>(0));

    // G is still held here, so it is the open menu that closes the wheel.
    w.world().insert_resource(toolkit::menu::MenuState{.open = true});
    w.frame();
    EXPECT_FALSE(wheel().is_open);
    EXPECT_TRUE(wheel().closed_now);
}

TEST_F(Wheeling, LeavingTheWorldStartsAFreshWheel) {
    open_over({-6.0f, 0.0f, 2.0f});
    hover({100.0f, 0.0f});
    w.up(K::KeyG);
    w.frame();
    // Without a used limiter the comparison below would prove little: it covers the limiter too,
    // so spent tokens do not carry over into the next match.
    ASSERT_TRUE(wheel().limiter.has_value());
    w.go(AppState::Lobby);
    w.frame();
    EXPECT_EQ(wheel(), CalloutWheel{});
}

}  // namespace callout_wheel_test
}  // namespace
}  // namespace vornhall::play
