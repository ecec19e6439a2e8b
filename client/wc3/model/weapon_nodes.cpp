/*
 * Picks the nodes of a model that carry a weapon and finds how far each weapon's geometry reaches
 * from its pivot. `find_weapon_nodes` turns the names, or without names the result of
 * `own_weapon_node`, into node indices and hands each to `measure_weapon`. That flags the node's
 * subtree with `weapon_subtree` and scans the vertices that `weapon_bone_of` accepts. The flags
 * share the node numbering that the geosets' joints use, so a joint can index them directly.
 */
#include "client/wc3/model/weapon_nodes.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include <glm/geometric.hpp>

namespace vornhall::wc3 {
namespace {

std::string lowered(std::string_view text);
std::string_view trimmed(std::string_view text) noexcept;
bool equals_ignoring_case(std::string_view a, std::string_view b) noexcept;
bool is_solid(const ModelAsset& model, const Geoset& geoset) noexcept;
std::optional<std::size_t> weapon_bone_of(const Geoset& geoset, std::size_t vertex,
                                          std::span<const std::uint8_t> marked) noexcept;

}  // namespace

std::optional<std::size_t> own_weapon_node(const ModelAsset& model) {
    for (const Attachment& point : model.attachments) {
        // A point with a bad node index is passed over, so a later weapon point can still be the
        // first one that counts.
        if (point.node >= model.nodes.size()) {
            continue;
        }
        const std::string name = lowered(model.nodes[point.node].name);
        if (!name.starts_with("weapon") || name.find("alternate") != std::string::npos) {
            continue;
        }
        // NOTE: only the first weapon point counts, even when its bone is no weapon.
        const std::optional<std::uint16_t> parent = model.nodes[point.node].parent;
        // A point without a parent has no bone to report, and the parent's index must be in range
        // before it is used below.
        if (!parent || *parent >= model.nodes.size()) {
            return std::nullopt;
        }
        const Node& bone = model.nodes[*parent];
        if (bone.kind != NodeKind::Bone && bone.kind != NodeKind::Helper) {
            return std::nullopt;
        }
        if (lowered(bone.name).find("hand") != std::string::npos) {
            return std::nullopt;
        }
        return *parent;
    }
    return std::nullopt;
}

std::vector<std::uint8_t> weapon_subtree(const ModelAsset& model, std::size_t node) {
    std::vector<std::uint8_t> marked(model.nodes.size(), 0);
    if (node >= marked.size()) {
        return marked;
    }
    marked[node] = 1;
    // One forward pass is enough because a listed parent is settled before its children. With
    // parents none, 0, 1, 0 and `node` 1, node 2 is flagged through node 1, while node 3 hangs
    // from node 0 and stays clear.
    for (std::size_t i = node + 1; i < marked.size(); ++i) {
        const std::optional<std::uint16_t> parent = model.nodes[i].parent;
        if (parent && *parent < marked.size() && marked[*parent] != 0) {
            marked[i] = 1;
        }
    }
    return marked;
}

std::optional<TrailedWeapon> measure_weapon(const ModelAsset& model, std::size_t node) {
    const std::vector<std::uint8_t> marked = weapon_subtree(model, node);
    // `weapon_subtree` accepts a bad index and returns clear flags, but the pivot read below would
    // run past the nodes.
    if (model.geosets.empty() || node >= model.nodes.size()) {
        return std::nullopt;
    }
    const Vec3& pivot = model.nodes[node].pivot;
    const glm::vec3 base{pivot[0], pivot[1], pivot[2]};
    std::optional<TrailedWeapon> found;
    float farthest = 0.0f;
    for (const Geoset& geoset : model.geosets) {
        if (!is_solid(model, geoset)) {
            continue;
        }
        // The three arrays are read with one index, so the shortest sets the bound: 100 positions,
        // 98 joints and 100 weights give 98 vertices.
        const std::size_t count = std::min(
            {geoset.positions.size(), geoset.joints.size(), geoset.weights.size()});
        for (std::size_t v = 0; v < count; ++v) {
            const std::optional<std::size_t> bone = weapon_bone_of(geoset, v, marked);
            if (!bone) {
                continue;
            }
            const Vec3& p = geoset.positions[v];
            const glm::vec3 at{p[0], p[1], p[2]};
            const float distance = glm::distance(at, base);
            // The test on `found` admits a first vertex that lies exactly on the pivot. The strict
            // comparison keeps the earlier vertex on a tie: distances 3, 7, 7 choose the second.
            if (!found || distance > farthest) {
                found = TrailedWeapon{node, *bone, base, at};
                farthest = distance;
            }
        }
    }
    return found;
}

std::vector<TrailedWeapon> find_weapon_nodes(const ModelAsset& model,
                                             std::span<const std::string> names) {
    std::vector<std::size_t> nodes;
    // The fallback depends on the list being empty; names that match nothing do not bring it in.
    if (names.empty()) {
        if (const std::optional<std::size_t> own = own_weapon_node(model)) {
            nodes.push_back(*own);
        }
    }
    for (const std::string& name : names) {
        // Only the requested name is trimmed; blanks in a node's stored name still count in the
        // comparison.
        const std::string_view wanted = trimmed(name);
        for (std::size_t i = 0; i < model.nodes.size(); ++i) {
            if (equals_ignoring_case(model.nodes[i].name, wanted)) {
                nodes.push_back(i);
                break;
            }
        }
    }
    std::vector<TrailedWeapon> weapons;
    for (const std::size_t node : nodes) {
        if (std::optional<TrailedWeapon> weapon = measure_weapon(model, node)) {
            weapons.push_back(*weapon);
        }
    }
    return weapons;
}

namespace {

char lower_ascii(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = lower_ascii(c);
    }
    return out;
}

// The result points into the caller's text and lives no longer than it does. Text made only of
// blanks gives an empty view.
std::string_view trimmed(std::string_view text) noexcept {
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower_ascii(a[i]) != lower_ascii(b[i])) {
            return false;
        }
    }
    return true;
}

bool is_solid(const ModelAsset& model, const Geoset& geoset) noexcept {
    if (geoset.material >= model.materials.size()) {
        return false;
    }
    const Material& material = model.materials[geoset.material];
    // This relies on the order of the `FilterMode` enumerators: a mode moved across `Additive`
    // changes which geosets are measured.
    return !material.layers.empty() && material.layers.front().filter_mode < FilterMode::Additive;
}

/// The first weighted bone of a vertex when every weighted bone of it is marked.
std::optional<std::size_t> weapon_bone_of(const Geoset& geoset, std::size_t vertex,
                                          std::span<const std::uint8_t> marked) noexcept {
    // `vertex` must be inside both arrays, which the caller's shortest-length bound ensures.
    const std::array<std::uint16_t, 4>& joints = geoset.joints[vertex];
    const std::array<std::uint8_t, 4>& weights = geoset.weights[vertex];
    std::optional<std::size_t> first;
    for (std::size_t slot = 0; slot < 4; ++slot) {
        if (weights[slot] == 0) {
            continue;
        }
        const std::size_t bone = joints[slot];
        // One weighted bone outside the subtree rejects the whole vertex. With weights 200, 55, 0,
        // 0 on joints 5, 2, 0, 0 and only node 5 flagged, slot 1 ends the search with none.
        if (bone >= marked.size() || marked[bone] == 0) {
            return std::nullopt;
        }
        if (!first) {
            first = bone;
        }
    }
    // Still none when all four weights are zero.
    return first;
}

}  // namespace

}  // namespace vornhall::wc3
