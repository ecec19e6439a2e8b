/*
 * Checks the model file writer and reader against each other and against fixed bytes. Models,
 * random or built by hand, are written, read back and compared, while damaged files must fail with
 * an exact error text. Single records go through `encode_payload` and `decode_payload` alone, so
 * that one byte of a known column can be changed. `to_v7` copies a current model into the version
 * 7 records, which lets the older layout go through the same `read_model_file` and be compared
 * with the newer one.
 */
#include "client/wc3/format/model_file.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/wc3/animation/sample.hpp"
#include "client/wc3/format/binary_read.hpp"
#include "client/wc3/format/binary_write.hpp"
#include "client/wc3/format/manifest_file.hpp"
#include "client/wc3/format/model_layout.hpp"
#include "client/wc3/tests/fixtures.hpp"

namespace vornhall::wc3 {
namespace {

using ByteList = std::vector<std::uint8_t>;

// One text stands for a payload that is cut short as well as for one with bytes left over.
const std::string corrupt_model_text = "corrupt model payload: " + std::string(payload_error_text);

// Gives the words "no error" for a file that decodes, so a wrongly accepted file fails the text
// comparison instead of reaching for an error that is not there.
std::string model_error(const ByteList& file) {
    const auto model = read_model_file(file);
    return model ? std::string("no error") : to_string(model.error());
}

ModelAssetV7 to_v7(const ModelAsset& m) {
    // The members are filled by position, so this order must follow the declaration of
    // `ModelAssetV7`. The empty braces hold the place of the geosets, which need converting one by
    // one below.
    ModelAssetV7 v7{m.name,
                    m.extent,
                    m.sequences,
                    m.global_sequences,
                    m.textures,
                    m.texture_animations,
                    m.materials,
                    {},
                    m.nodes,
                    m.attachments,
                    m.events,
                    m.particle_emitters,
                    m.ribbon_emitters,
                    m.cameras};
    // `vertex_shade` is the field left behind here: a model that has any does not come back equal
    // from a version 7 file.
    for (const Geoset& g : m.geosets) {
        v7.geosets.push_back(GeosetV7{g.material, g.positions, g.normals, g.uv_sets, g.joints,
                                      g.weights, g.indices, g.extent, g.sequence_extents,
                                      g.selection_group, g.animation});
    }
    return v7;
}

TEST(ModelFile, RandomModelsRoundTrip) {
    fixtures::Random random(26);
    for (int i = 0; i < 10000; ++i) {
        const ModelAsset model = fixtures::random_model(random);
        const ByteList file = write_model_file(model);
        const auto decoded = read_model_file(file);
        ASSERT_TRUE(decoded.has_value()) << "model " << i;
        ASSERT_EQ(*decoded, model) << "model " << i;
        // Writing the decoded model again must give the same bytes, which also catches a
        // difference that the comparison of records would not see.
        ASSERT_EQ(write_model_file(*decoded), file) << "model " << i;
    }
}

TEST(ModelFile, HeaderAndPayloadErrorTexts) {
    EXPECT_EQ(model_error({}), "not a model file (magic [])");
    // Magic and version are right, but six bytes are less than the eight of a full header, so the
    // file counts as no model and its bytes are listed.
    EXPECT_EQ(model_error({'K', 'Y', 'R', 'M', 8, 0}),
              "not a model file (magic [75, 89, 82, 77, 8, 0])");
    // A whole header with nothing after it passes the magic and version checks and fails only in
    // the payload.
    EXPECT_EQ(model_error({'K', 'Y', 'R', 'M', 8, 0, 0, 0}), corrupt_model_text);
    EXPECT_EQ(model_error(write_manifest_file({})), "not a model file (magic [75, 89, 82, 73])");
    ByteList v9 = write_model_file({});
    // Byte 4 follows the four magic bytes and is the low byte of the version, so 8 becomes 9 and
    // the payload stays valid.
    v9[4] = 9;
    EXPECT_EQ(model_error(v9),
              "asset format version 9, but this build reads version 8; rebuild assets with "
              "`vornhall-convert-assets --out dist/assets`");
    ByteList extra = write_model_file({});
    // The payload must be used up exactly: one zero byte after a complete model is already an
    // error, in version 7 files too.
    extra.push_back(0);
    EXPECT_EQ(model_error(extra), corrupt_model_text);
    ByteList extra_v7 = write_model_v7_file({});
    extra_v7.push_back(0);
    EXPECT_EQ(model_error(extra_v7), corrupt_model_text);
}

TEST(ModelFile, SmallestModelDecodes) {
    const ByteList payload = encode_model_payload({});
    // Name length, 28 float bytes of the extent, then one empty length for each of the 12 lists.
    ByteList expected(1 + 28 + 12, 0);
    EXPECT_EQ(payload, expected);
    const auto model = read_model_file(write_model_file({}));
    ASSERT_TRUE(model.has_value());
    EXPECT_EQ(*model, ModelAsset{});
}

TEST(ModelFile, EnumTagsBeyondTheirVariantsAreCorrupt) {
    // A layer's first column is its filter mode: one 4-bit value.
    Layer layer;
    // `Modulate2x` is the last mode, stored as 6. Four bits can hold up to 15, so 7 is the first
    // value that fits the column and still names no mode.
    layer.filter_mode = FilterMode::Modulate2x;
    ByteList payload = encode_payload(layer);
    ASSERT_EQ(payload[0], 6);
    EXPECT_EQ(decode_payload<Layer>(payload)->filter_mode, FilterMode::Modulate2x);
    payload[0] = 7;
    EXPECT_FALSE(decode_payload<Layer>(payload).has_value());

    // A splat's blend mode follows its two-byte texture index: one base-6 value.
    Splat splat;
    // A base-6 digit runs from 0 to 5 and the last mode is 4, which leaves 5 as the one digit to
    // refuse.
    splat.blend_mode = EmitterFilterMode::AlphaKey;
    payload = encode_payload(splat);
    ASSERT_EQ(payload[2], 4);
    EXPECT_EQ(decode_payload<Splat>(payload)->blend_mode, EmitterFilterMode::AlphaKey);
    payload[2] = 5;
    EXPECT_FALSE(decode_payload<Splat>(payload).has_value());

    // A node's kind follows its name's length byte: one 4-bit value, 0 to 8.
    Node node;
    // The name is empty, so its length takes byte 0 and the kind lands in byte 1.
    node.kind = NodeKind::CollisionShape;
    payload = encode_payload(node);
    ASSERT_EQ(payload[1], 8);
    EXPECT_EQ(decode_payload<Node>(payload)->kind, NodeKind::CollisionShape);
    payload[1] = 9;
    EXPECT_FALSE(decode_payload<Node>(payload).has_value());

    // HeadOrTail is base 3: every digit is one of its three variants.
    ParticleEmitter emitter;
    // With no spare digit there is no bad tag to try, so only the round trip of the last variant
    // is checked.
    emitter.head_or_tail = HeadOrTail::Both;
    EXPECT_EQ(decode_payload<ParticleEmitter>(encode_payload(emitter))->head_or_tail,
              HeadOrTail::Both);
}

TEST(ModelFile, AbsentAndEmptyTracksDiffer) {
    const Attachment absent{3, "Chest", 7, std::nullopt};
    const Attachment empty{3, "Chest", 7, Track<float>{Interpolation::Linear, std::nullopt, {}}};
    const ByteList absent_payload = encode_payload(absent);
    const ByteList empty_payload = encode_payload(empty);
    EXPECT_NE(absent_payload, empty_payload);
    const auto absent_read = decode_payload<Attachment>(absent_payload);
    const auto empty_read = decode_payload<Attachment>(empty_payload);
    ASSERT_TRUE(absent_read && empty_read);
    EXPECT_FALSE(absent_read->visibility.has_value());
    ASSERT_TRUE(empty_read->visibility.has_value());
    // A track without keys gives the fallback passed in, here 0.25, so an empty track can be
    // sampled without a key to start from.
    EXPECT_EQ(sample_scalar_track(*empty_read->visibility, SampleTime{{}, 0, 50, 0, 100}, 0.25F),
              0.25F);
}

TEST(ModelFile, OtherTexturesAndNoEffectEventsKeepTheirData) {
    ModelAsset model;
    model.textures = {Texture{texture_source::Other{"Doodads\\Odd"}, true, false}};
    model.nodes = {Node{"FootLeft", NodeKind::Helper, std::nullopt, {}, 0, {}, {}, {}}};
    model.events = {EventObject{0, "FPT1", {10, 20}, std::nullopt, event_effect::NoEffect{}}};
    const auto read = read_model_file(write_model_file(model));
    ASSERT_TRUE(read.has_value());
    // `std::get` throws if the source came back as another alternative, so a changed kind fails
    // here as well as a changed text.
    EXPECT_EQ(std::get<texture_source::Other>(read->textures[0].source).text, "Doodads\\Odd");
    EXPECT_EQ(read->events[0], model.events[0]);
}

TEST(ModelFile, Version7AndVersion8GiveEqualRecords) {
    ModelAsset model = fixtures::synthetic_model(2, 30);
    model.cameras = {Camera{
        "Portrait", {1, 2, 3}, std::nullopt, {0, 0, 1}, std::nullopt, {0.5F, {}}, 0.7F, 5000, 8}};

    // Without geosets the two payloads are the same bytes.
    ModelAsset bare = model;
    bare.geosets.clear();
    EXPECT_EQ(encode_model_v7_payload(to_v7(bare)), encode_model_payload(bare));

    // Version 7 cannot carry the shade, so it is cleared before both files are written; otherwise
    // only the version 8 model would still have it.
    for (Geoset& geoset : model.geosets) {
        geoset.vertex_shade.clear();
    }
    const auto v7 = read_model_file(write_model_v7_file(to_v7(model)));
    const auto v8 = read_model_file(write_model_file(model));
    ASSERT_TRUE(v7.has_value());
    ASSERT_TRUE(v8.has_value());
    EXPECT_EQ(*v7, *v8);
    EXPECT_EQ(*v7, model);
}

TEST(ModelFile, UpgradeLeavesEveryVertexShadeEmpty) {
    fixtures::Random random(7);
    for (int i = 0; i < 50; ++i) {
        ModelAsset model = fixtures::random_model(random);
        // The file is written from the model with its shade still in place; the shade is cleared
        // only afterwards, to make the expected result.
        const auto read = read_model_file(write_model_v7_file(to_v7(model)));
        ASSERT_TRUE(read.has_value());
        for (Geoset& geoset : model.geosets) {
            geoset.vertex_shade.clear();
        }
        EXPECT_EQ(*read, model);
    }
}

}  // namespace
}  // namespace vornhall::wc3
