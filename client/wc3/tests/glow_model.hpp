#pragma once
// Test support for the glows: a small skinned swordsman (body, head and an arm whose sword
// hangs from its own bone below a "Weapon Ref" point, with "Head Ref" and "Chest Ref") and
// its pack. Header-only, so the benchmarks use it too.
//
// Nodes: 0 root, 1 chest, 2 head, 3 arm, 4 sword, 5 "Weapon Ref" (on the sword), 6 "Head Ref",
// 7 "Chest Ref". Geosets: 0 body (material 0), 1 blade (material 1). Sequences: "Stand"
// 0-1000, "Attack" 1100-2100 (the arm swings the sword forward and up by 1600).

#include <cstdint>
#include <string>
#include <utility>

#include "engine/core/panic.hpp"

#include "client/art/builders.hpp"
#include "client/art/pack.hpp"
#include "client/art/textures.hpp"
#include "client/wc3/format/model.hpp"

namespace vornhall::wc3::testing {

inline constexpr std::string_view glow_model_path = "fixtures/swordsman.mdx";
inline constexpr std::string_view glow_texture_path = "fixtures/swordsman.png";

namespace glow_nodes {
inline constexpr std::uint16_t root = 0, chest = 1, head = 2, arm = 3, sword = 4, weapon_ref = 5,
                               head_ref = 6, chest_ref = 7;
}  // namespace glow_nodes

/// The swordsman.
inline ModelAsset glow_model(std::string name = std::string(glow_model_path)) {
    using art::bone;
    namespace n = glow_nodes;
    ModelAsset model;
    model.name = std::move(name);
    model.textures.push_back(art::path_texture(std::string(glow_texture_path)));
    model.materials.push_back(art::single_layer(0, FilterMode::None));
    model.materials.push_back(art::single_layer(0, FilterMode::None));
    model.nodes.push_back(bone("Bone_Root", std::nullopt, {0.0F, 0.0F, 0.0F}));
    model.nodes.push_back(bone("Bone_Chest", n::root, {0.0F, 0.0F, 40.0F}));
    model.nodes.push_back(bone("Bone_Head", n::chest, {0.0F, 0.0F, 56.0F}));
    model.nodes.push_back(bone("Bone_Arm", n::chest, {0.0F, -16.0F, 56.0F}));
    model.nodes.push_back(bone("Bone_Sword", n::arm, {6.0F, -22.0F, 36.0F}));
    model.nodes.push_back(
        bone("Weapon Ref", n::sword, {6.0F, -22.0F, 36.0F}, NodeKind::Attachment));
    model.nodes.push_back(bone("Head Ref", n::head, {0.0F, 0.0F, 72.0F}, NodeKind::Attachment));
    model.nodes.push_back(bone("Chest Ref", n::chest, {0.0F, 0.0F, 46.0F}, NodeKind::Attachment));
    for (std::uint16_t point : {n::weapon_ref, n::head_ref, n::chest_ref}) {
        Attachment attachment;
        attachment.node = point;
        attachment.attachment_id = static_cast<std::uint32_t>(model.attachments.size());
        model.attachments.push_back(attachment);
    }
    art::TrackBuilder<Quat> swing;
    swing.add(0, art::euler(0.0F, 0.0F, 0.0F));
    swing.add(1100, art::euler(0.0F, 0.0F, 0.0F));
    swing.add(1600, art::euler(0.0F, -80.0F, 0.0F));
    swing.add(2100, art::euler(0.0F, 0.0F, 0.0F));
    model.nodes[n::arm].rotation = swing.finish();

    Sequence stand;
    stand.name = "Stand";
    stand.end = 1000;
    stand.looping = true;
    Sequence attack;
    attack.name = "Attack";
    attack.start = 1100;
    attack.end = 2100;
    model.sequences = {stand, attack};

    art::GeosetBuilder body(0);
    body.add_box({-8.0F, -12.0F, 0.0F}, {8.0F, 12.0F, 56.0F}, n::chest);
    body.add_box({-7.0F, -7.0F, 56.0F}, {7.0F, 7.0F, 72.0F}, n::head);
    body.add_box({-3.0F, -20.0F, 34.0F}, {3.0F, -14.0F, 56.0F}, n::arm);
    art::GeosetBuilder blade(1);
    blade.add_box({4.0F, -24.0F, 8.0F}, {8.0F, -20.0F, 36.0F}, n::sword);
    blade.add_box({3.0F, -25.0F, 36.0F}, {9.0F, -19.0F, 38.0F}, n::sword);
    model.geosets.push_back(std::move(body).finish(2));
    model.geosets.push_back(std::move(blade).finish(2));
    model.extent = art::model_bounds(model.geosets);
    for (Sequence& sequence : model.sequences) {
        sequence.extent = model.extent;
    }
    return model;
}

/// The swordsman and its texture.
inline art::AssetPack glow_pack() {
    art::PackBuilder pack;
    if (!pack.add_model(std::string(glow_model_path), glow_model())) {
        panic("the swordsman fails the model checks");
    }
    pack.add_texture(std::string(glow_texture_path),
                     art::draw_texture({.kind = art::TextureKind::Swatch, .tint = {150, 120, 90}}));
    return std::move(pack).finish();
}

}  // namespace vornhall::wc3::testing
