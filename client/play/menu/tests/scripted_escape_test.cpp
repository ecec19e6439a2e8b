// The world's Escape and quick keybind mode in the whole client, playing a scripted duel over
// the socket-free outlet: Escape stops the player's cast and keeps the target, then clears
// the target (telling the server, which knows it), then opens the menu; in quick keybind
// mode a slot's key binds (or names) the slot and casts nothing.

#include <gtest/gtest.h>

#include "client/play/input/tests/scripted_duel_fixture.hpp"
#include "client/play/menu/menu.hpp"
#include "client/toolkit/tooltip.hpp"

namespace vornhall::play::menu {
namespace {

using input::KeyCode;
using play::test::ScriptedDuel;

TEST(ScriptedEscape, StopsTheCastThenClearsTheTargetThenOpensTheMenu) {
    ScriptedDuel d;
    ASSERT_TRUE(d.enter_match());
    d.res<Target>() = Target{ScriptedDuel::warrior};
    // NOTE: the targeting's part, which tells the server the target with every input.
    d.res<online::PlayerIntent>().target = ScriptedDuel::warrior;
    ASSERT_TRUE(d.frames_until(
        [&] { return d.me() != nullptr && d.me()->target == ScriptedDuel::warrior; }, 30));

    d.tap(KeyCode::Digit1);
    ASSERT_TRUE(d.frames_until([&] { return d.me() != nullptr && d.me()->cast; }, 30))
        << "the server shows Frostbolt's cast";
    d.tap(KeyCode::Escape);
    EXPECT_EQ(d.res<Target>().unit, ScriptedDuel::warrior) << "the target stays";
    ASSERT_TRUE(d.frames_until(
        [&] { return d.heard<protocol::action::StopCasting>().size() == 1; }, 10));
    ASSERT_TRUE(d.frames_until([&] { return d.me() != nullptr && !d.me()->cast; }, 30))
        << "the server stopped the cast";
    EXPECT_FALSE(d.res<toolkit::menu::MenuState>().open);

    // Past the second in which the attempt still counts as casting.
    for (int i = 0; i < 70; ++i) {
        d.frame();
    }
    d.tap(KeyCode::Escape);
    EXPECT_EQ(d.res<Target>().unit, std::nullopt);
    ASSERT_TRUE(d.frames_until(
        [&] { return d.heard<protocol::action::ClearTarget>().size() == 1; }, 10));
    EXPECT_FALSE(d.res<toolkit::menu::MenuState>().open);

    d.tap(KeyCode::Escape);
    EXPECT_TRUE(d.res<toolkit::menu::MenuState>().open);
    for (int i = 0; i < 10; ++i) {
        d.frame();
    }
    EXPECT_EQ(d.heard<protocol::action::StopCasting>().size(), 1u);
    EXPECT_EQ(d.heard<protocol::action::ClearTarget>().size(), 1u);
}

TEST(ScriptedEscape, WithoutATargetTheServerKnowsNothingIsAskedToClear) {
    ScriptedDuel d;
    ASSERT_TRUE(d.enter_match());
    // A target the server was never told of: cleared here only.
    d.res<Target>() = Target{ScriptedDuel::warrior};
    d.tap(KeyCode::Escape);
    EXPECT_EQ(d.res<Target>().unit, std::nullopt);
    EXPECT_FALSE(d.res<toolkit::menu::MenuState>().open);
    for (int i = 0; i < 10; ++i) {
        d.frame();
    }
    EXPECT_TRUE(d.heard<protocol::action::ClearTarget>().empty());
}

TEST(ScriptedEscape, AnAttemptHalfASecondAgoCountsAsCastingBeforeTheSnapshotShowsIt) {
    ScriptedDuel d;
    ASSERT_TRUE(d.enter_match());
    d.res<Target>() = Target{ScriptedDuel::warrior};
    ASSERT_TRUE(d.me() != nullptr && !d.me()->cast);
    // NOTE: an attempt the server has not answered yet, as the cast attempt leaves it.
    d.feedback().global_cooldown_at = d.app.now() - std::chrono::milliseconds(500);
    d.tap(KeyCode::Escape);
    EXPECT_EQ(d.res<Target>().unit, ScriptedDuel::warrior);
    EXPECT_TRUE(d.frames_until(
        [&] { return d.heard<protocol::action::StopCasting>().size() == 1; }, 10));
    EXPECT_FALSE(d.res<toolkit::menu::MenuState>().open);
}

TEST(ScriptedQuickBind, ASlotsKeyNamesTheSlotAndCastsNothing) {
    ScriptedDuel d;
    ASSERT_TRUE(d.enter_match());
    d.res<Target>() = Target{ScriptedDuel::warrior};
    const content::SpellId frostbolt = d.spell("mage.frostbolt");
    // NOTE: a stand-in for the action bar's first slot button, under the cursor.
    ui::RelativeCursorPosition over;
    over.is_over = over.is_over_subtree = true;
    d.app.app().world().spawn(KeyTarget{BoundAction{BoundKind::HotbarSlot, 0}}, over,
                              Tip{tip::OwnSpell{frostbolt}});
    d.res<Pressed>().actions.push_back(menu_action::StartQuickBind{});
    d.frame();
    ASSERT_TRUE(d.res<toolkit::menu::MenuState>().keys_before.has_value());

    d.tap(KeyCode::Digit1);
    const std::string name = scripted::builtin_pack()->spells[frostbolt].name;
    EXPECT_EQ(d.res<QuickBindNote>().text, name + " is already on 1.");
    d.tap(KeyCode::KeyQ);
    EXPECT_EQ(d.res<QuickBindNote>().text, name + " bound to Q.");
    d.tap(KeyCode::KeyQ);
    for (int i = 0; i < 10; ++i) {
        d.frame();
    }
    EXPECT_FALSE(d.feedback().casting.has_value());
    EXPECT_TRUE(d.heard<protocol::action::CastSpell>().empty());

    // Escape ends the mode and keeps the binding; now Q casts.
    d.tap(KeyCode::Escape);
    EXPECT_FALSE(d.res<toolkit::menu::MenuState>().keys_before.has_value());
    EXPECT_FALSE(d.res<toolkit::menu::MenuState>().open);
    d.tap(KeyCode::KeyQ);
    EXPECT_TRUE(d.frames_until(
        [&] { return d.heard<protocol::action::CastSpell>().size() == 1; }, 10));
}

}  // namespace
}  // namespace vornhall::play::menu
