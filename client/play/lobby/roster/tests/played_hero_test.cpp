// The roster following the played hero, against the scripted game server over its socket-free
// outlet with both clocks manual: the town follows the seated hero and re-announces a resaved
// one, a match's warm-up sends the saved build once when the match seated another, the title
// choice, and the picked kit of the tooltips.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "client/online/tests/scripted_client.hpp"
#include "client/play/lobby/roster/tests/roster_client.hpp"
#include "client/play/shared/kit.hpp"
#include "client/play/shared/tip_sources.hpp"
#include "content/pack/lookups.hpp"

namespace vornhall::play {
namespace {

using online::test::ScriptedClient;

/// The variant index of a client request.
template <class Request>
std::size_t kind_of() {
    // The index depends on the type alone, so a default-made request is enough to name the kind a
    // scripted reply is registered for.
    return protocol::ClientMessage{Request{}}.index();
}

/// The requests of type `Request` the scripted server heard, in order.
template <class Request>
std::vector<Request> heard(ScriptedClient& c) {
    std::vector<Request> out;
    // Before the server has a run there is no log, and the answer is an empty list.
    if (c.server.newest() == nullptr) {
        return out;
    }
    for (const scripted::Heard& h : c.server.newest()->run().log().heard) {
        // Two variants are nested here: the first test skips log entries that are not client
        // messages, the second skips messages of other kinds.
        if (const auto* message = std::get_if<protocol::ClientMessage>(&h.request)) {
            if (const auto* request = std::get_if<Request>(message)) {
                out.push_back(*request);
            }
        }
    }
    return out;
}

// The scenarios below are built from the same pack, so class ids, spell ids and positions found
// here mean the same in the server's messages.
const content::Pack& played_pack() { return *scripted::builtin_pack(); }

content::ClassId class_id(std::string_view name) {
    return played_pack().class_ids.at(std::string(name));
}

/// The unit roster of the run with the player's unit 1 of class `hero`.
protocol::server::UnitRoster reseated(const scripted::ScriptRun& run, content::ClassId hero) {
    protocol::server::UnitRoster roster;
    for (std::uint16_t unit : run.unit_ids()) {
        // Every unit's entry is copied from the run and only unit 1's class is replaced. The run
        // itself is not changed.
        protocol::RosterEntry entry = *run.roster(unit);
        if (unit == 1) {
            entry.class_id = hero;
        }
        roster.units.push_back(entry);
    }
    return roster;
}

/// Enters the town and lands a fetch of these heroes.
void enter_town(ScriptedClient& c, std::vector<account::Character> heroes) {
    // The fetch is planted only after the town is reached, and the closing step lets the roster
    // take it in. The ASSERT checks leave this helper alone, not the calling test, which carries
    // on after a failure.
    c.app.go(AppState::Lobby);
    ASSERT_TRUE(c.app.settle());
    ASSERT_TRUE(c.play_until([&] { return c.app.state() == AppState::Town; }));
    c.world().resource<Roster>().pending_fetch = test::landed(std::move(heroes));
    c.step();
}

void step_for(ScriptedClient& c, std::chrono::milliseconds span) {
    // Time is counted as 60 steps to the second, rounded down: 2800 ms is 168 steps, 200 ms is 12,
    // and anything under 17 ms is none.
    for (int frame = 0; frame < span.count() * 60 / 1000; ++frame) {
        c.step();
    }
}

std::shared_ptr<const scripted::Scenario> town() {
    auto made = scripted::town_scenario(scripted::builtin_pack()).build();
    // ASSERT macros need a function returning void, so a failed build is reported with EXPECT
    // here.
    EXPECT_TRUE(made.has_value());
    return *made;
}

TEST(PlayedHero, TheTownFollowsTheSeatedHeroOnceAChoiceIsOverdue) {
    ScriptedClient c(town());
    enter_town(c, {test::hero_of("mage"), test::hero_of("hunter")});
    Roster& roster = c.world().resource<Roster>();
    EXPECT_EQ(roster.selected, "hunter") << "the seated hero, not the fetch's first";
    EXPECT_EQ(c.world().resource<PlayingAs>().class_name, "hunter");
    // The kept hero is stored per account and has to follow the selection, both when a choice is
    // made and when it is given up.
    EXPECT_EQ(account::load_kept_hero(test::account), "hunter");

    // This town never seats the mage, so the choice stays unanswered and must run out.
    roster.command = roster_command::Select{"mage"};
    ASSERT_TRUE(
        c.play_until([&] { return heard<protocol::client::ChooseHero>(c).size() == 1; }, 6));
    // The choice still holds 168 steps after the server heard it and is dropped within the next
    // 12, so the limit is about three seconds.
    step_for(c, std::chrono::milliseconds(2800));
    EXPECT_EQ(roster.selected, "mage") << "the choice is on its way";
    EXPECT_EQ(account::load_kept_hero(test::account), "mage");
    step_for(c, std::chrono::milliseconds(200));
    EXPECT_EQ(roster.selected, "hunter");
    EXPECT_FALSE(roster.asked.has_value());
    EXPECT_EQ(account::load_kept_hero(test::account), "hunter");
}

TEST(PlayedHero, ASeatedChoiceIsConfirmedAndAResavedHeroAnnouncedOnceSeated) {
    ScriptedClient c(town());
    enter_town(c, {test::hero_of("hunter"), test::hero_of("mage")});
    Roster& roster = c.world().resource<Roster>();
    ASSERT_EQ(roster.selected, "hunter");

    // The mage is saved while the hunter is seated. Its resend has to wait, and 60 steps pass
    // without a request.
    store_saved_hero(roster, test::hero_of("mage", "mage.frost"));
    step_for(c, std::chrono::milliseconds(1000));
    EXPECT_EQ(roster.resend, "mage") << "waits for the mage to be seated";
    EXPECT_TRUE(heard<protocol::client::ChooseHero>(c).empty());

    roster.command = roster_command::Select{"mage"};
    // The choice must go out before the seating arrives, so that the new roster is taken as its
    // answer.
    c.step();
    // The script does not answer a choice by itself, so the test sends the roster that seats unit
    // 1 as the mage, stamped with the app's current time.
    c.server.newest()->send(protocol::ServerMessage{reseated(c.server.newest()->run(),
                                                             class_id("mage"))},
                            c.app.now());
    ASSERT_TRUE(c.play_until([&] { return !roster.asked.has_value(); }, 60));
    // One more step after the confirmation gives the waiting resend its turn.
    c.step();
    EXPECT_EQ(roster.selected, "mage");
    EXPECT_EQ(roster.resend, std::nullopt);
    const std::vector<protocol::client::ChooseHero> choices =
        heard<protocol::client::ChooseHero>(c);
    ASSERT_EQ(choices.size(), 2U) << "the choice, then the resaved hero once";
    EXPECT_EQ(choices[0].hero, class_id("mage"));
    EXPECT_EQ(choices[1].hero, class_id("mage"));
    EXPECT_EQ(c.world().resource<PlayingAs>().class_name, "mage");
}

TEST(PlayedHero, ATitleChoiceOfNoneIsSent) {
    ScriptedClient c(town());
    enter_town(c, {test::hero_of("hunter")});
    // The optional is nested: the outer one says a choice is waiting, the inner one being empty
    // means no title. Assigning a plain nullopt would empty the outer one and request nothing.
    c.world().resource<OwnTitles>().pending_choice = std::optional<std::string>{};
    c.step();
    c.step();
    // Emptying the outer optional after sending is what keeps the choice from going out again.
    EXPECT_FALSE(c.world().resource<OwnTitles>().pending_choice.has_value());
    const auto titles = heard<protocol::client::ChooseTitle>(c);
    ASSERT_EQ(titles.size(), 1U);
    EXPECT_EQ(titles[0].title, std::nullopt);
}

TEST(PlayedHero, ThePickedKitIsTheSelectedHerosOnlyWhileItIsPlayed) {
    ScriptedClient c(town());
    // The hunter needs a spec for its kit to carry a build; resolve_saved_build gives none without
    // one.
    account::Character hunter = test::hero_of("hunter", "hunter.beast_mastery");
    enter_town(c, {hunter, test::hero_of("mage")});
    const PickedKit& picked = c.world().resource<PickedKit>();
    ASSERT_TRUE(picked.loadout != nullptr);
    EXPECT_EQ(picked.loadout->class_id, class_id("hunter"));
    ASSERT_TRUE(picked.loadout->build.has_value());
    EXPECT_EQ(picked.loadout->build, content_spec(*resolve_saved_build(played_pack(), hunter)));

    const auto before = picked.loadout;
    // This alters the roster in a field the kit does not depend on. Comparing pointers afterwards
    // shows that the loadout was kept, not rebuilt as an equal copy.
    c.world().resource_mut<Roster>()->fetch_error = "changed";
    c.step();
    EXPECT_EQ(picked.loadout, before) << "an unchanged kit stays";

    c.world().resource<Roster>().command = roster_command::Select{"mage"};
    // The selection moves to the mage at once while the hunter is still seated, and during that
    // gap there is no picked kit.
    c.step();
    EXPECT_EQ(picked.loadout, nullptr) << "the mage is not the one played";
}

/// The saved hero whose build is exactly the seated one.
account::Character saved_as_seated(const protocol::HeroSeat& seat) {
    // This is the reverse of resolve_saved_build: positions in the seat become the names a saved
    // hero stores. The seat must already hold a build.
    const protocol::HeroBuild& build = *seat.build;
    const content::ClassEntry& entry = played_pack().classes[build.class_id];
    const content::Spec& spec = entry.specs[build.spec];
    account::Character hero = test::hero_of(entry.id, spec.id);
    // One name is added per row, in row order, so tests can replace row n's choice by writing
    // talents[n].
    for (std::size_t row = 0; row < build.talents.size(); ++row) {
        hero.talents.push_back(spec.talents[row][build.talents[row]].id);
    }
    for (std::uint8_t utility : build.utilities) {
        // A utility is a position in the pack's utility list, and that list holds spell ids, so
        // reaching the name takes two lookups.
        hero.utilities.push_back(played_pack().spells[played_pack().utilities[utility]].id);
    }
    if (build.opener) {
        hero.opener = played_pack().spells[*build.opener].id;
    }
    for (content::SpellId spell : seat.loadout) {
        hero.loadout.push_back(played_pack().spells[spell].id);
    }
    return hero;
}

/// The player's seat in the match.
const protocol::HeroSeat& seat_of(ScriptedClient& c) {
    // The match world must exist and its seat must hold a HeroSeat, or std::get throws. The
    // reference is to live state, so a value needed from before a change has to be copied first.
    return std::get<protocol::HeroSeat>(c.app.net().session->match.world->seat);
}

/// The stock arena whose server reports every hero build it is sent as applied.
std::shared_ptr<const scripted::Scenario> answering_arena(std::uint64_t preparation) {
    scripted::ArenaOptions options;
    options.preparation = preparation;
    scripted::ScenarioBuilder b = scripted::arena_scenario(scripted::builtin_pack(), options);
    // Echoing the sent build and loadout back as the seated hero is what brings builds_in_flight
    // down to 0; with the stock arena it stays at 1.
    b.reply(kind_of<protocol::client::SetHeroBuild>(),
            [](scripted::ScriptRun& run, const protocol::ClientMessage& message) {
                const auto& sent = std::get<protocol::client::SetHeroBuild>(message);
                run.send(protocol::server::SeatedHero{sent.build, sent.loadout});
            });
    auto made = b.build();
    EXPECT_TRUE(made.has_value());
    return *made;
}

TEST(PlayedHero, AWarmUpWithTheSavedBuildSeatedSendsNothing) {
    ecs::LogCapture log;
    ScriptedClient c(online::test::stock_arena(600));
    ASSERT_TRUE(c.enter_match());
    c.step();
    Roster& roster = c.world().resource<Roster>();
    roster.pending_fetch = test::landed({saved_as_seated(seat_of(c))});
    c.step();
    c.step();
    // The check has to have run, otherwise the absence of requests below would prove nothing.
    EXPECT_TRUE(roster.build_checked);
    EXPECT_EQ(roster.builds_in_flight, 0U);
    EXPECT_EQ(roster.selected, "hunter");
    step_for(c, std::chrono::milliseconds(500));
    EXPECT_TRUE(heard<protocol::client::SetHeroBuild>(c).empty());
    EXPECT_EQ(log.count("playing it as saved since"), 0);
}

TEST(PlayedHero, AWarmUpWithAnotherBuildSeatedSendsTheSavedOneOnce) {
    ecs::LogCapture log;
    ScriptedClient c(answering_arena(600));
    ASSERT_TRUE(c.enter_match());
    c.step();
    Roster& roster = c.world().resource<Roster>();
    account::Character saved = saved_as_seated(seat_of(c));
    // Copied by value, because the seat itself changes once the server applies the saved build.
    const std::uint8_t row0 = seat_of(c).build->talents[0];
    const content::Spec& spec =
        played_pack().classes[class_id("hunter")].specs[seat_of(c).build->spec];
    // Adding one modulo 3 always picks a different choice of the row's first three: 0 becomes 1,
    // and 2 wraps to 0.
    saved.talents[0] = spec.talents[0][(row0 + 1) % 3].id;
    roster.pending_fetch = test::landed({saved});
    c.step();
    EXPECT_TRUE(roster.build_checked);
    EXPECT_EQ(roster.builds_in_flight, 1U);
    ASSERT_TRUE(c.play_until([&] { return roster.builds_in_flight == 0; }, 60));
    // Another 30 steps after the answer show that the applied build now counts as equal and is not
    // sent again.
    step_for(c, std::chrono::milliseconds(500));
    const auto sent = heard<protocol::client::SetHeroBuild>(c);
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0].build->talents[0], (row0 + 1) % 3);
    // The request carries the bar along with the build, and the bar is the seated one because only
    // a talent was changed.
    EXPECT_EQ(sent[0].loadout, seat_of(c).loadout);
    EXPECT_EQ(log.count("the match seated the hero as queued; playing it as saved since"), 1);
    EXPECT_EQ(seat_of(c).build->talents[0], (row0 + 1) % 3) << "the server applied it";
}

TEST(PlayedHero, ANewWorldStartsTheCheckAfresh) {
    ScriptedClient c(online::test::stock_arena(600));
    ASSERT_TRUE(c.enter_match());
    c.step();
    Roster& roster = c.world().resource<Roster>();
    account::Character saved = saved_as_seated(seat_of(c));
    // Row 1 gets another choice than the seated one, so each fresh check has a difference to send.
    saved.talents[1] = played_pack().classes[class_id("hunter")]
                           .specs[seat_of(c).build->spec]
                           .talents[1][(seat_of(c).build->talents[1] + 1) % 3]
                           .id;
    roster.pending_fetch = test::landed({saved});
    c.step();
    ASSERT_EQ(roster.builds_in_flight, 1U) << "the server here never answers";
    const std::uint64_t first = *roster.match_serial;
    // Only the world's number changes. The seat still has the old build, so a check that starts
    // over finds the same difference and sends again.
    c.app.net().session->match.world->world = first + 1;
    c.step();
    EXPECT_EQ(roster.match_serial, first + 1);
    EXPECT_EQ(roster.builds_in_flight, 1U) << "reset to 0, then the new match's one send";
    EXPECT_TRUE(roster.build_checked);
    step_for(c, std::chrono::milliseconds(200));
    // One request belongs to each world number; the remaining steps add no third.
    EXPECT_EQ(heard<protocol::client::SetHeroBuild>(c).size(), 2U);
}

TEST(PlayedHero, NoCheckBeforeTheFetchLandsOrOnceTheGatesOpen) {
    ScriptedClient c(online::test::stock_arena(60));
    ASSERT_TRUE(c.enter_match());
    Roster& roster = c.world().resource<Roster>();
    // This fetch stays unfinished, so there is no saved hero to compare with the seat.
    roster.pending_fetch = test::pending();
    step_for(c, std::chrono::milliseconds(500));
    EXPECT_FALSE(roster.build_checked) << "the fetch has not landed";
    // Once the gates open there is no place left for editing, which is the sign the test waits
    // for.
    ASSERT_TRUE(c.play_until(
        [&] { return c.world().resource<Editing>().place == EditPlace::Nowhere; }, 600));
    account::Character saved = saved_as_seated(seat_of(c));
    // Dropping one bar spell makes the saved hero differ from the seat. Silence afterwards is then
    // due to the open gates, not to matching builds.
    saved.loadout.pop_back();
    roster.pending_fetch = test::landed({saved});
    step_for(c, std::chrono::milliseconds(500));
    EXPECT_FALSE(roster.build_checked);
    EXPECT_EQ(roster.selected, "hunter");
    EXPECT_TRUE(heard<protocol::client::SetHeroBuild>(c).empty());
}

}  // namespace
}  // namespace vornhall::play
