/*
 * Applies the viewer's keys to animations, team colours and gestures. `model_keys` handles
 * pausing, selection and sequence steps, `replay_effects` restarts models that carry a `Replay`
 * timer, and `gesture_keys` turns and bows the heroes. They meet in `Wc3Animation`: the rate that
 * a pause sets to 0 also scales the replay timer, and both sequence steps and replays go through
 * `start_sequence`. `Stiff` holds the bow switches between frames.
 */
#include "client/viewer/model_keys.hpp"

#include <algorithm>
#include <cstddef>
#include <numbers>

#include <glm/gtc/quaternion.hpp>

#include "client/viewer/roster.hpp"
#include "client/wc3/animation/clock.hpp"

namespace vornhall::viewer {

using namespace ecs;
using input::KeyCode;

namespace {

/// Roster heroes, one per roster index.
constexpr std::uint64_t roster_size = 10;
/// Radians a Q or E press turns the heroes.
constexpr float turn_step = std::numbers::pi_v<float> / 8.0f;

/// Pauses a playing animation and resumes a paused one.
void toggle_pause(Mut<wc3::Wc3Animation>& animation);
/// Plays `sequence` from its start, cross-fading when the animation asks for it.
void start_sequence(Mut<wc3::Wc3Animation>& animation, std::uint64_t sequence);
/// The team colour after `color` in the table; blue after a colour outside it.
glm::vec4 next_team_color(const glm::vec4& color);

}  // namespace

// Copies the shared bow and changes only its weight: 1 with the rest pose switched on, 0 without.
wc3::GesturePose viewer_bow(const Stiff& stiff) noexcept {
    wc3::GesturePose bow = wc3::BOW;
    bow.weight = stiff.rest_pose ? 1.0f : 0.0f;
    return bow;
}

void model_keys(Res<input::InputState> input, Res<asset::Assets<wc3::ModelAsset>> models,
                Res<Page> page, ResMut<Selection> selection,
                Query<const Displayed&, const wc3::ModelInstance*, wc3::Wc3Animation&,
                      wc3::TeamColor&>
                    heroes,
                Query<wc3::Wc3Animation&, Without<Displayed>> others) {
    const input::ButtonInput<KeyCode>& keys = input->keys;
    const bool pause = keys.just_pressed(KeyCode::Space);
    // Done before the page check, so Space also works on the spell pages. The heroes are left out
    // here and toggled in their own loop below, which keeps any animation from being toggled
    // twice.
    if (pause) {
        for (Mut<wc3::Wc3Animation> animation : others) {
            toggle_pause(animation);
        }
    }
    if (page->kind != PageKind::Heroes) {
        return;
    }
    // Moves on before the loop, so an arrow or T pressed in the same frame acts on the newly
    // selected hero. After index 9 comes 0.
    if (keys.just_pressed(KeyCode::Tab)) {
        selection->index = (selection.get().index + 1) % roster_size;
    }
    for (auto [displayed, instance, animation, color] : heroes) {
        // Comes before the selection and model check, so heroes that are not selected or not
        // loaded yet pause too.
        if (pause) {
            toggle_pause(animation);
        }
        const wc3::ModelAsset* model =
            instance != nullptr ? models->get(instance->model) : nullptr;
        if (displayed.index != selection.get().index || model == nullptr) {
            continue;
        }
        // At least 1, because a model without sequences would otherwise make the remainders below
        // divide by zero.
        const std::uint64_t n = std::max<std::uint64_t>(model->sequences.size(), 1);
        const std::uint64_t c = animation.get().sequence;
        if (keys.just_pressed(KeyCode::ArrowRight)) {
            start_sequence(animation, (c + 1) % n);
        }
        // NOTE: also counted from the sequence the frame began with, so Left wins over Right.
        if (keys.just_pressed(KeyCode::ArrowLeft)) {
            // Adding n before subtracting keeps the unsigned value from wrapping below zero: with
            // 5 sequences, 0 steps back to 4.
            start_sequence(animation, (c + n - 1) % n);
        }
        if (keys.just_pressed(KeyCode::KeyT)) {
            color->color = next_team_color(color.get().color);
        }
    }
}

void replay_effects(Res<Time> time, Res<input::InputState> input,
                    Query<Replay&, wc3::Wc3Animation&> replayed) {
    const float dt = time->delta_secs();
    const bool restart_all = input->keys.just_pressed(KeyCode::KeyR);
    for (auto [replay, animation] : replayed) {
        // NOTE: a paused model's speed is 0, so its timer stands still.
        replay->elapsed += dt * animation.get().rate;
        // The timer restarts from 0 and drops any overshoot, so an interval lasts up to a frame
        // longer than `every`. R resets the timers as well, and the next replay is a full interval
        // away.
        if (restart_all || replay.get().elapsed >= replay.get().every) {
            replay->elapsed = 0.0f;
            start_sequence(animation, animation.get().sequence);
        }
    }
}

void gesture_keys(Res<input::InputState> input, ResMut<Stiff> stiff,
                  Query<Entity, transform::Transform&, wc3::Gesture*, With<Displayed>> heroes,
                  Commands cmds) {
    const input::ButtonInput<KeyCode>& keys = input->keys;
    // Both switches are flipped before the pose is built, so S and B pressed together bow in the
    // new manner.
    if (keys.just_pressed(KeyCode::KeyS)) {
        stiff->rest_pose = !stiff.get().rest_pose;
    }
    if (keys.just_pressed(KeyCode::KeyH)) {
        stiff->stay_down = !stiff.get().stay_down;
    }
    const bool left = keys.just_pressed(KeyCode::KeyQ);
    const bool right = keys.just_pressed(KeyCode::KeyE);
    // Q and E together cancel out.
    const float turn = left == right ? 0.0f : left ? turn_step : -turn_step;
    const bool bow = keys.just_pressed(KeyCode::KeyB);
    const wc3::GesturePose pose = viewer_bow(stiff.get());
    for (auto [hero, at, gesture] : heroes) {
        if (turn != 0.0f) {
            // Multiplied from the left, so the turn is about the parent's vertical axis whatever
            // way the hero already faces.
            at->rotation = glm::angleAxis(turn, glm::vec3(0.0f, 1.0f, 0.0f)) * at.get().rotation;
        }
        if (bow) {
            // The running gesture, or null without one, goes along so that the new bow can blend
            // from it. The stay-down step is then skipped for this frame.
            wc3::blend_gesture(cmds, hero, gesture ? &*gesture : nullptr, pose);
            continue;
        }
        if (!gesture || !stiff.get().stay_down) {
            continue;
        }
        // NOTE: a bow held down stays at the bottom; one already rising goes down again.
        if (gesture.get().phase == 1) {
            // Repeated each frame while stay-down is set, so the time spent in this phase never
            // adds up.
            gesture->elapsed = 0.0f;
        } else if (gesture.get().phase == 2) {
            wc3::turn_back_gesture(*gesture);
        }
    }
}

namespace {

void toggle_pause(Mut<wc3::Wc3Animation>& animation) {
    // Any speed other than 0 counts as playing, and resuming sets it to 1. Each animation flips by
    // its own state, so a mixed group swaps rather than falling into step.
    const float rate = animation.get().rate == 0.0f ? 1.0f : 0.0f;
    animation->rate = rate;
    animation->base_rate = rate;
}

void start_sequence(Mut<wc3::Wc3Animation>& animation, std::uint64_t sequence) {
    wc3::switch_sequence(*animation, sequence, 0.0f);
}

// Finds the current colour by exact comparison, so it must have come from the table unchanged. The
// last entry leads back to the first.
glm::vec4 next_team_color(const glm::vec4& color) {
    for (std::size_t k = 0; k < team_color_table.size(); ++k) {
        if (team_color(k) == color) {
            return team_color((k + 1) % team_color_table.size());
        }
    }
    return team_color(1);
}

}  // namespace

}  // namespace vornhall::viewer
