/*
 * Checks posing from a single node up to a whole model by building small nodes whose sampled
 * values are known in advance. One helper keys a constant value and another keys x to the time
 * itself, so a wrong sample or blend weight shows up directly as a wrong number. Most tests pass
 * such a node to `pose_node` and push points and directions through the resulting matrix, and some
 * also rebuild that matrix from the returned translation, rotation and scale. The later tests
 * cover `decompose_affine`, `pose_nodes` and `model_has_animation`. Each test builds its own
 * input, so the tests can run in any order.
 */
#include "client/wc3/animation/pose.hpp"

#include <cmath>
#include <limits>
#include <numbers>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "client/wc3/tests/allocations.hpp"

namespace vornhall::wc3 {
namespace {

constexpr float pi = std::numbers::pi_v<float>;
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// `time`, `start` and `end` lie on the same absolute timeline as the track keys. The default
// window of 0 to 1000 spans all of `key_times`, so tests that don't care about sequences can pass
// the time alone.
SampleTime at(std::uint32_t time, std::uint32_t start = 0, std::uint32_t end = 1000) {
    return SampleTime{{}, 0, time, start, end};
}

/// The rotation of `radians` about `axis` as a model quaternion (x, y, z, w).
Quat turn(glm::vec3 axis, float radians) {
    // The axis may have any length except zero, because normalizing a zero vector gives NaN
    // components.
    const glm::quat q = glm::angleAxis(radians, glm::normalize(axis));
    // Copies by member name because glm's four-value constructor takes w first, while `Quat` keeps
    // w last.
    return {q.x, q.y, q.z, q.w};
}

/// The key times of the test tracks: every start and end of `clock_model`'s sequences.
constexpr std::uint32_t key_times[] = {0, 100, 400, 500, 900, 1000};

/// A node that sits still at the given values.
Node still(Vec3 translation, Quat rotation, Vec3 scale = {1, 1, 1}) {
    Node node;
    node.translation = Track<Vec3>{Interpolation::Linear, std::nullopt, {}};
    node.rotation = Track<Quat>{Interpolation::Linear, std::nullopt, {}};
    node.scaling = Track<Vec3>{Interpolation::Linear, std::nullopt, {}};
    // Keys must be added in ascending time. Having one on both bounds of each sequence means a
    // sample limited to a sequence's window still finds keys there, so the node holds its values
    // in every sequence.
    for (const std::uint32_t time : key_times) {
        node.translation->keys.push_back({time, translation, {}});
        node.rotation->keys.push_back({time, rotation, {}});
        node.scaling->keys.push_back({time, scale, {}});
    }
    return node;
}

/// A node whose translation x is the time.
Node clock_node() {
    Node node;
    node.translation = Track<Vec3>{Interpolation::Linear, std::nullopt, {}};
    for (const std::uint32_t time : key_times) {
        // Linear interpolation keeps x equal to the time between keys too: at 650, between the
        // keys at 500 and 900, x = 500 + 400 · 150/400 = 650.
        node.translation->keys.push_back({time, {float(time), 0, 0}, {}});
    }
    return node;
}

// glm indexes the column first, so column 3 holds the translation. A NaN element fails the check
// as well, since no comparison with NaN holds.
void expect_near(const glm::mat4& actual, const glm::mat4& expected, float tolerance = 1e-5f) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            EXPECT_NEAR(actual[c][r], expected[c][r], tolerance) << "column " << c << " row " << r;
        }
    }
}

void expect_near(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

/// The same rotation whatever the sign.
void expect_same_rotation(glm::quat actual, glm::quat expected, float tolerance = 1e-5f) {
    // q and −q are the same rotation, and the absolute value accepts either. Both must be unit
    // length. The dot product is cos(θ/2) for a difference of θ, so the check is coarse for small
    // angles: a tolerance of 1e-5 lets about 0.009 radians, or half a degree, through.
    EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, tolerance);
}

// With w = 1 the translation applies; `direction` uses w = 0, which drops it but keeps rotation
// and scale, so its result also shows the length of an axis.
glm::vec3 apply(const glm::mat4& m, glm::vec3 point) { return glm::vec3(m * glm::vec4(point, 1)); }
glm::vec3 direction(const glm::mat4& m, glm::vec3 v) { return glm::vec3(m * glm::vec4(v, 0)); }

// The pivot must cancel out when nothing turns or scales: moving to the pivot and back leaves the
// identity, even for coordinates as large as 1e4.
TEST(PoseNode, ANodeWithoutTracksParentOrFlagsIsTheIdentityWhateverItsPivot) {
    for (const Vec3 pivot : {Vec3{0, 0, 0}, Vec3{12.5f, -3, 40}, Vec3{-1e4f, 1e4f, 7}}) {
        Node node;
        node.pivot = pivot;
        const NodePose pose = pose_node(node, nullptr, at(500), {}, {});
        expect_near(pose.matrix, glm::mat4(1.0f));
        expect_near(pose.translation, glm::vec3(0.0f));
        // glm's constructor takes w first, so this is the identity rotation.
        expect_same_rotation(pose.rotation, glm::quat(1, 0, 0, 0));
        expect_near(pose.scale, glm::vec3(1.0f));
    }
}

TEST(PoseNode, TurnsAndScalesAboutItsPivot) {
    Node node = still({1, 2, 3}, turn({0, 0, 1}, pi / 2), {2, 2, 2});
    node.pivot = {10, 0, 0};
    const NodePose pose = pose_node(node, nullptr, at(0), {}, {});
    // The pivot moves only by the translation; a point one unit ahead of it turns to +Y.
    expect_near(apply(pose.matrix, {10, 0, 0}), {11, 2, 3});
    // One unit ahead of the pivot is scaled to (2, 0, 0), turned to (0, 2, 0), then added to the
    // moved pivot (11, 2, 3), giving (11, 4, 3).
    expect_near(apply(pose.matrix, {11, 0, 0}), {11, 4, 3});
    // Local transform: T + pivot − R(S·pivot).
    expect_near(pose.translation, {11, -18, 3}, 1e-4f);
    expect_near(pose.scale, {2, 2, 2});
}

// One row of the blend table. The first four values of `extras` are the fade, the older fade, the
// overlay and the rest weight, as the case names show.
struct BlendCase {
    const char* name;
    PoseExtras extras;
    /// Expected translation x of a node whose x is the sampled time.
    float x;
};

TEST(PoseNode, BlendsFadesOverlaysAndTheRestPose) {
    // Every case samples this node at 800, so with nothing mixed in x is 800, and each source
    // pulls x toward its own time.
    const Node node = clock_node();
    const BlendSource fade{at(200), 1.0f};
    const BlendSource half_fade{at(200), 0.5f};
    const BlendSource older{at(600), 0.5f};
    const BlendSource overlay{at(900), 0.25f};
    // The older fade is mixed into the fade source first, and that result into the current pose:
    // 200 and 600 at one half give 400, then 800 and 400 at one half give 600. The rest pose has
    // the last word, since weight 1 yields 0 despite a fade and an overlay. A negative or NaN rest
    // weight must act like 0; a NaN let into the blend would spread to the whole matrix.
    const BlendCase cases[] = {
        {"nothing mixed in", {}, 1000 * 0.8f},
        {"fade weight 1 gives the fade source", {fade, {}, {}, 0, 0}, 200},
        {"half a fade", {half_fade, {}, {}, 0, 0}, 500},
        {"older fade mixed into the fade", {half_fade, older, {}, 0, 0}, 0.5f * 800 + 0.5f * 400},
        {"older fade without a fade changes nothing", {{}, older, {}, 0, 0}, 800},
        {"overlay", {{}, {}, overlay, 0, 0}, 800 + (900 - 800) * 0.25f},
        {"rest weight 1 gives the rest pose", {half_fade, {}, overlay, 1.0f, 0}, 0},
        {"rest weight 0.5", {{}, {}, {}, 0.5f, 0}, 400},
        {"rest weight 0", {{}, {}, {}, 0.0f, 0}, 800},
        {"negative rest weight", {{}, {}, {}, -1.0f, 0}, 800},
        {"rest weight not a number", {{}, {}, {}, nan, 0}, 800},
    };
    for (const BlendCase& c : cases) {
        const NodePose pose = pose_node(node, nullptr, at(800), c.extras, {});
        EXPECT_NEAR(pose.translation.x, c.x, 1e-3f) << c.name;
        EXPECT_NEAR(pose.matrix[3].x, c.x, 1e-3f) << c.name;
    }
}

TEST(PoseNode, RotationsOnOppositeHemispheresBlendTheShortWay) {
    // 170° about Z now and −170° in the fade source: their dot product is below 0, and the
    // short way between them passes through 180°, not through 0°.
    Node node;
    // `None` does no blending between keys, so the times 0 and 1000 yield exactly these two
    // rotations and the only mixing under test is the fade.
    node.rotation = Track<Quat>{
        Interpolation::None,
        std::nullopt,
        {{0, turn({0, 0, 1}, pi * 170 / 180), {}}, {1000, turn({0, 0, 1}, -pi * 170 / 180), {}}}};
    const Quat& a = node.rotation->keys[0].value;
    const Quat& b = node.rotation->keys[1].value;
    // Guards the setup: the dot product is cos 170°, about −0.985. If it were positive, the blend
    // would need no sign flip and the test would prove nothing.
    ASSERT_LT(a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3], 0.0f);
    PoseExtras extras;
    extras.fade = BlendSource{at(1000), 0.5f};
    const NodePose pose = pose_node(node, nullptr, at(0), extras, {});
    // Halfway the short way is a half turn, which sends +X to −X. Mixing the quaternions without
    // flipping one would cancel their z parts and leave the identity, with +X unmoved.
    expect_near(direction(pose.matrix, {1, 0, 0}), {-1, 0, 0}, 1e-4f);
}

TEST(PoseNode, KeepFlagsDropWhatTheParentWouldGive) {
    // The scale is applied first, then the turn, then the move. A child's origin therefore lands
    // on (5, 0, 0) and its X axis becomes (0, 3, 0), so each part the child might inherit can be
    // recognised in the result.
    const glm::mat4 parent = glm::translate(glm::mat4(1.0f), glm::vec3(5, 0, 0)) *
                             glm::rotate(glm::mat4(1.0f), pi / 2, glm::vec3(0, 0, 1)) *
                             glm::scale(glm::mat4(1.0f), glm::vec3(3.0f));
    struct FlagCase {
        std::uint32_t flags;
        glm::vec3 origin;
        glm::vec3 x_axis;
    };
    const FlagCase cases[] = {
        {0, {5, 0, 0}, {0, 3, 0}},
        {node_flag::keep_translation, {0, 0, 0}, {0, 3, 0}},
        {node_flag::keep_rotation, {5, 0, 0}, {3, 0, 0}},
        {node_flag::keep_scaling, {5, 0, 0}, {0, 1, 0}},
        {node_flag::keep_translation | node_flag::keep_rotation | node_flag::keep_scaling,
         {0, 0, 0},
         {1, 0, 0}},
    };
    for (const FlagCase& c : cases) {
        Node node;
        node.flags = c.flags;
        const NodePose pose = pose_node(node, &parent, at(0), {}, {});
        expect_near(apply(pose.matrix, {0, 0, 0}), c.origin, 1e-4f);
        expect_near(direction(pose.matrix, {1, 0, 0}), c.x_axis, 1e-4f);
        // The local transform puts the node where the matrix says, under the real parent.
        const glm::mat4 local = glm::translate(glm::mat4(1.0f), pose.translation) *
                                glm::mat4_cast(pose.rotation) *
                                glm::scale(glm::mat4(1.0f), pose.scale);
        expect_near(parent * local, pose.matrix, 1e-4f);
    }
}

TEST(PoseNode, AZeroScaleParentUnderFlagsGivesParentTimesLocalWithoutBillboardOrBend) {
    // Flattening x makes this matrix singular, so no local transform can be recovered by inverting
    // it.
    const glm::mat4 parent = glm::scale(glm::mat4(1.0f), glm::vec3(0.0f, 1.0f, 1.0f));
    // Tries flag bits one at a time and then many together, because each of them has to take the
    // same fallback.
    for (const std::uint32_t flags : {0x1u, 0x2u, 0x4u, 0x8u, 0x10u, 0x40u, 0x7Fu}) {
        Node node = still({1, 2, 3}, turn({0, 0, 1}, 0.5f));
        node.flags = flags;
        node.pivot = {0, 0, 4};
        PoseExtras extras;
        // The bend and the off-centre viewer are set so that either one, if it were applied, would
        // visibly change the pose compared with `plain`.
        extras.bend = 0.7f;
        ViewPoint view;
        view.rotation = glm::angleAxis(1.0f, glm::vec3(0, 1, 0));
        view.position = {100, 50, 20};
        const NodePose pose = pose_node(node, &parent, at(0), extras, view);
        Node unflagged = node;
        unflagged.flags = 0;
        const NodePose plain = pose_node(unflagged, nullptr, at(0), {}, {});
        // `plain` is posed without flags, parent, bend or view, so it is the node's own local
        // transform. Multiplying it by the parent is the whole expected result, and the local
        // parts come back unchanged.
        expect_near(pose.matrix, parent * plain.matrix);
        expect_near(pose.translation, plain.translation);
        expect_same_rotation(pose.rotation, plain.rotation);
        expect_near(pose.scale, plain.scale);
    }
}

TEST(PoseNode, AFullBillboardAtTheIdentityViewFacesItsXAlongTheModelsZ) {
    Node node;
    node.flags = node_flag::billboard;
    node.pivot = {3, 4, 5};
    const NodePose pose = pose_node(node, nullptr, at(0), {}, {});
    // The three axes are permuted in a cycle, X to Z, Y to X and Z to Y, which is a proper
    // rotation without mirroring. The pivot itself stays where it is.
    expect_near(direction(pose.matrix, {1, 0, 0}), {0, 0, 1});
    expect_near(direction(pose.matrix, {0, 1, 0}), {1, 0, 0});
    expect_near(direction(pose.matrix, {0, 0, 1}), {0, 1, 0});
    expect_near(apply(pose.matrix, {3, 4, 5}), {3, 4, 5});
}

TEST(PoseNode, AFullBillboardFollowsTheViewersRotation) {
    Node node;
    node.flags = node_flag::billboard;
    ViewPoint view;
    view.rotation = glm::angleAxis(pi / 2, glm::vec3(0, 0, 1));
    const NodePose pose = pose_node(node, nullptr, at(0), {}, view);
    // The viewer's +Z is the model's +Z under a turn about Z; its +X is the model's +Y.
    expect_near(direction(pose.matrix, {1, 0, 0}), {0, 0, 1});
    expect_near(direction(pose.matrix, {0, 1, 0}), {0, 1, 0});
}

TEST(PoseNode, ALockedBillboardTurnsAboutItsAxisTowardTheViewer) {
    Node node;
    node.flags = node_flag::billboard_lock_z;
    node.pivot = {0, 0, 10};
    ViewPoint view;
    // Seen from the pivot the viewer is at (0, 50, 20). Only the part across the lock axis counts,
    // (0, 50), so the node makes a quarter turn and its X points along +Y without tilting up.
    view.position = {0, 50, 30};
    const NodePose pose = pose_node(node, nullptr, at(0), {}, view);
    expect_near(direction(pose.matrix, {1, 0, 0}), {0, 1, 0});
    expect_near(direction(pose.matrix, {0, 0, 1}), {0, 0, 1});
    expect_near(apply(pose.matrix, {0, 0, 10}), {0, 0, 10});

    // A viewer straight behind turns it half way round, about the lock axis.
    view.position = {-50, 0, 10};
    const NodePose behind = pose_node(node, nullptr, at(0), {}, view);
    expect_near(direction(behind.matrix, {1, 0, 0}), {-1, 0, 0});
    // For opposite directions the shortest turn has no unique axis. Checking Z catches a half turn
    // made about some other axis, which would still send X to −X.
    expect_near(direction(behind.matrix, {0, 0, 1}), {0, 0, 1});
}

TEST(PoseNode, ALockedBillboardWithTheViewerOnItsAxisIsNotTurned) {
    Node node = still({0, 0, 0}, turn({0, 0, 1}, 0.3f));
    node.flags = node_flag::billboard_lock_z;
    node.pivot = {2, 3, 0};
    ViewPoint view;
    // The viewer sits straight above the pivot, so nothing remains of its offset across the Z axis
    // and there is no direction to face. The node must keep its own turn of 0.3 instead of gaining
    // a NaN or an arbitrary angle.
    view.position = {2, 3, 100};
    const NodePose pose = pose_node(node, nullptr, at(0), {}, view);
    Node unflagged = node;
    unflagged.flags = 0;
    expect_near(pose.matrix, pose_node(unflagged, nullptr, at(0), {}, {}).matrix);
}

TEST(PoseNode, BendTurnsTheNodeAboutItsPosedPivot) {
    Node node;
    node.pivot = {0, 0, 10};
    PoseExtras extras;
    extras.bend = pi / 2;
    const NodePose pose = pose_node(node, nullptr, at(0), extras, {});
    expect_near(apply(pose.matrix, {0, 0, 10}), {0, 0, 10});
    // The bend is a positive turn about Y: a quarter turn takes X to −Z and Z to X, while the
    // pivot stays in place.
    expect_near(direction(pose.matrix, {1, 0, 0}), {0, 0, -1});
    expect_near(direction(pose.matrix, {0, 0, 1}), {1, 0, 0});

    // Under a parent the local transform still rebuilds the bent matrix.
    const glm::mat4 parent = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 5));
    const NodePose child = pose_node(node, &parent, at(0), extras, {});
    // The parent lifts the pivot from 10 to 15, and the bend has to turn about that lifted point.
    // Turning about the unlifted one would swing the pivot away.
    expect_near(apply(child.matrix, {0, 0, 10}), {0, 0, 15});
    const glm::mat4 local = glm::translate(glm::mat4(1.0f), child.translation) *
                            glm::mat4_cast(child.rotation) *
                            glm::scale(glm::mat4(1.0f), child.scale);
    expect_near(parent * local, child.matrix, 1e-4f);
}

TEST(PoseNode, AllocatesNothing) {
    Node node = clock_node();
    node.rotation = Track<Quat>{Interpolation::Hermite, std::nullopt, {}};
    node.rotation->keys.push_back({0, turn({0, 0, 1}, 0.1f), std::array<Quat, 2>{}});
    node.rotation->keys.push_back({1000, turn({0, 1, 0}, 1.1f), std::array<Quat, 2>{}});
    node.flags = node_flag::billboard_lock_y | node_flag::keep_scaling;
    const glm::mat4 parent = glm::rotate(glm::mat4(1.0f), 0.4f, glm::vec3(1, 0, 0));
    // Fills every optional input with a nonzero weight, and the node adds a Hermite rotation, a
    // flagged billboard and a parent, so the loop goes through many branches at once.
    const PoseExtras extras{BlendSource{at(100), 0.3f}, BlendSource{at(300), 0.6f},
                            BlendSource{at(700), 0.5f}, 0.2f, 0.1f};
    ViewPoint view;
    view.position = {40, 10, 5};
    // Read only after the tracks are built, because adding keys allocates. Anything in the loop
    // that allocates, including a test macro, would spoil the comparison.
    const std::size_t before = testing::allocations();
    float sum = 0.0f;
    for (std::uint32_t t = 0; t < 1000; t += 37) {
        sum += pose_node(node, &parent, at(t), extras, view).matrix[3].x;
    }
    EXPECT_EQ(testing::allocations(), before);
    // Uses the sum so that the posing has a visible result, and catches a NaN or infinity from any
    // of the 28 samples.
    EXPECT_TRUE(std::isfinite(sum));
}

TEST(DecomposeAffine, TakesApartAndRefusesWhatItCannot) {
    const glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3)) *
                        glm::rotate(glm::mat4(1.0f), 0.8f, glm::vec3(0, 1, 0)) *
                        glm::scale(glm::mat4(1.0f), glm::vec3(2, 3, 4));
    const std::optional<AffineParts> parts = decompose_affine(m);
    ASSERT_TRUE(parts);
    // The scales differ per axis, so a mix-up between axes cannot pass unnoticed.
    expect_near(parts->scale, {2, 3, 4}, 1e-5f);
    expect_near(parts->translation, {1, 2, 3});
    expect_same_rotation(parts->rotation, glm::angleAxis(0.8f, glm::vec3(0, 1, 0)));

    // A mirror keeps its sign on x.
    const std::optional<AffineParts> mirrored =
        decompose_affine(glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)));
    ASSERT_TRUE(mirrored);
    // The input mirrors z, yet the sign is reported on x. With scale (−1, 1, 1) the rotation has
    // to be diag(−1, 1, −1), a half turn about Y, for the product to give back diag(1, 1, −1).
    EXPECT_NEAR(mirrored->scale.x, -1.0f, 1e-6f);

    // A refusal is an empty optional, so callers must test the result before reading it. A column
    // this short counts as zero, although it is not exactly zero, and non-finite values in the
    // translation or in the axes are refused too.
    EXPECT_FALSE(decompose_affine(glm::scale(glm::mat4(1.0f), glm::vec3(1, 1e-7f, 1))));
    glm::mat4 far = glm::mat4(1.0f);
    far[3].y = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(decompose_affine(far));
    glm::mat4 broken = glm::mat4(1.0f);
    broken[0].x = nan;
    EXPECT_FALSE(decompose_affine(broken));
}

// The single node's x is the absolute time, so a pose reveals which moment was sampled. The
// sequences last 300 and 400 and leave a gap from 400 to 500, so running past the end of the first
// one would show.
ModelAsset posed_clock_model() {
    ModelAsset model;
    model.sequences = {Sequence{"Stand", 100, 400, true, 0, 0, {}},
                       Sequence{"Walk", 500, 900, true, 0, 0, {}}};
    model.nodes.push_back(clock_node());
    return model;
}

TEST(PoseNodes, ClampsTheOffsetIntoTheSequence) {
    const ModelAsset model = posed_clock_model();
    struct OffsetCase {
        const char* name;
        std::uint64_t sequence;
        float offset;
        float x;
    };
    // The offset counts from the sequence's start and loses its fraction: 500 + 150.7 samples 650,
    // not 650.7. It has to be limited before it becomes an integer, since converting a NaN or 1e12
    // to a 32-bit unsigned value is undefined in C++.
    const OffsetCase cases[] = {
        {"inside", 1, 150.7f, 650},
        {"negative offset poses at the start", 1, -30.0f, 500},
        {"offset not a number poses at the start", 0, nan, 100},
        {"past the length poses at the end", 0, 1e6f, 400},
        {"past every u32", 1, 1e12f, 900},
        // Past the last sequence: time 0 in [0, 0] counts no key but the one at 0.
        {"sequence past the list", 2, 300.0f, 0},
    };
    for (const OffsetCase& c : cases) {
        const std::vector<glm::mat4> poses = pose_nodes(model, c.sequence, c.offset);
        ASSERT_EQ(poses.size(), 1u) << c.name;
        EXPECT_NEAR(poses[0][3].x, c.x, 1e-3f) << c.name;
    }
}

TEST(PoseNodes, ChainsChildrenAndPosesALateParentAsARoot) {
    // `parent` is an index into the node list, and a parent counts only if it is listed before its
    // child. That rule also rules out cycles, including a node that names itself.
    ModelAsset model = posed_clock_model();
    Node child = still({0, 10, 0}, identity_quat);
    child.parent = 0;
    model.nodes.push_back(child);
    Node odd = still({0, 0, 7}, identity_quat);
    odd.parent = 3;  // listed after it: a root
    model.nodes.push_back(odd);
    Node self = still({0, 0, 9}, identity_quat);
    self.parent = 3;  // itself
    model.nodes.push_back(self);
    const std::vector<glm::mat4> poses = pose_nodes(model, 0, 100);
    ASSERT_EQ(poses.size(), 4u);
    // Offset 100 into the first sequence samples time 200, so the parent moves x by 200 and the
    // child adds its own y of 10.
    expect_near(apply(poses[1], {0, 0, 0}), {200, 10, 0}, 1e-3f);
    // If the later parent were applied, z would be 7 + 9 = 16.
    expect_near(apply(poses[2], {0, 0, 0}), {0, 0, 7});
    expect_near(apply(poses[3], {0, 0, 0}), {0, 0, 9});
}

TEST(ModelHasAnimation, AnswersForEachKindOfAnimation) {
    const Track<float> alpha{Interpolation::Linear, std::nullopt, {{0, 1.0f, {}}}};
    const Track<Vec3> color{Interpolation::Linear, std::nullopt, {{0, {1, 0, 0}, {}}}};
    const Track<std::uint32_t> texture{Interpolation::None, std::nullopt, {{0, 0, {}}}};
    struct AnimationCase {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. Their `auto&`
        // parameters deduce the const track types, so a case can copy a track but not alter it for
        // the next one.
        void (*change)(ModelAsset&, const Track<float>&, const Track<Vec3>&,
                       const Track<std::uint32_t>&);
        bool animates;
    };
    const AnimationCase cases[] = {
        {"static", [](ModelAsset&, auto&, auto&, auto&) {}, false},
        {"node translation",
         [](ModelAsset& m, auto&, auto& c, auto&) { m.nodes[0].translation = c; }, true},
        {"node rotation",
         [](ModelAsset& m, auto&, auto&, auto&) {
             // The track has no keys: its presence alone counts as animation.
             m.nodes[0].rotation = Track<Quat>{Interpolation::Linear, std::nullopt, {}};
         },
         true},
        {"node scaling", [](ModelAsset& m, auto&, auto& c, auto&) { m.nodes[0].scaling = c; },
         true},
        {"billboard", [](ModelAsset& m, auto&, auto&, auto&) { m.nodes[0].flags = 0x20; }, true},
        {"keep flags only", [](ModelAsset& m, auto&, auto&, auto&) { m.nodes[0].flags = 0x7; },
         false},
        {"only a texture-index track",
         [](ModelAsset& m, auto&, auto&, auto& t) { m.materials[0].layers[0].texture_track = t; },
         true},
        {"layer alpha track",
         [](ModelAsset& m, auto& a, auto&, auto&) { m.materials[0].layers[0].alpha.track = a; },
         true},
        {"texture animation",
         [](ModelAsset& m, auto&, auto&, auto&) {
             // The entry is added first so that index 0 on the layer refers to an existing texture
             // animation.
             m.texture_animations.emplace_back();
             m.materials[0].layers[0].texture_animation = 0;
         },
         true},
        {"geoset alpha track",
         [](ModelAsset& m, auto& a, auto&, auto&) {
             m.geosets[0].animation = GeosetAnimation{1.0f, a, {1, 1, 1}, {}, false};
         },
         true},
        {"geoset colour track",
         [](ModelAsset& m, auto&, auto& c, auto&) {
             m.geosets[0].animation = GeosetAnimation{1.0f, {}, {1, 1, 1}, c, true};
         },
         true},
        {"colour track of a geoset drawn white",
         [](ModelAsset& m, auto&, auto& c, auto&) {
             // Differs from the case before only in the last value. With `false` the geoset is
             // drawn white, so its colour track cannot change the picture and must not count.
             m.geosets[0].animation = GeosetAnimation{1.0f, {}, {1, 1, 1}, c, false};
         },
         false},
        {"constant geoset animation",
         [](ModelAsset& m, auto&, auto&, auto&) {
             m.geosets[0].animation = GeosetAnimation{0.5f, {}, {1, 0, 0}, {}, true};
         },
         false},
    };
    for (const AnimationCase& c : cases) {
        // Built anew for each case so that one change cannot leak into the next. It holds one
        // node, one material with one layer, and one geoset, which the `[0]` accesses in the
        // lambdas rely on.
        ModelAsset model;
        model.nodes.emplace_back();
        model.materials.push_back(Material{0, 0, {Layer{}}});
        model.geosets.emplace_back();
        c.change(model, alpha, color, texture);
        EXPECT_EQ(model_has_animation(model), c.animates) << c.name;
    }
}

}  // namespace
}  // namespace vornhall::wc3
