/*
 * Turns the bytes of a model file into a `ModelAsset` and back. Reading splits off the header,
 * picks the record type by version, decodes the payload and passes the older record through
 * `upgrade_model_v7`, so callers deal with one type. Writing encodes the payload first and then
 * joins it with the magic and version. A header error is passed on as it is, while a payload error
 * is wrapped by `corrupt_model`.
 */
#include "client/wc3/format/model_file.hpp"

#include <array>
#include <utility>

#include "client/wc3/format/binary_read.hpp"
#include "client/wc3/format/binary_write.hpp"
#include "client/wc3/format/model_layout.hpp"

namespace vornhall::wc3 {

namespace {

constexpr std::string_view model_kind = "model";
// `read_model_file` branches on 7 and decodes anything else as the current record, so another
// entry here needs its own branch there.
constexpr std::array<std::uint32_t, 2> model_versions{7, ASSET_FORMAT_VERSION};

AssetFormatError corrupt_model(const PayloadError& error) {
    return AssetFormatError{AssetFormatError::CorruptPayload{model_kind, std::string(error.text)}};
}

}  // namespace

// Takes the record by value so its lists can be moved instead of copied. Geosets are rebuilt one
// at a time because their type differs between the versions; the other lists move over whole.
ModelAsset upgrade_model_v7(ModelAssetV7 model) {
    std::vector<Geoset> geosets;
    geosets.reserve(model.geosets.size());
    for (GeosetV7& old : model.geosets) {
        // The older geoset has no `vertex_shade`, so the new one starts with an empty list.
        geosets.push_back(Geoset{
            .material = old.material,
            .positions = std::move(old.positions),
            .normals = std::move(old.normals),
            .uv_sets = std::move(old.uv_sets),
            .joints = std::move(old.joints),
            .weights = std::move(old.weights),
            .indices = std::move(old.indices),
            .extent = old.extent,
            .sequence_extents = std::move(old.sequence_extents),
            .selection_group = old.selection_group,
            .animation = std::move(old.animation),
            .vertex_shade = {},
        });
    }
    return ModelAsset{
        .name = std::move(model.name),
        .extent = model.extent,
        .sequences = std::move(model.sequences),
        .global_sequences = std::move(model.global_sequences),
        .textures = std::move(model.textures),
        .texture_animations = std::move(model.texture_animations),
        .materials = std::move(model.materials),
        .geosets = std::move(geosets),
        .nodes = std::move(model.nodes),
        .attachments = std::move(model.attachments),
        .events = std::move(model.events),
        .particle_emitters = std::move(model.particle_emitters),
        .ribbon_emitters = std::move(model.ribbon_emitters),
        .cameras = std::move(model.cameras),
    };
}

std::expected<ModelAsset, AssetFormatError> read_model_file(std::span<const std::uint8_t> file) {
    const auto payload = split_asset_file(file, MODEL_MAGIC, model_kind, model_versions);
    if (!payload) {
        return std::unexpected(payload.error());
    }
    // The version must be tested before decoding, since the two payloads differ in their geoset
    // fields.
    if (payload->version == 7) {
        auto model = decode_payload<ModelAssetV7>(payload->bytes);
        if (!model) {
            return std::unexpected(corrupt_model(model.error()));
        }
        return upgrade_model_v7(std::move(*model));
    }
    auto model = decode_payload<ModelAsset>(payload->bytes);
    if (!model) {
        return std::unexpected(corrupt_model(model.error()));
    }
    // `*model` is an lvalue inside the expected, so without the move the whole model would be
    // copied into the result.
    return std::move(*model);
}

std::vector<std::uint8_t> encode_model_payload(const ModelAsset& model) {
    return encode_payload(model);
}

std::vector<std::uint8_t> encode_model_v7_payload(const ModelAssetV7& model) {
    return encode_payload(model);
}

std::vector<std::uint8_t> write_model_file(const ModelAsset& model) {
    // The version number must belong to the record that was encoded, as the reader chooses the
    // layout by it alone.
    return join_asset_file(MODEL_MAGIC, ASSET_FORMAT_VERSION, encode_model_payload(model));
}

std::vector<std::uint8_t> write_model_v7_file(const ModelAssetV7& model) {
    // This 7 has to match the branch in `read_model_file`; under the current number the payload
    // would be read as geosets with a `vertex_shade`.
    return join_asset_file(MODEL_MAGIC, 7, encode_model_v7_payload(model));
}

}  // namespace vornhall::wc3
