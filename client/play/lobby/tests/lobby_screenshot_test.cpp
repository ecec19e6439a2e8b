// The lobby screen over the town and the between screen in the login line, drawn for real
// under a display by the whole client and compared with reference pictures. No art is
// streamed, so panels and buttons take the toolkit's plain looks and the micro menu shows only
// the built-in community icon; the hero rows are stand-in texts until the roster fills the
// list.

#include <chrono>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/renderer.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/gl_window.hpp"
#include "engine/tests/support/reference_image.hpp"

#include "client/play/lobby/between_screen.hpp"
#include "client/play/lobby/lobby_screen.hpp"
#include "client/play/lobby/tests/lobby_fixture.hpp"
#include "client/play/tests/toolkit_fixtures.hpp"
#include "client/play/ui.hpp"

namespace vornhall::play {
namespace {

using namespace std::chrono_literals;

class LobbyScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        VORNHALL_REQUIRE_DISPLAY();
        std::string why;
        window = vornhall::test::open_hidden_gl_window(&why, "lobby screens");
        ASSERT_TRUE(window.has_value()) << why;
        std::expected<render::Renderer, std::string> made =
            render::Renderer::create(render::ShaderStore::with_builtin_shaders());
        ASSERT_TRUE(made.has_value()) << made.error();
        renderer.emplace(std::move(*made));
        // NOTE: an empty manifest and no image source: every piece of art is missing for good,
        // so panels and buttons take their plain looks at once.
        s.world().remove_resource<IconSource>();
        s.world().init_resource<asset::Assets<wc3::ManifestAsset>>();
        test::load_manifest(s.world(), wc3::ManifestAsset{});
    }

    /// Draws the client's last frame and compares it with the reference at `relative`.
    void expect_reference(const std::string& relative) {
        render::RenderWorld& pixels = s.world().resource<render::RenderWorld>();
        ASSERT_FALSE(pixels.ui.quads.empty()) << "nothing of the interface was drawn";
        renderer->render(pixels, glm::ivec2(test::ScreenClient::surface));
        std::expected<render::Image, std::string> actual =
            renderer->read_target(pixels, render::WindowTarget{});
        ASSERT_TRUE(actual.has_value()) << actual.error();
        EXPECT_TRUE(vornhall::test::matches_reference(*actual, relative, 8));
    }

    std::optional<platform::Window> window;
    std::optional<render::Renderer> renderer;
    test::ScreenClient s{online::test::test_account(), online::test::NetApp::default_options(),
                         true};
};

TEST_F(LobbyScreenshot, TheLobbyScreenOverTheTownMatchesTheReference) {
    s.enter_town();
    ecs::World& world = s.world();
    world.insert_resource(
        RosterChoice{.heroes = {"warrior", "mage", "priest"}, .selected = "mage"});
    QueueSizes sizes;
    sizes.waiting[1][1] = 3;
    world.insert_resource(sizes);
    queue_state::Queued queued;
    queued.bracket = protocol::Bracket::TwoVsTwo;
    queued.rated = true;
    queued.since = s.app.now() - 7s;
    world.resource<QueueState>() = QueueState{queued};
    // Stand-in hero rows and an opened social panel without friends, as their features will
    // fill them.
    ecs::Commands cmds(world, world.commands());
    for (const char* hero : {"Warrior", "Mage", "Priest"}) {
        ui::Node row;
        row.padding = ui::UiRect::axes(ui::px(10), ui::px(8));
        spawn_label(cmds, cmds.spawn(row).set_parent(s.first<List>()).id(), hero, 15.0f,
                    lobby_look::pale);
    }
    world.flush();
    world.get_mut<ui::Node>(s.first<SocialPanel>())->display = ui::Display::Flex;
    world.get_mut<ui::Node>(s.first<NoFriends>())->display = ui::Display::Flex;
    world.get_mut<ui::Text>(s.first<OnlineLine>())->value = "57 online \u00b7 10 in queue";
    world.get_mut<ui::Text>(s.first<FriendsCount>())->value = "0 / 0 online";
    s.frames(6);
    expect_reference("client/play/lobby/tests/data/lobby_over_town.png");
}

TEST_F(LobbyScreenshot, TheBetweenScreenInTheLoginLineMatchesTheReference) {
    s.ends = s.app.connect();
    protocol::LoginLine line;
    line.position = 12;
    line.length = 40;
    line.estimate = 150;
    line.waited_ms = 65'000;
    line.full = true;
    online::test::send_server(*s.ends, protocol::ServerMessage{line}, s.app.now());
    s.frames(2);
    s.app.advance(2s);
    s.frames(6);
    ASSERT_TRUE(s.is_displayed(s.first<DiscordButton>()));
    expect_reference("client/play/lobby/tests/data/between_screen_in_line.png");
}

}  // namespace
}  // namespace vornhall::play
