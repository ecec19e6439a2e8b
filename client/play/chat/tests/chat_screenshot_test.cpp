// The chat window drawn for real under a display, as a player sees it in the town: the tab
// row with All current, Party and Whispers unread (their borders pulsing), the view scrolled
// back so that "Jump to newest" shows, compared with a reference picture.

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/renderer.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/gl_window.hpp"
#include "engine/tests/support/reference_image.hpp"

#include "client/play/chat/tests/chat_fixture.hpp"

namespace vornhall::play {
namespace {

using namespace ecs;
using protocol::ChatChannel;

constexpr glm::ivec2 screen_size{560, 360};

class ChatScreenshot : public test::ChatWorld {};

TEST_F(ChatScreenshot, TheWindowInTheTownMatchesTheReference) {
    VORNHALL_REQUIRE_DISPLAY();
    std::string why;
    std::optional<platform::Window> window = vornhall::test::open_hidden_gl_window(&why, "chat");
    ASSERT_TRUE(window.has_value()) << why;
    std::expected<render::Renderer, std::string> renderer =
        render::Renderer::create(render::ShaderStore::with_builtin_shaders());
    ASSERT_TRUE(renderer.has_value()) << renderer.error();

    start();
    world().init_resource<render::RenderWorld>();
    world().insert_resource(ui::UiSurface{glm::vec2(screen_size), 1.0f});
    go(AppState::Lobby);
    go(AppState::Town);
    for (int i = 0; i < 14; ++i) {
        from_server(test::chat_line(ChatChannel::Lobby, "Ann", std::to_string(i)));
    }
    from_server(test::chat_line(ChatChannel::Party, "Bo"));
    from_server(test::chat_line(ChatChannel::WhisperFrom, "Cy"));
    frame();
    res<ChatScroll>().offset = 3;
    for (int i = 0; i < 3; ++i) {
        frame();
    }
    render::RenderWorld& pixels = world().resource<render::RenderWorld>();
    ASSERT_FALSE(pixels.ui.quads.empty());
    renderer->render(pixels, screen_size);
    std::expected<render::Image, std::string> actual =
        renderer->read_target(pixels, render::WindowTarget{});
    ASSERT_TRUE(actual.has_value()) << actual.error();
    EXPECT_TRUE(vornhall::test::matches_reference(
        *actual, "client/play/chat/tests/data/chat_window.png", 8));
}

}  // namespace
}  // namespace vornhall::play
