// The Recent Matches window drawn for real under a display, as a signed-in player sees it with
// three kept matches (a rated 3v3 won, a practice draw, an unrated 2v2 lost), compared with a
// reference picture. No art is streamed, so the frame and the close button take the toolkit's
// plain looks and the portraits are black squares; the class colours come from a small
// stand-in table.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/input/input_plugin.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/gl_window.hpp"
#include "engine/tests/support/reference_image.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/play/scoreboard/history_internal.hpp"
#include "client/play/scoreboard/tests/history_fixture.hpp"
#include "client/play/scoreboard/tests/scoreboard_fixture.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/scrollbar.hpp"
#include "client/toolkit/skin.hpp"

namespace vornhall::play::scoreboard {
namespace {
namespace history_screenshot_test {

using namespace test;

// Writes three fixed match records as one account's kept history, opens the history window over
// them in an app with a real renderer, and compares the pixels with a stored picture. SetUp makes
// the hidden window, the renderer, the history file and the app in that order, then signs in and
// enters the world. The test opens the panel, lets it come to rest, draws the interface and reads
// the target back. The clock, surface size and class colours are fixed, so the picture does not
// depend on when the test runs.
constexpr glm::ivec2 screen_size{800, 720};
// Row ages are counted back from this moment; with the real clock the picture would change from
// day to day. The matches end 240 s, 3 h and 2 days 10 min before it, which read as "4 min ago",
// "3 hr ago" and "2 days ago".
constexpr std::uint64_t now_seconds = 1'767'225'600;

/// The three kept matches, newest first.
std::vector<MatchRecord> three_matches() {
    HeroRecord ana = kept_hero("Ana", std::string("warrior"), 0, 184'200, 0, true);
    ana.rating = std::pair<std::uint16_t, std::uint16_t>{1500, 1512};
    ana.killing_blows = 2;
    HeroRecord kestrel = kept_hero("Kestrel", std::string("mage"), 0, 233'900);
    kestrel.killing_blows = 1;
    MatchRecord won = kept_match(now_seconds - 240, std::uint8_t{0},
                                 {ana, kept_hero("Tomas", std::string("priest"), 0, 41'500, 96'300),
                                  kestrel, kept_hero("Bo", std::string("rogue"), 1, 152'000),
                                  kept_hero("Cyra", std::string("paladin"), 1, 9'800, 70'100),
                                  kept_hero("Dunmore", std::string("hunter"), 1, 120'700)});
    won.rated = true;
    // Lengths count thirtieths of a second: 5'430 / 30 = 181 s, shown as 3:01.
    won.length = 5'430;

    // A match without a winner is a draw, whatever the heroes did.
    MatchRecord drawn = kept_match(now_seconds - 3 * 3'600, std::nullopt,
                                   {kept_hero("Ana", std::string("warrior"), 0, 61'000, 0, true),
                                    kept_hero("Training Dummy", std::string("warrior"), 1, 0)});
    drawn.practice = true;
    drawn.length = 3'600;

    HeroRecord lost_own = kept_hero("Ana", std::string("warrior"), 0, 98'400, 0, true);
    HeroRecord cyra = kept_hero("Cyra", std::string("paladin"), 1, 45'000, 88'000);
    cyra.killing_blows = 1;
    // Team 1 wins while the player's own hero is on team 0, which makes this row a defeat.
    MatchRecord lost = kept_match(now_seconds - 2 * 86'400 - 600, std::uint8_t{1},
                                  {lost_own, kept_hero("Mira", std::string("mage"), 0, 77'000),
                                   kept_hero("Bo", std::string("rogue"), 1, 131'000), cyra});
    lost.length = 8'100;
    return {won, drawn, lost};
}

class HistoryScreenshot : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the body can use the optionals
    // without checking them.
    void SetUp() override {
        VORNHALL_REQUIRE_DISPLAY();
        std::string why;
        window = vornhall::test::open_hidden_gl_window(&why, "match history");
        ASSERT_TRUE(window.has_value()) << why;
        std::expected<render::Renderer, std::string> made =
            render::Renderer::create(render::ShaderStore::with_builtin_shaders());
        ASSERT_TRUE(made.has_value()) << made.error();
        renderer.emplace(std::move(*made));

        folder.put_history("ann@example.com",
                           write_kept_history(Kept{"ann@example.com", three_matches()}));
        s.emplace([](ecs::App& app) {
            app.add_plugins(input::InputPlugin{}, ui::UiPlugin{});
            add_interface_decoration(app);
            app.add_plugins(ButtonPlugin{}, SkinPlugin{}, AppearPlugin{}, ScrollbarPlugin{});
            app.world().init_resource<render::RenderWorld>();
            // This must be the size later passed to render, or the layout and the drawn picture
            // would disagree.
            app.world().insert_resource(ui::UiSurface{glm::vec2(screen_size), 1.0f});
            app.world().insert_resource(ClassColors{stand_in_class_color});
            app.world().insert_resource(HistoryClock{[] {
                return std::chrono::system_clock::time_point(std::chrono::seconds(now_seconds));
            }});
        });
        s->world().insert_resource(signed_in("ann@example.com"));
        s->enter_world();
    }

    // Members are destroyed in reverse order: the app first, then the renderer, and the window
    // only after the renderer made under it. The folder goes last, so it outlasts the app.
    ConfigFolder folder;
    std::optional<platform::Window> window;
    std::optional<render::Renderer> renderer;
    std::optional<ScoreboardApp> s;
};

TEST_F(HistoryScreenshot, ThreeKeptMatchesMatchTheReference) {
    ScoreboardApp& app = *s;
    (void)app.world().run_system(app.world().register_system_cached(history::open));
    // NOTE: the panel grows in over 0.12 s; half a second lets it settle.
    app.run_for(0.5f);
    render::RenderWorld& pixels = app.world().resource<render::RenderWorld>();
    // An empty interface fails here with its own message instead of as a puzzling picture
    // mismatch.
    ASSERT_FALSE(pixels.ui.quads.empty()) << "nothing of the interface was drawn";
    renderer->render(pixels, screen_size);
    std::expected<render::Image, std::string> actual =
        renderer->read_target(pixels, render::WindowTarget{});
    ASSERT_TRUE(actual.has_value()) << actual.error();
    EXPECT_TRUE(vornhall::test::matches_reference(
        *actual, "client/play/scoreboard/tests/data/match_history.png", 8));
}

}  // namespace history_screenshot_test
}  // namespace
}  // namespace vornhall::play::scoreboard
