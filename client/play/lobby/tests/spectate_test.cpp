// The spectate page: the search, the busiest bracket, clocks and messages as tables, then the
// page of a real talk with the spectate NPC fed with the server's lists and refusals: the
// refresh every 3 s, the tab following the lists until one is picked, the cards and their
// rebuilds, the search box.

#include "client/play/lobby/spectate.hpp"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/text.hpp"
#include "engine/ui/text_input.hpp"

#include "client/online/net_plugin.hpp"
#include "client/play/lobby/lobby_plugin.hpp"
#include "client/play/lobby/npcs/tests/npcs_fixture.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/menu_state.hpp"
#include "session/session.hpp"

namespace vornhall::play {
namespace {
namespace spectate_test {

using namespace std::chrono_literals;
using protocol::Bracket;
using protocol::LiveMatch;
using protocol::LivePlayer;
using spectate::LiveList;

// Takes the rating before the spec and class because most tests set nothing else, then puts the
// values into the order `LivePlayer` expects.
LivePlayer player(std::string name, std::optional<std::uint16_t> rating = std::nullopt,
                  std::optional<std::uint8_t> spec = std::nullopt, content::ClassId class_id = 0) {
    return LivePlayer{std::move(name), class_id, spec, rating};
}

// By default a rated match that has run for one second with nobody watching. Passing no elapsed
// time makes it a match still preparing.
LiveMatch match(std::uint64_t id, Bracket bracket, std::vector<LivePlayer> one,
                std::vector<LivePlayer> two,
                protocol::LiveMatchKind kind = protocol::LiveMatchKind::Rated,
                std::uint8_t watching = 0, std::optional<std::uint64_t> elapsed = 1000) {
    LiveMatch made;
    made.id = id;
    made.kind = kind;
    made.bracket = bracket;
    made.teams = {std::move(one), std::move(two)};
    made.elapsed_ms = elapsed;
    made.watching = watching;
    return made;
}

TEST(SpectateRules, WordsAndTheSearchAcrossPlayers) {
    EXPECT_EQ(spectate::words_of("  Ann\tLEE  "), (std::vector<std::string>{"ann", "lee"}));
    EXPECT_EQ(spectate::words_of("\u00c9LODIE\u3000x"),
              (std::vector<std::string>{"\u00e9lodie", "x"}))
        << "full lower-casing and Unicode white space";
    EXPECT_TRUE(spectate::words_of(" \n ").empty());

    // No list yet and a list without hits are different answers: the filter gives no value for the
    // first and an empty vector for the second, and the page words them differently.
    LiveList list;
    EXPECT_EQ(spectate::filter_live_matches(list), std::nullopt) << "before any list";
    list.matches = std::vector<LiveMatch>{
        match(1, Bracket::TwoVsTwo, {player("Annabel"), player("Bo")}, {player("Leeroy")}),
        match(2, Bracket::TwoVsTwo, {player("Annabel")}, {player("Cy")}),
        match(3, Bracket::OneVsOne, {player("Dee")}, {player("Ed")}),
    };
    EXPECT_EQ(spectate::filter_live_matches(list)->size(), 3u) << "no words: every match";
    // Each word has to be found in some player of the match, on either side: "ann" is in Annabel
    // and "lee" in Leeroy, her opponent. Match 2 has an Annabel too but nobody for "lee", so it
    // drops out.
    list.words = spectate::words_of("ANN lee");
    const std::optional<std::vector<LiveMatch>> passed = spectate::filter_live_matches(list);
    ASSERT_TRUE(passed);
    ASSERT_EQ(passed->size(), 1u) << "both words, found in two players";
    EXPECT_EQ((*passed)[0].id, 1u);
}

// 1v1 and 3v3 have two matches each. 3v3 comes first in the list, yet 1v1 wins, so the tie is
// settled by the bracket and not by position. One more 3v3 match makes it three to two.
TEST(SpectateRules, TheBusiestBracketTakesTheLowerOnATie) {
    EXPECT_EQ(spectate::busiest_bracket({}), std::nullopt);
    const std::vector<LiveMatch> tie = {
        match(1, Bracket::ThreeVsThree, {}, {}), match(2, Bracket::OneVsOne, {}, {}),
        match(3, Bracket::ThreeVsThree, {}, {}), match(4, Bracket::OneVsOne, {}, {}),
        match(5, Bracket::TwoVsTwo, {}, {})};
    EXPECT_EQ(spectate::busiest_bracket(tie), Bracket::OneVsOne);
    std::vector<LiveMatch> more = tie;
    more.push_back(match(6, Bracket::ThreeVsThree, {}, {}));
    EXPECT_EQ(spectate::busiest_bracket(more), Bracket::ThreeVsThree);
}

TEST(SpectateRules, ClocksStandsAndMessages) {
    const net::Clock::time_point now = net::Clock::now();
    // The clock cuts to whole seconds: 61,500 ms is 1:01, and ten seconds after the list came 71.5
    // s is 1:11. The empty braces for the kind give the enumerator with value zero, which has no
    // effect on the clock.
    EXPECT_EQ(spectate::clock_text(match(1, Bracket::TwoVsTwo, {}, {}, {}, 0, 61'500), now, now),
              "1:01");
    EXPECT_EQ(spectate::clock_text(match(1, Bracket::TwoVsTwo, {}, {}, {}, 0, 61'500), now - 10s,
                                   now),
              "1:11") << "counting on since the list came";
    EXPECT_EQ(spectate::clock_text(match(1, Bracket::TwoVsTwo, {}, {}, {}, 0, std::nullopt), now,
                                   now),
              "Preparing");
    // With no arrival time nothing is added to the elapsed time, and 5 ms is cut to 0:00.
    EXPECT_EQ(
        spectate::clock_text(match(1, Bracket::TwoVsTwo, {}, {}, {}, 0, 5), std::nullopt, now),
        "0:00");
    // Adding an hour to the largest 64-bit count would wrap round to a small clock. The sum stays
    // at the maximum instead: 18446744073709551 whole seconds, which is 307445734561825 minutes
    // and 51 seconds.
    EXPECT_EQ(spectate::clock_text(match(1, Bracket::TwoVsTwo, {}, {}, {}, 0,
                                         std::numeric_limits<std::uint64_t>::max()),
                                   now - 1h, now),
              "307445734561825:51")
        << "saturating";
    EXPECT_EQ(spectate::stands_text(9), "9/10 watching");

    // The message is picked from the most general reason down: no list yet, then an empty list
    // even if words are typed, then a search without hits in the tab, then an empty tab. Passing
    // true as the second argument silences it whatever the list holds.
    LiveList list;
    EXPECT_EQ(spectate::list_message(list, false), "Asking the arena\u2026");
    list.matches = std::vector<LiveMatch>{};
    EXPECT_EQ(spectate::list_message(list, false),
              "No matches are being fought right now. Check back soon!");
    list.words = {"ann", "lee"};
    EXPECT_EQ(spectate::list_message(list, false),
              "No matches are being fought right now. Check back soon!");
    list.matches->push_back(match(1, Bracket::OneVsOne, {}, {}));
    list.tab = Bracket::SoloShuffle;
    EXPECT_EQ(spectate::list_message(list, false),
              "Nobody named \u201cann lee\u201d is in a Solo Shuffle match right now.");
    list.words.clear();
    EXPECT_EQ(spectate::list_message(list, false),
              "No Solo Shuffle matches are being fought right now.");
    EXPECT_EQ(spectate::list_message(list, true), std::nullopt);
}

/// A talk with the spectate NPC in a town with a session; the test writes the server's
/// events.
struct SpectatePageApp {
    // Opens the page as a player would find it: the plugin and what it needs are added first, then
    // the bracket is set and the talk begun by writing `talking_to` directly. After the two frames
    // the page stands and has asked for its first list.
    SpectatePageApp()
        : t([](ecs::App& app) {
              app.add_message<online::ServerEvent>()
                  .init_resource<ui::InputFocus>()
                  .add_plugins(spectate::SpectatePlugin{});
          }) {
        t.res<ChosenBracket>().bracket = Bracket::TwoVsTwo;
        npc = t.meet(test::npc_record(content::scenery::NpcRole::Spectate, "Herald"), 2.0f);
        t.talking().talking_to = npc;
        t.frame();
        t.frame();
    }
    LiveList& list() { return t.res<LiveList>(); }
    // Writes the event and runs a frame, so the page has dealt with it by the time this returns.
    void send(session::SessionEvent event) {
        t.world().write_message(online::ServerEvent{std::move(event)});
        t.frame();
    }
    void send_list(std::vector<LiveMatch> matches) {
        send(session::SessionEvent{
            session::event_kind::live_matches,
            protocol::ServerMessage{protocol::server::LiveMatches{std::move(matches)}}});
    }
    /// The texts under the card list, in layout order.
    std::vector<std::string> cards() {
        return vornhall::test::texts_below(t.world(),
                                           vornhall::test::first_with<live::Rows>(t.world()));
    }
    bool shows(std::string_view value) {
        const std::vector<std::string> all = cards();
        return std::ranges::find(all, value) != all.end();
    }
    // "(none)" means no such count exists on the page, while an empty string is a count with
    // nothing to show yet. The first test relies on that difference.
    std::string count_of(Bracket bracket) {
        for (auto [count, text] : t.world().query<const live::TabCount&, const ui::Text&>()) {
            if (count.bracket == bracket) {
                return text.value;
            }
        }
        return "(none)";
    }
    // Triggers the click on the tab's entity directly, so no pointer position or layout is
    // involved.
    void press_tab(Bracket bracket) {
        for (auto [entity, tab] : t.world().query<ecs::Entity, const live::Tab&>()) {
            if (tab.bracket == bracket) {
                t.world().trigger_target(Clicked{}, entity);
            }
        }
        t.frame();
    }

    test::TownNpcs t;
    ecs::Entity npc;
};

TEST(SpectatePage, TheListIsAskedAtOnceThenEveryThreeSecondsWhileShown) {
    SpectatePageApp p;
    ASSERT_TRUE(p.list().asked_at);
    // The page was asked for one 16 ms frame before the clock's present value, so the request came
    // with the opening and not after a first wait of three seconds.
    EXPECT_EQ(*p.list().asked_at, p.t.now - 16ms) << "asked by the opening";
    EXPECT_EQ(p.cards(), std::vector<std::string>{"Asking the arena\u2026"});
    EXPECT_EQ(p.count_of(Bracket::OneVsOne), "") << "no counts before a list";
    const net::Clock::time_point first = *p.list().asked_at;
    // Together with the frame already passed this stops just short of three seconds, and the next
    // 0.2 s crosses the mark. The upper bound below makes sure the second request wasn't late.
    p.t.run_for(2.9);
    EXPECT_EQ(*p.list().asked_at, first);
    p.t.run_for(0.2);
    EXPECT_GT(*p.list().asked_at, first);
    EXPECT_LT(*p.list().asked_at - first, 3100ms);

    p.t.talking().talking_to.reset();
    // One frame lets the page notice that the talk is over. The four seconds after it are longer
    // than the refresh interval, so a refresh still running would move `asked_at`.
    p.t.frame();
    const net::Clock::time_point last = *p.list().asked_at;
    p.t.run_for(4.0);
    EXPECT_EQ(*p.list().asked_at, last) << "closing the page stops the refresh";
}

// Until a tab is pressed, a list without matches in the shown bracket moves the page to the
// busiest one. Pressing a tab sets `chosen`, and from then on even a list made up entirely of
// another bracket leaves the tab alone and shows a message instead.
TEST(SpectatePage, ListsFollowTheBusiestTabUntilOneIsPicked) {
    SpectatePageApp p;
    p.send_list({match(1, Bracket::ThreeVsThree, {player("A")}, {player("B")}),
                 match(2, Bracket::OneVsOne, {player("C")}, {player("D")}),
                 match(3, Bracket::ThreeVsThree, {player("E")}, {player("F")}),
                 match(4, Bracket::OneVsOne, {player("G")}, {player("H")})});
    EXPECT_EQ(p.list().tab, Bracket::OneVsOne) << "no 2v2: the busiest, the lower on a tie";
    EXPECT_EQ(p.count_of(Bracket::OneVsOne), "2");
    EXPECT_EQ(p.count_of(Bracket::TwoVsTwo), "0");
    EXPECT_TRUE(p.shows("C"));
    EXPECT_FALSE(p.shows("A"));

    p.press_tab(Bracket::TwoVsTwo);
    EXPECT_TRUE(p.list().chosen);
    EXPECT_EQ(p.cards(), std::vector<std::string>{"No 2v2 matches are being fought right now."});
    p.send_list({match(1, Bracket::ThreeVsThree, {player("A")}, {player("B")})});
    EXPECT_EQ(p.list().tab, Bracket::TwoVsTwo) << "a picked tab never moves";

    p.send_list({});
    EXPECT_EQ(p.cards(),
              std::vector<std::string>{"No matches are being fought right now. Check back soon!"});
}

TEST(SpectatePage, CardsShowTeamsClocksAndStandsAndRebuildOnlyOnAChange) {
    SpectatePageApp p;
    // Two lists from this differ in Ann's rating alone, so a rebuild between them can have no
    // other cause. Match 7 has an empty side and one free place in the stands, match 8 is full and
    // still preparing, which covers both forms of the clock, the button and the side.
    const auto list = [](std::uint16_t rating) {
        return std::vector<LiveMatch>{
            match(7, Bracket::TwoVsTwo, {player("Ann", rating), player("Bo")}, {},
                  protocol::LiveMatchKind::Unrated, 9, 61'500),
            match(8, Bracket::TwoVsTwo, {player("Cy", 1800)}, {player("Di", 1800)},
                  protocol::LiveMatchKind::Rated, 10, std::nullopt)};
    };
    p.send_list(list(1500));
    const std::vector<std::string> shown = p.cards();
    // Rated first; a full match has no button; an empty side takes its places.
    EXPECT_EQ(shown.front(), "Rated");
    EXPECT_NE(std::ranges::find(shown, "Preparing"), shown.end());
    EXPECT_NE(std::ranges::find(shown, "Full"), shown.end());
    EXPECT_NE(std::ranges::find(shown, "10/10 watching"), shown.end());
    EXPECT_NE(std::ranges::find(shown, "Watch"), shown.end());
    EXPECT_NE(std::ranges::find(shown, "9/10 watching"), shown.end());
    EXPECT_NE(std::ranges::find(shown, "Taking their places\u2026"), shown.end());
    EXPECT_NE(std::ranges::find(shown, "1:01"), shown.end());
    EXPECT_NE(std::ranges::find(shown, "1500"), shown.end()) << "a rating box";

    // Match 8 is full and has no button, so this finds the one on match 7's card. Whether that
    // entity is still alive later tells whether the cards were kept or rebuilt.
    const ecs::Entity watch = [&] {
        for (auto [entity, name] : p.t.world().query<ecs::Entity, const ecs::Name&>()) {
            if (name.value == "watch") {
                return entity;
            }
        }
        return ecs::Entity::null();
    }();
    ASSERT_FALSE(watch.is_null());
    p.send_list(list(1500));
    EXPECT_TRUE(p.t.world().is_alive(watch)) << "the same list keeps the cards";
    // 61.5 s and one more second make 62.5 s, shown as 1:02, although no new list has come in
    // between.
    p.t.run_for(1.0);
    EXPECT_TRUE(p.shows("1:02")) << "the clock counts on";
    p.send_list(list(1510));
    EXPECT_FALSE(p.t.world().is_alive(watch)) << "one rating changed rebuilds";

    p.send(session::SessionEvent{session::event_kind::watch_refused,
                                 protocol::ServerMessage{protocol::server::WatchRefused{
                                     protocol::WatchRefusal::Full}}});
    // The refusal is placed above the cards, ahead of the "Rated" heading that was first before.
    EXPECT_EQ(p.cards().front(), "The stands are full.");
}

// Typing in the field goes through the whole chain in one frame: the words are split, the matches
// filtered, the tab counts redone and the tab moved if its matches are gone. The counts therefore
// show what passes the search, not what the server sent.
TEST(SpectatePage, TheSearchNarrowsTheListHidesTheHintAndMovesTheTab) {
    SpectatePageApp p;
    p.send_list({match(1, Bracket::TwoVsTwo, {player("Annabel")}, {player("Cy")}),
                 match(2, Bracket::ThreeVsThree, {player("Leeroy")}, {player("Annette")})});
    ASSERT_EQ(p.list().tab, Bracket::TwoVsTwo);
    const ecs::Entity field = vornhall::test::first_with<live::SearchField>(p.t.world());
    // Match 1 has Annabel but nobody for "lee", match 2 has both words in Leeroy and Annette. That
    // empties 2v2 and leaves 3v3 as the busiest bracket.
    p.t.world().get_mut<ui::TextInput>(field)->value = "ann LEE";
    p.t.frame();
    EXPECT_EQ(p.list().words, (std::vector<std::string>{"ann", "lee"}));
    EXPECT_EQ(p.list().tab, Bracket::ThreeVsThree) << "the search emptied the shown tab";
    EXPECT_EQ(p.count_of(Bracket::TwoVsTwo), "0");
    EXPECT_EQ(p.count_of(Bracket::ThreeVsThree), "1");
    const ecs::Entity hint = vornhall::test::first_with<live::SearchHint>(p.t.world());
    EXPECT_EQ(p.t.world().get<transform::Visibility>(hint)->mode,
              transform::Visibility::Mode::Hidden);

    // Nothing passes this search, so there is no busiest bracket to move to and the page stays on
    // 3v3.
    p.t.world().get_mut<ui::TextInput>(field)->value = "zz";
    p.t.frame();
    EXPECT_EQ(p.list().tab, Bracket::ThreeVsThree) << "no match at all keeps the tab";
    EXPECT_EQ(p.cards(),
              std::vector<std::string>{"Nobody named \u201czz\u201d is in a 3v3 match right now."});

    p.t.world().get_mut<ui::TextInput>(field)->value = "";
    p.t.frame();
    EXPECT_EQ(p.t.world().get<transform::Visibility>(hint)->mode,
              transform::Visibility::Mode::Inherited);

    // The field's focus: the typing flag follows it, Escape lets go.
    p.t.res<ui::InputFocus>().entity = field;
    p.t.frame();
    EXPECT_TRUE(p.t.res<toolkit::menu::MenuState>().panel_typing);
    p.t.res<input::PendingInput>().events.push_back(input::KeyboardInput{
        input::KeyCode::Escape, input::named_key(input::NamedKey::Escape),
        input::ButtonState::Pressed});
    p.t.frame();
    EXPECT_TRUE(p.t.res<ui::InputFocus>().entity.is_null());
    // Escape clears the focus in the frame before, and the flag is read after one more frame has
    // run.
    p.t.frame();
    EXPECT_FALSE(p.t.res<toolkit::menu::MenuState>().panel_typing);
}

}  // namespace spectate_test
}  // namespace
}  // namespace vornhall::play
