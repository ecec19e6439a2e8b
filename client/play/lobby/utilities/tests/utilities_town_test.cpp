// The utilities picker in the whole headless client in the town against a scripted account
// server: the arrow tabs over the innate box's cells, opening and switching pickers, a choice
// that swaps the two utilities and saves both, a choice that changes nothing, a choice
// dropped while a save runs, a failed save undone by the fetched heroes, presses that only
// stop, the "In Utility {}" note and the opener picker of a build without stealth spells.

#include <algorithm>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/decoration.hpp"
#include "engine/ui/text.hpp"

#include "client/account/errors.hpp"
#include "client/play/hotbar/hotbar.hpp"
#include "client/play/lobby/spellbook/tests/town_builds.hpp"
#include "client/play/lobby/utilities/utilities.hpp"
#include "client/play/shared/kit.hpp"
#include "client/toolkit/tests/toolkit_fixtures.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::play {
namespace {
namespace utilities_town_test {

using namespace std::chrono_literals;
using Mode = transform::Visibility::Mode;

// Drives the picker through presses and frames, then reads the outcome from the roster, the picker
// resource, the UI tree and the requests the scripted server received. The fixture gives the mage
// its first two choices and puts in a kit that shows the innate box, so `choices[0]` and
// `choices[1]` are held while `choices[2]` is free to pick. A save needs its answer scripted
// before the choice that starts it; tests then wait for the server to hear the PUT and for
// `pending_save` to clear. The opener tests write `open` and `chosen` directly instead of
// pressing.
class UtilitiesInTown : public test::TownBuilds {
protected:
    // Three choices are the least that work: two fill the slots and the third is a utility neither
    // slot holds, which the dropped and failed saves pick.
    void adjust_heroes() override {
        choices = picker_choices(pack(), mage, 0);
        ASSERT_GE(choices.size(), 3u);
        mage.utilities = {name(choices[0]), name(choices[1])};
    }
    void SetUp() override {
        test::TownBuilds::SetUp();
        // NOTE: a class kit without a build, which the town keeps, so the innate box shows.
        world().resource<Kit>().loadout = std::make_shared<const content::ResolvedBuild>(
            content::build_loadout(pack(), true, mage_id));
        // Gives the page time to build the innate box and its tabs from the new kit before a test
        // looks for them.
        s.frames(3);
    }

    std::string name(content::SpellId spell) { return pack().spells[spell].id; }
    UtilityPicker& picker() { return world().resource<UtilityPicker>(); }
    // Looks the mage up anew on each call, because a fetch can replace the heroes. The mage must
    // be in the roster, as the result is dereferenced unchecked.
    const account::Character& hero() { return *find_hero(roster().heroes, "mage"); }
    // Gives the null entity when no tab has the key, so a test can assert that the tab exists
    // before using it.
    ecs::Entity tab(PickerKey key) {
        for (auto [entity, arrow] : world().query<ecs::Entity, const PickerArrow&>()) {
            if (arrow.key == key) {
                return entity;
            }
        }
        return ecs::Entity::null();
    }
    /// The pane's row offering `spell`; null when none.
    ecs::Entity row(content::SpellId spell) {
        for (auto [entity, icon] : world().query<ecs::Entity, const ChoiceIcon&>()) {
            if (icon.spell == spell) {
                // The icon is a direct child of its row, so one step up reaches the entity that
                // takes the press and carries the border.
                return world().get<ecs::Parent>(entity)->entity;
            }
        }
        return ecs::Entity::null();
    }
    /// The texts under a row's name (the name, then the note when there is one).
    std::vector<std::string> row_texts(ecs::Entity at) {
        std::vector<std::string> out;
        // The row's second child is the column of texts, so this index has to follow the row's
        // layout.
        const ecs::Entity texts = (*world().get<ecs::Children>(at))[1];
        for (const ecs::Entity text : *world().get<ecs::Children>(texts)) {
            out.push_back(world().get<ui::Text>(text)->value);
        }
        return out;
    }

    std::vector<content::SpellId> choices;
};

TEST_F(UtilitiesInTown, EachCellGetsAShownTabThatOpensItsPicker) {
    for (PickerKey key : {PickerKey{0}, PickerKey{1}, opener_key}) {
        ASSERT_NE(tab(key), ecs::Entity::null()) << key;
        // `Inherited` shows that the tab does not hide itself; it says nothing about a cell above
        // it that may be folded away.
        EXPECT_EQ(world().get<transform::Visibility>(tab(key))->mode, Mode::Inherited) << key;
    }
    s.click(tab(0), input::mouse_buttons::right);
    EXPECT_FALSE(picker().open) << "a secondary press only stops";
    s.click(tab(0));
    EXPECT_EQ(picker().open, PickerKey{0});
    EXPECT_EQ(s.count<PickerPane>(), 1u);
    EXPECT_NE(s.text("Utility 1"), ecs::Entity::null());
    EXPECT_EQ(world().get<ui::BackgroundColor>(tab(0))->color, picker_look::tab_open_fill);
    EXPECT_EQ(world().resource<SlotClick>().pressed, std::nullopt) << "the cell never saw it";

    s.click(tab(1));
    EXPECT_EQ(picker().open, PickerKey{1}) << "another tab switches the picker";
    // Lets the pane's appearing end, so its colours are its own.
    s.clock->advance(1s);
    s.frames(2);
    EXPECT_EQ(s.count<PickerPane>(), 1u);
    EXPECT_NE(s.text("Utility 2"), ecs::Entity::null());
    // The pane is now slot 1's, so the gold border belongs to `choices[1]`, while `choices[0]`
    // sits in the other slot and gets the note. Notes count from one: key 0 reads "Utility 1".
    EXPECT_EQ(world().get<ui::BorderColor>(row(choices[1]))->top, picker_look::title_gold)
        << "the second slot's utility is the current choice";
    EXPECT_EQ(row_texts(row(choices[0])),
              (std::vector<std::string>{pack().spells[choices[0]].name, "In Utility 1"}));

    s.click(tab(1), input::mouse_buttons::right);
    EXPECT_EQ(picker().open, PickerKey{1}) << "a secondary press on the open tab does nothing";
    s.click(tab(1));
    EXPECT_FALSE(picker().open);
    EXPECT_EQ(s.count<PickerPane>(), 0u);
    s.click(tab(0));
    // The point lies at the window's left edge, clear of the pane and the tabs.
    s.click_at({4.0f, 400.0f});
    EXPECT_FALSE(picker().open) << "a press outside the pane closes it";
}

TEST_F(UtilitiesInTown, ChoosingTheOtherSlotsUtilitySwapsThemAndSavesBoth) {
    // This is the hero the server will answer with. Placing `choices[1]` into slot 0 of the pair
    // (0, 1) gives (1, 0), so the local change and the answer agree.
    account::Character saved = mage;
    saved.utilities = {name(choices[1]), name(choices[0])};
    server.answer_with(account::testing::http_answer(200, test::character_json(saved)));
    s.click(tab(0));
    EXPECT_EQ(row_texts(row(choices[1])),
              (std::vector<std::string>{pack().spells[choices[1]].name, "In Utility 2"}));
    s.click(row(choices[1]));
    // Read before waiting for the server, so the swap seen here comes from the press and not from
    // the answer.
    EXPECT_EQ(hero().utilities, saved.utilities) << "shown at once";
    EXPECT_FALSE(picker().open);
    ASSERT_TRUE(saves_heard(1));
    // Hearing the PUT does not mean the client has taken the answer; frames must run until the
    // save is cleared.
    ASSERT_TRUE(s.app.frame_until([&] { return !picker().pending_save; }));
    const std::vector<std::string> puts = requests("PUT ");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_TRUE(puts[0].starts_with("PUT /api/characters/mage HTTP/1.1\r\n")) << puts[0];
    // Both utilities are sent although one was pressed, since the swap changed both slots. The
    // fields the picker leaves alone go out as null.
    EXPECT_EQ(test::request_body(puts[0]),
              fmt::format(R"({{"spec":null,"talents":null,"utilities":["{}","{}"],)"
                          R"("opener":null,"loadout":null}})",
                          saved.utilities[0], saved.utilities[1]));
    EXPECT_EQ(roster().resend, "mage");
}

TEST_F(UtilitiesInTown, ChoosingTheCurrentUtilitySavesNothingButCloses) {
    s.click(tab(0));
    s.click(row(choices[0]));
    EXPECT_FALSE(picker().open);
    // A save started by mistake would need frames to reach the server, so the absence of a PUT is
    // checked after a few.
    s.frames(3);
    EXPECT_TRUE(requests("PUT ").empty());
    EXPECT_FALSE(picker().pending_save);
}

TEST_F(UtilitiesInTown, AChoiceWhileASaveRunsIsDropped) {
    // Nothing ever fills this slot, so the save stays running for the whole test and the next
    // choice meets it.
    picker().pending_save = HeroSave(
        std::make_shared<account::detail::Slot<account::CallResult<account::Character>>>());
    s.click(tab(1));
    s.click(row(choices[2]));
    EXPECT_FALSE(picker().open) << "the picker still closes";
    // A dropped choice must not show locally either, or the page would differ from the account
    // with no save to settle it.
    EXPECT_EQ(hero().utilities, mage.utilities);
    s.frames(3);
    EXPECT_TRUE(requests("PUT ").empty());
}

TEST_F(UtilitiesInTown, AFailedSaveIsLoggedAndUndoneByTheFetchedHeroes) {
    account::testing::LogCapture log;
    server.answer_with(account::testing::http_answer(503, ""));
    s.click(tab(1));
    // NOTE: only the press, so the failed answer is not taken before the fetch's answer is
    // in place.
    s.send(input::CursorMoved{s.rect(row(choices[2])).center()});
    s.frames(2);
    s.send(input::MouseButtonInput{input::mouse_buttons::left, true});
    s.frames(1);
    EXPECT_EQ(hero().utilities[1], name(choices[2])) << "shown at once";
    // Waits until the PUT has arrived, so the 503 goes to the save and the answer set next goes to
    // the fetch.
    ASSERT_TRUE(saves_heard(1));
    server.answer_with(account::testing::http_answer(200, test::heroes_json({mage, hunter})));
    s.send(input::MouseButtonInput{input::mouse_buttons::left, false});
    // The first GET is from entering the town and the second from the failed save. The space after
    // the path keeps requests for a single character out of the count, and a cleared
    // `pending_fetch` means the list was taken.
    ASSERT_TRUE(s.app.frame_until([&] {
        return requests("GET /api/characters ").size() == 2 && !roster().pending_fetch;
    })) << "the heroes are fetched again";
    EXPECT_EQ(hero().utilities, mage.utilities) << "the account's choice is back";
    // A 503 is reported as `Restarting`, so the log must hold that trouble's own text after the
    // prefix.
    EXPECT_NE(log.text().find(fmt::format("couldn't save the utilities: {}",
                                          account::connection_error_text(
                                              account::CallError{account::Trouble::Restarting}))),
              std::string::npos)
        << log.text();
}

TEST_F(UtilitiesInTown, AnOpenerPickerWithoutStealthSpellsShowsOnlyItsTitle) {
    ASSERT_TRUE(current_choices(pack(), mage, opener_key).empty()) << "no stealth spells";
    // NOTE: the opener cell is folded away for a kit without an opener, so the picker is
    // opened as its tab would.
    picker().open = opener_key;
    s.frames(2);
    ASSERT_EQ(s.count<PickerPane>(), 1u);
    EXPECT_NE(s.text("Stealth Opener"), ecs::Entity::null());
    // Each choice has one icon, so no icons means the pane has no rows.
    EXPECT_EQ((world().query<ecs::Entity, const ChoiceIcon&>().count()), 0u);
}

TEST_F(UtilitiesInTown, SignedOutTheTabsHideAndThePickerCloses) {
    s.click(tab(0));
    ASSERT_TRUE(picker().open);
    // Dropping the session while a picker is open stands for signing out. The tab entity stays and
    // is hidden, so `tab(0)` can still be read below.
    world().remove_resource<account::Session>();
    s.frames(2);
    EXPECT_FALSE(picker().open);
    EXPECT_EQ(s.count<PickerPane>(), 0u);
    EXPECT_EQ(world().get<transform::Visibility>(tab(0))->mode, Mode::Hidden);
}

TEST_F(UtilitiesInTown, ChoiceIconsShowOnALaterFrame) {
    // The table holds back an icon until `ready` is called, which lets the test see the row both
    // before and after its image arrives.
    auto table = std::make_shared<toolkit::test::TableIcons>();
    world().insert_resource(IconSource{table});
    world().init_resource<content::visuals::Visuals>();
    world().resource<content::visuals::Visuals>().spells[choices[0]].icon = "icons/blink.png";
    s.click(tab(0));
    ecs::Entity icon = ecs::Entity::null();
    for (auto [entity, choice] : world().query<ecs::Entity, const ChoiceIcon&>()) {
        if (choice.spell == choices[0]) {
            icon = entity;
        }
    }
    ASSERT_NE(icon, ecs::Entity::null());
    // The default handle means no image yet; the row is already there and does not wait for its
    // icon.
    EXPECT_EQ(world().get<ui::ImageNode>(icon)->image, render::Handle<render::Image>{});
    table->ready("icons/blink.png", 9);
    s.frames(1);
    EXPECT_EQ(world().get<ui::ImageNode>(icon)->image, (render::Handle<render::Image>{9, 0}))
        << "the same row, not rebuilt";
}

TEST_F(UtilitiesInTown, AnOpenerChoiceIsSavedOnlyWhenItChangesAndShowsWithTheAnswer) {
    const content::ClassEntry& rogue_class = pack().classes[pack().class_ids.at("rogue")];
    account::Character rogue = test::hero_of("rogue", rogue_class.specs[0].id);
    for (const auto& row : rogue_class.specs[0].talents) {
        rogue.talents.push_back(row[0].id);
    }
    const std::vector<content::SpellId> openers = picker_choices(pack(), rogue, opener_key);
    // The rogue has no saved opener, so this name comes from the applied build. Choosing it must
    // count as no change even though `opener` is empty.
    const std::vector<std::string> current = current_choices(pack(), rogue, opener_key);
    ASSERT_EQ(current.size(), 1u) << "the rogue's build opens from stealth";
    const auto other = std::ranges::find_if(
        openers, [&](content::SpellId spell) { return name(spell) != current[0]; });
    ASSERT_NE(other, openers.end()) << "and has another opener to choose";
    // The roster needs the rogue and `PlayingAs` must name it, because the picker works on the
    // played hero.
    roster().heroes.push_back(rogue);
    world().resource<PlayingAs>().class_name = "rogue";
    s.frames(2);

    picker().open = opener_key;
    s.frames(2);
    // Takes the place of a press on a row: the spell is left in `chosen` for the next frame to
    // apply.
    picker().chosen = openers[0];
    s.frames(2);
    EXPECT_FALSE(picker().open);
    EXPECT_FALSE(picker().pending_save) << "the hero already opens with it";

    account::Character saved = rogue;
    saved.opener = name(*other);
    server.answer_with(account::testing::http_answer(200, test::character_json(saved)));
    // The earlier choice closed the picker, so it is opened again before another is made.
    picker().open = opener_key;
    s.frames(2);
    picker().chosen = *other;
    s.frames(1);
    EXPECT_EQ(find_hero(roster().heroes, "rogue")->opener, std::nullopt)
        << "an opener changes with the account's answer";
    ASSERT_TRUE(saves_heard(1));
    ASSERT_TRUE(s.app.frame_until([&] { return !picker().pending_save; }));
    const std::vector<std::string> puts = requests("PUT ");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_TRUE(puts[0].starts_with("PUT /api/characters/rogue ")) << puts[0];
    // An opener choice sends the opener alone and leaves the utilities null, so it cannot
    // overwrite them.
    EXPECT_EQ(test::request_body(puts[0]),
              fmt::format(R"({{"spec":null,"talents":null,"utilities":null,"opener":"{}",)"
                          R"("loadout":null}})",
                          name(*other)));
    EXPECT_EQ(find_hero(roster().heroes, "rogue")->opener, name(*other));
}

TEST_F(UtilitiesInTown, SteadyFramesSpawnAndWriteNothingOfThePageOrThePicker) {
    // NOTE: without an image source every icon is missing for good, so no page waits for one.
    world().remove_resource<IconSource>();
    s.click(tab(0));
    // Lets the pane finish appearing, since its animation would otherwise write during the frames
    // meant to be idle.
    s.clock->advance(1s);
    s.frames(3);
    ASSERT_EQ(s.count<PickerPane>(), 1u);
    const std::size_t entities = world().query<ecs::Entity>().count();
    const ecs::FrameWrites writes = ecs::count_idle_writes(s.app.app(), 3);
    // Types are matched by name as text, so this list has to follow when one of them is renamed.
    for (const std::string_view type :
         {"Spellbook", "TownBar", "UtilityPicker", "Roster", "Place", "PickerArrow",
          "PickerArrowHead", "PickerPane", "ChoiceIcon", "StatusLine", "Ghost", "Children",
          "Parent"}) {
        EXPECT_FALSE(writes.by_type.contains(type)) << type << ": " << writes.describe();
    }
    EXPECT_EQ(world().query<ecs::Entity>().count(), entities) << "nothing spawned";
}

}  // namespace utilities_town_test
}  // namespace
}  // namespace vornhall::play
