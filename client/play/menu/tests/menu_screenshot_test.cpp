// The game menu drawn for real under a display, as a new player meets it: in the lobby opened
// with Escape, each of its six pages shown by clicking its tab; in the town as a guest, opened
// with the micro menu's button. Each picture is compared with a reference picture. No art is
// streamed, so panels, buttons, sliders and check boxes take the toolkit's plain looks.

#include <memory>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/render/png_io.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/gl_window.hpp"
#include "engine/tests/support/reference_image.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/play/menu/tests/menu_display_fixture.hpp"

#include "client/account/session.hpp"
#include "client/base/states.hpp"
#include "client/play/menu/menu.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/contrast.hpp"
#include "client/toolkit/scrollbar.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/tests/lit_labels.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::play::menu {
namespace {
namespace menu_screenshot_test {

using namespace ecs;

using test::screen_size;

/// The colour drawn at a point of the picture (sRGB, opaque).
ui::Color drawn_colour(const render::Image& image, glm::vec2 at) {
    const auto x = static_cast<std::size_t>(at.x);
    const auto y = static_cast<std::size_t>(at.y);
    const std::span<const std::uint8_t> bytes = image.level_bytes(0);
    const std::size_t i = (y * image.width + x) * 4;
    return ui::srgba(bytes[i] / 255.0f, bytes[i + 1] / 255.0f, bytes[i + 2] / 255.0f, 1.0f);
}

class MenuScreenshot : public test::MenuDisplay {
protected:
    void go(AppState state) {
        app.world().resource<NextState<AppState>>().set(state);
        frames(3);
    }
    void tap_escape() {
        send(input::KeyboardInput{input::KeyCode::Escape, input::named_key(input::NamedKey::Escape),
                                  input::ButtonState::Pressed});
        frames(1);
        send(input::KeyboardInput{input::KeyCode::Escape, input::named_key(input::NamedKey::Escape),
                                  input::ButtonState::Released});
        frames(1);
    }
    /// Clicks the middle of a laid-out node with the primary button.
    void click(Entity node) {
        const ui::ComputedNode* computed = app.world().get<ui::ComputedNode>(node);
        ASSERT_NE(computed, nullptr);
        send(input::CursorMoved{computed->position});
        frames(2);
        send(input::MouseButtonInput{input::mouse_buttons::left, true});
        frames(1);
        send(input::MouseButtonInput{input::mouse_buttons::left, false});
        frames(2);
        // NOTE: the pointer leaves, so no hover glow shows in the picture.
        send(input::CursorMoved{glm::vec2(2.0f, 2.0f)});
        frames(2);
    }

};

TEST_F(MenuScreenshot, TheLobbysSixPagesOpenedWithEscapeMatchTheReferences) {
    go(AppState::Lobby);
    tap_escape();
    ASSERT_TRUE(app.world().resource<toolkit::menu::MenuState>().open);
    const char* const tabs[] = {"Controls",      "Key Bindings", "Interface",
                                "Communication", "Graphics",     "Sound"};
    for (int page = 0; page < 6; ++page) {
        if (page > 0) {
            click(find_named(app.world(), tabs[page]));
        }
        ASSERT_EQ(app.world().resource<toolkit::menu::MenuState>().page, page) << tabs[page];
        std::expected<render::Image, std::string> actual = draw();
        ASSERT_TRUE(actual.has_value()) << actual.error();
        // Every tab's label stands out from the face drawn behind it, the lit one's too, and
        // stays inside its button.
        for (int tab = 0; tab < 6; ++tab) {
            const Entity button = find_named(app.world(), tabs[tab]);
            const ui::Rect box = app.world().get<ui::ComputedNode>(button)->rect();
            const Entity label = app.world().get<Children>(button)->list.back();
            const ui::Rect text = app.world().get<ui::ComputedNode>(label)->rect();
            const ui::Color ink = app.world().get<ui::TextColor>(label)->color;
            // NOTE: beside the label, where a lit tab's light is as faint as behind it; its
            // rim, at the button's edge, is brighter.
            const ui::Color face =
                drawn_colour(*actual, {text.min.x - 3.0f, (text.min.y + text.max.y) * 0.5f});
            EXPECT_GE(contrast_ratio(ink, face), 4.5f)
                << "page " << page << ", the " << tabs[tab] << " tab";
            EXPECT_GE(text.min.x, box.min.x + 8.0f) << tabs[tab];
            EXPECT_LE(text.max.x, box.max.x - 8.0f) << tabs[tab];
        }
        // The shown page's tab and, on the Graphics page, the chosen shadows are lit.
        EXPECT_TRUE(toolkit::test::lit_labels_stand_out(app.world(), *actual, page == 4 ? 2 : 1))
            << tabs[page];
        EXPECT_TRUE(vornhall::test::matches_reference(
            *actual, fmt::format("client/play/menu/tests/data/lobby_page_{}.png", page), 8))
            << tabs[page];
    }
}

TEST_F(MenuScreenshot, TheSelectedTabAndOptionStandOutFromTheirLightInTheProgramsArt) {
    auto icons = std::make_shared<toolkit::test::TableIcons>();
    ASSERT_EQ(toolkit::test::add_stand_in_art(app.world(), *icons,
                                              toolkit::test::development_carved_art())
                  .size(),
              3u);
    app.world().insert_resource(IconSource{icons});
    go(AppState::Lobby);
    tap_escape();
    click(find_named(app.world(), "Graphics"));
    std::expected<render::Image, std::string> actual = draw();
    ASSERT_TRUE(actual.has_value()) << actual.error();
    ASSERT_GT(toolkit::test::lights_in_art(app.world()), 0u) << "the lights wear the art";
    const ::testing::AssertionResult standing_out =
        toolkit::test::lit_labels_stand_out(app.world(), *actual, 2);
    if (!standing_out) {
        (void)render::write_png("menu_selected_in_art_actual.png", *actual);
    }
    EXPECT_TRUE(standing_out) << "the Graphics tab and the chosen shadows, \"High\"";
}

TEST_F(MenuScreenshot, TheTownWindowOfAGuestOpenedFromTheMicroMenuMatchesTheReference) {
    account::Session guest;
    app.world().insert_resource(guest);
    go(AppState::Town);
    // A stand-in for the micro menu's game menu button, which runs `toggle_menu`.
    ui::Node corner;
    corner.position_type = ui::PositionType::Absolute;
    corner.right = ui::px(8);
    corner.bottom = ui::px(8);
    corner.width = ui::px(32);
    corner.height = ui::px(32);
    const Entity micro_menu =
        app.world().spawn(corner, ui::BackgroundColor{ui::srgba(0.3f, 0.25f, 0.15f)}, UiButton{},
                          ui::RelativeCursorPosition{});
    app.world().observe(
        micro_menu, [](Trigger<Clicked>, Commands cmds) { cmds.run_system_cached(toggle_menu); });
    frames(2);
    click(micro_menu);
    ASSERT_TRUE(app.world().resource<toolkit::menu::MenuState>().open);
    std::expected<render::Image, std::string> actual = draw();
    ASSERT_TRUE(actual.has_value()) << actual.error();
    EXPECT_TRUE(vornhall::test::matches_reference(
        *actual, "client/play/menu/tests/data/town_guest.png", 8));
}

}  // namespace menu_screenshot_test
}  // namespace
}  // namespace vornhall::play::menu
