#include "client/art/fixtures.hpp"

#include <utility>

#include <fmt/format.h>

#include "engine/core/panic.hpp"

#include "client/art/builders.hpp"
#include "client/art/development.hpp"
#include "client/art/textures.hpp"
#include "client/wc3/asset_file.hpp"

namespace vornhall::art {

namespace {

/// Adds a model that must pass the model checks: one that fails is a broken fixture.
void add_checked(PackBuilder& pack, const std::string& source, wc3::ModelAsset model) {
    if (auto added = pack.add_model(source, std::move(model)); !added) {
        panic(fmt::format("fixture model {} fails the model checks: {}", source, added.error()));
    }
}

}  // namespace

wc3::ModelAsset minimal_model(std::string name) {
    wc3::ModelAsset model;
    model.name = std::move(name);
    model.nodes.push_back(bone("Bone_Root", std::nullopt, {0.0F, 0.0F, 0.0F}));
    model.textures.push_back(path_texture(std::string(minimal_texture_path)));
    model.materials.push_back(single_layer(0, wc3::FilterMode::None));
    wc3::Sequence stand;
    stand.name = "Stand";
    stand.end = 1000;
    stand.looping = true;
    model.sequences.push_back(stand);
    GeosetBuilder box(0);
    box.add_box({-32.0F, -32.0F, 0.0F}, {32.0F, 32.0F, 64.0F}, 0);
    model.geosets.push_back(std::move(box).finish(1));
    model.extent = model_bounds(model.geosets);
    model.sequences[0].extent = model.extent;
    return model;
}

AssetPack minimal_pack() {
    PackBuilder pack;
    add_checked(pack, std::string(minimal_model_path), minimal_model());
    pack.add_texture(std::string(minimal_texture_path),
                     draw_texture({.kind = TextureKind::Swatch, .tint = {180, 120, 60}}));
    return std::move(pack).finish();
}

AssetPack broken_manifest_pack() {
    AssetPack pack = minimal_pack();
    std::vector<std::uint8_t>& manifest = pack.files.at(std::string(manifest_file_name));
    // One byte past the record: every reader must use the payload to its last byte.
    manifest.push_back(0);
    return pack;
}

AssetPack figure_pack() {
    auto pack = build_pack({.paths = {std::string(figure_model_path)}});
    if (!pack) {
        panic(fmt::format("the figure fixture can't be made: {}", pack.error().front()));
    }
    return std::move(*pack);
}

}  // namespace vornhall::art
