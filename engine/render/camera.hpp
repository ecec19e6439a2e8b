#pragma once
// Cameras: projections, targets, viewports, render layers, clear colour, fog, and the
// conversions between world space and viewport pixels.

#include <cstdint>
#include <optional>
#include <variant>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/asset_store.hpp"
#include "engine/render/image.hpp"
#include "engine/render/light.hpp"
#include "engine/render/render_layers.hpp"
#include "engine/render/post_process.hpp"

namespace vornhall::render {

/// Perspective projection; the aspect ratio comes from the viewport.
struct PerspectiveProjection {
    /// Vertical field of view in radians (default π/4).
    float fov_y = 0.785398163f;
    /// Default 0.1.
    float near = 0.1f;
    /// Default 1000.
    float far = 1000.0f;
};

/// Orthographic projection of a fixed vertical extent; width follows the aspect ratio.
struct OrthographicProjection {
    /// World units from the bottom to the top of the viewport (default 10).
    float height = 10.0f;
    /// Default -1000 (things behind the camera plane still show).
    float near = -1000.0f;
    /// Default 1000.
    float far = 1000.0f;
};

using Projection = std::variant<PerspectiveProjection, OrthographicProjection>;

/// The window's surface.
struct WindowTarget {};

/// Where a camera draws: the window, or an image made with `make_render_target_image`.
using RenderTarget = std::variant<WindowTarget, Handle<Image>>;

/// A sub-rectangle of the target in physical pixels from the top left.
struct Viewport {
    glm::ivec2 position{0};
    glm::ivec2 size{0};
};

/// What a camera does with the target before drawing.
enum class ClearKind : std::uint8_t {
    /// Clear to `RenderSettings::clear_color`.
    Default,
    /// Clear to `Camera::clear_color`.
    Custom,
    /// Keep what earlier cameras drew (depth is still cleared).
    None,
};

/// What a camera draws.
enum class CameraKind : std::uint8_t {
    /// Meshes, lights, gizmos.
    Camera3d,
    /// Nothing of the 3D world: the UI draws into its target.
    Ui2d,
};

/// Display transform applied at the end of shading.
enum class Tonemapping : std::uint8_t {
    None,
    AcesFitted,
    /// A filmic curve: log encoding of about 16.5 stops around 18 % grey and an S-shaped
    /// contrast curve that puts mid-grey at half the display range.
    Filmic,
};

/// One camera.
struct Camera {
    CameraKind kind = CameraKind::Camera3d;
    Projection projection = PerspectiveProjection{};
    /// Camera to world; the camera looks along its −Z with +Y up (see `look_at`).
    glm::mat4 transform{1.0f};
    /// Inactive cameras draw nothing (default true).
    bool is_active = true;
    /// Lower orders draw first (default 0).
    int order = 0;
    ClearKind clear = ClearKind::Default;
    /// Linear colour used with `ClearKind::Custom`.
    glm::vec4 clear_color{0.0f, 0.0f, 0.0f, 1.0f};
    /// Part of the target to draw into (default the whole target).
    std::optional<Viewport> viewport{};
    RenderTarget target = WindowTarget{};
    RenderLayers layers{};
    /// Distance fog seen through this camera (default none).
    std::optional<DistanceFog> fog{};
    /// Exposure as EV100 (default 9.7, a bright overcast day).
    float exposure_ev100 = 9.7f;
    /// Default AcesFitted.
    Tonemapping tonemapping = Tonemapping::AcesFitted;
    /// Post-processing (see `post_process.hpp`); any of these, or more than one sample,
    /// draws the camera through its high-dynamic-range buffer.
    std::optional<Bloom> bloom{};
    std::optional<Vignette> vignette{};
    std::optional<ColorGrading> color_grading{};
    std::optional<Fxaa> fxaa{};
    std::optional<Smaa> smaa{};
    /// Scene samples per pixel: 1, or 4 for any count above 1 (default 1).
    std::uint32_t msaa_samples = 1;
    /// Fraction of the viewport's size the 3D world is drawn at (`ResolutionScale`; default 1).
    /// Below 1 the camera draws through the post-processing chain.
    float resolution_scale = 1.0f;
};

/// The size a camera's 3D world is drawn at for a viewport of `viewport_size`: its
/// `resolution_scale` (clamped to 0.25..1, a value that is not a number counting as 1) of each
/// side, rounded, at least one pixel.
[[nodiscard]] glm::ivec2 scaled_view_size(const Camera& camera, glm::ivec2 viewport_size);

/// Whether the camera draws through the post-processing chain.
[[nodiscard]] bool uses_post_processing(const Camera& camera);

/// A ray from `origin` along unit `direction`.
struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, -1.0f};
};

/// Camera-to-world transform of a camera at `eye` looking at `target` with `up` roughly up.
[[nodiscard]] glm::mat4 look_at(glm::vec3 eye, glm::vec3 target, glm::vec3 up = {0, 1, 0});

/// The projection matrix for an aspect ratio (width / height).
[[nodiscard]] glm::mat4 projection_matrix(const Projection& projection, float aspect);

/// The area a camera draws into, for a target of `target_size` pixels.
[[nodiscard]] Viewport effective_viewport(const Camera& camera, glm::ivec2 target_size);

/// Multiplier from physical light units to shading values for `exposure_ev100`.
[[nodiscard]] float exposure_from_ev100(float ev100);

/// Where a world point shows, in viewport pixels from the viewport's top left;
/// none when it is behind the camera or outside the depth range.
[[nodiscard]] std::optional<glm::vec2> world_to_viewport(const Camera& camera,
                                                         glm::ivec2 target_size,
                                                         glm::vec3 world_position);

/// As above for a camera placed by `camera_to_world` instead of `camera.transform` (an
/// entity's `GlobalTransform`).
[[nodiscard]] std::optional<glm::vec2> world_to_viewport(const Camera& camera,
                                                         const glm::mat4& camera_to_world,
                                                         glm::ivec2 target_size,
                                                         glm::vec3 world_position);

/// The world ray through a viewport pixel; none when the viewport is empty.
[[nodiscard]] std::optional<Ray> viewport_to_world(const Camera& camera, glm::ivec2 target_size,
                                                   glm::vec2 viewport_position);

/// As above for a camera placed by `camera_to_world` instead of `camera.transform`.
[[nodiscard]] std::optional<Ray> viewport_to_world(const Camera& camera,
                                                   const glm::mat4& camera_to_world,
                                                   glm::ivec2 target_size,
                                                   glm::vec2 viewport_position);

}  // namespace vornhall::render
