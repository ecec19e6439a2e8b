// The curtain drawn for real under a display, as a player entering a 2v2 match sees it: the
// arena's name in gold over the two teams (the own side on the left, each hero with a portrait,
// a name in its class colour and a spec line), "vs" between them, the status line at the
// middle of the screen and a tip near the bottom. Compared with the reference curtain.png and
// kept as "curtain_screen.png" in the working folder for a look. The town's curtain over a
// lost connection, with the warm-up bar at 40 % under the loss's line, is compared with
// curtain_lost.png and kept as "curtain_lost_screen.png".

#include <expected>
#include <string>

#include <gtest/gtest.h>

#include "engine/input/input_plugin.hpp"
#include "engine/render/png_io.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/reference_image.hpp"
#include "engine/tests/support/test_screen.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/play/shared/scoreboard_links.hpp"
#include "client/play/warm_up/tests/curtain_fixture.hpp"
#include "client/toolkit/tests/toolkit_fixtures.hpp"

namespace vornhall::play::warm_up {
namespace {
namespace curtain_screenshot_test {

using namespace vornhall::ecs;
using test::CurtainApp;

constexpr glm::ivec2 screen_size{960, 540};

TEST(CurtainScreenshot, ArenaTeamsStatusAndTipMatchTheReference) {
    VORNHALL_REQUIRE_DISPLAY();
    std::expected<vornhall::test::TestScreen, std::string> screen =
        vornhall::test::open_test_screen("curtain test");
    ASSERT_TRUE(screen.has_value()) << screen.error();

    auto loader = std::make_shared<toolkit::test::TableIcons>();
    CurtainApp c([&](App& made) {
        made.add_plugins(input::InputPlugin{}, ui::UiPlugin{});
        add_interface_decoration(made);
        made.world().insert_resource(ui::UiSurface{glm::vec2(screen_size), 1.0f});
        made.world().init_resource<asset::Assets<wc3::ManifestAsset>>();
        render::RenderWorld& world = made.world().resource<render::RenderWorld>();
        const render::Handle<render::Image> blue =
            world.images.add(render::make_solid_image(8, 8, {40, 90, 200, 255}));
        const render::Handle<render::Image> red =
            world.images.add(render::make_solid_image(8, 8, {190, 50, 40, 255}));
        loader->answers["portraits/mage.blp"] = ImageAnswer{ArtState::Ready, blue};
        loader->answers["portraits/warrior.blp"] = ImageAnswer{ArtState::Ready, red};
        made.insert_resource(IconSource{loader});
        content::visuals::Visuals visuals;
        visuals.classes[CurtainApp::mage].portrait = "portraits/mage.blp";
        visuals.classes[CurtainApp::warrior].portrait = "portraits/warrior.blp";
        made.insert_resource(std::move(visuals));
        made.insert_resource(scoreboard::ClassColors{[](std::string_view key) {
            return key == "mage" ? ui::srgba(0.25f, 0.78f, 0.92f, 1.0f)
                                 : ui::srgba(0.78f, 0.61f, 0.43f, 1.0f);
        }});
    });
    toolkit::test::load_manifest(c.world(), wc3::ManifestAsset{});
    c.start_session(1);
    c.hero(1, 0, CurtainApp::mage, 1, "Ana");
    c.hero(2, 0, CurtainApp::warrior, 0, "Cleric");
    c.hero(3, 1, CurtainApp::warrior, 0, "Bo");
    c.hero(4, 1, CurtainApp::mage, 0, "Shade");
    c.snapshot();
    c.res<MatchMap>().index = 0;
    c.res<TipTurn>().next = 3;
    c.go(AppState::Match);
    c.run_for(0.5, 1.0 / 60.0);
    ASSERT_TRUE(c.curtain().has_value()) << "the scenery has not come, so the curtain stays";

    render::RenderWorld& pixels = c.res<render::RenderWorld>();
    std::expected<render::Image, std::string> actual = screen->draw(pixels, screen_size);
    ASSERT_TRUE(actual.has_value()) << actual.error();
    ASSERT_TRUE(render::write_png("curtain_screen.png", *actual).has_value());
    EXPECT_TRUE(vornhall::test::matches_reference(
        *actual, "client/play/warm_up/tests/data/curtain.png", 8));
}

TEST(CurtainScreenshot, TheTownsCurtainOverALostConnectionSaysSoAboveItsBar) {
    VORNHALL_REQUIRE_DISPLAY();
    std::expected<vornhall::test::TestScreen, std::string> screen =
        vornhall::test::open_test_screen("curtain test");
    ASSERT_TRUE(screen.has_value()) << screen.error();

    CurtainApp c([&](App& made) {
        made.add_plugins(input::InputPlugin{}, ui::UiPlugin{});
        add_interface_decoration(made);
        made.world().insert_resource(ui::UiSurface{glm::vec2(screen_size), 1.0f});
    });
    c.res<online::NetState>().status = online::status::Connected{};
    c.res<TipTurn>().next = 3;
    c.go(AppState::Town);
    for (const bool shown : {true, true, false, false, false}) {
        c.world().spawn(Piece{shown});
    }
    c.res<online::NetState>().status = online::status::Reconnecting{};
    c.run_for(0.5, 1.0 / 60.0);
    ASSERT_TRUE(c.curtain().has_value());
    ASSERT_EQ(c.text_of<CurtainLine>(), online::reconnecting_text);

    render::RenderWorld& pixels = c.res<render::RenderWorld>();
    std::expected<render::Image, std::string> actual = screen->draw(pixels, screen_size);
    ASSERT_TRUE(actual.has_value()) << actual.error();
    ASSERT_TRUE(render::write_png("curtain_lost_screen.png", *actual).has_value());
    EXPECT_TRUE(vornhall::test::matches_reference(
        *actual, "client/play/warm_up/tests/data/curtain_lost.png", 8));
}

}  // namespace curtain_screenshot_test
}  // namespace
}  // namespace vornhall::play::warm_up
