#pragma once
// The orbit camera's systems, in schedule order, and the small readings they share. Internal
// to the orbit camera; its tests call the systems through the plugin.

#include <optional>

#include <glm/vec3.hpp>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/input/input_state.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/ray_cast.hpp"
#include "engine/ui/picking.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/death/death.hpp"
#include "client/play/orbit/orbit.hpp"
#include "client/play/scenery/piece_context.hpp"
#include "client/play/shared/frame_subject.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/settings/settings.hpp"
#include "client/settings/settings_plugin.hpp"
#include "client/toolkit/menu_state.hpp"
#include "client/wc3/model/materials.hpp"
#include "client/wc3/sound/sound.hpp"
#include "session/session.hpp"

namespace vornhall::play::orbit {

// --- Input phase ---

/// After the local hero steps behind another unit with a spell, `facing` takes that unit's
/// facing (and `yaw` too while it has none); reads every new server event each frame.
void face_after_step_behind(ecs::MessageReader<online::ServerEvent> events,
                            ecs::NonSend<online::NetState> net, ecs::Res<Content> content,
                            ecs::ResMut<Orbit> orbit);

/// The pointer and keys, the interface under them and the menu that may be holding them.
struct OrbitKeys : ecs::ParamGroup {
    ecs::Res<Settings> settings;
    ecs::OptRes<toolkit::menu::MenuState> menu;
    ecs::OptRes<input::InputState> input;
    ecs::Res<Wheel> wheel;
    ecs::OptRes<ui::HoverMap> hover;
    ecs::Query<ecs::Entity, ecs::With<ui::Node>> nodes;
    ecs::OptRes<PressedFrame> pressed_frame;
};

/// The game's and the real clock.
struct OrbitClock : ecs::ParamGroup {
    ecs::Res<ecs::Time> time;
    ecs::Res<ecs::RealTime> real;
};

/// Mouse drags turn and tilt the camera, the zoom keys change its distance, walking swings
/// it behind the hero; tells clicks from drags and hides and locks the cursor while a drag
/// has moved 4 pixels.
void steer_orbit(OrbitKeys held, ecs::NonSend<online::NetState> net,
                 ecs::Res<Spectating> spectating, OrbitClock clock, ecs::ResMut<Orbit> orbit,
                 ecs::OptResMut<platform::PrimaryWindow> window);

// --- Present phase ---

/// The game's and the real clock.
struct CameraClock : ecs::ParamGroup {
    ecs::Res<ecs::Time> time;
    ecs::Res<ecs::RealTime> real;
};

/// What the camera is placed against: the map, the loading fade, the render stores, the
/// blockers and the window.
struct CameraWorld : ecs::ParamGroup {
    ecs::Res<MatchMap> map;
    ecs::Res<Content> content;
    ecs::OptRes<wc3::LoadingFade> fade;
    ecs::OptRes<render::RenderWorld> stores;
    render::RayCastTargets<Blocker> blockers;
    ecs::OptRes<platform::PrimaryWindow> window;
};

/// Places every world camera behind its subject, out of walls and blockers, with the fly-over
/// and the field of view (in `CameraPlaced`).
void place_camera(
    ecs::NonSend<online::NetState> net, ecs::Res<Spectating> spectating,
    ecs::Res<Directed> directed, ecs::Res<Settings> settings, CameraClock clock, CameraWorld ground,
    ecs::ResMut<Orbit> orbit,
    ecs::Query<transform::Transform&, render::Camera&, ecs::With<WorldCamera>> cameras);

/// After the camera is placed: marks every newly added mesh below a `scenery::BlocksCamera` root
/// `Blocker` and gives its mesh bounds when it has none; particle and ribbon meshes are never
/// blockers.
void mark_camera_blockers(ecs::Query<ecs::Entity, const render::Mesh3d&, ecs::Added<render::Mesh3d>,
                                     ecs::Without<wc3::EffectMesh>>
                              meshes,
                          ecs::Query<ecs::Entity, ecs::With<scenery::BlocksCamera>> roots,
                          ecs::Query<const ecs::Parent&> parents,
                          ecs::OptResMut<render::RenderWorld> stores, ecs::Commands cmds);

// --- On leaving the world ---

/// Puts `Orbit` back to its default.
void reset_orbit(ecs::Commands cmds);

/// Shows and frees the cursor on every window.
void release_cursor(ecs::OptResMut<platform::PrimaryWindow> window);

// --- Follow ---

/// What the follow step gives the placement.
struct Followed {
    /// The point followed (x east, y north, height).
    glm::vec3 focus{0.0f};
    /// The shown yaw and pitch.
    float yaw = 0.0f;
    float pitch = 0.0f;
};

/// The follow step: takes the directed angles, picks the subject and its point, swings the
/// yaw behind a directed unit, smooths the shown angles, lifts the stands walker, glides to a
/// new subject and keeps the focus. None when the camera is not placed in this frame (no
/// subject point or no yaw yet).
[[nodiscard]] std::optional<Followed> follow_subject(Orbit& orbit, const Directed& directed,
                                                     const Spectating& spectating,
                                                     const session::GameSession& session,
                                                     net::Clock::time_point now, float dt);

/// With `follow`, the unit's facing where the scene draws it (the own unit as predicted, any
/// other at the render tick); without, the local unit's shown facing. None when unknown or of
/// squared length at most 1e-4.
[[nodiscard]] std::optional<sim::Vec2> subject_facing(const session::GameSession& session,
                                                      bool follow, std::uint16_t unit,
                                                      net::Clock::time_point now);

/// With a direction, eases `yaw` toward it (rate 3), stores it in `orbit.yaw` and returns it;
/// without one returns `yaw`.
float ease_yaw_toward(Orbit& orbit, float yaw, std::optional<sim::Vec2> direction, float dt);

// --- Shared readings ---

/// The frame's time step: the real-time one while a replay holds the program's clock, else
/// the game clock's.
[[nodiscard]] float frame_seconds(const ecs::Time& time, const ecs::RealTime& real,
                                  const online::NetState& net);

/// Hides and locks the cursor when `wanted` (shows and frees it when not), only when that
/// differs from `orbit.grabbed`.
void grab_cursor(platform::PrimaryWindow* window, Orbit& orbit, bool wanted);

/// The arena point (x, y, height) at the renderer's axes, and back.
[[nodiscard]] glm::vec3 to_render(glm::vec3 arena) noexcept;

}  // namespace vornhall::play::orbit
