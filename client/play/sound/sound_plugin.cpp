/*
 * Sets up the client's sound: the plugin reads the sounds record once, publishes it as resources
 * and registers the systems that turn play into `wc3::SoundCue` messages. Button clicks take a
 * path of their own, queued by a service object that `ButtonAudio` shares and sent on by an Update
 * system. The free functions below are the common ground of the sound systems: they look up
 * spells, auras, units and manifest rows, place and scale a cue, and draw playlist tracks. Voice,
 * backdrop and missile state lasts one stay in the world and is replaced on exit, while the
 * playlist lives on.
 */
#include <chrono>
#include <cmath>
#include <expected>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"

#include "client/base/play_set.hpp"
#include "client/play/orbit/orbit.hpp"
#include "client/play/shared/clock.hpp"
#include "client/play/shared/snapshot_reading.hpp"
#include "client/play/shared/sounds_record.hpp"
#include "client/play/sound/sound.hpp"
#include "client/play/sound/sound_internal.hpp"
#include "client/toolkit/button.hpp"
#include "client/wc3/sound/sound_names.hpp"
#include "content/pack/build.hpp"
#include "content/pack/lookups.hpp"
#include "content/sounds/builtin_sounds.hpp"
#include "session/session.hpp"
#include "session/snapshots.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;
using namespace vornhall::play::sound;

namespace {

// Declared ahead because the system's signature below names it before the struct is defined.
struct ButtonClicks;
/// The clicks the buttons queued since the last run, sent as cues.
void send_button_clicks(Res<ButtonClicks> clicks, MessageWriter<wc3::SoundCue> cues);
// The three resets are declared here because `build` registers them above their definitions.
void reset_voice(Commands cmds);
void reset_backdrop(Commands cmds);
void reset_missiles(Commands cmds);

constexpr std::string_view log_module = "sound";

/// The button click service: answers the record's click row and queues the clicks' cues
/// until `send_button_clicks` writes them.
class CueButtonSounds final : public ButtonSounds {
public:
    explicit CueButtonSounds(std::optional<std::string> click) : click_(std::move(click)) {}
    [[nodiscard]] std::optional<std::string> click_file() const override { return click_; }
    // Only queues: a button has no message writer at hand, so the cue waits for the next run of
    // the Update system.
    void play(ClickCue cue) override { queued_.push_back(std::move(cue)); }
    // The exchange leaves an empty queue behind, so a click is handed out once and later clicks
    // start a new batch.
    [[nodiscard]] std::vector<ClickCue> take() { return std::exchange(queued_, {}); }

private:
    std::optional<std::string> click_;
    std::vector<ClickCue> queued_;
};

/// The plugin's own hold of the click service that `ButtonAudio` shares (resource).
struct ButtonClicks {
    // Must point at the same object as `ButtonAudio`; with two objects the buttons would fill a
    // queue that nobody empties.
    std::shared_ptr<CueButtonSounds> sounds;
};

/// Reads and checks `text` against the play plugin's pack, or a pack built for it; the
/// empty record after one logged fault.
content::sounds::ResolvedSounds read_sounds(std::string_view text, const Content* shared) {
    // Both branches below assign this, so a pack that fails to build and a text that fails to
    // parse reach the same log line.
    std::expected<content::sounds::ResolvedSounds, content::ContentError> sounds;
    if (shared != nullptr && shared->pack) {
        sounds = content::sounds::parse_sounds(text, *shared->pack);
    } else {
        // NOTE: an app without the play plugin's pack (the model viewer) builds one only to
        // resolve the sounds' names, and drops it here.
        std::expected<content::Pack, content::ContentError> pack =
            content::assemble_builtin_content();
        // A pack error is moved into the result as if the parse had failed, and the text is then
        // not parsed at all.
        sounds = pack ? content::sounds::parse_sounds(text, *pack)
                      : std::unexpected(std::move(pack.error()));
    }
    if (!sounds) {
        log::error(log_module, "the sounds are invalid; matches will be quieter: {}",
                   content::fmt_content_error(sounds.error()));
        // A bad record costs sounds, not the match: the caller goes on with an empty record and
        // needs no error path.
        return {};
    }
    // `*sounds` is not a plain local name, so without the move the whole record would be copied.
    return std::move(*sounds);
}

}  // namespace

void SoundPlugin::build(App& app) const {
    // The span up to `spent` covers the parse and, where no shared pack exists, the building of
    // one; `SoundsStartup` keeps it beside a flag telling the two cases apart.
    const auto started = MonotonicClock::now();
    const Content* shared = app.world().get_resource<Content>();
    content::sounds::ResolvedSounds read = read_sounds(
        sounds_text ? std::string_view(*sounds_text) : content::sounds::builtin_sounds_text(),
        shared);
    const std::chrono::duration<double> spent = MonotonicClock::now() - started;
    // Copies the record for `Sounds` and the click row; this has to come before `read` is moved
    // into its own resource.
    auto record = std::make_shared<const content::sounds::ResolvedSounds>(read);
    auto clicks = std::make_shared<CueButtonSounds>(record->click);
    app.insert_resource(ButtonAudio{clicks}).insert_resource(ButtonClicks{clicks});
    app.insert_resource(std::move(read))
        .insert_resource(Sounds{record})
        .insert_resource(SoundsStartup{spent.count(), shared != nullptr && shared->pack});
    // State that was put into the world before the plugin is built is kept, here and for the two
    // resources below.
    if (!app.world().has_resource<sound::Voice>()) {
        app.init_resource<sound::Voice>();
    }
    if (!app.world().has_resource<sound::Backdrop>()) {
        app.init_resource<sound::Backdrop>();
    }
    if (!app.world().has_resource<sound::Playlist>()) {
        // No track has been played yet, and a seed given to the plugin wins over the clock, which
        // makes the order of tracks repeatable. No exit system resets this resource, so the last
        // track is still known in the next stay.
        app.insert_resource(sound::Playlist{
            std::nullopt, playlist_seed.value_or(playlist_seed_at(WallClock::now()))});
    }
    // The three resets share one exit, so a new stay begins without the old one's voice, backdrop
    // or missile state. `play_blows_and_voices` is registered apart because it needs an order:
    // after `BlowTiming`, so that what that set writes in a frame is read in the same frame.
    app.init_resource<Missiles>()
        .init_resource<UnknownIds>()
        .add_systems(OnExit{InWorld{}}, reset_voice)
        .add_systems(OnExit{InWorld{}}, reset_backdrop)
        .add_systems(OnExit{InWorld{}}, reset_missiles)
        // NOTE: clicks happen in every state, the sign-in screen included.
        .add_systems(Update, send_button_clicks)
        .add_systems(Update,
                     system(play_blows_and_voices).in_set(PlaySet::Present).after(BlowTiming{}))
        .add_systems(Update, systems(place_listener, play_casting_sounds, play_footsteps,
                                     play_jumps_and_landings, play_ambience_and_music)
                                 .in_set(PlaySet::Present));
}

// Gives a seed from 1 to 1,000,000,000, which fits 32 bits. Zero is kept out because
// `step_xorshift` could never leave it.
std::uint32_t playlist_seed_at(WallClock::time_point now) noexcept {
    const WallClock::duration since = now.time_since_epoch();
    // A clock set before the epoch would give a negative remainder, so it gets the fixed seed 1.
    if (since < WallClock::duration::zero()) {
        return 1;
    }
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
    // Keeps the part below one second: 5.25 s after the epoch gives 250,000,000 + 1 = 250,000,001.
    return static_cast<std::uint32_t>(nanos % 1'000'000'000) + 1;
}

// Advances the caller's state in place and returns it. From 1: the first shift gives 8,193, the
// second changes nothing, the third gives 270,369. A state of 0 stays 0.
std::uint32_t step_xorshift(std::uint32_t& state) noexcept {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// Picks an index below `count`, which must be at least 1 because it is used as a divisor.
std::uint64_t pick_track(std::uint32_t state, std::uint64_t count,
                         std::optional<std::uint64_t> previous) noexcept {
    if (count >= 2 && previous) {
        // Steps 1 to `count` - 1 places on from the previous track, so the wrap cannot land on it
        // again. With state 5, three tracks and previous 2: 2 + 1 + 5 % 2 = 4, and 4 % 3 = 1.
        return (*previous + 1 + state % (count - 1)) % count;
    }
    return state % count;
}

std::optional<glm::vec3> unit_sound_position(const UnitPlaces& places, const UnitEntities& units,
                                             std::uint16_t unit) {
    const auto found = units.units.find(unit);
    if (found == units.units.end()) {
        return std::nullopt;
    }
    Maybe<const transform::GlobalTransform&> placed = places.get(found->second);
    if (!placed) {
        return std::nullopt;
    }
    // Raised by 1 so that the sound comes from above the unit's origin, not from its feet.
    return placed->translation() + glm::vec3{0.0f, 1.0f, 0.0f};
}

// Full volume is the answer whenever the session, the town or the local unit is absent; only a
// town quietens units.
float town_volume_scale(const session::GameSession* session, std::uint16_t unit) noexcept {
    if (session == nullptr || !session->match.world || !session->match.world->town) {
        return 1.0f;
    }
    const std::optional<std::uint16_t> local = session::local_unit_id(*session);
    if (!local || unit == *local) {
        return 1.0f;
    }
    // The hero's own pets count as the hero: a unit whose roster entry names the local unit as
    // owner keeps full volume.
    const protocol::RosterEntry* entry = detail::roster_entry(*session, unit);
    if (entry != nullptr && entry->owner && entry->owner->unit == *local) {
        return 1.0f;
    }
    return town_far_volume;
}

std::optional<std::string> custom_sound_for_model(const wc3::ManifestAsset* manifest,
                                                  std::string_view model_path,
                                                  std::string_view kind) {
    if (manifest == nullptr) {
        return std::nullopt;
    }
    std::string key = wc3::custom_sound_key(model_path, kind);
    // The key is returned only when the manifest has a row for it, so an empty result lets the
    // caller fall back to its general sound.
    if (wc3::find_sound(*manifest, key) == nullptr) {
        return std::nullopt;
    }
    return key;
}

namespace sound {

const content::SpellEntry* known_spell(const content::Pack& pack, content::SpellId id,
                                       UnknownIds& unknown) {
    const content::SpellEntry* spell = content::find_spell(pack, id);
    // `first` is asked only on a miss, so known ids never enter the record of unknown ones.
    if (spell == nullptr && unknown.spells.first(id)) {
        log::warn(log_module, "the content has no spell {}", id);
    }
    return spell;
}

const content::AuraEntry* known_aura(const content::Pack& pack, content::AuraId id,
                                     UnknownIds& unknown) {
    const content::AuraEntry* aura = content::find_aura(pack, id);
    if (aura == nullptr && unknown.auras.first(id)) {
        log::warn(log_module, "the content has no aura {}", id);
    }
    return aura;
}

std::optional<Entity> known_unit_entity(const UnitEntities& units, std::uint16_t unit,
                                        UnknownIds& unknown) {
    const auto found = units.units.find(unit);
    if (found == units.units.end()) {
        if (unknown.units.first(unit)) {
            log::warn(log_module, "the scene shows no unit {}", unit);
        }
        return std::nullopt;
    }
    return found->second;
}

// Null covers a missing handle or store as well, and the lookups that take a manifest here accept
// null as "no sounds".
const wc3::ManifestAsset* loaded_manifest(const wc3::ManifestHandle* handle,
                                          const asset::Assets<wc3::ManifestAsset>* manifests) {
    if (handle == nullptr || manifests == nullptr) {
        return nullptr;
    }
    return manifests->get(handle->handle);
}

const wc3::SpellSounds* wow_spell_sounds(const wc3::ManifestAsset* manifest,
                                         const content::SpellEntry& spell) {
    return manifest != nullptr ? wc3::find_spell_sounds(*manifest, spell.id) : nullptr;
}

const session::GameSession* session_of(const online::NetState& net) noexcept {
    // Points into the optional inside `net`, so the pointer is good only until the session is
    // reset or replaced.
    return net.session ? &*net.session : nullptr;
}

wc3::SoundCue effect_cue(std::string name, std::optional<glm::vec3> position, float volume) {
    wc3::SoundCue cue;
    cue.name = std::move(name);
    cue.position = position;
    cue.volume = volume;
    cue.channel = wc3::SoundChannel::Effects;
    return cue;
}

void place_listener(NonSend<online::NetState> net, OptRes<Spectating> spectating,
                    ResMut<wc3::Listener> listener) {
    std::optional<glm::vec3> wanted;
    if (const session::GameSession* session = session_of(*net)) {
        const net::Clock::time_point now = clock_now(*net);
        // While spectating, the watched unit is the ear; if it has no state to show, the local
        // unit takes over.
        std::optional<sim::Vec2> at =
            spectating ? render_state_of_unit(spectating.get(), session, now) : std::nullopt;
        if (!at) {
            if (auto local = session::local_unit_state(*session, now)) {
                at = local->first.position;
            }
        }
        if (at) {
            // The simulation's plane is x and y, the scene's ground is x and z with z reversed:
            // (4, 2) is heard from x 4, z -2. With no session or unit `wanted` stays empty and
            // clears the listener.
            wanted = glm::vec3{at->x, listener_height, -at->y};
        }
    }
    // NOTE: written only when it moves, so a still listener is not marked changed.
    if (listener.get().position != wanted) {
        listener->position = wanted;
    }
}

}  // namespace sound

namespace {

void send_button_clicks(Res<ButtonClicks> clicks, MessageWriter<wc3::SoundCue> cues) {
    // `take` works through the read-only resource because only the shared pointer is const, not
    // the service behind it.
    for (ClickCue& click : clicks->sounds->take()) {
        wc3::SoundCue cue;
        cue.name = std::move(click.path);
        cue.volume = click.volume;
        // A plain cast, so the numbers of the click's channel must stay in step with
        // `wc3::SoundChannel`.
        cue.channel = static_cast<wc3::SoundChannel>(click.channel);
        cues.write(std::move(cue));
    }
}

void reset_voice(Commands cmds) { cmds.insert_resource(sound::Voice{}); }

void reset_backdrop(Commands cmds) { cmds.insert_resource(sound::Backdrop{}); }

void reset_missiles(Commands cmds) { cmds.insert_resource(Missiles{}); }

}  // namespace

}  // namespace vornhall::play
