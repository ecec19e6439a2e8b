// The entity tree of a built instance: "model space", the node entities, the drawn layers with
// their culling, skin and shadow markers, the texture flips and the upper-body flags.

#include "client/wc3/model/instance.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ecs/hierarchy.hpp"

#include "client/art/builders.hpp"
#include "client/wc3/format/model_check.hpp"
#include "client/wc3/tests/layer_world.hpp"

namespace vornhall::wc3 {
namespace {
namespace instance_test {

using namespace vornhall::ecs;
using testing::LayerWorld;

// Falls back to a placeholder instead of following a null pointer, so an entity without a Name
// shows as "<unnamed>" in a failed comparison rather than crashing the run.
std::string name_of(World& world, Entity e) {
    const Name* name = world.get<Name>(e);
    return name != nullptr ? name->value : std::string("<unnamed>");
}

// Keeps the order that children_of returns, so a comparison with the result checks the order of
// the siblings as well as their names.
std::vector<std::string> child_names(World& world, Entity parent) {
    std::vector<std::string> names;
    for (const Entity child : world.children_of(parent)) {
        names.push_back(name_of(world, child));
    }
    return names;
}

/// A model with `layers` on one box geoset from z 0 to `top`, skinned to node 0; its
/// textures are the skinned pack's file texture, the team colour and the team glow.
ModelAsset layered_model(std::vector<Layer> layers, float top) {
    ModelAsset model;
    model.name = "fixtures/layered.mdx";
    model.nodes.push_back(art::bone("Bone_Root", std::nullopt, {0.0f, 0.0f, 0.0f}));
    model.textures = {art::path_texture(std::string(art::skinned_texture_path)),
                      art::replaceable_texture(1), art::replaceable_texture(2)};
    model.materials.push_back(Material{0, 0, std::move(layers)});
    art::GeosetBuilder box(0);
    // The base lies at z 0, so `top` is also the height of the box, and a test can move it across
    // a height limit without touching the width.
    box.add_box({-8.0f, -8.0f, 0.0f}, {8.0f, 8.0f, top}, 0);
    model.geosets.push_back(std::move(box).finish(0));
    // The bounds come from the finished geosets, so this has to follow the push above; earlier,
    // the extent would not include the box.
    model.extent = art::model_bounds(model.geosets);
    // A fatal ASSERT_TRUE does not compile in a function that returns a value, so a faulty fixture
    // is reported here and the test goes on.
    EXPECT_TRUE(check_model(model).empty());
    return model;
}

// The alpha is a constant without a track, so nothing in such a layer is animated until a test
// adds a track itself, as the flip and material tests do.
Layer layer_showing(std::uint16_t texture, FilterMode filter) {
    Layer layer;
    layer.texture = texture;
    layer.filter_mode = filter;
    layer.alpha = art::fixed(1.0f);
    return layer;
}

TEST(ModelInstanceTree, NodesHangUnderModelSpaceInOrderWithTheirNames) {
    ModelAsset model = layered_model({layer_showing(0, FilterMode::None)}, 16.0f);
    // Node 1 hangs under node 0. The model is checked again below because the check inside
    // layered_model ran before this node was there.
    model.nodes.push_back(art::bone("Bone_Child", 0, {0.0f, 0.0f, 8.0f}));
    ASSERT_TRUE(check_model(model).empty());
    LayerWorld world(std::move(model));
    InstanceRequest request;
    request.scale = 2.0f;
    const Entity e = world.build(request);
    World& w = world.world();
    const ModelInstance& instance = world.instance(e);

    // Nodes and layers do not hang from the instance entity itself: its single child is "model
    // space", which carries the turn and the scale for what is below it. The count is fatal
    // because child 0 is read next.
    ASSERT_EQ(w.children_of(e).size(), 1u);
    EXPECT_EQ(w.children_of(e)[0], instance.model_space);
    EXPECT_EQ(name_of(w, instance.model_space), "model space");
    const transform::Transform space = *w.get<transform::Transform>(instance.model_space);
    EXPECT_EQ(space.translation, glm::vec3(0.0f));
    // A turn of −90° about x: x is sin(−45°) and w is cos(−45°). These are compared exactly, while
    // the turned vector below goes through more arithmetic and gets a tolerance.
    EXPECT_EQ(space.rotation.x, -0.70710677f);
    EXPECT_EQ(space.rotation.y, 0.0f);
    EXPECT_EQ(space.rotation.z, 0.0f);
    EXPECT_EQ(space.rotation.w, 0.70710677f);
    // The request's scale of 2 times 1/64 gives 0.03125, the same on each axis.
    EXPECT_EQ(space.scale, glm::vec3(0.03125f));
    // A model point (x, y, z) lands at (x, z, −y) before scaling.
    const glm::vec3 turned = space.rotation * glm::vec3(1.0f, 2.0f, 3.0f);
    // (1, 2, 3) becomes (1, 3, −2): the model's z axis turns into y, and its y axis into −z.
    EXPECT_NEAR(turned.x, 1.0f, 1e-5f);
    EXPECT_NEAR(turned.y, 3.0f, 1e-5f);
    EXPECT_NEAR(turned.z, -2.0f, 1e-5f);
    EXPECT_EQ(w.get<transform::Visibility>(instance.model_space)->mode,
              transform::Visibility::Mode::Inherited);

    ASSERT_EQ(instance.nodes.size(), 2u);
    // Bone_Child is missing from this list because it is a child of Bone_Root. The node comes
    // before the layer, which the next check relies on when it compares child 0 with node 0.
    EXPECT_EQ(child_names(w, instance.model_space),
              (std::vector<std::string>{"Bone_Root", "geoset 0 layer 0"}));
    EXPECT_EQ(w.children_of(instance.model_space)[0], instance.nodes[0]);
    EXPECT_EQ(w.parent_of(instance.nodes[1]), instance.nodes[0]);
    EXPECT_EQ(name_of(w, instance.nodes[1]), "Bone_Child");
    for (const Entity node : instance.nodes) {
        // Although Bone_Child was created with z 8, its entity starts at the identity transform,
        // just like the root's.
        EXPECT_EQ(*w.get<transform::Transform>(node), transform::Transform{});
        EXPECT_EQ(w.get<transform::Visibility>(node)->mode,
                  transform::Visibility::Mode::Inherited);
    }
    // No pose exists right after the build, but room for both nodes is already set aside, so
    // filling in two poses later needs no reallocation.
    EXPECT_TRUE(instance.poses.empty());
    EXPECT_GE(instance.poses.capacity(), 2u);
    EXPECT_EQ(instance.model, world.handle);
    EXPECT_EQ(instance.view, ViewPoint{});
    EXPECT_EQ(instance.view_distance, 0.0f);
}

// The limit is inclusive: a box 20 high keeps its glow and one of 20.0001 loses it. The glow is
// the middle layer (texture 2), which shows that dropping it does not renumber the rest: the names
// end in 0 and 2, not 0 and 1.
TEST(ModelInstanceTree, ATeamGlowIsDrawnOnlyOnAGeosetThatStaysNearTheGround) {
    struct Case {
        float top;
        std::vector<std::string> layer_names;
    };
    const std::vector<Case> cases = {
        {20.0001f, {"geoset 0 layer 0", "geoset 0 layer 2"}},
        {20.0f, {"geoset 0 layer 0", "geoset 0 layer 1", "geoset 0 layer 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        LayerWorld world(layered_model({layer_showing(1, FilterMode::None),
                                        layer_showing(2, FilterMode::Additive),
                                        layer_showing(0, FilterMode::Blend)},
                                       c.top));
        const Entity e = world.build({});
        const ModelInstance& instance = world.instance(e);
        std::vector<std::string> names;
        for (const LayerPart& part : instance.parts) {
            names.push_back(name_of(world.world(), part.entity));
            EXPECT_EQ(world.world().parent_of(part.entity), instance.model_space);
            EXPECT_EQ(part.geoset, 0u);
            EXPECT_EQ(part.material_index, 0u);
            // Looked up by part.layer, not by the position in parts. With the glow dropped,
            // parts[1] is layer 2, and its position would lead to the glow's texture instead.
            EXPECT_EQ(part.texture, world.model().materials[0].layers[part.layer].texture);
        }
        EXPECT_EQ(names, c.layer_names);
        // Fatal, because front() and back() of an empty list are undefined.
        ASSERT_EQ(instance.parts.size(), c.layer_names.size());
        EXPECT_EQ(instance.parts.front().layer, 0u);
        EXPECT_EQ(instance.parts.back().layer, 2u);
        EXPECT_EQ(instance.parts.front().texture_kind, TextureKind::TeamTexture);
        EXPECT_EQ(instance.parts.back().texture_kind, TextureKind::OtherTexture);
    }
}

TEST(ModelInstanceTree, TextureFlipsListTheTrackedIndicesOnceAscendingAndDropThoseOutOfRange) {
    Layer flipping = layer_showing(0, FilterMode::None);
    art::TrackBuilder<std::uint32_t> keys;
    // The keys name 3, 1, 3 and 9. Sorted, that is 1, 3, 3, 9; the repeated 3 collapses and 9 is
    // dropped, which leaves 1 and 3.
    keys.add(0, 3);
    keys.add(100, 1);
    keys.add(200, 3);
    keys.add(300, 9);
    flipping.texture_track = keys.finish(Interpolation::None);
    ModelAsset model = layered_model({flipping, layer_showing(0, FilterMode::None)}, 16.0f);
    // These two become textures 3 and 4. Index 3 is therefore in range although its file cannot be
    // found, which separates a missing image (kept, shown as the default) from an index past the
    // list (dropped).
    model.textures.push_back(art::path_texture("fixtures/missing.png"));
    model.textures.push_back(art::path_texture(std::string(art::skinned_texture_path)));
    ASSERT_EQ(model.textures.size(), 5u);
    LayerWorld world(std::move(model));
    const ModelInstance& instance = world.instance(world.build({}));
    ASSERT_EQ(instance.parts.size(), 2u);
    const auto& flips = instance.parts[0].flips;
    ASSERT_EQ(flips.size(), 2u) << "index 9 lies past the model's five textures";
    EXPECT_EQ(flips[0].first, 1u);
    EXPECT_EQ(flips[1].first, 3u);
    // Texture 1 is the team colour; texture 3 is missing from the manifest: the white default.
    const TextureContext textures = world.context(TeamColor{}.color);
    // A flip pairs a texture index with the image handle found for it at build time, so the
    // handles are compared with those of a context for the same team colour.
    EXPECT_EQ(flips[0].second, textures.team_texture);
    EXPECT_EQ(flips[1].second, textures.default_texture);
    EXPECT_TRUE(instance.parts[1].flips.empty());
}

TEST(ModelInstanceTree, AnInstancesOwnMaterialsGoWithItAndSharedOnesStay) {
    Layer animated = layer_showing(0, FilterMode::Blend);
    art::TrackBuilder<float> alpha;
    alpha.add(0, 0.0f);
    alpha.add(500, 1.0f);
    // The alpha track ties this layer's look to the time of its instance, so each instance gets a
    // material of its own. The layer before it has a constant alpha and shares one.
    animated.alpha.track = alpha.finish();
    LayerWorld world(layered_model({layer_showing(0, FilterMode::None), animated}, 16.0f));
    const Entity first = world.build({});
    const Entity second = world.build({});
    // A copy, not a reference: the despawn below takes the component away, and the handles in
    // `shared` and `own` are still read after it.
    const ModelInstance instance = world.instance(first);
    ASSERT_EQ(instance.parts.size(), 2u);
    const LayerPart& shared = instance.parts[0];
    const LayerPart& own = instance.parts[1];
    ASSERT_EQ(shared.shared, shared.material);
    ASSERT_FALSE(own.shared);
    EXPECT_NE(own.material, world.instance(second).parts[1].material);

    // The despawn has to release the first instance's own material and nothing that the second
    // still draws with, which is the shared material and the second's own one.
    world.world().despawn(first);
    EXPECT_EQ(world.render().materials.get(own.material), nullptr);
    EXPECT_NE(world.render().materials.get(shared.material), nullptr);
    EXPECT_NE(world.render().materials.get(world.instance(second).parts[1].material), nullptr);
}

/// Whether a layer entity carries each marker.
struct Markers {
    bool no_culling = false;
    bool skinned = false;
    bool not_caster = false;
    bool not_receiver = false;
    // Lets a whole list of markers be compared in one EXPECT_EQ.
    bool operator==(const Markers&) const = default;
};

// The order has to match the fields of Markers and the rows of the case table. All four are bool,
// so a swap would compile and compare the wrong flags.
Markers markers_of(World& world, Entity layer) {
    return {world.has<render::NoFrustumCulling>(layer), world.has<render::SkinnedMesh>(layer),
            world.has<render::NotShadowCaster>(layer), world.has<render::NotShadowReceiver>(layer)};
}

TEST(ModelInstanceTree, CullingSkinAndShadowMarkersFollowTheLayerAndTheRequest) {
    // The skinned fixture: geoset 0 draws the team colour (opaque) and the skin (blend), its
    // glow being dropped; geoset 1 draws a glow and the skin, both additive.
    struct Case {
        const char* what;
        bool may_cull;
        bool casts_shadows;
        std::vector<Markers> layers;
    };
    // A row holds no_culling, skinned, not_caster, not_receiver. The two additive layers neither
    // cast nor receive shadows, whatever the request. Turning casts_shadows off adds not_caster to
    // geoset 0 but lets it go on receiving; turning may_cull off puts no_culling on all four
    // layers.
    const std::vector<Case> cases = {
        {"an ordinary instance",
         true,
         true,
         {{false, true, false, false},
          {false, true, false, false},
          {false, true, true, true},
          {false, true, true, true}}},
        {"a rehearsal",
         false,
         true,
         {{true, true, false, false},
          {true, true, false, false},
          {true, true, true, true},
          {true, true, true, true}}},
        {"an instance that casts no shadows",
         true,
         false,
         {{false, true, true, false},
          {false, true, true, false},
          {false, true, true, true},
          {false, true, true, true}}},
    };
    LayerWorld world;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstanceRequest request;
        request.may_cull = c.may_cull;
        request.casts_shadows = c.casts_shadows;
        // Each pass adds one more instance to the same world, so the reference is taken after that
        // pass's build and not held across the next one.
        const ModelInstance& instance = world.instance(world.build(request));
        std::vector<Markers> layers;
        for (const LayerPart& part : instance.parts) {
            layers.push_back(markers_of(world.world(), part.entity));
        }
        EXPECT_EQ(layers, c.layers);
        // Every joint of a skin is a node entity of this instance.
        const render::SkinnedMesh& skin =
            *world.world().get<render::SkinnedMesh>(instance.parts.front().entity);
        ASSERT_EQ(skin.joints.size(), 3u);
        // The order counts too: joint i of the skin is node i of the instance.
        EXPECT_EQ(skin.joints, instance.nodes);
        EXPECT_NE(world.render().inverse_bindposes.get(skin.inverse_bindposes), nullptr);
    }
}

TEST(ModelInstanceTree, ASkinnedLayerWithoutSkinnedBoundsIsNeverCulled) {
    LayerWorld world;
    // The cached mesh of geoset 1 (set 0) has lost its skinned bounds.
    const LayerPart& ground = world.instance(world.build({})).parts.back();
    // Reaches the cached mesh through the first instance. The second build picks up the same mesh,
    // so the bounds have to be removed before it.
    render::Mesh* mesh =
        world.render().meshes.get_mut(world.world().get<render::Mesh3d>(ground.entity)->mesh);
    ASSERT_NE(mesh, nullptr);
    ASSERT_TRUE(mesh->skinned_bounds.has_value());
    mesh->skinned_bounds.reset();
    const ModelInstance& instance = world.instance(world.build({}));
    for (const LayerPart& part : instance.parts) {
        SCOPED_TRACE(part.geoset);
        // Tests both directions: geoset 1 must carry the marker, and geoset 0, whose mesh kept its
        // bounds, must not.
        EXPECT_EQ(world.world().has<render::NoFrustumCulling>(part.entity), part.geoset == 1);
        EXPECT_TRUE(world.world().has<render::SkinnedMesh>(part.entity));
    }
}

TEST(ModelInstanceTree, AModelWithoutNodesDrawsItsGeosetsUnanimated) {
    // Not a checked model: its vertices name node 0, which it lacks.
    ModelAsset model = art::skinned_model();
    model.nodes.clear();
    LayerWorld world(std::move(model));
    const ModelInstance& instance = world.instance(world.build({}));
    EXPECT_TRUE(instance.nodes.empty());
    EXPECT_TRUE(instance.poses.empty());
    // Nothing is reserved for a model without nodes.
    EXPECT_EQ(instance.poses.capacity(), 0u);
    EXPECT_TRUE(instance.upper_body.empty());
    // Without this check the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(instance.parts.empty());
    for (const LayerPart& part : instance.parts) {
        EXPECT_FALSE(world.world().has<render::SkinnedMesh>(part.entity));
        EXPECT_FALSE(world.world().has<render::NoFrustumCulling>(part.entity));
    }
    // With no node entities, the children of "model space" are the layer entities alone.
    EXPECT_EQ(child_names(world.world(), instance.model_space).size(), instance.parts.size());
}

TEST(ModelInstanceTree, AModelThatDoesNotMoveIsNotSkinned) {
    ModelAsset still = art::skinned_model();
    // Without their rotation tracks the nodes no longer move, but they stay in the model. The
    // instance therefore still gets its three node entities while its layers are drawn without a
    // skin.
    for (Node& node : still.nodes) {
        node.rotation.reset();
    }
    LayerWorld world(std::move(still));
    const ModelInstance& instance = world.instance(world.build({}));
    ASSERT_EQ(instance.nodes.size(), 3u);
    for (const LayerPart& part : instance.parts) {
        EXPECT_FALSE(world.world().has<render::SkinnedMesh>(part.entity));
    }
}

// --- Upper body ---

Node named(std::string name, std::optional<std::uint16_t> parent,
           NodeKind kind = NodeKind::Bone) {
    // The position is the same for each node, since the flags depend on the name, the parent and
    // the kind.
    return art::bone(std::move(name), parent, {0.0f, 0.0f, 0.0f}, kind);
}

// One word is chosen for the whole model: "chest" if a bone or helper has it in its name,
// otherwise "head". Nodes with that word are marked and the mark passes down to their children. An
// attachment's own name does not count; it takes its parent's mark, so "Chest Ref" under an
// unmarked Root stays 0, and so does its child Tip.
TEST(UpperBody, ChestElseHeadMarksANodeAndItsDescendants) {
    struct Case {
        const char* what;
        std::vector<Node> nodes;
        std::vector<std::uint8_t> flags;
    };
    const std::vector<Case> cases = {
        {"a chest chain",
         {named("Bone_Chest", std::nullopt), named("Bone_Arm", 0), named("Bone_Hand", 1)},
         {1, 1, 1}},
        {"letter case is ASCII-folded",
         {named("Root", std::nullopt), named("BONE_CHEST", 0), named("Leg", 0)},
         {0, 1, 0}},
        {"only a head",
         {named("Root", std::nullopt), named("Head", 0), named("Jaw", 1), named("Leg", 0)},
         {0, 1, 1, 0}},
        {"the chest wins over the head",
         {named("Root", std::nullopt), named("Chest", 0), named("Head", 0)},
         {0, 1, 0}},
        {"a chest-named attachment takes its parent's mark",
         {named("Bone_Chest", std::nullopt), named("Chest", 0, NodeKind::Attachment),
          named("Hand", 1)},
         {1, 1, 1}},
        {"an unmarked chest-named attachment passes nothing on",
         {named("Root", std::nullopt), named("Chest Ref", 0, NodeKind::Attachment),
          named("Bone_Chest2", 1), named("Tip", 1)},
         {0, 0, 1, 0}},
        {"a helper is a skeleton node",
         {named("Root", std::nullopt), named("Chest Helper", 0, NodeKind::Helper)},
         {0, 1}},
        {"neither word", {named("Root", std::nullopt), named("Leg", 0)}, {}},
        {"no nodes", {}, {}},
    };
    // A model with neither word gives an empty list, not a list of zeros, so code that reads the
    // flags has to allow for a list shorter than the nodes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(upper_body_flags(c.nodes), c.flags);
    }
}

TEST(UpperBody, TheBuiltInstanceCarriesTheFlags) {
    ModelAsset model = art::skinned_model();
    // The name has to change before the model moves into the world, because the build takes the
    // flags from there.
    model.nodes[1].name = "Bone_Chest";
    LayerWorld world(std::move(model));
    EXPECT_EQ(world.instance(world.build({})).upper_body, (std::vector<std::uint8_t>{0, 1, 1}));
}

}  // namespace instance_test
}  // namespace
}  // namespace vornhall::wc3
