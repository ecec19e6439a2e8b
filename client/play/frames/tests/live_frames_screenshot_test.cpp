// The target frame drawn for real under a display as the frame and cast bar systems fill it
// from a match, compared with reference pictures: an enemy at 45 % health behind an absorb
// shield, channelling a spell a third of the way through; and an enemy knight with a full row
// of debuffs and a few buffs, three combo points on it and its six runes, some coming back.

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

#include "client/base/states.hpp"
#include "client/online/net_state.hpp"
#include "client/play/castbar/cast_tracking.hpp"
#include "client/play/frames/frame_combo_runes.hpp"
#include "client/play/frames/frames_plugin.hpp"
#include "client/play/input/tests/support/match_display.hpp"
#include "client/play/input/tests/support/match_fixture.hpp"
#include "client/play/shared/scoreboard_links.hpp"
#include "client/toolkit/tests/toolkit_fixtures.hpp"
#include "client/toolkit/ui.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::play {
namespace {
namespace live_frames_screenshot_test {

using namespace ecs;
using test::MatchFixture;
namespace units = test::units;
namespace classes = test::classes;

constexpr glm::ivec2 live_screen_size{1280, 720};

/// The frames and cast bars of `match` with the enemy targeted, in a display app with `art`
/// and `visuals`, after 40 frames.
void start_live_frames(App& app, MatchFixture& match, std::vector<toolkit::test::StandInArt> art,
                       content::visuals::Visuals visuals) {
    test::start_match_display(app, live_screen_size, std::move(art));
    app.insert_resource(std::move(visuals));
    app.insert_resource(scoreboard::ClassColors{[](std::string_view key) {
        return key == "warrior"  ? ui::srgba(0.78f, 0.61f, 0.43f)
               : key == "knight" ? ui::srgba(0.77f, 0.12f, 0.23f)
                                 : ui::srgba(0.6f, 0.6f, 0.6f);
    }});
    app.world().insert_resource(Target{units::enemy});
    app.world().init_resource<Focus>();
    app.add_plugins(FramesPlugin{}, CastBarPlugin{});
    toolkit::test::use_fixed_step(app, std::chrono::milliseconds(16));
    test::enter_fixture_match(app, match);
}

/// Draws the app's interface and compares it with the reference at `relative`; the picture is
/// also kept in the build folder as `kept` for a look.
void expect_reference(App& app, vornhall::test::TestScreen& screen, const std::string& kept,
                      const std::string& relative) {
    render::RenderWorld& pixels = app.world().resource<render::RenderWorld>();
    ASSERT_FALSE(pixels.ui.quads.empty());
    std::expected<render::Image, std::string> actual = screen.draw(pixels, live_screen_size);
    ASSERT_TRUE(actual.has_value()) << actual.error();
    ASSERT_TRUE(render::write_png(kept, *actual).has_value());
    EXPECT_TRUE(vornhall::test::matches_reference(*actual, relative, 8));
}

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
    content::visuals::Visuals visuals;
    visuals.classes[classes::warrior].portrait = "portraits/warrior.blp";
    visuals.spells[drain_id].icon = "icons/drain.blp";
    start_live_frames(
        app, match,
        {{"portraits/warrior.blp", toolkit::test::make_tile(16, glm::u8vec4(150, 70, 40, 255),
                                                            glm::u8vec4(90, 40, 20, 255))},
         {"icons/drain.blp", toolkit::test::make_tile(16, glm::u8vec4(120, 220, 120, 255),
                                                      glm::u8vec4(30, 90, 40, 255))}},
        std::move(visuals));
    expect_reference(app, *screen, "live_target_frame.png",
                     "client/play/frames/tests/data/live_target_frame.png");
}

TEST(LiveFramesScreenshot, TargetFrameWithAurasComboPointsAndRunesMatchesTheReference) {
    VORNHALL_REQUIRE_DISPLAY();
    std::expected<vornhall::test::TestScreen, std::string> screen =
        vornhall::test::open_test_screen("live frame details test");
    ASSERT_TRUE(screen.has_value()) << screen.error();

    MatchFixture match(classes::rogue);
    match.pack.classes[classes::knight].runes = std::pair<content::Ticks, content::Ticks>{300, 0};
    match.pack.classes[classes::knight].resource.max = 100.0f;
    protocol::UnitState& enemy = match.add_unit(units::enemy, {9.0f, 0.0f}, 1, classes::knight);
    match.roster.units.back().name = "Morwen";
    enemy.health = 820;
    enemy.resource = 400;
    // NOTE: the clock reads tick 1000 all along: blood ready and half back, frost ready and a
    // third back, unholy ready, a death rune (no texture: its plain colour) a sixth back.
    enemy.runes = {
        {protocol::RuneKind::Blood, false, 0},  {protocol::RuneKind::Blood, false, 1150},
        {protocol::RuneKind::Frost, false, 0},  {protocol::RuneKind::Frost, false, 1200},
        {protocol::RuneKind::Unholy, false, 0}, {protocol::RuneKind::Unholy, true, 1050}};
    match.own().fourteenth = protocol::OwnExtra{units::enemy, 3};

    const auto aura = [&](const char* name, bool harmful) {
        const content::AuraId id = match.add_aura({}, name);
        match.pack.auras[id].harmful = harmful;
        return id;
    };
    const content::AuraId wound = aura("wound", true);
    const content::AuraId hex = aura("hex", true);
    match.pack.auras[hex].curse = true;
    const content::AuraId frost = aura("frost", true);
    match.pack.auras[frost].dispellable = true;
    const content::AuraId ward = aura("ward", false);
    const auto wear = [&](content::AuraId id, std::uint16_t source, std::uint32_t end,
                          std::uint8_t stacks) {
        protocol::UnitAura on;
        on.aura = id;
        on.source = source;
        on.start = 700;
        on.end = end;
        on.stacks = stacks;
        enemy.auras.push_back(on);
    };
    // NOTE: eight debuffs fill the row (and shrink their cells a little); the player's own
    // two come first; one runs out in 2 s and blinks, one never runs out.
    wear(hex, 9, 1600, 1);
    wear(wound, units::me, 1300, 3);
    wear(frost, 9, 1060, 1);
    wear(wound, 9, 4294967295u, 1);
    wear(wound, units::me, 2800, 1);
    wear(hex, 9, 1900, 2);
    wear(frost, 9, 1450, 1);
    wear(wound, 9, 1150, 5);
    wear(ward, units::enemy, 1900, 1);
    wear(ward, units::enemy, 4294967295u, 1);

    content::visuals::Visuals visuals;
    visuals.classes[classes::knight].portrait = "portraits/knight.blp";
    visuals.auras[wound].icon = "icons/wound.blp";
    visuals.auras[hex].icon = "icons/hex.blp";
    visuals.auras[frost].icon = "icons/frost.blp";
    visuals.auras[ward].icon = "icons/ward.blp";
    const auto tile = [](glm::u8vec4 light, glm::u8vec4 dark) {
        return toolkit::test::make_tile(16, light, dark);
    };
    App app;
    start_live_frames(
        app, match,
        {{"portraits/knight.blp", tile({90, 110, 140, 255}, {40, 50, 70, 255})},
         {"icons/wound.blp", tile({210, 80, 60, 255}, {120, 30, 20, 255})},
         {"icons/hex.blp", tile({170, 90, 200, 255}, {80, 30, 100, 255})},
         {"icons/frost.blp", tile({130, 200, 240, 255}, {40, 90, 150, 255})},
         {"icons/ward.blp", tile({240, 220, 120, 255}, {150, 120, 40, 255})},
         {combo_look::knob, tile({240, 170, 60, 255}, {170, 90, 20, 255})},
         {rune_look::textures[0], tile({220, 40, 50, 255}, {120, 10, 20, 255})},
         {rune_look::textures[1], tile({90, 170, 255, 255}, {30, 80, 160, 255})},
         {rune_look::textures[2], tile({110, 220, 80, 255}, {40, 110, 30, 255})}},
        std::move(visuals));
    expect_reference(app, *screen, "live_target_details.png",
                     "client/play/frames/tests/data/live_target_details.png");
}

}  // namespace live_frames_screenshot_test
}  // namespace
}  // namespace vornhall::play
