// The spellbook in a match's warm-up against the scripted game server: the bar the match
// seated is taken over (with the notice only when it differs from the saved bar), a talent
// change that takes a spell away refits the bar and sends bar and build once, and once the
// gates open the town's bar shows nothing and nothing more is sent.

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/shared/bar_state.hpp"
#include "client/play/lobby/roster/tests/roster_client.hpp"
#include "client/play/lobby/spellbook/spellbook.hpp"
#include "client/play/lobby/utilities/utilities.hpp"
#include "client/play/offscreen/offscreen.hpp"
#include "engine/transform/transform.hpp"
#include "client/online/tests/scripted_client.hpp"
#include "content/talents/hero_build.hpp"

namespace vornhall::play {
namespace {

using online::test::ScriptedClient;
using Bar = std::vector<content::SpellId>;

// The pack that class, spec, talent and spell indices of these tests are looked up in; the
// scripted arena is built from the same one, so the indices agree.
const content::Pack& warm_up_pack() { return *scripted::builtin_pack(); }

// Reads the client's current world, so a session and a match world must exist, and std::get throws
// when the seat is of another kind. Tests call it again after steps, as a server answer can change
// the seat.
const protocol::HeroSeat& seat_of(ScriptedClient& c) {
    return std::get<protocol::HeroSeat>(c.app.net().session->match.world->seat);
}

/// The saved hero whose build and bar are the seated ones.
account::Character saved_as_seated(const protocol::HeroSeat& seat) {
    const protocol::HeroBuild& build = *seat.build;
    const content::ClassEntry& entry = warm_up_pack().classes[build.class_id];
    const content::Spec& spec = entry.specs[build.spec];
    account::Character hero = test::hero_of(entry.id, spec.id);
    // The seated build holds a choice index for each row and the saved hero holds names: a 1 at
    // row 2 becomes the id of spec.talents[2][1].
    for (std::size_t row = 0; row < build.talents.size(); ++row) {
        hero.talents.push_back(spec.talents[row][build.talents[row]].id);
    }
    // Two lookups are needed here: the build's number indexes the pack's utilities, and the entry
    // found there indexes its spells.
    for (std::uint8_t utility : build.utilities) {
        hero.utilities.push_back(warm_up_pack().spells[warm_up_pack().utilities[utility]].id);
    }
    // Unlike a utility, the opener is already a spell index; without one the saved hero's opener
    // stays empty.
    if (build.opener) {
        hero.opener = warm_up_pack().spells[*build.opener].id;
    }
    for (content::SpellId spell : seat.loadout) {
        hero.loadout.push_back(warm_up_pack().spells[spell].id);
    }
    return hero;
}

/// The stock arena whose server applies every build it is sent, with the bar `kept` holds
/// instead of the sent one when it holds one.
std::shared_ptr<const scripted::Scenario> answering_arena(
    std::shared_ptr<std::optional<Bar>> kept) {
    scripted::ArenaOptions options;
    options.preparation = 900;
    scripted::ScenarioBuilder b = scripted::arena_scenario(scripted::builtin_pack(), options);
    // The reply is keyed by the message's variant index, taken from a default-made one. `kept` is
    // read when a message arrives, not when the scenario is built, so a test can fill it after the
    // client exists.
    b.reply(protocol::ClientMessage{protocol::client::SetHeroBuild{}}.index(),
            [kept](scripted::ScriptRun& run, const protocol::ClientMessage& message) {
                const auto& sent = std::get<protocol::client::SetHeroBuild>(message);
                run.send(protocol::server::SeatedHero{sent.build, kept->value_or(sent.loadout)});
            });
    auto made = b.build();
    EXPECT_TRUE(made.has_value());
    return *made;
}

// The optional stays empty, so each answer repeats the bar that was sent.
std::shared_ptr<const scripted::Scenario> answering_arena() {
    return answering_arena(std::make_shared<std::optional<Bar>>());
}

/// In the warm-up with the roster's answer landed: `adjust` changes the saved hero first.
void enter_with(ScriptedClient& c, const std::function<void(account::Character&)>& adjust,
                std::optional<Bar>* kept = nullptr) {
    ASSERT_TRUE(c.enter_match());
    // The seat is read only after the warm-up is reached, since the saved hero is derived from it.
    ASSERT_TRUE(c.play_until(
        [&] { return c.world().resource<Editing>().place == EditPlace::WarmUp; }));
    // Filled before `adjust` runs and before the saved hero lands, so the server answers with the
    // originally seated bar whatever the client sends.
    if (kept != nullptr) {
        *kept = seat_of(c).loadout;
    }
    account::Character saved = saved_as_seated(seat_of(c));
    adjust(saved);
    // The fetch is set by hand to a finished one holding this single hero, so the roster gets
    // exactly the saved hero made above.
    c.world().resource<Roster>().pending_fetch = test::landed({saved});
    c.step();
    c.step();
}

TEST(SpellbookInAWarmUp, TheSeatedBarOfTheSavedBuildIsTakenSilently) {
    ScriptedClient c(answering_arena());
    enter_with(c, [](account::Character&) {});
    Spellbook& book = c.world().resource<Spellbook>();
    EXPECT_EQ(book.hero, "hunter");
    EXPECT_EQ(book.bar, seat_of(c).loadout);
    EXPECT_EQ(c.world().resource<TownBar>().spells, seat_of(c).loadout);
    // Puts a reversed bar into the book alone; the next step must bring back the seated one.
    book.bar = Bar(seat_of(c).loadout.rbegin(), seat_of(c).loadout.rend());
    c.step();
    EXPECT_EQ(book.bar, seat_of(c).loadout) << "the seated bar, which is the saved one";
    EXPECT_EQ(book.status, SaveStatus{save_status::Blank{}});
    // Saved and seated builds agree, so not even the overwritten bar may cause a send.
    EXPECT_TRUE(c.heard<protocol::client::SetHeroBuild>().empty());
}

// With a seated bar of A, B, C the saved one is C, B, A. The server answers the sent build with A,
// B, C, so the book has to take that bar and show the notice.
TEST(SpellbookInAWarmUp, AMatchThatKeptAnotherBarSaysSo) {
    auto kept = std::make_shared<std::optional<Bar>>();
    ScriptedClient c(answering_arena(kept));
    enter_with(
        c,
        [](account::Character& saved) { std::reverse(saved.loadout.begin(), saved.loadout.end()); },
        kept.get());
    Roster& roster = c.world().resource<Roster>();
    // The seat holds the server's answer only once no build is in flight; the step after it lets
    // the book follow.
    ASSERT_TRUE(c.play_until([&] { return roster.builds_in_flight == 0; }, 120));
    c.step();
    Spellbook& book = c.world().resource<Spellbook>();
    EXPECT_EQ(book.bar, seat_of(c).loadout) << "the match's bar";
    EXPECT_EQ(book.status, SaveStatus{save_status::Failed{std::string(match_kept_bar_text)}});
    EXPECT_FALSE(book.dirty) << "an adopted bar is not saved by itself";
}

// Picks a talent change from the pack rather than naming one, seats a bar that holds the spell it
// removes, then makes the change and compares the book and the sent message with a refit worked
// out separately.
TEST(SpellbookInAWarmUp, ATalentThatTakesASpellAwayRefitsTheBarAndSendsItOnce) {
    ScriptedClient c(answering_arena());
    ASSERT_TRUE(c.enter_match());
    ASSERT_TRUE(c.play_until(
        [&] { return c.world().resource<Editing>().place == EditPlace::WarmUp; }));
    // A copy, because the seat changes when the server answers later in the test.
    const protocol::HeroBuild build = *seat_of(c).build;
    const content::Spec& spec = warm_up_pack().classes[build.class_id].specs[build.spec];
    const auto before = content::apply_build(warm_up_pack(), content_spec(build));
    ASSERT_TRUE(before.has_value());
    // Finds a talent choice whose build lacks a spell of the seated build (one the current
    // talent teaches).
    std::optional<std::pair<std::size_t, std::uint8_t>> change;
    std::optional<content::ResolvedBuild> after;
    content::SpellId taken = 0;
    // Takes the first fitting choice; `change` ends both loops. The choice already seated gives
    // the same spellbook, so it can't match.
    for (std::size_t row = 0; row < 5 && !change; ++row) {
        for (std::uint8_t choice = 0; choice < 3 && !change; ++choice) {
            content::HeroBuild tried = content_spec(build);
            tried.talents[row] = choice;
            auto applied = content::apply_build(warm_up_pack(), tried);
            // A choice the pack refuses for this build is passed over.
            if (!applied) {
                continue;
            }
            for (const content::SpellId spell : before->spellbook) {
                if (std::ranges::find(applied->spellbook, spell) == applied->spellbook.end()) {
                    change = std::pair{row, choice};
                    taken = spell;
                    after = std::move(*applied);
                    break;
                }
            }
        }
    }
    ASSERT_TRUE(change) << "the pack has a talent choice that takes a spell away";
    // The saved bar holds that spell in slot 0; the match takes the saved build over.
    account::Character saved = saved_as_seated(seat_of(c));
    // The spell to be lost comes first, then others in spellbook order up to eight: from a, b, c
    // with b taken the bar is b, a, c.
    Bar bar{taken};
    for (const content::SpellId spell : before->spellbook) {
        if (spell != taken && bar.size() < 8) {
            bar.push_back(spell);
        }
    }
    saved.loadout.clear();
    for (const content::SpellId spell : bar) {
        saved.loadout.push_back(warm_up_pack().spells[spell].id);
    }
    Roster& roster = c.world().resource<Roster>();
    roster.pending_fetch = test::landed({saved});
    c.step();
    ASSERT_TRUE(c.play_until([&] { return roster.builds_in_flight == 0; }, 120));
    c.step();
    // The arena repeats the sent bar, so seat and book must both hold it before the talent
    // changes; otherwise the later comparison would start from another bar.
    ASSERT_EQ(seat_of(c).loadout, bar);
    ASSERT_EQ(c.world().resource<Spellbook>().bar, bar);
    // Runs the refit on a separate book from the same bar and the spellbooks before and after,
    // giving the bar the client must reach.
    Spellbook expected;
    expected.bar = bar;
    refit_bar(expected, before->spellbook, *after);
    // If the refit changed nothing, the checks below couldn't tell a refitted bar from an
    // untouched one.
    ASSERT_NE(expected.bar, bar);

    // Builds sent while the saved hero was taken over are left out of the count.
    const std::size_t sent_before = c.heard<protocol::client::SetHeroBuild>().size();
    find_hero(roster.heroes, "hunter")->talents[change->first] =
        spec.talents[change->first][change->second].id;
    // The talent was written through a reference held since earlier, so the roster is marked as
    // changed explicitly.
    c.world().resource_mut<Roster>().set_changed();
    c.step();
    EXPECT_EQ(roster.builds_in_flight, 1u);
    EXPECT_EQ(c.world().resource<Spellbook>().bar, expected.bar);
    EXPECT_EQ(std::ranges::find(expected.bar, taken), expected.bar.end());
    // Two more steps give a second send the chance to show up before the messages are counted.
    c.step();
    c.step();
    const auto sent = c.heard<protocol::client::SetHeroBuild>();
    ASSERT_EQ(sent.size(), sent_before + 1) << "sent once";
    EXPECT_EQ(sent.back().loadout, expected.bar);
    ASSERT_TRUE(sent.back().build);
    // The message carries the choice as an index, while the roster's hero was given the talent's
    // id.
    EXPECT_EQ(sent.back().build->talents[change->first], change->second);
    EXPECT_FALSE(c.world().resource<Spellbook>().dirty);
}

TEST(SpellbookInAWarmUp, OnceTheGatesOpenTheTownBarIsClearedAndThePickerCloses) {
    ScriptedClient c(online::test::stock_arena(60), [](ecs::App& made) {
        // NOTE: the arrow image is drawn only with a renderer; the tabs need just its handle.
        made.world().insert_resource(OffscreenArt{});
    });
    enter_with(c, [](account::Character&) {});
    // Counts just the arrows whose visibility is Inherited, so a hidden arrow that still exists
    // doesn't count.
    const auto tabs_shown = [&] {
        std::size_t shown = 0;
        for (auto [arrow, visibility] :
             c.world().query<const PickerArrow&, const transform::Visibility&>()) {
            shown += visibility.mode == transform::Visibility::Mode::Inherited ? 1 : 0;
        }
        return shown;
    };
    EXPECT_EQ(tabs_shown(), 3u) << "two utility slots and the opener cell";
    // Opened during the warm-up, so that the checks after the gates open see it close rather than
    // find it never opened.
    c.world().resource<UtilityPicker>().open = PickerKey{1};
    c.step();
    // Editing moves from WarmUp to Nowhere when the warm-up ends; the two steps after it let the
    // bar, the picker and the tabs follow.
    ASSERT_TRUE(c.play_until(
        [&] { return c.world().resource<Editing>().place == EditPlace::Nowhere; }, 600));
    c.step();
    c.step();
    EXPECT_FALSE(c.world().resource<TownBar>().spells);
    EXPECT_FALSE(c.world().resource<UtilityPicker>().open);
    EXPECT_EQ(tabs_shown(), 0u);
    EXPECT_EQ((c.world().query<ecs::Entity, ecs::With<PickerPane>>().count()), 0u);
}

}  // namespace
}  // namespace vornhall::play
