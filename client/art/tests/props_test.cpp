/*
 * Builds single props and checks the parts of their models that the rest of the game can see:
 * named sequences, node rotations, particle emitters and texture coordinates. Opening a gate and
 * pulling a lever are both played as the "Death" sequence, so those tests sample a node's rotation
 * track at the ends of a sequence and compare the two poses. Nodes are picked by fixed index,
 * which ties the tests to the order in which a prop adds its nodes.
 */
#include "client/art/props.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "client/wc3/animation/sample.hpp"
#include "client/wc3/format/model_file.hpp"

namespace vornhall::art {
namespace {

// The result refers into `model`, so the model must outlive it; a temporary must not be passed and
// the reference kept.
const wc3::Sequence& sequence_named(const wc3::ModelAsset& model, std::string_view name) {
    const auto found = std::find_if(model.sequences.begin(), model.sequences.end(),
                                    [&](const wc3::Sequence& s) { return s.name == name; });
    EXPECT_NE(found, model.sequences.end()) << name;
    return *found;
}

/// The rotation of node `node` at the start and at the end of a sequence.
std::pair<wc3::Quat, wc3::Quat> turn_through(const wc3::ModelAsset& model, std::size_t node,
                                             std::string_view name) {
    const wc3::Sequence& s = sequence_named(model, name);
    const wc3::Track<wc3::Quat>& track = *model.nodes.at(node).rotation;
    // Both samples use the sequence's own start and end as their window and differ only in the
    // time asked for. The node must have a rotation track.
    return {wc3::sample_quat_track(track, {{}, 0, s.start, s.start, s.end}),
            wc3::sample_quat_track(track, {{}, 0, s.end, s.start, s.end})};
}

TEST(Props, AGateStandsClosedAndOpensInItsDeath) {
    const wc3::ModelAsset gate = build_prop("gate", PropKind::Gate);
    EXPECT_TRUE(sequence_named(gate, "Stand").looping);
    EXPECT_FALSE(sequence_named(gate, "Death").looping);
    for (std::size_t leaf : {std::size_t{1}, std::size_t{2}}) {
        const auto [stand_start, stand_end] = turn_through(gate, leaf, "Stand");
        EXPECT_EQ(stand_start, wc3::identity_quat);
        EXPECT_EQ(stand_end, wc3::identity_quat);
        // A quaternion holds the sine of half its angle. A turn of 100 degrees about z puts sin
        // 50, about 0.766, in component 2; the sign is dropped, so a leaf may swing either way.
        const auto [closed, open] = turn_through(gate, leaf, "Death");
        EXPECT_EQ(closed, wc3::identity_quat);
        // Opened by about a hundred degrees about the vertical.
        EXPECT_NEAR(std::abs(open[2]), std::sin(50.0F * 3.14159265F / 180.0F), 1e-4F);
    }
}

TEST(Props, ALeverIsPulledInItsDeath) {
    const wc3::ModelAsset lever = build_prop("lever", PropKind::Lever);
    const auto [rest, pulled] = turn_through(lever, 1, "Death");
    // Component 1 belongs to the y axis. The change of sign means the lever passes through
    // upright, and 0.2 asks for about 23 degrees on each side, since sin 11.5 is 0.2.
    EXPECT_GT(rest[1], 0.2F);
    EXPECT_LT(pulled[1], -0.2F);
}

TEST(Props, FireBurnsOnTorchesBraziersAndTheFlameEmitter) {
    for (const PropKind kind : {PropKind::Torch, PropKind::Brazier, PropKind::Flame}) {
        const wc3::ModelAsset model = build_prop("fire", kind);
        ASSERT_EQ(model.particle_emitters.size(), 1U) << prop_word(kind);
        const wc3::ParticleEmitter& fire = model.particle_emitters[0];
        // The emitter refers to its node by index, and that node must be of the emitter kind.
        EXPECT_EQ(model.nodes.at(fire.node).kind, wc3::NodeKind::ParticleEmitter2);
        EXPECT_GT(fire.emission_rate.value, 0.0F);
        EXPECT_FALSE(fire.visibility.has_value()) << "fire burns in every sequence";
    }
}

TEST(Props, WallTexturesRepeatEveryTwoMetres) {
    const wc3::ModelAsset wall = build_prop("wall", PropKind::Wall);
    ASSERT_EQ(wall.geosets.size(), 1U);
    const wc3::Geoset& face = wall.geosets[0];
    // Across any face the texture coordinates change by one for every 128 units (2 m).
    for (std::size_t i = 0; i + 3 < face.positions.size(); i += 4) {
        // Vertices come in fours, one group a face: a to b runs along the width and b to c along
        // the height. A face 256 units wide must therefore span 2 in the first texture coordinate.
        const auto& a = face.positions[i];
        const auto& b = face.positions[i + 1];
        const auto& c = face.positions[i + 2];
        const float width = std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
        const float height = std::hypot(c[0] - b[0], c[1] - b[1], c[2] - b[2]);
        EXPECT_NEAR(std::abs(face.uv_sets[0][i + 1][0] - face.uv_sets[0][i][0]), width / 128.0F,
                    1e-5F);
        EXPECT_NEAR(std::abs(face.uv_sets[0][i + 2][1] - face.uv_sets[0][i + 1][1]),
                    height / 128.0F, 1e-5F);
    }
    // Coordinates beyond 1 repeat the picture only when the texture wraps in both directions.
    EXPECT_TRUE(wall.textures.at(0).wrap_width);
    EXPECT_TRUE(wall.textures.at(0).wrap_height);
}

TEST(Props, EffectsAreBornStandAndDie) {
    const wc3::ModelAsset effect = build_prop("effect", PropKind::Effect);
    // Birth and death play once, while the standing part repeats for as long as the effect lasts.
    EXPECT_FALSE(sequence_named(effect, "Birth").looping);
    EXPECT_TRUE(sequence_named(effect, "Stand").looping);
    EXPECT_FALSE(sequence_named(effect, "Death").looping);
    EXPECT_EQ(effect.particle_emitters.size(), 1U);
}

}  // namespace
}  // namespace vornhall::art
