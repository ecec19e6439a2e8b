/*
 * Registers the viewer's resources and systems and spawns the stage they work on.
 * ViewerPlugin::build only registers; set_up_scene does its spawning when Startup runs, and the
 * input, effect, camera and overlay systems run on each Update after that. Order between Update
 * systems holds only where a chain or an after() states it, so a new system that depends on
 * another's result has to be tied to it explicitly.
 */
#include "client/viewer/viewer_plugin.hpp"

#include <cmath>
#include <numbers>

#include <glm/gtc/quaternion.hpp>

#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/transform/transform.hpp"

#include "client/viewer/camera.hpp"
#include "client/viewer/forms.hpp"
#include "client/viewer/model_keys.hpp"
#include "client/viewer/pages.hpp"
#include "client/wc3/animation/gesture.hpp"

namespace vornhall::viewer {

using namespace ecs;

namespace {

/// The camera's vertical field of view: 70°.
constexpr float camera_fov = 1.2217305f;
/// Metres from the stage's centre to each pillar.
constexpr float pillar_ring = 9.0f;

}  // namespace

// The RenderWorld resource has to exist before this runs, because the clear colour is written
// straight into its settings. In the main chain a page switch comes first and the overlay last, so
// the text is updated after the keys of the same frame were handled. The camera waits for
// model_keys for the same reason, while apply_form_looks has no stated order against the rest.
void ViewerPlugin::build(App& app) const {
    app.world().resource<render::RenderWorld>().settings.clear_color = stage_clear_color();
    app.init_resource<Selection>()
        .init_resource<Page>()
        .init_resource<Stiff>()
        .insert_resource(Framing{})
        .add_systems(Startup, systems(set_up_scene, spawn_overlay, show_first_page))
        .add_systems(Update, chain(switch_page, model_keys, replay_effects, orbit_models,
                                   update_overlay))
        .init_resource<CloseUp>()
        .add_systems(Update, system(steer_camera).after(model_keys))
        .add_systems(Update, chain(gesture_keys, wc3::advance_gestures))
        .init_resource<FormLook>()
        .add_systems(Update, apply_form_looks);
}

glm::vec4 stage_clear_color() { return render::srgb_color(0.05f, 0.06f, 0.08f, 1.0f); }

void set_up_scene(Commands cmds, ResMut<render::RenderWorld> world) {
    render::Camera camera;
    camera.projection = render::PerspectiveProjection{camera_fov, 0.1f, 1000.0f};
    // The camera starts from the same default Framing that build inserts as a resource, so the
    // first view and the stored framing agree.
    cmds.spawn(Name{"viewer camera"}, camera, framed_camera(Framing{}, stage_target));

    render::DirectionalLight sun;
    sun.illuminance = 9000.0f;
    sun.shadows_enabled = true;
    sun.shadow_depth_bias = 0.02f;
    sun.shadow_normal_bias = 1.8f;
    cmds.spawn(Name{"viewer sun"}, sun, looking_at({6.0f, 14.0f, 9.0f}, glm::vec3(0.0f)));
    render::AmbientLight ambient;
    ambient.color = glm::vec3(1.0f);
    ambient.brightness = 600.0f;
    cmds.insert_resource(ambient);

    render::StandardMaterial earth;
    earth.base_color = render::srgb_color(0.45f, 0.36f, 0.24f, 1.0f);
    earth.perceptual_roughness = 0.95f;
    // The disc is 0.2 thick and its centre sits at -0.1, which puts its upper face at height 0,
    // where the pillars stand.
    cmds.spawn(Name{"viewer ground"},
               render::Mesh3d{world->meshes.add(render::make_cylinder(20.0f, 0.2f, 32))},
               render::MeshMaterial3d{world->materials.add(earth)},
               transform::Transform::from_xyz(0.0f, -0.1f, 0.0f));

    render::StandardMaterial stone;
    stone.base_color = render::srgb_color(0.55f, 0.5f, 0.42f, 1.0f);
    stone.perceptual_roughness = 0.9f;
    const render::Handle<render::Mesh> pillar =
        world->meshes.add(render::make_cuboid(glm::vec3(2.0f, 6.0f, 2.0f)));
    // One mesh and one material are made before the loop and shared by the four pillars.
    const render::Handle<render::StandardMaterial> pillar_look = world->materials.add(stone);
    for (int k = 0; k < 4; ++k) {
        // Quarter turns offset by 45° put the pillars on the diagonals: for k = 0, 9 · cos 45°
        // gives x = z = 6.36, and the others differ only in sign.
        const float a = static_cast<float>(k) * std::numbers::pi_v<float> / 2.0f +
                        std::numbers::pi_v<float> / 4.0f;
        cmds.spawn(Name{"viewer pillar"}, render::Mesh3d{pillar},
                   render::MeshMaterial3d{pillar_look},
                   transform::Transform::from_xyz(pillar_ring * std::cos(a), 3.0f,
                                                  pillar_ring * std::sin(a)));
    }
}

}  // namespace vornhall::viewer
