// A callout through the whole client against the scripted arena, which relays a callout to
// its sender's team: the wheel opened on its key and let go over "Danger" sends the callout,
// the server hears it, and what comes back shows as a team chat line, a banner and a ping
// on the floor.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ecs/hierarchy.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/input/input_state.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"

#include "client/online/tests/scripted_client.hpp"
#include "client/play/callouts/callouts.hpp"
#include "client/play/chat/chat.hpp"
#include "client/play/shared/snapshot_reading.hpp"
#include "session/session.hpp"

namespace vornhall::play {
namespace {

class ScriptedCallouts : public ::testing::Test {
protected:
    ScriptedCallouts()
        : c(online::test::stock_arena(900), [](ecs::App& made) {
              made.add_plugins(input::InputPlugin{});
              made.insert_resource(ui::UiSurface{glm::vec2(1280.0f, 720.0f), 1.0f});
          }) {}

    void send(input::InputEvent event) {
        c.world().resource<input::PendingInput>().events.push_back(std::move(event));
    }
    /// The callouts the server heard, in order.
    std::vector<protocol::Callout> heard() {
        std::vector<protocol::Callout> out;
        if (c.server.newest() == nullptr) {
            return out;
        }
        for (const scripted::Heard& h : c.server.newest()->run().log().heard) {
            const auto* message = std::get_if<protocol::ClientMessage>(&h.request);
            const auto* callout = message != nullptr
                                      ? std::get_if<protocol::client::SendCallout>(message)
                                      : nullptr;
            if (callout != nullptr) {
                out.push_back(callout->callout);
            }
        }
        return out;
    }
    /// The banners' texts ("Name: text"), top to bottom.
    std::vector<std::string> banners() {
        std::vector<std::string> out;
        ecs::World& world = c.world();
        for (auto [column, children] : world.query<const BannerColumn&, const ecs::Children&>()) {
            (void)column;
            for (const ecs::Entity banner : children) {
                // NOTE: the column is the ready notices' too; their lines come first.
                if (!world.has<Banner>(banner)) {
                    continue;
                }
                const ecs::Entity name = world.children_of(banner)[1];
                const ecs::Entity span = world.children_of(name)[0];
                out.push_back(world.get<ui::Text>(name)->value +
                              world.get<ui::TextSpan>(span)->value);
            }
        }
        return out;
    }
    /// The chat lines of the team channel.
    std::vector<protocol::ChatLine> team_lines() {
        std::vector<protocol::ChatLine> out;
        for (const LogEntry& entry : c.world().resource<ChatLog>().lines) {
            if (entry.line.channel == protocol::ChatChannel::Team) {
                out.push_back(entry.line);
            }
        }
        return out;
    }
    std::size_t floor_pings() {
        std::size_t count = 0;
        for (const FloorPing& ping : c.world().query<const FloorPing&>()) {
            (void)ping;
            ++count;
        }
        return count;
    }

    online::test::ScriptedClient c;
};

TEST_F(ScriptedCallouts, ADangerPingFromTheWheelComesBackAsALineABannerAndAFloorPing) {
    ASSERT_TRUE(c.enter_match());
    ASSERT_TRUE(c.play_until([&] {
        const auto& session = c.app.net().session;
        return session && session::local_unit_id(*session) &&
               session::newest_snapshot(*session) != nullptr;
    }));
    const glm::vec2 middle(640.0f, 360.0f);
    send(input::CursorMoved{middle});
    c.step();
    send(input::KeyboardInput{input::KeyCode::KeyG, {}, input::ButtonState::Pressed});
    c.step();
    const CalloutWheel& wheel = c.world().resource<CalloutWheel>();
    ASSERT_TRUE(wheel.is_open);
    ASSERT_TRUE(wheel.point.has_value());
    const PingPoint point = *wheel.point;
    // Straight up from the centre is "Danger".
    send(input::CursorMoved{middle + glm::vec2(0.0f, -120.0f)});
    c.step();
    EXPECT_EQ(c.world().resource<CalloutWheel>().hovered, std::optional<std::size_t>(0));
    send(input::KeyboardInput{input::KeyCode::KeyG, {}, input::ButtonState::Released});
    c.step();
    EXPECT_FALSE(c.world().resource<CalloutWheel>().is_open);

    // NOTE: the chat takes the line the frame after the banner was spawned.
    ASSERT_TRUE(c.play_until([&] { return !banners().empty() && !team_lines().empty(); }, 120));
    const protocol::Callout danger = protocol::CalloutPoint<2>{point.x, point.y, point.height};
    EXPECT_EQ(heard(), std::vector<protocol::Callout>{danger});
    EXPECT_EQ(banners(), std::vector<std::string>{"Ana: Danger here!"});
    const std::vector<protocol::ChatLine> lines = team_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].sender, "Ana");
    EXPECT_EQ(lines[0].text, "Danger here!");
    EXPECT_EQ(floor_pings(), 1u);
}

}  // namespace
}  // namespace vornhall::play
