/*
 * Starts the looping sounds of an arena's props once its scenery can be read, and clears them when
 * the arena changes. `Looping` records the map already handled, so the system does its work once
 * per map and returns early on other frames. Each loop hangs on its own holder entity.
 */
#include "client/play/sound/prop_sounds.hpp"

#include "engine/asset/assets.hpp"
#include "engine/ecs/hierarchy.hpp"

#include "client/base/states.hpp"
#include "client/play/scenery/ground_layers.hpp"
#include "client/play/scenery/scenery_plugin.hpp"
#include "client/play/shared/shared.hpp"
#include "client/wc3/format/assets_plugin.hpp"
#include "client/wc3/sound/sound.hpp"
#include "client/wc3/sound/sound_names.hpp"
#include "content/sounds/lookups.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;

namespace {

/// The sounds and where they are found.
struct PropSoundFiles : ParamGroup {
    OptRes<content::sounds::ResolvedSounds> sounds;
    OptRes<wc3::ManifestHandle> manifest_handle;
    OptRes<asset::Assets<wc3::ManifestAsset>> manifests;
};

void play_prop_loops(Res<MatchMap> map, Res<scenery::WorldScenery> scenery, PropSoundFiles files,
                     Query<Entity, With<PropLoop>> holders, ResMut<Looping> looping,
                     MessageWriter<wc3::SoundCue> cues, Commands cmds);
void reset_looping(Commands cmds);

/// A loop sounds this far above its prop's base, metres.
constexpr float loop_height = 1.0f;

}  // namespace

void PropSoundsPlugin::build(App& app) const {
    // Keeps a `Looping` inserted before the plugin was built.
    if (!app.world().has_resource<Looping>()) {
        app.init_resource<Looping>();
    }
    app.add_systems(OnExit{InWorld{}}, reset_looping)
        .add_systems(Update, system(play_prop_loops).after(scenery::SceneryParsed{}));
}

namespace {

void play_prop_loops(Res<MatchMap> map, Res<scenery::WorldScenery> scenery, PropSoundFiles files,
                     Query<Entity, With<PropLoop>> holders, ResMut<Looping> looping,
                     MessageWriter<wc3::SoundCue> cues, Commands cmds) {
    const std::uint8_t m = map->index;
    if (m == looping.get().map) {
        return;
    }
    const bool loaded = files.manifest_handle && files.manifests &&
                        files.manifests->get(files.manifest_handle->handle);
    // Returning before `looping` is written means the next frame tries again, until the manifest
    // and the scenery are both there.
    if (!loaded || m == MatchMap::none || !scenery->holds(m)) {
        return;
    }
    // Set before the checks below, so a map without valid scenery or sounds is not retried every
    // frame. The previous map's holders are still removed.
    looping->map = m;
    for (const Entity holder : holders) {
        cmds.entity(holder).despawn();
    }
    const content::scenery::CheckedScenery* checked = scenery->valid_for(m);
    if (checked == nullptr || !files.sounds) {
        return;
    }
    for (const content::scenery::Placement& prop : checked->props) {
        const content::sounds::FileSound* loop =
            content::sounds::prop_loop_for_model(files.sounds.get(), prop.model);
        if (loop == nullptr) {
            continue;
        }
        // Map coordinates become world ones by taking y as negative z. A prop at (3, 5) on ground
        // 2.0 high with elevation 0.5 sounds at (3, 3.5, -5).
        const float h = scenery::ground_height(*checked, prop.position.x, prop.position.y) +
                        prop.elevation + loop_height;
        const Entity holder =
            cmds.spawn(Name{"prop loop"}, PropLoop{}, DespawnOnExit<InWorld>{InWorld{}}).id();
        wc3::SoundCue cue;
        cue.name = wc3::to_asset_path(loop->file);
        cue.position = glm::vec3{prop.position.x, h, -prop.position.y};
        cue.held_by = holder;
        cue.volume = loop->volume;
        cue.looping = true;
        cue.channel = wc3::SoundChannel::Ambience;
        cues.write(std::move(cue));
    }
}

// The holders despawn on the same exit. Without this reset, entering the same map again would
// match `looping` and start no loops.
void reset_looping(Commands cmds) { cmds.insert_resource(Looping{}); }

}  // namespace

}  // namespace vornhall::play
