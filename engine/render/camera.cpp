/*
 * Turns a camera's settings into matrices, viewport rectangles, pixel positions and rays. Both
 * pixel conversions start from `effective_viewport`, take the aspect ratio from the cut size and
 * combine `projection_matrix` with the inverse of the camera-to-world matrix, so a point and the
 * ray through its pixel agree. The overloads without a matrix pass `camera.transform` on. No state
 * is kept between calls, and an empty viewport gives an empty optional.
 */
#include "engine/render/camera.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace vornhall::render {

glm::mat4 look_at(glm::vec3 eye, glm::vec3 target, glm::vec3 up) {
    // `glm::lookAt` builds world to camera, so it is inverted to get the camera-to-world form that
    // `Camera::transform` holds. `eye` must differ from `target` and `up` must not be parallel to
    // the view direction, or the normalised axes break down.
    return glm::inverse(glm::lookAt(eye, target, up));
}

glm::mat4 projection_matrix(const Projection& projection, float aspect) {
    if (const auto* perspective = std::get_if<PerspectiveProjection>(&projection)) {
        return glm::perspective(perspective->fov_y, aspect, perspective->near, perspective->far);
    }
    const auto& ortho = std::get<OrthographicProjection>(projection);
    const float half_h = ortho.height * 0.5f;
    // A height of 10 at aspect 1.6 gives half extents of 5 and 8.
    const float half_w = half_h * aspect;
    return glm::ortho(-half_w, half_w, -half_h, half_h, ortho.near, ortho.far);
}

Viewport effective_viewport(const Camera& camera, glm::ivec2 target_size) {
    if (!camera.viewport) {
        return Viewport{glm::ivec2(0), target_size};
    }
    // NOTE: a viewport reaching past the target is cut to it rather than drawing outside.
    Viewport viewport = *camera.viewport;
    // The position is clamped first because the room left for the size depends on it: x 700 with
    // width 200 on an 800 pixel target leaves a width of 100.
    viewport.position = glm::clamp(viewport.position, glm::ivec2(0), target_size);
    viewport.size = glm::clamp(viewport.size, glm::ivec2(0), target_size - viewport.position);
    return viewport;
}

// Each step of 1 in EV100 halves the result: 0 gives about 0.83 and 1 about 0.42.
float exposure_from_ev100(float ev100) { return 1.0f / (1.2f * std::exp2(ev100)); }

std::optional<glm::vec2> world_to_viewport(const Camera& camera, glm::ivec2 target_size,
                                           glm::vec3 world_position) {
    return world_to_viewport(camera, camera.transform, target_size, world_position);
}

std::optional<glm::vec2> world_to_viewport(const Camera& camera, const glm::mat4& camera_to_world,
                                           glm::ivec2 target_size, glm::vec3 world_position) {
    const Viewport viewport = effective_viewport(camera, target_size);
    if (viewport.size.x <= 0 || viewport.size.y <= 0) {
        return std::nullopt;
    }
    const float aspect = static_cast<float>(viewport.size.x) / static_cast<float>(viewport.size.y);
    const glm::mat4 view_projection =
        projection_matrix(camera.projection, aspect) * glm::inverse(camera_to_world);
    const glm::vec4 clip = view_projection * glm::vec4(world_position, 1.0f);
    // In perspective, w is the distance in front of the camera, and dividing by a negative one
    // would mirror points from behind onto the view. An orthographic w is 1, so there only the
    // depth test below rejects.
    if (clip.w <= 0.0f) {
        return std::nullopt;
    }
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    // Only depth is tested, so a point off to the side still returns a position, outside the
    // viewport's bounds.
    if (ndc.z < -1.0f || ndc.z > 1.0f) {
        return std::nullopt;
    }
    // Y is flipped because it points up in normalised coordinates and down in pixels: 1 maps to 0,
    // -1 to the full height.
    return glm::vec2((ndc.x * 0.5f + 0.5f) * static_cast<float>(viewport.size.x),
                     (0.5f - ndc.y * 0.5f) * static_cast<float>(viewport.size.y));
}

std::optional<Ray> viewport_to_world(const Camera& camera, glm::ivec2 target_size,
                                     glm::vec2 viewport_position) {
    return viewport_to_world(camera, camera.transform, target_size, viewport_position);
}

std::optional<Ray> viewport_to_world(const Camera& camera, const glm::mat4& camera_to_world,
                                     glm::ivec2 target_size, glm::vec2 viewport_position) {
    const Viewport viewport = effective_viewport(camera, target_size);
    if (viewport.size.x <= 0 || viewport.size.y <= 0) {
        return std::nullopt;
    }
    const float aspect = static_cast<float>(viewport.size.x) / static_cast<float>(viewport.size.y);
    const glm::mat4 inverse_view_projection =
        glm::inverse(projection_matrix(camera.projection, aspect) * glm::inverse(camera_to_world));
    const glm::vec2 ndc(viewport_position.x / static_cast<float>(viewport.size.x) * 2.0f - 1.0f,
                        1.0f - viewport_position.y / static_cast<float>(viewport.size.y) * 2.0f);
    // The pixel is unprojected at both ends of the depth range. This serves both projection kinds,
    // since orthographic rays share a direction but not an origin.
    const glm::vec4 near = inverse_view_projection * glm::vec4(ndc, -1.0f, 1.0f);
    const glm::vec4 far = inverse_view_projection * glm::vec4(ndc, 1.0f, 1.0f);
    const glm::vec3 near_point = glm::vec3(near) / near.w;
    const glm::vec3 far_point = glm::vec3(far) / far.w;
    // The ray starts on the near plane, not at the camera's position.
    return Ray{near_point, glm::normalize(far_point - near_point)};
}

bool uses_post_processing(const Camera& camera) {
    return camera.kind == CameraKind::Camera3d &&
           (camera.bloom || camera.vignette || camera.color_grading || camera.fxaa ||
            camera.smaa || camera.msaa_samples > 1 || camera.resolution_scale < 1.0f);
}

glm::ivec2 scaled_view_size(const Camera& camera, glm::ivec2 viewport_size) {
    // NOTE: `std::clamp` would keep a NaN; `!(x < 1)` takes it as full size.
    const float scale =
        !(camera.resolution_scale < 1.0f) ? 1.0f : std::max(camera.resolution_scale, 0.25f);
    if (scale == 1.0f) {
        return viewport_size;
    }
    // The floor of one pixel matters for thin viewports: a side of 1 at scale 0.25 would round to
    // 0.
    return glm::max(glm::ivec2(1), glm::ivec2(glm::round(glm::vec2(viewport_size) * scale)));
}

}  // namespace vornhall::render
