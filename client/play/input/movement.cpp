/*
 * Turns held keys, camera drags and the auto-walk into the movement half of the player's intent.
 * `move_from_keys` gathers a `MoveScene` from the resources, runs `steer_movement` on a copy of
 * the auto-walk, then stores that copy and the resulting `MoveIntent` only where something
 * differs. Directions are ground vectors, and a heading h stands for (cos h, sin h).
 */
#include "client/play/input/movement.hpp"

#include <cmath>
#include <variant>

#include "engine/input/input_state.hpp"

#include "client/base/launch_options.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/fishing/fishing.hpp"
#include "client/play/input/action_keys.hpp"
#include "client/play/input/input_plugin.hpp"
#include "client/play/orbit/orbit.hpp"
#include "client/play/shared/clock.hpp"
#include "client/play/shared/shared.hpp"
#include "client/settings/settings.hpp"
#include "client/settings/settings_plugin.hpp"
#include "client/toolkit/menu_state.hpp"
#include "session/snapshots.hpp"

namespace vornhall::play {

using namespace ecs;

namespace {

/// `v` scaled to unit length; zero when its length cannot be inverted to a finite number.
sim::Vec2 unit_or_zero(sim::Vec2 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    const float inverse = 1.0f / length;
    // A zero length gives an infinite inverse and an infinite length a zero one; both, like NaN,
    // end as the zero vector, so standing still never becomes a NaN movement.
    if (!std::isfinite(inverse) || !std::isnormal(inverse)) {
        return {};
    }
    return sim::Vec2{v.x * inverse, v.y * inverse};
}

}  // namespace

bool is_binding_held(const Binding& binding, const input::InputState& input) {
    if (const auto* key = std::get_if<bind_input::Keyboard>(&binding.input)) {
        return input.keys.pressed(key->key);
    }
    if (const auto* button = std::get_if<bind_input::Mouse>(&binding.input)) {
        return input.mouse_buttons.pressed(button->button);
    }
    return false;
}

MoveIntent steer_movement(const MoveScene& scene, AutoWalk& walk) {
    // The facing must go together with the walking flag, because a facing left in the walk
    // overrides the camera heading below even when nobody is walking.
    const auto stop_walk = [&walk] {
        walk.walking = false;
        walk.facing.reset();
    };
    if (scene.is_menu_busy) {
        stop_walk();
        return MoveIntent{};
    }
    const MoveKeys& keys = scene.keys;
    const bool is_key_held = keys.forward || keys.back || keys.left || keys.right;
    // Jump ends the walk even by the water, where the jump itself is withheld below. A left drag
    // alone leaves the walk running.
    if (is_key_held || keys.jump || scene.is_right_dragging) {
        stop_walk();
    }
    MoveIntent intent;
    intent.jump = keys.jump && !scene.is_by_water;
    if (!scene.heading) {
        return intent;
    }
    const float h = *scene.heading;
    // Dragging with both buttons means forward and overrides the back key; otherwise forward and
    // back held together cancel out to 0.
    const float forward = scene.is_left_dragging && scene.is_right_dragging
                              ? 1.0f
                              : (keys.forward ? 1.0f : 0.0f) - (keys.back ? 1.0f : 0.0f);
    const float side = (keys.right ? 1.0f : 0.0f) - (keys.left ? 1.0f : 0.0f);
    const float c = std::cos(h);
    const float s = std::sin(h);
    // Forward is (c, s) and right is (s, -c). At heading 0, forward plus right gives (1, -1),
    // which `unit_or_zero` shortens to about (0.71, -0.71), so a diagonal is no faster than a
    // straight line.
    sim::Vec2 movement{forward * c + side * s, forward * s - side * c};
    sim::Vec2 facing{c, s};
    if (scene.local_position && walk.walking) {
        const sim::Vec2 d{walk.point.x - scene.local_position->x,
                          walk.point.y - scene.local_position->y};
        const float dist = std::sqrt(d.x * d.x + d.y * d.y);
        // NOTE: a zero or non-finite distance cannot be normalised; the walk and the
        // movement then keep their values.
        if (dist > 0.0f && std::isfinite(dist)) {
            const sim::Vec2 way{d.x / dist, d.y / dist};
            // The facing is set inside the radius too, so the hero turns to the point after the
            // steps stop. `walking` stays true on arrival; in this function only `stop_walk`
            // clears it.
            walk.facing = way;
            if (dist > walk.radius) {
                movement = way;
            }
        }
    }
    if (walk.facing) {
        facing = *walk.facing;
    }
    // Looking at the water applies only while standing still, which includes opposite keys that
    // cancel out.
    if (movement.x == 0.0f && movement.y == 0.0f && scene.water_facing) {
        facing = *scene.water_facing;
    }
    intent.facing = facing;
    intent.movement = unit_or_zero(movement);
    return intent;
}

void write_movement(ResMut<online::PlayerIntent>& intent, const MoveIntent& move,
                    std::optional<std::uint16_t> target) {
    const online::PlayerIntent& now = intent.get();
    if (now.aim == move.facing && now.move == move.movement && now.jump == move.jump &&
        now.target == target) {
        return;
    }
    intent->aim = move.facing;
    intent->move = move.movement;
    intent->jump = move.jump;
    intent->target = target;
}

void move_from_keys(MoveKeyInput controls, NonSend<online::NetState> net, Res<Target> target,
                    OptRes<Orbit> orbit, MoveWater water, ResMut<AutoWalk> walk,
                    ResMut<online::PlayerIntent> intent) {
    if (controls.options && controls.options->autoplay) {
        return;
    }
    const KeyBindings& keys = controls.settings->keys;
    MoveScene scene;
    scene.keys.jump =
        binding_is_active(keys, inputs_of(*controls.input, *controls.wheel), BoundKind::Jump, 0);
    for (const auto& [binding, held] :
         {std::pair{&keys.forward, &scene.keys.forward}, std::pair{&keys.back, &scene.keys.back},
          std::pair{&keys.left, &scene.keys.left}, std::pair{&keys.right, &scene.keys.right}}) {
        // Directions ask only whether the key or button is down, while the jump above goes through
        // the action binding test.
        if (is_binding_held(*binding, *controls.input)) {
            *held = true;
        }
    }
    scene.is_menu_busy =
        controls.menu && (controls.menu->menu_busy() || controls.menu->capturing.has_value());
    if (orbit) {
        scene.heading = orbit->facing;
        scene.is_left_dragging = orbit->left_drag.has_value();
        scene.is_right_dragging = orbit->right_drag.has_value();
    }
    if (net->session) {
        if (const auto local = session::local_unit_state(*net->session, clock_now(*net))) {
            scene.local_position = local->first.position;
        }
    }
    scene.is_by_water = water.by_water && water.by_water->water.has_value();
    if (water.water_facing && water.water_facing->direction) {
        scene.water_facing =
            sim::Vec2{water.water_facing->direction->x, water.water_facing->direction->y};
    }
    // Stepping a copy lets `set_if_neq` leave the resource alone in frames where the walk did not
    // change.
    AutoWalk next = walk.get();
    const MoveIntent move = steer_movement(scene, next);
    walk.set_if_neq(next);
    write_movement(intent, move, target->unit);
}

}  // namespace vornhall::play
