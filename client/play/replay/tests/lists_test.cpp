// The speed and camera lists: their entries and current mark, picking, closing on a press
// elsewhere, the list buttons' tooltips put away while their list is open, and the panel's
// place under its button.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/replay/tests/replay_ui_fixture.hpp"
#include "client/play/replay/ui_internal.hpp"
#include "client/play/shared/scoreboard_links.hpp"

namespace vornhall::play::replay::test {
namespace {

/// One entry as shown: its text, colour and whether it has the current entry's border.
struct Shown {
    std::string text;
    ui::Color color;
    bool is_current = false;
    bool operator==(const Shown&) const = default;
};

// Reads the open list from the panel's children, in their order: the first child of an entry is
// its text, and a top border more than half opaque marks the current one. A closed list has no
// panel and gives an empty vector.
std::vector<Shown> entries(ReplayUiApp& ui) {
    std::vector<Shown> out;
    const ecs::Entity panel = ui.only<ListPanel>();
    if (panel.is_null()) {
        return out;
    }
    for (const ecs::Entity entry : ui.world().get<ecs::Children>(panel)->list) {
        const ecs::Entity text = ui.world().get<ecs::Children>(entry)->list.front();
        const ui::BorderColor* border = ui.world().get<ui::BorderColor>(entry);
        out.push_back(Shown{ui.world().get<ui::Text>(text)->value,
                            ui.world().get<ui::TextColor>(text)->color, border->top.a > 0.5f});
    }
    return out;
}

std::vector<std::string> texts(ReplayUiApp& ui) {
    std::vector<std::string> out;
    for (const Shown& entry : entries(ui)) {
        out.push_back(entry.text);
    }
    return out;
}

ecs::Entity entry_named(ReplayUiApp& ui, std::string_view name) {
    return ecs::find_named(ui.world(), name);
}

// The reference points into the button's live component, so a test that compares across presses
// takes a copy first.
const Tip& tip_of(ReplayUiApp& ui, std::string_view title) {
    return *ui.world().get<Tip>(ui.bar_button(title));
}

TEST(ReplayLists, TheCameraListHasAsPlayedTheHeroesInRosterOrderAndFree) {
    ReplayUiApp ui;
    ui.world().insert_resource(online::NetContent{nullptr, {"mage", "priest"}});
    ui.world().insert_resource(scoreboard::ClassColors{[](std::string_view key) {
        return key == "mage" ? ui::srgba(0.25f, 0.78f, 0.92f, 1.0f)
                             : ui::srgba(1.0f, 1.0f, 1.0f, 1.0f);
    }});
    // The third argument indexes the content's two classes, so 9 is out of range, and Fy has none.
    // Totem and Wolf carry a fourth argument and no class, and the list leaves them out.
    ui.set_roster({roster_unit(1, "Ana", 0), roster_unit(2, "Bo", 1),
                   roster_unit(7, "Totem", {}, 2), roster_unit(3, "Cy", 0),
                   roster_unit(4, "Di", 1), roster_unit(8, "Wolf", {}, 4),
                   roster_unit(5, "Ed", 9), roster_unit(6, "Fy")});
    // Started before the list is built, so that the warning is counted.
    ecs::LogCapture log;
    ui.click_button("Camera (C)");
    EXPECT_EQ(texts(ui), (std::vector<std::string>{"As played", "Ana", "Bo", "Cy", "Di", "Ed",
                                                   "Fy", "Free"}));
    // Row 0 is "As played", so the heroes start at 1: Ana is row 1, Ed row 5 and Fy row 6.
    const std::vector<Shown> shown = entries(ui);
    EXPECT_TRUE(shown[0].is_current);
    EXPECT_EQ(shown[1].color, ui::srgba(0.25f, 0.78f, 0.92f, 1.0f));
    // A class the content does not have and no class both show in gold, with one warning.
    EXPECT_EQ(shown[5].color, ui::srgba(1.0f, 0.82f, 0.0f, 1.0f));
    EXPECT_EQ(shown[6].color, ui::srgba(1.0f, 0.82f, 0.0f, 1.0f));
    EXPECT_EQ(log.count("the replay names a class the content does not have"), 1);

    ui.click_at(ui.centre(entry_named(ui, "Cy")));
    // The camera stores the unit's id, not its row; for Cy both happen to be 3.
    EXPECT_EQ(ui.watching().camera, (CameraChoice{CameraMode::Following, 3}));
    EXPECT_EQ(ui.world().resource<OpenList>().list, ListKind::None);
    EXPECT_TRUE(ui.only<ListPanel>().is_null());
    ui.click_button("Camera (C)");
    EXPECT_TRUE(entries(ui)[3].is_current);
    // Opening the list again has shown the same heroes without a second warning.
    EXPECT_EQ(log.count("the replay names a class the content does not have"), 1);
}

TEST(ReplayLists, WithoutARosterTheCameraListHasAsPlayedAndFree) {
    ReplayUiApp ui;
    ui.click_button("Camera (C)");
    // These two entries do not come from the roster.
    EXPECT_EQ(texts(ui), (std::vector<std::string>{"As played", "Free"}));
}

TEST(ReplayLists, ThePickedSpeedIsMarkedOnTheNextOpening) {
    ReplayUiApp ui;
    ui.click_button("Speed");
    EXPECT_EQ(texts(ui), (std::vector<std::string>{"\u00bc\u00d7", "\u00bd\u00d7", "1\u00d7",
                                                   "2\u00d7", "4\u00d7"}));
    // Row 2 is 1×, the speed the replay starts at; picking 2× moves the mark to row 3.
    EXPECT_TRUE(entries(ui)[2].is_current);
    ui.click_at(ui.centre(entry_named(ui, "2\u00d7")));
    EXPECT_EQ(ui.watching().speed, 2.0f);
    EXPECT_TRUE(ui.only<ListPanel>().is_null());
    EXPECT_EQ(ui.label(Label::Speed), "2\u00d7");
    ui.click_button("Speed");
    EXPECT_FALSE(entries(ui)[2].is_current);
    EXPECT_TRUE(entries(ui)[3].is_current);
}

TEST(ReplayLists, SwitchingListsGivesTheOtherButtonItsTooltipBack) {
    ReplayUiApp ui;
    const Tip speed_tip = tip_of(ui, "Speed");
    const Tip camera_tip = tip_of(ui, "Camera (C)");
    ui.click_button("Camera (C)");
    // The button of the open list has its tooltip emptied, and the tooltip has to come back
    // unchanged when the list closes or gives way to the other one.
    EXPECT_TRUE(tip_of(ui, "Camera (C)").is_empty());
    EXPECT_EQ(tip_of(ui, "Speed"), speed_tip);
    // One press swaps the lists; the first need not be closed beforehand.
    ui.click_button("Speed");
    EXPECT_EQ(ui.world().resource<OpenList>().list, ListKind::Speed);
    EXPECT_EQ(tip_of(ui, "Camera (C)"), camera_tip);
    EXPECT_TRUE(tip_of(ui, "Speed").is_empty());
    ui.click_button("Speed");
    EXPECT_EQ(ui.world().resource<OpenList>().list, ListKind::None);
    EXPECT_EQ(tip_of(ui, "Speed"), speed_tip);
    EXPECT_TRUE(ui.only<ListPanel>().is_null());
}

TEST(ReplayLists, APressOutsideClosesAndAPressOnTheOpenListsButtonIsLeftToIt) {
    for (const input::MouseButton which :
         {input::mouse_buttons::left, input::mouse_buttons::right, input::mouse_buttons::middle}) {
        // A fresh app per mouse button, so that each press meets a list that is open.
        ReplayUiApp ui;
        ui.click_button("Speed");
        ui.move_to({640.0f, 600.0f});
        ui.button(true, which);
        ui.button(false, which);
        EXPECT_EQ(ui.world().resource<OpenList>().list, ListKind::None);
        EXPECT_TRUE(ui.only<ListPanel>().is_null());
    }
    ReplayUiApp ui;
    ui.click_button("Speed");
    // A press inside the panel (between entries' padding) keeps it.
    const ui::Rect panel = ui.rect(ui.only<ListPanel>());
    ui.click_at({panel.min.x + 2.0f, panel.min.y + 2.0f});
    EXPECT_EQ(ui.world().resource<OpenList>().list, ListKind::Speed);
    ui.move_to(ui.centre(ui.bar_button("Speed")));
    ui.button(true);
    // Press and release are checked apart. Had the press counted as outside, the list would be
    // closed by the time the release completed the click, and the click would open it again.
    EXPECT_EQ(ui.world().resource<OpenList>().list, ListKind::Speed);
    ui.button(false);
    EXPECT_EQ(ui.world().resource<OpenList>().list, ListKind::None);
}

TEST(ReplayLists, ThePanelSitsFourPixelsUnderItsButtonAtEveryScale) {
    for (const float scale : {1.0f, 1.5f}) {
        SCOPED_TRACE(scale);
        ReplayUiApp ui;
        ui.world().resource<ui::UiScale>().value = scale;
        // The new scale has to reach the layout before the button is looked up and pressed.
        ui.step();
        ui.step();
        ui.click_button("Camera (C)");
        ui.step();
        const ui::Rect button = ui.rect(ui.bar_button("Camera (C)"));
        const ui::Rect panel = ui.rect(ui.only<ListPanel>());
        // Laid out in physical pixels at this scale: 4 logical px under the button.
        EXPECT_NEAR(panel.min.x, button.min.x, 0.5f);
        // The gap grows with the scale: 4 px at 1.0 and 6 px at 1.5, within half a pixel.
        EXPECT_NEAR(panel.min.y - button.max.y, 4.0f * scale, 0.5f);
    }
}

}  // namespace
}  // namespace vornhall::play::replay::test
