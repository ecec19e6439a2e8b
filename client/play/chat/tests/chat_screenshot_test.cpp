// The chat window drawn for real under a display, as a player sees it in the town: the tab
// row with All current, Party and Whispers unread (their borders pulsing), the view scrolled
// back so that "Jump to newest" shows; and the window in use: coloured lines with a title and
// a build link, the pinned announcement, the open input line with its label, and a speech
// bubble over a unit. Each is compared with a reference picture.

#include <optional>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <gtest/gtest.h>

#include "engine/render/camera.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/gl_window.hpp"
#include "engine/tests/support/reference_image.hpp"
#include "engine/transform/transform.hpp"

#include "client/play/chat/tests/chat_fixture.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/play/shared/scoreboard_links.hpp"

namespace vornhall::play {
namespace {
namespace chat_screenshot_test {

using namespace ecs;
using protocol::ChatChannel;

constexpr glm::ivec2 screen_size{560, 360};
constexpr glm::ivec2 in_use_size{820, 420};

class ChatScreenshot : public test::ChatWorld {
protected:
    /// A hidden window with a renderer to draw into it (the test stops without a display).
    void open_renderer() {
        std::string why;
        window = vornhall::test::open_hidden_gl_window(&why, "chat");
        ASSERT_TRUE(window.has_value()) << why;
        std::expected<render::Renderer, std::string> made =
            render::Renderer::create(render::ShaderStore::with_builtin_shaders());
        ASSERT_TRUE(made.has_value()) << made.error();
        renderer.emplace(std::move(*made));
    }
    /// Starts the chat over a town of `size` whose units can speak, seen by a world camera
    /// from above and behind the middle.
    void start_town_with_camera(glm::ivec2 size) {
        before_chat = [](App& made) { made.init_resource<UnitEntities>(); };
        start();
        world().init_resource<render::RenderWorld>();
        world().insert_resource(ui::UiSurface{glm::vec2(size), 1.0f});
        go(AppState::Lobby);
        go(AppState::Town);
        const glm::vec3 eye(0.0f, 6.0f, 12.0f);
        transform::Transform placed = transform::Transform::from_xyz(eye.x, eye.y, eye.z);
        placed.rotation = glm::quat_cast(glm::mat3(render::look_at(eye, glm::vec3(0.0f))));
        render::Camera lens;
        lens.projection = render::PerspectiveProjection{1.2217305f, 0.1f, 1000.0f};
        world().spawn(lens, WorldCamera{}, placed);
    }
    /// Draws the frame and compares it with the reference at `relative`.
    void expect_picture(render::Renderer& renderer, glm::ivec2 size, const std::string& relative) {
        render::RenderWorld& pixels = world().resource<render::RenderWorld>();
        ASSERT_FALSE(pixels.ui.quads.empty());
        renderer.render(pixels, size);
        std::expected<render::Image, std::string> actual =
            renderer.read_target(pixels, render::WindowTarget{});
        ASSERT_TRUE(actual.has_value()) << actual.error();
        EXPECT_TRUE(vornhall::test::matches_reference(*actual, relative, 8));
    }

    std::optional<platform::Window> window;
    std::optional<render::Renderer> renderer;
};

TEST_F(ChatScreenshot, TheWindowInTheTownMatchesTheReference) {
    VORNHALL_REQUIRE_DISPLAY();
    open_renderer();
    ASSERT_TRUE(renderer.has_value());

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
    expect_picture(*renderer, screen_size, "client/play/chat/tests/data/chat_window.png");
}

TEST_F(ChatScreenshot, LinesTheInputLineAndABubbleMatchTheReference) {
    VORNHALL_REQUIRE_DISPLAY();
    open_renderer();
    ASSERT_TRUE(renderer.has_value());

    start_town_with_camera(in_use_size);
    clock->set_wall(WallTime{} + std::chrono::hours(24 * 400) + std::chrono::hours(21) +
                    std::chrono::minutes(7));
    res<Timestamps>().is_on = true;
    res<UnitEntities>().units[5] = world().spawn(transform::Transform::from_xyz(3.0f, 0.0f, 2.0f));
    // NOTE: the class colours come with the content; a warrior's links show in its brown.
    world().insert_resource(scoreboard::ClassColors{
        [](std::string_view) { return ui::srgba(0.78f, 0.61f, 0.43f, 1.0f); }});

    protocol::ChatLine titled = test::chat_line(ChatChannel::Lobby, "Ann", "anyone for a duel?");
    titled.title = protocol::Title{"Gladiator", {255, 128, 0}};
    titled.speaker_unit = 5;
    from_server(test::chat_line(ChatChannel::Announcement, "Gm", "Server restarts at noon"));
    from_server(test::chat_line(ChatChannel::WhisperFrom, "Cy", "meet me by the well"));
    from_server(titled);
    from_server(
        test::chat_line(ChatChannel::Party, "Bo", "my build: " + test::link_of(test::warrior(1))));
    show(notice_line("Chat timestamps on (UTC)."));
    frame();
    tap({input::KeyCode::Enter});
    for (int i = 0; i < 4; ++i) {
        frame();
    }
    world().get_mut<ui::TextInput>(only(all_with<ChatInput>()))->value = "see you there";
    for (int i = 0; i < 3; ++i) {
        frame();
    }
    expect_picture(*renderer, in_use_size, "client/play/chat/tests/data/chat_in_use.png");
}

// A long line said by a unit standing behind the chat window: its bubble wraps inside its
// own edge, a word too long for a line breaks, and the window is drawn over the bubble.
TEST_F(ChatScreenshot, ABubbleKeepsItsTextInsideAndStaysUnderTheWindow) {
    VORNHALL_REQUIRE_DISPLAY();
    open_renderer();
    ASSERT_TRUE(renderer.has_value());

    start_town_with_camera(screen_size);
    res<UnitEntities>().units[5] = world().spawn(transform::Transform::from_xyz(-4.0f, 0.0f, 4.0f));
    res<UnitEntities>().units[6] = world().spawn(transform::Transform::from_xyz(4.5f, 0.0f, 1.0f));

    protocol::ChatLine behind =
        test::chat_line(ChatChannel::Lobby, "Ann",
                        "meet me by the well behind the big tower before the gates open");
    behind.speaker_unit = 5;
    protocol::ChatLine long_word = test::chat_line(
        ChatChannel::Lobby, "Bo",
        "look: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaah and more words after it");
    long_word.speaker_unit = 6;
    from_server(behind);
    from_server(long_word);
    for (int i = 0; i < 4; ++i) {
        frame();
    }
    expect_picture(*renderer, screen_size, "client/play/chat/tests/data/bubbles_and_window.png");
}

}  // namespace chat_screenshot_test
}  // namespace
}  // namespace vornhall::play
