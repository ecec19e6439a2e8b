// The playback half of the unit animation: the chosen pose on the model's layers.

#include <algorithm>
#include <chrono>
#include <cmath>

#include "client/play/scene/animation_internal.hpp"
#include "client/play/scene/blows.hpp"
#include "client/wc3/animation/clock.hpp"
#include "content/visuals/lookups.hpp"

namespace vornhall::play::detail {

namespace {

/// A moving unit's clip lasts at most this long; a standing one's the rest of its sequence,
/// at most `longest_clip`.
constexpr std::chrono::milliseconds running_clip{800};
constexpr float longest_clip = 3.0f;
/// A predicted swing freezes this long before its blow, and its clip lasts this much past
/// the rest of its sequence.
constexpr float hold_before_blow = 50.0f;
constexpr std::chrono::milliseconds hold_margin{50};
/// Walking speed per model unit of movement speed, and the playback rate's bounds.
constexpr float units_per_metre = 64.0f;
constexpr float slowest_walk = 0.3f;
constexpr float fastest_walk = 2.5f;
/// A cast stretches its sequence within these rates.
constexpr float slowest_cast = 0.67f;
constexpr float fastest_cast = 1.5f;

/// Whether the chosen action plays on the upper body's layer, and where the base takes over
/// an upper-body action that ended (empty when it does not).
struct Layering {
    bool layered = false;
    std::optional<float> takeover;
};

std::chrono::nanoseconds seconds(float value);
void cancel_gesture(wc3::Gesture& gesture);
bool is_clip_key(const PoseKey& key) noexcept { return key.tag == 1; }
bool is_cast_key(const PoseKey& key) noexcept { return key.tag == 0; }
float duration_of(const PlayContext& context, std::optional<std::size_t> sequence);
float blow_of(const PlayContext& context, std::size_t sequence);
bool shows_sequence(const ZizorUnit& unit, const Choice& choice);
void time_clip(ZizorUnit& unit, const Choice& choice, const PlayContext& context);
Layering layer_upper_body(ZizorUnit& unit, Choice& choice, wc3::Wc3Animation& animation,
                          const PlayContext& context);
float walk_rate(const ZizorUnit& unit, const Choice& choice, const PlayContext& context);
float hold_or_stretch(ZizorUnit& unit, const Choice& choice, wc3::Wc3Animation& animation,
                      const PlayContext& context, float speed);
bool plays_on(ZizorUnit& unit, const Choice& choice, wc3::Wc3Animation& animation, bool layered,
              const PlayContext& context);

}  // namespace

float sequence_ms(const wc3::Sequence& sequence) noexcept {
    return sequence.end >= sequence.start ? static_cast<float>(sequence.end - sequence.start)
                                          : 0.0f;
}

void play_choice(ZizorUnit& unit, Choice choice, wc3::Wc3Animation& animation,
                 wc3::Gesture* gesture, const PlayContext& context) {
    // 1. A frozen living unit stays still.
    animation.paused = choice.frozen && choice.alive_health;

    time_clip(unit, choice, context);

    // 3. Moving or acting cuts a gesture short.
    if (gesture != nullptr && (choice.kind != AnimKind::Stand || choice.moving)) {
        cancel_gesture(*gesture);
    }

    const Layering layering = layer_upper_body(unit, choice, animation, context);
    float speed = walk_rate(unit, choice, context);
    if (!layering.layered && choice.sequence) {
        speed = hold_or_stretch(unit, choice, animation, context, speed);
    }
    animation.rate = speed;

    // 11. Restart or continue.
    const bool restart = choice.sequence.has_value() &&
                         !plays_on(unit, choice, animation, layering.layered, context);

    // 12. Restart with a cross-fade from the pose shown.
    if (restart) {
        const float start = layering.takeover                      ? *layering.takeover
                            : is_clip_key(choice.key) && unit.clip ? unit.clip->offset
                                                                   : 0.0f;
        wc3::switch_sequence(animation, *choice.sequence, start);
        animation.repeat = choice.loop;
    }

    // 13. Record what is shown.
    unit.shown_kind = static_cast<std::uint8_t>(choice.kind);
    unit.shown_pose = choice.key;
    unit.shown_sequence = choice.sequence;
}

namespace {

float duration_of(const PlayContext& context, std::optional<std::size_t> sequence) {
    const auto& sequences = context.model.sequences;
    return sequence && *sequence < sequences.size() ? sequence_ms(sequences[*sequence]) : 0.0f;
}

float blow_of(const PlayContext& context, std::size_t sequence) {
    return blow_offset(context.frames, context.model_id, context.model, sequence);
}

bool shows_sequence(const ZizorUnit& unit, const Choice& choice) {
    return choice.sequence && unit.shown_sequence == choice.sequence;
}

/// 2. Clip timing.
void time_clip(ZizorUnit& unit, const Choice& choice, const PlayContext& context) {
    if (!is_clip_key(choice.key) || !choice.sequence || !unit.clip) {
        return;
    }
    Clip& clip = *unit.clip;
    if (clip.blow_lead) {
        clip.offset = std::max(blow_of(context, *choice.sequence) - *clip.blow_lead, 0.0f);
        clip.blow_lead.reset();
    }
    if (choice.moving) {
        clip.end = std::min(clip.end, clip.start + running_clip);
    } else if (!clip.begun) {
        clip.begun = true;
        const float rest =
            std::max(duration_of(context, choice.sequence) - clip.offset, 0.0f) / 1000.0f;
        clip.end = clip.start + seconds(std::min(rest, longest_clip));
    }
}

/// 4-6. An action of a running unit plays on the upper body while the legs walk (the choice
/// becomes the walk); an upper-body action that ends hands over to the base.
Layering layer_upper_body(ZizorUnit& unit, Choice& choice, wc3::Wc3Animation& animation,
                          const PlayContext& context) {
    const bool acts = choice.kind == AnimKind::Attack || choice.kind == AnimKind::Spell ||
                      choice.kind == AnimKind::Channel;
    Layering layering;
    layering.layered = choice.moving && !context.instance.upper_body.empty() && acts &&
                       choice.sequence &&
                       !(is_clip_key(choice.key) && unit.clip && unit.clip->hold);
    if (layering.layered) {
        if (unit.started_sequence != *choice.sequence || unit.started_pose != choice.key) {
            wc3::Overlay& upper = animation.overlay;
            const bool base_shows = animation.sequence == *choice.sequence &&
                                    unit.shown_sequence == choice.sequence &&
                                    unit.shown_pose == choice.key;
            const float from = base_shows ? animation.time
                               : is_clip_key(choice.key) && unit.clip ? unit.clip->offset
                                                                     : 0.0f;
            if (upper.mode == wc3::OverlayMode::None) {
                upper.weight = 0.0f;
            }
            upper.sequence = *choice.sequence;
            upper.time = from;
            upper.target = 1.0f;
            upper.mode = choice.loop ? wc3::OverlayMode::Loop : wc3::OverlayMode::Once;
            unit.started_sequence = *choice.sequence;
            unit.started_pose = choice.key;
        }
        choice.kind = AnimKind::Walk;
        choice.key = PoseKey{};
        choice.sequence = sequence_for_kind(unit, context.model.sequences, AnimKind::Walk);
        choice.loop = true;
        choice.cast_duration.reset();
        choice.channel_fallback = false;
    } else if (unit.started_pose.tag != PoseKey::never) {
        // 6. The upper-body action ends; the base takes it over where it is when it goes on.
        if (choice.sequence && unit.started_sequence == *choice.sequence &&
            unit.started_pose == choice.key) {
            layering.takeover = animation.overlay.time;
        }
        unit.started_pose = PoseKey{PoseKey::never, 0, 0, {}};
        if (animation.overlay.mode != wc3::OverlayMode::None) {
            animation.overlay.target = 0.0f;
        }
    }
    return layering;
}

/// 7. Walking matches the ground speed; anything else plays at 1.
float walk_rate(const ZizorUnit& unit, const Choice& choice, const PlayContext& context) {
    float speed = 1.0f;
    if (choice.kind == AnimKind::Walk && choice.sequence) {
        const float x = context.request.scale *
                        context.model.sequences[*choice.sequence].move_speed /
                        content::visuals::walk_pace_of(context.visuals, context.request.path);
        if (x > 0.0f) {
            speed = std::clamp(unit.speed * units_per_metre / x, slowest_walk, fastest_walk);
        }
        if (unit.backpedal) {
            speed = -speed;
        }
    }
    return speed;
}

/// 8-10. The holds and stretches of a pose on the base: gives the playback rate (`speed`
/// unless one applies).
float hold_or_stretch(ZizorUnit& unit, const Choice& choice, wc3::Wc3Animation& animation,
                      const PlayContext& context, float speed) {
    const float d = duration_of(context, choice.sequence);
    const bool shows_it = shows_sequence(unit, choice);
    // 8. A predicted swing holds at its wind-up until the server's blow.
    if (unit.swing_start && unit.swing_open && animation.sequence == *choice.sequence && shows_it &&
        is_clip_key(unit.shown_pose) && unit.shown_pose.clip_start == *unit.swing_start &&
        unit.clip && unit.clip->start == *unit.swing_start) {
        const float hold_at = std::max(blow_of(context, *choice.sequence) - hold_before_blow, 0.0f);
        if (animation.time >= hold_at) {
            animation.time = hold_at;
            speed = 0.0f;
            const Instant kept =
                context.now + seconds(std::max(d - hold_at, 0.0f) / 1000.0f) + hold_margin;
            unit.clip->end = std::max(unit.clip->end, kept);
        }
    }
    // 9. A spell standing in for a channel stops half-way.
    if (choice.channel_fallback && shows_it && animation.time >= d * 0.5f) {
        animation.paused = true;
    }
    // 10. A cast stretches its sequence and waits at its middle for the cast to end.
    if (choice.cast_duration) {
        const float t = shows_it ? animation.time : 0.0f;
        speed = *choice.cast_duration > 0.0f && d > 0.0f
                    ? std::clamp(d / *choice.cast_duration, slowest_cast, fastest_cast)
                    : 1.0f;
        if (choice.remaining && t >= d * 0.5f && shows_it &&
            *choice.remaining > (d - t) / speed + 30.0f) {
            animation.paused = true;
        }
    }
    return speed;
}

/// 11. Whether the pose shown goes on instead of restarting: the same pose, or the server's
/// cast ending in a clip of the same sequence.
bool plays_on(ZizorUnit& unit, const Choice& choice, wc3::Wc3Animation& animation, bool layered,
              const PlayContext& context) {
    if (!(choice.sequence && unit.shown_kind == static_cast<std::uint8_t>(choice.kind) &&
          shows_sequence(unit, choice))) {
        return false;
    }
    if (unit.shown_pose == choice.key) {
        return true;
    }
    if (!layered && is_clip_key(choice.key) && is_cast_key(unit.shown_pose) && unit.clip) {
        // NOTE: the server's cast ends in a clip of the same sequence; it plays on.
        animation.repeat = false;
        unit.clip->begun = true;
        const float d = duration_of(context, choice.sequence);
        const float rest =
            std::max(d - animation.time, 0.0f) / (std::max(animation.rate, 0.1f) * 1000.0f);
        unit.clip->end = context.now + seconds(std::min(rest, longest_clip));
        unit.shown_pose = choice.key;
        return true;
    }
    return false;
}

std::chrono::nanoseconds seconds(float value) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(static_cast<double>(value)));
}

void cancel_gesture(wc3::Gesture& gesture) {
    gesture.repeats_left = 0;
    if (gesture.phase == 2) {
        return;
    }
    const glm::vec2 value = wc3::gesture_value(gesture);
    const float angle = gesture.pose.angle;
    gesture.from = value;
    gesture.duration =
        gesture.pose.up * (angle > 0.0f ? std::min(std::abs(value.x) / angle, 1.0f) : 1.0f);
    gesture.elapsed = 0.0f;
    gesture.phase = 2;
}

}  // namespace

}  // namespace vornhall::play::detail
