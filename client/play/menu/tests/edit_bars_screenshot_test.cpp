// The edit bars drawn for real under a display, reached as a new player would in the town:
// Escape opens the menu, a page's button starts the mode. Quick keybind mode: pointing at the
// third slot of a stand-in action bar and pressing 3 shows the note on the bar. The HUD layout
// editing: the "Edit Mode" bar with its two-line help. Each picture is compared with a
// reference picture; no art is streamed, so the panels take the toolkit's plain looks.

#include <array>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/gl_window.hpp"
#include "engine/tests/support/reference_image.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/play/menu/tests/menu_display_fixture.hpp"

#include "client/base/states.hpp"
#include "client/play/menu/menu.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/scrollbar.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::play::menu {
namespace {
namespace edit_bars_screenshot_test {

using namespace ecs;

using test::screen_size;

class EditBarsScreenshot : public test::MenuDisplay {
protected:
    void SetUp() override {
        MenuDisplay::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        app.world().resource<NextState<AppState>>().set(AppState::Town);
        frames(3);
        spawn_stand_in_action_bar();
        frames(2);
    }

    /// A stand-in for the action bar (not in the client yet): its 14 slot buttons along the
    /// bottom with their `KeyTarget`s, each showing its key.
    void spawn_stand_in_action_bar() {
        ui::Node bar;
        bar.position_type = ui::PositionType::Absolute;
        bar.top = ui::px(static_cast<float>(screen_size.y) - 72.0f);
        bar.width = ui::percent(100);
        bar.justify_content = ui::JustifyContent::Center;
        bar.column_gap = ui::px(6);
        World& world = app.world();
        const Entity row = world.spawn(bar, ui::Pickable::ignore());
        const std::array<std::string, 14> keys{"1", "2", "3", "4", "5",       "6", "7",
                                               "8", "R", "S-R", "A-R", "T", "V", "E"};
        for (std::uint8_t cell = 0; cell < keys.size(); ++cell) {
            ui::Node node;
            node.width = ui::px(48);
            node.height = ui::px(48);
            node.border = ui::UiRect::all(ui::px(1));
            node.justify_content = ui::JustifyContent::Center;
            node.align_items = ui::AlignItems::Center;
            const Entity button = world.spawn(
                node, ui::BackgroundColor{ui::srgba(0.10f, 0.12f, 0.16f, 1.0f)},
                ui::BorderColor::all(ui::srgba(0.45f, 0.40f, 0.30f, 1.0f)),
                ui::RelativeCursorPosition{}, KeyTarget{slot_action(cell)},
                Name{fmt::format("slot {}", cell)});
            (void)world.set_parent(button, row);
            const Entity label = world.spawn(ui::Text{keys[cell]},
                                             ui::TextFont{{}, 13.0f, ui::FontWeight::Normal},
                                             ui::TextColor{ui::white}, ui::Pickable::ignore());
            (void)world.set_parent(label, button);
        }
    }
    static BoundAction slot_action(std::uint8_t cell) {
        if (cell < 8) {
            return {BoundKind::HotbarSlot, cell};
        }
        if (cell < 11) {
            return {BoundKind::ClassAbility, static_cast<std::uint8_t>(cell - 8)};
        }
        if (cell < 13) {
            return {BoundKind::Utility, static_cast<std::uint8_t>(cell - 11)};
        }
        return {BoundKind::Opener, 0};
    }

    void tap(input::KeyCode code, input::Key logical) {
        send(input::KeyboardInput{code, logical, input::ButtonState::Pressed});
        frames(1);
        send(input::KeyboardInput{code, logical, input::ButtonState::Released});
        frames(1);
    }
    void point_at(Entity node) {
        const ui::ComputedNode* computed = app.world().get<ui::ComputedNode>(node);
        ASSERT_NE(computed, nullptr);
        send(input::CursorMoved{computed->position});
        frames(2);
    }
    /// Clicks the middle of a laid-out node with the primary button.
    void click(Entity node) {
        point_at(node);
        send(input::MouseButtonInput{input::mouse_buttons::left, true});
        frames(1);
        send(input::MouseButtonInput{input::mouse_buttons::left, false});
        frames(2);
    }
    void click(std::string_view name) {
        const Entity found = find_named(app.world(), name);
        ASSERT_FALSE(found.is_null()) << name;
        click(found);
    }
    const toolkit::menu::MenuState& menu() {
        return app.world().resource<toolkit::menu::MenuState>();
    }
};

TEST_F(EditBarsScreenshot, QuickKeybindModeNamesTheThirdSlotsKey) {
    tap(input::KeyCode::Escape, input::named_key(input::NamedKey::Escape));
    ASSERT_TRUE(menu().open);
    click("Key Bindings");
    click("Quick Keybind Mode");
    ASSERT_TRUE(menu().keys_before.has_value());
    ASSERT_FALSE(menu().open);
    // NOTE: the menu's hiding runs for a few frames, and it takes the pointer until it ends.
    frames(20);
    point_at(find_named(app.world(), "slot 2"));
    tap(input::KeyCode::Digit3, input::character_key("3"));
    EXPECT_EQ(app.world().resource<QuickBindNote>().text, "Action 3 is already on 3.");
    EXPECT_EQ(app.world().resource<Settings>().keys, default_key_bindings());
    std::expected<render::Image, std::string> actual = draw();
    ASSERT_TRUE(actual.has_value()) << actual.error();
    EXPECT_TRUE(vornhall::test::matches_reference(
        *actual, "client/play/menu/tests/data/quick_keybind_bar.png", 8));
}

TEST_F(EditBarsScreenshot, TheLayoutBarShowsItsHelpOnTwoLines) {
    tap(input::KeyCode::Escape, input::named_key(input::NamedKey::Escape));
    click("Interface");
    click("Edit");
    ASSERT_TRUE(menu().editing_layout);
    ASSERT_FALSE(menu().open);
    send(input::CursorMoved{glm::vec2(2.0f, 2.0f)});
    std::expected<render::Image, std::string> actual = draw();
    ASSERT_TRUE(actual.has_value()) << actual.error();
    EXPECT_TRUE(vornhall::test::matches_reference(
        *actual, "client/play/menu/tests/data/layout_bar.png", 8));
}

}  // namespace edit_bars_screenshot_test
}  // namespace
}  // namespace vornhall::play::menu
