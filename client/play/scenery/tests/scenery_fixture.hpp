#pragma once
// The scenery build tests' fixture: the model app serving the scenery fixture pack with its
// manifest loaded, an arena map named after the fixture's lightmaps, a flat checked scenery
// to change per test, and the build run as a one-shot system.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ecs/hierarchy.hpp"
#include "engine/render/loaded_images.hpp"
#include "engine/render/render_plugin.hpp"

#include "client/art/fixtures.hpp"
#include "client/base/underlay/underlay.hpp"
#include "client/play/scenery/scenery.hpp"
#include "client/play/scenery/sky.hpp"
#include "client/wc3/format/assets_plugin.hpp"
#include "client/wc3/tests/model_app.hpp"
#include "content/scenery/checked.hpp"

namespace vornhall::play::scenery::testing {

/// A checked scenery of `textures` (tile order), `corners` a side of 2 m cells, every corner
/// tile 0, nothing else.
[[nodiscard]] inline content::scenery::CheckedScenery flat_scenery(
    std::vector<std::string> textures, std::uint32_t corners) {
    content::scenery::CheckedScenery scenery;
    scenery.tile_grass.assign(textures.size(), std::nullopt);
    scenery.tile_textures = std::move(textures);
    scenery.ground.corners_per_side = corners;
    scenery.ground.cell_size = 2.0f;
    scenery.corners.assign(static_cast<std::size_t>(corners) * corners, 0);
    return scenery;
}

/// The wide (8-column) atlas as every tile of `count`.
[[nodiscard]] inline std::vector<std::string> wide_tiles(std::size_t count) {
    return std::vector<std::string>(count, std::string(art::scenery_wide_atlas_path));
}

/// Builds sceneries into a headless app serving the scenery fixture pack.
class SceneryApp {
public:
    /// `drawing` adds the renderer's extraction and the underlays, for pictures; `pack` is
    /// the asset pack served (the scenery fixture pack unless given).
    explicit SceneryApp(bool drawing = false, const art::AssetPack& pack = art::scenery_pack()) {
        if (drawing) {
            model.app.add_plugins(render::RenderPlugin{}, base::UnderlayPlugin{});
        }
        model.add_plugin();
        model.serve(pack);
        is_manifest_loaded = model.settle_manifest();
        map.name = std::string(art::scenery_arena);
    }

    /// Runs `spawn` with the asset access of a build (as `build_scenery` makes it) and applies
    /// its commands.
    void with_assets(const std::function<void(ecs::Commands&, SceneryAssets&)>& spawn) {
        // NOTE: a one-shot system is kept per function, so the system captures only `this`
        // and finds this run's work there.
        current_ = &spawn;
        model.world().run_system_once(
            [this](ecs::Commands cmds, ecs::Res<asset::AssetServer> server,
                   ecs::Res<asset::Assets<wc3::ManifestAsset>> manifests,
                   ecs::Res<wc3::ManifestHandle> handle,
                   ecs::Res<asset::Assets<render::Image>> images,
                   ecs::ResMut<render::LoadedImages> loaded,
                   ecs::ResMut<render::RenderWorld> world) {
                const wc3::ManifestAsset* manifest = manifests.get().get(handle.get().handle);
                ASSERT_NE(manifest, nullptr);
                SceneryAssets assets{*manifest,  server.get(), *world, images.get(),
                                     *loaded,    occlusion};
                (*current_)(cmds, assets);
            });
        current_ = nullptr;
    }

    /// Builds `scenery` with `options` and gives the build's result.
    BakedSurfaces build(const content::scenery::CheckedScenery& scenery,
                        SceneryOptions options = {}) {
        BakedSurfaces baked;
        with_assets([&](ecs::Commands& cmds, SceneryAssets& assets) {
            baked = build_scenery(cmds, map, scenery, assets, options);
        });
        return baked;
    }

    /// Runs `spawn` with a piece context of a Match build over the fixture arena.
    void with_context(const std::function<void(PieceContext&, ecs::Commands&)>& spawn,
                      PiecePurpose purpose = PiecePurpose::Match) {
        with_assets([&](ecs::Commands& cmds, SceneryAssets& assets) {
            PieceContext context;
            context.assets = &assets;
            context.arena = map.name;
            context.lightmap_exposure = 3464.79f;
            context.purpose = purpose;
            spawn(context, cmds);
            last_baked = context.baked_surfaces;
            cmds.spawn(ecs::Name{"scenery assets"}, std::move(context.keep));
        });
    }

    /// Runs the sky systems once, as the world runs them every frame: the dome and the haze
    /// go on the `WorldCamera` (its global transform brought up to date first) and the haze
    /// takes the clear colour.
    void follow_sky() {
        model.frame(0.0);
        world().run_system_once(follow_camera_outskirts);
        world().run_system_once(tint_outskirts);
    }

    /// The entities whose name is `name`, in spawn order.
    [[nodiscard]] std::vector<ecs::Entity> named(std::string_view name) {
        std::vector<ecs::Entity> found;
        for (auto [entity, label] : model.world().query<ecs::Entity, const ecs::Name&>()) {
            if (label.value == name) {
                found.push_back(entity);
            }
        }
        std::ranges::sort(found, {}, [](ecs::Entity e) { return e.index; });
        return found;
    }
    /// The names of every entity that shows a mesh, in spawn order.
    [[nodiscard]] std::vector<std::string> mesh_names() {
        std::vector<std::pair<std::uint32_t, std::string>> found;
        for (auto [entity, label, mesh] :
             model.world().query<ecs::Entity, const ecs::Name&, const render::Mesh3d&>()) {
            found.emplace_back(entity.index, label.value);
        }
        std::ranges::sort(found);
        std::vector<std::string> names;
        for (auto& [index, name] : found) {
            names.push_back(std::move(name));
        }
        return names;
    }
    /// The mesh and material an entity shows.
    [[nodiscard]] const render::Mesh& mesh_of(ecs::Entity e) {
        const render::Mesh* mesh = render().meshes.get(world().get<render::Mesh3d>(e)->mesh);
        EXPECT_NE(mesh, nullptr);
        return *mesh;
    }
    [[nodiscard]] const render::StandardMaterial& material_of(ecs::Entity e) {
        const render::StandardMaterial* material =
            render().materials.get(world().get<render::MeshMaterial3d>(e)->material);
        EXPECT_NE(material, nullptr);
        return *material;
    }

    /// Runs frames until every texture the builds keep has loaded (or failed); false when
    /// some are still loading after a few seconds.
    bool settle_textures() {
        asset::AssetServer& server = world().resource<asset::AssetServer>();
        for (int frame = 0; frame < 600; ++frame) {
            bool loading = false;
            for (const SceneryKeep& keep : world().query<const SceneryKeep&>()) {
                for (const asset::Handle<render::Image>& image : keep.images) {
                    loading = loading || server.load_state(image).is_loading();
                }
            }
            model.frame();
            if (!loading) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    [[nodiscard]] ecs::World& world() { return model.world(); }
    [[nodiscard]] render::RenderWorld& render() {
        return model.world().resource<render::RenderWorld>();
    }

    wc3::testing::ModelApp model;
    content::ZizorGeometry map;
    std::optional<render::Handle<render::Image>> occlusion;
    bool is_manifest_loaded = false;
    /// The baked-surface list of the last `with_context` run.
    std::vector<render::Handle<render::StandardMaterial>> last_baked;

private:
    const std::function<void(ecs::Commands&, SceneryAssets&)>* current_ = nullptr;
};

}  // namespace vornhall::play::scenery::testing
