#pragma once
// Test support for the town's NPCs: the NPC plugin in a headless app in the town, without a
// screen: the app states and phases, a manual frame clock and a monotonic clock of the
// test's own, the built-in pack, a world camera 10 m south of the square looking north along
// the ground at chest height, the orbit camera's clicks set directly, a test browser that
// writes down the links it is asked to open, and every sound cue kept. The session is put
// straight into the town as hero 1 standing where the test says; it talks to a scripted run
// of the town, which writes down what the client sends.
//
//     TownNpcs t;
//     const ecs::Entity samuro = t.npc(battlemaster(), {0.0f, 6.0f});
//     t.enter_town();
//     t.seat({0.0f, 0.0f});
//     t.click_on(samuro);
//     EXPECT_EQ(t.talking().talking_to, samuro);

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/asset/assets.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/input/input_state.hpp"
#include "engine/render/camera.hpp"
#include "engine/tests/support/message_log.hpp"
#include "engine/tests/support/world_lookup.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/picking.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/play/lobby/lobby_plugin.hpp"
#include "client/play/lobby/npcs/npcs.hpp"
#include "client/play/lobby/npcs/npcs_internal.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/play/tests/town_seat.hpp"
#include "client/wc3/model/records.hpp"
#include "content/zizor/builtin_maps.hpp"
#include "protocol/client_messages.hpp"
#include "protocol/server_messages.hpp"
#include "protocol/texts.hpp"
#include "session/prediction.hpp"
#include "session/session.hpp"
#include "tests/scripted_server/local_link.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play::test {

using namespace std::chrono_literals;
using content::scenery::Npc;
using content::scenery::NpcRole;

/// A record of `role` named `name` with a greeting.
inline Npc npc_record(NpcRole role, std::string name = "Samuro") {
    Npc npc;
    npc.role = role;
    npc.name = std::move(name);
    npc.greeting = "Well met.";
    return npc;
}

/// The battlemaster: with a voice, a title and a portrait.
inline Npc battlemaster() {
    Npc npc = npc_record(NpcRole::Battlemaster);
    npc.title = "Zizor Battlemaster";
    npc.voice = content::scenery::NpcVoice{"Blademaster", "Units/Orc/HeroBlademaster"};
    npc.portrait = "war3.w3mod/replaceabletextures/commandbuttons/btnheroblademaster.dds";
    return npc;
}

/// Writes down the links it is asked to open.
class TestBrowser final : public base::LinkOpener {
public:
    void open(std::string_view url) override { opened.emplace_back(url); }
    std::vector<std::string> opened;
};

/// Every sound cue written so far (resource).
using KeptCues = vornhall::test::MessageLog<wc3::SoundCue>;

class TownNpcs {
public:
    static constexpr std::uint16_t me = 1;
    /// The window, physical pixels.
    static constexpr glm::vec2 window{1280.0f, 720.0f};

    /// `before_start` may add plugins and resources before the NPC plugin's.
    explicit TownNpcs(const std::function<void(ecs::App&)>& before_start = {}) {
        app_.add_plugins(ecs::MinimalPlugins{}, input::InputPlugin{});
        clock_ = &ecs::use_manual_clock(app_);
        add_app_states(app_);
        app_.configure_sets(ecs::Update,
                            ecs::chain_sets(PlaySet::Input, PlaySet::Session, PlaySet::Present))
            .configure_sets(ecs::Update,
                            ecs::sets(PlaySet::Input).run_if(ecs::state_exists<InWorld>()))
            .add_message<wc3::SoundCue>()
            .insert_non_send_resource(online::make_net_state(nullptr))
            .insert_resource(Content{scripted::builtin_pack()})
            .insert_resource(base::Browser{browser})
            .init_resource<MatchMap>()
            .init_resource<toolkit::menu::MenuState>()
            .init_resource<menu::WorldDialog>()
            .init_resource<menu::SheetPanel>()
            .init_resource<HoverRing>()
            .init_resource<WorldCursor>()
            .init_resource<AutoWalk>()
            .init_resource<CastFeedback>()
            .init_resource<Orbit>()
            .init_resource<QueueState>()
            .init_resource<ChosenBracket>()
            .init_resource<ui::HoverMap>()
            .insert_resource(ui::UiSurface{window, 1.0f})
            .init_resource<asset::Assets<wc3::ModelAsset>>()
            .init_resource<KeptCues>()
            .add_systems(ecs::Last, vornhall::test::log_messages<wc3::SoundCue>);
        if (before_start) {
            before_start(app_);
        }
        app_.add_plugins(NpcsPlugin{});
        net().clocks.monotonic = [this] { return now; };
        look_from({0.0f, 1.3f, 10.0f}, {0.0f, 1.3f, -10.0f});
        frame();
    }

    ecs::App& app() { return app_; }
    ecs::World& world() { return app_.world(); }
    template <class T>
    T& res() {
        return world().resource<T>();
    }
    [[nodiscard]] online::NetState& net() { return res<online::NetState>(); }
    [[nodiscard]] Talking& talking() { return res<Talking>(); }
    [[nodiscard]] AutoWalk& walk() { return res<AutoWalk>(); }

    /// Places a town NPC with `record` at `at` (x east, y north) on the ground.
    ecs::Entity npc(Npc record, glm::vec2 at, float scale = 1.0f, float elevation = 0.0f) {
        NpcMotion motion;
        motion.home = at;
        motion.position = at;
        motion.height = elevation;
        motion.home_height = elevation;
        motion.scale = scale;
        return world().spawn(
            TownNpc{.npc = std::move(record), .point = at, .elevation = elevation, .scale = scale},
            std::move(motion));
    }
    /// Moves an NPC as its motion would.
    void move_npc(ecs::Entity entity, glm::vec2 to) {
        world().get_mut<NpcMotion>(entity)->position = to;
    }

    /// How many messages of type `Message` the scripted town has heard from the client so far.
    template <class Message>
    [[nodiscard]] std::size_t heard() {
        if (!link_) {
            return 0;
        }
        link_->step(now);
        std::size_t count = 0;
        for (const scripted::Heard& heard : link_->run().log().heard) {
            const auto* message = std::get_if<protocol::ClientMessage>(&heard.request);
            count += message != nullptr && std::holds_alternative<Message>(*message) ? 1 : 0;
        }
        return count;
    }

    /// One frame, `by` of real time after the last.
    void frame(std::chrono::nanoseconds by = 16ms) {
        clock_->advance(by);
        now += by;
        app_.update();
    }
    /// Frames of 16 ms for `seconds`.
    void run_for(double seconds) {
        for (double t = 0.0; t < seconds; t += 0.016) {
            frame();
        }
    }
    void go(AppState state) {
        res<ecs::NextState<AppState>>().set(state);
        frame();
    }
    /// Enters the town (its arena map shown).
    void enter_town() {
        go(AppState::Town);
        res<MatchMap>().index = *content::zizor_map_by_file_name("town");
    }

    /// A session in the town seating the player as hero `me` standing at `at`; its requests
    /// go to a scripted run of the town.
    void seat(glm::vec2 at) {
        link_ = std::make_unique<scripted::LocalLink>(
            *scripted::town_scenario(scripted::builtin_pack()).build());
        net().session = town_session(*link_, me, now);
        stand(at);
    }
    /// The hero stands at `at` from now on.
    void stand(glm::vec2 at) { stand_in_town(*net().session, sim::Vec2{at.x, at.y}); }
    /// Places `record` `distance` metres north of the origin, enters the town and seats the
    /// player at the origin; the NPC's entity.
    ecs::Entity meet(Npc record, float distance) {
        const ecs::Entity made = npc(std::move(record), {0.0f, distance});
        enter_town();
        seat({0.0f, 0.0f});
        return made;
    }
    /// The session's clock says the server is at `tick` now.
    void at_tick(double tick) {
        session::GameSession& session = *net().session;
        session.clock.clock_synced = true;
        session.clock.clock_offset =
            tick * session.clock.tick_interval - session::seconds_since_epoch(session, now);
    }
    /// Takes the session away.
    void disconnect() { net().session.reset(); }

    /// Places the world camera at `eye` looking at `target` (world axes, y up).
    void look_from(glm::vec3 eye, glm::vec3 target) {
        const glm::mat4 placed = render::look_at(eye, target, glm::vec3(0.0f, 1.0f, 0.0f));
        transform::Transform at;
        at.translation = eye;
        at.rotation = glm::quat_cast(glm::mat3(placed));
        if (camera_) {
            *world().get_mut<transform::Transform>(*camera_) = at;
            return;
        }
        camera_ = world().spawn(WorldCamera{}, render::Camera{}, at);
    }
    /// Where a world point shows in the window.
    [[nodiscard]] glm::vec2 screen_of(glm::vec3 point) {
        const auto& at = *world().get<transform::Transform>(*camera_);
        const auto& lens = *world().get<render::Camera>(*camera_);
        return *render::world_to_viewport(lens, at.to_matrix(), glm::ivec2(window), point);
    }
    /// Moves the pointer to `at` (physical pixels); none takes it out of the window.
    void point(std::optional<glm::vec2> at, bool over_interface = false) {
        if (at) {
            res<input::PendingInput>().events.emplace_back(std::in_place_type<input::CursorMoved>,
                                                           *at);
        } else {
            res<input::PendingInput>().events.emplace_back(std::in_place_type<input::CursorLeft>);
        }
        res<ui::HoverMap>().is_over_interface = over_interface;
    }
    /// Points at the middle of an NPC's body (1.3 × scale above its feet) and runs a frame.
    void point_at(ecs::Entity entity) {
        const TownNpc& npc = *world().get<TownNpc>(entity);
        point(screen_of(glm::vec3(npc.point.x, npc.elevation + 1.3f * npc.scale, -npc.point.y)));
        frame();
    }
    /// A left click completed in the next frame, as the orbit camera reports it.
    void click() {
        res<Orbit>().left_click = true;
        frame();
        res<Orbit>().left_click = false;
    }
    /// Points at an NPC and clicks it.
    void click_on(ecs::Entity entity) {
        point_at(entity);
        click();
    }
    /// Points at the empty sky above the square and clicks there.
    void click_ground() {
        point(glm::vec2(20.0f, 20.0f));
        frame();
        click();
    }

    /// The refusal text shown now, if any.
    [[nodiscard]] std::optional<std::string> refusal() { return res<CastFeedback>().message; }
    [[nodiscard]] std::vector<wc3::SoundCue>& cues() { return res<KeptCues>().items; }
    [[nodiscard]] std::vector<std::string>& opened() { return browser->opened; }

    template <class Marker>
    std::size_t count() {
        return world().query<ecs::Entity, ecs::With<Marker>>().count();
    }

    net::Clock::time_point now = net::Clock::now();
    std::shared_ptr<TestBrowser> browser = std::make_shared<TestBrowser>();

private:
    ecs::App app_;
    ecs::ManualClock* clock_ = nullptr;
    std::optional<ecs::Entity> camera_;
    std::unique_ptr<scripted::LocalLink> link_;
};

}  // namespace vornhall::play::test
