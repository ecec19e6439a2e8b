// The slots' presentation through the bar's plugin: the gold flash as a long cooldown ends,
// the cooldown timer's texts and colour, the key labels, the press and the quick keybind glow.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/hotbar/tests/hotbar_fixture.hpp"
#include "client/toolkit/menu_state.hpp"

namespace vornhall::play {
namespace {

using test::HotbarMatch;
namespace bar_look = detail::bar_look;

// Tests one spell on slot 0 with the server tick held still, so a cooldown's remaining time is its
// ready tick minus the held tick. Frames of no time let the slots catch up without moving any
// animation; tests of fading pass a frame time themselves.
class Presentation : public ::testing::Test {
protected:
    /// A spell with a cooldown of `ticks` on bar slot 0, at tick 1000.
    void start_with_cooldown(content::Ticks ticks) {
        // The cooldown is set before the spell is added, and tests that aren't about cooldowns
        // pass 0.
        content::SpellEntry bolt = m.match.spell("bolt");
        bolt.cooldown = ticks;
        spell = m.match.add_spell(bolt);
        m.bar({spell});
        m.start();
        hold(1000.0);
    }
    /// Runs frames of no time at `tick`.
    void hold(double tick) {
        m.at_tick(tick);
        // Two frames, because one system may see what another wrote a frame late.
        m.frame(0.0);
        m.frame(0.0);
    }
    // Replaces the whole list of cooldowns, so nothing is left from an earlier case. The slot
    // shows it after the next frames.
    void ready_at(std::uint32_t tick) { m.match.own().cooldowns = {{spell, tick}}; }
    // The gold flash and the white press flash both use this light, so a test has to look at its
    // colour as well as its alpha.
    [[nodiscard]] ui::Color light() { return m.get<ui::BackgroundColor>(m.of<SlotLight>(0)).color; }

    HotbarMatch m;
    content::SpellId spell = 0;
};

class ReadyFlash : public Presentation, public ::testing::WithParamInterface<content::Ticks> {};

TEST_P(ReadyFlash, OnlyACooldownLongerThanOnePointSixSecondsFlashesGoldAsItEnds) {
    start_with_cooldown(GetParam());
    ready_at(1010);
    // The bar first has to see the cooldown running, with ten ticks left. Only then is the step
    // past tick 1010 an ending that can flash.
    hold(1000.0);
    hold(1011.0);
    // Little blue in a strong light means gold; the white of a press would have as much blue as
    // red.
    const bool is_gold = light().a > 0.5f && light().b < 0.5f;
    // The limit is 48 ticks, or 1.6 seconds. It is the spell's full cooldown that counts, as both
    // cases have the same ten ticks left.
    EXPECT_EQ(is_gold, GetParam() > 48u);
}

// 48 lies exactly on the limit and must not flash; 60, two seconds, must.
INSTANTIATE_TEST_SUITE_P(Lengths, ReadyFlash, ::testing::Values(48u, 60u));

TEST_F(Presentation, TheTimerTextByTimeLeft) {
    // Longer than the 120000 ticks of the longest case, so each time left fits within the
    // cooldown.
    start_with_cooldown(300000);
    struct Case {
        std::uint32_t ready;
        std::string text;
        ui::Color color;
    };
    // Times round up: 61 ticks are 2.03 seconds and show 2.1, 2700 are a minute and a half and
    // show 2m, and 120000 are about 1.1 hours and show 2h. Sixty seconds still count as seconds.
    // At 1.4 seconds the text is gone while the colour stays.
    const std::vector<Case> table{
        {1045, "1.5", bar_look::timer_soon},       {1042, "", bar_look::timer_soon},
        {1000 + 2700, "2m", ui::white},            {1000 + 120000, "2h", ui::white},
        {1000 + 1800, "60", ui::white},            {1000 + 61, "2.1", bar_look::timer_soon},
        {1000, "", ui::white},
    };
    for (const Case& c : table) {
        ready_at(c.ready);
        hold(1000.0);
        EXPECT_EQ(m.text<SlotTimer>(0), c.text) << "ready at " << c.ready;
        EXPECT_EQ(m.get<ui::TextColor>(m.of<SlotTimer>(0)).color, c.color)
            << "ready at " << c.ready;
    }
    // With the numbers off, three seconds left give no text, yet the colour is still set.
    m.res<Settings>().interface.cooldown_numbers = false;
    ready_at(1090);
    hold(1000.0);
    EXPECT_EQ(m.text<SlotTimer>(0), "");
    EXPECT_EQ(m.get<ui::TextColor>(m.of<SlotTimer>(0)).color, bar_look::timer_soon);
}

TEST_F(Presentation, KeyLabelsNameTheBindingWithItsModifiers) {
    start_with_cooldown(0);
    KeyBindings& keys = m.res<Settings>().keys;
    // The first and third flags put C and S in front of the key, with a hyphen between.
    keys.hotbar[0] = Binding{bind_input::Keyboard{input::KeyCode::Digit1}, true, false, true};
    keys.hotbar[1] = Binding{bind_input::MouseWheel{WheelStep::Up}};
    keys.opener = Binding{bind_input::Keyboard{input::KeyCode::Unidentified}};
    m.frame(0.0);
    // A slot has several labels, and each of them has to show the same text.
    for (ecs::Entity label : m.world().query<ecs::Entity, ecs::With<KeyLabel>>()) {
        const SlotNumber key = m.get<KeyLabel>(label).key;
        const std::string& text = m.get<ui::Text>(label).value;
        if (key == 0) {
            EXPECT_EQ(text, "CS-1");
        } else if (key == 1) {
            EXPECT_EQ(text, "MwU");
        } else if (key == 13) {
            EXPECT_EQ(text, "?");
        }
    }
    EXPECT_EQ(m.text<SlotKey>(2), "3") << "a bare key, no hyphen";
}

TEST_F(Presentation, AClickShrinksTheSlotAndFlashesItWhite) {
    start_with_cooldown(0);
    m.res<SlotClick>().clicked = 0;
    m.frame(0.02);
    const float scale = m.get<ui::UiTransform>(m.slot(0)).scale.x;
    // The press lasts 0.12 seconds and this frame takes 0.02, so 0.1 are left. That is 0.833 of
    // the effect: a scale of 0.95 and, for the light, an alpha of 0.375.
    EXPECT_NEAR(scale, 1.0f - 0.06f * (0.1f / 0.12f), 1e-4f) << "lowered by the frame's time";
    EXPECT_NEAR(light().a, 0.1f / 0.12f * 0.45f, 1e-3f);
    // Taken back so that the following frames don't read it as a new click and start the press
    // over.
    m.res<SlotClick>().clicked.reset();
    // Ten frames make 0.2 seconds, more than the 0.1 left, so the effect has to stop exactly at
    // rest and not run past it.
    for (int i = 0; i < 10; ++i) {
        m.frame(0.02);
    }
    EXPECT_EQ(m.get<ui::UiTransform>(m.slot(0)).scale.x, 1.0f);
    EXPECT_EQ(light().a, 0.0f);
}

TEST_F(Presentation, TheQuickKeybindGlowBrightensOnlyTheSlotUnderTheCursor) {
    start_with_cooldown(0);
    const ui::Rect slot2 = m.rect(m.slot(2));
    // The middle of the slot's laid-out rectangle, which exists only once the match has started.
    m.res<input::InputState>().cursor_physical = (slot2.min + slot2.max) * 0.5f;
    m.frame(0.0);
    m.frame(0.0);
    for (ecs::Entity glow : m.world().query<ecs::Entity, ecs::With<BindGlow>>()) {
        EXPECT_TRUE(m.is_hidden(glow)) << "quick keybind mode is off";
    }
    toolkit::menu::MenuState quick;
    // Holding a set of earlier key bindings is what turns quick keybind mode on, even when they
    // are the defaults.
    quick.keys_before = KeyBindings{};
    m.world().insert_resource(quick);
    m.frame(0.0);
    for (ecs::Entity glow : m.world().query<ecs::Entity, ecs::With<BindGlow>>()) {
        const SlotNumber key = m.get<BindGlow>(glow).key;
        EXPECT_FALSE(m.is_hidden(glow)) << key;
        EXPECT_EQ(m.get<ui::BackgroundColor>(glow).color,
                  key == 2 ? bar_look::bind_glow_hovered : bar_look::bind_glow)
            << key;
    }
}

}  // namespace
}  // namespace vornhall::play
