#pragma once
// The movement half of the player's intent: the movement keys, both mouse buttons held and
// the heading the orbit camera keeps become which way the hero walks and faces, and whether
// it jumps. The same step drives `AutoWalk`, the walk to a point that the town's NPCs start:
// the hero walks there and turns to the point on arrival until the player takes over.

#include <cstdint>
#include <optional>

#include "engine/ecs/ecs.hpp"

#include "client/play/shared/prelude.hpp"
#include "client/settings/key_bindings.hpp"
#include "sim/vec2.hpp"

namespace vornhall::input {
struct InputState;
}  // namespace vornhall::input

namespace vornhall::base {
struct LaunchOptions;
}  // namespace vornhall::base

namespace vornhall::online {
struct NetState;
struct PlayerIntent;
}  // namespace vornhall::online

namespace vornhall::toolkit {
namespace menu {
struct MenuState;
}  // namespace menu
}  // namespace vornhall::toolkit

namespace vornhall::settings {
struct Settings;
struct Wheel;
}  // namespace vornhall::settings

namespace vornhall::play {

namespace fishing {
struct ByTheWater;
struct FacingTheWater;
}  // namespace fishing

struct AutoWalk;
struct Orbit;
struct Target;

/// The movement keys held and the jump pressed in this frame.
struct MoveKeys {
    bool forward = false;
    bool back = false;
    bool left = false;
    bool right = false;
    bool jump = false;
};

/// What one frame's movement step reads.
struct MoveScene {
    MoveKeys keys;
    /// The game menu is open or a binding is being captured.
    bool is_menu_busy = false;
    /// The hero's heading the orbit camera keeps (radians); none until known.
    std::optional<float> heading;
    /// Both mouse buttons drag the camera.
    bool is_left_dragging = false;
    bool is_right_dragging = false;
    /// The local unit's ground position, when a session knows it.
    std::optional<sim::Vec2> local_position;
    /// The hero stands by the fishing water: the jump key belongs to fishing.
    bool is_by_water = false;
    /// The way to the fishing water while a line is out.
    std::optional<sim::Vec2> water_facing;
};

/// The movement half of `PlayerIntent` one frame asks for.
struct MoveIntent {
    /// Empty while the controls are blocked or no heading is known.
    std::optional<sim::Vec2> facing;
    /// Unit length or zero, in world axes (x east, y north).
    sim::Vec2 movement;
    bool jump = false;
    bool operator==(const MoveIntent&) const = default;
};

/// Whether the input bound by `binding` (its key or mouse button; modifiers aside) is held.
[[nodiscard]] bool is_binding_held(const Binding& binding, const input::InputState& input);

/// One frame of movement: cancels the auto-walk when the player takes over (a movement key,
/// a jump, a right drag or an open menu), steers and turns toward the walk's point, and
/// gives the facing, the unit movement and the jump.
[[nodiscard]] MoveIntent steer_movement(const MoveScene& scene, AutoWalk& walk);

/// The keys and their bindings, the launch options and the menu that may be holding them.
struct MoveKeyInput : ecs::ParamGroup {
    ecs::Res<input::InputState> input;
    ecs::Res<Wheel> wheel;
    ecs::Res<Settings> settings;
    ecs::OptRes<base::LaunchOptions> options;
    ecs::OptRes<toolkit::menu::MenuState> menu;
};

/// Whether the hero stands by the water and faces it.
struct MoveWater : ecs::ParamGroup {
    ecs::OptRes<fishing::ByTheWater> by_water;
    ecs::OptRes<fishing::FacingTheWater> water_facing;
};

/// `InputSystems::Movement`: writes the movement, facing, jump and target of `PlayerIntent`
/// from the keys, the camera and the auto-walk; changes nothing while the autoplay option
/// steers.
void move_from_keys(MoveKeyInput controls, ecs::NonSend<online::NetState> net,
                    ecs::Res<Target> target, ecs::OptRes<Orbit> orbit, MoveWater water,
                    ecs::ResMut<AutoWalk> walk, ecs::ResMut<online::PlayerIntent> intent);

/// Writes the movement half of `intent` (facing, movement, jump, target), marking a change
/// only when a field differs.
void write_movement(ecs::ResMut<online::PlayerIntent>& intent, const MoveIntent& move,
                    std::optional<std::uint16_t> target);

}  // namespace vornhall::play
