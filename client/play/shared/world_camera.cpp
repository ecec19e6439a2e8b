#include "client/play/shared/world_camera.hpp"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include "client/base/states.hpp"

namespace vornhall::play {

using namespace ecs;

namespace {

/// The sample count that the settings ask for.
std::uint32_t wanted_samples(const Graphics& graphics) noexcept;

}  // namespace

render::Bloom world_bloom() {
    render::Bloom bloom;
    bloom.intensity = 0.15f;
    bloom.low_frequency_boost = 0.7f;
    bloom.low_frequency_boost_curvature = 0.95f;
    bloom.high_pass_frequency = 1.0f;
    bloom.prefilter_threshold = 1.0f;
    bloom.prefilter_threshold_softness = 0.4f;
    bloom.composite_mode = render::BloomCompositeMode::Additive;
    // NOTE: the largest level is 128 rows at full size, some a sixth of a 720-row window's,
    // and the smallest still 4 rows, so the glow reaches as far: it is a soft blur that no eye
    // follows to the pixel, and its largest level is most of what bloom costs (one of 256 rows
    // and its two more passes cost two fifths more on the software renderer).
    bloom.max_mip_dimension = 128;
    bloom.scale = glm::vec2(1.0f, 1.0f);
    return bloom;
}

render::Vignette world_vignette() {
    render::Vignette vignette;
    vignette.intensity = 0.3f;
    vignette.radius = 0.9f;
    vignette.smoothness = 4.0f;
    vignette.roundness = 1.0f;
    vignette.center = glm::vec2(0.5f, 0.5f);
    vignette.edge_compensation = 1.0f;
    vignette.color = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    return vignette;
}

transform::Transform world_camera_start() {
    transform::Transform at = transform::Transform::from_xyz(0.0f, 16.580751f, 11.183858f);
    at.rotation = glm::quat_cast(glm::mat3(render::look_at(at.translation, glm::vec3(0.0f))));
    return at;
}

render::ResolutionScale world_resolution(const Graphics& graphics) noexcept {
    const int percent = std::clamp(static_cast<int>(graphics.resolution), 50, 100);
    return render::ResolutionScale{static_cast<float>(percent) / 100.0f};
}

void spawn_world_camera(Res<Settings> settings, Commands cmds) {
    render::Camera camera;
    camera.projection = render::PerspectiveProjection{1.2217305f, 0.1f, 1000.0f};
    camera.tonemapping = render::Tonemapping::Filmic;
    cmds.spawn(WorldCamera{}, Name{"world camera"}, DespawnOnExit<InWorld>{InWorld{}}, camera,
               world_bloom(), render::Msaa{wanted_samples(settings->graphics)},
               world_resolution(settings->graphics), world_camera_start());
}

void apply_camera_options(
    Res<Settings> settings,
    Query<Entity, const render::Camera&, Has<render::Vignette>, const render::Msaa*,
          Has<render::Fxaa>, Has<render::Smaa>, Has<render::Bloom>,
          const render::ResolutionScale*>
        cameras,
    Commands cmds) {
    const Graphics& graphics = settings->graphics;
    const std::uint32_t samples = wanted_samples(graphics);
    const bool wants_fxaa = graphics.antialiasing == Antialiasing::Fxaa;
    const bool wants_smaa = graphics.antialiasing == Antialiasing::Smaa;
    const render::ResolutionScale resolution = world_resolution(graphics);
    for (auto [entity, camera, has_vignette, msaa, has_fxaa, has_smaa, has_bloom, scale] :
         cameras) {
        if (camera.kind != render::CameraKind::Camera3d) {
            continue;
        }
        EntityCommands on = cmds.entity(entity);
        if (graphics.vignette && !has_vignette) {
            on.insert(world_vignette());
        } else if (!graphics.vignette && has_vignette) {
            on.remove<render::Vignette>();
        }
        if (msaa == nullptr || msaa->samples != samples) {
            on.insert(render::Msaa{samples});
        }
        if (wants_fxaa && !has_fxaa) {
            on.insert(render::Fxaa{});
        } else if (!wants_fxaa && has_fxaa) {
            on.remove<render::Fxaa>();
        }
        if (wants_smaa && !has_smaa) {
            on.insert(render::Smaa{});
        } else if (!wants_smaa && has_smaa) {
            on.remove<render::Smaa>();
        }
        if (graphics.bloom && !has_bloom) {
            on.insert(world_bloom());
        } else if (!graphics.bloom && has_bloom) {
            on.remove<render::Bloom>();
        }
        // NOTE: a camera drawing into an image (a video's frames) draws at the image's size:
        // the player chose that size, and nothing has to keep up with the screen there.
        const render::ResolutionScale wanted =
            std::holds_alternative<render::WindowTarget>(camera.target) ? resolution
                                                                        : render::ResolutionScale{};
        if (scale == nullptr || *scale != wanted) {
            on.insert(wanted);
        }
    }
}

namespace {

std::uint32_t wanted_samples(const Graphics& graphics) noexcept {
    return graphics.antialiasing == Antialiasing::Msaa ? 4u : 1u;
}

}  // namespace

}  // namespace vornhall::play
