/*
 * Drives buttons through hover, press and release and checks the clicks, the click sounds, the
 * sink, greying and tips. The fixture writes Interaction and the mouse state by hand, triggers the
 * pointer event on an entity and runs a frame, so the button systems see both the event and the
 * polled state. An observer gathers Clicked targets in ClickLog while RecordingSounds gathers
 * cues; tests compare these with Held, UiTransform, Tip and the Grey children.
 */
#include "client/toolkit/button.hpp"

#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/input/mouse.hpp"

namespace vornhall::toolkit {
namespace {
namespace button_test {

using namespace ecs;

/// Records the cues written and answers with a configurable click row.
class RecordingSounds final : public ButtonSounds {
public:
    std::optional<std::string> click = "sound/interface/click.wav";
    std::vector<ClickCue> cues;

    std::optional<std::string> click_file() const override { return click; }
    void play(ClickCue cue) override { cues.push_back(std::move(cue)); }
};

/// The buttons clicked, in order.
struct ClickLog {
    std::vector<Entity> clicked;
};

class Buttons : public ::testing::Test {
protected:
    // The fixture keeps its own pointer to the sounds given to ButtonAudio, so cues can be read
    // after a frame. Both buttons go through one update here, which puts their first-frame work
    // behind the test body.
    void SetUp() override {
        app.add_plugins(MinimalPlugins{}, ButtonPlugin{});
        world().init_resource<input::InputState>();
        world().init_resource<ClickLog>();
        world().insert_resource(ButtonAudio{sounds});
        app.add_observer([](Trigger<Clicked> click, ResMut<ClickLog> log) {
            log->clicked.push_back(click.target());
        });
        a = spawn_button();
        b = spawn_button();
        app.update();
    }
    World& world() { return app.world(); }
    Entity spawn_button(UiButton button = {}) {
        // Advances the change tick so that a button spawned after an update counts as newer than
        // the systems' last run.
        world().increment_change_tick();
        return world().spawn(ui::Node{}, button, ui::Interaction::None);
    }
    void hover(Entity e, bool on) {
        *world().get_mut<ui::Interaction>(e) =
            on ? ui::Interaction::Hovered : ui::Interaction::None;
    }
    void press(Entity e, ui::PointerButton button = ui::PointerButton::Primary) {
        hover(e, true);
        // The left button also goes down in InputState and stays down over later updates until
        // release() lifts it, which lets a test leave and come back while holding. Other buttons
        // are sent as an event alone.
        if (button == ui::PointerButton::Primary) {
            world().resource<input::InputState>().mouse_buttons.press(input::mouse_buttons::left);
        }
        world().trigger_target(ui::Pointer<ui::Press>{{}, ui::Press{button}}, e);
        app.update();
    }
    // Interaction stays as hover() last set it. The entity is the one under the pointer at
    // release, which need not be the one pressed.
    void release(Entity e, ui::PointerButton button = ui::PointerButton::Primary) {
        if (button == ui::PointerButton::Primary) {
            world().resource<input::InputState>().mouse_buttons.release(input::mouse_buttons::left);
        }
        world().trigger_target(ui::Pointer<ui::Release>{{}, ui::Release{button}}, e);
        app.update();
    }
    /// The button for writing, as a screen's system would (a new change tick).
    Mut<UiButton> button(Entity e) {
        world().increment_change_tick();
        return world().get_mut<UiButton>(e);
    }
    std::optional<Entity> held() { return world().resource<Held>().button; }
    float sink(Entity e) {
        const ui::UiTransform* t = world().get<ui::UiTransform>(e);
        // A missing UiTransform reads as 0, the same as a button that has risen again, so tests
        // that need the difference look for the component.
        return t != nullptr ? t->translation.y.value : 0.0f;
    }
    const std::vector<Entity>& clicked() { return world().resource<ClickLog>().clicked; }
    std::vector<Entity> overlays(Entity e) {
        std::vector<Entity> found;
        if (const Children* children = world().get<Children>(e)) {
            for (Entity child : *children) {
                if (world().has<Grey>(child)) {
                    found.push_back(child);
                }
            }
        }
        return found;
    }

    App app;
    std::shared_ptr<RecordingSounds> sounds = std::make_shared<RecordingSounds>();
    Entity a;
    Entity b;
};

// The Release event goes to b, so the hold on a has to end without an event of its own. Neither
// button had both the press and the release, so there is no click and no cue.
TEST_F(Buttons, PressOnOneReleaseOnAnotherClicksNothing) {
    press(a);
    EXPECT_EQ(held(), a);
    EXPECT_EQ(sink(a), 1.0f);
    hover(a, false);
    hover(b, true);
    release(b);
    EXPECT_TRUE(clicked().empty());
    EXPECT_EQ(held(), std::nullopt);
    EXPECT_TRUE(sounds->cues.empty());
}

TEST_F(Buttons, LeavingAndComingBackStillClicksOnce) {
    press(a);
    EXPECT_EQ(sink(a), 1.0f);
    // Held and the sink part ways here: leaving raises the button from 1 to 0 while Held still
    // names it, and coming back sinks it again.
    hover(a, false);
    app.update();
    EXPECT_EQ(sink(a), 0.0f);
    EXPECT_EQ(held(), a);
    hover(a, true);
    app.update();
    EXPECT_EQ(sink(a), 1.0f);
    release(a);
    EXPECT_EQ(clicked(), (std::vector<Entity>{a}));
    ASSERT_EQ(sounds->cues.size(), 1u);
    EXPECT_EQ(sounds->cues[0], (ClickCue{"sound/interface/click.wav", 1.0f, 2}));
    EXPECT_EQ(sink(a), 0.0f);
}

TEST_F(Buttons, OnlyThePrimaryButtonClicks) {
    for (ui::PointerButton button : {ui::PointerButton::Secondary, ui::PointerButton::Middle}) {
        press(a, button);
        EXPECT_EQ(held(), std::nullopt);
        EXPECT_EQ(sink(a), 0.0f);
        release(a, button);
    }
    EXPECT_TRUE(clicked().empty());
    EXPECT_EQ(world().get<ui::UiTransform>(a), nullptr);
}

TEST_F(Buttons, GreyedButtonsTakeNoClicks) {
    button(a)->disabled = "Not now.";
    app.update();
    press(a);
    EXPECT_EQ(held(), std::nullopt);
    EXPECT_EQ(sink(a), 0.0f);
    release(a);
    EXPECT_TRUE(clicked().empty());

    // Greyed while held: it stays sunk, the release clicks nothing and plays nothing.
    press(b);
    button(b)->disabled = "Queue popped.";
    app.update();
    EXPECT_EQ(sink(b), 1.0f);
    release(b);
    EXPECT_EQ(held(), std::nullopt);
    EXPECT_TRUE(clicked().empty());
    EXPECT_TRUE(sounds->cues.empty());
}

TEST_F(Buttons, SilentClicksAndMissingClickSoundsStillClick) {
    button(a)->silent = true;
    press(a);
    release(a);
    EXPECT_EQ(clicked(), (std::vector<Entity>{a}));
    EXPECT_TRUE(sounds->cues.empty());

    // b is not silent, so its missing cue comes from click_file() giving no value.
    sounds->click.reset();
    press(b);
    release(b);
    EXPECT_EQ(clicked(), (std::vector<Entity>{a, b}));
    EXPECT_TRUE(sounds->cues.empty());
}

TEST_F(Buttons, GreyingKeepsOneOverlayAndShowsTheLatestReason) {
    button(a)->disabled = "First reason.";
    app.update();
    ASSERT_TRUE(world().has<Tip>(a));
    button(a)->disabled = "Second reason.";
    app.update();
    const std::vector<Entity> grey = overlays(a);
    ASSERT_EQ(grey.size(), 1u);
    EXPECT_EQ(world().get<ui::BackgroundColor>(grey[0])->color, grey_overlay_color);
    EXPECT_EQ(world().get<ui::ZIndex>(grey[0])->value, 2);
    EXPECT_EQ(*world().get<ui::Pickable>(grey[0]), ui::Pickable::ignore());
    EXPECT_EQ(*world().get<Tip>(a), (Tip{tip::Plain{"Second reason."}}));

    // Enabling removes the overlay child but keeps the Tip component, emptied, so a tip's presence
    // alone does not mean there is something to show.
    button(a)->disabled.reset();
    app.update();
    EXPECT_TRUE(overlays(a).empty());
    EXPECT_TRUE(world().get<Tip>(a)->is_empty());
}

TEST_F(Buttons, EnablingLeavesOtherTipsAndNewGreyedButtonsAreGreyAtOnce) {
    world().insert(b, Tip{tip::Titled{"Queue", "Join the queue."}});
    // Writes the button without altering its reason. The tip on b did not come from greying and
    // must survive, and a, never greyed, must not gain an empty one.
    button(b)->disabled.reset();
    app.update();
    EXPECT_EQ(*world().get<Tip>(b), (Tip{tip::Titled{"Queue", "Join the queue."}}));
    EXPECT_EQ(world().get<Tip>(a), nullptr);

    Entity greyed = spawn_button(UiButton{"Pick a hero first.", false});
    app.update();
    EXPECT_EQ(overlays(greyed).size(), 1u);
    EXPECT_EQ(*world().get<Tip>(greyed), (Tip{tip::Plain{"Pick a hero first."}}));
}

TEST_F(Buttons, IdleButtonsWriteNothing) {
    for (int i = 0; i < 20; ++i) {
        spawn_button();
    }
    // Keeps the new buttons' first-frame writes out of the 60 counted frames.
    app.update();
    FrameWrites idle = count_frame_writes(app, 60);
    idle.by_type.erase("Time");
    idle.by_type.erase("RealTime");
    idle.by_type.erase("Time<Real>");
    EXPECT_EQ(idle.by_type.count("UiTransform"), 0u) << idle.describe();
    EXPECT_EQ(idle.by_type.count("Held"), 0u) << idle.describe();
    EXPECT_EQ(world().get<ui::UiTransform>(a), nullptr);
}

}  // namespace button_test
}  // namespace
}  // namespace vornhall::toolkit
