// The talents page's choices and saves, stepped by hand: talent presses change the roster's
// hero at once and are saved after the quiet delay, one save at a time; spec choices are
// saved at once, only in the town; answers are stored, discarded or shown as failures.

#include <gtest/gtest.h>

#include "client/account/errors.hpp"
#include "client/play/lobby/roster/tests/roster_fixture.hpp"
#include "client/play/lobby/talents/talents.hpp"

namespace vornhall::play {
namespace {
namespace talents_state_test {

using namespace std::chrono_literals;

// The letter stands for the row and the digit for the choice in it: pressing "b2" in row 1
// replaces "b0".
account::Character mage() {
    account::Character hero = test::hero_of("mage", "fire");
    hero.talents = {"a0", "b0", "c0", "d0", "e0"};
    return hero;
}

/// The roster with a mage and a priest, the mage selected and the sheet open.
Roster open_roster() {
    Roster roster;
    // The mage comes first, so roster.heroes[0] is the edited hero in all the tests below.
    roster.heroes = {mage(), test::hero_of("priest")};
    roster.selected = "mage";
    roster.sheet_open = true;
    return roster;
}

// A call that is complete from the start, so a single poll_hero_save brings its result.
HeroSave answered(account::Character saved) {
    return account::resolved_call<account::CallResult<account::Character>>(std::move(saved));
}

// Complete as well, but with an error as its answer. That differs from a call that ends with no
// answer at all, which is reported as a lost connection.
HeroSave refused() {
    return account::resolved_call<account::CallResult<account::Character>>(
        std::unexpected(account::CallError{account::Trouble::Unreachable}));
}

/// A call that has not answered yet, and its slot to answer it later.
std::pair<HeroSave, std::shared_ptr<account::detail::Slot<account::CallResult<account::Character>>>>
running() {
    // The call and the test share this slot, so what the test writes into it later is what the
    // call's poll finds.
    auto slot = std::make_shared<account::detail::Slot<account::CallResult<account::Character>>>();
    return {HeroSave(slot), slot};
}

class TalentSaves : public ::testing::Test {
protected:
    Roster roster = open_roster();
    Talents talents;
    ecs::Duration t0 = 10s;

    // A pick is dropped while no hero is shown, so without this step no press in these tests would
    // have an effect.
    void SetUp() override { follow_shown_hero(talents, roster); }

    /// Presses a talent at `at` and applies it.
    std::optional<HeroSaveOrder> press(std::string id, std::size_t row, ecs::Duration at,
                                       EditPlace place = EditPlace::Town) {
        // Goes through `pick` as a real press does and acts as signed in. A talent press gives no
        // order by itself, so the result is expected to be empty.
        talents.pick = talent_pick::Talent{std::move(id), row};
        return take_talent_pick(talents, roster, at, place, true);
    }
};

TEST_F(TalentSaves, PressesWithinTheQuietDelaySaveOnceWithEveryChange) {
    EXPECT_FALSE(press("a1", 0, t0));
    EXPECT_FALSE(press("b2", 1, t0 + 100ms));
    EXPECT_FALSE(press("c1", 2, t0 + 300ms));
    EXPECT_EQ(roster.heroes[0].talents,
              (std::vector<std::string>{"a1", "b2", "c1", "d0", "e0"}));

    // The last press was at 300 ms: 700 - 300 = 400 is under the 500 ms of the town, while 800 -
    // 300 = 500 is enough.
    EXPECT_FALSE(due_talent_save(talents, roster, t0 + 700ms, EditPlace::Town));
    const auto order = due_talent_save(talents, roster, t0 + 800ms, EditPlace::Town);
    ASSERT_TRUE(order);
    EXPECT_EQ(order->class_name, "mage");
    EXPECT_EQ(order->body.talents, roster.heroes[0].talents);
    // A talent save must leave the other parts of the hero unset, so that it can't overwrite them.
    EXPECT_FALSE(order->body.spec || order->body.utilities || order->body.opener ||
                 order->body.loadout);
    EXPECT_EQ(talents.status, SaveStatus{save_status::Saving{}});
    // Making the order took the unsaved mark away, so asking again gives nothing even though no
    // call was put in save_call.
    EXPECT_FALSE(due_talent_save(talents, roster, t0 + 2s, EditPlace::Town));
}

TEST_F(TalentSaves, TheChosenTalentAgainOrARowPastTheListChangesNothing) {
    EXPECT_FALSE(press("a0", 0, t0));
    // The mage has five rows, 0 to 4, so row 5 is the first one past the list and must be ignored.
    EXPECT_FALSE(press("z9", 5, t0));
    EXPECT_FALSE(talents.unsaved_hero);
    EXPECT_EQ(roster.heroes[0].talents, mage().talents);
    EXPECT_FALSE(due_talent_save(talents, roster, t0 + 5s, EditPlace::Town));
}

TEST_F(TalentSaves, APressDuringARunningSaveDiscardsItsAnswerAndSavesAgain) {
    (void)press("a1", 0, t0);
    ASSERT_TRUE(due_talent_save(talents, roster, t0 + 600ms, EditPlace::Town));
    auto [call, slot] = running();
    // The state code only returns orders; here the test does the caller's part and stores the
    // started call.
    talents.save_call = std::move(call);

    (void)press("b1", 1, t0 + 700ms);
    EXPECT_EQ(roster.heroes[0].talents[1], "b1");
    EXPECT_EQ(poll_hero_save(talents, roster), SaveOutcome::Running);
    // The press at 700 ms is long past its delay, so only the running call holds this save back.
    EXPECT_FALSE(due_talent_save(talents, roster, t0 + 5s, EditPlace::Town));

    account::Character stale = mage();
    stale.talents[0] = "a1";
    // The value goes in before the call is marked complete, since a completed call with an empty
    // slot counts as lost.
    slot->cell.emplace(stale);
    slot->is_complete.store(true);
    // The answer has "a1" but still "b0". Storing it would undo the press on "b1", so it is thrown
    // away.
    EXPECT_EQ(poll_hero_save(talents, roster), SaveOutcome::Discarded);
    EXPECT_EQ(roster.heroes[0].talents[1], "b1");
    // Stays at saving, because the edit made meanwhile still has to be sent.
    EXPECT_EQ(talents.status, SaveStatus{save_status::Saving{}});

    // 1300 - 700 = 600 ms since the second press. The new order holds both changes, as it copies
    // the roster's current list.
    const auto order = due_talent_save(talents, roster, t0 + 1300ms, EditPlace::Town);
    ASSERT_TRUE(order);
    EXPECT_EQ(order->body.talents,
              (std::vector<std::string>{"a1", "b1", "c0", "d0", "e0"}));

    account::Character saved = roster.heroes[0];
    talents.save_call = answered(saved);
    EXPECT_EQ(poll_hero_save(talents, roster), SaveOutcome::Stored);
    EXPECT_EQ(talents.status, SaveStatus{save_status::Saved{}});
    EXPECT_EQ(roster.resend, "mage");
}

TEST_F(TalentSaves, InTheWarmUpTalentsWaitASecondAndSpecsAreDropped) {
    (void)press("a1", 0, t0, EditPlace::WarmUp);
    // 900 ms would be enough in the town, but the warm-up asks for 1000.
    EXPECT_FALSE(due_talent_save(talents, roster, t0 + 900ms, EditPlace::WarmUp));
    EXPECT_TRUE(due_talent_save(talents, roster, t0 + 1s, EditPlace::WarmUp));

    // A fresh state has no call and no unsaved talents, so the place alone is what refuses the
    // spec.
    Talents fresh;
    follow_shown_hero(fresh, roster);
    fresh.pick = talent_pick::Spec{"frost"};
    EXPECT_FALSE(take_talent_pick(fresh, roster, t0, EditPlace::WarmUp, true));
    // The refused pick is used up and won't come back once the hero is in the town.
    EXPECT_FALSE(fresh.pick);
}

TEST_F(TalentSaves, SpecChoicesSaveAtOnceOnlyWhenSomethingChanges) {
    // The mage already has this spec, so there is nothing to save.
    talents.pick = talent_pick::Spec{"fire"};
    EXPECT_FALSE(take_talent_pick(talents, roster, t0, EditPlace::Town, true));

    talents.pick = talent_pick::Spec{"frost"};
    EXPECT_FALSE(take_talent_pick(talents, roster, t0, EditPlace::Town, false));

    talents.pick = talent_pick::Spec{"frost"};
    const auto order = take_talent_pick(talents, roster, t0, EditPlace::Town, true);
    ASSERT_TRUE(order);
    EXPECT_EQ(order->body.spec, "frost");
    EXPECT_FALSE(order->body.talents);
    // Unlike a talent, a spec isn't changed in the roster before the answer has been stored.
    EXPECT_EQ(roster.heroes[0].spec, "fire");

    // While a save runs or talent changes wait, a spec choice is dropped.
    talents.save_call = running().first;
    talents.pick = talent_pick::Spec{"arcane"};
    EXPECT_FALSE(take_talent_pick(talents, roster, t0, EditPlace::Town, true));
    // With the call gone, only the unsaved talent press is left to block the next spec choice.
    talents.save_call.reset();
    (void)press("a1", 0, t0);
    talents.pick = talent_pick::Spec{"arcane"};
    EXPECT_FALSE(take_talent_pick(talents, roster, t0, EditPlace::Town, true));
}

TEST_F(TalentSaves, ClosingTheSheetStillSaves) {
    (void)press("a1", 0, t0);
    roster.sheet_open = false;
    follow_shown_hero(talents, roster);
    // The unsaved mark keeps its own copy of the hero's name, so the save below doesn't need a
    // shown hero.
    EXPECT_FALSE(talents.shown_hero);
    const auto order = due_talent_save(talents, roster, t0 + 1s, EditPlace::Town);
    ASSERT_TRUE(order);
    EXPECT_EQ(order->class_name, "mage");
}

TEST_F(TalentSaves, AFailureShowsItsTextUntilTheNextSaveOrAnotherHero) {
    (void)press("a1", 0, t0);
    ASSERT_TRUE(due_talent_save(talents, roster, t0 + 1s, EditPlace::Town));
    talents.save_call = refused();
    EXPECT_EQ(poll_hero_save(talents, roster), SaveOutcome::Failed);
    const std::string text = account::connection_error_text(
        account::CallError{account::Trouble::Unreachable});
    EXPECT_EQ(talents.status, SaveStatus{save_status::Failed{text}});
    EXPECT_EQ(save_status_text(talents.status), text);
    EXPECT_FALSE(talents.save_call);

    // Following the same hero again returns early and leaves the status alone, so this can be
    // called over and over without hiding the text.
    follow_shown_hero(talents, roster);
    EXPECT_EQ(save_status_text(talents.status), text);
    (void)press("b1", 1, t0 + 2s);
    ASSERT_TRUE(due_talent_save(talents, roster, t0 + 3s, EditPlace::Town));
    EXPECT_EQ(save_status_text(talents.status), "Saving\u2026");

    // The failure is put back by hand, so that the change of hero is what clears it.
    talents.status = save_status::Failed{text};
    roster.selected = "priest";
    follow_shown_hero(talents, roster);
    EXPECT_EQ(talents.shown_hero, "priest");
    EXPECT_EQ(save_status_text(talents.status), "");
}

TEST_F(TalentSaves, ACallThatEndsWithoutAnAnswerFailsAndFreesTheNextSave) {
    auto [call, slot] = running();
    talents.save_call = std::move(call);
    // Marked complete with nothing in the slot: the call has ended and no answer can come.
    slot->is_complete.store(true);
    EXPECT_EQ(poll_hero_save(talents, roster), SaveOutcome::Failed);
    EXPECT_FALSE(talents.save_call);
    EXPECT_EQ(talents.status,
              SaveStatus{save_status::Failed{account::connection_error_text(
                  account::CallError{account::Trouble::Lost})}});
    (void)press("a1", 0, t0);
    // If the ended call were still in save_call, no later edit could be saved.
    EXPECT_TRUE(due_talent_save(talents, roster, t0 + 1s, EditPlace::Town));
}

// Does without the fixture, whose SetUp would already show the mage. The first press meets no
// shown hero, the second a shown hero but no sign-in.
TEST(TalentPicks, ChoicesWithoutAShownHeroOrSignedOutAreDropped) {
    Roster roster = open_roster();
    Talents talents;
    talents.pick = talent_pick::Talent{"a1", 0};
    EXPECT_FALSE(take_talent_pick(talents, roster, ecs::Duration{}, EditPlace::Town, true));
    EXPECT_EQ(roster.heroes[0].talents[0], "a0");

    follow_shown_hero(talents, roster);
    talents.pick = talent_pick::Talent{"a1", 0};
    EXPECT_FALSE(take_talent_pick(talents, roster, ecs::Duration{}, EditPlace::Town, false));
    EXPECT_EQ(roster.heroes[0].talents[0], "a0");
    EXPECT_FALSE(talents.pick);
}

}  // namespace talents_state_test
}  // namespace
}  // namespace vornhall::play
