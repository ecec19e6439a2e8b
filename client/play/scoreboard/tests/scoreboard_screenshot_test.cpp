// The scoreboard drawn for real under a display, as a player sees it after a rated 3v3 won by
// their team: the result banner 0.3 s into the reveal, and the window once the bars have grown
// and the rating has counted, each compared with a reference picture. No art is streamed, so
// the frame, the tabs and the close button take the toolkit's plain looks and the portraits
// are black squares; the class colours come from a small stand-in table. A toast that arrives
// while the window shows hangs in the band above it.

#include <memory>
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

#include "client/play/scoreboard/tests/scoreboard_display.hpp"
#include "client/play/scoreboard/tests/scoreboard_fixture.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/tests/lit_labels.hpp"
#include "client/toolkit/toast.hpp"

namespace vornhall::play::scoreboard {
namespace {
namespace scoreboard_screenshot_test {

using namespace test;

class ScoreboardScreenshot : public ScoreboardDisplay {
protected:
    void SetUp() override {
        VORNHALL_REQUIRE_DISPLAY();
        open("scoreboard", [this](ecs::App& app) {
            app.add_plugins(ToastPlugin{});
            if (in_program_art) {
                app.world().init_resource<render::RenderWorld>();
                auto icons = std::make_shared<toolkit::test::TableIcons>();
                (void)toolkit::test::add_stand_in_art(app.world(), *icons,
                                                      toolkit::test::development_carved_art());
                app.world().insert_resource(IconSource{icons});
            }
        });
        if (HasFatalFailure()) {
            return;
        }
        ScoreboardApp& app = *s;
        app.enter_world();
        const content::Pack& pack = *app.pack;
        const auto class_of = [&pack](std::string_view key) {
            for (std::size_t i = 0; i < pack.classes.size(); ++i) {
                if (pack.classes[i].id == key) {
                    return static_cast<std::uint8_t>(i);
                }
            }
            return std::uint8_t{0};
        };
        app.seat(
            1,
            {hero(1, 0, "Ana", class_of("warrior")), hero(2, 0, "Tomas", class_of("priest")),
             hero(3, 0, "Kestrel", class_of("mage")), hero(4, 1, "Bo", class_of("rogue")),
             hero(5, 1, "Cyra", class_of("paladin")), hero(6, 1, "Dunmore", class_of("hunter"))});
        app.befriend({"Tomas"});
        protocol::MatchResult result =
            result_of({totals(1, 184'200), totals(2, 41'500), totals(3, 233'900),
                       totals(4, 152'000), totals(5, 9'800), totals(6, 120'700)},
                      0);
        result.length = 5'430;
        result.spectators = {"Ivo", "Mara"};
        result.ratings = {
            protocol::RatingChange{1, 1500, 1512}, protocol::RatingChange{2, 1620, 1631},
            protocol::RatingChange{3, 1488, 1500}, protocol::RatingChange{4, 1533, 1521},
            protocol::RatingChange{5, 1471, 1460}, protocol::RatingChange{6, 1502, 1490}};
        app.send(final_score(result));
    }

    /// The carved buttons wear the art the program shows rather than their plain look.
    bool in_program_art = false;

    /// Runs frames of 16 ms until the reveal is `seconds` in, and draws the last one.
    std::expected<render::Image, std::string> draw_at(float seconds) {
        ScoreboardApp& app = *s;
        app.frame();
        while (app.res<Reveal>().elapsed < seconds) {
            app.frame();
        }
        return draw_now();
    }
};

TEST_F(ScoreboardScreenshot, TheBannerAtThreeTenthsOfASecondMatchesTheReference) {
    std::expected<render::Image, std::string> actual = draw_at(0.3f);
    ASSERT_TRUE(actual.has_value()) << actual.error();
    EXPECT_TRUE(vornhall::test::matches_reference(
        *actual, "client/play/scoreboard/tests/data/result_banner.png", 8));
}

TEST_F(ScoreboardScreenshot, TheRevealedRatedThreeVersusThreeMatchesTheReference) {
    std::expected<render::Image, std::string> actual = draw_at(4.0f);
    ASSERT_TRUE(actual.has_value()) << actual.error();
    EXPECT_TRUE(vornhall::test::matches_reference(
        *actual, "client/play/scoreboard/tests/data/scoreboard_3v3.png", 8));
    EXPECT_TRUE(toolkit::test::lit_labels_stand_out(s->world(), *actual, 1))
        << "the shown meter's tab, \"Damage Done\"";
}

class ScoreboardInProgramArt : public ScoreboardScreenshot {
public:
    ScoreboardInProgramArt() { in_program_art = true; }
};

TEST_F(ScoreboardInProgramArt, TheShownMetersTabStandsOutFromItsLight) {
    std::expected<render::Image, std::string> actual = draw_at(4.0f);
    ASSERT_TRUE(actual.has_value()) << actual.error();
    ASSERT_GT(toolkit::test::lights_in_art(s->world()), 0u) << "the lights wear the art";
    EXPECT_TRUE(toolkit::test::lit_labels_stand_out(s->world(), *actual, 1))
        << "the shown meter's tab, \"Damage Done\"";
}

TEST_F(ScoreboardScreenshot, ASavedVideoToastStandsClearOfTheTitle) {
    ASSERT_TRUE(draw_at(4.0f).has_value());
    s->world().write_message(
        Toast{"Saved /home/ana/Videos/zizor-3v3.mp4 (9.1 MB)", 6.0f, ToastKind::Good});
    std::expected<render::Image, std::string> actual = draw_at(4.6f);
    ASSERT_TRUE(actual.has_value()) << actual.error();
    EXPECT_TRUE(vornhall::test::matches_reference(
        *actual, "client/play/scoreboard/tests/data/scoreboard_saved_toast.png", 8));
}

}  // namespace scoreboard_screenshot_test
}  // namespace
}  // namespace vornhall::play::scoreboard
