#pragma once
// Test support for drawing the scene: a small fight of seven units of two teams (the player's
// hero, a teammate and its wolf; two enemies, a bat flying 3.5 m up and the dummy) on a sandy
// tiled floor, each unit showing its placeholder model made by the art generator (a slim
// figure in its team colour where a model does not spawn), the enemy warrior targeted, the
// world camera held over the fight. Header-only, so the benchmark uses it too.
//
//     SceneApp s(SceneApp::Drawing::Extracted);
//     stage_fight(s);
//     renderer.render(s.world().resource<render::RenderWorld>(), {960, 540});

#include <chrono>
#include <expected>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include "engine/asset/server.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"

#include "client/art/development.hpp"
#include "client/play/scene/spawning.hpp"
#include "client/play/scene/tests/scene_fixture.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/wc3/model/cache.hpp"
#include "client/wc3/model/records.hpp"
#include "client/wc3/model/spawn.hpp"
#include "client/wc3/tests/held_poses.hpp"

namespace vornhall::play::test {

/// A frame of `settle_unit_models` unless told otherwise: 1/60 s.
inline constexpr std::chrono::nanoseconds settle_step{16'666'667};

/// Runs frames, bounded at 20 s of real time, until every unit and every entity of `more` has
/// its model instance (or a failed model) and every texture those models asked for has its
/// pixels. A model spawns before its textures arrive, and shows white (or the fallback grey)
/// until they do. Each frame moves the clocks on by `step` (0: a picture that must not move
/// while it loads). Answers whether everything settled in time.
inline bool settle_unit_models(SceneApp& s, std::span<const ecs::Entity> more = {},
                               std::chrono::nanoseconds step = settle_step) {
    const auto is_spawned = [&](ecs::Entity entity) {
        return s.world().has<wc3::ModelInstance>(entity) ||
               s.world().has<wc3::FailedModel>(entity);
    };
    const auto settled = [&] {
        for (const auto& [unit, entity] : s.units().units) {
            if (!is_spawned(entity)) {
                return false;
            }
        }
        for (const ecs::Entity entity : more) {
            if (!is_spawned(entity)) {
                return false;
            }
        }
        const asset::AssetServer& server = s.world().resource<asset::AssetServer>();
        for (const auto& [id, texture] : s.world().resource<wc3::ModelCache>().cached_textures) {
            if (server.load_state(texture.image_handle).is_loading()) {
                return false;
            }
        }
        return true;
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!settled() && std::chrono::steady_clock::now() < until) {
        s.frame(step);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return settled();
}

/// A sandy arena floor of 2 m tiles, 60 m across.
inline void spawn_sand_floor(SceneApp& s) {
    render::RenderWorld& stores = s.world().resource<render::RenderWorld>();
    render::Image tiles = render::make_solid_image(2, 2, {176, 158, 122, 255});
    for (const int texel : {0, 3}) {
        (*tiles.data)[texel * 4 + 0] = 160;
        (*tiles.data)[texel * 4 + 1] = 142;
        (*tiles.data)[texel * 4 + 2] = 108;
    }
    tiles.sampler = render::Sampler{.mag_filter = render::FilterMode::Nearest,
                                    .min_filter = render::FilterMode::Nearest};
    render::StandardMaterial sand;
    sand.unlit = true;
    sand.fog_enabled = false;
    sand.base_color_texture = stores.images.add(std::move(tiles));
    sand.uv_transform[0][0] = 15.0f;
    sand.uv_transform[1][1] = 15.0f;
    s.world().spawn(ecs::Name{"floor"},
                    render::Mesh3d{stores.meshes.add(render::make_plane(60.0f))},
                    render::MeshMaterial3d{stores.materials.add(std::move(sand))},
                    transform::Transform{});
}

/// A slim figure in the unit's team colour under each unit entity whose model did not spawn,
/// standing on its origin: 1.6 m for heroes, 0.8 m for the others.
inline void give_stand_in_figures(SceneApp& s) {
    render::RenderWorld& stores = s.world().resource<render::RenderWorld>();
    const render::Handle<render::Mesh> body = stores.meshes.add(render::make_cylinder(0.13f, 1.6f));
    const render::Handle<render::Mesh> head = stores.meshes.add(render::make_uv_sphere(0.2f));
    for (const auto& [unit, entity] : s.units().units) {
        if (s.world().has<wc3::ModelInstance>(entity)) {
            continue;
        }
        render::StandardMaterial paint;
        paint.unlit = true;
        paint.base_color = s.world().get<wc3::TeamColor>(entity)->color;
        const render::Handle<render::StandardMaterial> material =
            stores.materials.add(std::move(paint));
        const float height = s.get<ZizorUnit>(unit).is_hero ? 1.6f : 0.8f;
        transform::Transform torso = transform::Transform::from_xyz(0.0f, height / 2.0f, 0.0f);
        torso.scale = glm::vec3(1.0f, height / 1.6f, 1.0f);
        const ecs::Entity trunk =
            s.world().spawn(render::Mesh3d{body}, render::MeshMaterial3d{material}, torso);
        const ecs::Entity top =
            s.world().spawn(render::Mesh3d{head}, render::MeshMaterial3d{material},
                            transform::Transform::from_xyz(0.0f, height + 0.2f, 0.0f));
        (void)s.world().set_parent(trunk, entity);
        (void)s.world().set_parent(top, entity);
    }
}

/// The fight: its roster and places, the floor, the figures, the target and the camera 12 m
/// off where a follow camera would hold it; 30 frames run, so rings and sizes have settled.
/// The models of `more_models` are served too, for what the test places beside the units.
inline void stage_fight(SceneApp& s, const std::vector<std::string>& more_models = {}) {
    s.hero(1, 0, scene_classes::warrior).hero(2, 0, scene_classes::mage).pet(3, 2, pets::wolf);
    s.hero(4, 1, scene_classes::warrior)
        .hero(5, 1, scene_classes::mage)
        .pet(6, 5, pets::bat)
        .dummy(7, 1);
    s.predict({-3.0f, -2.0f}, 0.0f, {1.0f, 0.5f});
    s.stand(2, {-5.0f, 1.0f}, 0.0f, {1.0f, 0.0f}).stand(3, {-3.5f, 2.5f}, 0.0f, {1.0f, 0.0f});
    s.stand(4, {3.0f, -1.0f}, 0.0f, {-1.0f, 0.0f}).stand(5, {4.5f, 2.5f}, 0.0f, {-1.0f, 0.0f});
    s.stand(6, {1.5f, 4.5f}, 0.0f, {-1.0f, 0.0f}).stand(7, {7.0f, -4.0f}, 0.0f, {0.0f, 1.0f});
    s.record_moves(990, 1100, {});
    s.sync();
    Graphics& graphics = s.world().resource<Settings>().graphics;
    graphics.antialiasing = Antialiasing::Msaa;
    graphics.bloom = true;
    graphics.vignette = false;
    std::vector<std::string> paths{std::string(warrior_model), std::string(mage_model),
                                   std::string(wolf_model), std::string(bat_model),
                                   std::string(dummy_model_path)};
    paths.insert(paths.end(), more_models.begin(), more_models.end());
    std::expected<art::AssetPack, std::vector<std::string>> pack =
        art::build_pack({.paths = std::move(paths)});
    if (pack) {
        s.serve(*pack);
    }
    s.go(AppState::Match);
    // NOTE: models and their textures load on the asset threads.
    (void)settle_unit_models(s);
    spawn_sand_floor(s);
    give_stand_in_figures(s);
    s.world().resource<Target>().unit = 4;
    for (auto [marker, at] : s.world().query<const WorldCamera&, transform::Transform&>()) {
        *at = transform::Transform::from_xyz(0.5f, 8.0f, 8.5f);
        at->rotation = glm::quat_cast(
            glm::mat3(render::look_at(at->translation, glm::vec3(0.5f, 0.0f, -0.5f))));
    }
    // NOTE: every unit rests at the start of its sequence, so the picture does not depend on
    // how many frames the loading took.
    wc3::testing::hold_poses_still(s.world());
    for (int i = 0; i < 30; ++i) {
        s.frame();
    }
}

}  // namespace vornhall::play::test
