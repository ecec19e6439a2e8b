#pragma once
// The action bar in a headless app on a 1280 × 720 surface: the app states, the bar's plugin
// and what it reads, with the cast checks' match fixture as the session (the hero is unit 1,
// seated with a bar list the test chooses), a manual clock, and an image cache answering from
// a table. A test shapes the match, starts it and steps frames.
//
//     HotbarMatch m;
//     m.bar({bolt, lance});
//     m.start();
//     EXPECT_EQ(m.text<SlotCharges>(0), "2");

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/state.hpp"
#include "engine/app/time.hpp"
#include "engine/input/input_state.hpp"
#include "engine/transform/transform.hpp"

#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/frames/tests/layout_fixture.hpp"
#include "client/play/hotbar/hotbar.hpp"
#include "client/play/hotbar/hotbar_internal.hpp"
#include "client/play/input/tests/support/match_fixture.hpp"
#include "client/play/shared/cast_feedback.hpp"
#include "client/play/shared/kit.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/settings/settings.hpp"
#include "client/settings/settings_plugin.hpp"
#include "client/toolkit/tests/toolkit_fixtures.hpp"
#include "client/toolkit/tooltip.hpp"
#include "client/toolkit/ui.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::play::test {

class HotbarMatch : public LayoutApp {
public:
    explicit HotbarMatch(content::ClassId hero = classes::mage) : match(hero) {
        add_app_states(app);
        world().insert_resource(IconSource{icons});
        world().init_resource<Icons>();
        app.insert_non_send_resource(online::make_net_state(nullptr));
        world().init_resource<Target>();
        world().insert_resource(Settings{});
        world().init_resource<Wheel>();
        world().init_resource<CastFeedback>();
        world().insert_resource(Content{});
        world().insert_resource(Kit{});
        world().insert_resource(content::visuals::Visuals{});
        app.add_message<online::ServerEvent>();
        clock = &ecs::use_manual_clock(app);
        app.add_plugins(HotbarPlugin{});
        app.update();
    }

    /// The seated hero's bar list (in the live session once started).
    void bar(std::vector<content::SpellId> spells) {
        session::GameSession& held = net().session ? *net().session : match.session;
        std::get<protocol::HeroSeat>(held.match.world->seat).loadout = std::move(spells);
    }
    /// Moves the pack in and the kit (add content first), and enters `state` from the lobby.
    void start(AppState state = AppState::Match) {
        kit = match.kit();
        world().insert_resource(Kit{std::make_shared<const content::ResolvedBuild>(kit)});
        world().insert_resource(
            Content{std::make_shared<const content::Pack>(std::move(match.pack))});
        net().session = std::move(match.sync());
        net().clocks.monotonic = [this] { return match.now; };
        go(AppState::Lobby);
        go(state);
        frame();
    }
    /// Moves to `state` and runs the frame that enters it.
    void go(AppState state) {
        world().resource<ecs::NextState<AppState>>().set(state);
        app.update();
    }
    /// Publishes the fixture's snapshot and roster into the session and runs one frame.
    void frame(double seconds = 1.0 / 60.0) {
        match.advance(seconds);
        session::GameSession& live = *net().session;
        live.match.snapshots.clear();
        if (match.with_snapshot) {
            live.match.snapshots.push(match.newest);
        }
        live.match.roster = match.with_roster ? std::optional(match.roster) : std::nullopt;
        live.clock = match.session.clock;
        clock->advance(std::chrono::duration_cast<ecs::Duration>(
            std::chrono::duration<double>(seconds)));
        app.update();
    }
    /// Sets the server tick now (keeps the clock synchronised).
    void at_tick(double tick) {
        match.at_tick(tick);
        if (net().session) {
            net().session->clock = match.session.clock;
        }
    }

    [[nodiscard]] online::NetState& net() { return world().resource<online::NetState>(); }
    template <class T>
    [[nodiscard]] T& res() {
        return world().resource<T>();
    }

    /// The first entity with `Marker` of slot key `key`.
    template <class Marker>
    [[nodiscard]] ecs::Entity of(SlotNumber key) {
        for (auto [entity, marker] : world().query<ecs::Entity, const Marker&>()) {
            if (marker.key == key) {
                return entity;
            }
        }
        return ecs::Entity::null();
    }
    /// The slot frame of `key`.
    [[nodiscard]] ecs::Entity slot(SlotNumber key) {
        for (auto [entity, frame] : world().query<ecs::Entity, const SlotFrame&>()) {
            if (frame.key == key) {
                return entity;
            }
        }
        return ecs::Entity::null();
    }
    template <class Marker>
    [[nodiscard]] std::string text(SlotNumber key) {
        const ui::Text* found = world().get<ui::Text>(of<Marker>(key));
        return found != nullptr ? found->value : "<none>";
    }
    template <class C>
    [[nodiscard]] const C& get(ecs::Entity entity) {
        return *world().get<C>(entity);
    }
    [[nodiscard]] SlotState state(SlotNumber key) {
        const SlotStates& states = res<SlotStates>();
        const auto found = states.slots.find(key);
        return found != states.slots.end() ? found->second : SlotState{};
    }
    [[nodiscard]] bool is_hidden(ecs::Entity entity) {
        const transform::Visibility* shown = world().get<transform::Visibility>(entity);
        return shown != nullptr && shown->mode == transform::Visibility::Mode::Hidden;
    }
    /// Every entity with `Marker`.
    template <class Marker>
    [[nodiscard]] std::size_t count() {
        std::size_t found = 0;
        for ([[maybe_unused]] ecs::Entity entity :
             world().query<ecs::Entity, ecs::With<Marker>>()) {
            ++found;
        }
        return found;
    }

    MatchFixture match;
    /// The kit as `start` made it.
    content::ResolvedBuild kit;
    std::shared_ptr<toolkit::test::TableIcons> icons =
        std::make_shared<toolkit::test::TableIcons>();
    /// Set by the constructor before its first frame.
    ecs::ManualClock* clock = nullptr;
};

}  // namespace vornhall::play::test
