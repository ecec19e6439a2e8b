#pragma once
// A headless app with the fishing plugin and what it reads, without a network or a screen:
// the app states, the appear chain, a manual frame clock, a monotonic and a wall clock of the
// test's own, the built-in pack (the town's one water is a circle of radius 3.8 m at
// (2.41, 24.08)), the default key bindings (Jump is Space) and a sounds record with the rare-catch
// chime. The session is put straight into the town as hero 1 at a chosen point; every request it
// sends goes to a scripted run of the town, which writes it down. The server's fishing events are
// fed in as `ServerEvent`s. Header-only, so the benchmarks use it too.
//
//     FishingApp f;
//     f.enter_town();
//     f.seat({2.41f, 18.9f});
//     f.press_jump();
//     EXPECT_EQ(f.heard(), (std::vector<protocol::FishingAction>{Cast{0}}));

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/input/input_state.hpp"
#include "engine/tests/support/message_log.hpp"
#include "engine/tests/support/world_lookup.hpp"
#include "engine/transform/transform.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/fishing/bar.hpp"
#include "client/play/fishing/fishing.hpp"
#include "client/play/fishing/toast.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/sounds_record.hpp"
#include "client/play/tests/town_seat.hpp"
#include "client/settings/settings.hpp"
#include "client/settings/settings_plugin.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/menu_state.hpp"
#include "client/toolkit/ui.hpp"
#include "client/wc3/sound/sound.hpp"
#include "content/fishing/marker.hpp"
#include "content/zizor/builtin_maps.hpp"
#include "protocol/server_messages.hpp"
#include "session/prediction.hpp"
#include "session/session.hpp"
#include "tests/scripted_server/local_link.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play::fishing::test {

using namespace std::chrono_literals;

/// The local hero, and another angler.
inline constexpr std::uint16_t me = 1;
inline constexpr std::uint16_t other = 3;

/// The town's water: its centre and radius.
inline constexpr content::Vec2 water_centre{2.41f, 24.08f};
inline constexpr float water_radius = 3.8f;

/// The rare-catch chime of the fixture's sounds record.
inline constexpr std::string_view chime_file = "Sound\\Interface\\RareCatch.wav";

/// A server event: a fishing step of `unit`.
inline online::ServerEvent fishing_event(std::uint16_t unit, const protocol::FishingStep& step) {
    return online::ServerEvent{
        session::SessionEvent{session::event_kind::fishing_event,
                              protocol::ServerMessage{protocol::FishingEvent{unit, step}}}};
}

/// A bite with a tuning (none: a bite without one).
inline protocol::fishing::Bite bite(std::optional<protocol::fishing::BarTuning> tuning =
                                        protocol::fishing::BarTuning{0.2f, 1.6f, 0.45f, 7}) {
    return protocol::fishing::Bite{tuning};
}

/// Every sound cue written so far (resource).
using HeardCues = vornhall::test::MessageLog<wc3::SoundCue>;

/// The fishing plugin in a headless app over the built-in pack.
class FishingApp {
public:
    /// `before_start` may add plugins and resources before the fishing plugin's.
    explicit FishingApp(const std::function<void(ecs::App&)>& before_start = {}) {
        app_.add_plugins(ecs::MinimalPlugins{}, input::InputPlugin{}, AppearPlugin{});
        clock_ = &ecs::use_manual_clock(app_);
        if (before_start) {
            before_start(app_);
        }
        add_app_states(app_);
        auto sounds = std::make_shared<content::sounds::ResolvedSounds>();
        sounds->fishing.rare_catch = content::sounds::FileSound{std::string(chime_file), 0.8f};
        // NOTE: the play plugin's phases, run only in the world as there.
        app_.configure_sets(ecs::Update,
                            ecs::chain_sets(PlaySet::Input, PlaySet::Session, PlaySet::Present))
            .configure_sets(ecs::Update,
                            ecs::sets(PlaySet::Input).run_if(ecs::state_exists<InWorld>()))
            .configure_sets(ecs::Update,
                            ecs::sets(PlaySet::Present).run_if(ecs::state_exists<InWorld>()))
            .add_message<online::ServerEvent>()
            .add_message<wc3::SoundCue>()
            .insert_non_send_resource(online::make_net_state(nullptr))
            .insert_resource(Content{scripted::builtin_pack()})
            .init_resource<MatchMap>()
            .init_resource<Settings>()
            .init_resource<Wheel>()
            .init_resource<Icons>()
            .init_resource<toolkit::menu::MenuState>()
            .insert_resource(Sounds{std::move(sounds)})
            .init_resource<HeardCues>()
            .add_systems(ecs::Last, vornhall::test::log_messages<wc3::SoundCue>)
            .add_plugins(FishingPlugin{});
        net().clocks.monotonic = [this] { return now; };
        net().clocks.wall = [this] { return wall; };
        frame();
    }

    ecs::App& app() { return app_; }
    ecs::World& world() { return app_.world(); }
    template <class T>
    T& res() {
        return world().resource<T>();
    }
    [[nodiscard]] online::NetState& net() { return world().resource<online::NetState>(); }
    [[nodiscard]] MyLine& line() { return res<MyLine>(); }
    [[nodiscard]] const line::Out* out() { return line().out(); }

    /// One frame, `by` of real time after the last.
    void frame(std::chrono::nanoseconds by = 16ms) {
        clock_->advance(by);
        now += by;
        app_.update();
    }
    void go(AppState state) {
        world().resource<ecs::NextState<AppState>>().set(state);
        frame();
    }
    /// Enters the town (its arena map shown).
    void enter_town() {
        go(AppState::Town);
        res<MatchMap>().index = *content::zizor_map_by_file_name("town");
    }
    /// A pack of bare maps whose town has `waters`, in this order, as its fishing waters.
    void use_waters(std::vector<content::ConvexShape> waters) {
        const std::uint8_t town = *content::zizor_map_by_file_name("town");
        auto pack = std::make_shared<content::Pack>();
        pack->maps.resize(town + 1u);
        pack->maps[town].fishing = std::move(waters);
        res<Content>().pack = std::move(pack);
    }
    /// Leaves the world for the lobby.
    void leave_world() { go(AppState::Lobby); }

    /// A session in the town seating the player as hero `me` standing at `at`; its requests
    /// go to a scripted run of the town.
    void seat(content::Vec2 at) {
        link_ = std::make_unique<scripted::LocalLink>(
            *scripted::town_scenario(scripted::builtin_pack()).build());
        net().session = play::test::town_session(*link_, me, now);
        stand(at);
    }
    /// The hero stands at `at` from now on.
    void stand(content::Vec2 at) {
        play::test::stand_in_town(*net().session, sim::Vec2{at.x, at.y});
    }
    /// Takes the session away.
    void disconnect() { net().session.reset(); }

    /// Presses the Jump binding (Space) in a frame `by` after the last.
    void press_jump(std::chrono::nanoseconds by = 16ms) {
        key(input::KeyCode::Space, true);
        frame(by);
        key(input::KeyCode::Space, false);
    }
    void key(input::KeyCode code, bool is_down) {
        world().resource<input::PendingInput>().events.push_back(input::KeyboardInput{
            code, {}, is_down ? input::ButtonState::Pressed : input::ButtonState::Released});
    }

    /// The server sends an event (taken in the next frame).
    void send(online::ServerEvent event) { world().write_message(std::move(event)); }
    /// The server sends a fishing step of `unit` and a frame runs.
    void step(const protocol::FishingStep& step, std::uint16_t unit = me) {
        send(fishing_event(unit, step));
        frame();
    }

    /// Every fishing request the server has heard so far, in order.
    [[nodiscard]] std::vector<protocol::FishingAction> heard() {
        std::vector<protocol::FishingAction> out;
        if (!link_) {
            return out;
        }
        link_->step(now);
        for (const scripted::Heard& heard : link_->run().log().heard) {
            const auto* message = std::get_if<protocol::ClientMessage>(&heard.request);
            const auto* fishing =
                message != nullptr ? std::get_if<protocol::client::Fishing>(message) : nullptr;
            if (fishing != nullptr) {
                out.push_back(fishing->action);
            }
        }
        return out;
    }

    /// A hero entity of `unit` standing at world point `at`, entered in `UnitEntities`.
    ecs::Entity angler(std::uint16_t unit, glm::vec3 at) {
        if (!world().has_resource<UnitEntities>()) {
            world().init_resource<UnitEntities>();
        }
        const ecs::Entity hero =
            world().spawn(ecs::Name{"hero"}, transform::Transform::from_xyz(at.x, at.y, at.z),
                          transform::Visibility{});
        res<UnitEntities>().units[unit] = hero;
        return hero;
    }
    /// Frames of at most 0.25 s (the frame clock's longest step) until the frame clock shows
    /// `at`, an instant not before the current one.
    void frame_until(std::chrono::nanoseconds at) {
        std::chrono::nanoseconds left = at - world().resource<ecs::Time>().elapsed();
        while (left > std::chrono::nanoseconds{0}) {
            const std::chrono::nanoseconds by = std::min<std::chrono::nanoseconds>(left, 250ms);
            frame(by);
            left -= by;
        }
    }
    /// The frame clock's seconds, as the fishing components keep them.
    [[nodiscard]] float seconds() {
        return static_cast<float>(world().resource<ecs::Time>().elapsed_secs());
    }

    /// The first entity with `Marker`, or null.
    template <class Marker>
    ecs::Entity first() {
        return vornhall::test::first_with<Marker>(world());
    }
    /// The visibility mode of the first entity with `Marker`.
    template <class Marker>
    transform::Visibility::Mode mode_of() {
        return world().get<transform::Visibility>(first<Marker>())->mode;
    }

    net::Clock::time_point now = net::Clock::now();
    std::chrono::system_clock::time_point wall =
        std::chrono::system_clock::time_point{} + std::chrono::seconds(1'800'000'000);

private:
    ecs::App app_;
    ecs::ManualClock* clock_ = nullptr;
    std::unique_ptr<scripted::LocalLink> link_;
};

}  // namespace vornhall::play::fishing::test
