#pragma once
// Test support for the timed prompts: an app with the queue's and the duel's plugins (and the
// content pack) over a live session whose monotonic clock the test moves by hand, collecting
// the sound cues; window keys are triggered on the prompt roots directly, as the window layer
// does. It starts in the town.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/tests/support/world_lookup.hpp"

#include "client/base/play_set.hpp"
#include "client/play/lobby/duel.hpp"
#include "client/play/lobby/ready_prompt.hpp"
#include "client/play/lobby/tests/lobby_fixture.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/window.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play::test {

class PromptRig {
public:
    PromptRig() {
        app.add_plugins(ecs::MinimalPlugins{});
        add_app_states(app);
        app.configure_sets(ecs::Update,
                           ecs::chain_sets(PlaySet::Input, PlaySet::Session, PlaySet::Present));
        online::NetState net = connected_net(ends);
        net.clocks.monotonic = [at = clock] { return *at; };
        app.insert_non_send_resource(std::move(net))
            .insert_resource(Content{scripted::builtin_pack()})
            .add_message<online::ServerEvent>()
            .init_resource<Heard>()
            .add_plugins(QueuePlugin{}, DuelPlugin{})
            .add_systems(ecs::Update, collect_heard);
        app.update();
        go(AppState::Town);
        (void)online::test::take_reliable(*ends);
    }

    /// Moves the app to `state` (one frame).
    void go(AppState state) {
        world().resource<ecs::NextState<AppState>>().set(state);
        app.update();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            app.update();
        }
    }
    /// Moves the session's clock on (no frame).
    void advance(std::chrono::nanoseconds by) { *clock += by; }
    [[nodiscard]] net::Clock::time_point now() const { return *clock; }

    /// Writes the events and runs one frame.
    void send(std::vector<session::SessionEvent> events) {
        for (session::SessionEvent& event : events) {
            world().write_message(online::ServerEvent{std::move(event)});
        }
        app.update();
    }
    /// What the client sent since the last call, message by message.
    [[nodiscard]] std::vector<std::vector<std::uint8_t>> sent() {
        return online::test::take_reliable(*ends);
    }

    /// Puts a found match waiting for an answer, `left` before its deadline.
    void find_match(std::chrono::milliseconds window, std::chrono::nanoseconds left,
                    bool rated = true, protocol::Bracket bracket = protocol::Bracket::TwoVsTwo) {
        queue_state::MatchFound found;
        found.deadline = now() + left;
        found.window = window;
        found.rated = rated;
        found.bracket = bracket;
        world().resource<QueueState>().state = found;
    }

    [[nodiscard]] ecs::World& world() { return app.world(); }

    /// The entities with `Marker`.
    template <class Marker>
    std::vector<ecs::Entity> all() {
        return vornhall::test::entities_with<Marker>(world());
    }
    /// The one entity with `Marker`, or null (with a failure when there are several).
    template <class Marker>
    ecs::Entity one() {
        const std::vector<ecs::Entity> found = all<Marker>();
        EXPECT_LE(found.size(), 1u);
        return found.empty() ? ecs::Entity::null() : found.front();
    }
    /// The first entity named `name` under `root`, or null.
    ecs::Entity named(ecs::Entity root, std::string_view name) {
        for (ecs::Entity entity : world().descendants(root)) {
            const ecs::Name* found = world().get<ecs::Name>(entity);
            if (found != nullptr && found->value == name) {
                return entity;
            }
        }
        return ecs::Entity::null();
    }
    /// Clicks the button named `name` under `root` and lets its answer run (one frame).
    void click(ecs::Entity root, std::string_view name) {
        const ecs::Entity button = named(root, name);
        ASSERT_FALSE(button.is_null()) << name;
        world().trigger_target(Clicked{}, button);
        app.update();
    }
    /// The text of the one entity with `Marker`.
    template <class Marker>
    std::string text_of() {
        const ecs::Entity entity = one<Marker>();
        return entity.is_null() ? std::string("<none>") : world().get<ui::Text>(entity)->value;
    }
    /// Whether a text entity under `root` shows `value`.
    bool has_text_under(ecs::Entity root, std::string_view value) {
        for (ecs::Entity entity : world().descendants(root)) {
            const ui::Text* text = world().get<ui::Text>(entity);
            if (text != nullptr && text->value == value) {
                return true;
            }
        }
        return false;
    }
    /// The width of the drain fill under `root`, percent (-1 without one).
    float bar_under(ecs::Entity root) {
        for (ecs::Entity entity : world().descendants(root)) {
            if (world().get<DrainBar>(entity) != nullptr) {
                const ui::Val width = world().get<ui::Node>(entity)->width;
                EXPECT_EQ(width.kind, ui::ValKind::Percent);
                return width.value;
            }
        }
        return -1.0f;
    }
    /// Whether the entity's own visibility is hidden.
    bool is_hidden(ecs::Entity entity) {
        const transform::Visibility* visibility = world().get<transform::Visibility>(entity);
        EXPECT_NE(visibility, nullptr);
        return visibility != nullptr && visibility->mode == transform::Visibility::Mode::Hidden;
    }
    /// Triggers the window key's event on `root` and lets the answer run (one frame).
    template <class Event>
    void key(ecs::Entity root) {
        world().trigger_target(Event{}, root);
        app.update();
    }
    [[nodiscard]] Attention& attention() { return world().resource<Attention>(); }
    [[nodiscard]] Heard& heard() { return world().resource<Heard>(); }

    std::shared_ptr<net::Clock::time_point> clock =
        std::make_shared<net::Clock::time_point>(net::Clock::now());
    std::shared_ptr<net::TransportEnds> ends;
    ecs::App app;
};

}  // namespace vornhall::play::test
