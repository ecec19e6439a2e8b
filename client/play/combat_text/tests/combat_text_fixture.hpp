#pragma once
// A headless app with floating combat text and what it reads: the app states, a manual clock,
// the network's record whose monotonic clock stands where the test puts it, a game session
// seated as the test says, the built-in pack, settings, the player's pets and the blow map.
//
//     TextApp t;
//     t.go(AppState::Match);
//     t.seat(1);
//     t.send({hit(2, 1, 250)});
//     t.frame();

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/render/render_world.hpp"
#include "engine/tests/support/world_lookup.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/combat_text/combat_text.hpp"
#include "client/play/replay/replay.hpp"
#include "client/play/scene/scene.hpp"
#include "client/play/shared/own_pets.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/settings/settings.hpp"
#include "client/tests/support/tick_events.hpp"
#include "client/toolkit/ui.hpp"
#include "net/connection.hpp"
#include "protocol/server_messages.hpp"
#include "session/session.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play::combat_text::test {

namespace ev = protocol::event;

/// A hit of `amount` from `source` on `target` (Physical, no spell or aura).
inline ev::Damage hit(std::uint16_t source, std::uint16_t target, std::uint32_t amount,
                      std::uint32_t absorbed = 0) {
    ev::Damage d;
    d.source = source;
    d.target = target;
    d.school = protocol::School::Physical;
    d.amount = amount;
    d.absorbed = absorbed;
    return d;
}

inline ev::Heal heal(std::uint16_t source, std::uint16_t target, std::uint32_t healed,
                     std::uint32_t overheal = 0) {
    ev::Heal h;
    h.source = source;
    h.target = target;
    h.amount = healed;
    h.overheal = overheal;
    return h;
}

class TextApp {
public:
    /// With `drawn` the UI layer lays the texts out on a 960 × 540 surface and extracts them
    /// for drawing; `more` adds further features before the first frame.
    explicit TextApp(bool drawn = false, std::function<void(ecs::App&)> more = {}) {
        app_.add_plugins(ecs::MinimalPlugins{});
        clock_ = &ecs::use_manual_clock(app_);
        if (drawn) {
            app_.add_plugins(input::InputPlugin{}, ui::UiPlugin{});
            add_interface_decoration(app_);
            world().init_resource<render::RenderWorld>();
            world().insert_resource(ui::UiSurface{glm::vec2(960.0f, 540.0f), 1.0f});
        }
        add_app_states(app_);
        app_.add_message<online::ServerEvent>()
            .insert_non_send_resource(online::make_net_state(nullptr))
            .insert_resource(Content{pack})
            .insert_resource(Settings{})
            .init_resource<OwnPets>()
            .init_resource<Blows>()
            .add_plugins(CombatTextPlugin{});
        if (more) {
            more(app_);
        }
        net().clocks.monotonic = [this] { return now; };
        net().status = online::status::Idle{};
        frame();
    }

    ecs::World& world() { return app_.world(); }
    template <class T>
    T& res() {
        return world().resource<T>();
    }
    online::NetState& net() { return world().resource<online::NetState>(); }

    /// One frame of `ms` milliseconds; the network's clock reads `now` during it.
    void frame(int ms = 16) {
        clock_->advance(std::chrono::milliseconds(ms));
        app_.update();
        now += std::chrono::milliseconds(ms);
    }
    void go(AppState state) {
        world().resource<ecs::NextState<AppState>>().set(state);
        frame();
    }
    /// Seats the player as unit `own` (none: in the stands).
    void seat(std::optional<std::uint16_t> own) {
        if (!net().session) {
            net().session = session::new_session(net::new_connection().connection,
                                                 std::make_shared<session::SessionContent>(),
                                                 now);
            net().session->welcome = protocol::server::Welcome{"Ana", false};
            net().status = online::status::Connected{};
        }
        protocol::server::EnterWorld entry;
        if (own) {
            entry.seat = protocol::HeroSeat{*own, std::nullopt, {}};
        } else {
            entry.seat = protocol::BystanderSeat{1, {0.0f, 0.0f}};
        }
        net().session->match.world = entry;
    }
    void pets(std::vector<std::uint16_t> units) {
        OwnPets& kept = res<OwnPets>();
        kept.pets.clear();
        for (std::uint16_t unit : units) {
            kept.pets.push_back(OwnPet{unit, "Wolf"});
        }
    }
    /// One server tick's combat events (taken in the next frame).
    void send(std::vector<protocol::SimEvent> events) {
        world().write_message(client::test::tick_event(1, std::move(events)));
    }
    /// `unit`'s blow lands `after` from the clock's now.
    void blow_in(std::uint16_t unit, std::chrono::milliseconds after) {
        res<Blows>().at[unit] = now + after;
    }

    /// The floating texts' strings, in spawn order.
    std::vector<std::string> texts() {
        std::vector<std::string> found;
        for (ecs::Entity e : all()) {
            found.push_back(world().get<ui::Text>(e)->value);
        }
        return found;
    }
    ecs::App& app() { return app_; }
    std::vector<ecs::Entity> all() {
        std::vector<ecs::Entity> found = vornhall::test::entities_with<Floating>(world());
        std::ranges::sort(found);
        return found;
    }

    std::shared_ptr<const content::Pack> pack = scripted::builtin_pack();
    net::Clock::time_point now = net::Clock::now();

private:
    ecs::App app_;
    ecs::ManualClock* clock_ = nullptr;
};

}  // namespace vornhall::play::combat_text::test
