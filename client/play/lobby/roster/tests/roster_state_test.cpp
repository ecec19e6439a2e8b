// The roster's state in the whole client: the fetch's answer and the selection it makes, the
// roster's commands, the ratings and titles from the server, and the heroes fetched from a
// scripted account server on each entry to the world.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/account/session.hpp"
#include "client/account/tests/support.hpp"
#include "client/play/lobby/roster/tests/roster_client.hpp"
#include "session/session.hpp"

namespace vornhall::play {
namespace {

using test::RosterClient;

// The record counts only when its account key is "Ana" and its class is in the answer; otherwise
// the first hero of the answer is selected. So {"Bo", "mage"} and {"Ana", "priest"} both end at
// rogue, while {"Ana", "mage"} picks the second hero. An empty answer selects nothing. Each case
// gets a client of its own, so no roster state carries over.
TEST(RosterState, AFetchSelectsTheKeptHeroOfThisAccountElseTheFirst) {
    struct Case {
        const char* what;
        std::optional<std::pair<std::string, std::string>> kept;  // account key, class
        std::vector<std::string> heroes;
        std::optional<std::string> selected;
    };
    const Case cases[] = {
        {"a fresh account", std::nullopt, {}, std::nullopt},
        {"nothing kept", std::nullopt, {"rogue", "mage"}, "rogue"},
        {"the kept hero, though not first", std::pair{"Ana", "mage"}, {"rogue", "mage"}, "mage"},
        {"another account's record", std::pair{"Bo", "mage"}, {"rogue", "mage"}, "rogue"},
        {"a kept hero the account lacks", std::pair{"Ana", "priest"}, {"rogue", "mage"}, "rogue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RosterClient client;
        // The record has to be there before the answer lands, because the selection is made from
        // it in that frame.
        if (c.kept) {
            account::keep_selected_hero(c.kept->first, c.kept->second);
        }
        client.enter();
        // `land` replaces whatever fetch the entry started. `roster_of` serves only to build the
        // list of heroes here.
        client.land(test::landed(test::roster_of(c.heroes).heroes));
        EXPECT_EQ(client.roster().heroes, test::roster_of(c.heroes).heroes);
        EXPECT_EQ(client.roster().selected, c.selected);
        EXPECT_FALSE(client.roster().pending_fetch.has_value());
        // Opening needs a selected hero: for the fresh account the command must leave the sheet
        // closed.
        client.roster().command = roster_command::OpenSheet{};
        client.frames(1);
        EXPECT_EQ(client.roster().sheet_open, c.selected.has_value());
    }
}

// Mage is selected by hand because a fetch would pick rogue. In the second answer mage is again
// not the first hero, so keeping it can't be mistaken for the fallback to the first.
TEST(RosterState, ASelectionSurvivesARefetchThatStillHasTheHero) {
    RosterClient client;
    client.enter();
    client.land(test::landed(test::roster_of({"rogue", "mage"}).heroes));
    client.roster().command = roster_command::Select{"mage"};
    client.frames(1);
    ASSERT_EQ(client.roster().selected, "mage");
    client.land(test::landed(test::roster_of({"priest", "mage"}).heroes));
    EXPECT_EQ(client.roster().selected, "mage");
    // Mage is gone from this answer, both as the selection and as the kept hero, so the choice
    // falls to priest, the first one.
    client.land(test::landed(test::roster_of({"priest", "rogue"}).heroes));
    EXPECT_EQ(client.roster().selected, "priest");
}

// Covers the ways a fetch can go without heroes: an error, a call that completes with no result,
// and a call that doesn't complete. The first two end the fetch and leave heroes and selection as
// they were; the last one stays pending.
TEST(RosterState, AFailedOrVanishedFetchShowsItsTextAndKeepsTheHeroes) {
    RosterClient client;
    client.enter();
    client.land(test::landed(test::roster_of({"rogue"}).heroes));
    client.land(test::failed(account::Trouble::Restarting));
    EXPECT_EQ(client.roster().fetch_error,
              "The server is restarting for an update. Try again in a minute.");
    EXPECT_EQ(client.roster().heroes.size(), 1U);
    EXPECT_EQ(client.roster().selected, "rogue");
    // The slot is marked complete but holds no result. The roster has to end the fetch all the
    // same and show the text for a lost connection, or `pending_fetch` would stay set for good.
    client.land(test::vanished());
    EXPECT_FALSE(client.roster().pending_fetch.has_value()) << "never stuck";
    EXPECT_EQ(client.roster().fetch_error,
              account::connection_error_text(account::Trouble::Lost));
    // This slot isn't complete, so the fetch must still be running after four frames: one in
    // `land` and the three below.
    client.land(test::pending());
    client.frames(3);
    EXPECT_TRUE(client.roster().pending_fetch.has_value());
}

// `command` is a single optional, so a second write before the frame replaces the first and the
// first leaves no trace. The steps build on each other: each starts from the selection and the
// open sheet that the one before left.
TEST(RosterState, CommandsTakeTheLastWriteAndSwitchHeroesOnlyInTheTown) {
    RosterClient client;
    client.enter();
    client.land(test::landed(test::roster_of({"rogue", "mage"}).heroes));
    // The id the pack gives the class is what a hero choice carries on the wire, so the sent
    // messages are compared with it and not with the name.
    const std::uint8_t mage = client.world().resource<Content>().pack->class_ids.at("mage");

    // Two writes in one frame: only the last counts.
    client.roster().command = roster_command::Select{"mage"};
    client.roster().command = roster_command::OpenSheet{};
    client.frames(1);
    EXPECT_EQ(client.roster().selected, "rogue");
    EXPECT_TRUE(client.roster().sheet_open);
    // `sent` also empties the transport, so each check sees only what was sent since the one
    // before.
    EXPECT_TRUE(test::chosen_heroes(client.sent()).empty());

    client.roster().command = roster_command::Select{"mage"};
    client.frames(1);
    EXPECT_EQ(client.roster().selected, "mage");
    ASSERT_TRUE(client.roster().asked.has_value());
    EXPECT_EQ(client.roster().asked->class_name, "mage");
    // One switch has four effects, checked together: the selection, `asked`, exactly one message
    // to the server and the kept record.
    EXPECT_EQ(test::chosen_heroes(client.sent()), std::vector<std::uint8_t>{mage});
    EXPECT_EQ(account::load_kept_hero(test::account), "mage");

    // Selecting the selected hero sends nothing and leaves `asked` alone.
    const AskedHero asked = *client.roster().asked;
    client.roster().command = roster_command::Select{"mage"};
    client.frames(1);
    // Stricter than the checks on hero choices: no message of any kind may go out.
    EXPECT_TRUE(client.sent().empty());
    EXPECT_EQ(client.roster().asked, asked);

    // A class the pack doesn't know is selected, but nothing is sent for it.
    client.roster().command = roster_command::Select{"bard"};
    client.frames(1);
    // The selection isn't checked against the heroes either: the roster holds only rogue and mage
    // here.
    EXPECT_EQ(client.roster().selected, "bard");
    EXPECT_TRUE(test::chosen_heroes(client.sent()).empty());

    client.roster().command = roster_command::CloseSheet{};
    client.frames(1);
    EXPECT_FALSE(client.roster().sheet_open);
    EXPECT_FALSE(client.roster().command.has_value());
}

// In an arena world the command is taken and thrown away, not saved up for the next town. Rogue
// stays selected, as the fetch's answer left it.
TEST(RosterState, ASwitchInAMatchIsDropped) {
    RosterClient client;
    client.enter(false);
    ASSERT_EQ(client.state(), AppState::Match);
    client.land(test::landed(test::roster_of({"rogue", "mage"}).heroes));
    client.roster().command = roster_command::Select{"mage"};
    client.frames(1);
    EXPECT_FALSE(client.roster().command.has_value());
    EXPECT_EQ(client.roster().selected, "rogue");
    EXPECT_TRUE(test::chosen_heroes(client.sent()).empty());
    // Rogue is selected by now, yet nothing is kept: a selection that a fetch makes doesn't write
    // the record, only a switch does.
    EXPECT_EQ(account::load_kept_hero(test::account), std::nullopt);
}

// The client is connected and welcomed but has entered no world, so the command waits. The entry
// must discard it, or an old click would switch the hero much later.
TEST(RosterState, ACommandWrittenOutsideTheWorldIsDroppedOnTheNextEntry) {
    RosterClient client;
    client.ends = client.app.connect_welcomed();
    client.roster().command = roster_command::Select{"mage"};
    client.frames(2);
    EXPECT_TRUE(client.roster().command.has_value()) << "nothing takes it outside the world";
    // `ends` is already set, so this enters the world on the same connection.
    client.enter();
    EXPECT_FALSE(client.roster().command.has_value());
    // No heroes have landed, but a select command would take effect without them, so an empty
    // selection shows that it was dropped and not carried out.
    EXPECT_EQ(client.roster().selected, std::nullopt);
}

/// A ratings message with these entries.
protocol::ServerMessage ratings_of(std::vector<protocol::Rating> entries) {
    return protocol::ServerMessage{protocol::server::Ratings{std::move(entries)}};
}

TEST(RosterState, RatingsAndTitlesFollowTheServerUntilTheConnectionIsLost) {
    account::testing::LogCapture log;
    RosterClient client;
    client.enter();
    client.land(test::landed(test::roster_of({"rogue"}).heroes));
    // Class ids are indexes into this list, so its size is the first id that is out of range.
    const std::uint8_t classes =
        static_cast<std::uint8_t>(client.world().resource<Content>().pack->classes.size());
    // Two of the five entries can be filed. The others are left out for a class one past the end,
    // for class 200 and for the 250 in the second place.
    client.server_says(ratings_of({
        protocol::Rating{1, 0, protocol::Bracket::TwoVsTwo, 1600, 10, 6},
        protocol::Rating{classes, 0, protocol::Bracket::TwoVsTwo, 1700, 1, 1},
        protocol::Rating{1, 0, protocol::Bracket::OneVsOne, 1450, 4, 1},
        protocol::Rating{200, 0, protocol::Bracket::OneVsOne, 1450, 4, 1},
        protocol::Rating{1, 250, protocol::Bracket::OneVsOne, 1450, 4, 1},
    }));
    // The entries keep the order of the message, though their fields are arranged differently: {1,
    // 0, TwoVsTwo, 1600, 10, 6} is filed as {10, 6, 1600, 1, 0, TwoVsTwo}.
    const OwnRatings filed{{RatingEntry{10, 6, 1600, 1, 0, protocol::Bracket::TwoVsTwo},
                            RatingEntry{4, 1, 1450, 1, 0, protocol::Bracket::OneVsOne}}};
    EXPECT_EQ(client.world().resource<OwnRatings>(), filed);
    // The first and the last match are at the same place only if there is at most one. With no
    // match at all both are `npos` and equal too, so the check below is needed as well.
    EXPECT_EQ(log.text().find("left out 3 of the account's ratings"),
              log.text().rfind("left out 3 of the account's ratings"))
        << "one warning for the event";
    EXPECT_NE(log.text().find("left out 3 of the account's ratings"), std::string::npos);

    client.world().resource<OwnTitles>().pending_choice = std::optional<std::string>{"duelist"};
    protocol::Titles titles;
    titles.titles = {protocol::OwnedTitle{"duelist", "Duelist", {163, 53, 238}}};
    titles.shown = "duelist";
    titles.staff = false;
    client.server_says(protocol::ServerMessage{titles});
    // A reference, not a copy: the checks after the connection is lost read the same resource
    // again.
    const OwnTitles& own = client.world().resource<OwnTitles>();
    EXPECT_EQ(own.titles, (std::vector<OwnTitle>{OwnTitle{"duelist", "Duelist", {163, 53, 238}}}));
    EXPECT_EQ(own.current, "duelist");
    // False is an answer from the server, unlike the empty value that the flag goes back to when
    // the connection is lost.
    EXPECT_EQ(own.flag, false);

    online::test::drop_connection(*client.ends);
    client.frames(2);
    EXPECT_TRUE(client.world().resource<OwnRatings>().entries.empty());
    EXPECT_TRUE(own.titles.empty());
    EXPECT_EQ(own.current, std::nullopt);
    EXPECT_EQ(own.flag, std::nullopt);
    EXPECT_EQ(client.roster().heroes.size(), 1U) << "the roster stays";
    EXPECT_EQ(client.roster().selected, "rogue");
}

// The events are written straight into the world, not sent through the transport, so that both are
// sure to be read in one frame and in a known order.
TEST(RosterState, TheOrderOfRatingsAndTheConnectionsEndInOneFrameDecides) {
    RosterClient client;
    client.enter();
    const auto event_of = [](std::uint8_t kind, std::optional<protocol::ServerMessage> message) {
        session::SessionEvent event{kind, {}};
        if (message) {
            event.payload = std::move(*message);
        }
        return online::ServerEvent{std::move(event)};
    };
    const protocol::ServerMessage ratings =
        ratings_of({protocol::Rating{1, 0, protocol::Bracket::TwoVsTwo, 1600, 10, 6}});
    // Ratings first, then the end: the end clears what was just filed.
    client.world().write_message(event_of(session::event_kind::ratings, ratings));
    client.world().write_message(event_of(session::event_kind::closed, std::nullopt));
    client.frames(1);
    EXPECT_TRUE(client.world().resource<OwnRatings>().entries.empty());
    // The other way round the ratings come after the clearing and stay. Handling all events of one
    // kind before the other would fail one of the two halves.
    client.world().write_message(event_of(session::event_kind::closed, std::nullopt));
    client.world().write_message(event_of(session::event_kind::ratings, ratings));
    client.frames(1);
    EXPECT_EQ(client.world().resource<OwnRatings>().entries.size(), 1U);
}

// Here the client's own fetch runs against a scripted account server, which gives the same answer
// to each request; no answer is landed by hand.
TEST(RosterState, EachEntryFetchesTheHeroesWithTheTokenAndASwitchIsKept) {
    const std::string heroes =
        R"([{"class":"rogue","spec":null,"talents":[],"loadout":[],"utilities":[],"opener":null},)"
        R"({"class":"mage","spec":"mage.frost","talents":[],"loadout":[],"utilities":[],"opener":null}])";
    account::testing::AccountServer server(account::testing::http_answer(200, heroes));
    RosterClient client(server.url());
    const auto fetches = [&] {
        std::size_t count = 0;
        for (const std::string& request : server.requests()) {
            // The space after the path ends the match there, so requests for longer paths aren't
            // counted. The token is checked on each counted request.
            if (request.starts_with("GET /api/characters ")) {
                EXPECT_NE(request.find("Authorization: Bearer token-of-ana"), std::string::npos);
                ++count;
            }
        }
        return count;
    };
    client.enter();
    // The answer comes over a real connection, so the number of frames it takes isn't fixed.
    ASSERT_TRUE(client.app.frame_until([&] { return !client.roster().heroes.empty(); }));
    EXPECT_EQ(fetches(), 1U);
    EXPECT_EQ(client.roster().selected, "rogue");
    EXPECT_TRUE(client.roster().fetch_error.empty());

    client.roster().command = roster_command::Select{"mage"};
    client.frames(1);
    EXPECT_EQ(account::load_kept_hero(test::account), "mage");

    // Another world on the same connection, this time an arena: the entry alone must start a
    // second fetch.
    client.enter(false, 6);
    ASSERT_TRUE(client.app.frame_until([&] { return client.state() == AppState::Match; }));
    ASSERT_TRUE(client.app.frame_until([&] { return !client.roster().heroes.empty(); }));
    EXPECT_EQ(fetches(), 2U);
    // Rogue is first in the answer, so without the earlier switch this would be rogue.
    EXPECT_EQ(client.roster().selected, "mage") << "the kept hero";
}

}  // namespace
}  // namespace vornhall::play
