/*
 * Turns combat events into short colour changes on unit models. One system reads the events, holds
 * back those that belong to a blow still on its way, and records the current flash of a unit; the
 * next drops flashes that have ended and brings the `wc3::Flash` component of the shown units in
 * line with the rest. Times are seconds on the frame clock. The brightness is worked out from a
 * flash's age at each use, so nothing is counted down.
 */
#include "client/play/unit_looks/feedback.hpp"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "engine/app/time.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/replay/replay.hpp"
#include "client/play/scene/blows.hpp"
#include "client/play/scene/scene.hpp"
#include "client/play/shared/clock.hpp"
#include "client/play/shared/due_entries.hpp"
#include "client/play/shared/shared.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;

namespace {

/// A combat happening as the flashes need it.
struct Struck {
    /// The unit that flashes.
    std::uint16_t unit = 0;
    float duration = 0.0f;
    float strength = 1.0f;
    /// The unit whose blow the flash waits for, if any.
    std::optional<std::uint16_t> blow_source{};
    /// A dodge waits for its blow but makes no flash.
    bool is_flash = true;
};

/// Happenings whose presentation waits for a blow, with their due time on the frame clock.
struct PendingFlashes {
    std::vector<std::pair<float, Struck>> waiting;
};

void reset_flashes(Commands cmds);
void collect_flashes(MessageReader<online::ServerEvent> events, MessageReader<replay::Jumped> jumps,
                     Res<Time> time, OptRes<Blows> blows, OptRes<online::NetState> net,
                     ResMut<Flashes> flashes, Local<PendingFlashes> pending);
void apply_flashes(Res<Time> time, Res<UnitEntities> units, ResMut<Flashes> flashes,
                   Query<const wc3::Flash&> shown, Commands cmds);

// Must stay below the duration of any flash that is started, since `intensity` divides by the
// difference. The zero duration of a dodge does no harm because a dodge is not started.
constexpr float hold_seconds = 0.12f;
constexpr float hit_seconds = 0.5f;
constexpr float death_seconds = 0.9f;
constexpr float aura_strength = 0.45f;

std::optional<Struck> struck_by(const protocol::SimEvent& event);
void start_flash(Flashes& flashes, const Struck& struck, float now);

}  // namespace

void FeedbackPlugin::build(App& app) const {
    // The chain lets a flash started in a frame colour its unit in that same frame, and running
    // after `BlowTiming` lets the delays be read once the blows are timed.
    app.init_resource<Flashes>()
        .add_message<replay::Jumped>()
        .add_systems(OnExit{InWorld{}}, reset_flashes)
        .add_systems(
            Update,
            chain(collect_flashes, apply_flashes).in_set(PlaySet::Present).after(BlowTiming{}));
}

// The end is excluded: a hit starting at 10.0 shows at 10.0 and no longer at 10.5. A start later
// than `now` counts as inactive.
bool FlashEntry::is_active(float now) const noexcept {
    const float age = now - start;
    return age >= 0.0f && age < duration;
}

// For a hit at age 0.31, t = (0.31 - 0.12) / 0.38 = 0.5 and the result is a quarter of the
// strength. The clamp would give full strength before the start and zero after the end, so callers
// check `is_active` first.
float FlashEntry::intensity(float now) const noexcept {
    const float age = now - start;
    const float t = std::clamp((age - hold_seconds) / (duration - hold_seconds), 0.0f, 1.0f);
    return (1.0f - t) * (1.0f - t) * strength;
}

// At 0 the result is (1, 1, 1), which leaves the model as it is; at 1 it is (3.2, 2.6, 2.4). Red
// rises most, hence the warmth.
glm::vec3 flash_color(float k) noexcept {
    return {1.0f + 2.2f * k, 1.0f + 1.6f * k, 1.0f + 1.4f * k};
}

namespace {

void reset_flashes(Commands cmds) { cmds.insert_resource(Flashes{}); }

void collect_flashes(MessageReader<online::ServerEvent> events, MessageReader<replay::Jumped> jumps,
                     Res<Time> time, OptRes<Blows> blows, OptRes<online::NetState> net,
                     ResMut<Flashes> flashes, Local<PendingFlashes> pending) {
    // NOTE: a replay jump makes every waiting blow stale, and every flash of the moment left
    // too: a flash fades by the game's clock, which stands while the replay is paused, so the
    // tint of a blow before the jump stayed on its unit for the whole pause.
    if (!jumps.read().empty()) {
        // Cleared before due entries are taken below, so that none from before the jump can still
        // start.
        pending->waiting.clear();
        if (!flashes.get().units.empty()) {
            flashes->units.clear();
        }
    }
    const float now = static_cast<float>(time->elapsed_secs());
    // Earlier happenings enter the list ahead of this frame's. The order counts, because of two
    // equally strong flashes on one unit the later one stays.
    std::vector<Struck> due = take_due_entries(pending->waiting, now);
    // Blow delays are measured against this instant, while waiting entries are stored on the frame
    // clock. Without a network state there is no instant and flashes start at once.
    const std::optional<Instant> instant =
        net ? std::optional<Instant>(clock_now(*net)) : std::nullopt;
    for (const online::ServerEvent& message : events.read()) {
        const protocol::server::Events* tick = online::tick_events_of(message);
        if (tick == nullptr) {
            continue;
        }
        for (const protocol::SimEvent& event : tick->events) {
            std::optional<Struck> struck = struck_by(event);
            if (!struck) {
                continue;
            }
            // Empty when the event names no blow, when the blows or the instant are absent, or
            // when no delay is reported; the flash then starts in this frame. A delay of 0.25 at
            // second 20.0 is stored as due at 20.25.
            const std::optional<float> delay =
                struck->blow_source && blows && instant
                    ? blow_delay_left(*blows, *struck->blow_source, *instant)
                    : std::nullopt;
            if (delay) {
                pending->waiting.emplace_back(now + *delay, *struck);
            } else {
                due.push_back(*struck);
            }
        }
    }
    for (const Struck& struck : due) {
        if (struck.is_flash) {
            start_flash(*flashes, struck, now);
        }
    }
}

void apply_flashes(Res<Time> time, Res<UnitEntities> units, ResMut<Flashes> flashes,
                   Query<const wc3::Flash&> shown, Commands cmds) {
    const float now = static_cast<float>(time->elapsed_secs());
    if (std::ranges::any_of(flashes.get().units,
                            [now](const auto& entry) { return !entry.second.is_active(now); })) {
        std::erase_if(flashes->units,
                      [now](const auto& entry) { return !entry.second.is_active(now); });
    }
    // Walks the shown units and not the flashes, so a unit whose entry has just ended or been
    // cleared still gets its component removed.
    for (const auto& [unit, entity] : units->units) {
        std::optional<glm::vec3> color;
        const auto entry = flashes.get().units.find(unit);
        if (entry != flashes.get().units.end()) {
            color = flash_color(entry->second.intensity(now));
        }
        const Maybe<const wc3::Flash&> current = shown.get(entity);
        // Writes only a changed colour. During the hold the intensity is constant, so the
        // component is inserted once and then left alone until the fade.
        if (color && !(current && current->color == *color)) {
            cmds.entity(entity).insert(wc3::Flash{*color});
        } else if (!color && current) {
            cmds.entity(entity).remove<wc3::Flash>();
        }
    }
}

std::optional<Struck> struck_by(const protocol::SimEvent& event) {
    if (const auto* hit = std::get_if<protocol::event::Damage>(&event)) {
        Struck struck{hit->target, hit_seconds, hit->aura ? aura_strength : 1.0f};
        // Aura damage and other schools carry no blow source, so they flash without waiting.
        if (!hit->aura && hit->school == protocol::School::Physical) {
            struck.blow_source = hit->source;
        }
        // NOTE: a hit that got nothing through (fully absorbed) does not flash.
        struck.is_flash = hit->amount != 0;
        return struck;
    }
    if (const auto* dodge = std::get_if<protocol::event::Dodge>(&event)) {
        // NOTE: the target dodges the source's blow; the dodge waits for the attacker's blow.
        return Struck{dodge->target, 0.0f, 0.0f, dodge->source, false};
    }
    if (const auto* died = std::get_if<protocol::event::Died>(&event)) {
        return Struck{died->unit, death_seconds, 1.0f, std::nullopt, true};
    }
    return std::nullopt;
}

// Compares the new peak with what the old flash shows now, not with its own peak. An aura hit of
// 0.45 is dropped while a full hit is still held at 1.0, but replaces it at age 0.31, when 0.25 is
// left. A death, at strength 1, replaces whatever is there.
void start_flash(Flashes& flashes, const Struck& struck, float now) {
    const auto old = flashes.units.find(struck.unit);
    if (old != flashes.units.end() && old->second.is_active(now) &&
        struck.strength < old->second.intensity(now)) {
        return;
    }
    flashes.units[struck.unit] = FlashEntry{now, struck.duration, struck.strength};
}

}  // namespace

}  // namespace vornhall::play
