// The ambience of the place, one loop per stay in the world, and the match music: tracks one
// after another in a random order that never repeats the track just played, each next track
// loaded while the current one plays.

#include "client/play/sound/sound_internal.hpp"
#include "client/wc3/sound/sound_names.hpp"
#include "content/sounds/lookups.hpp"

namespace vornhall::play::sound {

using namespace vornhall::ecs;

void play_ambience_and_music(Res<content::sounds::ResolvedSounds> sounds, Res<MatchMap> map,
                             OptRes<scoreboard::FinalScore> final_score, AmbienceFiles files,
                             Query<const wc3::PlayingSound&> playing, ResMut<Backdrop> backdrop,
                             ResMut<Playlist> playlist, AmbienceOut out) {
    // NOTE: cues written before the manifest has loaded would be dropped, and the ambience is
    // tried only once a stay.
    if (loaded_manifest(files.manifest_handle ? &files.manifest_handle.get() : nullptr,
                        files.manifests ? &files.manifests.get() : nullptr) == nullptr) {
        return;
    }
    if (!backdrop.get().started) {
        backdrop->started = true;
        if (const std::optional<std::string_view> file =
                content::sounds::map_ambience_file(sounds.get(), map->index)) {
            wc3::SoundCue cue;
            cue.name = wc3::to_asset_path(*file);
            cue.looping = true;
            cue.channel = wc3::SoundChannel::Ambience;
            out.cues.write(std::move(cue));
        }
    }
    // NOTE: a fading track still counts, so the next never overlaps the last one's fade.
    for (const wc3::PlayingSound& sound : playing) {
        if (sound.channel == wc3::SoundChannel::Music) {
            return;
        }
    }
    const std::vector<std::string>& music = sounds->music;
    if (music.empty() || (final_score && final_score->outcome)) {
        return;
    }
    const std::uint32_t state = step_xorshift(playlist->random);
    const std::uint64_t track = pick_track(state, music.size(), playlist.get().last_track);
    playlist->last_track = track;
    wc3::SoundCue cue;
    cue.name = wc3::to_asset_path(music[track]);
    cue.channel = wc3::SoundChannel::Music;
    out.cues.write(std::move(cue));
    // NOTE: the next pick starts from the same state and track, so it is this one.
    std::uint32_t ahead = state;
    const std::uint64_t next = pick_track(step_xorshift(ahead), music.size(), track);
    out.preloads.write(wc3::PreloadSound{wc3::to_asset_path(music[next])});
}

}  // namespace vornhall::play::sound
