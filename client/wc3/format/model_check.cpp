/*
 * Makes a decoded model consistent in place and collects the warning texts. Four passes go over
 * nodes, materials, geosets and effects; they either reset one reference or drop a whole item
 * through `drop_broken`. Dropping moves later items down, so it is used just for geosets,
 * attachments, events and the two emitter lists, which no index tested here points into. Nodes,
 * materials, textures and global sequences keep their length and positions, so an index checked
 * early stays right after the later passes.
 */
#include "client/wc3/format/model_check.hpp"

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

namespace vornhall::wc3 {

namespace {

/// What a check of one item gives: nothing, or what is wrong with it.
using Checked = std::expected<void, std::string>;

/// Keeps the items that pass `check`; warns once per dropped item.
template <class T, class Check>
void drop_broken(std::vector<T>& items, std::string_view what, std::string_view model, Check check,
                 std::vector<std::string>& warnings) {
    // Survivors go to a second vector in their old order, which takes one pass and leaves `i`
    // equal to the position the item had before any drop.
    std::vector<T> kept;
    kept.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Checked checked = check(items[i]);
        if (!checked) {
            // `i` is the position before dropping: if items 1 and 3 of five fail, the warnings
            // name 1 and 3, though the survivors end up at 0 to 2.
            warnings.push_back(
                fmt::format("model \"{}\": {} {} dropped: {}", model, what, i, checked.error()));
        } else {
            // The check is done with the item by now, and the slot is not read again before the
            // whole vector is replaced.
            kept.push_back(std::move(items[i]));
        }
    }
    items = std::move(kept);
}

// Valid indices run from 0 to size - 1, so an empty list rejects index 0 too. With size 3, index 2
// passes and 3 gives "node 3 is past the end (3 in the model)".
Checked check_index(std::size_t index, std::size_t size, std::string_view list) {
    if (index < size) {
        return {};
    }
    return std::unexpected(
        fmt::format("{} {} is past the end ({} in the model)", list, index, size));
}

// Returns at the first fault, so a geoset with several faults still gives one warning. The vertex
// count comes from `positions`; the other lists are measured against it.
Checked check_geoset(const Geoset& geoset, const ModelAsset& model) {
    const std::size_t vertices = geoset.positions.size();
    if (Checked material = check_index(geoset.material, model.materials.size(), "material");
        !material) {
        return material;
    }
    // Entry i of each of these lists belongs to vertex i, so one shorter list would be read past
    // its end by code that walks them together.
    if (geoset.normals.size() != vertices || geoset.joints.size() != vertices ||
        geoset.weights.size() != vertices) {
        return std::unexpected(fmt::format("{} normals, {} joints and {} weights for {} vertices",
                                           geoset.normals.size(), geoset.joints.size(),
                                           geoset.weights.size(), vertices));
    }
    // A geoset without uv sets passes, since there is nothing to compare.
    for (const std::vector<Vec2>& set : geoset.uv_sets) {
        if (set.size() != vertices) {
            return std::unexpected(
                fmt::format("a uv set of {} entries for {} vertices", set.size(), vertices));
        }
    }
    // Three indices make a triangle: 6 pass, 7 leave one over, and an empty list passes.
    if (geoset.indices.size() % 3 != 0) {
        return std::unexpected(
            fmt::format("{} triangle indices are not whole triangles", geoset.indices.size()));
    }
    // With no vertices, the first index already fails; a geoset with neither vertices nor indices
    // passes.
    for (const std::uint16_t index : geoset.indices) {
        if (index >= vertices) {
            return std::unexpected(
                fmt::format("vertex index {} past the {} vertices", index, vertices));
        }
    }
    // Joint slots are tested whatever their weight, so a slot that adds nothing must still name an
    // existing node.
    for (const auto& joints : geoset.joints) {
        for (const std::uint16_t joint : joints) {
            if (Checked node = check_index(joint, model.nodes.size(), "node"); !node) {
                return node;
            }
        }
    }
    return {};
}

// A parent must stand earlier in the list, which rules out cycles and self-parents and lets a
// single forward pass handle parents before children. For node 3, parent 2 stays, while 3, 5 or a
// number past the list makes it a root, so no separate range test is needed.
void check_nodes(ModelAsset& model, std::vector<std::string>& warnings) {
    for (std::size_t i = 0; i < model.nodes.size(); ++i) {
        Node& node = model.nodes[i];
        if (node.parent && *node.parent >= i) {
            // The text reads `*node.parent`, so it has to be built before the reset.
            warnings.push_back(fmt::format(
                "model \"{}\": node {} \"{}\" has parent {}, not an earlier node; made a root",
                model.name, i, node.name, *node.parent));
            node.parent.reset();
        }
    }
}

void check_materials(ModelAsset& model, std::vector<std::string>& warnings) {
    for (std::size_t m = 0; m < model.materials.size(); ++m) {
        std::vector<Layer>& layers = model.materials[m].layers;
        for (std::size_t l = 0; l < layers.size(); ++l) {
            Layer& layer = layers[l];
            // The optional is tested before it is read; a layer without a texture animation is
            // left alone.
            if (layer.texture_animation &&
                *layer.texture_animation >= model.texture_animations.size()) {
                warnings.push_back(fmt::format(
                    "model \"{}\": material {} layer {}: texture animation {} past the {} "
                    "texture animations; removed",
                    model.name, m, l, *layer.texture_animation, model.texture_animations.size()));
                layer.texture_animation.reset();
            }
            // The index stays in the layer, unlike the animation above, so whoever reads `texture`
            // later still has to compare it with the list size.
            if (layer.texture >= model.textures.size()) {
                warnings.push_back(fmt::format(
                    "model \"{}\": material {} layer {}: texture {} past the {} textures; "
                    "the fallback texture is used",
                    model.name, m, l, layer.texture, model.textures.size()));
            }
        }
    }
}

// Broken geosets go first, so `g` in the extent warnings counts the survivors and can differ from
// the position named in a drop warning.
void check_geosets(ModelAsset& model, std::vector<std::string>& warnings) {
    drop_broken(
        model.geosets, "geoset", model.name,
        [&](const Geoset& geoset) { return check_geoset(geoset, model); }, warnings);
    for (std::size_t g = 0; g < model.geosets.size(); ++g) {
        std::vector<Extent>& extents = model.geosets[g].sequence_extents;
        // An empty list is valid and means no extents per sequence; otherwise there must be one
        // for each sequence.
        if (!extents.empty() && extents.size() != model.sequences.size()) {
            warnings.push_back(fmt::format(
                "model \"{}\": geoset {} has {} sequence extents for {} sequences; removed",
                model.name, g, extents.size(), model.sequences.size()));
            extents.clear();
        }
    }
}

void check_effects(ModelAsset& model, std::vector<std::string>& warnings) {
    // One count serves all the checks below, as none of them changes the node list.
    const std::size_t nodes = model.nodes.size();
    drop_broken(
        model.attachments, "attachment", model.name,
        [&](const Attachment& item) { return check_index(item.node, nodes, "node"); }, warnings);
    drop_broken(
        model.events, "event", model.name,
        [&](const EventObject& item) -> Checked {
            if (Checked node = check_index(item.node, nodes, "node"); !node) {
                return node;
            }
            // An event without a global sequence passes; one that names a missing sequence is
            // dropped whole.
            if (item.global_sequence) {
                return check_index(*item.global_sequence, model.global_sequences.size(),
                                   "global sequence");
            }
            return {};
        },
        warnings);
    for (std::size_t i = 0; i < model.events.size(); ++i) {
        EventObject& event = model.events[i];
        // `get_if` gives null when the effect holds another alternative, so other effects pass
        // untouched.
        const Splat* splat = std::get_if<Splat>(&event.effect);
        if (splat != nullptr && splat->texture >= model.textures.size()) {
            warnings.push_back(
                fmt::format("model \"{}\": event {} \"{}\": splat texture {} past the {} textures; "
                            "the event leaves no decal",
                            model.name, i, event.name, splat->texture, model.textures.size()));
            // This assignment ends the life of the object `splat` points to, so the warning above
            // must be finished first.
            event.effect = event_effect::NoEffect{};
        }
    }
    drop_broken(
        model.particle_emitters, "particle emitter", model.name,
        [&](const ParticleEmitter& item) -> Checked {
            if (Checked node = check_index(item.node, nodes, "node"); !node) {
                return node;
            }
            return check_index(item.texture, model.textures.size(), "texture");
        },
        warnings);
    drop_broken(
        model.ribbon_emitters, "ribbon emitter", model.name,
        [&](const RibbonEmitter& item) -> Checked {
            if (Checked node = check_index(item.node, nodes, "node"); !node) {
                return node;
            }
            return check_index(item.material, model.materials.size(), "material");
        },
        warnings);
}

}  // namespace

// The order of the passes sets the order of the warnings. A second run on the result would repeat
// just the layer texture warnings, since everything else reported has been changed.
std::vector<std::string> check_model(ModelAsset& model) {
    std::vector<std::string> warnings;
    check_nodes(model, warnings);
    check_materials(model, warnings);
    check_geosets(model, warnings);
    check_effects(model, warnings);
    return warnings;
}

}  // namespace vornhall::wc3
