#pragma once
// The 3D menu scene behind the sign-in screen: the main-menu model lit by a warm sun and a
// cool ambient light, seen through a camera that flies along the camera path animated in
// the model, and the lobby music started once the asset manifest has loaded. It exists only
// while the app is in `SignIn`, and every entry builds it anew.

#include <optional>
#include <string_view>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/app/app.hpp"
#include "engine/render/driver.hpp"
#include "engine/render/world_frame_interval.hpp"

#include "client/base/states.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/wc3/format/model.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::play::lobby_scene {

/// On entering `SignIn` `spawn_menu_scene`; while in it `follow_menu_camera` and
/// `start_lobby_music`, in no set and no order between them; in every state
/// `hold_backdrop_frames`.
struct ScenePlugin {
    void build(ecs::App& app) const;
};

/// The scene's model entity (marker).
struct MenuScene {
    bool operator==(const MenuScene&) const = default;
};
/// The scene's camera (marker).
struct LobbyCamera {
    bool operator==(const LobbyCamera&) const = default;
};
/// Stands for the lobby music not yet started (marker).
struct MusicToStart {
    bool operator==(const MusicToStart&) const = default;
};

/// Whether the menus' 3D backdrop is drawn at most 30 times a second: on a software renderer
/// (where every frame's pixels cost CPU time) in `SignIn` and `Lobby`. The interface over it
/// still changes at once.
[[nodiscard]] bool holds_backdrop_frames(AppState state, const render::RenderDriver* driver);

/// Keeps `render::WorldFrameInterval` present exactly while `holds_backdrop_frames`.
void hold_backdrop_frames(ecs::Res<ecs::State<AppState>> state,
                          ecs::OptRes<render::RenderDriver> driver,
                          ecs::OptRes<render::WorldFrameInterval> held, ecs::Commands cmds);

/// The menu model's asset path.
inline constexpr std::string_view menu_model_path =
    "war3.w3mod/ui/glues/mainmenu/mainmenu3d/mainmenu3d.mdx";

/// Where a model camera stands and looks in world space at one moment.
struct CameraPose {
    glm::vec3 position{0.0f};
    glm::vec3 target{0.0f};
    glm::vec3 up{0.0f, 1.0f, 0.0f};
    float roll = 0.0f;
    bool operator==(const CameraPose&) const = default;
};

/// The pose of `camera` of `model` for an instance playing `animation`, mapped by the model
/// space's world matrix `space`: tracks sampled at the sequence's start plus the whole
/// milliseconds played (at 0 for a sequence the model does not have), up the model's z axis
/// (+Y when that degenerates).
[[nodiscard]] CameraPose menu_camera_pose(const wc3::ModelAsset& model, const wc3::Camera& camera,
                                          const wc3::Wc3Animation& animation,
                                          const glm::mat4& space);

/// The rotation that looks along `pose`'s target with its up, turned by its roll about the
/// viewing axis.
[[nodiscard]] glm::quat menu_camera_rotation(const CameraPose& pose);

/// The vertical field of view for a model camera's `fov` in a window of `aspect`:
/// 2·atan(tan(fov/2)·0.9 / max(aspect, 4/3)).
[[nodiscard]] float menu_field_of_view(float fov, float aspect) noexcept;

}  // namespace vornhall::play::lobby_scene
