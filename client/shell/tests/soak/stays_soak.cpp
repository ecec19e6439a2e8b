// Memory over many world stays: the real client, built as the program builds it, in one process
// against the scripted game server (assets and account over loopback HTTP, the game connection
// through the socket-free outlet so the soak decides when each world begins and ends). It goes
// town -> arena -> town again and again; after each cycle, back in the settled town, it reads the
// render stores' counts (meshes, materials, images, bind poses), the GL objects alive, the
// entities and the resident memory, once the town holds still. The town's NPCs are held home and
// quiet, as for the town's pictures: their walks leave footprints and their barks speech
// bubbles that come and go with the wall clock (each footprint an entity with a material of its
// own for a few seconds), which would move the counts with the machine's pace. The hour and
// the weather are held too.
//
// From the third cycle on, what must come back comes back exactly, and the two caches whose
// size follows what the stays happened to draw or show are checked against their bounds:
// - exact: meshes, materials, bind poses, entities, the images outside the interface image
//   cache, and of each kind the GL objects outside the renderer's asset cache (its own
//   buffers, surfaces, programs and so on);
// - the renderer's asset cache (`Renderer::asset_gpu_objects`): a mesh or an image gets its GL
//   objects when first drawn and loses them once it leaves its store, so their number follows
//   which of the stay's meshes and images were drawn at the machine's pace (a fidget, a
//   particle, a frame that was or wasn't drawn); bounded: never more meshes and images than the
//   stores hold;
// - the interface image cache (`toolkit::Icons`): an icon is loaded the first time it is shown
//   and kept for the run, one image per path (the dampening icon, say, comes with the first
//   arena stay long enough to reach dampening); bounded by the paths the content names, so an
//   entry once made is never lost or remade, and each is an image the store holds.
// The resident memory, read once the heap has been given back to the system (the client does
// so itself a few frames after each stay), may grow by at most 2 % over the cycles after the
// second.
//
// A long run of its own (scripts/soak-stays.sh), not part of the tests; it needs a display.
//   SOAK_CYCLES (default 30) sets the number of cycles, SOAK_FRAMES (default 90) the frames a
//   stay lasts once its world has settled.

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include "engine/app/app.hpp"
#include "engine/render/gl_objects.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/render_world.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tests/support/display.hpp"

#include "client/art/development.hpp"
#include "client/art/pack.hpp"
#include "client/base/states.hpp"
#include "client/online/net_state.hpp"
#include "client/play/scenery/scenery_plugin.hpp"
#include "client/play/scenery/tests/settled.hpp"
#include "client/play/scenery/tests/town_client.hpp"
#include "client/play/shared/warm_up_stage.hpp"
#include "client/shell/app.hpp"
#include "client/tests/support/kept_session.hpp"
#include "client/tests/support/run_until.hpp"
#include "client/toolkit/ui.hpp"
#include "client/wc3/effects/decals.hpp"
#include "net/tests/loopback.hpp"
#include "tests/scripted_server/game_server.hpp"
#include "tests/scripted_server/local_link.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::client {
namespace {

using namespace std::chrono_literals;
using base::AppState;
namespace server = protocol::server;

/// What the soak reads after a cycle.
struct Reading {
    std::size_t meshes = 0;
    std::size_t materials = 0;
    std::size_t images = 0;
    std::size_t bind_poses = 0;
    /// The interface image cache: path to image.
    std::map<std::string, render::Handle<render::Image>, std::less<>> icons;
    /// The GL objects by kind, in `render::GlKind`'s order.
    std::array<std::int64_t, render::gl_kind_count> gl_kinds{};
    /// The renderer's asset cache.
    render::AssetGpuObjects held;
    std::size_t entities = 0;
    /// Resident memory, KiB: as read, and once the heap has been trimmed.
    long resident = 0;
    long trimmed = 0;

    [[nodiscard]] std::int64_t gl_objects() const {
        std::int64_t sum = 0;
        for (const std::int64_t count : gl_kinds) {
            sum += count;
        }
        return sum;
    }

    /// The GL objects of each kind outside the renderer's asset cache.
    [[nodiscard]] std::array<std::int64_t, render::gl_kind_count> own_gl_kinds() const {
        std::array<std::int64_t, render::gl_kind_count> own = gl_kinds;
        const auto take = [&own](render::GlKind kind, std::int64_t cached) {
            own[static_cast<std::size_t>(kind)] -= cached;
        };
        take(render::GlKind::Buffer, held.buffers);
        take(render::GlKind::VertexArray, held.vertex_arrays);
        take(render::GlKind::Texture, held.textures);
        take(render::GlKind::Framebuffer, held.framebuffers);
        take(render::GlKind::Renderbuffer, held.renderbuffers);
        return own;
    }

    /// What must come back exactly.
    [[nodiscard]] bool same_exact_counts(const Reading& other) const {
        return meshes == other.meshes && materials == other.materials &&
               images - icons.size() == other.images - other.icons.size() &&
               bind_poses == other.bind_poses && entities == other.entities &&
               own_gl_kinds() == other.own_gl_kinds();
    }
};

[[nodiscard]] std::string describe_kinds(const std::array<std::int64_t, render::gl_kind_count>& k) {
    return fmt::format(
        "buffers {}, vertex arrays {}, textures {}, framebuffers {}, renderbuffers {}, shaders {}, "
        "programs {}",
        k[0], k[1], k[2], k[3], k[4], k[5], k[6]);
}

[[nodiscard]] std::string describe(const Reading& r) {
    return fmt::format(
        "meshes {} materials {} images {} (icons {}) bind poses {} entities {}; GL objects {} "
        "({}), of which the asset cache's {} meshes and {} images hold {} buffers, {} vertex "
        "arrays, {} textures, {} framebuffers, {} renderbuffers; resident {} KiB, {} KiB once "
        "the heap is trimmed",
        r.meshes, r.materials, r.images, r.icons.size(), r.bind_poses, r.entities, r.gl_objects(),
        describe_kinds(r.gl_kinds), r.held.meshes, r.held.images, r.held.buffers,
        r.held.vertex_arrays, r.held.textures, r.held.framebuffers, r.held.renderbuffers,
        r.resident, r.trimmed);
}

/// Resident memory of this process, KiB (0 when it cannot be read).
[[nodiscard]] long resident_kib() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    if (!(statm >> pages >> resident)) {
        return 0;
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

[[nodiscard]] std::size_t setting(const char* name, std::size_t fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr) {
        return fallback;
    }
    const long value = std::strtol(text, nullptr, 10);
    return value > 0 ? static_cast<std::size_t>(value) : fallback;
}

[[nodiscard]] AppState state_of(ecs::App& app) {
    return app.world().resource<ecs::State<AppState>>().get();
}

/// The client with its game connection on a socket-free link the soak steps every frame.
class Stays {
public:
    [[nodiscard]] ::testing::AssertionResult start() {
        (void)net::testing::test_ca();
        std::expected<art::AssetPack, std::vector<std::string>> assets =
            art::build_development_pack();
        if (!assets || !art::write_pack(*assets, home_.home.path() / "served")) {
            return ::testing::AssertionFailure() << "the development pack could not be served";
        }
        town_ = *scripted::town_scenario(scripted::builtin_pack()).build();
        http_.emplace(scripted::ServerOptions{town_, home_.home.path() / "served"});
        test::keep_session(*http_, "Ana");
        link_.emplace(town_);
        // NOTE: the hour and the weather are held: the town's day follows the wall clock (a
        // 40-minute day, about as long as the soak), and what the town draws changes with the
        // light and the rain.
        build_app(app_, std::vector<std::string>{"vornhall", "--server", http_->address(),
                                                 "--transport", "ws", "--hour", "0.5", "--rain",
                                                 "0"});
        app_.add_systems(ecs::Update, ecs::systems(play::scenery::testing::hold_npcs_home,
                                                   play::scenery::testing::hold_npcs_quiet)
                                          .before(play::NpcMotionSystems{}));
        app_.world().resource<online::NetState>().connector = link_->connector();
        // NOTE: the warm-up rehearses the match's models once a run; it is no part of a stay.
        app_.world().resource<play::warm_up::WarmUp>().warmed = true;
        return settle(AppState::Town);
    }

    /// Runs frames (the link stepped before each) until `done` holds, at most `limit`.
    bool run_until(const std::function<bool()>& done, std::chrono::seconds limit = 120s) {
        return test::update_until(
            app_,
            [&] {
                link_->step(net::Clock::now());
                return done();
            },
            limit);
    }

    /// Waits for `state` with its scenery spawned and settled, then stays the soak's frames.
    [[nodiscard]] ::testing::AssertionResult settle(AppState state) {
        if (!run_until([&] { return state_of(app_) == state; })) {
            return ::testing::AssertionFailure() << "never reached " << static_cast<int>(state);
        }
        ecs::World& world = app_.world();
        if (!run_until(
                [&] { return world.resource<play::scenery::ScenerySpawned>().is_spawned; })) {
            return ::testing::AssertionFailure() << "the scenery was never spawned";
        }
        if (!run_until([&] { return play::scenery::testing::is_settled(world); })) {
            return ::testing::AssertionFailure() << "the world never settled";
        }
        const std::size_t frames = setting("SOAK_FRAMES", 90);
        for (std::size_t i = 0; i < frames; ++i) {
            link_->step(net::Clock::now());
            app_.update();
        }
        if (state_of(app_) != state) {
            return ::testing::AssertionFailure() << "left the world during the stay";
        }
        return ::testing::AssertionSuccess();
    }

    /// Runs frames until the town holds still: no footprint left to fade and the entity count
    /// unchanged over a second's frames; false when it still moves after `limit`.
    bool hold_still(std::chrono::seconds limit = 60s) {
        ecs::World& world = app_.world();
        std::size_t last = world.entity_count();
        int same = 0;
        return run_until(
            [&] {
                const std::size_t now = world.entity_count();
                same = now == last ? same + 1 : 0;
                last = now;
                return same >= 60 && world.query<const wc3::Decal&>().count() == 0;
            },
            limit);
    }

    /// Sends a message from the server now.
    void send(const protocol::ServerMessage& message) {
        scripted::LocalLink* newest = link_->newest();
        ASSERT_NE(newest, nullptr);
        newest->send(message, net::Clock::now());
    }

    /// The town's entry again, at the run's tick now.
    [[nodiscard]] server::EnterWorld town_entry() {
        server::EnterWorld entry = town_->world->entry;
        entry.tick = link_->newest()->run().server_tick();
        return entry;
    }

    /// An arena match's entry, the player seated as the same hero.
    [[nodiscard]] server::EnterWorld arena_entry() {
        server::EnterWorld entry;
        entry.seat = protocol::HeroSeat{1, std::nullopt, {}};
        entry.world = 99;
        entry.instance = ++arenas_;
        entry.tick = link_->newest()->run().server_tick();
        return entry;
    }

    [[nodiscard]] Reading read() {
        ecs::World& world = app_.world();
        const render::RenderWorld& stores = world.resource<render::RenderWorld>();
        Reading reading;
        reading.meshes = stores.meshes.size();
        reading.materials = stores.materials.size();
        reading.images = stores.images.size();
        reading.bind_poses = stores.inverse_bindposes.size();
        reading.icons = world.resource<toolkit::Icons>().images;
        reading.entities = world.entity_count();
        reading.resident = resident_kib();
        for (std::size_t i = 0; i < reading.gl_kinds.size(); ++i) {
            reading.gl_kinds[i] = render::live_gl_objects(static_cast<render::GlKind>(i));
        }
        const render::RenderDevice& device = world.resource<render::RenderDevice>();
        if (device.renderer) {
            reading.held = device.renderer->asset_gpu_objects();
        }
        malloc_trim(0);
        reading.trimmed = resident_kib();
        return reading;
    }

    /// Whether every interface image is one the store holds.
    [[nodiscard]] bool are_icons_stored(const Reading& reading) {
        const render::RenderWorld& stores = app_.world().resource<render::RenderWorld>();
        for (const auto& [path, image] : reading.icons) {
            if (stores.images.get(image) == nullptr) {
                return false;
            }
        }
        return true;
    }

    [[nodiscard]] ecs::App& app() { return app_; }

private:
    test::TestHome home_;
    std::shared_ptr<const scripted::Scenario> town_;
    std::optional<scripted::GameServer> http_;
    std::optional<scripted::LocalServer> link_;
    ecs::App app_;
    std::uint64_t arenas_ = 0;
};

TEST(StaysSoak, StoreCountsComeBackAndMemoryStaysFlatOverManyTownArenaTownCycles) {
    VORNHALL_REQUIRE_DISPLAY();
    const std::size_t cycles = setting("SOAK_CYCLES", 30);
    Stays stays;
    ASSERT_TRUE(stays.start());
    std::vector<Reading> readings;
    for (std::size_t cycle = 1; cycle <= cycles; ++cycle) {
        SCOPED_TRACE(fmt::format("cycle {}", cycle));
        stays.send(stays.arena_entry());
        ASSERT_TRUE(stays.settle(AppState::Match));
        stays.send(server::LeftWorld{});
        ASSERT_TRUE(stays.run_until([&] { return state_of(stays.app()) == AppState::Lobby; }));
        stays.send(stays.town_entry());
        ASSERT_TRUE(stays.settle(AppState::Town));
        EXPECT_TRUE(stays.hold_still()) << "the town never held still";
        readings.push_back(stays.read());
        const Reading& now = readings.back();
        std::printf("cycle %2zu: %s\n", cycle, describe(now).c_str());
        std::fflush(stdout);
        // NOTE: the bounded caches, checked every cycle.
        EXPECT_LE(now.held.meshes, now.meshes) << "the renderer holds GL objects for a lost mesh";
        EXPECT_LE(now.held.images, now.images) << "the renderer holds GL objects for a lost image";
        EXPECT_TRUE(stays.are_icons_stored(now)) << "an interface image left the store";
        if (readings.size() >= 2) {
            for (const auto& [path, image] : readings[readings.size() - 2].icons) {
                const auto kept = now.icons.find(path);
                EXPECT_TRUE(kept != now.icons.end() && kept->second == image)
                    << "the interface image of " << path << " was lost or made again";
            }
        }
    }
    ASSERT_GE(readings.size(), 3u);
    const Reading& third = readings[2];
    for (std::size_t i = 3; i < readings.size(); ++i) {
        EXPECT_TRUE(readings[i].same_exact_counts(third))
            << "cycle " << i + 1 << ": " << describe(readings[i]) << "\n  outside the asset cache: "
            << describe_kinds(readings[i].own_gl_kinds()) << "\ncycle 3: " << describe(third)
            << "\n  outside the asset cache: " << describe_kinds(third.own_gl_kinds());
    }
    const Reading& last = readings.back();
    const double growth = static_cast<double>(last.trimmed - third.trimmed) /
                          static_cast<double>(third.trimmed);
    std::printf(
        "resident memory once the heap is trimmed: %ld KiB at cycle 3, %ld KiB at cycle %zu "
        "(%+.2f %%); as read: %ld KiB and %ld KiB\n",
        third.trimmed, last.trimmed, readings.size(), growth * 100.0, third.resident,
        last.resident);
    EXPECT_LE(growth, 0.02);
}

}  // namespace
}  // namespace vornhall::client
