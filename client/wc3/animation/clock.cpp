/*
 * Steps the animation state of model instances in milliseconds: a named request switches the
 * sequence, the per-frame advance moves the outgoing fade, the overlay and the current sequence,
 * and played-out one-shots are counted down and despawned. `Wc3Animation` is the shared state that
 * `switch_sequence` and the `advance_` helpers write. `end_one_shots` relies on the advance
 * holding a finished time exactly at the sequence's length.
 */
#include "client/wc3/animation/clock.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "engine/core/log.hpp"
#include "engine/core/quoted.hpp"

#include "client/wc3/animation/sequences.hpp"

namespace vornhall::wc3 {

using namespace vornhall::ecs;

namespace {

constexpr std::string_view log_module = "wc3::clock";

const Sequence* sequence_at(const ModelAsset& model, std::uint64_t index) noexcept;
float wrap(float time, std::uint32_t length) noexcept;
void advance_fade(Wc3Animation& animation, const ModelAsset& model, float dt, float step);
void advance_overlay(Wc3Animation& animation, const ModelAsset& model, float dt, float step);
void advance_current(Wc3Animation& animation, const Sequence& sequence, float step);

}  // namespace

// The share of the fade still left is eased by `smoothstep`: 37.5 of 150 ms gives x = 0.25 and a
// weight of about 0.156. The floor of 0.001 avoids dividing by a zero length.
float fade_weight(const Wc3Animation& animation) noexcept {
    const float x =
        std::clamp(animation.fade_left / std::max(animation.fade_length, 0.001f), 0.0f, 1.0f);
    return smoothstep(x);
}

std::uint32_t sequence_length(const Sequence& sequence) noexcept {
    // The bounds are unsigned: without the test a reversed range would wrap to a huge length.
    return sequence.end >= sequence.start ? sequence.end - sequence.start : 0;
}

float wrap_or_clamp(float time, const Sequence& sequence) noexcept {
    const std::uint32_t length = sequence_length(sequence);
    if (sequence.looping) {
        return wrap(time, length);
    }
    return std::clamp(time, 0.0f, static_cast<float>(length));
}

void play_requested_sequence(
    Query<Entity, const ModelInstance&, const PlaySequence&, Wc3Animation&> requests,
    Res<asset::Assets<ModelAsset>> models, Commands cmds) {
    for (auto [entity, instance, request, animation] : requests) {
        const ModelAsset* model = models->get(instance.model);
        if (model == nullptr) {
            continue;
        }
        // Removed before the name is looked up, so an unknown name warns once instead of every
        // frame.
        cmds.entity(entity).remove<PlaySequence>();
        const std::optional<std::size_t> found = find_sequence(model->sequences, request.name);
        if (!found) {
            std::string shown;
            append_quoted(shown, request.name, NulEscape::Short);
            log::warn(log_module, "{} has no sequence {}", model->name, shown);
            continue;
        }
        Wc3Animation next = animation.get();
        switch_sequence(next, *found, 0.0f);
        *animation = next;
    }
}

void switch_sequence(Wc3Animation& animation, std::uint64_t sequence, float time) noexcept {
    Fade state = Fade::FadingOut;
    if (animation.fade != Fade::None) {
        // Read before `fade_left` and `fade_length` are overwritten below, as it is the old fade's
        // share that gets frozen.
        const float w = fade_weight(animation);
        if (w > older_fade_threshold) {
            animation.older_fade =
                OlderFade{animation.fade_from.sequence, animation.fade_from.time, w};
            state = Fade::FadingOutOverOlder;
        }
    }
    // `advance_animations` raises `clock`, so an instance not yet advanced has no shown pose to
    // fade from. `fade_from` is copied here because the sequence and time are replaced right
    // after.
    if (animation.blend > 0.0f && animation.clock > 0.0) {
        animation.fade_from = FadeFrom{animation.sequence, animation.time, animation.rate};
        animation.fade_left = animation.blend;
        animation.fade_length = animation.blend;
        animation.fade = state;
    } else {
        animation.fade = Fade::None;
    }
    animation.sequence = sequence;
    animation.time = time;
}

void advance_animations(Query<const ModelInstance&, Wc3Animation&> animations, Res<Time> time,
                        Res<asset::Assets<ModelAsset>> models) {
    const float dt = time->delta_secs() * 1000.0f;
    for (auto [instance, animation_ref] : animations) {
        const ModelAsset* model = models->get(instance.model);
        if (model == nullptr) {
            continue;
        }
        Wc3Animation& animation = *animation_ref;
        animation.clock += static_cast<double>(dt);
        // Pausing stops movement along the sequences only; `clock` and the fade and overlay
        // weights still run on `dt`, so a cross-fade completes while paused.
        const float step = animation.paused ? 0.0f : dt;
        // Stepped before the current sequence, so a restart fade begun by `advance_current` is not
        // shortened in the frame it starts.
        if (animation.fade != Fade::None) {
            advance_fade(animation, *model, dt, step);
        }
        if (animation.overlay.mode != OverlayMode::None) {
            advance_overlay(animation, *model, dt, step);
        }
        if (const Sequence* sequence = sequence_at(*model, animation.sequence)) {
            advance_current(animation, *sequence, step);
        }
    }
}

void end_one_shots(Query<Entity, const ModelInstance&, const Wc3Animation&, OneShot&> one_shots,
                   Res<Time> time, Res<asset::Assets<ModelAsset>> models, Commands cmds) {
    for (auto [entity, instance, animation, one_shot] : one_shots) {
        const ModelAsset* model = models->get(instance.model);
        if (model == nullptr) {
            continue;
        }
        // An index past the list skips this test and counts as played out, so such a one-shot
        // still goes away.
        if (const Sequence* sequence = sequence_at(*model, animation.sequence)) {
            if (sequence->looping ||
                animation.time < static_cast<float>(sequence_length(*sequence))) {
                continue;
            }
        }
        one_shot->linger += time->delta_secs();
        if (one_shot.get().linger >= one_shot_linger) {
            cmds.entity(entity).despawn();
        }
    }
}

namespace {

const Sequence* sequence_at(const ModelAsset& model, std::uint64_t index) noexcept {
    return index < model.sequences.size() ? &model.sequences[index] : nullptr;
}

/// `time` modulo `length` in [0, length); 0 for a length of 0.
float wrap(float time, std::uint32_t length) noexcept {
    if (length == 0) {
        return 0.0f;
    }
    const float l = static_cast<float>(length);
    // `fmod` keeps the sign, so a negative time needs the length added: with a length of 1000,
    // 2300 becomes 300 and -30 becomes 970.
    float wrapped = std::fmod(time, l);
    if (wrapped < 0.0f) {
        wrapped += l;
    }
    // NOTE: a tiny negative remainder plus the length rounds to the length itself.
    return wrapped >= l || !std::isfinite(wrapped) ? 0.0f : wrapped;
}

void advance_fade(Wc3Animation& animation, const ModelAsset& model, float dt, float step) {
    animation.fade_left -= dt;
    // The older fade moves by this amount too, as it was stored without a rate of its own.
    const float moved = animation.fade_from.rate * step;
    if (const Sequence* from = sequence_at(model, animation.fade_from.sequence)) {
        animation.fade_from.time = wrap_or_clamp(animation.fade_from.time + moved, *from);
    }
    if (animation.fade == Fade::FadingOutOverOlder) {
        if (const Sequence* older = sequence_at(model, animation.older_fade.sequence)) {
            animation.older_fade.time = wrap_or_clamp(animation.older_fade.time + moved, *older);
        }
    }
    if (animation.fade_left <= 0.0f) {
        animation.fade = Fade::None;
    }
}

void advance_overlay(Wc3Animation& animation, const ModelAsset& model, float dt, float step) {
    Overlay& overlay = animation.overlay;
    const Sequence* sequence = sequence_at(model, overlay.sequence);
    const float length =
        sequence != nullptr ? static_cast<float>(sequence_length(*sequence)) : 0.0f;
    if (overlay.mode == OverlayMode::Loop) {
        overlay.time = sequence != nullptr ? wrap(overlay.time + step, sequence_length(*sequence))
                                           : 0.0f;
    } else {
        overlay.time = std::min(overlay.time + step, length);
    }
    // A full change of weight takes `blend` ms: with a blend of 150 and a step of 15 ms the weight
    // moves by 0.1. The floor of 1 avoids dividing by a zero blend.
    const float by = dt / std::max(animation.blend, 1.0f);
    if (overlay.weight < overlay.target) {
        overlay.weight = std::min(overlay.weight + by, overlay.target);
    } else if (overlay.weight > overlay.target) {
        overlay.weight = std::max(overlay.weight - by, overlay.target);
    }
    // Both must have reached 0: an overlay just started at weight 0 with a positive target has to
    // stay.
    if (overlay.target <= 0.0f && overlay.weight <= 0.0f) {
        overlay.mode = OverlayMode::None;
    }
}

void advance_current(Wc3Animation& animation, const Sequence& sequence, float step) {
    const std::uint32_t length = sequence_length(sequence);
    const float l = static_cast<float>(length);
    float t = animation.time + step * animation.rate;
    if (sequence.looping) {
        t = wrap(t, length);
    } else if (animation.repeat) {
        // A pass that runs over either end restarts with a fade from the frame at that end, held
        // still by a rate of 0. With a length of 1000, a blend of 150 and t at 1006, the fade
        // holds 1000, lasts 225 ms and the new pass starts at 6. It replaces a fade already
        // running.
        if (length > 0 && animation.blend > 0.0f && (t < 0.0f || t >= l)) {
            animation.fade = Fade::FadingOut;
            animation.fade_from =
                FadeFrom{animation.sequence, t >= l ? l : 0.0f, 0.0f};
            animation.fade_left = 1.5f * animation.blend;
            animation.fade_length = animation.fade_left;
        }
        t = wrap(t, length);
    } else {
        // Stops exactly at the length, the value `end_one_shots` compares with.
        t = std::min(t, l);
    }
    animation.time = t;
}

}  // namespace

}  // namespace vornhall::wc3
