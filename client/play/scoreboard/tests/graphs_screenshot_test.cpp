// The scoreboard's graphs tab drawn for real under a display for a fixed fitted analysis of a
// 2v2 (the player's side in cool colours, her own line thicker and on top), compared with a
// reference picture; the plot's own bytes are also compared with the software drawing.

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/asset/asset_plugin.hpp"
#include "engine/asset/assets.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/gl_window.hpp"
#include "engine/tests/support/reference_image.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/play/replay/analysis.hpp"
#include "client/play/scoreboard/graphs.hpp"
#include "client/play/scoreboard/tests/scoreboard_display.hpp"
#include "client/play/scoreboard/tests/scoreboard_fixture.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/tests/lit_labels.hpp"

namespace vornhall::play::scoreboard {
namespace {
namespace graphs_screenshot_test {

using namespace test;

/// A hero's series over 180 s: damage growing at `rate` a sample with a bend, healing at a
/// tenth of it, and health swinging; `gap` samples from 120 on without health.
replay::HeroSeries curve(std::uint16_t unit, std::string name, float rate, bool ally, bool own,
                         std::size_t gap = 0) {
    replay::HeroSeries hero;
    hero.unit = unit;
    hero.name = std::move(name);
    hero.ally = ally;
    hero.own = own;
    for (std::size_t n = 0; n <= 360; ++n) {
        const float x = static_cast<float>(n);
        hero.damage.push_back(rate * x + rate * 40.0f * std::sin(x / 30.0f) * (x / 360.0f));
        hero.healing.push_back(rate * 0.1f * x);
        const bool missing = n >= 120 && n < 120 + gap;
        hero.health.push_back(missing ? std::nullopt
                                      : std::optional(0.55f + 0.4f * std::cos(x / (20.0f + rate))));
    }
    return hero;
}

/// The scoreboard drawn under a display with an asset store for the plot's picture.
class GraphsDisplay : public ScoreboardDisplay {
protected:
    /// Opens the display as `name` and enters the world; false when the display is missing.
    bool open_graphs(const char* name) {
        open(name, [](ecs::App& app) {
            app.add_plugins(asset::AssetPlugin{.io_threads = 1});
            asset::init_asset<asset::Image>(app);
        });
        if (HasFatalFailure()) {
            return false;
        }
        s->enter_world();
        return true;
    }
};

class GraphsScreenshot : public GraphsDisplay {
protected:
    void SetUp() override {
        VORNHALL_REQUIRE_DISPLAY();
        if (!open_graphs("graphs")) {
            return;
        }
        ScoreboardApp& app = *s;
        app.seat(1, {hero(1, 0, "Ana"), hero(2, 0, "Tomas"), hero(3, 1, "Bo"), hero(4, 1, "Cyra")});
        protocol::MatchResult result = result_of(
            {totals(1, 160'000), totals(2, 52'000), totals(3, 131'000), totals(4, 98'000)}, 0);
        result.length = 5'400;
        app.send(final_score(result));
        replay::Analysis analysis;
        analysis.heroes = {
            curve(1, "Ana", 400.0f, true, true), curve(2, "Tomas", 150.0f, true, false, 40),
            curve(3, "Bo", 360.0f, false, false), curve(4, "Cyra", 260.0f, false, false)};
        analysis.length = 180.0;
        analysis.end = 180.0;
        app.world().insert_resource(std::move(analysis));
        app.frame();
        app.change<Shown>()->view = Shown::graphs;
    }

    std::expected<render::Image, std::string> draw() {
        for (int i = 0; i < 300; ++i) {
            s->frame();
        }
        return draw_now();
    }
};

TEST_F(GraphsScreenshot, TheDamageGraphOfATwoVersusTwoMatchesTheReference) {
    std::expected<render::Image, std::string> actual = draw();
    ASSERT_TRUE(actual.has_value()) << actual.error();
    EXPECT_TRUE(vornhall::test::matches_reference(
        *actual, "client/play/scoreboard/tests/data/graphs_damage.png", 8));
    EXPECT_TRUE(toolkit::test::lit_labels_stand_out(s->world(), *actual, 2))
        << "the Graphs tab and the chosen series' pick";

    const Fitted& fitted = s->res<Fitted>();
    ASSERT_TRUE(fitted.analysis.has_value());
    const asset::Image* plot =
        s->world().resource<asset::Assets<asset::Image>>().get(s->res<PlotImage>().image);
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(*plot->data,
              plot_canvas(fitted.analysis->heroes, fitted.analysis->length, graph_choice::damage));
}

/// The graphs of a match whose recording holds its 40 s of preparation before the gates, ends
/// 121 s in, and whose final score says 1:20 (2,400 ticks); Zed falls at 100 s of recording.
class FightGraphsScreenshot : public GraphsDisplay {
protected:
    void SetUp() override {
        VORNHALL_REQUIRE_DISPLAY();
        if (!open_graphs("fight graphs")) {
            return;
        }
        ScoreboardApp& app = *s;
        app.seat(1, {hero(1, 0, "Kel"), hero(2, 1, "Zed")});
        protocol::MatchResult result = result_of({totals(1, 840), totals(2, 300)}, 0);
        result.length = 2'400;
        app.send(final_score(result));
        replay::Analysis analysis;
        analysis.heroes = {curve(1, "Kel", 4.0f, true, true), curve(2, "Zed", 1.5f, false, false)};
        for (replay::HeroSeries& hero : analysis.heroes) {
            hero.damage.resize(243, hero.damage.back());
            hero.healing.resize(243, hero.healing.back());
            hero.health.resize(243, 0.8f);
        }
        // NOTE: as the analysis gives it: Zed's health is 0 from his death on.
        for (std::size_t n = 200; n < 243; ++n) {
            analysis.heroes[1].health[n] = 0.0f;
        }
        analysis.marks = {replay::Mark{"The gates open", 40.0, replay::MarkKind::GatesOpen},
                          replay::Mark{"Zed dies", 100.0, replay::MarkKind::Death}};
        analysis.length = 121.0;
        analysis.end = 121.0;
        app.world().insert_resource(std::move(analysis));
        app.world().resource<Graph>().choice = graph_choice::health;
        app.frame();
        app.change<Shown>()->view = Shown::graphs;
    }
};

TEST_F(FightGraphsScreenshot, TheTimeAxisRunsFromTheGatesForTheMatchLengthAndTheFallenLieAtZero) {
    for (int i = 0; i < 300; ++i) {
        s->frame();
    }
    std::expected<render::Image, std::string> actual = draw_now();
    ASSERT_TRUE(actual.has_value()) << actual.error();
    EXPECT_TRUE(vornhall::test::matches_reference(
        *actual, "client/play/scoreboard/tests/data/graphs_fight_health.png", 8));

    const Fitted& fitted = s->res<Fitted>();
    ASSERT_TRUE(fitted.analysis.has_value());
    EXPECT_DOUBLE_EQ(fitted.analysis->length, 80.0) << "the final score's match length";
    // NOTE: the samples of 40 s to 120 s.
    EXPECT_EQ(fitted.analysis->heroes[0].health.size(), 161u);
    for (const ui::Text& text : s->world().query<const ui::Text&, ecs::With<AxisEnd>>()) {
        EXPECT_EQ(text.value, "1:20");
    }
    std::vector<std::string> legend;
    for (auto [value, text] : s->world().query<const LegendValue&, const ui::Text&>()) {
        legend.push_back(text.value);
    }
    EXPECT_NE(std::ranges::find(legend, "0%"), legend.end()) << "Zed lies dead at the end";
}

}  // namespace graphs_screenshot_test
}  // namespace
}  // namespace vornhall::play::scoreboard
