#pragma once
// The real client in the town, for pictures: the scripted game server streams the development
// asset pack and keeps "Ana" signed in, the client is built as the program builds it (with
// extra command-line options), the town NPCs are held home and the shader warm-up counts as
// done; `start` runs frames until the town's scenery is spawned and settled and the curtain
// has lifted, and then sets the virtual clock to a reading of its own, from which each frame
// moves it by a fixed step.
//
//     TownClient town;
//     ASSERT_TRUE(town.start({"--hour", "0.5", "--rain", "0"}));
//     town.app.update();

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/transform/transform.hpp"

#include "client/art/development.hpp"
#include "client/art/pack.hpp"
#include "client/base/config_files.hpp"
#include "client/base/states.hpp"
#include "client/play/lobby/barks.hpp"
#include "client/play/lobby/patch_notes.hpp"
#include "client/play/lobby/support.hpp"
#include "client/play/scenery/scenery_plugin.hpp"
#include "client/play/scenery/tests/settled.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/warm_up_stage.hpp"
#include "client/play/unit_motion/npc_motion.hpp"
#include "client/play/warm_up/warm_up.hpp"
#include "client/shell/app.hpp"
#include "client/tests/support/kept_session.hpp"
#include "client/tests/support/run_until.hpp"
#include "client/wc3/effects/particles.hpp"
#include "client/wc3/model/materials.hpp"
#include "client/wc3/tests/held_poses.hpp"
#include "net/tests/loopback.hpp"
#include "tests/scripted_server/game_server.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play::scenery::testing {

// NOTE: the idle stands and fidgets play on the frame clock, and so with the software
// renderer's pace (seen: the own figure's turn in the night pictures).
using wc3::testing::hold_poses_still;

[[nodiscard]] inline AppState state_of(ecs::App& app) {
    return app.world().resource<ecs::State<AppState>>().get();
}

/// Takes the model particles out of the picture: they are born and age with the frame clock,
/// and so with the software renderer's pace. Their instances stop emitting and every emitter
/// mesh is hidden, so a picture is the same on every run (the particles have pictures of their
/// own).
inline void hold_particles_still(ecs::World& world) {
    std::vector<ecs::Entity> instances;
    for (ecs::Entity instance : world.query<ecs::Entity, ecs::With<wc3::ModelEffects>>()) {
        instances.push_back(instance);
    }
    for (const ecs::Entity instance : instances) {
        world.remove<wc3::ModelEffects>(instance);
    }
    for (ecs::Mut<transform::Visibility> shown :
         world.query<transform::Visibility&, ecs::With<wc3::EffectMesh>>()) {
        shown->mode = transform::Visibility::Mode::Hidden;
    }
}

/// Keeps every town NPC at its place: without its loop it stands home whatever the clock.
inline void hold_npcs_home(ecs::Query<NpcMotion&> npcs) {
    for (auto motion : npcs) {
        if (motion.get().patrol) {
            motion->patrol.reset();
        }
    }
}

/// Keeps the town's NPCs quiet: no bark, hello or chatter line is ever due, so no speech
/// bubble comes and goes with the wall clock.
inline void hold_npcs_quiet(ecs::Query<Barker&> barkers, ecs::ResMut<SupportChatter> support) {
    for (ecs::Mut<Barker> barker : barkers) {
        if (barker.get().timer < 1e9f || !barker.get().near) {
            barker->timer = 1e9f;
            barker->near = true;
        }
    }
    const auto never = std::chrono::nanoseconds::max();
    if (support.get().speaks_at != never) {
        support->speaks_at = never;
    }
}

/// The virtual clock's reading once `TownClient::start` is done.
inline constexpr std::chrono::seconds town_clock_start{100};
/// How far each frame moves the virtual clock once `TownClient::start` is done.
inline constexpr std::chrono::milliseconds town_frame_step{40};

/// Sets the virtual clock to `town_clock_start` and each frame's step to `town_frame_step`:
/// the lamps' flicker, the water's frames, the light shafts' breath and the glows' pulse follow
/// its reading, which after the way into the town depends on the machine's pace, and by the
/// real clock a loaded machine's slow frames would catch them elsewhere again; from a reading
/// of its own and by a fixed step a picture is the same on every run. The clock only moves on,
/// so nothing timed from an earlier reading sees time go back.
[[nodiscard]] inline ::testing::AssertionResult pin_clock(ecs::World& world) {
    ecs::Time& time = world.resource<ecs::Time>();
    if (time.elapsed() > town_clock_start) {
        return ::testing::AssertionFailure()
               << "the way into the town took more than " << town_clock_start.count()
               << " s of the virtual clock";
    }
    ecs::Time pinned;
    pinned.set_max_delta(town_clock_start);
    pinned.advance(town_clock_start);
    pinned.set_max_delta(time.max_delta());
    pinned.set_relative_speed(time.relative_speed());
    if (time.is_paused()) {
        pinned.pause();
    }
    time = pinned;
    world.resource<ecs::TimeStep>().fixed = town_frame_step;
    return ::testing::AssertionSuccess();
}

/// The tick (from the world's start) from which the town scenario's people stand still: Bo's walk
/// and jump and Cleric's catch are over by then.
inline constexpr std::uint64_t town_still_tick = 150;

struct TownClient {
    client::test::TestHome home;
    /// Whether the newest patch notes count as read (default true: no news toast shows).
    bool is_news_read = true;
    /// The world the server plays (default: the town scenario); one built on the town, so
    /// that its people stand still from `town_still_tick` on.
    std::shared_ptr<const scripted::Scenario> scenario;
    /// Called with the client's app once it is built, before its first frame (default: none).
    std::function<void(ecs::App&)> more;
    std::optional<scripted::GameServer> server;
    ecs::App app;

    /// The server tick the town's world starts at.
    std::uint64_t start_tick = 0;

    /// Whether the client has acknowledged a snapshot `ticks` or more after the world's start.
    [[nodiscard]] bool has_seen_tick(std::uint64_t ticks) const {
        const std::vector<scripted::ConnectionRecord> seen = server->connections();
        return !seen.empty() && seen.back().log.acked_tick.value_or(0) >= start_tick + ticks;
    }

    /// Whether the curtain over the world is still up or fading.
    [[nodiscard]] bool has_curtain() {
        return !app.world().query<ecs::Entity, ecs::With<warm_up::Curtain>>().is_empty();
    }

    /// Serves the pack, builds the client with `options` after the server's address and runs
    /// it into the settled town.
    [[nodiscard]] ::testing::AssertionResult start(const std::vector<std::string>& options) {
        (void)net::testing::test_ca();
        std::expected<art::AssetPack, std::vector<std::string>> assets =
            art::build_development_pack();
        if (!assets || !art::write_pack(*assets, home.home.path() / "served")) {
            return ::testing::AssertionFailure() << "the development pack could not be served";
        }
        if (!scenario) {
            scenario = *scripted::town_scenario(scripted::builtin_pack()).build();
        }
        start_tick = scenario->start_tick;
        server.emplace(scripted::ServerOptions{scenario, home.home.path() / "served"});
        client::test::keep_session(*server, "Ana");
        if (is_news_read) {
            (void)base::write_config_file(patch_read_file, content::game_version());
        }
        std::vector<std::string> args = {"vornhall", "--server", server->address(), "--transport",
                                         "ws"};
        args.insert(args.end(), options.begin(), options.end());
        client::build_app(app, args);
        if (more) {
            more(app);
        }
        // NOTE: the NPCs walk on the server's clock; held home, the picture does not depend on
        // when it is taken.
        app.add_systems(ecs::Update, ecs::systems(hold_npcs_home, hold_npcs_quiet)
                                         .before(NpcMotionSystems{}));
        // NOTE: as after an earlier stay in the town: the shader warm-up is done, so no stage
        // note shows and the curtain waits only for the town itself.
        app.world().resource<warm_up::WarmUp>().warmed = true;
        if (!client::test::update_until(app, [&] { return state_of(app) == AppState::Town; })) {
            return ::testing::AssertionFailure() << "the client never reached the town";
        }
        if (!client::test::update_until(
                app, [&] { return app.world().resource<ScenerySpawned>().is_spawned; })) {
            return ::testing::AssertionFailure() << "the town's scenery was never spawned";
        }
        if (!client::test::update_until(app, [&] { return is_settled(app.world()); })) {
            return ::testing::AssertionFailure() << "the town never settled";
        }
        // NOTE: the other players walk, jump and fish on the server's ticks from the entry on;
        // once the client has seen the script's last step the town stands still, whatever
        // the pace of the machine that reached it.
        if (!client::test::update_until(app, [&] { return has_seen_tick(town_still_tick); })) {
            return ::testing::AssertionFailure() << "the town's script never played out";
        }
        // NOTE: the curtain fades on the frame clock; a loaded machine can reach this point
        // with it still veiling the town, and a picture taken by a fixed frame step would keep
        // it there.
        if (!client::test::update_until(app, [&] { return !has_curtain(); })) {
            return ::testing::AssertionFailure() << "the curtain never lifted";
        }
        return pin_clock(app.world());
    }
};

}  // namespace vornhall::play::scenery::testing
