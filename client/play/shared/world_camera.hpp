#pragma once
// The one 3D camera of the town and the match, marked `WorldCamera`: spawned on every entry
// into `InWorld` and despawned when it ends. `apply_camera_options` keeps the post-processing
// of every 3D camera (the world camera and any other alive) in line with the graphics
// settings: vignette, multisampling, FXAA, SMAA, bloom and the rendering resolution. Moving and
// turning the camera belong to other features, which find it by its marker.

#include "engine/app/app.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/post_process.hpp"
#include "engine/transform/transform.hpp"

#include "client/play/shared/prelude.hpp"
#include "client/settings/settings.hpp"

namespace vornhall::play {

/// Marks the world camera (component, no data).
struct WorldCamera {
    bool operator==(const WorldCamera&) const = default;
};

/// The world camera's bloom, used at spawn and whenever bloom is switched on.
[[nodiscard]] render::Bloom world_bloom();

/// The vignette a camera gets while the setting is on.
[[nodiscard]] render::Vignette world_vignette();

/// The world camera's start placement: 20 m from the origin at 56° above the plane, on its
/// south side, looking at the origin with +y up.
[[nodiscard]] transform::Transform world_camera_start();

/// The fraction of the window's size the 3D world is drawn at for the Resolution setting
/// (percent, clamped to 50..100; 1 when it is not set).
[[nodiscard]] render::ResolutionScale world_resolution(const Graphics& graphics) noexcept;

/// On entering `InWorld`: spawns the world camera (perspective, 70° high, near 0.1, far 1000,
/// filmic tonemapping, bloom, 4 samples when the setting asks for multisampling, else 1, and
/// the Resolution setting's scale).
void spawn_world_camera(ecs::Res<Settings> settings, ecs::Commands cmds);

/// `PlaySet::Present`: adds, replaces or removes the vignette, sample count, FXAA, SMAA, bloom
/// and resolution scale of every 3D camera to match the settings; a camera already in line
/// gets no command.
void apply_camera_options(
    ecs::Res<Settings> settings,
    ecs::Query<ecs::Entity, const render::Camera&, ecs::Has<render::Vignette>,
               const render::Msaa*, ecs::Has<render::Fxaa>, ecs::Has<render::Smaa>,
               ecs::Has<render::Bloom>, const render::ResolutionScale*>
        cameras,
    ecs::Commands cmds);

}  // namespace vornhall::play
