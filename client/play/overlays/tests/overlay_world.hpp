#pragma once
// Test support for the spell overlays: the five overlay plugins in a headless app on a fixed
// time step, over a content pack whose spells the test adds, spell looks the test fills,
// unit entities placed by hand (with `ZizorUnit` for their height above the floor), one
// world camera, and tick events sent as the network module publishes them. Header-only, so
// the benchmarks use it too.
//
//     OverlayWorld w;
//     const content::SpellId nova = w.add_spell("nova", content::School::Frost);
//     w.looks(nova).nova = 8.0f;
//     w.start();
//     w.add_unit(1, {0.0f, 0.0f, 0.0f});
//     w.send({protocol::event::CasterEvent<2>{1, nova, std::nullopt}});
//     w.frame();

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/asset/asset_plugin.hpp"
#include "engine/render/loaded_images.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/play/input/tests/support/match_fixture.hpp"
#include "client/play/overlays/beam.hpp"
#include "client/play/overlays/cone.hpp"
#include "client/play/overlays/nova.hpp"
#include "client/play/overlays/telegraph.hpp"
#include "client/play/overlays/trails.hpp"
#include "client/play/scene/zizor_unit.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/tests/support/tick_events.hpp"
#include "client/wc3/format/assets_plugin.hpp"
#include "client/wc3/format/manifest.hpp"
#include "content/visuals/visuals.hpp"
#include "protocol/server_messages.hpp"
#include "session/session.hpp"

namespace vornhall::play::overlay::test {

/// The overlays over a hand-made pack and hand-placed units.
class OverlayWorld {
public:
    /// `more` adds plugins first (the transform and render plugins of a picture test).
    explicit OverlayWorld(const std::function<void(ecs::App&)>& more = {}) {
        app.add_plugins(ecs::MinimalPlugins{}, asset::AssetPlugin{});
        if (more) {
            more(app);
        }
        // NOTE: a test steps frames longer than the game clock's 0.25 s cap on one frame.
        app.world().resource<ecs::Time>().set_max_delta(std::chrono::seconds(1));
        add_app_states(app);
        wc3::add_wc3_asset_types(app);
        render::init_loaded_images(app);
        step(std::chrono::milliseconds(10));
        app.add_message<online::ServerEvent>()
            .init_resource<UnitEntities>()
            .init_resource<render::RenderWorld>();
        // NOTE: as in the application, the world's systems run only while it exists.
        app.configure_sets(ecs::Update,
                           ecs::chain_sets(PlaySet::Input, PlaySet::Session, PlaySet::Present))
            .configure_sets(ecs::Update,
                            ecs::sets(PlaySet::Present).run_if(ecs::state_exists<InWorld>()));
        app.add_plugins(beam::BeamPlugin{}, nova::NovaPlugin{}, cone::ConePlugin{},
                        telegraph::TelegraphPlugin{}, trails::TrailsPlugin{});
    }

    // --- Content ---

    /// Adds a spell of `school`: instant, or with a cast time or channelled by `kind`.
    content::SpellId add_spell(std::string name, content::School school,
                               content::SpellCast::Kind kind = content::SpellCast::Kind::Instant) {
        content::SpellEntry entry = match.spell(std::move(name));
        entry.school = school;
        entry.cast.kind = kind;
        return match.add_spell(std::move(entry));
    }
    /// The spell's look (made empty on first use).
    content::visuals::SpellLook& looks(content::SpellId spell) { return visuals.spells[spell]; }
    /// A manifest that lists these texture names with their sizes.
    void list_textures(
        const std::vector<std::tuple<std::string, std::uint32_t, std::uint32_t>>& textures) {
        for (const auto& [name, width, height] : textures) {
            manifest.files[name] = wc3::ManifestFile{
                "textures/" + std::to_string(manifest.files.size()) + ".mip.png",
                wc3::file_kind::Texture{width, height}, 100};
        }
    }
    /// Puts the pack, the looks and the manifest in, enters the world and runs one frame.
    void start() {
        app.insert_resource(Content{std::make_shared<const content::Pack>(std::move(match.pack))});
        app.insert_resource(visuals);
        app.world().insert_resource(wc3::ManifestHandle{
            app.world().resource<asset::Assets<wc3::ManifestAsset>>().add(manifest)});
        app.world().resource<ecs::NextState<AppState>>().set(AppState::Match);
        app.update();
    }
    /// Leaves the world for the lobby and runs one frame.
    void leave() {
        app.world().resource<ecs::NextState<AppState>>().set(AppState::Lobby);
        app.update();
    }

    // --- Units and the camera ---

    /// Shows unit `id` by a new entity at `at`, `lift` metres above its floor.
    ecs::Entity add_unit(std::uint16_t id, glm::vec3 at, float lift = 0.0f) {
        transform::Transform placed = transform::Transform::from_xyz(at.x, at.y, at.z);
        ZizorUnit unit;
        unit.lift = lift;
        unit.unit = id;
        const ecs::Entity entity = app.world().spawn(
            placed, transform::GlobalTransform{placed.to_matrix()}, std::move(unit));
        app.world().resource<UnitEntities>().units[id] = entity;
        return entity;
    }
    /// Moves a unit's entity (its world transform too).
    void move(std::uint16_t id, glm::vec3 at) {
        const ecs::Entity entity = unit_entity(id);
        app.world().get_mut<transform::Transform>(entity)->translation = at;
        app.world().get_mut<transform::GlobalTransform>(entity)->matrix =
            app.world().get<transform::Transform>(entity)->to_matrix();
    }
    /// Takes a unit's entity away.
    void remove_unit(std::uint16_t id) {
        app.world().despawn(unit_entity(id));
        app.world().resource<UnitEntities>().units.erase(id);
    }
    ecs::Entity unit_entity(std::uint16_t id) {
        return app.world().resource<UnitEntities>().units.at(id);
    }
    /// The one world camera, at `eye`.
    ecs::Entity add_camera(glm::vec3 eye) {
        const transform::Transform placed = transform::Transform::from_xyz(eye.x, eye.y, eye.z);
        return app.world().spawn(WorldCamera{}, transform::GlobalTransform{placed.to_matrix()});
    }

    // --- Time and events ---

    /// Sends one tick of events.
    void send(std::vector<protocol::SimEvent> events) {
        app.world().write_message(client::test::tick_event(0, std::move(events)));
    }
    /// Sets the frame's time step.
    void step(std::chrono::nanoseconds each) { app.insert_resource(ecs::TimeStep{each}); }
    void step_seconds(double seconds) {
        step(std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::duration<double>(seconds)));
    }
    void frame() { app.update(); }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            frame();
        }
    }

    // --- Looking ---

    /// The entities named `name`.
    std::vector<ecs::Entity> named(std::string_view name) {
        std::vector<ecs::Entity> found;
        for (auto [entity, label] : app.world().query<ecs::Entity, const ecs::Name&>()) {
            if (label.value == name) {
                found.push_back(entity);
            }
        }
        return found;
    }
    template <class T>
    const T* get(ecs::Entity entity) {
        return app.world().get<T>(entity);
    }
    bool alive(ecs::Entity entity) { return app.world().is_alive(entity); }
    render::RenderWorld& stores() { return app.world().resource<render::RenderWorld>(); }
    /// The material an entity is drawn with; fails the test without one.
    const render::StandardMaterial& material_of(ecs::Entity entity) {
        static const render::StandardMaterial none{};
        const render::MeshMaterial3d* drawn = get<render::MeshMaterial3d>(entity);
        const render::StandardMaterial* found =
            drawn ? stores().materials.get(drawn->material) : nullptr;
        EXPECT_NE(found, nullptr) << "no material";
        return found != nullptr ? *found : none;
    }
    /// The mesh and material slots the render world ever used: they grow only while more
    /// assets live at once than ever before.
    [[nodiscard]] std::pair<std::size_t, std::size_t> asset_slots() {
        return {stores().meshes.capacity(), stores().materials.capacity()};
    }

    ecs::App app;
    play::test::MatchFixture match;
    content::visuals::Visuals visuals;
    wc3::ManifestAsset manifest;
};

}  // namespace vornhall::play::overlay::test
