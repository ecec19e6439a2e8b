// Dragging sliders and stepping them with the arrow keys: the ends, twentieths and fine steps,
// the click preview on the slider's channel, the end of a drag anywhere, and the interface
// scale held while its own slider is dragged.

#include <gtest/gtest.h>

#include "client/play/menu/tests/menu_fixture.hpp"

namespace vornhall::play::menu {
namespace {
namespace drag_test {

using namespace ecs;
using input::KeyCode;
using test::MenuApp;

class Dragging : public ::testing::Test {
protected:
    void SetUp() override {
        auto record = std::make_shared<content::sounds::ResolvedSounds>();
        record->click = "interface_click";
        m.world().insert_resource(Sounds{record});
        m.go(AppState::Lobby);
        track = m.world().spawn(SliderTrack{SliderKind::MasterVolume},
                                ui::RelativeCursorPosition{});
        fov = m.world().spawn(SliderTrack{SliderKind::FieldOfView}, ui::RelativeCursorPosition{});
    }
    /// Puts the pointer at `x` across `on` (0 its left edge, 1 its right edge), off the other.
    void point(Entity on, float x, bool over = true) {
        for (Entity e : {track, fov}) {
            auto cursor = m.world().get_mut<ui::RelativeCursorPosition>(e);
            cursor->normalized = glm::vec2(x, 0.5f);
            cursor->is_over = over && e == on;
        }
    }
    void hold_left(bool held) {
        auto& buttons = m.res<input::InputState>().mouse_buttons;
        if (held) {
            buttons.press(input::mouse_buttons::left);
        } else {
            buttons.release(input::mouse_buttons::left);
        }
    }
    /// Presses the slider, then drags to each of `xs` in turn, one frame each.
    void drag(SliderKind kind, Entity on, std::initializer_list<float> xs) {
        hold_left(true);
        m.press({menu_action::PressSlider{kind}});
        // NOTE: the press and the drag have no order in a frame; the drag is followed from
        // the frame after the press at the latest.
        point(on, *xs.begin());
        m.frame();
        for (float x : xs) {
            point(on, x);
            m.frame();
        }
    }
    /// The cues written since the last call.
    std::vector<wc3::SoundCue> cues() {
        std::vector<wc3::SoundCue> out;
        MessageReader<wc3::SoundCue> reader(&m.res<Messages<wc3::SoundCue>>(), &cursor);
        for (const wc3::SoundCue& cue : reader.read()) {
            out.push_back(cue);
        }
        return out;
    }
    float master() { return m.res<Settings>().volume.master; }

    MenuApp m;
    Entity track;
    Entity fov;
    std::uint64_t cursor = 0;
};

TEST_F(Dragging, APastEitherEndHoldsTheLimitAndGoesOnOffTheTrack) {
    drag(SliderKind::MasterVolume, track, {1.7f});
    EXPECT_FLOAT_EQ(master(), 1.0f);
    point(track, -0.4f, false);
    m.frame();
    EXPECT_FLOAT_EQ(master(), 0.0f) << "still dragged with the pointer off the track";
    point(track, 0.512f, false);
    m.frame();
    EXPECT_FLOAT_EQ(master(), 0.5f) << "twentieths without Shift";
    EXPECT_TRUE(cues().empty()) << "no preview while moving";
    m.hold_key(KeyCode::ShiftLeft);
    point(track, 0.512f, false);
    m.frame();
    EXPECT_FLOAT_EQ(master(), 0.51f) << "the kind's own step with Shift";
}

TEST_F(Dragging, TheFieldOfViewMovesInTwoDegreeSteps) {
    drag(SliderKind::FieldOfView, fov, {0.5f, 0.52f, 0.53f});
    EXPECT_FLOAT_EQ(m.res<Settings>().controls.field_of_view, 92.0f);
    hold_left(false);
    m.frame();
    EXPECT_TRUE(cues().empty()) << "only volumes preview";
}

TEST_F(Dragging, ReleasingAnywhereEndsTheDragWithOnePreviewOnItsChannel) {
    drag(SliderKind::MasterVolume, track, {0.3f, 0.35f});
    hold_left(false);
    // The pointer has left the window: no position, yet the release ends the drag.
    m.world().get_mut<ui::RelativeCursorPosition>(track)->normalized.reset();
    m.frame();
    EXPECT_EQ(m.res<Sliding>().dragged, std::nullopt);
    const std::vector<wc3::SoundCue> played = cues();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].name, "interface_click");
    EXPECT_EQ(played[0].channel, wc3::SoundChannel::Interface) << "master previews on interface";
    EXPECT_FLOAT_EQ(played[0].volume, 1.0f);
    m.frame();
    EXPECT_TRUE(cues().empty());
}

TEST_F(Dragging, ArrowKeysStepAHoveredSlider) {
    const Entity music = m.world().spawn(SliderTrack{SliderKind::MusicVolume},
                                         ui::RelativeCursorPosition{{}, true, true});
    m.settings().volume.music = 0.97f;
    m.press_key(KeyCode::ArrowRight);
    m.frame();
    EXPECT_FLOAT_EQ(m.res<Settings>().volume.music, 1.0f);
    const std::vector<wc3::SoundCue> played = cues();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].channel, wc3::SoundChannel::Music);

    m.settings().volume.music = 0.97f;
    m.hold_key(KeyCode::ShiftRight);
    m.press_key(KeyCode::ArrowRight);
    m.frame();
    EXPECT_FLOAT_EQ(m.res<Settings>().volume.music, 0.98f);
    m.release_key(KeyCode::ShiftRight);
    m.press_key(KeyCode::ArrowLeft);
    m.press_key(KeyCode::ArrowRight);
    m.frame();
    EXPECT_FLOAT_EQ(m.res<Settings>().volume.music, 0.98f) << "both arrows: nothing";
    m.world().get_mut<ui::RelativeCursorPosition>(music)->is_over = false;
    m.press_key(KeyCode::ArrowLeft);
    m.frame();
    EXPECT_FLOAT_EQ(m.res<Settings>().volume.music, 0.98f) << "no hovered track: nothing";
}

TEST_F(Dragging, TheInterfaceScaleWaitsDuringItsOwnDrag) {
    const Entity scale = m.world().spawn(SliderTrack{SliderKind::InterfaceScale},
                                         ui::RelativeCursorPosition{});
    hold_left(true);
    m.press({menu_action::PressSlider{SliderKind::InterfaceScale}});
    m.world().get_mut<ui::RelativeCursorPosition>(scale)->normalized = glm::vec2(1.0f, 0.5f);
    m.frame();
    m.frame();
    EXPECT_TRUE(m.res<HoldUiScale>().on);
    EXPECT_FLOAT_EQ(m.res<Settings>().ui_scale, 1.5f);
    hold_left(false);
    m.frame();
    EXPECT_FALSE(m.res<HoldUiScale>().on);
    // Another slider's drag never holds the scale.
    drag(SliderKind::MasterVolume, track, {0.2f, 0.4f});
    EXPECT_FALSE(m.res<HoldUiScale>().on);
}

}  // namespace drag_test
}  // namespace
}  // namespace vornhall::play::menu
