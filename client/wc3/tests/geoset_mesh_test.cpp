/*
 * Checks how a geoset becomes a render mesh, from the list of nodes its vertices follow to the
 * joint indices, weights, occlusion and texture coordinates the mesh carries. The joint list comes
 * first: it decides whether the geoset is skinned, and the mesh's joint indices are positions in
 * that list, not node numbers. The helpers build small models and the skins a mesh build takes.
 * The later tests put the same steps through a model cache, where results are kept under a model
 * id that already has an entry, and check that identity bind poses are shared by joint count.
 */
#include "client/wc3/model/geoset_mesh.hpp"

#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "client/art/fixtures.hpp"
#include "client/wc3/animation/pose.hpp"

namespace vornhall::wc3 {
namespace {

/// A geoset of `count` vertices, vertex i wholly on node `first + i`.
Geoset one_node_per_vertex(std::size_t count, std::uint16_t first = 0) {
    // Leaves texture coordinates, indices and shade empty; tests that need them set them
    // afterwards. The node number is cut to 16 bits, so `first + count` must stay within 65536 for
    // the nodes to remain distinct.
    Geoset geoset;
    for (std::size_t i = 0; i < count; ++i) {
        geoset.positions.push_back({float(i), 0, 0});
        geoset.normals.push_back({0, 0, 1});
        geoset.joints.push_back({static_cast<std::uint16_t>(first + i), 0, 0, 0});
        // A full byte in one slot is the whole weight, so the three slots naming node 0 add
        // nothing to the joint list.
        geoset.weights.push_back({255, 0, 0, 0});
    }
    return geoset;
}

// The nodes are default-made, since these tests need just their number. The geoset is taken by
// value, so a caller can go on using its own. The name matters because the joint limit warning
// quotes it.
ModelAsset model_with(Geoset geoset, std::size_t nodes) {
    ModelAsset model;
    model.name = "units/test/test.mdx";
    model.nodes.resize(nodes);
    model.geosets.push_back(std::move(geoset));
    return model;
}

// Prepares skins in the order a mesh build needs: joint list first, then joint entities if the
// list's size and `animates` allow skinning. When they don't, `joints` keeps its default and the
// list is still stored; that difference alone makes the mesh come out without joint attributes.
std::vector<GeosetSkin> skins_of(const ModelAsset& model, bool animates) {
    std::vector<GeosetSkin> skins;
    for (std::size_t g = 0; g < model.geosets.size(); ++g) {
        GeosetSkin skin;
        skin.joint_list = geoset_joints(model.geosets[g], model.nodes.size(), model, g);
        if (is_skinned_geoset(skin.joint_list->size(), animates)) {
            // Default entities are enough here, one per listed joint, because the mesh tests look
            // at indices and weights and never at the entities.
            skin.joints = std::vector<ecs::Entity>(skin.joint_list->size());
        }
        skins.push_back(std::move(skin));
    }
    return skins;
}

TEST(GeosetJoints, CollectsWeightedNodesBelowTheNodeCountSortedAndOnce) {
    // Node 7 comes before 3 in the first vertex, and 3 carries weight in three slots over two
    // vertices, so the expected {3, 7} needs both sorting and removal of duplicates.
    Geoset geoset;
    geoset.joints = {{7, 3, 3, 9}, {3, 12, 0, 1}, {2, 2, 2, 2}};
    geoset.weights = {{100, 100, 55, 0}, {255, 10, 0, 0}, {0, 0, 0, 0}};
    const ModelAsset model = model_with(geoset, 10);
    ecs::LogCapture log;
    const JointList joints = geoset_joints(geoset, 10, model, 0);
    // Node 9 has weight 0, node 12 is past the node count, vertex 2 weighs nothing.
    EXPECT_EQ(*joints, (std::vector<std::uint16_t>{3, 7}));
    EXPECT_EQ(log.text(), "");
}

// The slots still name nodes 0 to 3, so the empty list shows that weight decides, not the node
// number. An empty list rules out skinning even when the model animates.
TEST(GeosetJoints, AGeosetWithoutWeightsFollowsNothingAndSaysNothing) {
    Geoset geoset = one_node_per_vertex(4);
    for (auto& weights : geoset.weights) {
        weights = {0, 0, 0, 0};
    }
    const ModelAsset model = model_with(geoset, 4);
    ecs::LogCapture log;
    const JointList joints = geoset_joints(geoset, 4, model, 0);
    EXPECT_TRUE(joints->empty());
    EXPECT_FALSE(is_skinned_geoset(joints->size(), true));
    EXPECT_EQ(log.text(), "");
}

// The limit is inclusive: 256 joints skin, 257 do not. The warning depends on the joint count
// alone, which is why 300 joints warn even in a model that does not animate, while 10 in such a
// model stay unskinned silently.
TEST(GeosetJoints, SkinsUpTo256JointsOfAModelThatMovesAndWarnsPastThem) {
    struct LimitCase {
        std::size_t joints;
        bool animates;
        bool skinned;
        bool warned;
    };
    const LimitCase cases[] = {
        {1, true, true, false},    {256, true, true, false},  {257, true, false, true},
        {10, false, false, false}, {300, false, false, true}, {0, true, false, false},
    };
    for (const LimitCase& c : cases) {
        const Geoset geoset = one_node_per_vertex(c.joints);
        // 400 nodes exceed the largest case, so no joint is dropped for lying past the node count
        // and the list keeps its full length even above the limit.
        const ModelAsset model = model_with(geoset, 400);
        ecs::LogCapture log;
        // Geoset number 3 is there for the warning text; the geoset itself is passed directly, and
        // the model holds just one.
        const JointList joints = geoset_joints(geoset, 400, model, 3);
        EXPECT_EQ(joints->size(), c.joints);
        EXPECT_EQ(is_skinned_geoset(joints->size(), c.animates), c.skinned) << c.joints;
        const std::string warning =
            "units/test/test.mdx geoset 3 follows " + std::to_string(c.joints) +
            " nodes, more than the 256 the renderer can skin; drawing it unanimated";
        EXPECT_EQ(log.count(warning), c.warned ? 1 : 0) << log.text();
    }
}

TEST(GeosetMesh, CarriesTheGeosetsAttributesAndSkinsWithJointIndicesAndRawWeights) {
    Geoset geoset;
    geoset.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    geoset.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    geoset.uv_sets = {{{0, 0}, {1, 0}, {0, 1}}};
    geoset.indices = {0, 1, 2};
    // With the list {5, 9, 20}, node 5 becomes index 0, 9 becomes 1 and 20 becomes 2. The third
    // vertex therefore turns {20, 5} into {2, 0}, keeping its slot order although the list is
    // sorted.
    geoset.joints = {{5, 9, 0, 0}, {9, 0, 0, 0}, {20, 5, 7, 0}};
    // The sums are deliberately not 255: the first vertex has 256 and the third 110, so any
    // renormalising would show in the weights checked below.
    geoset.weights = {{128, 128, 0, 0}, {255, 0, 0, 0}, {10, 100, 0, 0}};
    const ModelAsset model = model_with(geoset, 21);
    const std::vector<GeosetSkin> skins = skins_of(model, true);
    ASSERT_EQ(*skins[0].joint_list, (std::vector<std::uint16_t>{5, 9, 20}));

    const render::Mesh mesh = build_geoset_mesh(geoset, 0, skins, 0);
    EXPECT_EQ(mesh.positions[1], glm::vec3(1, 0, 0));
    EXPECT_EQ(mesh.normals[2], glm::vec3(0, 0, 1));
    EXPECT_EQ(mesh.uv0[2], glm::vec2(0, 1));
    // `std::get` throws if the variant holds another index type, so this line also requires 16-bit
    // indices.
    EXPECT_EQ(std::get<std::vector<std::uint16_t>>(mesh.indices),
              (std::vector<std::uint16_t>{0, 1, 2}));
    EXPECT_TRUE(mesh.uv1.empty());
    // Slots of weight 0 and nodes not in the list (7 has no weight above 0) give index 0.
    EXPECT_EQ(mesh.joint_indices,
              (std::vector<glm::u16vec4>{{0, 1, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}}));
    // Weights are bytes / 255, not renormalised.
    EXPECT_FLOAT_EQ(mesh.joint_weights[0].x, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(mesh.joint_weights[0].y, 128.0f / 255.0f);
    EXPECT_NEAR(mesh.joint_weights[0].x, 0.502f, 1e-3f);
    EXPECT_FLOAT_EQ(mesh.joint_weights[2].x + mesh.joint_weights[2].y, 110.0f / 255.0f);
    EXPECT_TRUE(mesh.skinned_bounds.has_value());
    EXPECT_TRUE(mesh.keep_cpu_copy);
    EXPECT_TRUE(render::check_mesh(mesh).empty()) << render::check_mesh(mesh);

    // The same geoset in a model that does not move: no joint attributes, no bounds.
    const std::vector<GeosetSkin> still = skins_of(model, false);
    const render::Mesh unanimated = build_geoset_mesh(geoset, 0, still, 0);
    EXPECT_TRUE(unanimated.joint_indices.empty());
    EXPECT_TRUE(unanimated.joint_weights.empty());
    EXPECT_FALSE(unanimated.skinned_bounds.has_value());
}

// Node 40 is the one node with weight, so the list is {40} and index 0 is the only valid one. Node
// 12 in the last vertex weighs 0 and must not lengthen the list or leave an index of its own.
TEST(GeosetMesh, ASingleJointGivesIndexZeroInEverySlot) {
    Geoset geoset = one_node_per_vertex(3, 40);
    geoset.joints = {{40, 40, 40, 40}, {40, 0, 0, 0}, {40, 12, 0, 0}};
    geoset.weights = {{60, 60, 60, 75}, {255, 0, 0, 0}, {255, 0, 0, 0}};
    const ModelAsset model = model_with(geoset, 50);
    const std::vector<GeosetSkin> skins = skins_of(model, true);
    ASSERT_EQ(skins[0].joint_list->size(), 1u);
    const render::Mesh mesh = build_geoset_mesh(geoset, 0, skins, 0);
    for (const glm::u16vec4& indices : mesh.joint_indices) {
        EXPECT_EQ(indices, glm::u16vec4(0));
    }
}

// The factor is 1 - 0.9 * (1 - shade / 255), so shade 255 gives 1, 128 about 0.552 and 0 still
// 0.1. It goes into x of the second set, with y fixed at -1. For three vertices, two, four or no
// shade bytes leave that set empty instead of partly filled.
TEST(GeosetMesh, BakesOcclusionIntoTheSecondSetOnlyWithOneBytePerVertex) {
    Geoset geoset = one_node_per_vertex(3);
    struct ShadeCase {
        std::vector<std::uint8_t> shade;
        std::vector<float> factors;
    };
    const ShadeCase cases[] = {
        {{255, 128, 0}, {1.0f, 1.0f - 0.9f * (1.0f - 128.0f / 255.0f), 0.1f}},
        {{255, 128}, {}},
        {{255, 128, 0, 9}, {}},
        {{}, {}},
    };
    for (const ShadeCase& c : cases) {
        geoset.vertex_shade = c.shade;
        const render::Mesh mesh = build_geoset_mesh(geoset, 0, {}, 0);
        // Has to stop the test on a mismatch, because the loop below indexes `uv1` by the expected
        // count.
        ASSERT_EQ(mesh.uv1.size(), c.factors.size());
        for (std::size_t i = 0; i < c.factors.size(); ++i) {
            EXPECT_FLOAT_EQ(mesh.uv1[i].x, c.factors[i]);
            EXPECT_EQ(mesh.uv1[i].y, -1.0f);
        }
    }
    EXPECT_NEAR(occlusion_factor(128), 0.552f, 1e-3f);
}

// Set 3 of a geoset with two sets falls back to set 0. With no sets at all the mesh still gets one
// zero coordinate per vertex, so `uv0` matches the positions in length.
TEST(GeosetMesh, TakesTheAskedTextureCoordinateSetOrTheFirst) {
    Geoset geoset = one_node_per_vertex(2);
    geoset.uv_sets = {{{0.1f, 0.1f}, {0.2f, 0.2f}}, {{0.7f, 0.7f}, {0.8f, 0.8f}}};
    EXPECT_EQ(build_geoset_mesh(geoset, 1, {}, 0).uv0[0], glm::vec2(0.7f));
    EXPECT_EQ(build_geoset_mesh(geoset, 0, {}, 0).uv0[1], glm::vec2(0.2f));
    EXPECT_EQ(build_geoset_mesh(geoset, 3, {}, 0).uv0[0], glm::vec2(0.1f));
    geoset.uv_sets.clear();
    EXPECT_EQ(build_geoset_mesh(geoset, 0, {}, 0).uv0,
              (std::vector<glm::vec2>{glm::vec2(0), glm::vec2(0)}));
}

/// A cache with an entry for the skinned fixture under id 1.
struct CachedFixture {
    ModelAsset model = art::skinned_model();
    asset::AssetId<ModelAsset> id{1};
    ModelCache cache;
    render::RenderWorld world;
    // The entry must exist beforehand: the cached functions fill an entry they find but do not
    // create one.
    CachedFixture() { cache.cached_models[id] = CachedModel{}; }
};

TEST(GeosetMesh, OneMeshPerGeosetAndSetThroughTheCache) {
    CachedFixture f;
    ASSERT_TRUE(model_has_animation(f.model));
    std::vector<GeosetSkin> skins;
    for (std::size_t g = 0; g < f.model.geosets.size(); ++g) {
        GeosetSkin skin;
        skin.joint_list = cached_geoset_joints(f.cache, f.id, f.model, g);
        skin.joints = std::vector<ecs::Entity>(skin.joint_list->size());
        skins.push_back(std::move(skin));
    }
    EXPECT_EQ(*skins[0].joint_list, (std::vector<std::uint16_t>{0, 1, 2}));
    // Joint lists compare by identity, not content, so this proves the second call returned the
    // stored list. The check on `fresh` below relies on the same difference.
    EXPECT_EQ(cached_geoset_joints(f.cache, f.id, f.model, 0), skins[0].joint_list);

    const auto mesh = [&](std::size_t g, std::uint16_t set) {
        return cached_geoset_mesh(f.cache, f.id, f.model, g, set, skins, f.world.meshes);
    };
    const render::Handle<render::Mesh> column0 = mesh(0, 0);
    EXPECT_EQ(mesh(0, 0), column0);
    const render::Handle<render::Mesh> column1 = mesh(0, 1);
    EXPECT_NE(column1, column0);
    EXPECT_NE(mesh(1, 0), column0);
    // Four requests named three distinct pairs of geoset and set: (0, 0) twice, (0, 1) and (1, 0).
    // The repeat must not add a mesh.
    EXPECT_EQ(f.cache.cached_models[f.id].geoset_meshes.size(), 3u);
    // Set 1 repeats the texture twice across; both meshes keep their own positions.
    EXPECT_EQ(f.world.meshes.get(column1)->uv0[1].x, 2.0f * f.world.meshes.get(column0)->uv0[1].x);
    EXPECT_EQ(f.world.meshes.get(column1)->positions, f.world.meshes.get(column0)->positions);
    EXPECT_TRUE(f.world.meshes.get(column0)->skinned_bounds.has_value());
    EXPECT_EQ(f.world.meshes.get(column0)->uv1.size(), f.model.geosets[0].positions.size());

    // Without an entry nothing is stored and every call builds afresh.
    const asset::AssetId<ModelAsset> other{2};
    const JointList fresh = cached_geoset_joints(f.cache, other, f.model, 0);
    EXPECT_NE(fresh, skins[0].joint_list);
    EXPECT_EQ(*fresh, *skins[0].joint_list);
    const render::Handle<render::Mesh> a =
        cached_geoset_mesh(f.cache, other, f.model, 0, 0, skins, f.world.meshes);
    const render::Handle<render::Mesh> b =
        cached_geoset_mesh(f.cache, other, f.model, 0, 0, skins, f.world.meshes);
    EXPECT_NE(a, b);
    EXPECT_FALSE(f.cache.cached_models.contains(other));
}

// No model is passed in, so the joint count is the whole key. Asking for 3, 3 and 5 joints leaves
// two entries, and the set for 5 holds five identity matrices.
TEST(IdentityBindposes, SharedByJointCountAcrossModels) {
    ModelCache cache;
    render::AssetStore<render::SkinnedMeshInverseBindposes> store;
    const auto three = identity_bindposes(cache, store, 3);
    EXPECT_EQ(identity_bindposes(cache, store, 3), three);
    const auto five = identity_bindposes(cache, store, 5);
    EXPECT_NE(five, three);
    ASSERT_NE(store.get(five), nullptr);
    EXPECT_EQ(store.get(five)->matrices, std::vector<glm::mat4>(5, glm::mat4(1.0f)));
    EXPECT_EQ(cache.identity_bind_poses.size(), 2u);
}

}  // namespace
}  // namespace vornhall::wc3
