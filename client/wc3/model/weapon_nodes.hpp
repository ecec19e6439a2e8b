#pragma once
// Which part of a model is its weapon. A model's own weapon is the bone that carries its
// first "weapon" attachment point, unless that bone is a hand (the weapon is then part of
// the hand); its subtree is everything that hangs below it. A trailed weapon is such a node
// with its pivot and the tip of its geometry, the vertex farthest from the pivot among those
// that hang only from the subtree. Pure functions over a loaded model; the weapon glow, the
// weapon trails and the blow timing of attack sequences share them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "client/wc3/format/model.hpp"

namespace vornhall::wc3 {

/// A weapon of a model and where its tip lies in the bind pose.
struct TrailedWeapon {
    /// The weapon node.
    std::size_t node = 0;
    /// The node that carries the tip vertex (its first bone with a weight).
    std::size_t tip_node = 0;
    /// The weapon node's pivot, model space.
    glm::vec3 base{0.0f};
    /// The bind-pose position of the weapon vertex farthest from the pivot.
    glm::vec3 tip{0.0f};
    bool operator==(const TrailedWeapon&) const = default;
};

/// The model's own weapon node: the parent of the first attachment point whose lowered name
/// starts with "weapon" and holds no "alternate", when that parent is a bone or a helper
/// whose lowered name holds no "hand"; none otherwise (only the first such point is looked at).
[[nodiscard]] std::optional<std::size_t> own_weapon_node(const ModelAsset& model);

/// One flag per node of the model: `node` and every node after it whose parent is flagged.
/// A node listed before its parent stays unflagged; an index past the nodes flags nothing.
[[nodiscard]] std::vector<std::uint8_t> weapon_subtree(const ModelAsset& model, std::size_t node);

/// The trailed weapon of `node`: the farthest vertex from its pivot among the vertices of the
/// solidly drawn geosets (first layer's filter mode below additive) whose weighted bones all
/// lie in the node's subtree; none without such a vertex.
[[nodiscard]] std::optional<TrailedWeapon> measure_weapon(const ModelAsset& model,
                                                          std::size_t node);

/// The weapons of a model: for each name (trimmed, ASCII case ignored) the first node of that
/// name; without names the model's own weapon node. Each is measured and kept when it has a
/// tip. Names that match no node are left out.
[[nodiscard]] std::vector<TrailedWeapon> find_weapon_nodes(const ModelAsset& model,
                                                           std::span<const std::string> names);

}  // namespace vornhall::wc3
