/*
 * Follows the leaderboard from building a request path to picking a tab, against a local server
 * that answers with an empty list. A fetch adds one pending call per bracket to the board and
 * notes what was requested, so repeating a filter adds nothing. Picking a tab stores the filter,
 * fetches if there is a session, and moves the row list back to the top. The calls run side by
 * side, so tests wait for them with finish_all before they look at what the server received.
 */
#include "client/account/leaderboard.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "client/account/tests/support.hpp"
#include "client/base/launch_options.hpp"

namespace vornhall::account {
namespace {

using testing::AccountServer;
using testing::http_answer;
using testing::wait_for;

// The session carries the origin of the server under test, and its token is the one the header
// check below looks for.
Session leaderboard_session_for(const std::string& server) {
    return Session{"lb-token", 4'000'000'000, AccountInfo{std::nullopt, "G", false},
                   server_origin(server)};
}

/// The request paths the server saw, sorted (calls run side by side).
std::vector<std::string> request_paths(AccountServer& server) {
    std::vector<std::string> paths;
    for (const std::string& request : server.requests()) {
        // In "GET /api/leaderboard/1v1 HTTP/1.1" the first space is at 3, so the path starts at 4;
        // the next space is at 24, which gives a length of 20.
        const std::size_t start = request.find(' ') + 1;
        paths.push_back(request.substr(start, request.find(' ', start) - start));
    }
    std::ranges::sort(paths);
    return paths;
}

// Waiting takes the answers out of the calls but leaves the entries in pending, so counts and keys
// can still be checked afterwards.
void finish_all(Board& board) {
    for (LeaderboardCall& pending : board.pending) {
        (void)wait_for(pending.call);
    }
}

TEST(LeaderboardPath, BracketsAndFilters) {
    EXPECT_EQ(leaderboard_path(LeaderboardBracket::OneVOne, AllClasses{}), "/api/leaderboard/1v1");
    EXPECT_EQ(leaderboard_path(LeaderboardBracket::Shuffle, ClassFilter{"mage"}),
              "/api/leaderboard/shuffle?class=mage");
    EXPECT_EQ(leaderboard_path(LeaderboardBracket::OneVOne, ClassSpecFilter{"mage", "fire"}),
              "/api/leaderboard/1v1?class=mage&spec=fire");
    // Ids are percent-encoded, so an "&" or "=" inside one cannot start another query parameter.
    EXPECT_EQ(leaderboard_path(LeaderboardBracket::TwoVTwo, ClassSpecFilter{"a&b", "x=y z"}),
              "/api/leaderboard/2v2?class=a%26b&spec=x%3Dy%20z");
}

TEST(FetchLeaderboard, FourBracketsInOrderOncePerFilter) {
    AccountServer server(http_answer(200, "[]"));
    const Session session = leaderboard_session_for(server.url());
    Board board;
    fetch_leaderboard(board, &session, server.url());
    fetch_leaderboard(board, &session, server.url());  // nothing new
    // Four and not eight: the second fetch found the same keys already requested.
    ASSERT_EQ(board.pending.size(), 4u);
    std::vector<LeaderboardBracket> order;
    for (const LeaderboardCall& pending : board.pending) {
        order.push_back(pending.key.bracket);
        EXPECT_EQ(pending.key.filter, LeaderboardFilter(AllClasses{}));
    }
    // Pending calls keep the order of leaderboard_brackets, even though the server may see the
    // requests in another order.
    EXPECT_EQ(order, std::vector<LeaderboardBracket>(leaderboard_brackets.begin(),
                                                     leaderboard_brackets.end()));
    finish_all(board);
    EXPECT_EQ(request_paths(server),
              (std::vector<std::string>{"/api/leaderboard/1v1", "/api/leaderboard/2v2",
                                        "/api/leaderboard/3v3", "/api/leaderboard/shuffle"}));
    for (const std::string& request : server.requests()) {
        // Including the line end makes sure that nothing follows the token.
        EXPECT_NE(request.find("Authorization: Bearer lb-token\r\n"), std::string::npos);
    }
    for (LeaderboardCall& pending : board.pending) {
        EXPECT_EQ(pending.call.poll().state, CallState::Gone);  // taken by finish_all
    }
}

TEST(FetchLeaderboard, NothingWithoutASession) {
    Board board;
    fetch_leaderboard(board, nullptr, "http://127.0.0.1:1");
    EXPECT_TRUE(board.pending.empty());
    // Requested stays empty too, so the filter is not marked as fetched when no call was made.
    EXPECT_TRUE(board.requested.empty());
}

TEST(LeaderboardTabs, FiltersOfTheTabs) {
    EXPECT_EQ(class_tab_filter(std::nullopt), LeaderboardFilter(AllClasses{}));
    EXPECT_EQ(class_tab_filter("mage"), LeaderboardFilter(ClassFilter{"mage"}));
    // Without a spec this is the same filter the class tab gives, so both tabs share one set of
    // fetched results.
    EXPECT_EQ(spec_tab_filter("mage", std::nullopt), LeaderboardFilter(ClassFilter{"mage"}));
    EXPECT_EQ(spec_tab_filter("mage", "fire"), LeaderboardFilter(ClassSpecFilter{"mage", "fire"}));
}

// Sets up a world with the resources a tab pick works on, plus two scrolling entities of which one
// has Rows. The server is declared before the world, so it is destroyed after the world and the
// calls held by its board.
class LeaderboardWindow : public ::testing::Test {
protected:
    void SetUp() override {
        world_.insert_resource(base::LaunchOptions{.server = server_.url()});
        world_.insert_resource(leaderboard_session_for(server_.url()));
        world_.insert_resource(Board{});
        list_ = world_.spawn(Rows{}, ui::ScrollPosition{{3.0f, 250.0f}});
        other_ = world_.spawn(ui::ScrollPosition{{1.0f, 2.0f}});  // not a row list
    }

    [[nodiscard]] ui::ScrollPosition scroll(ecs::Entity e) const {
        return *world_.get<ui::ScrollPosition>(e);
    }
    Board& board() { return world_.resource<Board>(); }

    AccountServer server_{http_answer(200, "[]")};
    ecs::World world_;
    ecs::Entity list_;
    ecs::Entity other_;
};

TEST_F(LeaderboardWindow, TheShownFilterStartsNothingAndKeepsTheScroll) {
    // A new board already shows all classes, so this pick changes nothing and succeeds without a
    // fetch, although that filter has not been requested yet.
    ASSERT_TRUE(pick_leaderboard_tab(world_, class_tab_filter(std::nullopt)));
    EXPECT_TRUE(board().pending.empty());
    EXPECT_EQ(scroll(list_), (ui::ScrollPosition{{3.0f, 250.0f}}));
}

TEST_F(LeaderboardWindow, ANewFilterFetchesAndScrollsBackToTheTop) {
    ASSERT_TRUE(pick_leaderboard_tab(world_, class_tab_filter("mage")));
    EXPECT_EQ(board().filter, LeaderboardFilter(ClassFilter{"mage"}));
    EXPECT_EQ(board().pending.size(), 4u);
    EXPECT_EQ(scroll(list_), (ui::ScrollPosition{}));
    // Resetting is limited to the row list; other scroll areas in the world keep their place.
    EXPECT_EQ(scroll(other_), (ui::ScrollPosition{{1.0f, 2.0f}}));

    // The previous pick left the offset at zero, so it is moved by hand to make the next reset
    // visible.
    world_.get_mut<ui::ScrollPosition>(list_)->offset.y = 80.0f;
    ASSERT_TRUE(pick_leaderboard_tab(world_, spec_tab_filter("mage", "fire")));
    EXPECT_EQ(board().pending.size(), 8u);
    EXPECT_EQ(scroll(list_), (ui::ScrollPosition{}));
    EXPECT_EQ(board().pending.back().key,
              (LeaderboardKey{LeaderboardBracket::Shuffle, ClassSpecFilter{"mage", "fire"}}));

    // "All specs" goes back to the class alone: fetched before, so nothing new, but it scrolls.
    world_.get_mut<ui::ScrollPosition>(list_)->offset.y = 80.0f;
    ASSERT_TRUE(pick_leaderboard_tab(world_, spec_tab_filter("mage", std::nullopt)));
    EXPECT_EQ(board().filter, LeaderboardFilter(ClassFilter{"mage"}));
    EXPECT_EQ(board().pending.size(), 8u);
    EXPECT_EQ(scroll(list_), (ui::ScrollPosition{}));

    ASSERT_TRUE(pick_leaderboard_tab(world_, class_tab_filter(std::nullopt)));
    EXPECT_EQ(board().filter, LeaderboardFilter(AllClasses{}));
    // The all-classes filter was shown from the start but not fetched, so this pick adds its first
    // four calls: mage 4, mage with fire 4, all classes 4.
    EXPECT_EQ(board().pending.size(), 12u);
    finish_all(board());
    const std::vector<std::string> paths = request_paths(server_);
    EXPECT_EQ(paths.size(), 12u);
    EXPECT_EQ(std::ranges::count(paths, "/api/leaderboard/1v1?class=mage&spec=fire"), 1);
}

TEST_F(LeaderboardWindow, WithoutASessionTheFilterIsStillStored) {
    // The pick must still succeed here: filter and scroll change, and just the fetch is left out.
    world_.remove_resource<Session>();
    ASSERT_TRUE(pick_leaderboard_tab(world_, class_tab_filter("rogue")));
    EXPECT_EQ(board().filter, LeaderboardFilter(ClassFilter{"rogue"}));
    EXPECT_TRUE(board().pending.empty());
    EXPECT_EQ(scroll(list_), (ui::ScrollPosition{}));
}

TEST_F(LeaderboardWindow, AMissingBoardIsAnError) {
    world_.remove_resource<Board>();
    // The missing resource is reported through the return value, which the other tests assert to
    // be true.
    EXPECT_FALSE(pick_leaderboard_tab(world_, class_tab_filter("rogue")));
}

}  // namespace
}  // namespace vornhall::account
