#pragma once
// The spine of the arena scenery: the scenery text of the current world's arena is read and
// checked once whenever the arena changes (in every state), the checked record is built into
// the 3D world once per stay, and the build's baked surfaces, colour grade and the town's
// day record go to the resources that lighting and grading read. The scenery's entities go
// with the world; the stay's resources are put back when it ends. The per-frame scenery
// systems (baked light, shadow quality, gates, the sky on the camera and its tints, the
// pools' water) run while the world exists.
//
//     app.add_plugins(SceneryPlugin{});   // after the grade plugin and the asset plugins

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/asset/assets.hpp"
#include "engine/asset/server.hpp"
#include "engine/core/log_once.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/loaded_images.hpp"
#include "engine/render/render_world.hpp"

#include "client/play/scene/grade.hpp"
#include "client/play/scenery/daylight.hpp"
#include "client/play/scenery/scenery.hpp"
#include "client/play/shared/shared.hpp"
#include "client/wc3/format/manifest.hpp"
#include "content/scenery/checked.hpp"
#include "content/scenery/lighting.hpp"
#include "content/scenery/surroundings.hpp"

namespace vornhall::play::scenery {

/// Adds the scenery's resources with their resets on leaving `InWorld`, the parse in
/// `SceneryParsed` (between `PlaySet::Session` and `PlaySet::Present`, in every state), and,
/// while `InWorld` exists, the spawn, the baked-light switch, the sun's shadow quality, the
/// gates, the sky's following and tints and the water's frames.
/// Keeps a `SceneryTexts` inserted before it (tests); otherwise the built-in texts.
/// Needs `MatchMap`, `Content`, `Settings`, `WorldGrade` and the asset plugins.
struct SceneryPlugin {
    void build(ecs::App& app) const;
};

/// The set of `parse_world_scenery`: after it, `WorldScenery` holds this frame's arena
/// (when `MatchMap` names one).
struct SceneryParsed {
    bool operator==(const SceneryParsed&) const = default;
};

/// The arenas' names in arena order, as the scenery's log lines give them.
inline constexpr std::string_view arena_names[] = {
    "Nagrand", "Ruins", "Town", "Proving", "BladesEdge", "Dalaran", "Ashamane", "Hollow",
};

/// The arena numbers whose scenery drives the town's day.
inline constexpr std::uint8_t town_arena = 2;
inline constexpr std::uint8_t hollow_arena = 7;

/// The scenery texts, one per arena number (resource; the built-in texts unless a test
/// inserts its own before the plugin).
struct SceneryTexts {
    std::vector<std::string> texts;
};

/// The parsed scenery of the current world's arena (resource). Never reset: it outlives the
/// world, so a later stay in the same arena reuses it.
struct WorldScenery {
    /// The arena number parsed; meaningful once `is_parsed`.
    std::uint8_t arena = MatchMap::none;
    /// Whether anything was parsed yet.
    bool is_parsed = false;
    /// The checked record; none when the text failed to read or to check.
    std::optional<content::scenery::CheckedScenery> scenery;

    /// Whether it holds a parse (valid or not) of `index`.
    [[nodiscard]] bool holds(std::uint8_t index) const noexcept {
        return is_parsed && arena == index;
    }
    /// The valid record of `index`, or null.
    [[nodiscard]] const content::scenery::CheckedScenery* valid_for(
        std::uint8_t index) const noexcept {
        return holds(index) && scenery ? &*scenery : nullptr;
    }
};

/// Whether the current stay in the world has spawned (or given up on) its scenery
/// (resource; false at start and whenever the world is left).
struct ScenerySpawned {
    bool is_spawned = false;
    bool operator==(const ScenerySpawned&) const = default;
};

/// The surface grain image (resource, present only when the grain shader patch is in
/// place): the ground's occlusion texture.
struct SurfaceGrain {
    render::Handle<render::Image> image;
};

// --- Systems, in schedule order ---

/// Reads and checks the scenery of `MatchMap`'s arena unless `WorldScenery` already holds
/// it. An invalid text is logged as "the {} scenery is invalid: {}" and kept as invalid; an
/// index that is neither an arena nor 255 is warned about once per value and treated as 255.
void parse_world_scenery(ecs::Res<MatchMap> map, ecs::Res<Content> content,
                         ecs::Res<SceneryTexts> texts, ecs::ResMut<WorldScenery> parsed,
                         ecs::Local<log::Once<std::uint8_t>> warned);

/// What the scenery's models and images are loaded into: the manifest, the images and the
/// render stores.
struct SceneryLoading : ecs::ParamGroup {
    ecs::Res<asset::AssetServer> server;
    ecs::Res<asset::Assets<wc3::ManifestAsset>> manifests;
    ecs::Res<wc3::ManifestHandle> manifest;
    ecs::Res<asset::Assets<render::Image>> images;
    ecs::ResMut<render::LoadedImages> loaded;
    ecs::ResMut<render::RenderWorld> world;
};

/// The scenery's light: the surfaces' grain and bake, the grade and the town's day.
struct SceneryLight : ecs::ParamGroup {
    ecs::OptRes<SurfaceGrain> grain;
    ecs::ResMut<BakedSurfaces> baked;
    ecs::ResMut<WorldGrade> grade;
    ecs::ResMut<TownDay> town;
};

/// Once per stay, the first frame the arena's parse is there and the manifest has loaded:
/// builds a valid scenery (every 3D camera fogged, the sun's shadows on) and replaces
/// `BakedSurfaces`, `WorldGrade` (only when a value differs) and `TownDay`; an invalid one
/// is given up for the stay.
void spawn_world_scenery(ecs::ResMut<ScenerySpawned> spawned, ecs::Res<MatchMap> map,
                         ecs::Res<WorldScenery> parsed, ecs::Res<Content> content,
                         SceneryLoading loading, SceneryLight light,
                         ecs::Query<ecs::Entity, const render::Camera&> cameras,
                         ecs::Commands cmds);

/// The colour grade of a checked scenery (the neutral grade when it gives none).
[[nodiscard]] WorldGrade scenery_grade(const content::scenery::CheckedScenery& scenery) noexcept;

}  // namespace vornhall::play::scenery
