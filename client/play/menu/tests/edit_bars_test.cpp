// The HUD layout bar and the quick keybind bar: built once per world visit, shown exactly
// while their mode is on, their texts, and what their buttons do.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/menu/tests/menu_fixture.hpp"
#include "client/settings/hud_layout.hpp"

namespace vornhall::play::menu {
namespace {
namespace edit_bars_test {

using namespace ecs;
using test::MenuApp;

// Returns every match so that the tests can check the count. Callers that take `front()` must be
// in a world state first, since `front()` on an empty vector is undefined.
template <class Marker>
std::vector<Entity> bars(World& world) {
    std::vector<Entity> found;
    for (Entity e : world.query<Entity, With<Marker>>()) {
        found.push_back(e);
    }
    return found;
}

/// The texts under `root`, depth first.
void texts_under(World& world, Entity root, std::vector<std::string>& out) {
    // A node's own text goes in before those of its children, so the expected lists below follow
    // the order of the children.
    if (const ui::Text* text = world.get<ui::Text>(root)) {
        out.push_back(text->value);
    }
    if (const Children* children = world.get<Children>(root)) {
        for (Entity child : *children) {
            texts_under(world, child, out);
        }
    }
}

// Visibility is not consulted, so the texts of a hidden bar are collected as well.
std::vector<std::string> texts_of(World& world, Entity root) {
    std::vector<std::string> out;
    texts_under(world, root, out);
    return out;
}

// Going back to the lobby between the two world states shows that the second visit builds new bars
// instead of adding to the first visit's, which would make the count 2.
TEST(EditBars, OneOfEachPerWorldVisitDespawnedOnLeaving) {
    MenuApp m;
    m.go(AppState::Lobby);
    EXPECT_TRUE(bars<EditBar>(m.world()).empty());
    EXPECT_TRUE(bars<QuickBindBar>(m.world()).empty());
    for (AppState world_state : {AppState::Town, AppState::Match}) {
        m.go(world_state);
        EXPECT_EQ(bars<EditBar>(m.world()).size(), 1u);
        EXPECT_EQ(bars<QuickBindBar>(m.world()).size(), 1u);
        m.go(AppState::Lobby);
        EXPECT_TRUE(bars<EditBar>(m.world()).empty());
        EXPECT_TRUE(bars<QuickBindBar>(m.world()).empty());
    }
}

TEST(EditBars, HoldTheirTitleHelpNoteAndButtons) {
    MenuApp m;
    m.go(AppState::Town);
    World& world = m.world();
    // The layout bar is read while its mode is off, which works because its texts do not depend on
    // the refresh.
    EXPECT_EQ(texts_of(world, bars<EditBar>(world).front()),
              (std::vector<std::string>{
                  "Edit Mode",
                  "Drag a part to move it; it snaps to a grid and the screen's middle.\n"
                  "Arrow keys nudge the last one moved (Shift: 8 px). Right-click puts one back.",
                  "Reset Positions", "Done"}));
    // The mode has to be on before the quick keybind bar is read: its third text is the note, and
    // `refresh_menu_widgets` writes texts only while the menu is open or `keys_before` is set.
    m.press({menu_action::StartQuickBind{}});
    m.frame();
    EXPECT_EQ(texts_of(world, bars<QuickBindBar>(world).front()),
              (std::vector<std::string>{
                  "Quick Keybind Mode",
                  "Point at an action button and press a key to bind it. Esc or Okay when done.",
                  "Point at an action button and press a key.", "Reset to Default", "Cancel",
                  "Okay"}));
}

TEST(EditBars, EachShowsExactlyWhileItsModeIsOn) {
    MenuApp m;
    m.go(AppState::Town);
    const Entity layout = bars<EditBar>(m.world()).front();
    const Entity quick = bars<QuickBindBar>(m.world()).front();
    // Both bars are checked together, layout bar first, so each step also proves that the other
    // bar stayed hidden.
    const auto shown = [&] { return std::pair{m.is_shown(layout), m.is_shown(quick)}; };
    EXPECT_EQ(shown(), std::pair(false, false));
    m.press({menu_action::EditLayout{}});
    m.frame();
    EXPECT_EQ(shown(), std::pair(true, false));
    m.click("Done");
    m.frame();
    EXPECT_EQ(shown(), std::pair(false, false));
    // The mode flag is checked besides the visibility, because it is the state the bar's
    // visibility is derived from.
    EXPECT_FALSE(m.res<toolkit::menu::MenuState>().editing_layout);
    m.press({menu_action::StartQuickBind{}});
    m.frame();
    EXPECT_EQ(shown(), std::pair(false, true));
    m.click("Okay");
    m.frame();
    EXPECT_EQ(shown(), std::pair(false, false));
    EXPECT_FALSE(m.res<toolkit::menu::MenuState>().keys_before.has_value());
}

TEST(EditBars, ResetPositionsEmptiesTheMapAndKeepsEditing) {
    MenuApp m;
    m.go(AppState::Town);
    m.press({menu_action::EditLayout{}});
    m.frame();
    m.click("Reset Positions");
    m.frame();
    // The first click covers a reset with nothing to remove; the second one, below, has a moved
    // chat part to put back.
    EXPECT_TRUE(m.res<Settings>().hud.empty()) << "nothing moved: still empty";
    m.settings().hud = HudLayout{{HudPart::Chat, {16.0f, -8.0f}}};
    m.click("Reset Positions");
    m.frame();
    EXPECT_TRUE(m.res<Settings>().hud.empty());
    // Unlike "Done", the reset leaves the mode on, so the player can go on dragging parts.
    EXPECT_TRUE(m.res<toolkit::menu::MenuState>().editing_layout);
}

TEST(EditBars, TheQuickKeybindButtonsResetCancelAndShowTheNote) {
    MenuApp m;
    m.go(AppState::Town);
    // A changed key makes the bindings differ from the defaults before the mode starts. If they
    // were equal, the last comparison would pass even if "Cancel" restored nothing.
    m.settings().keys.jump = Binding{bind_input::Keyboard{input::KeyCode::KeyQ}};
    // A copy, not a reference, so the reset below cannot alter what the end of the test compares
    // with.
    const KeyBindings before = m.res<Settings>().keys;
    m.press({menu_action::StartQuickBind{}});
    m.frame();
    m.click("Reset to Default");
    m.frame();
    EXPECT_EQ(m.res<Settings>().keys, default_key_bindings());
    EXPECT_EQ(m.value_text(MenuValue{menu_value::QuickBindText{}}),
              "Every key is back to its default.");
    // Cancelling after a reset has to bring back the bindings from the start of the mode, with
    // jump on Q, and not the defaults that the reset has just stored.
    m.click("Cancel");
    m.frame();
    EXPECT_EQ(m.res<Settings>().keys, before);
    EXPECT_FALSE(m.res<toolkit::menu::MenuState>().keys_before.has_value());
}

}  // namespace edit_bars_test
}  // namespace
}  // namespace vornhall::play::menu
