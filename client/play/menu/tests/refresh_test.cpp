// The widget refresh: what it leaves alone while the menu is closed, the edit bars, the
// chosen buttons, the binding and slider texts, fills and knobs, the check marks, and that
// an unchanged text is not written.

#include <gtest/gtest.h>

#include "client/play/menu/tests/menu_fixture.hpp"

namespace vornhall::play::menu {
namespace {
namespace refresh_test {

using namespace ecs;
using test::MenuApp;

// Changes settings behind a closed menu and then counts what a frame writes. Zero writes proves
// the refresh is skipped, and opening the menu afterwards proves the skip loses nothing: the
// volume and the key changed in the meantime must show at once.
TEST(MenuRefresh, AClosedMenuWithBothModesOffIsLeftAloneEvenWhenSettingsChange) {
    MenuApp m;
    m.go(AppState::Lobby);
    const Entity edit = m.world().spawn(EditBar{}, transform::Visibility{});
    const Entity quick = m.world().spawn(QuickBindBar{}, transform::Visibility{});
    // Gives the newly spawned bars a frame to settle as hidden, so that a first write to them does
    // not fall into the frame counted below.
    m.frame();
    EXPECT_FALSE(m.is_shown(m.root()));
    EXPECT_FALSE(m.is_shown(edit));
    EXPECT_FALSE(m.is_shown(quick));
    m.settings().graphics.bloom = false;
    m.settings().volume.master = 0.3f;
    m.settings().keys.jump = Binding{bind_input::Keyboard{input::KeyCode::KeyQ}};
    // Separates the test's own edits above from the counted frame, which should report what the
    // systems write and not what the test wrote.
    m.world().increment_change_tick();
    const FrameWrites writes = count_idle_writes(m.app);
    EXPECT_EQ(writes.total, 0u) << writes.describe();

    // Opening brings everything up to date in that frame.
    m.state().open = true;
    // One frame is enough for both texts: the stored 0.3 reads as "30%", and the new jump key as
    // "Q".
    m.frame();
    EXPECT_EQ(m.value_text(MenuValue{menu_value::SliderText{SliderKind::MasterVolume}}), "30%");
    EXPECT_EQ(m.value_text(MenuValue{menu_value::BindingText{{BoundKind::Jump, 0}}}), "Q");
}

// Each bar is tied to its own mode and not to the menu being open: `editing_layout` shows one, a
// filled `keys_before` shows the other, and the menu's root stays hidden meanwhile.
TEST(MenuRefresh, TheEditBarsFollowTheirModes) {
    MenuApp m;
    m.go(AppState::Town);
    const Entity edit = m.world().spawn(EditBar{}, transform::Visibility{});
    const Entity quick = m.world().spawn(QuickBindBar{}, transform::Visibility{});
    m.state().editing_layout = true;
    m.frame();
    EXPECT_TRUE(m.is_shown(edit));
    EXPECT_FALSE(m.is_shown(quick));
    EXPECT_FALSE(m.is_shown(m.root()));
    // Assigning a whole new state switches modes in one step. The fields not named fall back to
    // their defaults, which ends layout editing, while `keys_before` holding a value is what turns
    // quick keybind mode on.
    m.state() = toolkit::menu::MenuState{.keys_before = m.settings().keys};
    m.frame();
    EXPECT_FALSE(m.is_shown(edit));
    EXPECT_TRUE(m.is_shown(quick));
    // Quick keybind mode on and the menu closed: key texts still follow the bindings.
    m.settings().keys.hotbar[0] = Binding{bind_input::Keyboard{input::KeyCode::KeyQ}};
    m.frame();
    EXPECT_EQ(m.value_text(MenuValue{menu_value::BindingText{{BoundKind::HotbarSlot, 0}}}), "Q");
}

// Covers how a binding is matched with the one being captured. For hotbar slots the index counts,
// so slot 2 waits while slot 3 keeps its key; for other kinds the index is ignored.
TEST(MenuRefresh, OnlyTheMatchingBindingWaitsForAKey) {
    MenuApp m;
    m.go(AppState::Lobby);
    m.state().open = true;
    m.state().capturing = BoundAction{BoundKind::HotbarSlot, 2};
    m.frame();
    // Finds the text by the value it displays, so the test does not depend on where the menu
    // places the row.
    const auto text = [&](BoundAction action) {
        return m.value_text(MenuValue{menu_value::BindingText{action}});
    };
    // Finds the button by the choice it makes; text and light are looked up separately, and both
    // have to follow the capture.
    const auto lit = [&](BoundAction action) {
        return m.is_lit(m.picking(Picks{pick::CaptureBinding{action}}));
    };
    EXPECT_EQ(text({BoundKind::HotbarSlot, 2}), "Press a key or button\u2026");
    EXPECT_TRUE(lit({BoundKind::HotbarSlot, 2}));
    // Slot indices start at 0 while the default keys start at 1, so index 3 shows "4" and index 2
    // shows "3" once it stops waiting.
    EXPECT_EQ(text({BoundKind::HotbarSlot, 3}), "4");
    EXPECT_FALSE(lit({BoundKind::HotbarSlot, 3}));
    // The 5 is deliberately different from the 0 looked up below: a plain comparison of both
    // fields would leave the jump row unlit.
    m.state().capturing = BoundAction{BoundKind::Jump, 5};
    m.frame();
    EXPECT_EQ(text({BoundKind::Jump, 0}), "Press a key or button\u2026");
    EXPECT_TRUE(lit({BoundKind::Jump, 0}));
    // Moving the capture to another action has to give the previous row its key text back and put
    // out its light.
    EXPECT_EQ(text({BoundKind::HotbarSlot, 2}), "3");
    EXPECT_FALSE(lit({BoundKind::HotbarSlot, 2}));
}

// A button is lit when its choice equals the current setting, so in each group one value is lit
// and its siblings are dark.
TEST(MenuRefresh, TheCurrentChoicesAreLit) {
    MenuApp m;
    m.go(AppState::Lobby);
    m.settings().graphics.screen = Screen::Borderless;
    m.settings().graphics.shadows = ShadowQuality::Low;
    m.state().open = true;
    m.state().page = 4;
    m.frame();
    // Goes through the tabs from 0 to 5, which catches a second lit tab as well as a missing one.
    // The cast to int makes a failure print the page as a number and not as a character.
    for (std::uint8_t page = 0; page < 6; ++page) {
        EXPECT_EQ(m.is_lit(m.picking(Picks{pick::PageTab{page}})), page == 4) << int(page);
    }
    EXPECT_TRUE(m.is_lit(m.picking(Picks{pick::ScreenValue{Screen::Borderless}})));
    EXPECT_FALSE(m.is_lit(m.picking(Picks{pick::ScreenValue{Screen::Windowed}})));
    EXPECT_TRUE(m.is_lit(m.picking(Picks{pick::ShadowsValue{ShadowQuality::Low}})));
    // The test never sets antialiasing, so this also relies on Msaa being the default setting.
    EXPECT_TRUE(m.is_lit(m.picking(Picks{pick::AntialiasingValue{Antialiasing::Msaa}})));
    EXPECT_FALSE(m.is_lit(m.named("Exit Game"))) << "a button without a choice is never lit";
}

// One stored setting with what the slider must show for it: the text, and the position along the
// track in percent, which fill and knob share.
struct SliderCase {
    SliderKind kind;
    float stored;
    std::string text;
    float percent;
};

// Text and position are derived separately from the stored value. A volume of 0.125 reads "12%"
// while the fill stays at 12.5, so rounding the text must not move the knob.
TEST(MenuRefresh, SliderTextsFillsAndKnobs) {
    // The positions are linear between a slider's ends. Interface scale sits at 0 percent for 0.7
    // and near 43.75 for 1.05, since 0.35 is that share of a range 0.8 wide. A field of view of
    // 200 is shown as its upper end, 110° at 100 percent, though the stored value is beyond it.
    const std::vector<SliderCase> cases{
        {SliderKind::MasterVolume, 0.8f, "80%", 80.0f},
        {SliderKind::FieldOfView, 90.0f, "90°", 50.0f},
        {SliderKind::InterfaceScale, 0.7f, "70%", 0.0f},
        {SliderKind::Brightness, 1.0f, "100%", 39.999996f},
        {SliderKind::CameraSpeed, 2.5f, "250%", 100.0f},
        {SliderKind::MasterVolume, 0.125f, "12%", 12.5f},
        {SliderKind::FieldOfView, 200.0f, "110°", 100.0f},
        {SliderKind::InterfaceScale, 1.05f, "105%", 43.749992f},
    };
    // A fresh app for each case keeps one case's settings from reaching the next, as some kinds
    // appear twice.
    for (const SliderCase& c : cases) {
        MenuApp m;
        m.go(AppState::Lobby);
        Settings& s = m.settings();
        // Writes the value into the setting behind the slider. A new kind in the table needs its
        // own case here, or the slider would be checked against its default setting.
        switch (c.kind) {
            case SliderKind::MasterVolume: s.volume.master = c.stored; break;
            case SliderKind::FieldOfView: s.controls.field_of_view = c.stored; break;
            case SliderKind::InterfaceScale: s.ui_scale = c.stored; break;
            case SliderKind::Brightness: s.graphics.brightness = c.stored; break;
            case SliderKind::CameraSpeed: s.controls.camera_speed = c.stored; break;
            default: break;
        }
        m.state().open = true;
        m.frame();
        EXPECT_EQ(m.value_text(MenuValue{menu_value::SliderText{c.kind}}), c.text) << c.stored;
        for (auto [fill, node] : m.world().query<const SliderFill&, const ui::Node&>()) {
            if (fill.slider == c.kind) {
                // Compared exactly and not within a tolerance, which is why the table holds values
                // such as 39.999996f: they are the results of the float arithmetic.
                EXPECT_EQ(node.width, ui::percent(c.percent)) << c.stored;
            }
        }
        for (auto [knob, node] : m.world().query<const SliderKnob&, const ui::Node&>()) {
            if (knob.slider == c.kind) {
                // The knob's left edge uses the same percentage as the fill's width, so the knob
                // stays at the end of the fill.
                EXPECT_EQ(node.left, ui::percent(c.percent)) << c.stored;
            }
        }
    }
}

// Callouts 0 to 2 have no setting behind them and are on for changed and default settings alike.
// Callout 3 follows `out_of_mana` and 4 follows `controlled`; the two are set to opposite values
// so that swapping them would fail.
TEST(MenuRefresh, CheckMarksFollowTheirSettingsAndTheFixedCalloutsAlwaysShow) {
    Settings s;
    s.wheel.out_of_mana = true;
    s.wheel.controlled = false;
    for (std::uint8_t n : {0, 1, 2}) {
        EXPECT_TRUE(toggle_value(s, ToggleKind{ToggleKind::WheelCallout, n}));
        EXPECT_TRUE(toggle_value(Settings{}, ToggleKind{ToggleKind::WheelCallout, n}));
    }
    EXPECT_TRUE(toggle_value(s, ToggleKind{ToggleKind::WheelCallout, 3}));
    EXPECT_FALSE(toggle_value(s, ToggleKind{ToggleKind::WheelCallout, 4}));

    MenuApp m;
    m.go(AppState::Lobby);
    // Spawned hidden, so it can only pass if the refresh itself turns it visible.
    const Entity fixed =
        m.world().spawn(CheckMark{ToggleKind{ToggleKind::WheelCallout, 1}},
                        transform::Visibility{transform::Visibility::Mode::Hidden});
    m.settings().graphics.bloom = false;
    m.settings().wheel.out_of_mana = true;
    m.state().open = true;
    m.frame();
    // Every mark in the world is held against `toggle_value`, the function checked directly above,
    // so marks added to the menu later are covered without a change here.
    for (auto [e, mark] : m.world().query<Entity, const CheckMark&>()) {
        EXPECT_EQ(m.is_shown(e), toggle_value(m.settings(), mark.toggle))
            << toggle_text(mark.toggle).label;
    }
    EXPECT_TRUE(m.is_shown(fixed));
}

// The reset label is empty until the menu first opens. After that, a single changed setting must
// lead to a single text write, although the refresh looks at the other texts too.
TEST(MenuRefresh, TheResetLabelIsWrittenOnceAndAnUnchangedTextIsNotMarked) {
    MenuApp m;
    m.go(AppState::Lobby);
    EXPECT_EQ(m.value_text(MenuValue{menu_value::ResetPageLabel{}}), "");
    m.state().open = true;
    m.frame();
    EXPECT_EQ(m.value_text(MenuValue{menu_value::ResetPageLabel{}}), "Reset Page");
    m.settings().volume.master = 0.5f;
    m.world().increment_change_tick();
    const FrameWrites writes = count_idle_writes(m.app);
    // The type is missing from the map when nothing of it was written, and `at` would throw then,
    // hence the count first.
    EXPECT_EQ(writes.by_type.count("Text") ? writes.by_type.at("Text") : 0, 1u)
        << "only the master volume's text: " << writes.describe();
    EXPECT_EQ(writes.by_type.count("Visibility"), 0u) << writes.describe();
}

// The label's width was measured at its current font size, so it is first scaled to the label's
// own size and then fitted. A width of 160.8 at 15 px in 134 px of room gives 15 * 134 / 160.8 =
// 12.5.
TEST(MenuButtonLabels, ALabelTooWideIsFittedDownInProportionToAFloor) {
    // `size` is the font size at which `width` was measured; it differs from the label's own 15 px
    // once the label has been shrunk.
    struct Case {
        const char* what;
        float size;
        float width;
        float room;
        float wanted;
    };
    // The fourth case keeps the result stable: 134 px at 12.5 px means 160.8 at full size, so the
    // answer is 12.5 again and the label does not flicker between sizes. A width or room of zero
    // means there is no layout to judge by, and the own size is kept.
    const Case cases[] = {
        {"fits at its own size", 15.0f, 100.0f, 134.0f, 15.0f},
        {"exactly the room", 15.0f, 134.0f, 134.0f, 15.0f},
        {"a fifth too wide", 15.0f, 160.8f, 134.0f, 12.5f},
        {"measured already smaller", 12.5f, 134.0f, 134.0f, 12.5f},
        {"far too wide stops at the floor", 15.0f, 400.0f, 134.0f, min_button_label},
        {"not laid out yet", 15.0f, 0.0f, 134.0f, 15.0f},
        {"no room yet", 15.0f, 120.0f, 0.0f, 15.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(fitted_label_size(15.0f, c.size, c.width, c.room), c.wanted, 1e-3f) << c.what;
    }
    // 100 px at 12.5 px would be 120 px at 15 px, which fits into 134.
    EXPECT_EQ(fitted_label_size(15.0f, 12.5f, 100.0f, 134.0f), 15.0f)
        << "a label that fits again at its own size grows back";
}

// Layout results are written by hand here, so the test decides what the fitting sees. It also
// lights the button and puts it out again to show that neither step touches the label's colour or
// shadow.
TEST(MenuButtonLabels, ALitButtonKeepsItsLabelsColourAndAWideOneShrinks) {
    MenuApp m;
    m.go(AppState::Lobby);
    // The room is the box's width less its horizontal padding and border: 100 - 16 - 2 = 82.
    ui::ComputedNode box;
    box.size = glm::vec2(100.0f, 32.0f);
    box.padding = ui::Edges{8.0f, 8.0f, 7.0f, 7.0f};
    box.border = ui::Edges{1.0f, 1.0f, 1.0f, 1.0f};
    const Entity button = m.world().spawn(MenuButton{}, Carved{false}, box);
    ui::ComputedNode text;
    text.size = glm::vec2(164.0f, 18.0f);
    const ui::TextShadow shadow{ui::srgba(0.0f, 0.0f, 0.0f, 0.9f), {1.0f, 1.0f}};
    // Carries its own size, colour and shadow in `ButtonLabel`, next to the live components that
    // the refresh may change; it becomes the button's child below, which is how its room is found.
    const Entity label =
        m.world().spawn(ButtonLabel{15.0f, ui::srgba(1.0f, 0.82f, 0.0f, 1.0f), shadow},
                        ui::TextFont{{}, 15.0f, ui::FontWeight::Normal},
                        ui::TextColor{ui::srgba(1.0f, 0.82f, 0.0f, 1.0f)}, shadow, text);
    (void)m.world().set_parent(label, button);
    m.frame();
    // NOTE: 82 px of room for a label 164 px wide at 15 px: half the size is below the floor.
    EXPECT_EQ(m.world().get<ui::TextFont>(label)->font_size, min_button_label);
    EXPECT_EQ(m.world().get<ui::TextColor>(label)->color, ui::srgba(1.0f, 0.82f, 0.0f, 1.0f));

    // Laid out again at 10 px, then lit in a button with room for its own size.
    m.world().get_mut<ui::ComputedNode>(label)->size.x = 164.0f * 10.0f / 15.0f;
    // Leaves 182 px of room, more than the 164 px the label needs at 15 px.
    m.world().get_mut<ui::ComputedNode>(button)->size.x = 200.0f;
    m.world().get_mut<Carved>(button)->lit = true;
    m.frame();
    EXPECT_EQ(m.world().get<ui::TextFont>(label)->font_size, 15.0f) << "with room it grows back";
    EXPECT_EQ(m.world().get<ui::TextColor>(label)->color, ui::srgba(1.0f, 0.82f, 0.0f, 1.0f))
        << "a lit button keeps its gold label over its faint light";
    EXPECT_EQ(*m.world().get<ui::TextShadow>(label), shadow);

    m.world().get_mut<Carved>(button)->lit = false;
    m.frame();
    EXPECT_EQ(m.world().get<ui::TextColor>(label)->color, ui::srgba(1.0f, 0.82f, 0.0f, 1.0f));
    EXPECT_EQ(*m.world().get<ui::TextShadow>(label), shadow);
}

}  // namespace refresh_test
}  // namespace
}  // namespace vornhall::play::menu
