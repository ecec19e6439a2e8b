/*
 * Builds the 3D backdrop of the sign-in screen and flies its camera along the path stored in the
 * menu model. Entering `SignIn` spawns the model, camera, sun and a music marker. Each update then
 * samples the model's first camera at the animation's present time, maps that pose into world
 * space and writes it to the lobby camera, while the marker waits for the manifest and is traded
 * for one looping music cue. A separate system limits how often the backdrop is drawn on software
 * renderers.
 */
#include "client/play/lobby/menu_scene.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/asset/assets.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/node.hpp"

#include "client/base/states.hpp"
#include "client/wc3/animation/sample.hpp"
#include "client/wc3/format/assets_plugin.hpp"
#include "client/wc3/sound/sound.hpp"
#include "client/wc3/sound/sound_names.hpp"
#include "content/sounds/resolved_sounds.hpp"

namespace vornhall::play::lobby_scene {

using namespace vornhall::ecs;

namespace {

void spawn_menu_scene(Commands cmds);
void follow_menu_camera(
    OptRes<asset::Assets<wc3::ModelAsset>> models, OptRes<ui::UiSurface> surface,
    Query<const wc3::ModelInstance&, const wc3::Wc3Animation&, With<MenuScene>> scenes,
    Query<const transform::GlobalTransform&> spaces,
    Query<transform::Transform&, render::Camera&, With<LobbyCamera>> cameras);
void start_lobby_music(Query<Entity, With<MusicToStart>> markers,
                       OptRes<content::sounds::ResolvedSounds> sounds,
                       OptRes<wc3::ManifestHandle> manifest,
                       OptRes<asset::Assets<wc3::ManifestAsset>> manifests,
                       MessageWriter<wc3::SoundCue> cues, Commands cmds);

/// The camera's field of view at spawn, radians.
constexpr float spawn_field_of_view = 0.54f;

/// Whole milliseconds of `value`: 0 for negatives and NaN, saturating at `most`.
template <class T>
T whole_ms(double value, T most) noexcept;
/// A transform at `eye` looking at `target` with +Y up.
transform::Transform looking_at(glm::vec3 eye, glm::vec3 target);
glm::vec3 to_glm(const wc3::Vec3& v) noexcept { return {v[0], v[1], v[2]}; }

}  // namespace

void ScenePlugin::build(App& app) const {
    // `hold_backdrop_frames` has no run condition because it must also run after the menus are
    // left, to take away the resource it inserted there.
    app.add_message<wc3::SoundCue>()
        .add_systems(OnEnter{AppState::SignIn}, spawn_menu_scene)
        .add_systems(Update, systems(follow_menu_camera, start_lobby_music)
                                 .run_if(in_state(AppState::SignIn)))
        .add_systems(Update, hold_backdrop_frames);
}

// Without a render driver the answer is no, so nothing is held back until the renderer is known.
bool holds_backdrop_frames(AppState state, const render::RenderDriver* driver) {
    return driver != nullptr && render::is_software_renderer(driver->renderer) &&
           (state == AppState::SignIn || state == AppState::Lobby);
}

void hold_backdrop_frames(Res<State<AppState>> state, OptRes<render::RenderDriver> driver,
                          OptRes<render::WorldFrameInterval> held, Commands cmds) {
    const bool wanted = holds_backdrop_frames(state->get(), driver ? &driver.get() : nullptr);
    // Testing `held` as well makes this act on a change of the answer and leaves the resource
    // alone while the answer stays the same.
    if (wanted && !held) {
        cmds.insert_resource(render::WorldFrameInterval{});
    } else if (!wanted && held) {
        cmds.remove_resource<render::WorldFrameInterval>();
    }
}

CameraPose menu_camera_pose(const wc3::ModelAsset& model, const wc3::Camera& camera,
                            const wc3::Wc3Animation& animation, const glm::mat4& space) {
    wc3::SampleTime now;
    now.global_sequences = model.global_sequences;
    // Global sequences run on the animation's own clock, apart from the time played in the current
    // sequence.
    now.global_time = whole_ms(animation.clock, std::numeric_limits<std::uint64_t>::max());
    if (animation.sequence < model.sequences.size()) {
        now.start = model.sequences[animation.sequence].start;
        now.end = model.sequences[animation.sequence].end;
    }
    const std::uint64_t played = whole_ms(static_cast<double>(animation.time),
                                          std::uint64_t{std::numeric_limits<std::uint32_t>::max()});
    // `played` is capped at 32 bits but added in 64, so the sum can't wrap before it is limited to
    // the sequence's end. With start 1000, end 5000 and 4500 ms played, 5500 becomes 5000 and the
    // camera rests on the last moment.
    now.time = static_cast<std::uint32_t>(std::min<std::uint64_t>(now.end, now.start + played));

    // A position or target track holds offsets that are added to the camera's fixed point. The
    // roll below differs: its sampled value replaces the fixed one.
    glm::vec3 position = to_glm(camera.position);
    if (camera.position_track) {
        position += to_glm(wc3::sample_vec3_track(*camera.position_track, now, wc3::Vec3{}));
    }
    glm::vec3 target = to_glm(camera.target);
    if (camera.target_track) {
        target += to_glm(wc3::sample_vec3_track(*camera.target_track, now, wc3::Vec3{}));
    }
    const float roll = camera.roll.track
                           ? wc3::sample_scalar_track(*camera.roll.track, now, camera.roll.value)
                           : camera.roll.value;
    CameraPose pose;
    pose.position = glm::vec3(space * glm::vec4(position, 1.0f));
    pose.target = glm::vec3(space * glm::vec4(target, 1.0f));
    // The third column is where the model's z axis ends up in the world, without the translation.
    // A scaled space makes it longer or shorter than 1, hence the division; `isnormal` turns away
    // zero, infinite and NaN lengths, which would spoil the rotation.
    const glm::vec3 up(space[2]);
    const float length = glm::length(up);
    pose.up = std::isnormal(length) ? up / length : glm::vec3(0.0f, 1.0f, 0.0f);
    pose.roll = roll;
    return pose;
}

glm::quat menu_camera_rotation(const CameraPose& pose) {
    // The roll is multiplied on the right, so it turns the camera about its own z axis after it
    // has been aimed. On the left it would turn about the world's z axis.
    const glm::mat4 placed = render::look_at(pose.position, pose.target, pose.up);
    return glm::quat_cast(glm::mat3(placed)) *
           glm::angleAxis(pose.roll, glm::vec3(0.0f, 0.0f, 1.0f));
}

float menu_field_of_view(float fov, float aspect) noexcept {
    // From 4:3 upwards the horizontal view stays the same and a wider window loses height: a `fov`
    // of 1.571 gives about 1.187 at 4:3 and 0.937 at 16:9. Narrower windows keep the 4:3 height
    // and lose width instead.
    return 2.0f * std::atan(std::tan(fov * 0.5f) * 0.9f / std::max(aspect, 4.0f / 3.0f));
}

namespace {

/// Spawns the model, the camera, the sun and the music marker, and sets the ambient light.
void spawn_menu_scene(Commands cmds) {
    // Each entity spawned here carries this tag, so leaving `SignIn` clears the scene and a new
    // entry can't double it. The ambient light is a resource, which the tag doesn't cover; it is
    // inserted anew on each entry.
    const auto leaves = DespawnOnExit<AppState>{AppState::SignIn};
    wc3::Wc3Model model;
    model.path = std::string(menu_model_path);
    cmds.spawn(Name{"lobby scene"}, MenuScene{}, std::move(model),
               wc3::TeamColor{render::srgb_color(0.1f, 0.35f, 0.95f, 1.0f)}, wc3::Wc3Animation{},
               transform::Transform{}, leaves);

    // This pose and lens serve until the model has loaded; from then on `follow_menu_camera`
    // replaces the transform, the field of view and the far plane, and keeps the near plane set
    // here.
    render::Camera camera;
    camera.clear = render::ClearKind::Custom;
    camera.clear_color = render::srgb_color(0.05f, 0.06f, 0.08f, 1.0f);
    camera.projection = render::PerspectiveProjection{spawn_field_of_view, 0.1f, 1000.0f};
    cmds.spawn(Name{"lobby camera"}, LobbyCamera{}, camera,
               looking_at({0.0f, 2.0f, 10.0f}, {0.0f, 0.0f, 0.0f}), leaves);

    render::DirectionalLight sun;
    sun.color = glm::vec3(render::srgb_color(1.0f, 0.95f, 0.85f, 1.0f));
    sun.illuminance = 9000.0f;
    sun.shadows_enabled = false;
    sun.shadow_depth_bias = 0.02f;
    sun.shadow_normal_bias = 1.8f;
    cmds.spawn(Name{"lobby sun"}, sun, looking_at({-4.0f, 8.0f, 6.0f}, {0.0f, 0.0f, 0.0f}),
               leaves);
    cmds.spawn(Name{"lobby music"}, MusicToStart{}, leaves);

    render::AmbientLight ambient;
    ambient.color = glm::vec3(render::srgb_color(0.75f, 0.8f, 0.95f, 1.0f));
    ambient.brightness = 700.0f;
    ambient.lights_lightmapped = true;
    cmds.insert_resource(ambient);
}

/// Puts the lobby camera where the menu model's first camera is now; it stays put until the
/// model has loaded and for a model without cameras.
void follow_menu_camera(
    OptRes<asset::Assets<wc3::ModelAsset>> models, OptRes<ui::UiSurface> surface,
    Query<const wc3::ModelInstance&, const wc3::Wc3Animation&, With<MenuScene>> scenes,
    Query<const transform::GlobalTransform&> spaces,
    Query<transform::Transform&, render::Camera&, With<LobbyCamera>> cameras) {
    if (!models) {
        return;
    }
    auto scene = scenes.begin();
    if (scene == scenes.end()) {
        return;
    }
    const auto [instance, animation] = *scene;
    const wc3::ModelAsset* model = models->get(instance.model);
    if (model == nullptr || model->cameras.empty()) {
        return;
    }
    // Falls back to the identity while the model space has no world transform, so the pose is then
    // taken in the model's own coordinates.
    Maybe<const transform::GlobalTransform&> space = spaces.get(instance.model_space);
    const glm::mat4 m = space ? space->matrix : glm::mat4(1.0f);
    const wc3::Camera& source = model->cameras.front();
    const CameraPose pose = menu_camera_pose(*model, source, animation, m);
    auto camera = cameras.begin();
    if (camera == cameras.end()) {
        return;
    }
    auto [placed, lens] = *camera;
    transform::Transform next;
    next.translation = pose.position;
    next.rotation = menu_camera_rotation(pose);
    *placed = next;
    if (auto* perspective = std::get_if<render::PerspectiveProjection>(&lens.get().projection)) {
        const glm::vec2 size = surface ? surface->size : glm::vec2(4.0f, 3.0f);
        // Without a surface, or with one of zero height, the window counts as 4:3, which avoids a
        // division by zero.
        const float aspect = size.y > 0.0f ? size.x / size.y : 4.0f / 3.0f;
        render::PerspectiveProjection wanted = *perspective;
        wanted.fov_y = menu_field_of_view(source.field_of_view, aspect);
        // The far clip is a distance in model units, so it is scaled by the length of the space's
        // x axis: 5000 at a scale of 0.01 becomes 50.
        wanted.far = source.far_clip * glm::length(glm::vec3(m[0]));
        if (wanted.fov_y != perspective->fov_y || wanted.far != perspective->far) {
            lens->projection = wanted;
        }
    }
}

/// Starts the lobby music once per stay in `SignIn`, as soon as the manifest has loaded.
void start_lobby_music(Query<Entity, With<MusicToStart>> markers,
                       OptRes<content::sounds::ResolvedSounds> sounds,
                       OptRes<wc3::ManifestHandle> manifest,
                       OptRes<asset::Assets<wc3::ManifestAsset>> manifests,
                       MessageWriter<wc3::SoundCue> cues, Commands cmds) {
    if (markers.count() != 1 || !manifest || !manifests ||
        manifests->get(manifest->handle) == nullptr) {
        return;
    }
    // The marker goes before the sound is looked up, so a missing `lobby_music` ends the attempt
    // for this stay instead of repeating it each frame. With no marker left, the count test above
    // stops later runs.
    for (const Entity marker : markers) {
        cmds.despawn(marker);
    }
    if (!sounds || !sounds->lobby_music) {
        return;
    }
    wc3::SoundCue cue;
    cue.name = wc3::to_asset_path(*sounds->lobby_music);
    cue.volume = 1.0f;
    cue.looping = true;
    cue.channel = wc3::SoundChannel::Music;
    cues.write(std::move(cue));
}

template <class T>
T whole_ms(double value, T most) noexcept {
    // Written as a negated comparison so that NaN, which compares false with everything, also
    // gives 0.
    if (!(value > 0.0)) {
        return 0;
    }
    // Tested before the cast, because converting a floating-point value that doesn't fit the
    // integer type is undefined behaviour.
    if (value >= static_cast<double>(most)) {
        return most;
    }
    return static_cast<T>(value);
}

transform::Transform looking_at(glm::vec3 eye, glm::vec3 target) {
    const glm::mat4 placed = render::look_at(eye, target, glm::vec3(0.0f, 1.0f, 0.0f));
    transform::Transform at;
    at.translation = eye;
    at.rotation = glm::quat_cast(glm::mat3(placed));
    return at;
}

}  // namespace

}  // namespace vornhall::play::lobby_scene
