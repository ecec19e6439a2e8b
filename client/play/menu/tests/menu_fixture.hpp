#pragma once
// A headless app with the game menu and what it reads: the app states with the play phases,
// the input state (presses last one frame), the settings, the sound cue queue and a menu clock
// the test moves by hand. The window is built by the real state transitions.
//
//     MenuApp m;
//     m.go(AppState::Lobby);
//     m.click("Key Bindings");
//     m.frame();

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/input/input_state.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/play/menu/menu.hpp"
#include "client/play/replay/replay.hpp"
#include "client/play/scoreboard/scoreboard.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/sounds_record.hpp"
#include "client/settings/settings_plugin.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/skin.hpp"
#include "client/wc3/sound/sound.hpp"

namespace vornhall::play::menu::test {

class MenuApp {
public:
    MenuApp() {
        app.add_plugins(ecs::MinimalPlugins{});
        add_app_states(app);
        using ecs::Update;
        app.configure_sets(Update, ecs::chain_sets(PlaySet::Input, PlaySet::Session,
                                                   PlaySet::Present))
            .configure_sets(Update, ecs::sets(PlaySet::Input).run_if(ecs::state_exists<InWorld>()))
            .configure_sets(Update,
                            ecs::sets(PlaySet::Session)
                                .run_if(ecs::in_state(AppState::Lobby) ||
                                        ecs::state_exists<InWorld>()))
            .configure_sets(Update,
                            ecs::sets(PlaySet::Present).run_if(ecs::state_exists<InWorld>()));
        world().init_resource<input::InputState>();
        world().insert_resource(Settings{});
        world().init_resource<HoldUiScale>();
        world().init_resource<Wheel>();
        app.add_message<wc3::SoundCue>();
        app.add_plugins(MenuPlugin{});
        world().insert_resource(MenuClock{[this] { return now; }});
    }

    ecs::World& world() { return app.world(); }
    template <class T>
    T& res() {
        return world().resource<T>();
    }
    /// The menu state and the settings for changing: each call marks the resource changed,
    /// as a system's write would (read through `res` to leave it unmarked).
    toolkit::menu::MenuState& state() { return *world().resource_mut<toolkit::menu::MenuState>(); }
    Settings& settings() { return *world().resource_mut<Settings>(); }

    /// One frame; writes made between frames count as newer than every system's last run.
    /// This frame's presses are gone afterwards (held keys and buttons stay held).
    void frame() {
        world().increment_change_tick();
        app.update();
        world().increment_change_tick();
        input::InputState& input = res<input::InputState>();
        for (input::KeyCode key : tapped_) {
            input.keys.release(key);
        }
        tapped_.clear();
        for (const input::MouseButton& button : clicked_) {
            input.mouse_buttons.release(button);
        }
        clicked_.clear();
        res<Wheel>().step.reset();
        input.keys.clear();
        input.mouse_buttons.clear();
    }
    /// Moves to `state` and runs the frame of the transition.
    void go(AppState state) {
        world().resource<ecs::NextState<AppState>>().set(state);
        frame();
    }
    /// Taps a key: pressed in the next frame, released after it.
    void press_key(input::KeyCode key) {
        res<input::InputState>().keys.press(key);
        tapped_.push_back(key);
    }
    /// Presses a key and keeps it held until `release_key`.
    /// Taps a mouse button: pressed in the next frame, released after it.
    void press_button(input::MouseButton button) {
        res<input::InputState>().mouse_buttons.press(button);
        clicked_.push_back(button);
    }
    /// Turns the wheel one step in the next frame.
    void turn_wheel(WheelStep step) { res<Wheel>().step = step; }
    void hold_key(input::KeyCode key) { res<input::InputState>().keys.press(key); }
    void release_key(input::KeyCode key) { res<input::InputState>().keys.release(key); }

    /// The button named `name` (its label); fails the test when there is none.
    ecs::Entity named(std::string_view name) {
        const ecs::Entity found = ecs::find_named(world(), name);
        EXPECT_FALSE(found.is_null()) << "no entity named " << name;
        return found;
    }
    /// Clicks the button named `name` as the toolkit would (its `Clicked`).
    void click(std::string_view name) { world().trigger_target(Clicked{}, named(name)); }
    void click(ecs::Entity button) { world().trigger_target(Clicked{}, button); }
    /// Queues `actions` as if their buttons had been clicked, in this order.
    void press(std::vector<MenuAction> actions) {
        for (MenuAction& action : actions) {
            res<Pressed>().actions.push_back(std::move(action));
        }
    }

    /// The menu window's root, or null.
    ecs::Entity root() {
        for (auto [e, marker] : world().query<ecs::Entity, const toolkit::menu::MenuRoot&>()) {
            return e;
        }
        return ecs::Entity::null();
    }
    /// Whether the entity's own visibility is not hidden.
    bool is_shown(ecs::Entity e) {
        const auto* visibility = world().get<transform::Visibility>(e);
        return visibility != nullptr && visibility->mode != transform::Visibility::Mode::Hidden;
    }
    /// The text of the first entity whose `MenuValue` is `value`.
    std::string value_text(const MenuValue& value) {
        for (auto [shown, text] : world().query<const MenuValue&, const ui::Text&>()) {
            if (shown == value) {
                return text.value;
            }
        }
        return "(none)";
    }
    /// The button that stands for `choice`.
    ecs::Entity picking(const Picks& choice) {
        for (auto [e, picks] : world().query<ecs::Entity, const Picks&>()) {
            if (picks == choice) {
                return e;
            }
        }
        return ecs::Entity::null();
    }
    bool is_lit(ecs::Entity button) { return world().get<Carved>(button)->lit; }

    ecs::App app;
private:
    std::vector<input::KeyCode> tapped_;
    std::vector<input::MouseButton> clicked_;

public:
    MenuInstant now{std::chrono::seconds(1000)};
};

}  // namespace vornhall::play::menu::test
