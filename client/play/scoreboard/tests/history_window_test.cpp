// The Recent Matches window: opening, closing, toggling, dismissing and leaving the world; the
// sign-in and empty messages; each row's texts, colours and chips; alternating rows; the
// "Scoreboard" button; and rows rebuilt only while portraits are on their way.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/menu/menu.hpp"
#include "client/play/scoreboard/history.hpp"
#include "client/play/scoreboard/history_internal.hpp"
#include "client/play/scoreboard/tests/history_fixture.hpp"
#include "client/play/scoreboard/tests/scoreboard_fixture.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/tests/toolkit_fixtures.hpp"
#include "client/toolkit/window.hpp"
#include "session/recorder.hpp"

namespace vornhall::play::scoreboard {
namespace {
namespace history_window_test {

using namespace test;

// Drives the history window without drawing it and checks the entities, texts and resources it
// leaves behind. A test usually writes a history file, signs in, runs history::open as a system
// and steps a frame, after which the rows can be read from the entity tree. Opening is what loads
// the file, so the file and the account must be in place before it. Clicks and dismissals are
// triggered on the entities themselves, and the fixed time below makes the ages exact. The plain
// text helpers are also checked directly, without an app.
constexpr std::uint64_t window_now_seconds = 1'767'225'600;

// Returns a copy, and an empty list for an entity without children, so callers need no null check
// and hold nothing that a later frame could change.
std::vector<ecs::Entity> children_of(ecs::World& world, ecs::Entity entity) {
    const ecs::Children* children = world.get<ecs::Children>(entity);
    return children != nullptr ? children->list : std::vector<ecs::Entity>{};
}

/// Every text below `entity`, depth first in spawn order.
std::vector<std::string> texts_under(ecs::World& world, ecs::Entity entity) {
    std::vector<std::string> texts;
    // The entity's own text goes in before those of its children, so the expected lists below read
    // in the order the row is built: header, chips, statistics.
    if (const ui::Text* text = world.get<ui::Text>(entity)) {
        texts.push_back(text->value);
    }
    for (ecs::Entity child : children_of(world, entity)) {
        std::vector<std::string> more = texts_under(world, child);
        texts.insert(texts.end(), more.begin(), more.end());
    }
    return texts;
}

class HistoryWindowTest : public ::testing::Test {
protected:
    // The clock and the dialog resource go in before the world is entered, so they are there by
    // the time a test runs a history system.
    HistoryWindowTest() {
        s.world().insert_resource(HistoryClock{[] {
            return std::chrono::system_clock::time_point(std::chrono::seconds(window_now_seconds));
        }});
        s.world().insert_resource(menu::WorldDialog{});
        s.enter_world();
    }

    // Runs one of the history functions at once as a system; the tests still step a frame before
    // looking at the entities.
    template <class F>
    void run(F action) {
        (void)s.world().run_system(s.world().register_system_cached(action));
    }
    // Counts the panels instead of taking the first, so a second panel left by opening twice would
    // be noticed.
    int panels() {
        int count = 0;
        for (ecs::Entity entity : s.world().query<ecs::Entity, ecs::With<HistoryPanel>>()) {
            (void)entity;
            ++count;
        }
        return count;
    }
    std::vector<ecs::Entity> rows() { return children_of(s.world(), s.first<HistoryRows>()); }
    menu::WorldDialog& dialog() { return s.res<menu::WorldDialog>(); }
    /// Signs "a@x" in with these matches already in its file.
    void sign_in_with(std::vector<MatchRecord> matches) {
        // The same key names the file and stands inside it as the account, and it is also the
        // account signed in. The window is not opened here; the caller does that afterwards.
        folder.put_history("a@x", write_kept_history(Kept{"a@x", std::move(matches)}));
        s.world().insert_resource(signed_in("a@x"));
    }

    /// Gives the warrior the portrait "portraits/warrior.blp", loaded by the loader returned
    /// (nothing ready yet).
    std::shared_ptr<toolkit::test::TableIcons> give_warriors_a_portrait() {
        content::visuals::Visuals visuals;
        visuals.classes[s.pack->class_ids.at("warrior")].portrait = "portraits/warrior.blp";
        s.world().insert_resource(std::move(visuals));
        // The loader is shared with the app, so a test can change its answers later and the app
        // sees them on a following frame.
        auto loader = std::make_shared<toolkit::test::TableIcons>();
        s.world().insert_resource(IconSource{loader});
        return loader;
    }

    // Declared before the app so that the folder exists first and is removed last.
    ConfigFolder folder;
    ScoreboardApp s;
};

TEST_F(HistoryWindowTest, OpensClosesTogglesAndGoesWithTheWorld) {
    run(history::open);
    s.frame();
    EXPECT_EQ(panels(), 1);
    EXPECT_EQ(dialog().close_request, 1);
    EXPECT_EQ(texts_under(s.world(), s.first<HistoryRows>()),
              std::vector<std::string>{"Sign in to keep a history of your matches."});
    // With nobody signed in, opening leaves the history at its default value.
    EXPECT_EQ(s.res<History>(), History{});

    // Reset so that the next value can only come from the second open: opening a window that is
    // already open asks the dialog to close again but adds no panel.
    dialog().close_request = 0;
    run(history::open);
    s.frame();
    EXPECT_EQ(panels(), 1);
    EXPECT_EQ(dialog().close_request, 1);

    run(history::close);
    s.frame();
    EXPECT_EQ(panels(), 0);

    dialog().close_request = 0;
    // Two toggles before a frame cancel out, because the second one already sees the state set by
    // the first, not the entities on screen.
    run(history::toggle);
    run(history::toggle);
    s.frame();
    EXPECT_EQ(panels(), 0);
    run(history::toggle);
    s.frame();
    EXPECT_EQ(panels(), 1);
    // Closing by toggle must leave the dialog alone, so the count has to stay at the zero set
    // here.
    dialog().close_request = 0;
    run(history::toggle);
    s.frame();
    EXPECT_EQ(panels(), 0);
    EXPECT_EQ(dialog().close_request, 0);

    run(history::open);
    s.frame();
    ecs::Entity close = ecs::Entity::null();
    // The button is picked by its name, since the close component alone does not say which window
    // it belongs to. Each entity with CloseX is expected to have a name here.
    for (auto [button, x] : s.world().query<ecs::Entity, const CloseX&>()) {
        if (s.world().get<ecs::Name>(button)->value == "close match history") {
            close = button;
        }
    }
    ASSERT_NE(close, ecs::Entity::null());
    s.world().trigger_target(Clicked{}, close);
    s.frame();
    EXPECT_EQ(panels(), 0);

    run(history::open);
    s.frame();
    s.world().trigger_target(Dismiss{}, s.first<HistoryPanel>());
    s.frame();
    EXPECT_EQ(panels(), 0);

    run(history::open);
    s.frame();
    // Leaving the world must clear the open flag as well as the panel; otherwise entering again
    // would bring the window back without being asked.
    s.go(AppState::Lobby);
    EXPECT_EQ(panels(), 0);
    EXPECT_FALSE(s.res<HistoryWindow>().is_open);
    s.enter_world();
    s.frame();
    EXPECT_EQ(panels(), 0);
}

TEST_F(HistoryWindowTest, SaysWhenThereIsNoListOrNothingInIt) {
    // Signed in but without a history file: the window opens with an empty list, which has a
    // message of its own.
    s.world().insert_resource(signed_in("a@x"));
    run(history::open);
    s.frame();
    EXPECT_EQ(texts_under(s.world(), s.first<HistoryRows>()),
              std::vector<std::string>{"No matches yet. Your next one will show here."});
    // NOTE: another account signed in without opening the window again: the list is not its.
    s.world().insert_resource(signed_in("b@x"));
    // The list was empty already, so its content stays the same. Only the account differs from the
    // step above, which shows that the message depends on whose list it is and not just on its
    // being empty.
    s.change<History>()->matches.clear();
    s.frame();
    EXPECT_EQ(texts_under(s.world(), s.first<HistoryRows>()),
              std::vector<std::string>{"Sign in to keep a history of your matches."});
}

TEST_F(HistoryWindowTest, RowsShowResultKindBracketLengthAgeRatingHeroesAndStatistics) {
    HeroRecord own = kept_hero("Ana", std::string("warrior"), 0, 9'999, 0, true);
    own.rating = std::pair<std::uint16_t, std::uint16_t>{1500, 1512};
    own.killing_blows = 1;
    HeroRecord tomas = kept_hero("Tomas", std::string("priest"), 0, 0, 1'234'567);
    tomas.killing_blows = 3;
    HeroRecord bo = kept_hero("Bo", std::string("rogue"), 1, 123'456);
    bo.killing_blows = 3;
    // Kes has no class, so he is missing from the chips and from the bracket: team 0 holds three
    // heroes, but the row says 2v1. An age of 59 s is still "just now".
    MatchRecord won = kept_match(window_now_seconds - 59, std::uint8_t{0},
                                 {own, tomas, kept_hero("Kes", std::nullopt, 0, 5), bo});
    won.rated = true;
    // 7'380 / 30 = 246 s, shown as 4:06.
    won.length = 7'380;
    MatchRecord drawn = kept_match(window_now_seconds - 3'600, std::nullopt,
                                   {kept_hero("Ana", std::string("warrior"), 0, 0, 0, true)});
    // Practice wins over rated in the label. No rating text appears either, because the own hero
    // carries no rating.
    drawn.practice = true;
    drawn.rated = true;
    // One short of a full second, so the length rounds down to 0:00.
    drawn.length = 29;
    // The last match ends 100 s after the window's now, as a clock set back could cause. Its age
    // must read "just now" and not wrap round to a huge unsigned number. It has no heroes, hence
    // 0v0 and no chips.
    sign_in_with({won, drawn, kept_match(window_now_seconds + 100, std::uint8_t{1})});
    run(history::open);
    s.frame();

    const std::vector<ecs::Entity> shown = rows();
    ASSERT_EQ(shown.size(), 3u);
    // Amounts are rounded (123'456 to 123.5K, 1'234'567 to 1.23M). Killing blows run from most to
    // least, and equal counts keep the record's order, so Tomas stands before Bo with 3 each.
    EXPECT_EQ(texts_under(s.world(), shown[0]),
              (std::vector<std::string>{
                  "Victory", "Rated 2v1 · 4:06 · just now", "1512 (+12)", "Scoreboard", "Ana",
                  "Tomas", "vs", "Bo",
                  "Top damage Bo 123.5K · Top healing Tomas 1.23M · Killing blows Tomas 3, "
                  "Bo 3, Ana 1"}));
    // "vs" is left out when one side has no chips, and the statistics line when there is nothing
    // to count.
    EXPECT_EQ(texts_under(s.world(), shown[1]),
              (std::vector<std::string>{"Draw", "Practice 1v0 · 0:00 · 1 hr ago", "Scoreboard",
                                        "Ana"}));
    EXPECT_EQ(texts_under(s.world(), shown[2]),
              (std::vector<std::string>{"Defeat", "Unrated 0v0 · 3:00 · just now",
                                        "Scoreboard"}));

    // Relies on the row's layout: its first child is the header, and the header's first child is
    // the result text. Moving either one breaks this lookup.
    const auto result_color = [&](std::size_t row) {
        const ecs::Entity header = children_of(s.world(), shown[row]).at(0);
        return s.world().get<ui::TextColor>(children_of(s.world(), header).at(0))->color;
    };
    EXPECT_EQ(result_color(0), ui::srgba(1.0f, 0.82f, 0.0f, 1.0f));
    EXPECT_EQ(result_color(1), ui::srgba(0.62f, 0.5f, 0.25f, 1.0f));
    EXPECT_EQ(result_color(2), ui::srgba(0.9f, 0.2f, 0.15f, 1.0f));
    // The shading goes by position: the row at index 1 gets a faint white, those at 0 and 2 stay
    // clear.
    EXPECT_EQ(s.world().get<ui::BackgroundColor>(shown[0])->color, ui::transparent);
    EXPECT_EQ(s.world().get<ui::BackgroundColor>(shown[1])->color,
              ui::srgba(1.0f, 1.0f, 1.0f, 0.012f));
    EXPECT_EQ(s.world().get<ui::BackgroundColor>(shown[2])->color, ui::transparent);
}

TEST(HistoryTexts, AgesLengthsRatingsAndAmounts) {
    // Pairs on both sides of each step, since ages are cut down and never rounded up: 172'799 s is
    // one second short of two days and still reads "1 day ago".
    const struct {
        std::uint64_t age;
        std::string_view text;
    } ages[] = {{0, "just now"},         {59, "just now"},        {60, "1 min ago"},
                {3'599, "59 min ago"},   {3'600, "1 hr ago"},     {86'399, "23 hr ago"},
                {86'400, "1 day ago"},   {172'799, "1 day ago"},  {172'800, "2 days ago"}};
    for (const auto& c : ages) {
        EXPECT_EQ(age_text(c.age), c.text) << c.age;
    }
    MatchRecord match = kept_match(1'000, std::nullopt);
    match.length = 1'800;
    // Without a current time the age falls back to "just now".
    EXPECT_EQ(details_text(match, std::nullopt), "Unrated 0v0 · 1:00 · just now");
    // The second argument is the current time, not an age: 1'120 less the end at 1'000 gives 120
    // s.
    EXPECT_EQ(details_text(match, 1'000 + 120), "Unrated 0v0 · 1:00 · 2 min ago");

    // The match is left unrated here, so the rating text comes from the own hero's numbers and not
    // from the match's rated flag.
    const auto rating_of = [](std::vector<HeroRecord> heroes) {
        MatchRecord rated = kept_match(0, std::nullopt, std::move(heroes));
        return rating_look(rated);
    };
    HeroRecord own = kept_hero("A", std::nullopt, 0, 0, 0, true);
    const ui::Color green = ui::srgba(0.45f, 1.0f, 0.45f, 1.0f);
    const ui::Color red = ui::srgba(1.0f, 0.45f, 0.4f, 1.0f);
    own.rating = std::pair<std::uint16_t, std::uint16_t>{1500, 1512};
    EXPECT_EQ(rating_of({own}), (std::pair<std::string, ui::Color>{"1512 (+12)", green}));
    own.rating = std::pair<std::uint16_t, std::uint16_t>{1500, 1488};
    EXPECT_EQ(rating_of({own}), (std::pair<std::string, ui::Color>{"1488 (-12)", red}));
    // An unchanged rating counts as a gain: it gets a plus sign and green.
    own.rating = std::pair<std::uint16_t, std::uint16_t>{1500, 1500};
    EXPECT_EQ(rating_of({own}), (std::pair<std::string, ui::Color>{"1500 (+0)", green}));
    HeroRecord later = own;
    // The first own hero decides. It has no rating now, so the result is empty even though a later
    // own hero has one.
    own.rating.reset();
    EXPECT_EQ(rating_of({kept_hero("B", std::nullopt, 0), own, later}), std::nullopt);

    // Amounts below 10'000 are written out in full; from there on thousands get one decimal, and
    // millions get two.
    const struct {
        std::uint64_t damage;
        std::string_view text;
    } amounts[] = {{9'999, "Top damage A 9999"},
                   {10'000, "Top damage A 10.0K"},
                   {123'456, "Top damage A 123.5K"},
                   {1'234'567, "Top damage A 1.23M"}};
    for (const auto& c : amounts) {
        EXPECT_EQ(statistics_text(kept_match(0, std::nullopt, {kept_hero("A", std::nullopt, 0,
                                                                          c.damage)})),
                  c.text);
    }
    // B and C tie at 9, and the one that comes first in the record is named.
    EXPECT_EQ(statistics_text(kept_match(0, std::nullopt,
                                         {kept_hero("A", std::nullopt, 0, 7),
                                          kept_hero("B", std::nullopt, 0, 9),
                                          kept_hero("C", std::nullopt, 0, 9)})),
              "Top damage B 9");
    // A top amount of zero is not worth naming, so the whole text is empty.
    EXPECT_EQ(statistics_text(kept_match(0, std::nullopt, {kept_hero("A", std::nullopt, 0)})),
              "");
}

TEST_F(HistoryWindowTest, TheScoreboardButtonShowsACopyOfTheMatchAndLeavesTheWindowOpen) {
    // Each statistic has a different value, so two fields swapped on the way to the scoreboard
    // would show.
    HeroRecord bo = kept_hero("Bo", std::string("rogue"), 1, 300, 10);
    bo.taken = 1;
    bo.absorbed = 2;
    bo.interrupts = 3;
    bo.killing_blows = 4;
    bo.bot = true;
    bo.rating = std::pair<std::uint16_t, std::uint16_t>{1600, 1590};
    // A class the pack does not know must not drop the hero: Ana keeps her place and her totals
    // and is only marked as having an unknown class.
    HeroRecord ana = kept_hero("Ana", std::string("no such class"), 0, 500, 0, true);
    // Two heroes are marked as own; the first of them, at index 1, must be the one taken.
    MatchRecord match = kept_match(window_now_seconds - 10, std::uint8_t{0},
                                   {bo, ana, kept_hero("Kes", std::nullopt, 0, 0, 0, true)});
    match.spectators = {"Ivo"};
    sign_in_with({match});
    run(history::open);
    s.frame();
    ecs::Entity button = ecs::Entity::null();
    for (auto [entity, name] : s.world().query<ecs::Entity, const ecs::Name&>()) {
        if (name.value == "Scoreboard") {
            button = entity;
        }
    }
    ASSERT_NE(button, ecs::Entity::null());
    // NOTE: the button keeps its own copy; the history may change in between.
    s.res<History>().matches.clear();
    s.world().trigger_target(Clicked{}, button);
    s.frame();

    const FinalScore& shown = s.res<FinalScore>();
    ASSERT_TRUE(shown.outcome.has_value());
    ASSERT_TRUE(shown.kept.has_value());
    // Heroes are numbered by their place in the record. The fields here run damage, taken,
    // absorbed, healing, killing blows, interrupts, so Bo's 4 comes before his 3.
    EXPECT_EQ(shown.outcome->heroes,
              (std::vector<HeroTotals>{{0, 300, 1, 2, 10, 4, 3}, {1, 500}, {2, 0}}));
    // Only Bo has a rating, so there is one change, tied to him by index 0.
    EXPECT_EQ(shown.outcome->ratings, (std::vector<RatingChange>{{0, 1600, 1590}}));
    EXPECT_EQ(shown.outcome->spectators, std::vector<std::string>{"Ivo"});
    EXPECT_EQ(shown.outcome->ended_at, window_now_seconds - 10);
    EXPECT_EQ(shown.outcome->length, 5400u);
    EXPECT_EQ(shown.outcome->winner, std::uint8_t{0});
    EXPECT_EQ(shown.kept->own, std::uint16_t{1});
    EXPECT_EQ(shown.kept->own_team, std::uint8_t{0});
    ASSERT_EQ(shown.kept->heroes.size(), 3u);
    EXPECT_TRUE(shown.kept->heroes[0].class_known);
    // The index is looked up in the pack instead of being compared with a number, so the check
    // holds if the pack's classes are reordered.
    EXPECT_EQ(s.pack->classes.at(shown.kept->heroes[0].class_index).id, "rogue");
    EXPECT_TRUE(shown.kept->heroes[0].bot);
    EXPECT_EQ(shown.kept->heroes[0].team, 1);
    EXPECT_FALSE(shown.kept->heroes[1].class_known);
    EXPECT_EQ(panels(), 1);
    EXPECT_TRUE(s.res<HistoryWindow>().is_open);
}

/// The bytes of a recording begun `ago` seconds before the window's now, 60 s long.
std::vector<std::uint8_t> recording_begun(std::uint64_t ago) {
    protocol::RecordingHeader header;
    header.version = "0.37";
    header.label = "Ana";
    // The header counts milliseconds while the window's now is in seconds.
    header.started_ms = (window_now_seconds - ago) * 1000;
    session::MatchRecorder recorder = session::new_recorder(header, net::Clock::time_point{});
    // The entry's time is in nanoseconds from the recorder's start, so it falls at 60 s, the same
    // moment at which the recording is ended.
    session::record_entry(recorder,
                          protocol::record::Input{60'000'000'000, std::nullopt, std::nullopt});
    session::end_recording(recorder, net::Clock::time_point{} + std::chrono::seconds(60));
    return std::move(recorder.bytes);
}

TEST_F(HistoryWindowTest, TheNewestRowWatchesTheKeptRecordingWhenItIsThatMatchs) {
    struct Case {
        const char* what;
        std::optional<std::uint64_t> recorded_ago;
        bool can_watch;
    };
    // NOTE: the newest match ended 10 s ago; a recording begun 70 s ago and 60 s long is its.
    const Case cases[] = {{"its recording", 70, true},
                          {"an older match's recording", 400, false},
                          {"no recording", std::nullopt, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets an app of its own, so no window or request carries over. The fixture's
        // folder is shared, and the history file is written anew each time.
        ScoreboardApp app;
        app.world().insert_resource(HistoryClock{[] {
            return std::chrono::system_clock::time_point(std::chrono::seconds(window_now_seconds));
        }});
        app.world().insert_resource(menu::WorldDialog{});
        app.world().init_resource<replay::WatchRequested>();
        replay::LastRecording last;
        // Without a recording the bytes stay at their default, which is the "no recording" case.
        if (c.recorded_ago) {
            last.bytes =
                std::make_shared<const std::vector<std::uint8_t>>(recording_begun(*c.recorded_ago));
        }
        app.world().insert_resource(std::move(last));
        app.enter_world();
        folder.put_history("a@x", write_kept_history(Kept{
                                      "a@x",
                                      {kept_match(window_now_seconds - 10, std::uint8_t{0}),
                                       kept_match(window_now_seconds - 300, std::uint8_t{1})}}));
        app.world().insert_resource(signed_in("a@x"));
        (void)app.world().run_system(app.world().register_system_cached(history::open));
        app.frame();
        const std::vector<ecs::Entity> shown = children_of(app.world(), app.first<HistoryRows>());
        ASSERT_EQ(shown.size(), 2u);
        const auto has_watch = [&](ecs::Entity row) {
            const std::vector<std::string> texts = texts_under(app.world(), row);
            return std::ranges::find(texts, "Watch Replay") != texts.end();
        };
        EXPECT_EQ(has_watch(shown[0]), c.can_watch) << "the newest row";
        EXPECT_FALSE(has_watch(shown[1])) << "an older match's recording is gone";
        if (!c.can_watch) {
            continue;
        }
        std::vector<ecs::Entity> watch;
        for (auto [entity, name] : app.world().query<ecs::Entity, const ecs::Name&>()) {
            const ecs::Parent* parent = app.world().get<ecs::Parent>(entity);
            // Goes up two levels, because the button sits in a part of the row and not directly
            // under it. This ties the button to the newest row and not merely to its name.
            const ecs::Parent* row =
                parent != nullptr ? app.world().get<ecs::Parent>(parent->entity) : nullptr;
            if (name.value == "Watch Replay" && row != nullptr && row->entity == shown[0]) {
                watch.push_back(entity);
            }
        }
        ASSERT_EQ(watch.size(), 1u);
        app.world().trigger_target(Clicked{}, watch.front());
        // Read straight after the click, without a frame in between: the request is made by the
        // click handler itself.
        EXPECT_TRUE(app.res<replay::WatchRequested>().is_requested)
            << "the replay of the match is asked for";
    }
}

TEST_F(HistoryWindowTest, RowsAreRebuiltWhilePortraitsAreOnTheirWayAndThenLeftAlone) {
    const std::shared_ptr<toolkit::test::TableIcons> loader = give_warriors_a_portrait();
    sign_in_with({kept_match(window_now_seconds, std::nullopt,
                             {kept_hero("Ana", std::string("warrior"), 0, 0, 0, true)})});
    run(history::open);
    s.frame();
    const ecs::Entity first = rows().at(0);
    // Nothing changes between these two frames except that the portrait is still awaited, so
    // different entities mean that the rows were built again.
    s.frame();
    const ecs::Entity second = rows().at(0);
    EXPECT_NE(first, second) << "a waiting portrait rebuilds the rows";

    // NOTE: art that fails for good settles the rows as much as art that arrives.
    loader->answers["portraits/warrior.blp"] = ImageAnswer{ArtState::Missing, {}};
    s.frame();
    // Taken after the frame that picks up the answer, which may still rebuild the rows; the two
    // frames after it must keep this entity.
    const ecs::Entity settled = rows().at(0);
    s.frame();
    s.frame();
    EXPECT_EQ(rows().at(0), settled);
}

TEST_F(HistoryWindowTest, AChipsReadyPortraitIsRegisteredForSharpening) {
    // The portrait is ready before the window opens, so the first rows already show it. The 5 is
    // the handle's index, looked for again below.
    give_warriors_a_portrait()->ready("portraits/warrior.blp", 5);
    s.world().init_resource<SharpImages>();
    sign_in_with({kept_match(window_now_seconds, std::nullopt,
                             {kept_hero("Ana", std::string("warrior"), 0, 0, 0, true)})});
    run(history::open);
    s.frame();
    const render::Handle<render::Image> portrait{5, 0};
    // Counted over the whole interface: one warrior in one match must give exactly one such image.
    std::size_t shown = 0;
    for (const ui::ImageNode& image : s.world().query<const ui::ImageNode&>()) {
        shown += image.image == portrait ? 1u : 0u;
    }
    EXPECT_EQ(shown, 1u) << "the chip shows the portrait";
    EXPECT_TRUE(s.res<SharpImages>().sources.contains(portrait))
        << "the chip's 18 px box gets a copy made at its size";
}

}  // namespace history_window_test
}  // namespace
}  // namespace vornhall::play::scoreboard
