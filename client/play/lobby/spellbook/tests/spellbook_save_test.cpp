// The spellbook's saver in a headless app with a manual clock against a scripted account
// server on loopback: one save after the quiet delay with the final bar, a change during a
// running save saved after the answer, the deferred bar of another hero first, a failure that
// puts back the stored bar, the longer delay of a warm-up, a held spell or ghost holding the
// save back, and a call that ended without an answer not blocking later saves.

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "engine/app/time.hpp"

#include "client/account/errors.hpp"
#include "client/account/tests/support.hpp"
#include "client/base/launch_options.hpp"
#include "client/online/tests/net_fixture.hpp"
#include "client/play/lobby/roster/tests/roster_fixture.hpp"
#include "client/play/lobby/spellbook/spellbook_internal.hpp"
#include "client/play/shared/shared.hpp"
#include "content/pack/lookups.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play {
namespace {
namespace spellbook_save_test {

using namespace std::chrono_literals;
using account::testing::AccountServer;
using account::testing::http_answer;
using Bar = std::vector<content::SpellId>;

const content::Pack& pack() { return *scripted::builtin_pack(); }

/// The global names of `bar`.
std::vector<std::string> names_of(const Bar& bar) {
    // A spell id is the index into the pack's spell list. The order of the bar is kept, since a
    // loadout is compared name by name.
    std::vector<std::string> names;
    for (const content::SpellId spell : bar) {
        names.push_back(pack().spells[spell].id);
    }
    return names;
}

// A character as the account server answers it, with `bar` as its loadout. The outer quotes stand
// in the format text and the join adds the inner ones, so a and b give ["a","b"]. An empty bar
// would give one empty name instead of an empty list.
std::string hero_json(std::string_view class_name, const Bar& bar) {
    return fmt::format(R"({{"class":"{}","spec":null,"talents":[],"loadout":["{}"],)"
                       R"("utilities":[],"opener":null}})",
                       class_name, fmt::join(names_of(bar), "\",\""));
}

// The text after the blank line that ends the HTTP headers; the 4 skips that line's own
// characters. A request without a blank line gives an empty body.
std::string body_of(const std::string& request) {
    const std::size_t end = request.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : request.substr(end + 4);
}

/// The saver alone, signed in for the scripted account server, with two saved heroes.
class SpellbookSaving : public ::testing::Test {
protected:
    SpellbookSaving() : server(http_answer(200, "")) {
        app.add_plugins(ecs::MinimalPlugins{});
        // From here on the app's time moves only through `step`, so the delays can be tested to
        // the millisecond.
        clock = &ecs::use_manual_clock(app);
        ecs::World& world = app.world();
        world.insert_resource(Content{scripted::builtin_pack()});
        world.insert_resource(online::test::test_account(server.url()));
        base::LaunchOptions options = online::test::NetApp::default_options();
        options.server = server.url();
        world.insert_resource(options);
        world.insert_resource(Editing{EditPlace::Town});
        const content::ClassEntry& mage = pack().classes[pack().class_ids.at("mage")];
        spells = mage.spells;
        Roster roster = test::roster_of({"mage", "hunter"}, "mage");
        // The roster's loadout, the bar and `sent_bar` start with the same three spells. The saver
        // thus has nothing to send at first, and a failed save has a stored bar to go back to.
        roster.heroes[0].loadout = names_of({spells[0], spells[1], spells[2]});
        world.insert_resource(std::move(roster));
        Spellbook book;
        book.hero = "mage";
        book.bar = {spells[0], spells[1], spells[2]};
        book.sent_bar = book.bar;
        world.insert_resource(std::move(book));
        // The saver is the only spellbook system added here, so the tests set `held`, `ghost` and
        // `deferred` by hand where they need them.
        app.add_systems(ecs::Update, spellbook_systems::save_spellbook);
        app.update();
    }

    Spellbook& book() { return app.world().resource<Spellbook>(); }
    Roster& roster() { return app.world().resource<Roster>(); }
    /// A player's edit now: the bar becomes `bar`.
    void edit(Bar bar) {
        book().bar = std::move(bar);
        book().dirty = true;
        // The quiet delay is counted from this time. It is the clock as of the last frame, so a
        // `step` of 500 ms after an edit lands exactly 500 ms behind it.
        book().changed_at = app.world().resource<ecs::RealTime>().elapsed;
    }
    void step(std::chrono::milliseconds by = 0ms) {
        // The clock moves first, so the frame already sees the new time. A step of 0 ms runs one
        // more frame at the same moment.
        clock->advance(by);
        app.update();
    }
    std::vector<std::string> saves() {
        std::vector<std::string> out;
        for (std::string& request : server.requests()) {
            if (request.starts_with("PUT ")) {
                out.push_back(std::move(request));
            }
        }
        return out;
    }
    /// Runs frames (without moving the clock) until the running save's answer is taken.
    bool answered() {
        // The limit is in real time, because the answer comes over a real socket while the app's
        // clock stands still. A quiet delay therefore can't run out while a test waits here.
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < until) {
            // The frame comes before the check, since it is the saver's own run that takes the
            // answer and clears `save_call`.
            app.update();
            if (!book().save_call) {
                return true;
            }
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    // Declared before `app`, so it is listening when the constructor body asks for its address,
    // and it is destroyed after the app that talks to it.
    AccountServer server;
    ecs::App app;
    ecs::ManualClock* clock = nullptr;
    std::vector<content::SpellId> spells;
};

TEST_F(SpellbookSaving, TwoQuickChangesAreSavedOnceHalfASecondAfterTheLast) {
    const Bar last{spells[2], spells[0], spells[1]};
    server.answer_with(http_answer(200, hero_json("mage", last)));
    edit({spells[1], spells[0], spells[2]});
    step(300ms);
    edit(last);
    // 799 ms after the first edit but only 499 ms after the second: a delay counted from the first
    // would have sent the save by now.
    step(499ms);
    EXPECT_FALSE(book().save_call) << "still within the quiet delay";
    EXPECT_EQ(book().status, SaveStatus{save_status::Blank{}});
    step(1ms);
    ASSERT_TRUE(book().save_call);
    EXPECT_EQ(book().status, SaveStatus{save_status::Saving{}});
    EXPECT_EQ(book().saving_hero, "mage");
    ASSERT_TRUE(answered());
    const std::vector<std::string> puts = saves();
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_TRUE(puts[0].starts_with("PUT /api/characters/mage HTTP/1.1\r\n")) << puts[0];
    // The whole body is compared, so it also holds that a bar save sends null for the spec,
    // talents, utilities and opener, and that the first of the two edits is nowhere in it.
    EXPECT_EQ(body_of(puts[0]),
              fmt::format(R"({{"spec":null,"talents":null,"utilities":null,"opener":null,)"
                          R"("loadout":["{}"]}})",
                          fmt::join(names_of(last), "\",\"")));
    EXPECT_EQ(book().status, SaveStatus{save_status::Saved{}});
    EXPECT_EQ(roster().resend, "mage");
    // The roster's copy of the hero has to follow the save as well, or the book and the roster
    // would disagree about the stored bar.
    EXPECT_EQ(find_hero(roster().heroes, "mage")->loadout, names_of(last));
    EXPECT_FALSE(book().dirty);
}

TEST_F(SpellbookSaving, AChangeDuringARunningSaveIsSavedAfterTheAnswer) {
    const Bar first{spells[1], spells[0], spells[2]};
    const Bar second{spells[2], spells[1], spells[0]};
    server.answer_with(http_answer(200, hero_json("mage", first)));
    edit(first);
    step(500ms);
    ASSERT_TRUE(book().save_call);
    // Made while the first call is still open, and without moving the clock, so the new delay
    // starts at the moment that call was sent.
    edit(second);
    ASSERT_TRUE(answered());
    // The first call is over here, yet the status does not turn to Saved, because the bar on show
    // is not the one the server stored. The answer carries `first` and must not overwrite `second`
    // either.
    EXPECT_EQ(book().status, SaveStatus{save_status::Saving{}}) << "the bar changed again";
    EXPECT_EQ(book().bar, second);
    server.answer_with(http_answer(200, hero_json("mage", second)));
    // The new delay runs from the second edit, not from the answer: 499 ms later there is still
    // one request, and the next millisecond sends the second.
    step(499ms);
    EXPECT_EQ(saves().size(), 1u);
    step(1ms);
    ASSERT_TRUE(answered());
    const std::vector<std::string> puts = saves();
    ASSERT_EQ(puts.size(), 2u);
    EXPECT_NE(body_of(puts[1]).find(fmt::format("\"{}\"", fmt::join(names_of(second), "\",\""))),
              std::string::npos);
    EXPECT_EQ(book().status, SaveStatus{save_status::Saved{}});
}

TEST_F(SpellbookSaving, TheDeferredBarOfTheOtherHeroIsSavedFirst) {
    const Bar hunter_bar{pack().classes[pack().class_ids.at("hunter")].spells[0]};
    // Set directly, in the state a hero switch leaves behind when the old hero's bar was still
    // unsaved.
    book().deferred = DeferredBar{"hunter", hunter_bar};
    server.answer_with(http_answer(200, hero_json("hunter", hunter_bar)));
    edit({spells[2], spells[1], spells[0]});
    // No time passes, so this shows that a deferred bar skips the quiet delay. The mage's edit of
    // the same moment has to wait, both for its own delay and for the running call.
    step();
    ASSERT_TRUE(book().save_call);
    EXPECT_EQ(book().saving_hero, "hunter");
    // The status line speaks of the hero being edited, so saving the hunter shows neither Saving
    // nor, below, Saved.
    EXPECT_EQ(book().status, SaveStatus{save_status::Blank{}}) << "another hero's bar";
    ASSERT_TRUE(answered());
    EXPECT_EQ(book().status, SaveStatus{save_status::Blank{}});
    EXPECT_EQ(find_hero(roster().heroes, "hunter")->loadout, names_of(hunter_bar));
    EXPECT_TRUE(book().dirty) << "the mage's change waits for its quiet delay";
    server.answer_with(http_answer(200, hero_json("mage", book().bar)));
    // The clock stood still while the hunter's answer came, so the mage's full 500 ms are still to
    // run.
    step(500ms);
    ASSERT_TRUE(answered());
    const std::vector<std::string> puts = saves();
    ASSERT_EQ(puts.size(), 2u);
    EXPECT_TRUE(puts[0].starts_with("PUT /api/characters/hunter ")) << puts[0];
    EXPECT_TRUE(puts[1].starts_with("PUT /api/characters/mage ")) << puts[1];
    EXPECT_EQ(book().status, SaveStatus{save_status::Saved{}});
}

TEST_F(SpellbookSaving, AFailurePutsBackTheStoredBarAndShowsTheError) {
    const Bar stored = book().bar;
    // A 503 is reported as the server restarting, which decides the text expected below.
    server.answer_with(http_answer(503, ""));
    edit({spells[1], spells[0], spells[2]});
    step(500ms);
    ASSERT_TRUE(answered());
    EXPECT_EQ(book().bar, stored);
    EXPECT_EQ(book().status,
              SaveStatus{save_status::Failed{account::connection_error_text(
                  account::CallError{account::Trouble::Restarting})}});
    // With the stored bar back in place there is nothing left to save. A mark left set would send
    // the save again after the next delay.
    EXPECT_FALSE(book().dirty);
    EXPECT_EQ(saves().size(), 1u) << "nothing is saved again";
}

TEST_F(SpellbookSaving, AWarmUpWaitsASecond) {
    app.world().resource<Editing>().place = EditPlace::WarmUp;
    server.answer_with(http_answer(200, hero_json("mage", book().bar)));
    edit({spells[1], spells[0], spells[2]});
    // The place alone decides the longer delay: in the town this edit would have been sent after
    // 500 ms.
    step(999ms);
    EXPECT_FALSE(book().save_call);
    step(1ms);
    EXPECT_TRUE(book().save_call);
    ASSERT_TRUE(answered());
}

TEST_F(SpellbookSaving, AHeldSpellOrAShownGhostHoldsTheSaveBack) {
    server.answer_with(http_answer(200, hero_json("mage", book().bar)));
    edit({spells[1], spells[0], spells[2]});
    book().held = Place::book(spells[3]);
    // Two seconds are well past the delay, so only the held spell can be what stops the save.
    step(2s);
    EXPECT_FALSE(book().save_call);
    book().held.reset();
    // The ghost is set without a held spell, to show that either one alone is enough.
    book().ghost = spells[3];
    step(2s);
    EXPECT_FALSE(book().save_call);
    book().ghost.reset();
    // No time passes in this step. The delay counts from the edit and ran out long ago, so the
    // save starts in the first frame that finds both gone.
    step();
    EXPECT_TRUE(book().save_call);
    ASSERT_TRUE(answered());
}

TEST_F(SpellbookSaving, ACallEndedWithoutAnAnswerFailsAndLaterSavesGoOn) {
    auto slot = std::make_shared<account::detail::Slot<account::CallResult<account::Character>>>();
    // The slot is marked complete with no result put into it, which is how a call that ended
    // without an answer looks to the saver.
    slot->is_complete.store(true);
    book().save_call = HeroSave(std::move(slot));
    book().saving_hero = "mage";
    // One frame must clear the call and report it as lost. Were it kept, it would count as running
    // and hold up later saves.
    step();
    EXPECT_FALSE(book().save_call);
    EXPECT_EQ(book().status, SaveStatus{save_status::Failed{account::connection_error_text(
                                 account::Trouble::Lost)}});
    server.answer_with(http_answer(200, hero_json("mage", book().bar)));
    edit({spells[1], spells[0], spells[2]});
    step(500ms);
    EXPECT_TRUE(book().save_call);
    ASSERT_TRUE(answered());
    // The call made by hand never reached the server, so the one request is that of the later
    // edit.
    EXPECT_EQ(saves().size(), 1u);
}

TEST_F(SpellbookSaving, NothingIsSentSignedOut) {
    app.world().remove_resource<account::Session>();
    edit({spells[1], spells[0], spells[2]});
    // The delay has run out, so only the missing session keeps the save from starting. The edit
    // must not be dropped for that: `dirty` stays set.
    step(2s);
    EXPECT_FALSE(book().save_call);
    EXPECT_TRUE(book().dirty) << "kept for a later save";
}

}  // namespace spellbook_save_test
}  // namespace
}  // namespace vornhall::play
