// The action bar drawn for real under a display in the middle of a fight: a spell six seconds
// into a ten-second cooldown with its dark sweep and timer, a spell with one charge left, one
// out of range (red), one short of mana (blue), a class ability and the opener in the innate
// box, compared with a reference picture.

#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/png_io.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/test_screen.hpp"
#include "engine/tests/support/reference_image.hpp"

#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/hotbar/hotbar.hpp"
#include "client/play/shared/cast_feedback.hpp"
#include "client/play/input/tests/support/match_display.hpp"
#include "client/play/input/tests/support/match_fixture.hpp"
#include "client/play/shared/kit.hpp"
#include "client/play/shared/shared.hpp"
#include "client/settings/settings.hpp"
#include "client/settings/settings_plugin.hpp"
#include "client/toolkit/tests/toolkit_fixtures.hpp"
#include "client/toolkit/ui.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::play {
namespace {
namespace hotbar_screenshot_test {

using namespace ecs;
using test::MatchFixture;
namespace units = test::units;

// Used both for laying out the display and for drawing the picture, so the two sizes agree.
constexpr glm::ivec2 screen_size{1280, 720};

TEST(HotbarScreenshot, TheBarMidCooldownMatchesTheReference) {
    VORNHALL_REQUIRE_DISPLAY();
    std::expected<vornhall::test::TestScreen, std::string> screen =
        vornhall::test::open_test_screen("action bar test");
    ASSERT_TRUE(screen.has_value()) << screen.error();

    MatchFixture match;
    // Cooldowns are in ticks, 30 to the second, so 300 is ten seconds. The ready tick of 1180 set
    // below leaves 180 ticks, or six seconds, when read at tick 1000.
    content::SpellEntry nova = match.spell("nova");
    nova.cooldown = 300;
    content::SpellEntry blink = match.spell("blink");
    // Two charges of 450 ticks each. With 300 ticks left until the spell is fully ready, one
    // charge is still recharging and the other can be used, so the slot shows a count of one.
    blink.charges = 2;
    blink.cooldown = 450;
    // The range of 15 falls short of the target, which is placed 20 along x.
    content::SpellEntry lance = match.spell("lance", 15.0f);
    content::SpellEntry pyro = match.spell("pyro");
    pyro.cost = 500.0f;
    // The order matters: the first four become the loadout, index 4 the innate spell and index 5
    // the opener. The icon list below runs in the same order.
    const std::vector<content::SpellId> spells{
        match.add_spell(nova), match.add_spell(blink), match.add_spell(lance),
        match.add_spell(pyro), match.add_spell(match.spell("bolt")),
        match.add_spell(match.spell("ward"))};
    match.innate = {spells[4]};
    match.opener = spells[5];
    // Only the four bar spells go in, which keeps the innate spell and the opener off the bar. The
    // seat has to hold a HeroSeat, or std::get throws.
    std::get<protocol::HeroSeat>(match.session.match.world->seat).loadout =
        std::vector<content::SpellId>(spells.begin(), spells.begin() + 4);
    match.add_unit(units::enemy, {20.0f, 0.0f}, 1);
    match.own().cooldowns = {{spells[0], 1000 + 180}, {spells[1], 1000 + 300}};

    // Entry i belongs to spells[i], since the loop uses one index for both lists; a spell added to
    // one needs an entry in the other.
    const std::vector<std::pair<const char*, glm::u8vec4>> looks{
        {"icons/nova.blp", {90, 170, 230, 255}}, {"icons/blink.blp", {200, 120, 230, 255}},
        {"icons/lance.blp", {150, 220, 250, 255}}, {"icons/pyro.blp", {240, 140, 40, 255}},
        {"icons/bolt.blp", {120, 200, 120, 255}}, {"icons/ward.blp", {230, 210, 120, 255}}};
    std::vector<toolkit::test::StandInArt> art;
    content::visuals::Visuals visuals;
    for (std::size_t i = 0; i < looks.size(); ++i) {
        const glm::u8vec4 light = looks[i].second;
        // The second colour is the first halved by integer division, alpha included: {90, 170,
        // 230, 255} gives {45, 85, 115, 127}.
        art.push_back(
            {looks[i].first, toolkit::test::make_tile(16, light, light / glm::u8vec4(2))});
        // The same name goes to the art and to the spell's visuals, which is how the drawn icon is
        // matched to its tile.
        visuals.spells[spells[i]].icon = looks[i].first;
    }
    App app;
    test::start_match_display(app, screen_size, std::move(art));
    app.world().init_resource<Icons>();
    app.insert_resource(std::move(visuals));
    // The enemy is made the target so that the range of each spell is judged against it.
    app.world().insert_resource(Target{units::enemy});
    app.world().insert_resource(Settings{});
    app.world().init_resource<Wheel>();
    app.world().init_resource<CastFeedback>();
    // The kit is built here, after the innate spell and the opener were set on the match, so that
    // it contains both.
    app.world().insert_resource(
        Kit{std::make_shared<const content::ResolvedBuild>(match.kit())});
    app.add_plugins(HotbarPlugin{});
    // A fixed step gives each run the same frame times, so anything animated stands at the same
    // point in the picture.
    toolkit::test::use_fixed_step(app, std::chrono::milliseconds(16));
    test::enter_fixture_match(app, match);

    render::RenderWorld& pixels = app.world().resource<render::RenderWorld>();
    // An interface that produced no quads fails here, before an empty picture is drawn and
    // compared.
    ASSERT_FALSE(pixels.ui.quads.empty());
    std::expected<render::Image, std::string> actual = screen->draw(pixels, screen_size);
    ASSERT_TRUE(actual.has_value()) << actual.error();
    // NOTE: kept in the build folder for a look.
    ASSERT_TRUE(render::write_png("action_bar.png", *actual).has_value());
    // The picture has been written to disk by now, so a mismatch still leaves it there to look at.
    EXPECT_TRUE(vornhall::test::matches_reference(
        *actual, "client/play/hotbar/tests/data/action_bar.png", 8));
}

}  // namespace hotbar_screenshot_test
}  // namespace
}  // namespace vornhall::play
