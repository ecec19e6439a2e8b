/*
 * Carries an arena from scenery text to spawned world in two systems that meet in `WorldScenery`.
 * Parsing runs in every state and stores its result, valid or not, under the arena's number;
 * spawning runs only while `InWorld` exists, waits until that result and the manifest are both
 * there, and builds once. The build's by-products go to the baked surfaces, the grade and the town
 * record, which other systems read. Leaving the world resets the spawn latch and the baked
 * surfaces but keeps the parse, so the next stay in the same arena can build without reading the
 * text again.
 */
#include "client/play/scenery/scenery_plugin.hpp"

#include <expected>
#include <utility>

#include <fmt/format.h>

#include "engine/app/state.hpp"
#include "engine/core/log.hpp"
#include "engine/core/log_once.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/play/scenery/gates.hpp"
#include "client/play/scenery/grass.hpp"
#include "client/play/scenery/light_switches.hpp"
#include "client/play/scenery/piece_context.hpp"
#include "client/play/scenery/pieces.hpp"
#include "client/play/scenery/shafts.hpp"
#include "client/play/scenery/sky.hpp"
#include "client/play/scenery/surface_grain.hpp"
#include "content/error.hpp"
#include "content/scenery/builtin_scenery.hpp"
#include "content/scenery/check.hpp"
#include "content/scenery/scenery.hpp"
#include "content/zizor/builtin_maps.hpp"

namespace vornhall::play::scenery {

using namespace vornhall::ecs;
using content::scenery::CheckedScenery;

namespace {

// Declared ahead because `build` registers both resets above their definitions.
void reset_baked_surfaces(Commands cmds);
void reset_scenery_spawned(Commands cmds);

constexpr std::string_view log_module = "scenery";

}  // namespace

void SceneryPlugin::build(App& app) const {
    if (app.world().get_resource<SceneryTexts>() == nullptr) {
        SceneryTexts texts;
        // A text's position in this list is its arena number, since `read_arena_scenery` indexes
        // the list with it; the order of the built-in texts therefore matters.
        for (const EmbeddedFile& file : content::scenery::builtin_scenery_texts()) {
            texts.texts.emplace_back(file.bytes);
        }
        app.insert_resource(std::move(texts));
    }
    // The guard keeps a plugin that was already added from being added a second time.
    if (!app.is_plugin_added<SceneryAssetsPlugin>()) {
        app.add_plugins(SceneryAssetsPlugin{});
    }
    // NOTE: every sun is spawned with the largest shadow map (`sun_shadow_map_size`), which
    // it keeps until the shadow quality is applied in the world's first frame.
    app.init_resource<BakedSurfaces>()
        .add_systems(OnExit{InWorld{}}, reset_baked_surfaces)
        .init_resource<ScenerySpawned>()
        .add_systems(OnExit{InWorld{}}, reset_scenery_spawned)
        .init_resource<WorldScenery>();
    // NOTE: the town's day owns `TownDay`, which the spawn below fills.
    if (!app.is_plugin_added<DaylightPlugin>()) {
        app.add_plugins(DaylightPlugin{});
    }
    // The parse set is fixed between the session and present sets, and the spawn comes after it,
    // so an arena named by the session this frame can be parsed and spawned in the same frame.
    app.configure_sets(Update,
                       sets(SceneryParsed{}).after(PlaySet::Session).before(PlaySet::Present))
        .add_systems(Update, system(parse_world_scenery).in_set(SceneryParsed{}))
        .add_systems(Update,
                     systems(system(spawn_world_scenery).after(SceneryParsed{}),
                             // NOTE: after the spawn, so that a spawn's surfaces are switched in
                             // its own frame and the builder's ambient light is the one flagged.
                             system(apply_baked_light).after(spawn_world_scenery),
                             apply_shadow_quality, open_gates, follow_camera_outskirts,
                             tint_outskirts, animate_water, glow_shafts, drift_motes,
                             show_near_grass)
                         .run_if(state_exists<InWorld>()));
    // NOTE: the grain is made once for the run, before any world is built.
    app.add_systems(Startup, make_surface_grain);
}

// Takes the default grade as a whole when the scenery has none, then copies field by field,
// because the content's grade and the world's grade are separate types.
WorldGrade scenery_grade(const CheckedScenery& scenery) noexcept {
    const content::scenery::Grade grade = scenery.grade.value_or(content::scenery::Grade{});
    return WorldGrade{.exposure = grade.exposure,
                      .temperature = grade.temperature,
                      .tint = grade.tint,
                      .saturation = grade.saturation,
                      .contrast = grade.contrast,
                      .shadows = grade.shadows,
                      .highlights = grade.highlights};
}

namespace {

/// The checked scenery of arena `index`, or why there is none.
std::expected<CheckedScenery, std::string> read_arena_scenery(std::uint8_t index,
                                                              const SceneryTexts& texts,
                                                              const content::Pack& pack) {
    // The same number indexes two tables whose lengths are independent of each other, so each is
    // checked before its use; with both missing, the text is the one reported.
    if (index >= texts.texts.size()) {
        return std::unexpected(std::string("the arena has no scenery text"));
    }
    if (index >= pack.maps.size()) {
        return std::unexpected(std::string("the content has no map of the arena"));
    }
    std::expected<content::scenery::Scenery, content::ContentError> read =
        content::scenery::parse_scenery(texts.texts[index]);
    if (!read) {
        return std::unexpected(content::fmt_content_error(read.error()));
    }
    // The check needs the arena's map as well as the text, which is why the map bound is tested
    // before anything is parsed. The parsed record is moved in and must not be used afterwards.
    std::expected<CheckedScenery, content::ContentError> checked =
        content::scenery::check_scenery(std::move(*read), pack.maps[index]);
    if (!checked) {
        return std::unexpected(content::fmt_content_error(checked.error()));
    }
    return std::move(*checked);
}

/// The arena's name for the log.
std::string arena_name(std::uint8_t index) {
    // The table has eight names, so index 7 gives "Hollow" and index 8 falls back to "arena 8".
    return index < std::size(arena_names) ? std::string(arena_names[index])
                                          : fmt::format("arena {}", index);
}

}  // namespace

void parse_world_scenery(Res<MatchMap> map, Res<Content> content, Res<SceneryTexts> texts,
                         ResMut<WorldScenery> parsed, Local<log::Once<std::uint8_t>> warned) {
    const std::uint8_t index = map->index;
    if (index == MatchMap::none) {
        return;
    }
    // NOTE: the server names the arena; a number out of the contract never indexes a table.
    const std::expected<std::optional<std::uint8_t>, std::string> arena =
        content::check_map_index(index);
    if (!arena) {
        // `warned` is local to the system and lives across frames; without it this branch would
        // log the same bad index every frame.
        if (warned->first(index)) {
            log::warn(log_module, "{}; the world is shown without scenery", arena.error());
        }
        return;
    }
    // One arena is held at a time: going from arena 2 to 0 and back to 2 parses three times, while
    // staying in 2 parses once.
    if (parsed.get().holds(index)) {
        return;
    }
    std::expected<CheckedScenery, std::string> read =
        read_arena_scenery(index, *texts, *content->pack);
    // A failure does not return here. It is stored below as a finished parse with no record, so
    // `holds` is true next frame and the text is neither read nor reported again.
    if (!read) {
        log::error(log_module, "the {} scenery is invalid: {}", arena_name(index), read.error());
    }
    WorldScenery& out = *parsed;
    out.arena = index;
    out.is_parsed = true;
    out.scenery = read ? std::optional<CheckedScenery>(std::move(*read)) : std::nullopt;
}

void spawn_world_scenery(ResMut<ScenerySpawned> spawned, Res<MatchMap> map,
                         Res<WorldScenery> parsed, Res<Content> content, SceneryLoading loading,
                         SceneryLight light, Query<Entity, const render::Camera&> cameras,
                         Commands cmds) {
    if (spawned.get().is_spawned) {
        return;
    }
    const std::uint8_t index = map->index;
    const wc3::ManifestAsset* loaded_manifest = loading.manifests->get(loading.manifest->handle);
    // These are waiting conditions, not failures: the latch is still unset, so the spawn tries
    // again next frame.
    if (index == MatchMap::none || !parsed->holds(index) || loaded_manifest == nullptr) {
        return;
    }
    // Set before the record is examined, so an invalid scenery is given up for this stay instead
    // of being tried each frame. The return below leaves the baked surfaces, the grade and the
    // town record as they were.
    spawned->is_spawned = true;
    const CheckedScenery* scenery = parsed->valid_for(index);
    if (scenery == nullptr || index >= content->pack->maps.size()) {
        return;
    }
    SceneryOptions options{.fog_cameras = {}, .purpose = PiecePurpose::Match, .sun_shadows = true};
    // Only the 3D cameras that exist in this frame enter the list, because the build runs once per
    // stay.
    for (auto [entity, camera] : cameras) {
        if (camera.kind == render::CameraKind::Camera3d) {
            options.fog_cameras.push_back(entity);
        }
    }
    // The grain is an optional resource; without it the assets carry no grain image and the build
    // still goes on.
    SceneryAssets assets{
        *loaded_manifest, *loading.server,
        *loading.world,   *loading.images,
        *loading.loaded,  light.grain ? std::optional(light.grain->image) : std::nullopt};
    *light.baked = build_scenery(cmds, content->pack->maps[index], *scenery, assets, options);

    const WorldGrade wanted = scenery_grade(*scenery);
    // NOTE: a value that is not a number never equals itself, so it counts as different.
    if (!(light.grade.get() == wanted)) {
        *light.grade = wanted;
    }
    // Other arenas write an empty record rather than skipping the write, so moving from arena 2 to
    // arena 0 clears the town's lighting.
    const bool is_town = index == town_arena || index == hollow_arena;
    light.town->town =
        is_town
            ? std::optional(TownLight{.lighting = scenery->lighting,
                                      .grade = scenery->grade.value_or(content::scenery::Grade{})})
            : std::nullopt;
}

namespace {

void reset_baked_surfaces(Commands cmds) { cmds.insert_resource(BakedSurfaces{}); }

// Clearing the latch is what lets the next stay spawn its scenery.
void reset_scenery_spawned(Commands cmds) { cmds.insert_resource(ScenerySpawned{}); }

}  // namespace

}  // namespace vornhall::play::scenery
