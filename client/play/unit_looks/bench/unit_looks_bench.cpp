// Unit looks per frame: the outline reconcile with two outlined models of 200 meshes each
// (the target and the hovered unit, steady: every mesh walked and compared, no copy made),
// and the stealth veil over 64 units of which a third are stealthed and a third gone from the
// snapshot, all settled. The app without either plugin is the frame's floor.

#include <chrono>
#include <memory>

#include <benchmark/benchmark.h>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"

#include "client/base/lean_shaders/lean_shaders.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/hover/hover.hpp"
#include "client/play/input/tests/support/match_fixture.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/unit_looks/outline.hpp"
#include "client/play/unit_looks/stealth.hpp"
#include "client/settings/settings.hpp"

namespace vornhall::play {
namespace {

constexpr int meshes_per_model = 200;
constexpr int veiled_units = 64;

/// A unit entity whose model space holds 20 nodes of 10 opaque meshes each.
ecs::Entity spawn_big_model(ecs::App& app, render::Handle<render::StandardMaterial> material) {
    ecs::World& world = app.world();
    const ecs::Entity unit = world.spawn(transform::Visibility{});
    const ecs::Entity space = world.spawn(transform::Visibility{});
    (void)world.set_parent(space, unit);
    for (int node = 0; node < meshes_per_model / 10; ++node) {
        const ecs::Entity joint = world.spawn(transform::Transform{}, transform::Visibility{});
        (void)world.set_parent(joint, space);
        for (int i = 0; i < 10; ++i) {
            const ecs::Entity mesh =
                world.spawn(render::Mesh3d{}, render::MeshMaterial3d{material},
                            transform::Transform{}, transform::Visibility{});
            (void)world.set_parent(mesh, joint);
        }
    }
    return unit;
}

void BM_OutlineReconcileTwoBigModels(benchmark::State& state) {
    ecs::App app;
    app.add_plugins(ecs::MinimalPlugins{});
    app.insert_non_send_resource(online::make_net_state(nullptr))
        .init_resource<render::RenderWorld>()
        .insert_resource(Settings{})
        .insert_resource(base::OutlinePatched{})
        .insert_resource(HoverRing{HoverRing::Unit{true, 2}})
        .insert_resource(Target{1})
        .add_plugins(OutlinePlugin{});
    const render::Handle<render::StandardMaterial> material =
        app.world().resource<render::RenderWorld>().materials.add(render::StandardMaterial{});
    app.insert_resource(UnitEntities{{{1, spawn_big_model(app, material)},
                                      {2, spawn_big_model(app, material)}}});
    app.update();
    app.update();
    for (auto _ : state) {
        app.update();
    }
    state.SetItemsProcessed(state.iterations() * 2 * meshes_per_model);
}
BENCHMARK(BM_OutlineReconcileTwoBigModels)->Unit(benchmark::kMicrosecond);

/// A match of 64 units besides the hero: every third stealthed, every third gone.
struct VeilMatch {
    test::MatchFixture match;
    ecs::App app;

    VeilMatch() {
        const content::AuraId stealth = match.add_aura({content::checked_modifier::Stealth{}});
        for (int i = 0; i < veiled_units; ++i) {
            const auto id = static_cast<std::uint16_t>(10 + i);
            match.add_unit(id, {static_cast<float>(i % 8), static_cast<float>(i / 8)},
                           static_cast<std::uint8_t>(i % 2));
            if (i % 3 == 1) {
                match.put_aura(id, stealth, id);
            }
        }
        std::erase_if(match.newest.units,
                      [](const protocol::UnitState& u) { return u.id >= 10 && u.id % 3 == 0; });
        app.add_plugins(ecs::MinimalPlugins{});
        online::NetState net = online::make_net_state(nullptr);
        net.clocks.monotonic = [this] { return match.now; };
        app.insert_non_send_resource(std::move(net))
            .insert_resource(Content{std::make_shared<const content::Pack>(std::move(match.pack))})
            .init_resource<Target>()
            .init_resource<Focus>()
            .add_message<online::ServerEvent>()
            .add_plugins(StealthPlugin{});
        match.sync_into(app.world().resource<online::NetState>().session);
        UnitEntities units;
        for (int i = 0; i < veiled_units; ++i) {
            units.units[static_cast<std::uint16_t>(10 + i)] =
                app.world().spawn(transform::Visibility{});
        }
        app.insert_resource(std::move(units));
        // NOTE: one second of frames: every fade and flicker has ended.
        for (int i = 0; i < 60; ++i) {
            app.update();
        }
    }
};

void BM_VeilUnits(benchmark::State& state) {
    VeilMatch veil;
    for (auto _ : state) {
        veil.app.update();
    }
    state.SetItemsProcessed(state.iterations() * veiled_units);
}
BENCHMARK(BM_VeilUnits)->Unit(benchmark::kMicrosecond);

void BM_UnitLooksFloorFrame(benchmark::State& state) {
    ecs::App app;
    app.add_plugins(ecs::MinimalPlugins{});
    app.update();
    for (auto _ : state) {
        app.update();
    }
}
BENCHMARK(BM_UnitLooksFloorFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vornhall::play
