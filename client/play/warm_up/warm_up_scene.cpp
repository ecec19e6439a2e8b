/*
 * Builds in one call the stage whose drawing makes the match's shaders compile.
 * `spawn_warm_up_scene` spawns a camera that draws into its own image, records it in `WarmUp`,
 * then fills the stage with the first map's scenery, a few hand-made materials and rehearsals of
 * models named by the pack and the visuals. Nothing is revealed over time here: pieces are marked,
 * and `warm_up_shaders` shows them in later frames. The camera comes first because its entity goes
 * into the warm-up's state and the scenery's fog, and that state must be reset before the first
 * rehearsal receives it.
 */
#include "client/play/warm_up/warm_up_scene.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include "engine/app/state.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/post_process.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/picking.hpp"
#include "engine/ui/text.hpp"

#include "client/base/states.hpp"
#include "client/play/occlusion/occlusion.hpp"
#include "client/play/scenery/scenery.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/wc3/effects/body_glow_look.hpp"
#include "content/error.hpp"
#include "content/scenery/check.hpp"
#include "content/scenery/scenery.hpp"
#include "content/scenery/visual_models.hpp"
#include "content/zizor/builtin_maps.hpp"

namespace vornhall::play::scenery {

using namespace vornhall::ecs;
using warm_up::WarmUp;

namespace {

constexpr std::string_view log_module = "scenery";
/// The stage camera's vertical field of view: 110°.
constexpr float stage_fov = 1.9198622f;

Entity spawn_stage_camera(Commands& cmds, const WarmUpInputs& inputs) {
    render::Camera camera;
    camera.projection = render::PerspectiveProjection{stage_fov, 0.1f, 1000.0f};
    // The camera draws into an image of its own, so the stage never appears in the window.
    camera.target = inputs.world.images.add(
        render::make_render_target_image(stage_target_size, stage_target_size));
    camera.layers = render::RenderLayers::layer(warm_up::stage_layer);
    camera.tonemapping = render::Tonemapping::Filmic;
    // About 50 units from the origin (41.45² + 27.96² ≈ 50²), looking down at it; the pieces
    // placed by hand below lie within about 10 units of that point.
    transform::Transform at = transform::Transform::from_xyz(0.0f, 41.45f, 27.96f);
    at.rotation = glm::quat_cast(glm::mat3(render::look_at(at.translation, glm::vec3(0.0f))));
    // A pipeline is compiled for one sample count, so the stage follows the player's antialiasing
    // setting: 4 samples with MSAA, else 1.
    const bool msaa = inputs.graphics.antialiasing == Antialiasing::Msaa;
    EntityCommands spawned =
        cmds.spawn(Name{"warm-up camera"}, warm_up::StageCamera{},
                   DespawnOnExit<AppState>{AppState::Town}, camera, at,
                   render::Msaa{msaa ? 4u : 1u});
    if (inputs.graphics.bloom) {
        spawned.insert(world_bloom());
    }
    return spawned.id();
}

// Builds the first map's scenery as warm-up pieces. On a missing map or invalid text it logs and
// returns, and the caller goes on with the rest of the stage.
void build_stage_scenery(Commands& cmds, const WarmUpInputs& inputs, SceneryAssets& assets,
                         Entity camera) {
    const std::string_view arena = content::builtin_map_names[0];
    // Must come before the reads of `maps[0]` below.
    if (inputs.pack.maps.empty()) {
        log::error(log_module, "the {} scenery is invalid: {}", arena, "the pack has no arena map");
        return;
    }
    std::expected<content::scenery::Scenery, content::ContentError> read =
        content::scenery::parse_scenery(inputs.scenery_text);
    // A parse error is passed on as the check's error, so both failures end in the one log call
    // below.
    std::expected<content::scenery::CheckedScenery, content::ContentError> checked =
        read ? content::scenery::check_scenery(std::move(*read), inputs.pack.maps[0])
             : std::unexpected(std::move(read.error()));
    if (!checked) {
        log::error(log_module, "the {} scenery is invalid: {}", arena,
                   content::fmt_content_error(checked.error()));
        return;
    }
    // NOTE: nothing switches the stage's baked light, so its surfaces are not kept.
    (void)build_scenery(cmds, inputs.pack.maps[0], *checked, assets,
                        {.fog_cameras = {camera},
                         .purpose = PiecePurpose::WarmUp,
                         .sun_shadows = inputs.graphics.shadows != ShadowQuality::Off});
}

// Spawns simple meshes with materials set by hand, at spots where they do not cover each other.
// The circle, its x-ray variant and the three blend modes share one plane mesh, so these five
// differ in material alone.
void spawn_flat_looks(Commands& cmds, PieceContext& context) {
    const render::Handle<render::Mesh> flat = add_mesh(context, render::make_plane(4.0f));
    const auto spawn_look = [&](std::string name, render::StandardMaterial material,
                                render::Handle<render::Mesh> mesh, glm::vec3 at) {
        const Entity look =
            cmds.spawn(Name{std::move(name)}, render::Mesh3d{mesh},
                       render::MeshMaterial3d{add_material(context, std::move(material))},
                       transform::Transform::from_xyz(at.x, at.y, at.z))
                .id();
        mark_piece(PiecePurpose::WarmUp, look, cmds);
    };
    render::StandardMaterial circle;
    circle.alpha_mode.kind = render::AlphaModeKind::Blend;
    circle.unlit = true;
    circle.fog_enabled = false;
    circle.depth_bias = 10.0f;
    // `spawn_look` takes the material by value, so `circle` is still whole for the x-ray variant,
    // which lies 0.1 higher to keep the two out of the same plane.
    spawn_look("flat look: target circle", circle, flat, {10.0f, 0.1f, 0.0f});
    spawn_look("flat look: target circle x-ray", occlusion::xray_material(circle), flat,
               {10.0f, 0.2f, 0.0f});
    const std::pair<render::AlphaModeKind, std::string_view> modes[] = {
        {render::AlphaModeKind::Blend, "Blend"},
        {render::AlphaModeKind::Add, "Add"},
        {render::AlphaModeKind::Multiply, "Multiply"}};
    // The three modes land at x = -5, 0 and 5; the circles already stand at x = 10.
    float x = -5.0f;
    for (const auto& [mode, word] : modes) {
        render::StandardMaterial look;
        look.alpha_mode.kind = mode;
        look.double_sided = true;
        look.cull_mode = render::CullMode::None;
        look.unlit = true;
        look.fog_enabled = false;
        spawn_look("flat look " + std::string(word), look, flat, {x, 0.1f, 0.0f});
        x += 5.0f;
    }
    render::StandardMaterial grey;
    grey.base_color = render::srgb_color(0.52f, 0.5f, 0.47f);
    grey.perceptual_roughness = 0.95f;
    grey.reflectance = 0.1f;
    spawn_look("floor block", grey, add_mesh(context, render::make_cuboid(glm::vec3(1.0f))),
               {0.0f, 0.5f, 5.0f});
}

/// `paths` sorted by bytes with equal paths kept once.
[[nodiscard]] std::vector<std::string> sorted_once(std::vector<std::string> paths) {
    std::ranges::sort(paths);
    // `unique` drops neighbouring duplicates only, hence the sort first: b, a, b becomes a, b, b
    // and then a, b.
    paths.erase(std::ranges::unique(paths).begin(), paths.end());
    return paths;
}

// Requests a rehearsal for each model the match may need. Paths gathered from auras, effects and
// traps go through `sorted_once`, since several entries can name the same model; classes and pets
// are rehearsed entry by entry.
void rehearse_everything(Commands& cmds, WarmUp& warm_up, const WarmUpInputs& inputs) {
    const content::Pack& pack = inputs.pack;
    const content::visuals::Visuals& visuals = inputs.visuals;
    // Rehearses a model and marks it `RehearsedUnit`; effects and traps further down call
    // `rehearse_model` directly and stay unmarked.
    const auto unit = [&](const std::string& path, float scale = 1.0f) {
        const Entity rehearsal =
            warm_up::rehearse_model(cmds, warm_up, {.path = path, .scale = scale});
        cmds.entity(rehearsal).insert(warm_up::RehearsedUnit{});
        return rehearsal;
    };
    const std::size_t classes = std::min(pack.classes.size(), most_rehearsed_classes);
    // A class's id is its index in the pack. One without visuals keeps scale 1, and the faded copy
    // must get the same path and scale as its rehearsal.
    for (std::size_t id = 0; id < classes; ++id) {
        const auto found = visuals.classes.find(static_cast<content::ClassId>(id));
        const float scale = found != visuals.classes.end() ? found->second.scale : 1.0f;
        const Entity rehearsal = unit(pack.classes[id].model, scale);
        warm_up::add_faded_copy(cmds, rehearsal, {.path = pack.classes[id].model, .scale = scale});
    }
    unit(std::string(golem_statue_model));
    for (const content::PetEntry& pet : pack.pets) {
        unit(pet.model);
    }
    std::vector<std::string> aura_models;
    for (const content::AuraEntry& aura : pack.auras) {
        if (aura.model) {
            aura_models.push_back(*aura.model);
        }
    }
    for (const std::string& path : sorted_once(std::move(aura_models))) {
        unit(path);
    }
    // The glows are worn by the first class's model, so without classes there is nothing to put
    // them on.
    if (!pack.classes.empty()) {
        // Caps the ids at 65535 before the cast to `AuraId`. Here each aura with a glow gets its
        // own rehearsal, although the model is the same, because glow and tint differ per aura.
        const std::size_t auras = std::min<std::size_t>(pack.auras.size(), 65536);
        for (std::size_t id = 0; id < auras; ++id) {
            const auto found = visuals.auras.find(static_cast<content::AuraId>(id));
            if (found == visuals.auras.end() || !found->second.body_glow) {
                continue;
            }
            const Entity glow = unit(pack.classes[0].model);
            // NOTE: shown at full strength, as a glow that has faded away builds nothing.
            wc3::BodyGlow shown = wc3::body_glow_of(*found->second.body_glow);
            shown.fade = 1.0f;
            cmds.entity(glow).insert(shown);
            if (found->second.tint) {
                const auto& tint = *found->second.tint;
                cmds.entity(glow).insert(wc3::Tint{glm::vec3(tint[0], tint[1], tint[2])});
            }
        }
    }
    std::vector<std::string> effects;
    // The paths come as views and are copied into owned strings for sorting.
    for (const std::string_view path : content::scenery::visual_model_paths(visuals)) {
        effects.emplace_back(path);
    }
    for (const std::string& path : sorted_once(std::move(effects))) {
        warm_up::rehearse_model(cmds, warm_up, {.path = path});
    }
    std::vector<std::string> traps;
    for (const auto& [id, look] : visuals.traps) {
        traps.push_back(look.model.model);
    }
    for (const std::string& path : sorted_once(std::move(traps))) {
        const Entity rehearsal = warm_up::rehearse_model(cmds, warm_up, {.path = path});
        warm_up::add_faded_copy(cmds, rehearsal, {.path = path});
    }
}

// A small line of text at the lower left, ignored by the pointer. It goes with the town, like the
// camera, so an abandoned warm-up leaves no note behind.
void spawn_note(Commands& cmds) {
    ui::Node node;
    node.position_type = ui::PositionType::Absolute;
    node.left = ui::px(12.0f);
    node.bottom = ui::px(10.0f);
    cmds.spawn(Name{"warm-up note"}, warm_up::WarmUpNote{}, DespawnOnExit<AppState>{AppState::Town},
               node, ui::Text{"Preparing the arena\u2026"}, ui::TextFont{.font_size = 13.0f},
               ui::TextColor{ui::srgba(0.62f, 0.5f, 0.25f, 1.0f)},
               ui::TextShadow{ui::srgba(0.0f, 0.0f, 0.0f, 0.9f), {1.0f, 1.0f}},
               ui::Pickable::ignore());
}

}  // namespace

// Starts a warm-up, replacing whatever `warm_up` held.
void spawn_warm_up_scene(Commands& cmds, WarmUp& warm_up, const WarmUpInputs& inputs) {
    // Returning before `stage` is set leaves `can_start_warm_up` free to hold again, so the start
    // is retried in a later frame once the manifest is there.
    if (inputs.manifest == nullptr) {
        return;
    }
    const Entity camera = spawn_stage_camera(cmds, inputs);
    // The reset comes before the rehearsals, which are handed `warm_up` and would lose anything
    // they had noted in it. Setting `stage` stops `can_start_warm_up` from building a second
    // stage.
    warm_up = WarmUp{};
    warm_up.stage = std::pair{camera, inputs.now};

    // Shared by the scenery and the flat looks. `context` keeps a pointer to this local, so
    // neither may be used beyond this call.
    SceneryAssets assets{*inputs.manifest, inputs.server, inputs.world, inputs.images,
                         inputs.loaded, std::nullopt};
    build_stage_scenery(cmds, inputs, assets, camera);

    PieceContext context;
    context.assets = &assets;
    context.purpose = PiecePurpose::WarmUp;
    context.bakes = false;
    spawn_flat_looks(cmds, context);
    // Moved out after the last use of `context`, so that what it gathered outlives this function
    // on an entity of its own.
    const Entity keep = cmds.spawn(Name{"warm-up assets"}, std::move(context.keep)).id();
    mark_piece(PiecePurpose::WarmUp, keep, cmds);

    rehearse_everything(cmds, warm_up, inputs);
    spawn_note(cmds);
    log::info(log_module, "warming up the match's shaders");
}

}  // namespace vornhall::play::scenery
