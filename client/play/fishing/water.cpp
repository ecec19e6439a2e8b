/*
 * Gives each fishing water of the shown map its own entity and a looping sound cue held by it. The
 * placing system runs every frame but does its work only when the shown map differs from the one
 * recorded in `Murmuring`. Until everything it needs is ready it returns without touching that
 * record, which is what makes it try again next frame. Once ready, it writes the record, removes
 * the old holders and spawns the new ones in one go.
 */
#include "client/play/fishing/water.hpp"

#include "engine/asset/assets.hpp"
#include "engine/core/log.hpp"
#include "engine/core/log_once.hpp"
#include "engine/ecs/hierarchy.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/play/fishing/fishing_internal.hpp"
#include "client/play/scenery/scenery_plugin.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/sounds_record.hpp"
#include "client/wc3/format/assets_plugin.hpp"
#include "client/wc3/format/manifest.hpp"
#include "client/wc3/sound/sound.hpp"
#include "client/wc3/sound/sound_names.hpp"

namespace vornhall::play::fishing {

using namespace vornhall::ecs;

namespace {

/// The sounds and where they are found.
struct MurmurSounds : ParamGroup {
    OptRes<Sounds> sounds;
    OptRes<wc3::ManifestHandle> manifest_handle;
    OptRes<asset::Assets<wc3::ManifestAsset>> manifests;
    MessageWriter<wc3::SoundCue> cues;
};

/// The map, the content and the scenery the murmurs sit in.
struct MurmurWater : ParamGroup {
    Res<MatchMap> map;
    OptRes<Content> content;
    OptRes<scenery::WorldScenery> scenery;
};

void place_murmurs(Query<Entity, With<Murmur>> murmurs, MurmurWater pond, MurmurSounds voices,
                   ResMut<Murmuring> murmuring, Local<log::Once<>> warned, Commands cmds);
void reset_murmuring(Commands cmds);

}  // namespace

void WaterPlugin::build(App& app) const {
    app.add_message<wc3::SoundCue>()
        .insert_resource(Murmuring{})
        .add_systems(OnExit{InWorld{}}, reset_murmuring)
        .add_systems(Update, system(place_murmurs).in_set(PlaySet::Present));
}

namespace {

void place_murmurs(Query<Entity, With<Murmur>> murmurs, MurmurWater pond, MurmurSounds voices,
                   ResMut<Murmuring> murmuring, Local<log::Once<>> warned, Commands cmds) {
    if (!pond.content || !pond.scenery || !voices.sounds) {
        return;
    }
    std::uint8_t shown = pond.map->index;
    // The `shown` index must be below the number of maps: with three maps, 0 to 2 pass, and 3 is
    // warned about and then handled like no map. `MatchMap::none` itself brings no warning.
    const bool is_map = pond.content->pack && shown < pond.content->pack->maps.size();
    if (shown != MatchMap::none && !is_map) {
        // NOTE: only the pack's maps have waters; any other index counts as no map.
        if (warned->first()) {
            log::warn("fishing", "no arena map {}: its waters do not murmur", shown);
        }
        shown = MatchMap::none;
    }
    if (murmuring.get().map == shown) {
        return;
    }
    // NOTE: the audio drops cues while the manifest is loading, so a loop waits for it.
    const bool is_loaded = voices.manifest_handle && voices.manifests &&
                           voices.manifests->get(voices.manifest_handle->handle) != nullptr;
    // Returning here, before the record is written, keeps the old murmurs going while the new map
    // loads. Having no map needs neither scenery nor manifest, so in that case the old murmurs are
    // removed without waiting.
    if (shown != MatchMap::none && (!pond.scenery->holds(shown) || !is_loaded)) {
        return;
    }
    // Recorded before the check for a water sound below, so a map that has nothing to play counts
    // as done and is not taken up again each frame.
    murmuring->map = shown;
    for (const Entity murmur : murmurs) {
        cmds.despawn(murmur);
    }
    if (shown == MatchMap::none || !voices.sounds->record ||
        !voices.sounds->record->fishing.water) {
        return;
    }
    const content::sounds::FileSound& water = *voices.sounds->record->fishing.water;
    // Without valid scenery for this map the surface height is unknown, and the sound is placed at
    // height 0.
    const content::scenery::CheckedScenery* checked = pond.scenery->valid_for(shown);
    // Indexing by `shown` holds here because an index outside the pack was turned into
    // `MatchMap::none` above, and that case has already returned.
    for (const content::ConvexShape& shape : pond.content->pack->maps[shown].fishing) {
        const content::Vec2 at = detail::water_middle(shape);
        const float h = checked != nullptr ? detail::water_height_at(*checked, at) : 0.0f;
        // The holder is spawned first because the cue needs its entity. Its `Murmur` marker is how
        // the next map change finds it for removal.
        const Entity holder =
            cmds.spawn(Name{"fishing water murmur"}, Murmur{}, DespawnOnExit<InWorld>{InWorld{}})
                .id();
        wc3::SoundCue cue;
        cue.name = wc3::to_asset_path(water.file);
        cue.position = detail::world_point(at, h);
        cue.held_by = holder;
        cue.volume = water.volume;
        cue.looping = true;
        cue.channel = wc3::SoundChannel::Ambience;
        voices.cues.write(std::move(cue));
    }
}

// The holders go when the world is left, so the record must go too. Otherwise entering the same
// map again would find it already recorded, and its waters would stay silent.
void reset_murmuring(Commands cmds) { cmds.insert_resource(Murmuring{}); }

}  // namespace

}  // namespace vornhall::play::fishing
