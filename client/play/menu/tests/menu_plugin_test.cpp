// The menu plugin: its resources and their resets, the lobby's Escape, the one-shot systems
// other screens run, the page kept between openings, the systems placed twice, and the
// tooltips' key texts.

#include <gtest/gtest.h>

#include "client/play/menu/tests/menu_fixture.hpp"
#include "client/play/shared/tip_sources.hpp"

namespace vornhall::play::menu {
namespace {
namespace menu_plugin_test {

using namespace ecs;
using input::KeyCode;
using test::MenuApp;

/// Puts every one of the six resources off its reset value.
void dirty_all(MenuApp& m) {
    // Positional values, so they go to MenuState's fields in declaration order; adding or
    // reordering a field there changes what this line sets. The keys are a copy of the current
    // settings' keys.
    m.state() = toolkit::menu::MenuState{
        BoundAction{BoundKind::Jump, 0}, m.settings().keys, true, true, false, false, false, 4};
    // Nothing runs a frame between this and the transition under test, so the action is still
    // queued when the state change begins.
    m.press({menu_action::CloseMenu{}});
    m.res<Sliding>() = Sliding{SliderKind::FieldOfView, m.now, SliderKind::FieldOfView};
    m.res<QuickBindNote>().text = "Action 1 bound to Q.";
    m.res<WorldDialog>() = WorldDialog{1, 1};
    m.res<SheetPanel>() = SheetPanel{1, 0};
}

// `go` sets the next state and runs a single frame, so each group of checks demands that the reset
// is done within the frame of the transition itself. Town to Lobby leaves the world, Lobby to Town
// leaves the lobby, and each exit has its own list of resources to reset.
TEST(MenuPlugin, LeavingTheWorldResetsAllSixAndLeavingTheLobbyThree) {
    MenuApp m;
    m.go(AppState::Town);
    dirty_all(m);
    m.go(AppState::Lobby);
    EXPECT_EQ(m.state(), toolkit::menu::MenuState{});
    EXPECT_EQ(m.res<Pressed>(), Pressed{});
    EXPECT_EQ(m.res<Sliding>(), Sliding{});
    EXPECT_EQ(m.res<QuickBindNote>(), QuickBindNote{});
    EXPECT_EQ(m.res<WorldDialog>(), WorldDialog{});
    EXPECT_EQ(m.res<SheetPanel>(), SheetPanel{});

    // Dirtied a second time because the first transition put everything back. Without it the last
    // three checks would compare default values and could not tell a kept resource from a reset
    // one.
    dirty_all(m);
    m.go(AppState::Town);
    EXPECT_EQ(m.state(), toolkit::menu::MenuState{});
    EXPECT_EQ(m.res<Pressed>(), Pressed{});
    EXPECT_EQ(m.res<Sliding>(), Sliding{});
    // These three still hold exactly what `dirty_all` wrote, so leaving the lobby must not touch
    // them.
    EXPECT_EQ(m.res<QuickBindNote>().text, "Action 1 bound to Q.");
    EXPECT_EQ(m.res<WorldDialog>(), (WorldDialog{1, 1}));
    EXPECT_EQ(m.res<SheetPanel>(), (SheetPanel{1, 0}));
}

TEST(MenuPlugin, EscapeInTheLobbyCancelsACaptureFirstThenToggles) {
    MenuApp m;
    m.go(AppState::Lobby);
    m.state().open = true;
    // With the menu open and a capture pending, one Escape could do either job. The first press
    // may only drop the capture; the second, with nothing left to cancel, closes the menu, and the
    // third opens it again.
    m.state().capturing = BoundAction{BoundKind::HotbarSlot, 2};
    m.press_key(KeyCode::Escape);
    m.frame();
    EXPECT_EQ(m.state().capturing, std::nullopt);
    EXPECT_TRUE(m.state().open);
    m.press_key(KeyCode::Escape);
    m.frame();
    EXPECT_FALSE(m.state().open);
    // A key held since an earlier frame is no new press.
    m.frame();
    EXPECT_FALSE(m.state().open);
    m.press_key(KeyCode::Escape);
    m.frame();
    EXPECT_TRUE(m.state().open);
}

// Each round sets exactly one of the two flags, so each is shown to hold Escape back on its own.
TEST(MenuPlugin, EscapeInTheLobbyIsLeftToTheChatAndTheStaffDialog) {
    for (bool chat : {true, false}) {
        MenuApp m;
        m.go(AppState::Lobby);
        m.state().chat_typing = chat;
        m.state().moderating = !chat;
        // The pending capture makes both possible reactions visible: cancelling it or toggling
        // `open` would each make the state differ from the copy taken before the key press.
        m.state().capturing = BoundAction{BoundKind::Jump, 0};
        const toolkit::menu::MenuState before = m.state();
        m.press_key(KeyCode::Escape);
        m.frame();
        EXPECT_EQ(m.state(), before) << (chat ? "chat" : "staff dialog");
    }
}

TEST(MenuPlugin, ToggleMenuClearsACaptureAndOpenSettingsKeepsIt) {
    MenuApp m;
    m.go(AppState::Lobby);
    // Bare entities with a name are enough here, since `click` triggers `Clicked` on an entity
    // directly and needs no layout or pointer.
    const Entity micro_menu = m.world().spawn(Name{"Game Menu (Esc)"});
    const Entity settings_button = m.world().spawn(Name{"Settings button"});
    // This observer is bound to no entity, so it hears every `Clicked` in the app and has to sort
    // them by target. The two entities are captured by value.
    m.app.add_observer([micro_menu, settings_button](Trigger<Clicked> click, Commands cmds) {
        if (click.target() == micro_menu) {
            cmds.run_system_cached(toggle_menu);
        } else if (click.target() == settings_button) {
            cmds.run_system_cached(open_settings);
        }
    });
    // The menu starts open on purpose: if `open_settings` toggled instead of opening, the first
    // click would close it. No frame runs between the clicks and the checks, so the queued
    // one-shot systems must have run by the time `click` returns.
    m.state() = toolkit::menu::MenuState{
        .capturing = BoundAction{BoundKind::Jump, 0}, .open = true, .page = 3};
    m.click(settings_button);
    EXPECT_TRUE(m.state().open);
    EXPECT_TRUE(m.state().capturing.has_value()) << "opening keeps a pending capture";
    m.click(micro_menu);
    EXPECT_FALSE(m.state().open);
    EXPECT_EQ(m.state().capturing, std::nullopt);
    EXPECT_EQ(m.state().page, 3);
    m.click(micro_menu);
    EXPECT_TRUE(m.state().open);
}

TEST(MenuPlugin, TheMenuReopensOnTheLastPageUntilTheLobbyIsLeft) {
    MenuApp m;
    m.go(AppState::Lobby);
    // Both page entities are held across closing and reopening, which works because opening shows
    // or hides the same entities instead of spawning new ones.
    const Entity communication = m.named("page Communication");
    const Entity controls = m.named("page Controls");
    m.state().open = true;
    m.frame();
    EXPECT_TRUE(m.is_shown(controls));
    m.click("Communication");
    m.frame();
    // Closing goes through the action queue, so it takes effect in the next frame, not at this
    // line.
    m.press({menu_action::CloseMenu{}});
    m.frame();
    m.state().open = true;
    m.frame();
    EXPECT_TRUE(m.is_shown(communication));
    EXPECT_FALSE(m.is_shown(controls));
    // Tabs are numbered from 0 in their column order, so 3 is Communication and 0 is Controls.
    EXPECT_TRUE(m.is_lit(m.picking(Picks{pick::PageTab{3}})));
    EXPECT_FALSE(m.is_lit(m.picking(Picks{pick::PageTab{0}})));

    m.go(AppState::Town);
    m.go(AppState::Lobby);
    m.state().open = true;
    m.frame();
    // Looked up again by name, because the handles taken above belong to the window of the first
    // stay in the lobby.
    EXPECT_TRUE(m.is_shown(m.named("page Controls")));
    EXPECT_FALSE(m.is_shown(m.named("page Communication")));
}

TEST(MenuPlugin, TheSystemsPlacedTwiceRunOnceAFrameInTheLobbyAndInTheWorld) {
    for (AppState place : {AppState::Lobby, AppState::Town, AppState::Match}) {
        MenuApp m;
        m.go(place);
        // Starting at 0.5, one arrow step gives 0.55; a slider system running twice in the frame
        // would take a second step and miss that value.
        m.settings().volume.music = 0.5f;
        // The cursor position is written by hand because the fixture adds no UI plugin that would
        // work it out from a pointer.
        const Entity track = m.world().spawn(SliderTrack{SliderKind::MusicVolume},
                                             ui::RelativeCursorPosition{{}, true, true});
        m.press_key(KeyCode::ArrowRight);
        m.press({menu_action::Capture{BoundAction{BoundKind::Jump, 0}},
                 menu_action::Capture{BoundAction{BoundKind::Jump, 0}},
                 menu_action::Capture{BoundAction{BoundKind::Jump, 0}}});
        m.frame();
        EXPECT_FLOAT_EQ(m.settings().volume.music, 0.55f) << "one arrow step a frame";
        EXPECT_TRUE(m.state().capturing.has_value()) << "three presses, each applied once";
        // The frame that applies the actions also empties the queue, so none is left to be applied
        // again later.
        EXPECT_TRUE(m.res<Pressed>().actions.empty());
        m.world().despawn(track);
    }
    // The sign-in screen is neither the lobby nor in the world, so the queued page change is not
    // carried out and the page keeps its default of 0.
    MenuApp m;
    m.go(AppState::SignIn);
    m.press({menu_action::ShowPage{2}});
    m.frame();
    EXPECT_EQ(m.state().page, 0) << "nothing runs on the sign-in screen";
}

TEST(MenuPlugin, ActionTipsNameTheCurrentKeyAndFollowARebinding) {
    MenuApp m;
    m.go(AppState::Lobby);
    const TipContext* context = m.world().get_resource<TipContext>();
    ASSERT_NE(context, nullptr);
    // Tips carry the action's kind as a plain 16-bit number instead of the enum, hence the cast.
    const tip::BoundAction jump{static_cast<std::uint16_t>(BoundKind::Jump), 0};
    EXPECT_EQ(context->sources->binding_text(jump), "Space");
    EXPECT_EQ(build_tip_content(Tip{tip::Action{"Jump", jump}}, context->sources.get()).title,
              "Jump (Space)");
    // Slots count from 0, so index 2 is the third slot, whose default key is "3".
    const tip::BoundAction third_slot{static_cast<std::uint16_t>(BoundKind::HotbarSlot), 2};
    EXPECT_EQ(context->sources->binding_text(third_slot), "3");

    m.settings().keys.jump = Binding{bind_input::Keyboard{KeyCode::KeyF}, false, false, true};
    // The texts follow the settings only once a frame has run.
    m.frame();
    EXPECT_EQ(context->sources->binding_text(jump), "Shift-F");
    // A kind number that matches no action gives an empty text instead of failing.
    EXPECT_EQ(context->sources->binding_text(tip::BoundAction{999, 0}), "");
}

TEST(MenuPlugin, TheKeyTextsGoIntoTheTipSourcesWithoutReplacingTheOtherParts) {
    App app;
    app.add_plugins(MinimalPlugins{});
    add_app_states(app);
    app.world().insert_resource(Settings{});
    app.add_plugins(TipSourcesPlugin{});
    // Taken before the menu plugin is added: the last check goes through this earlier handle, so
    // it passes only if the plugin fills in the slots already there. The pointer comparison
    // likewise catches a replaced source object.
    auto slots = app.world().resource<TipParts>().slots;
    const auto* sources_before = app.world().resource<TipContext>().sources.get();
    app.add_plugins(MenuPlugin{});
    EXPECT_EQ(app.world().resource<TipContext>().sources.get(), sources_before);
    EXPECT_NE(slots->key_texts, nullptr);
}

}  // namespace menu_plugin_test
}  // namespace
}  // namespace vornhall::play::menu
