/*
 * Walks the entity tree down from its roots, once for placement and once for visibility, handing
 * each parent's fresh result to its children so that one pass settles a tree of any depth. Results
 * are stored through `set_if_neq`, which compares before writing. The placement walk also carries
 * a dirty flag that spares unchanged nodes the matrix product, while the visibility walk works out
 * every node it reaches.
 */
#include "engine/transform/transform.hpp"

#include <algorithm>
#include <span>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

namespace vornhall::transform {

using namespace vornhall::ecs;

namespace {

void propagate_transforms(Query<Entity, Ref<Transform>, GlobalTransform&, Without<Parent>> roots,
                          Query<Ref<Transform>, GlobalTransform&, Ref<Parent>> nodes,
                          RemovedComponents<Parent> detached, Hierarchy tree);
void propagate_visibility(
    Query<Entity, const Visibility&, InheritedVisibility&, Without<Parent>> roots,
    Query<const Visibility&, InheritedVisibility&> nodes, Hierarchy tree);

}  // namespace

void TransformPlugin::build(App& app) const {
    app.add_systems(PostUpdate, system(propagate_transforms).in_set(TransformSystems::Propagate))
        .add_systems(PostUpdate, system(propagate_visibility).in_set(VisibilitySystems::Propagate));
}

glm::mat4 Transform::to_matrix() const noexcept {
    // GLM multiplies on the right, so the calls stand in the reverse of the order a point meets
    // them: with scale 2 and translation 5, x = 1 becomes 2, then 7.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), translation);
    m *= glm::mat4_cast(rotation);
    return glm::scale(m, scale);
}

namespace {

using NodeQuery = Query<Ref<Transform>, GlobalTransform&, Ref<Parent>>;

void propagate_children(const NodeQuery& nodes, const Hierarchy& tree, Entity parent,
                        const glm::mat4& parent_matrix, bool parent_dirty) {
    for (Entity child : tree.children(parent)) {
        auto node = nodes.get(child);
        // NOTE: a child without a transform ends propagation down its branch.
        if (!node) {
            continue;
        }
        auto [local, global, link] = *node;
        // A changed link counts too: moving a child to another parent changes its world placement
        // while its own `Transform` stays the same.
        bool dirty = parent_dirty || local.is_changed() || link.is_changed();
        if (dirty) {
            global.set_if_neq(GlobalTransform{parent_matrix * local->to_matrix()});
        }
        // Goes down even when this node is clean, since a deeper one may have changed by itself;
        // the stored matrix is then still the right one to pass on.
        propagate_children(nodes, tree, child, global.get().matrix, dirty);
    }
}

void propagate_transforms(Query<Entity, Ref<Transform>, GlobalTransform&, Without<Parent>> roots,
                          NodeQuery nodes, RemovedComponents<Parent> detached, Hierarchy tree) {
    std::vector<Entity> newly_roots;
    // An entity that lost its parent keeps an unchanged `Transform`, so without this list it would
    // hold on to the matrix computed under the old parent.
    if (!detached.is_empty()) {
        newly_roots = detached.read();
    }
    for (auto [e, local, global] : roots) {
        bool dirty = local.is_changed() ||
                     std::find(newly_roots.begin(), newly_roots.end(), e) != newly_roots.end();
        if (dirty) {
            global.set_if_neq(GlobalTransform{local->to_matrix()});
        }
        propagate_children(nodes, tree, e, global.get().matrix, dirty);
    }
}

bool visible_under(const Visibility& own, bool parent_visible) {
    switch (own.mode) {
        case Visibility::Mode::Inherited:
            return parent_visible;
        case Visibility::Mode::Hidden:
            return false;
        case Visibility::Mode::Visible:
            return true;
    }
    return parent_visible;
}

void propagate_visibility_down(Query<const Visibility&, InheritedVisibility&>& nodes,
                               const Hierarchy& tree, Entity parent, bool parent_visible) {
    for (Entity child : tree.children(parent)) {
        auto node = nodes.get(child);
        if (!node) {
            continue;
        }
        auto [own, inherited] = *node;
        bool visible = visible_under(own, parent_visible);
        inherited.set_if_neq(InheritedVisibility{visible});
        // Passes on this node's own result, so a `Visible` node under a hidden parent shows its
        // inheriting children again.
        propagate_visibility_down(nodes, tree, child, visible);
    }
}

void propagate_visibility(
    Query<Entity, const Visibility&, InheritedVisibility&, Without<Parent>> roots,
    Query<const Visibility&, InheritedVisibility&> nodes, Hierarchy tree) {
    for (auto [e, own, inherited] : roots) {
        bool visible = visible_under(own, true);
        inherited.set_if_neq(InheritedVisibility{visible});
        propagate_visibility_down(nodes, tree, e, visible);
    }
}

}  // namespace
}  // namespace vornhall::transform
