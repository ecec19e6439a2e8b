// The target frame drawn for real under a display as the frame and cast bar systems fill it
// from a match: an enemy at 45 % health behind an absorb shield, channelling a spell a third
// of the way through, compared with a reference picture.

#include <chrono>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/png_io.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/test_screen.hpp"
#include "engine/tests/support/reference_image.hpp"

#include "client/play/castbar/cast_tracking.hpp"
#include "client/play/frames/frames_plugin.hpp"
#include "client/play/input/tests/support/match_display.hpp"
#include "client/play/input/tests/support/match_fixture.hpp"
#include "client/play/scoreboard/links.hpp"
#include "client/play/states.hpp"
#include "client/play/tests/toolkit_fixtures.hpp"
#include "client/play/ui.hpp"
#include "client/src/net/net_state.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::play {
namespace {

using namespace ecs;
using test::MatchFixture;
namespace units = test::units;
namespace classes = test::classes;

constexpr glm::ivec2 screen_size{1280, 720};

TEST(LiveFramesScreenshot, TargetFrameWithChannelAndShieldMatchesTheReference) {
    VORNHALL_REQUIRE_DISPLAY();
    std::expected<vornhall::test::TestScreen, std::string> screen =
        vornhall::test::open_test_screen("live unit frames test");
    ASSERT_TRUE(screen.has_value()) << screen.error();

    MatchFixture match;
    content::SpellEntry drain = match.spell("Drain Life");
    drain.cast.kind = content::SpellCast::Kind::Channel;
    const content::SpellId drain_id = match.add_spell(drain);
    match.roster.units[0].name = "Ana";
    match.pack.classes[classes::mage].resource.max = 1000.0f;
    match.pack.classes[classes::warrior].resource.max = 100.0f;
    protocol::UnitState& enemy = match.add_unit(units::enemy, {9.0f, 0.0f}, 1, classes::warrior);
    match.roster.units.back().name = "Bo the Unbroken";
    enemy.health = 450;
    enemy.resource = 640;
    protocol::UnitAura shield;
    shield.sixth = 250;
    enemy.auras.push_back(shield);
    // NOTE: the clock reads tick 1000 all along; the channel of 90 ticks began 30 ago.
    enemy.cast = protocol::Cast{drain_id, std::nullopt, 970, 1060};

    App app;
    test::start_match_display(
        app, screen_size,
        {{"portraits/warrior.blp",
          test::make_tile(16, glm::u8vec4(150, 70, 40, 255), glm::u8vec4(90, 40, 20, 255))},
         {"icons/drain.blp",
          test::make_tile(16, glm::u8vec4(120, 220, 120, 255), glm::u8vec4(30, 90, 40, 255))}});
    content::visuals::Visuals visuals;
    visuals.classes[classes::warrior].portrait = "portraits/warrior.blp";
    visuals.spells[drain_id].icon = "icons/drain.blp";
    app.insert_resource(std::move(visuals));
    app.insert_resource(scoreboard::ClassColors{[](std::string_view key) {
        return key == "warrior" ? ui::srgba(0.78f, 0.61f, 0.43f) : ui::srgba(0.6f, 0.6f, 0.6f);
    }});
    app.world().insert_resource(Target{units::enemy});
    app.world().init_resource<Focus>();
    app.add_plugins(FramesPlugin{}, CastBarPlugin{});
    test::use_fixed_step(app, std::chrono::milliseconds(16));
    test::enter_fixture_match(app, match);

    render::RenderWorld& pixels = app.world().resource<render::RenderWorld>();
    ASSERT_FALSE(pixels.ui.quads.empty());
    std::expected<render::Image, std::string> actual = screen->draw(pixels, screen_size);
    ASSERT_TRUE(actual.has_value()) << actual.error();
    // NOTE: kept in the build folder for a look.
    ASSERT_TRUE(render::write_png("live_target_frame.png", *actual).has_value());
    EXPECT_TRUE(vornhall::test::matches_reference(
        *actual, "client/play/frames/tests/data/live_target_frame.png", 8));
}

}  // namespace
}  // namespace vornhall::play
