/*
 * Turns client state and server events into sound cues on the interface channel. The window,
 * target and alert systems compare what they read with a `Local` memory and act on the difference,
 * while the whisper system acts on each event alone. All four hand an entry name to
 * `play_interface`, which finds the file and writes the cue. A missing sounds resource reaches it
 * as a null pointer, so the memories stay up to date while nothing is heard.
 */
#include "client/play/sound/interface_sounds.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <variant>

#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/control/control.hpp"
#include "client/play/shared/clock.hpp"
#include "client/play/shared/shared.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/window.hpp"
#include "client/wc3/sound/sound.hpp"
#include "client/wc3/sound/sound_names.hpp"
#include "content/sounds/lookups.hpp"
#include "protocol/snapshot.hpp"
#include "session/session.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;

namespace {

/// What `play_alert_sounds` remembers of the last frame's control and the last warning.
struct AlertMemory {
    // While this is false, `aura` and `leading` are not compared, so old values in them do no
    // harm.
    bool was_controlled = false;
    content::AuraId aura = 0;
    // The `start` of the remembered aura. It tells a fresh application of the same aura id from
    // the one already seen.
    std::uint32_t leading = 0;
    // Kept when a control ends and when there is no local unit, so the pause between warnings
    // spans both.
    std::optional<net::Clock::time_point> last_warning;
};

using WindowFades = Query<Entity, const Appear&, Changed<Appear>, Without<Confirmable>>;

void play_window_sounds(WindowFades fades, RemovedComponents<Appear> removed,
                        OptRes<content::sounds::ResolvedSounds> sounds,
                        MessageWriter<wc3::SoundCue> cues, Local<std::unordered_set<Entity>> open);
void play_target_sounds(Res<Target> target, OptRes<content::sounds::ResolvedSounds> sounds,
                        MessageWriter<wc3::SoundCue> cues,
                        Local<std::optional<std::uint16_t>> remembered);
void play_whisper_sound(MessageReader<online::ServerEvent> events,
                        OptRes<content::sounds::ResolvedSounds> sounds,
                        MessageWriter<wc3::SoundCue> cues);
void play_alert_sounds(MessageReader<online::ServerEvent> events, NonSend<online::NetState> net,
                       OptRes<Content> content, OptRes<content::sounds::ResolvedSounds> sounds,
                       MessageWriter<wc3::SoundCue> cues, Local<AlertMemory> memory);

/// The pop a window is spawned with: a scale fade from exactly this size.
constexpr float window_pop = 0.97f;

/// Writes the interface entry `name` as a cue; nothing when it has none.
void play_interface(const content::sounds::ResolvedSounds* sounds, std::string_view name,
                    MessageWriter<wc3::SoundCue>& cues);
[[nodiscard]] bool is_window(const Appear& appear) noexcept;
[[nodiscard]] bool is_control_new(const AlertMemory& memory, const protocol::UnitAura& entry);
[[nodiscard]] bool may_warn(const AlertMemory& memory, net::Clock::time_point now);

}  // namespace

void InterfaceSoundsPlugin::build(App& app) const {
    app.add_systems(Update, systems(play_window_sounds, play_target_sounds, play_whisper_sound,
                                    play_alert_sounds));
}

namespace {

// `open` holds the windows now shown, and only a real change of that set makes a sound. One frame
// gives at most one cue, with opening preferred: closing one window and showing another in the
// same frame plays just "window_open".
void play_window_sounds(WindowFades fades, RemovedComponents<Appear> removed,
                        OptRes<content::sounds::ResolvedSounds> sounds,
                        MessageWriter<wc3::SoundCue> cues, Local<std::unordered_set<Entity>> open) {
    bool opened = false;
    bool closed = false;
    for (auto [entity, appear] : fades) {
        if (!is_window(appear)) {
            continue;
        }
        if (appear.shown) {
            // The insert stands left of `||` so that it runs for every window; the other way
            // round, short-circuiting would leave the second window opened in a frame out of the
            // set. A window already in the set gives false, so further changes to a shown window
            // are silent.
            opened = open->insert(entity).second || opened;
        } else {
            closed = open->erase(entity) > 0 || closed;
        }
    }
    if (!removed.is_empty()) {
        // Covers windows that lose their `Appear` without first being marked as not shown.
        // Entities that were never windows, or were already erased above, erase nothing and stay
        // silent.
        for (const Entity gone : removed.read()) {
            closed = open->erase(gone) > 0 || closed;
        }
    }
    const content::sounds::ResolvedSounds* record = sounds ? &sounds.get() : nullptr;
    if (opened) {
        play_interface(record, "window_open", cues);
    } else if (closed) {
        play_interface(record, "window_close", cues);
    }
}

// Compares the target with the last one sounded. Going from unit 4 to unit 7 plays "target" alone;
// "target_lost" needs the target to become empty. A change that leaves the same unit targeted
// plays nothing.
void play_target_sounds(Res<Target> target, OptRes<content::sounds::ResolvedSounds> sounds,
                        MessageWriter<wc3::SoundCue> cues,
                        Local<std::optional<std::uint16_t>> remembered) {
    if (!target.is_changed()) {
        return;
    }
    const content::sounds::ResolvedSounds* record = sounds ? &sounds.get() : nullptr;
    const std::optional<std::uint16_t> unit = target->unit;
    if (unit && unit != *remembered) {
        *remembered = unit;
        play_interface(record, "target", cues);
    } else if (!unit && *remembered) {
        remembered->reset();
        play_interface(record, "target_lost", cues);
    }
}

void play_whisper_sound(MessageReader<online::ServerEvent> events,
                        OptRes<content::sounds::ResolvedSounds> sounds,
                        MessageWriter<wc3::SoundCue> cues) {
    const content::sounds::ResolvedSounds* record = sounds ? &sounds.get() : nullptr;
    // Each whisper line gets its own cue, so two arriving in one frame write two.
    for (const online::ServerEvent& event : events.read()) {
        const auto* message = std::get_if<protocol::ServerMessage>(&event.event.payload);
        const auto* line = message != nullptr ? std::get_if<protocol::ChatLine>(message) : nullptr;
        if (line != nullptr && line->channel == protocol::ChatChannel::WhisperFrom) {
            play_interface(record, "whisper", cues);
        }
    }
}

// Events are gathered into flags first, so several interruptions in one frame make one sound. Loss
// of control is read from the newest snapshot instead, and compared with `memory` to find the
// moment it lands.
void play_alert_sounds(MessageReader<online::ServerEvent> events, NonSend<online::NetState> net,
                       OptRes<Content> content, OptRes<content::sounds::ResolvedSounds> sounds,
                       MessageWriter<wc3::SoundCue> cues, Local<AlertMemory> memory) {
    const session::GameSession* session = net->session ? &*net->session : nullptr;
    const std::optional<std::uint16_t> local =
        session != nullptr ? session::local_unit_id(*session) : std::nullopt;
    if (!local) {
        // Events read while there is no local unit are dropped, so they are not matched later
        // against a unit gained since. Clearing the flag below makes a control found at that point
        // count as new.
        events.clear();
        memory->was_controlled = false;
        return;
    }
    bool interrupted = false;
    bool died = false;
    for (const online::ServerEvent& message : events.read()) {
        const protocol::server::Events* tick = online::tick_events_of(message);
        if (tick == nullptr) {
            continue;
        }
        for (const protocol::SimEvent& event : tick->events) {
            // Counts only for the local unit, and only when `how` holds this one alternative;
            // other interruptions are silent.
            if (const auto* cut = std::get_if<protocol::event::Interrupted>(&event)) {
                interrupted =
                    interrupted ||
                    (cut->unit == *local &&
                     std::holds_alternative<protocol::Payload<3, std::uint16_t>>(cut->how));
            } else if (const auto* death = std::get_if<protocol::event::Died>(&event)) {
                died = died || death->unit == *local;
            }
        }
    }
    const content::sounds::ResolvedSounds* record = sounds ? &sounds.get() : nullptr;
    if (interrupted) {
        play_interface(record, "interrupted", cues);
    }
    if (died) {
        play_interface(record, "death", cues);
    }
    const protocol::Snapshot* newest = session::newest_snapshot(*session);
    // `me` is non-null only when the content and its pack exist, which is what lets the next
    // statement dereference `content->pack`.
    const protocol::UnitState* me = newest == nullptr || !content || !content->pack
                                        ? nullptr
                                        : protocol::find_snapshot_unit(*newest, *local);
    const std::optional<ControlEffect> control =
        me != nullptr && me->health > 0 ? current_control_effect(*content->pack, me->auras, true)
                                        : std::nullopt;
    // A dead unit also ends up here, so a control still on it after it revives is treated as new.
    if (!control) {
        memory->was_controlled = false;
        return;
    }
    if (is_control_new(*memory, *control->aura)) {
        const net::Clock::time_point now = clock_now(*net);
        if (may_warn(*memory, now)) {
            memory->last_warning = now;
            play_interface(record, "controlled", cues);
        }
    }
    // Remembered even when `may_warn` refused. A different control landing 1.0 s after a warning
    // therefore stays silent for its whole length, rather than sounding late once 1.5 s have
    // passed.
    memory->was_controlled = true;
    memory->aura = control->aura->aura;
    memory->leading = control->aura->start;
}

void play_interface(const content::sounds::ResolvedSounds* sounds, std::string_view name,
                    MessageWriter<wc3::SoundCue>& cues) {
    const content::sounds::FileSound* sound =
        sounds != nullptr ? content::sounds::interface_sound(*sounds, name) : nullptr;
    // Both a missing sounds resource and a name without an entry end here, with no cue written.
    if (sound == nullptr) {
        return;
    }
    wc3::SoundCue cue;
    cue.name = wc3::to_asset_path(sound->file);
    cue.volume = sound->volume;
    cue.channel = wc3::SoundChannel::Interface;
    cues.write(std::move(cue));
}

bool is_window(const Appear& appear) noexcept {
    const auto* pop = std::get_if<appear_kind::Scale>(&appear.kind);
    // The exact float comparison relies on windows being spawned with this same value; a scale
    // fade from 0.98 is not taken for a window.
    return pop != nullptr && pop->from == window_pop;
}

bool is_control_new(const AlertMemory& memory, const protocol::UnitAura& entry) {
    // The same aura with the same start is one continuing control. A new id, a new start or a
    // frame without control in between makes it new.
    return !memory.was_controlled || memory.aura != entry.aura || memory.leading != entry.start;
}

// The first warning is free; after one at 10.0 s the next is allowed from 11.5 s on.
bool may_warn(const AlertMemory& memory, net::Clock::time_point now) {
    if (!memory.last_warning) {
        return true;
    }
    // NOTE: a clock reading before the last warning counts as too soon.
    return now >= *memory.last_warning &&
           now - *memory.last_warning >= std::chrono::milliseconds(1500);
}

}  // namespace

}  // namespace vornhall::play
