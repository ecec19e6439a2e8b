#pragma once
// A headless app with the replay's controls, scrub row, lists, interface hiding and camera,
// laid out on a 1280 × 720 surface, with a watched replay of a chosen length standing in for
// the playback clock (tests set the playback time by hand), a manual frame clock and input
// sent as the window layer sends it.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_state.hpp"
#include "client/play/replay/camera.hpp"
#include "client/play/replay/controls.hpp"
#include "client/play/replay/hud.hpp"
#include "client/play/replay/tests/replay_fixture.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/ui.hpp"
#include "session/replay.hpp"

namespace vornhall::play::replay::test {

/// A recording of the fixture's content entered at 0 s and ending at `seconds`.
inline std::shared_ptr<const session::Recording> recording_of(double seconds) {
    const std::vector<std::uint8_t> bytes =
        made_recording(fixture_hash, {{0.0, match_entry()}}, seconds);
    std::expected<session::Recording, session::RecordingError> read =
        session::read_recording(bytes);
    EXPECT_TRUE(read.has_value());
    return std::make_shared<const session::Recording>(std::move(*read));
}

/// A roster unit: a hero unless `owner` is given.
inline protocol::RosterEntry roster_unit(std::uint16_t unit, std::string name,
                                         std::optional<std::uint8_t> class_id = std::nullopt,
                                         std::optional<std::uint16_t> owner = std::nullopt) {
    protocol::RosterEntry entry;
    entry.unit = unit;
    entry.name = std::move(name);
    entry.class_id = class_id;
    if (owner) {
        entry.owner = protocol::RosterOwner{*owner};
    }
    return entry;
}

class ReplayUiApp {
public:
    /// `setup` runs on the app before its first frame.
    explicit ReplayUiApp(double length = 60.0, bool watch = true,
                         const std::function<void(ecs::App&)>& setup = {}) {
        app.add_plugins(ecs::MinimalPlugins{}, input::InputPlugin{}, ui::UiPlugin{});
        clock = &ecs::use_manual_clock(app);
        world().insert_resource(ui::UiSurface{glm::vec2(1280.0f, 720.0f), 1.0f});
        add_app_states(app);
        add_interface_decoration(app);
        app.configure_sets(ecs::Update,
                           ecs::chain_sets(PlaySet::Input, PlaySet::Session, PlaySet::Present))
            .configure_sets(ecs::Update,
                            ecs::sets(PlaySet::Present).run_if(ecs::state_exists<InWorld>()));
        app.insert_non_send_resource(online::NetState{});
        app.add_plugins(ButtonPlugin{}, ControlsPlugin{}, ScrubPlugin{}, ListsPlugin{},
                        HudPlugin{}, CameraPlugin{});
        if (watch) {
            Watching watching;
            watching.recording = recording_of(length);
            world().insert_resource(std::move(watching));
        }
        if (setup) {
            setup(app);
        }
        go(AppState::Lobby);
        go(AppState::Match);
        step();
    }

    [[nodiscard]] ecs::World& world() { return app.world(); }
    [[nodiscard]] Watching& watching() { return world().resource<Watching>(); }
    [[nodiscard]] ExportChoice& choice() { return world().resource<ExportChoice>(); }
    [[nodiscard]] online::NetState& net() { return world().resource<online::NetState>(); }

    void go(AppState state) {
        world().resource<ecs::NextState<AppState>>().set(state);
        step();
    }
    /// One frame `by` after the last.
    void step(std::chrono::nanoseconds by = std::chrono::milliseconds(16)) {
        clock->advance(by);
        app.update();
    }
    void send(input::InputEvent event) {
        world().resource<input::PendingInput>().events.push_back(std::move(event));
    }
    /// Presses and releases `keys` together in one frame, then releases them.
    void tap(std::span<const input::KeyCode> keys) {
        for (const input::KeyCode key : keys) {
            send(input::KeyboardInput{key, {}, input::ButtonState::Pressed});
        }
        step();
        for (const input::KeyCode key : keys) {
            send(input::KeyboardInput{key, {}, input::ButtonState::Released});
        }
    }
    void tap(std::initializer_list<input::KeyCode> keys) {
        tap(std::span<const input::KeyCode>(keys.begin(), keys.size()));
    }
    /// Moves the cursor there (a mouse motion of this frame).
    void move_to(glm::vec2 at) {
        send(input::MouseMotion{at - cursor_});
        send(input::CursorMoved{at});
        cursor_ = at;
        step();
    }
    void button(bool down, input::MouseButton which = input::mouse_buttons::left) {
        send(input::MouseButtonInput{which, down});
        step();
    }
    /// Moves there, presses and releases the left button.
    void click_at(glm::vec2 at) {
        move_to(at);
        button(true);
        button(false);
    }

    /// The only entity with `Marker` (null when there is none or several).
    template <class Marker>
    [[nodiscard]] ecs::Entity only() {
        ecs::Entity found = ecs::Entity::null();
        int count = 0;
        for (ecs::Entity e : world().query<ecs::Entity, ecs::With<Marker>>()) {
            found = e;
            ++count;
        }
        return count == 1 ? found : ecs::Entity::null();
    }
    /// The laid-out box of `entity`, logical px.
    [[nodiscard]] ui::Rect rect(ecs::Entity entity) {
        const ui::ComputedNode* node = world().get<ui::ComputedNode>(entity);
        return node != nullptr ? node->rect() : ui::Rect{};
    }
    [[nodiscard]] glm::vec2 centre(ecs::Entity entity) {
        const ui::Rect box = rect(entity);
        return (box.min + box.max) / 2.0f;
    }
    /// The bar button with this tooltip title.
    [[nodiscard]] ecs::Entity bar_button(std::string_view title) {
        return ecs::find_named(world(), title);
    }
    /// Clicks the bar button with this tooltip title (the bar shown).
    void click_button(std::string_view title) { click_at(centre(bar_button(title))); }
    /// The text under a labelled button.
    [[nodiscard]] std::string label(Label which) {
        for (auto [label, text] : world().query<const Label&, const ui::Text&>()) {
            if (label == which) {
                return text.value;
            }
        }
        return "<none>";
    }
    /// Puts a match roster into the session.
    void set_roster(std::vector<protocol::RosterEntry> units) {
        if (!net().session) {
            net().session.emplace();
        }
        net().session->match.roster = protocol::server::UnitRoster{std::move(units)};
    }

    ecs::App app;
    ecs::ManualClock* clock = nullptr;

private:
    glm::vec2 cursor_{0.0f};
};

}  // namespace vornhall::play::replay::test
