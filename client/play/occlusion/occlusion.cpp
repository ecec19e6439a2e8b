/*
 * Draws a second, translucent copy of the opaque meshes under a unit so that the unit stays
 * visible behind what covers it. Two shared materials are made at start-up; the copying systems
 * look at newly added meshes, climb the parent links to find an owner, and put a copy beside the
 * source under the same parent. Match copies carry a link to their source and unit, which a later
 * system reads together with the frame's hidden units to switch them on and pick their colour.
 * Rehearsal copies carry no such link, so that system leaves them alone.
 */
#include "client/play/occlusion/occlusion.hpp"

#include <algorithm>
#include <optional>

#include "engine/app/state.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_state.hpp"
#include "client/play/death/death.hpp"
#include "client/play/scene/target_circle.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/play/scene/zizor_unit.hpp"
#include "client/play/scenery/markers.hpp"
#include "client/play/scenery/scenery_plugin.hpp"
#include "client/play/shared/snapshot_reading.hpp"
#include "client/play/shared/warm_up_stage.hpp"

namespace vornhall::play::occlusion {

using namespace ecs;
using transform::Visibility;

namespace {

using Meshes = Query<const render::Mesh3d&, const render::MeshMaterial3d&, const Parent&,
                     const render::SkinnedMesh*, const transform::Transform*>;

template <class Marker>
std::optional<Entity> marked_ancestor(Entity mesh, const Query<const Parent&>& parents,
                                      const Query<const Marker&>& marked);
Entity spawn_silhouette_copy(Commands& cmds, Entity mesh, const Meshes::Item& source,
                             render::Handle<render::StandardMaterial> material);

}  // namespace

// `Hidden` is created up front because its readers take it as a required resource; the silhouette
// materials are optional parameters, since start-up can end without making them.
void OcclusionPlugin::build(App& app) const {
    // NOTE: the five Present-phase systems form one chain: each reads what the one before
    // it wrote this frame (`find_hidden` rebuilds `Hidden` before its three readers).
    app.init_resource<Hidden>()
        .add_systems(OnExit{InWorld{}}, reset_hidden)
        .add_systems(Startup, make_silhouette_materials)
        .add_systems(Update, system(add_rehearsal_silhouettes).run_if(in_state(AppState::Town)))
        .add_systems(Update, chain(add_unit_silhouettes, find_hidden, update_silhouettes,
                                   show_target_circle_xray, fade_obstacles)
                                 .in_set(PlaySet::Present));
}

render::StandardMaterial silhouette_depth(render::StandardMaterial material) {
    // The comparison is strict. With a wall at 8 m and the unit at 12 m the copy passes over the
    // wall; where the unit itself is nearest, its copy lies at equal depth and fails, so the
    // uncovered part keeps its normal look.
    material.depth_test = render::DepthTest::Greater;
    material.depth_write = false;
    return material;
}

render::StandardMaterial silhouette_material(glm::vec4 color) {
    render::StandardMaterial material;
    // The alpha passed in is dropped: a colour with alpha 1.0 still comes out at 0.55.
    material.base_color = glm::vec4(glm::vec3(color), silhouette_alpha);
    material.unlit = true;
    material.alpha_mode = render::AlphaMode{render::AlphaModeKind::Blend};
    material.fog_enabled = false;
    return silhouette_depth(material);
}

render::StandardMaterial xray_material(const render::StandardMaterial& circle) {
    render::StandardMaterial material = circle;
    // Scales the circle's own alpha instead of replacing it, so 0.5 becomes 0.4 and a faint circle
    // stays faint.
    material.base_color.a *= xray_alpha_share;
    return silhouette_depth(material);
}

bool is_opaque_material(const render::AssetStore<render::StandardMaterial>& store,
                        render::Handle<render::StandardMaterial> handle) {
    const render::StandardMaterial* material = store.get(handle);
    // A handle the store does not know counts as not opaque, so its mesh gets no copy.
    if (material == nullptr) {
        return false;
    }
    using Kind = render::AlphaModeKind;
    const Kind kind = material->alpha_mode.kind;
    return kind == Kind::Opaque || kind == Kind::Mask || kind == Kind::AlphaToCoverage;
}

void make_silhouette_materials(OptResMut<render::RenderWorld> stores, Commands cmds) {
    // NOTE: a headless app has no render world; without materials no silhouette is made.
    if (!stores) {
        return;
    }
    // Adding the materials this way does not mark the whole render world as changed.
    render::AssetStore<render::StandardMaterial>& store =
        stores.bypass_change_detection().materials;
    SilhouetteMaterials made;
    made.friendly = store.add(silhouette_material(render::srgb_color(0.25f, 1.0f, 0.35f)));
    made.foe = store.add(silhouette_material(render::srgb_color(1.0f, 0.18f, 0.12f)));
    cmds.insert_resource(made);
}

void add_unit_silhouettes(
    Query<Entity, Added<render::Mesh3d>, Without<HasSilhouette>, Without<Silhouette>> added,
    Meshes meshes, Query<const Parent&> parents, Query<const ZizorUnit&> units,
    OptRes<render::RenderWorld> stores, OptRes<SilhouetteMaterials> materials, Commands cmds) {
    if (!stores || !materials) {
        return;
    }
    for (const Entity mesh : added) {
        Maybe<Meshes::Item> source = meshes.get(mesh);
        // A mesh lacking a material or a parent does not match `Meshes` and is passed over.
        if (!source) {
            continue;
        }
        const std::optional<Entity> owner = marked_ancestor(mesh, parents, units);
        if (!owner || !is_opaque_material(stores->materials, std::get<1>(*source).material)) {
            continue;
        }
        const Entity copy = spawn_silhouette_copy(cmds, mesh, *source, materials->foe);
        // The copy starts hidden because `Hidden` has not yet been rebuilt this frame. Reading the
        // unit id through `units` cannot miss, as `marked_ancestor` returns only an entity found
        // in that query.
        cmds.entity(copy).insert(DespawnOnExit<InWorld>{InWorld{}},
                                 Visibility{Visibility::Mode::Hidden},
                                 Silhouette{mesh, units.get(*owner)->unit});
        cmds.entity(mesh).insert(HasSilhouette{});
    }
}

void add_rehearsal_silhouettes(
    Query<Entity, Added<render::Mesh3d>, Without<HasSilhouette>, Without<Silhouette>> added,
    Meshes meshes, Query<const Parent&> parents,
    Query<const warm_up::RehearsedUnit&> rehearsals, OptRes<render::RenderWorld> stores,
    OptRes<SilhouetteMaterials> materials, Commands cmds) {
    if (!stores || !materials) {
        return;
    }
    for (const Entity mesh : added) {
        Maybe<Meshes::Item> source = meshes.get(mesh);
        // The opacity test also stops copies of copies: a rehearsal copy is itself a new mesh
        // below the unit and has no `Silhouette` to filter it out, but its blended material is
        // refused here.
        if (!source || !marked_ancestor(mesh, parents, rehearsals) ||
            !is_opaque_material(stores->materials, std::get<1>(*source).material)) {
            continue;
        }
        (void)spawn_silhouette_copy(cmds, mesh, *source, materials->foe);
        cmds.entity(mesh).insert(HasSilhouette{});
    }
}

void update_silhouettes(
    NonSend<online::NetState> net, Res<Hidden> hidden, OptRes<SilhouetteMaterials> materials,
    Query<const Silhouette&, Visibility&, render::MeshMaterial3d&> silhouettes,
    Query<const Visibility&, Without<Silhouette>> sources) {
    if (!materials) {
        return;
    }
    const session::GameSession* session = net->session ? &*net->session : nullptr;
    for (auto [silhouette, visibility, material] : silhouettes) {
        // `sources` leaves out silhouettes so that it never overlaps the query that writes
        // `Visibility`. A source that is gone or has no `Visibility` gives nothing, which keeps
        // the copy hidden.
        Maybe<const Visibility&> source = sources.get(silhouette.source);
        const bool is_shown = std::ranges::find(hidden->units, silhouette.unit) !=
                                  hidden->units.end() &&
                              source && source->mode != Visibility::Mode::Hidden;
        // `Inherited` rather than a forced show, so a hidden parent still hides the copy.
        visibility.set_if_neq(
            Visibility{is_shown ? Visibility::Mode::Inherited : Visibility::Mode::Hidden});
        // Without a session every silhouette takes the friendly colour.
        const bool is_foe =
            session != nullptr && detail::is_hostile_to_viewer(*session, silhouette.unit);
        const render::Handle<render::StandardMaterial> colour =
            is_foe ? materials->foe : materials->friendly;
        // Compared through the read access first, so an unchanged colour causes no write.
        if (material.get().material != colour) {
            material->material = colour;
        }
    }
}

namespace {

/// The nearest ancestor of `mesh` (its parent first) that carries `Marker`; none when the
/// walk reaches an entity without a parent first.
template <class Marker>
std::optional<Entity> marked_ancestor(Entity mesh, const Query<const Parent&>& parents,
                                      const Query<const Marker&>& marked) {
    // For a mesh under a bone under a unit, the first step tests the bone, the second finds the
    // unit and returns it. The mesh's own marker is not looked at.
    for (Maybe<const Parent&> up = parents.get(mesh); up; up = parents.get(up->entity)) {
        if (marked.get(up->entity)) {
            return up->entity;
        }
    }
    return std::nullopt;
}

/// Queues the copy of `mesh` drawn with `material`: the same mesh (and skin) beside the
/// source under its parent, with the source's local transform, never culled and out of the
/// shadows. Gives the copy's entity.
Entity spawn_silhouette_copy(Commands& cmds, Entity mesh, const Meshes::Item& source,
                             render::Handle<render::StandardMaterial> material) {
    // `skin` and `at` are null when the source lacks that component; without a transform the copy
    // sits at its parent's origin.
    const auto& [shown, drawn_with, parent, skin, at] = source;
    EntityCommands copy =
        cmds.spawn(Name{"silhouette"}, render::Mesh3d{shown.mesh}, render::MeshMaterial3d{material},
                   at != nullptr ? *at : transform::Transform{}, render::NoFrustumCulling{},
                   render::NotShadowCaster{}, render::NotShadowReceiver{});
    copy.set_parent(parent.entity);
    // The skin copy needs the world and an existing entity, so it is queued behind the spawn. The
    // id is captured by value because the closure runs after this function has returned.
    if (skin != nullptr) {
        cmds.queue(
            [mesh, made = copy.id()](World& world) { render::copy_skin(world, mesh, made); });
    }
    return copy.id();
}

}  // namespace

}  // namespace vornhall::play::occlusion
