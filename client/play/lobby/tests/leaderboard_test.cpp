// The leaderboard page: the texts of the table as tables, then the page of a real talk with
// the leaderboard NPC against the scripted account server: the four calls of an opening, the
// answers filed and drawn, the own place, the chips and their filters, a failure, signing out.

#include "client/play/lobby/leaderboard.hpp"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/text.hpp"

#include "client/account/tests/support.hpp"
#include "client/play/lobby/lobby_plugin.hpp"
#include "client/play/lobby/npcs/tests/npcs_fixture.hpp"
#include "client/toolkit/button.hpp"
#include "content/pack/lookups.hpp"

namespace vornhall::play {
namespace {
namespace leaderboard_test {

using namespace std::chrono_literals;
using account::LeaderboardBracket;
using account::LeaderboardEntry;

// The defaults let each test name only the values it checks; the average entry has 10 games and 5
// wins.
LeaderboardEntry entry(std::string name, std::string class_name, std::optional<std::string> spec,
                       std::uint16_t rating = 1500, std::uint32_t games = 10,
                       std::uint32_t wins = 5) {
    return LeaderboardEntry{std::move(name), std::move(class_name), std::move(spec), rating, games,
                            wins};
}

TEST(LeaderboardTexts, WinsLossesAndWinRates) {
    struct Case {
        std::uint32_t games, wins;
        std::string_view wins_losses, rate;
    };
    // Rates are rounded to the nearest whole percent: 2 of 3 is 66.7 and gives 67%, 4 of 7 is 57.1
    // and gives 57%. No games gives a dash instead of a division by zero. More wins than games
    // gives 0 losses, where an unsigned 2 - 5 would wrap to a huge number. In the last case wins
    // times 100 no longer fits 32 bits, so the rate needs wider arithmetic.
    const Case cases[] = {
        {3, 1, "1 \u2013 2", "33%"}, {3, 2, "2 \u2013 1", "67%"}, {2, 1, "1 \u2013 1", "50%"},
        {7, 4, "4 \u2013 3", "57%"}, {0, 0, "0 \u2013 0", "\u2013"}, {2, 5, "5 \u2013 0", "250%"},
        {4'000'000'000u, 4'000'000'000u, "4000000000 \u2013 0", "100%"},
    };
    for (const Case& c : cases) {
        const LeaderboardEntry e = entry("Ann", "mage", std::nullopt, 1500, c.games, c.wins);
        EXPECT_EQ(leaderboard::wins_losses_text(e), c.wins_losses) << c.games << "/" << c.wins;
        EXPECT_EQ(leaderboard::win_rate_text(e), c.rate) << c.games << "/" << c.wins;
    }
}

TEST(LeaderboardTexts, SpecLabelsAndEmptyListsNameWhatThePackKnows) {
    const std::shared_ptr<const content::Pack> pack = scripted::builtin_pack();
    const content::ClassEntry& mage =
        *content::find_class(*pack, *content::find_class_by_name(*pack, "mage"));
    const content::Spec& spec = mage.specs[0];
    // Takes the part of the spec's id after its first dot, the short form used in entries and
    // filters. In an id without a dot `find` gives `npos`, and adding 1 wraps it to 0, so the
    // whole id is kept.
    const std::string key = spec.id.substr(spec.id.find('.') + 1);

    // The last argument decides whether the class name follows the spec.
    EXPECT_EQ(leaderboard::spec_label(*pack, entry("a", "mage", key), true),
              fmt::format("{} Mage", spec.name));
    // The full id finds the same spec as the short key does.
    EXPECT_EQ(leaderboard::spec_label(*pack, entry("a", "mage", spec.id), false), spec.name);
    // A missing spec and an unknown one both fall back to the class name.
    EXPECT_EQ(leaderboard::spec_label(*pack, entry("a", "mage", std::nullopt), true), "Mage");
    EXPECT_EQ(leaderboard::spec_label(*pack, entry("a", "mage", "nonsense"), true), "Mage");
    // For a class the pack lacks, the raw class name is shown and the spec is dropped.
    EXPECT_EQ(leaderboard::spec_label(*pack, entry("a", "bard", "lute"), true), "bard");

    using account::AllClasses;
    using account::ClassFilter;
    using account::ClassSpecFilter;
    // With no filter the sentence names the bracket only, and the shuffle bracket has its own
    // display name.
    EXPECT_EQ(leaderboard::empty_list_text(*pack, AllClasses{}, LeaderboardBracket::Shuffle),
              "No rated Solo Shuffle matches yet.");
    EXPECT_EQ(leaderboard::empty_list_text(*pack, ClassFilter{"mage"}, LeaderboardBracket::OneVOne),
              "No Mage has played a rated 1v1 match yet.");
    EXPECT_EQ(leaderboard::empty_list_text(*pack, ClassSpecFilter{"mage", key},
                                           LeaderboardBracket::TwoVTwo),
              fmt::format("No {} Mage has played a rated 2v2 match yet.", spec.name));
    // An unknown spec appears as its raw key, without the class name. This differs from
    // `spec_label`, which falls back to "Mage" for the same input.
    EXPECT_EQ(leaderboard::empty_list_text(*pack, ClassSpecFilter{"mage", "nonsense"},
                                           LeaderboardBracket::ThreeVThree),
              "No nonsense has played a rated 3v3 match yet.");
    EXPECT_EQ(leaderboard::empty_list_text(*pack, ClassFilter{"bard"}, LeaderboardBracket::OneVOne),
              "No bard has played a rated 1v1 match yet.");
}

TEST(LeaderboardTexts, TheOwnPlaceNamesTheFirstOwnEntry) {
    const std::shared_ptr<const content::Pack> pack = scripted::builtin_pack();
    // Exactly 50 entries make a full list, which is what selects the "top 50" wording; none of
    // them is named "G".
    std::vector<LeaderboardEntry> fifty;
    for (int at = 0; at < 50; ++at) {
        fifty.push_back(entry(fmt::format("p{}", at), "mage", std::nullopt));
    }
    EXPECT_EQ(leaderboard::standing_line(*pack, fifty, "G").text, "You're not in this top 50 yet.");
    // With 49 entries the list isn't full, so a missing player is simply not on it.
    fifty.pop_back();
    EXPECT_EQ(leaderboard::standing_line(*pack, fifty, "G").text, "You're not on this list yet.");
    // Two entries share the player's name, and the search stops at the first: index 3 gives place
    // #4 with rating 1712, and the one at index 7 is ignored.
    fifty[3] = entry("G", "mage", std::nullopt, 1712);
    fifty[7] = entry("G", "mage", std::nullopt, 1650);
    const leaderboard::StandingLine own = leaderboard::standing_line(*pack, fifty, "G");
    EXPECT_EQ(own.text, "Your best here: #4 \u00b7 Mage \u00b7 1712");
    EXPECT_EQ(own.color, ui::srgba(1.0f, 0.82f, 0.0f, 1.0f));
    EXPECT_EQ(leaderboard::standing_line(*pack, fifty, "g").text, "You're not on this list yet.")
        << "names match exactly";
}

/// A talk with the leaderboard NPC, signed in (unless `signed_in` is false) against the
/// scripted account server, which keeps its answers back while `held`.
struct LeaderboardPageApp {
    // `server` is declared before `t`, so its address is already there when the callback given to
    // `t` runs and puts it into the launch options.
    explicit LeaderboardPageApp(std::string answer, bool signed_in = true, bool held = false)
        : server(std::move(answer)), t([this, signed_in](ecs::App& app) {
              base::LaunchOptions options;
              options.server = server.url();
              app.insert_resource(std::move(options))
                  .init_resource<ChosenBracket>()
                  .add_plugins(leaderboard::LeaderboardPlugin{});
              if (signed_in) {
                  // The token is looked for again in the requests' Authorization header, and the
                  // name "G" is the one the own place is searched by.
                  app.insert_resource(account::Session{
                      "lb-token", 4'000'000'000, account::AccountInfo{std::nullopt, "G", false},
                      account::server_origin(server.url())});
              }
          }) {
        // Has to come before the talk starts, or the answers to the opening's calls could arrive
        // before a test has read the waiting text.
        if (held) {
            server.hold();
        }
        npc = t.meet(test::npc_record(content::scenery::NpcRole::Leaderboard, "Standings"), 2.0f);
        // The talk is set directly on the resource, without pressing a key next to the NPC.
        t.talking().talking_to = npc;
        t.frame();
        t.frame();
    }

    account::Board& board() { return t.res<account::Board>(); }
    /// Frames until no call is in flight (about five seconds at most).
    void settle() {
        // The answers come over a real socket, so time has to pass between the frames, not just
        // frames.
        for (int i = 0; i < 500 && !board().pending.empty(); ++i) {
            std::this_thread::sleep_for(10ms);
            t.frame();
        }
        ASSERT_TRUE(board().pending.empty());
        // One more frame lets the page draw the answers that were filed last.
        t.frame();
    }
    /// The texts under the table's rows, in layout order.
    std::vector<std::string> table() {
        return vornhall::test::texts_below(t.world(),
                                           vornhall::test::first_with<board::Rows>(t.world()));
    }
    bool shows(std::string_view value) {
        // Looks at every text in the world, not just the page's, and the whole text has to match.
        for (const ui::Text& text : t.world().query<const ui::Text&>()) {
            if (text.value == value) {
                return true;
            }
        }
        return false;
    }
    std::string standing() {
        return t.world()
            .get<ui::Text>(vornhall::test::first_with<board::Standing>(t.world()))
            ->value;
    }
    std::vector<std::string> paths() {
        std::vector<std::string> out;
        for (const std::string& request : server.requests()) {
            // The path lies between the first two spaces of the request line: "GET
            // /api/leaderboard/1v1 HTTP/1.1" starts at 4 and gives "/api/leaderboard/1v1".
            const std::size_t start = request.find(' ') + 1;
            out.push_back(request.substr(start, request.find(' ', start) - start));
        }
        // Sorted so that a test can compare the whole list whatever order the calls arrived in.
        std::ranges::sort(out);
        return out;
    }
    /// Presses the class chip of `class_name` (none: "All").
    void press_class(std::optional<std::string> class_name) {
        for (auto [entity, tab] : t.world().query<ecs::Entity, const leaderboard::ClassTab&>()) {
            // The "All" chip has no class name either, so an empty argument matches exactly that
            // chip.
            if (tab.class_name == class_name) {
                t.world().trigger_target(Clicked{}, entity);
                t.frame();
                // Leaves the loop at once, since the frame may have rebuilt the chips the query
                // was walking over.
                return;
            }
        }
        ADD_FAILURE() << "no class chip " << class_name.value_or("All");
    }

    // Must stay above `t`, whose setup asks for the server's address.
    account::testing::AccountServer server;
    test::TownNpcs t;
    ecs::Entity npc;
};

// The player "G" comes second and has no games, so one answer covers the own place, the dash for a
// rate and a plain row.
constexpr std::string_view two_rows =
    R"([{"name":"Zed","class":"mage","spec":null,"rating":1800,"games":7,"wins":4},)"
    R"({"name":"G","class":"rogue","spec":null,"rating":1700,"games":0,"wins":0}])";

// Starts with the answers held to see the waiting page, then releases them. The number of requests
// afterwards tells which presses are served from lists already filed.
TEST(LeaderboardPage, OpeningAsksForTheFourBracketsAndDrawsTheAnswers) {
    LeaderboardPageApp p(account::testing::http_answer(200, std::string(two_rows)), true, true);
    EXPECT_EQ(p.table(), std::vector<std::string>{"Asking the arena\u2026"});
    EXPECT_TRUE(p.shows("Every class")) << "the spec row of every class";
    p.server.release();
    p.settle();
    // One call for each bracket goes out on opening, not just for the bracket on show; that is why
    // the tabs need no call later.
    EXPECT_EQ(p.paths(), (std::vector<std::string>{"/api/leaderboard/1v1", "/api/leaderboard/2v2",
                                                   "/api/leaderboard/3v3",
                                                   "/api/leaderboard/shuffle"}));
    for (const std::string& request : p.server.requests()) {
        EXPECT_NE(request.find("Authorization: Bearer lb-token\r\n"), std::string::npos);
    }
    EXPECT_EQ(p.board().bracket, LeaderboardBracket::TwoVTwo) << "the chosen bracket";
    // Each row gives six texts: place, name, class or spec, rating, wins and losses, and rate. The
    // server gives the same answer for each bracket, so the rows don't depend on which one arrived
    // first.
    EXPECT_EQ(p.table(), (std::vector<std::string>{"1", "Zed", "Mage", "1800", "4 \u2013 3", "57%",
                                                   "2", "G", "Rogue", "1700", "0 \u2013 0",
                                                   "\u2013"}));
    EXPECT_EQ(p.standing(), "Your best here: #2 \u00b7 Rogue \u00b7 1700");

    // A bracket tab asks nothing; the same class chip again asks nothing.
    for (auto [entity, tab] : p.t.world().query<ecs::Entity, const board::Tab&>()) {
        if (tab.bracket == protocol::Bracket::OneVsOne) {
            p.t.world().trigger_target(Clicked{}, entity);
        }
    }
    p.t.frame();
    EXPECT_EQ(p.board().bracket, LeaderboardBracket::OneVOne);
    // "All" is the filter already in use, so pressing it changes nothing and the count stays at
    // four.
    p.press_class(std::nullopt);
    EXPECT_EQ(p.server.requests().size(), 4u);

    // A class, "All", then the class again asks only the first time.
    p.press_class("mage");
    p.settle();
    // A new class filter is asked for in all four brackets at once, which makes 4 + 4 = 8.
    EXPECT_EQ(p.server.requests().size(), 8u);
    p.press_class(std::nullopt);
    // The lists for the mage are still on file from the first press, so the count has to stay at
    // eight.
    p.press_class("mage");
    p.settle();
    EXPECT_EQ(p.server.requests().size(), 8u);
    // Index 2 is the third text of the first row, the class or spec column.
    EXPECT_EQ(p.table()[2], "Mage") << "the spec column is short under a class";

    // The spec row follows the class: its name, "All specs" carved, one chip per spec.
    std::size_t chips = 0;
    bool all_specs_carved = false;
    for (auto [tab, carved] :
         p.t.world().query<const leaderboard::SpecTab&, const Carved&>()) {
        ++chips;
        // The chip without a spec is "All specs". Its state is gathered over the whole loop,
        // because the order in which the query yields the chips isn't relied on.
        all_specs_carved = all_specs_carved || (!tab.spec && carved.lit);
    }
    const std::shared_ptr<const content::Pack> pack = scripted::builtin_pack();
    // One chip for each spec of the class, plus the one for all of them.
    EXPECT_EQ(chips, 1 + content::find_class(*pack, *content::find_class_by_name(*pack, "mage"))
                             ->specs.size());
    EXPECT_TRUE(all_specs_carved);
}

// Each block builds its own client and server, so no filed list, session or failure passes from
// one to the next.
TEST(LeaderboardPage, FailuresAndSigningOutShowTheirMessages) {
    {
        LeaderboardPageApp p(account::testing::http_answer(503, "{}"));
        p.settle();
        ASSERT_EQ(p.table().size(), 1u);
        EXPECT_NE(p.table()[0], "Asking the arena\u2026") << "the error text";
        // A failed list gives no own place, not even the line that says the player isn't on it.
        EXPECT_EQ(p.standing(), "");
        p.t.world().remove_resource<account::Session>();
        // Moves to another bracket as well as signing out, then marks the board as changed so that
        // the page is drawn again.
        p.t.res<account::Board>().bracket = LeaderboardBracket::Shuffle;
        p.t.world().resource_mut<account::Board>().set_changed();
        p.t.frame();
        EXPECT_EQ(p.table(), std::vector<std::string>{"Sign in to see the leaderboard."});
    }
    {
        LeaderboardPageApp p(account::testing::http_answer(200, "[]"), false);
        p.t.frame();
        EXPECT_TRUE(p.server.requests().empty()) << "nothing is asked signed out";
        EXPECT_EQ(p.table(), std::vector<std::string>{"Sign in to see the leaderboard."});
    }
    {
        LeaderboardPageApp p(account::testing::http_answer(200, "[]"));
        p.settle();
        // An answered but empty list has its own text, distinct from waiting and from failure.
        EXPECT_EQ(p.table(), std::vector<std::string>{"No rated 2v2 matches yet."});
    }
}

// Builds by hand a call that has ended with no result and puts it among the pending ones. The page
// must drop it, show the lost-connection text and forget that the list was asked for.
TEST(LeaderboardPage, ACallEndingWithoutAnAnswerShowsTheLostTextAndIsAskedAgain) {
    LeaderboardPageApp p(account::testing::http_answer(200, "[]"));
    p.settle();
    account::Board& board = p.board();
    // The opening asks without a class filter, so this key can't already be filed or in flight.
    const account::LeaderboardKey key{LeaderboardBracket::TwoVTwo, account::ClassFilter{"mage"}};
    board.filter = key.filter;
    // Entered as asked for, the way a real call would be, so that its removal can be checked at
    // the end.
    board.requested.push_back(key);
    // NOTE: a call whose outcome was taken elsewhere polls as ended without one.
    account::LeaderboardCall call{
        key, account::resolved_call(account::CallResult<std::vector<LeaderboardEntry>>{})};
    (void)call.call.poll();  // the outcome is dropped: the call now polls as ended
    board.pending.push_back(std::move(call));
    p.t.world().resource_mut<account::Board>().set_changed();
    p.t.frame();
    EXPECT_TRUE(p.board().pending.empty());
    ASSERT_EQ(p.table().size(), 1u);
    EXPECT_EQ(p.table()[0],
              account::connection_error_text(account::CallError{account::Trouble::Lost}));
    // If the key stayed in `requested`, choosing the filter again would count as already asked and
    // the list would never load.
    EXPECT_EQ(std::ranges::count(p.board().requested, key), 0) << "asked again when chosen again";
}

}  // namespace leaderboard_test
}  // namespace
}  // namespace vornhall::play
