// The scoreboard's table: value, length and title texts, the order and grouping of the rows,
// their bars, the "Add Friend" buttons and their slot, rebuilding on a friends-list change, a
// class the pack does not hold, and the graphs view.

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "client/play/replay/analysis.hpp"

#include "client/play/scoreboard/scoreboard_internal.hpp"
#include "client/play/scoreboard/tests/scoreboard_fixture.hpp"
#include "client/play/shared/class_color.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/contrast.hpp"
#include "client/toolkit/tests/toolkit_fixtures.hpp"

namespace vornhall::play::scoreboard {
namespace {
namespace table_test {

using namespace test;
using namespace std::string_literals;

TEST(TableTexts, AmountsRatesAndShares) {
    // `value` is the hero's own amount, `seconds` the divisor for the rate in brackets and `total`
    // the sum that the percentage is taken of.
    struct Case {
        std::uint64_t value;
        MeterKind kind;
        double seconds;
        std::uint64_t total;
        std::string_view text;
    };
    // Rates below 100 keep one decimal and larger ones drop it: 199 / 2 is 99.5, but 200 / 2 is
    // 100. From 10,000 on, rates shorten just as amounts do, so 1,000,000 in 10 s gives 100.0K. A
    // zero amount is a bare "0", whatever the total, so a total of zero never becomes a divisor.
    // Counts have neither rate nor share and are not shortened.
    const std::vector<Case> cases = {
        {9'999, MeterKind::Amount, 1000.0, 9'999, "9999 (10.0)  100.0%"},
        {10'000, MeterKind::Amount, 100.0, 40'000, "10.0K (100)  25.0%"},
        {1'000'000, MeterKind::Amount, 10.0, 3'000'000, "1.00M (100.0K)  33.3%"},
        {2'500'000, MeterKind::Amount, 1.0, 2'500'000, "2.50M (2.50M)  100.0%"},
        {199, MeterKind::Amount, 2.0, 199, "199 (99.5)  100.0%"},
        {200, MeterKind::Amount, 2.0, 400, "200 (100)  50.0%"},
        {0, MeterKind::Amount, 10.0, 50, "0"},
        {0, MeterKind::Amount, 10.0, 0, "0"},
        {12, MeterKind::Count, 10.0, 20, "12"},
        {123'456, MeterKind::Count, 10.0, 200'000, "123456"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(meter_value_text(c.value, c.kind, c.seconds, c.total), c.text) << c.value;
    }
    // The three forms on their own: plain digits up to 9999, one decimal with K from 10,000, two
    // decimals with M from a million.
    EXPECT_EQ(amount_text(9'999), "9999");
    EXPECT_EQ(amount_text(10'000), "10.0K");
    EXPECT_EQ(amount_text(1'000'000), "1.00M");
}

TEST(TableTexts, MatchLengthAndWatchers) {
    // Lengths are given in ticks, 30 to the second: 5430 / 30 = 181 s, which is 3:01. Part of a
    // second is dropped, so 29 ticks read 0:00, and minutes run on past the hour, so 108,000 ticks
    // read 60:00.
    EXPECT_EQ(length_text(5'430, {}), "Match length 3:01");
    const std::vector<std::string> watchers = {"A", "B"};
    EXPECT_EQ(length_text(5'430, watchers), "Match length 3:01 · Watched by A, B");
    EXPECT_EQ(length_text(29, {}), "Match length 0:00");
    EXPECT_EQ(length_text(108'000, {}), "Match length 60:00");
}

TEST(TableTexts, TitleSeenFromTheOwnTeam) {
    const ui::Color gold = ui::srgba(1.0f, 0.82f, 0.0f);
    // The first argument is the winning team, where none means a draw, and the second is the own
    // team. A draw reads the same with or without an own team.
    EXPECT_EQ(title_of(std::nullopt, 0), std::pair("Draw"s, ui::srgba(0.62f, 0.5f, 0.25f)));
    EXPECT_EQ(title_of(std::nullopt, std::nullopt).first, "Draw");
    // Without an own team there is no victory or defeat to speak of, so the winner is named by
    // number. Teams count from 0 in the data and from 1 on screen, so team 1 becomes "Team 2".
    EXPECT_EQ(title_of(1, std::nullopt), std::pair("Team 2 wins"s, gold));
    EXPECT_EQ(title_of(0, 0), std::pair("Victory!"s, gold));
    EXPECT_EQ(title_of(0, 1), std::pair("Defeat"s, ui::srgba(0.9f, 0.2f, 0.15f)));
}

/// "unit 5", "name Bo" or "none".
std::string described(const std::optional<FriendTarget>& target) {
    // Turning the target into a word lets one comparison check both whether there is a target and
    // which kind it is, and a failure then prints something readable.
    if (!target) {
        return "none";
    }
    if (const auto* unit = std::get_if<protocol::FriendUnit>(&*target)) {
        return fmt::format("unit {}", unit->unit);
    }
    return "name " + std::get<protocol::FriendName>(*target).name;
}

TEST(TableBars, LightClassColoursAreDarkenedUnderTheWhiteNames) {
    struct Case {
        const char* what;
        ui::Color bar;
        bool keeps_the_plain_gradient;
    };
    // The flag tells the two outcomes apart: light colours must be darkened until white text can
    // be read on them, while colours that are dark enough keep the plain gradient.
    const Case cases[] = {
        {"priest white", ::vornhall::play::class_color("priest"), false},
        {"rogue yellow", ::vornhall::play::class_color("rogue"), false},
        {"mage cyan", ::vornhall::play::class_color("mage"), false},
        {"death knight red", ::vornhall::play::class_color("death_knight"), true},
        {"shaman blue", ::vornhall::play::class_color("shaman"), true},
    };
    for (const Case& c : cases) {
        const BarStops stops = bar_stops(c.bar);
        // The limit sits a little under 4.5 to leave room for rounding. The top stop is the one
        // checked because it is the lighter end, where white text has the least contrast.
        EXPECT_GE(contrast_ratio(stops.top, ui::white), 4.49f) << c.what;
        // The gradient's factors apply to linear light, so all three colours are converted before
        // they are compared; the same ratios would not hold between sRGB values.
        const glm::vec4 bar = ui::to_linear(c.bar);
        const glm::vec4 top = ui::to_linear(stops.top);
        const glm::vec4 bottom = ui::to_linear(stops.bottom);
        if (c.keeps_the_plain_gradient) {
            // The plain gradient starts at 0.95 of the class colour. A darkened one must fall
            // below 0.9, far enough from 0.95 not to be mistaken for it.
            EXPECT_NEAR(top.r, bar.r * 0.95f, 1e-4f) << c.what;
            EXPECT_NEAR(top.g, bar.g * 0.95f, 1e-4f) << c.what;
        } else {
            EXPECT_LT(top.g, bar.g * 0.9f) << c.what;
        }
        // The bottom stays the darker end, in the same hue.
        EXPECT_NEAR(bottom.g, top.g * 0.55f / 0.95f, 1e-4f) << c.what;
        // Top and bottom are 0.95 and 0.55 of one colour, darkened or not, so the bottom is about
        // 0.58 of the top in each channel. Darkening just one end would break this ratio.
        EXPECT_NEAR(bottom.b, top.b * 0.55f / 0.95f, 1e-4f) << c.what;
        EXPECT_EQ(stops.top.a, 1.0f) << c.what;
    }
}

TEST(TableTexts, WhoGetsAnAddFriendButton) {
    ScoreRoster roster;
    // Each hero but the last fails exactly one condition: Me is the player, Pal is already a
    // friend, Bot is a bot and Odd has no class. Bo passes them all. The numbers 1 to 5 after the
    // class are the units that the calls below ask for.
    roster.heroes = {
        RosterHero{"Me", true, 0, 1, false, 0}, RosterHero{"Pal", true, 1, 2, false, 0},
        RosterHero{"Bot", true, 2, 3, true, 1}, RosterHero{"Odd", false, 0, 4, false, 1},
        RosterHero{"Bo", true, 3, 5, false, 1}};
    roster.own = 1;
    const std::vector<std::string> friends = {"Pal"};
    EXPECT_EQ(described(friend_target(1, roster, false, friends)), "none") << "the own row";
    EXPECT_EQ(described(friend_target(2, roster, false, friends)), "none") << "a friend";
    EXPECT_EQ(described(friend_target(3, roster, false, friends)), "none") << "a bot";
    EXPECT_EQ(described(friend_target(4, roster, false, friends)), "none") << "no class";
    EXPECT_EQ(described(friend_target(9, roster, false, friends)), "none") << "no roster entry";
    // The same hero is asked for twice and only the third argument changes: a live match names the
    // player by unit, a kept one by name.
    EXPECT_EQ(described(friend_target(5, roster, false, friends)), "unit 5") << "live: by unit";
    EXPECT_EQ(described(friend_target(5, roster, true, friends)), "name Bo") << "kept: by name";
    const std::vector<std::string> other_case = {"bo"};
    // "bo" in the friends list does not count as "Bo", so the button is still offered.
    EXPECT_TRUE(friend_target(5, roster, false, other_case).has_value()) << "names match exactly";
}

// --- The table in the app ---

/// What a child of the body shows: "# {heading}" for a heading; for a row its name, rating
/// and value texts joined by " | ", then "[Add Friend]", "[ ]" for the empty slot or nothing,
/// and "*" for the own row.
std::vector<std::string> table_lines(ScoreboardApp& s) {
    ecs::World& world = s.world();
    std::vector<std::string> lines;
    // A body without a Children component has no rows yet, which reads as an empty table and not
    // as a failure.
    const ecs::Children* body = world.get<ecs::Children>(s.first<ScoreboardRows>());
    if (body == nullptr) {
        return lines;
    }
    const auto texts_under = [&world](ecs::Entity root) {
        std::vector<std::string> texts;
        // A depth-first walk with its own stack. It collects each entity's text before those of
        // its children, so the texts come out in the order in which the tree lists them.
        std::vector<ecs::Entity> stack = {root};
        while (!stack.empty()) {
            const ecs::Entity at = stack.back();
            stack.pop_back();
            if (const ui::Text* text = world.get<ui::Text>(at)) {
                texts.push_back(text->value);
            }
            if (const ecs::Children* children = world.get<ecs::Children>(at)) {
                // Children are pushed last to first because the stack hands back the newest one
                // first; pushed in plain order, a row would read value before name.
                for (auto it = children->list.rbegin(); it != children->list.rend(); ++it) {
                    stack.push_back(*it);
                }
            }
        }
        return texts;
    };
    for (ecs::Entity child : *body) {
        // The graphs panel has to be recognised by its component before the child counts below are
        // used, since those tell only headings and rows apart.
        if (world.get<GraphsPanel>(child) != nullptr) {
            lines.push_back("graphs");
            continue;
        }
        const ecs::Children* parts = world.get<ecs::Children>(child);
        // A heading has two children and a row three or four, so the count alone decides. If the
        // layout of either gains or loses a child, this helper must change with it.
        if (parts->size() == 2) {
            lines.push_back("# " + texts_under(child).front());
            continue;
        }
        // The third child holds the row's texts. A hero without a rating has one text fewer, so
        // the joined line gets shorter and no gap is left.
        std::vector<std::string> texts = texts_under((*parts)[2]);
        std::string line = fmt::format("{}", fmt::join(texts, " | "));
        // The fourth child is the friend slot, and it exists only when the table has a friend
        // column. It is a UiButton where a request can be made and a blank spacer elsewhere, which
        // keeps the columns aligned.
        if (parts->size() == 4) {
            const ecs::Entity slot = (*parts)[3];
            line += world.get<UiButton>(slot) != nullptr ? " [Add Friend]" : " [ ]";
        }
        // The own row is told by its visible border; on other rows the border colour is fully
        // transparent.
        if (world.get<ui::BorderColor>(child)->top.a > 0.0f) {
            line += " *";
        }
        lines.push_back(line);
    }
    return lines;
}

class TableApp : public ::testing::Test {
protected:
    // Each test starts in the world but without a seat or a result, so it must call seat() before
    // it sends the final score.
    TableApp() { s.enter_world(); }

    std::string title() { return s.world().get<ui::Text>(s.first<ScoreboardTitle>())->value; }
    std::string length() { return s.world().get<ui::Text>(s.first<ScoreboardLength>())->value; }

    /// The bar widths (percent) in row order.
    std::vector<float> bar_shares() {
        // A query promises no order that matches the screen, so each share is kept with its row
        // number and the pairs are sorted by row. A share is a fraction of the longest bar, 1.0
        // being full width.
        std::vector<std::pair<std::size_t, float>> bars;
        for (auto [entity, fill] : s.world().query<ecs::Entity, const BarFill&>()) {
            bars.emplace_back(fill.row, fill.share);
        }
        std::sort(bars.begin(), bars.end());
        std::vector<float> shares;
        for (const auto& [row, share] : bars) {
            shares.push_back(share);
        }
        return shares;
    }

    ScoreboardApp s;
};

TEST_F(TableApp, RowsAreOrderedByValueThenUnitAndGroupedByTeam) {
    // Classes 0 to 3 of the built-in pack; the own hero is Ana (unit 3), team 1.
    s.seat(3, {hero(1, 0, "Bo", 0), hero(2, 0, "Cy", 1), hero(3, 1, "Ana", 2), hero(4, 1, "Dee", 3),
               hero(5, 1, "Eve", 1, true)});
    // The amounts add up to 3300, so Ana's 500 is 15.2%. Units 1, 3 and 4 all have 500: within a
    // team the lower unit goes first, which puts Ana before Dee. Unit 7 has totals but no roster
    // entry, so it appears as "Unit 7" among the enemies, without a button.
    protocol::MatchResult result = result_of({totals(1, 500), totals(2, 900), totals(3, 500),
                                              totals(4, 500), totals(5, 100), totals(7, 800)},
                                             1);
    // Just one hero has a rating entry, so just her row shows a rating, and it is the one from
    // before the match, 1500 and not 1512.
    result.ratings = {protocol::RatingChange{3, 1500, 1512}};
    result.spectators = {"A", "B"};
    result.length = 5'430;
    s.send(final_score(result));
    s.frame();
    EXPECT_EQ(title(), "Victory!");
    EXPECT_EQ(length(), "Match length 3:01 · Watched by A, B");
    // The own team leads although its index is 1, and ranks start again at 1 in each group. The
    // rate divides by 181 s, so Cy's 900 gives 5.0.
    EXPECT_EQ(table_lines(s), (std::vector<std::string>{
                                  "# Your team",
                                  "1. Ana | 1500 | 500 (2.8)  15.2% [ ] *",
                                  "2. Dee | 500 (2.8)  15.2% [Add Friend]",
                                  "3. Eve | 100 (0.6)  3.0% [ ]",
                                  "# Enemy team",
                                  "1. Cy | 900 (5.0)  27.3% [Add Friend]",
                                  "2. Unit 7 | 800 (4.4)  24.2% [ ]",
                                  "3. Bo | 500 (2.8)  15.2% [Add Friend]",
                              }));
    // Rows are numbered across the whole table in the grouped order for the reveal.
    const std::vector<float> shares = bar_shares();
    // Headings have no bar, so there are six. Row 0 is Ana with 500 of the highest 900, and row 3
    // is Cy, the first enemy, whose 900 sets the full width.
    ASSERT_EQ(shares.size(), 6u);
    EXPECT_FLOAT_EQ(shares[0], 500.0f / 900.0f);
    EXPECT_FLOAT_EQ(shares[3], 1.0f);
}

TEST_F(TableApp, RowPortraitsAreRegisteredForSharpeningReadyOrLate) {
    content::visuals::Visuals visuals;
    visuals.classes[0].portrait = "portraits/zero.blp";
    visuals.classes[1].portrait = "portraits/one.blp";
    s.world().insert_resource(std::move(visuals));
    auto loader = std::make_shared<toolkit::test::TableIcons>();
    // Only the first portrait is ready when the rows are built. The second has a path but no image
    // yet, so its row has to pick it up later.
    loader->ready("portraits/zero.blp", 5);
    s.world().insert_resource(IconSource{loader});
    s.world().init_resource<SharpImages>();
    s.seat(1, {hero(1, 0, "Bo", 0), hero(2, 1, "Cy", 1)});
    s.send(final_score(result_of({totals(1, 500), totals(2, 900)}, 0)));
    s.frame();
    const render::Handle<render::Image> ready{5, 0};
    const render::Handle<render::Image> late{6, 0};
    EXPECT_TRUE(s.res<SharpImages>().sources.contains(ready)) << "a portrait ready at once";
    // Checked before the second image arrives; without it, the last expectation could pass for a
    // handle that was registered from the start.
    EXPECT_FALSE(s.res<SharpImages>().sources.contains(late));

    // No new result is sent here, so the portrait has to be registered by a later frame and not by
    // building the rows again.
    loader->ready("portraits/one.blp", 6);
    s.frame();
    EXPECT_TRUE(s.res<SharpImages>().sources.contains(late)) << "a portrait that came later";
}

TEST_F(TableApp, AWatchedMatchHasNumberedTeamsAndNoOwnRow) {
    // With no seat there is no own team to put first or to name, so the groups keep their numbers,
    // and both heroes are offered as friends because neither row is the viewer's own.
    s.seat(std::nullopt, {hero(1, 0, "Bo", 0), hero(2, 1, "Cy", 1)});
    s.send(final_score(result_of({totals(1, 5, 40), totals(2, 9, 30)}, 1)));
    s.frame();
    EXPECT_EQ(title(), "Team 2 wins");
    // View 1 shows the second amount given to totals(), 40 and 30, so the share is 40 of 70, or
    // 57.1%.
    s.change<Shown>()->view = 1;
    s.frame();
    EXPECT_EQ(table_lines(s),
              (std::vector<std::string>{"# Team 1", "1. Bo | 40 (0.2)  57.1% [Add Friend]",
                                        "# Team 2", "1. Cy | 30 (0.2)  42.9% [Add Friend]"}));
}

TEST_F(TableApp, CountsArePlainAndAllZeroBarsAreEmpty) {
    s.seat(1, {hero(1, 0, "Ana", 0, true), hero(2, 1, "Bo", 1, true)});
    s.send(
        final_score(result_of({totals(1, 0, 0, 0, 0, 2), totals(2, 0, 0, 0, 0, 0)}, std::nullopt)));
    s.frame();
    EXPECT_EQ(title(), "Draw");
    EXPECT_EQ(table_lines(s), (std::vector<std::string>{"# Your team", "1. Ana | 0 *",
                                                        "# Enemy team", "1. Bo | 0"}))
        << "bots only: no friend column at all";
    // With every value at zero the longest bar is zero too, and the shares must come out as 0
    // instead of the result of 0 / 0.
    EXPECT_EQ(bar_shares(), (std::vector<float>{0.0f, 0.0f}));
    // View 4 is a count, so the 2 stands alone, with no rate or percentage after it.
    s.change<Shown>()->view = 4;
    s.frame();
    EXPECT_EQ(table_lines(s), (std::vector<std::string>{"# Your team", "1. Ana | 2 *",
                                                        "# Enemy team", "1. Bo | 0"}));
}

TEST_F(TableApp, AShortMatchDividesByOneSecond) {
    s.seat(1, {hero(1, 0, "Ana", 0)});
    protocol::MatchResult result = result_of({totals(1, 250)}, 0);
    // Twelve ticks are 0.4 s, which would turn 250 into a rate of 625. The divisor is never less
    // than one second, so the rate equals the amount.
    result.length = 12;
    s.send(final_score(result));
    s.frame();
    EXPECT_EQ(table_lines(s),
              (std::vector<std::string>{"# Your team", "1. Ana | 250 (250)  100.0% *"}));
}

TEST_F(TableApp, AFriendsListChangeRebuildsTheTable) {
    s.seat(1, {hero(1, 0, "Ana", 0), hero(2, 1, "Bo", 1)});
    s.send(final_score(result_of({totals(1, 5), totals(2, 9)}, 0)));
    s.frame();
    EXPECT_EQ(table_lines(s).back(), "1. Bo | 9 (0.1)  64.3% [Add Friend]");
    EXPECT_EQ(table_lines(s)[1], "1. Ana | 5 (0.0)  35.7% [ ] *");
    // Bo was the only hero who could be asked. Once he is a friend no row needs a button, so the
    // whole column goes, including the blank slot in Ana's row.
    s.befriend({"Bo"});
    s.frame();
    EXPECT_EQ(table_lines(s), (std::vector<std::string>{"# Your team", "1. Ana | 5 (0.0)  35.7% *",
                                                        "# Enemy team", "1. Bo | 9 (0.1)  64.3%"}));
    // One more frame lets the rebuild settle before the count starts. A rebuild replaces the
    // body's children, so no writes to Children means that the rows were left alone.
    s.frame();
    const ecs::FrameWrites writes = ecs::count_frame_writes(s.app(), 3);
    EXPECT_EQ(writes.by_type.count("Children"), 0u) << "the same friends: not rebuilt";
}

TEST_F(TableApp, AClassPastThePackIsUnknownWithOneWarningPerRoster) {
    // The capture has to exist before the result is sent, because the warning is logged when the
    // roster's class is first looked up.
    ecs::LogCapture log;
    s.seat(1, {hero(1, 0, "Ana", 0), hero(2, 1, "Zed", 250)});
    s.send(final_score(result_of({totals(1, 5), totals(2, 9)}, 0)));
    s.frame();
    EXPECT_EQ(table_lines(s).back(), "1. Zed | 9 (0.1)  64.3%") << "no class: no button";
    // Two changes of view build the rows twice more from the same roster; a warning tied to
    // building rows would be counted three times.
    s.change<Shown>()->view = 2;
    s.frame();
    s.change<Shown>()->view = 0;
    s.frame();
    EXPECT_EQ(log.count("names a class the content does not have"), 1);
    // Ana is row 0 as the own team comes first, so row 1 is Zed. If no such bar exists, the null
    // entity makes the assertion on the gradient stop the test before it is read.
    const ecs::Entity bar = [&] {
        for (auto [entity, fill] : s.world().query<ecs::Entity, const BarFill&>()) {
            if (fill.row == 1) {
                return entity;
            }
        }
        return ecs::Entity::null();
    }();
    const ui::BackgroundGradient* gradient = s.world().get<ui::BackgroundGradient>(bar);
    ASSERT_NE(gradient, nullptr);
    const ui::Color top = gradient->gradients[0].stops[0].color;
    // The expected colour goes through bar_stops as well, since what is drawn is the gradient made
    // from the grey and not the grey itself.
    const ui::Color grey_top = bar_stops(ui::srgba(0.5f, 0.5f, 0.5f, 1.0f)).top;
    EXPECT_NEAR(top.r, grey_top.r, 1e-4f) << "the grey of no class";
    EXPECT_NEAR(top.g, grey_top.g, 1e-4f) << "the grey of no class";
}

TEST_F(TableApp, TheGraphsViewReplacesTheRowsAndBackRebuildsThemWhereTheRevealStands) {
    s.world().insert_resource(replay::Analysis{});
    s.seat(1, {hero(1, 0, "Ana", 0), hero(2, 1, "Bo", 1)});
    s.send(final_score(result_of({totals(1, 5), totals(2, 9)}, 0)));
    s.frame();
    s.change<Shown>()->view = Shown::graphs;
    s.frame();
    EXPECT_EQ(table_lines(s), std::vector<std::string>{"graphs"});
    EXPECT_EQ(title(), "Victory!");
    // The reveal's clock keeps running while the graphs are up and no bar exists to show it.
    s.run_for(2.0f);
    s.change<Shown>()->view = 0;
    s.frame();
    const float elapsed = s.res<Reveal>().elapsed;
    for (auto [fill, node] : s.world().query<const BarFill&, const ui::Node&>()) {
        // The rebuilt bars must stand where the clock says: share times 100 times the growth at
        // this moment for this row. Bars that started again from nothing would fail here, and the
        // check below rules out that both sides are merely zero.
        EXPECT_FLOAT_EQ(node.width.value, fill.share * 100.0f * bar_growth(elapsed, fill.row));
        EXPECT_GT(node.width.value, 0.0f);
    }
}

}  // namespace table_test
}  // namespace
}  // namespace vornhall::play::scoreboard
