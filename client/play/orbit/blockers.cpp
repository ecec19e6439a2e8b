#include "client/play/orbit/orbit_internal.hpp"

namespace vornhall::play::orbit {

using namespace ecs;

namespace {

bool is_below_blocking_root(Entity entity, const Query<Entity, With<scenery::BlocksCamera>>& roots,
                            const Query<const Parent&>& parents);

}  // namespace

void mark_camera_blockers(
    Query<Entity, const render::Mesh3d&, Added<render::Mesh3d>, Without<wc3::EffectMesh>> meshes,
    Query<Entity, With<scenery::BlocksCamera>> roots, Query<const Parent&> parents,
    OptResMut<render::RenderWorld> stores, Commands cmds) {
    for (auto [entity, mesh3d] : meshes) {
        if (!is_below_blocking_root(entity, roots, parents)) {
            continue;
        }
        cmds.entity(entity).insert(Blocker{});
        // NOTE: the bounds live on the mesh asset, where the ray cast reads them; giving a
        // mesh its bounds is no edit that the renderer must upload again.
        render::Mesh* mesh =
            stores ? stores.bypass_change_detection().meshes.get_mut_untracked(mesh3d.mesh)
                   : nullptr;
        // NOTE: a mesh without vertices (or whose vertices left for the GPU) gets none.
        if (mesh != nullptr && !mesh->aabb && !mesh->positions.empty()) {
            mesh->aabb = render::compute_aabb(mesh->positions);
        }
    }
}

namespace {

/// Whether the entity or one of its ancestors is a `scenery::BlocksCamera` root; the walk stops at
/// the first one.
bool is_below_blocking_root(Entity entity, const Query<Entity, With<scenery::BlocksCamera>>& roots,
                            const Query<const Parent&>& parents) {
    for (Entity at = entity;;) {
        if (roots.contains(at)) {
            return true;
        }
        Maybe<const Parent&> parent = parents.get(at);
        if (!parent) {
            return false;
        }
        at = parent->entity;
    }
}

}  // namespace

}  // namespace vornhall::play::orbit
