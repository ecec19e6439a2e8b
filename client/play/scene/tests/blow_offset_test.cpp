// Where an attack's blow lands: the weapon rule and the measured blow offsets of attack
// sequences, on small hand-made models whose hand moves as each case needs.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "client/art/fixtures.hpp"
#include "client/play/scene/blows.hpp"
#include "client/wc3/model/weapon_nodes.hpp"

namespace vornhall::play {
namespace {

using wc3::Vec3;

wc3::Node bone(std::string name, std::optional<std::uint16_t> parent, Vec3 pivot = {},
               wc3::NodeKind kind = wc3::NodeKind::Bone) {
    wc3::Node node;
    node.name = std::move(name);
    node.parent = parent;
    node.pivot = pivot;
    node.kind = kind;
    return node;
}

/// A model with one sequence of `length` ms and a node `hand` (under a root) that moves along
/// x by the given keys (times from the sequence's start).
wc3::ModelAsset moving(std::string hand, std::uint32_t length,
                       std::vector<std::pair<std::uint32_t, float>> keys) {
    wc3::ModelAsset model;
    model.nodes.push_back(bone("Root", std::nullopt));
    wc3::Node moved = bone(std::move(hand), 0, {5.0f, 0.0f, 40.0f});
    wc3::Track<Vec3> track;
    track.interpolation = wc3::Interpolation::Linear;
    for (const auto& [at, x] : keys) {
        track.keys.push_back({at, {x, 0.0f, 0.0f}, std::nullopt});
    }
    moved.translation = std::move(track);
    model.nodes.push_back(std::move(moved));
    model.sequences.push_back({"Attack", 0, length, false});
    return model;
}

float offset_of(const wc3::ModelAsset& model, std::size_t sequence = 0) {
    ImpactFrames frames;
    return blow_offset(frames, asset::AssetId<wc3::ModelAsset>{1}, model, sequence);
}

TEST(BlowOffset, MeasuresTheMomentTheFastestHandSlowsAndFallsBackWhereItCannot) {
    struct Case {
        const char* what;
        wc3::ModelAsset model;
        float expected;
    };
    const Case cases[] = {
        // 800 ms: 64 units in the 50 ms up to 350, slow before and after.
        {"the scene's unit: the blow where the swing ends", art::scene_unit_model("unit"), 350.0f},
        {"39 ms is too short to measure", moving("Hand", 39, {{0, 0}, {30, 0}, {39, 60}}),
         0.4f * 39.0f},
        {"40 ms is measured: fast to the last sample answers the peak's step",
         moving("Hand", 40, {{0, 0}, {30, 0}, {40, 60}}), 30.0f},
        {"no hand or weapon node", moving("Elbow", 800, {{0, 0}, {300, 0}, {350, 64}}),
         0.4f * 800.0f},
        {"a hand never faster than 150 units a second",
         moving("Hand Left", 800, {{0, 0}, {800, 110}}), 0.4f * 800.0f},
        {"a held item counts as a hand", moving("Held Sword", 800, {{0, 0}, {500, 0}, {510, 30}}),
         510.0f},
        {"a blow at the very start is held to 0.15 of the length",
         moving("Hand", 800, {{0, 0}, {10, 50}, {800, 50}}), 0.15f * 800.0f},
        {"a blow at the very end is held to 0.85 of the length",
         moving("Hand", 800, {{0, 0}, {790, 0}, {800, 50}}), 0.85f * 800.0f},
        {"a sequence of over a minute is not posed",
         moving("Hand", 61'000, {{0, 0}, {300, 0}, {350, 64}}), 0.4f * 61'000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t attack = c.model.sequences.size() > 5 ? 5 : 0;
        EXPECT_FLOAT_EQ(offset_of(c.model, attack), c.expected);
    }
}

TEST(BlowOffset, EveryAnswerIsKeptIncludingTheZeroOfAMissingSequence) {
    const wc3::ModelAsset model = moving("Hand", 800, {{0, 0}, {300, 0}, {350, 64}});
    ImpactFrames frames;
    const asset::AssetId<wc3::ModelAsset> id{7};
    EXPECT_EQ(blow_offset(frames, id, model, 3), 0.0f);
    ASSERT_TRUE(frames.offsets.contains({id, 3}));
    EXPECT_EQ(frames.offsets.at({id, 3}), 0.0f);

    EXPECT_FLOAT_EQ(blow_offset(frames, id, model, 0), 350.0f);
    // The kept answer is given without measuring again.
    frames.offsets.at({id, 0}) = 123.0f;
    EXPECT_EQ(blow_offset(frames, id, model, 0), 123.0f);
    // Another model under another id is measured on its own.
    EXPECT_EQ(blow_offset(frames, asset::AssetId<wc3::ModelAsset>{8}, model, 0), 350.0f);
}

TEST(BlowOffset, SegmentSpeedsAreUnitsASecondBetweenSamplesTenMillisecondsApart) {
    EXPECT_TRUE(segment_speeds({}).empty());
    EXPECT_TRUE(segment_speeds({glm::vec3(1.0f)}).empty());
    const std::vector<float> speeds =
        segment_speeds({glm::vec3(0.0f), glm::vec3(3.0f, 4.0f, 0.0f), glm::vec3(3.0f, 4.0f, 0.0f)});
    ASSERT_EQ(speeds.size(), 2u);
    EXPECT_FLOAT_EQ(speeds[0], 500.0f);
    EXPECT_FLOAT_EQ(speeds[1], 0.0f);
}

/// A model whose node 1 ("Sword", under "Hand Right") carries a weapon attachment, with one
/// geoset of three vertices: two on the sword (bones 1 and 3) and one on the hand.
wc3::ModelAsset armed() {
    wc3::ModelAsset model;
    model.nodes.push_back(bone("Hand Right", std::nullopt, {0.0f, 0.0f, 0.0f}));
    model.nodes.push_back(bone("Sword", 0, {1.0f, 0.0f, 0.0f}));
    model.nodes.push_back(bone("Weapon Ref", 1, {}, wc3::NodeKind::Attachment));
    model.nodes.push_back(bone("Sword Tip", 1, {}));
    model.attachments.push_back({2, "", 0, std::nullopt});
    wc3::Material solid;
    solid.layers.push_back({});
    model.materials.push_back(solid);
    wc3::Geoset geoset;
    geoset.positions = {{1.0f, 0.0f, 2.0f}, {1.0f, 0.0f, 9.0f}, {0.0f, 0.0f, 30.0f}};
    geoset.joints = {{1, 0, 0, 0}, {3, 1, 0, 0}, {0, 0, 0, 0}};
    geoset.weights = {{255, 0, 0, 0}, {128, 127, 0, 0}, {255, 0, 0, 0}};
    model.geosets.push_back(geoset);
    return model;
}

TEST(WeaponNodes, TheOwnWeaponIsTheBoneUnderTheFirstWeaponPoint) {
    struct Case {
        const char* what;
        void (*change)(wc3::ModelAsset&);
        std::optional<std::size_t> expected;
    };
    const Case cases[] = {
        {"the sword carries the point", [](wc3::ModelAsset&) {}, 1},
        {"an alternate point is passed over",
         [](wc3::ModelAsset& m) { m.nodes[2].name = "Weapon Alternate Ref"; }, std::nullopt},
        {"a hand is no weapon of its own",
         [](wc3::ModelAsset& m) { m.nodes[1].name = "Hand Sword"; }, std::nullopt},
        {"a helper may be the weapon",
         [](wc3::ModelAsset& m) { m.nodes[1].kind = wc3::NodeKind::Helper; }, 1},
        {"a light is not", [](wc3::ModelAsset& m) { m.nodes[1].kind = wc3::NodeKind::Light; },
         std::nullopt},
        {"only the first weapon point counts",
         [](wc3::ModelAsset& m) {
             m.nodes.push_back(bone("Weapon Second", 0, {}, wc3::NodeKind::Attachment));
             m.attachments.insert(m.attachments.begin(), {4, "", 0, std::nullopt});
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wc3::ModelAsset model = armed();
        c.change(model);
        EXPECT_EQ(wc3::own_weapon_node(model), c.expected);
    }
}

TEST(WeaponNodes, TheSubtreeAndTheTipComeFromTheWeaponsOwnVertices) {
    wc3::ModelAsset model = armed();
    // A child listed before its parent stays out.
    model.nodes.push_back(bone("Late", 5));
    model.nodes.push_back(bone("Gem", 3));
    EXPECT_EQ(wc3::weapon_subtree(model, 1), (std::vector<std::uint8_t>{0, 1, 1, 1, 0, 1}));
    EXPECT_EQ(wc3::weapon_subtree(model, 9), (std::vector<std::uint8_t>(6, 0)));

    // The hand's vertex is farther but hangs from the hand.
    const std::vector<wc3::TrailedWeapon> found = wc3::find_weapon_nodes(model, {});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].node, 1u);
    EXPECT_EQ(found[0].tip_node, 3u);
    EXPECT_EQ(found[0].base, glm::vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(found[0].tip, glm::vec3(1.0f, 0.0f, 9.0f));

    // Named nodes, case and blanks aside; a name that matches nothing is left out.
    const std::vector<std::string> names = {"Nothing", " SWORD "};
    const std::vector<wc3::TrailedWeapon> named = wc3::find_weapon_nodes(model, names);
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0], found[0]);
    // The tip alone carries no vertex that hangs from it only.
    EXPECT_FALSE(wc3::measure_weapon(model, 3).has_value());

    // A glowing (additive) geoset gives no tip.
    model.materials[0].layers[0].filter_mode = wc3::FilterMode::Additive;
    EXPECT_FALSE(wc3::measure_weapon(model, 1).has_value());
}

}  // namespace
}  // namespace vornhall::play
