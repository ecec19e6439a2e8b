/*
 * Gives the test swordsman a weapon glow and follows the overlay layers built over his blade:
 * their meshes and materials, their pulse, and how they are hidden, rebuilt and removed. Inserting
 * WeaponGlow and running a frame puts a GlowLayers record on the unit, and later frames keep it up
 * to date. Tests that destroy layers copy the record first, because its entity ids and handles are
 * then needed to ask whether the old things are gone. A frame of 0.0 runs the systems while the
 * clock stands still. The remaining tests call the mesh and tint functions directly, without a
 * world.
 */
#include "client/wc3/effects/weapon_glow.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ecs/hierarchy.hpp"

#include "client/wc3/effects/glow_tint.hpp"
#include "client/wc3/tests/glow_model.hpp"
#include "client/wc3/tests/layer_world.hpp"

namespace vornhall::wc3 {
namespace {

using testing::glow_model;
using testing::LayerWorld;

/// The swordsman in the layer world with a glowing weapon.
struct GlowingSword {
    // Runs one frame at the end, so the layers are already built when the constructor returns and
    // a test can read them straight away.
    explicit GlowingSword(ModelAsset model = glow_model()) : world(std::move(model)) {
        unit = world.spawn_instance(TeamColor{}.color);
        world.world().insert(unit, WeaponGlow{{0.2f, 0.9f, 0.3f}, 1.0f});
        world.app.frame(0.0);
    }
    // Null when the unit has no record. The pointer leads into the world's own storage, so take a
    // copy before a frame that may rebuild or remove the record.
    [[nodiscard]] const GlowLayers* layers() { return world.world().get<GlowLayers>(unit); }
    // The layer must still be alive, since the handle is followed without a check. For a layer
    // that may be gone, ask the material store and compare with null.
    [[nodiscard]] const render::StandardMaterial& material(const GlowLayer& layer) {
        return *world.render().materials.get(layer.material);
    }
    [[nodiscard]] std::string name(const GlowLayer& layer) {
        return world.world().get<ecs::Name>(layer.entity)->value;
    }
    [[nodiscard]] transform::Visibility::Mode shown(ecs::Entity e) {
        return world.world().get<transform::Visibility>(e)->mode;
    }
    LayerWorld world;
    ecs::Entity unit;
};

TEST(WeaponGlow, LaysASheenAndAFlowOverEachWeaponGeosetAndBendsThemWithTheSkin) {
    ModelAsset model = glow_model();
    // The blade spread over two geosets, and the body's geoset is no weapon at all.
    model.geosets.push_back(model.geosets[1]);
    GlowingSword sword(std::move(model));
    const GlowLayers* built = sword.layers();
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->root, sword.world.instance(sword.unit).model_space);
    // Two weapon geosets with two layers each; the body, geoset 0, adds none. This stops the test
    // on a mismatch because the loop below indexes all four.
    ASSERT_EQ(built->layers.size(), 4u);
    const std::vector<std::string> names = {
        "weapon glow Sheen geoset 1", "weapon glow Flow geoset 1", "weapon glow Sheen geoset 2",
        "weapon glow Flow geoset 2"};
    for (std::size_t i = 0; i < 4; ++i) {
        const GlowLayer& layer = built->layers[i];
        EXPECT_EQ(sword.name(layer), names[i]);
        EXPECT_EQ(layer.kind, i % 2 == 0 ? GlowLayerKind::Sheen : GlowLayerKind::Flow);
        const render::StandardMaterial& m = sword.material(layer);
        EXPECT_EQ(m.alpha_mode.kind, render::AlphaModeKind::Add);
        EXPECT_TRUE(m.unlit);
        // An additive surface adds its colour to what lies behind it, so fog mixed into it would
        // brighten the picture instead of veiling the glow.
        EXPECT_FALSE(m.fog_enabled);
        EXPECT_EQ(m.cull_mode, render::CullMode::None);
        EXPECT_EQ(m.depth_bias, 400.0f);
        // The overlay bends with the geoset it copies.
        const auto* skin = sword.world.world().get<render::SkinnedMesh>(layer.entity);
        const auto* source = sword.world.world().get<render::SkinnedMesh>(layer.geoset);
        ASSERT_NE(skin, nullptr);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(skin->joints, source->joints);
        // The layer hangs from the model space and not from its geoset, so it does not inherit the
        // geoset's visibility; that has to be carried over separately.
        EXPECT_EQ(sword.world.world().get<ecs::Parent>(layer.entity)->entity, built->root);
    }
    // The sheen wears the weapon's own texture, the flow the glow noise.
    EXPECT_EQ(sword.material(built->layers[1]).base_color_texture,
              sword.world.world().resource<GlowNoise>().image);
    // The blade's 24 triangles, the flow standing off them.
    const render::Mesh& sheen = *sword.world.render().meshes.get(
        sword.world.world().get<render::Mesh3d>(built->layers[0].entity)->mesh);
    const render::Mesh& flow = *sword.world.render().meshes.get(
        sword.world.world().get<render::Mesh3d>(built->layers[1].entity)->mesh);
    // 24 triangles with three indices each make 72. std::get throws if the mesh holds another
    // index type, so the 16-bit format is checked as well.
    EXPECT_EQ(std::get<std::vector<std::uint16_t>>(sheen.indices).size(), 72u);
    // This is the gap between the two shells, which keeps the flow from lying in the same surface
    // as the sheen.
    EXPECT_NEAR(glm::distance(flow.positions[0], sheen.positions[0]), 1.6f, 1e-5f);
}

// Each case breaks one condition of an otherwise glowing model. The record must still be there,
// only without layers, so an absent record and an empty one are different results.
TEST(WeaponGlow, NoWeaponOfItsOwnOrAnAdditiveBladeGivesAnEmptyRecord) {
    struct Case {
        const char* what;
        void (*change)(ModelAsset&);
    };
    const Case cases[] = {
        {"the weapon point hangs from a hand",
         [](ModelAsset& m) { m.nodes[testing::glow_nodes::sword].name = "Bone_HandSword"; }},
        {"the weapon point is an alternate one",
         [](ModelAsset& m) {
             m.nodes[testing::glow_nodes::weapon_ref].name = "Weapon Alternate Ref";
         }},
        {"the blade is drawn additive",
         [](ModelAsset& m) { m.materials[1].layers[0].filter_mode = FilterMode::Additive; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelAsset model = glow_model();
        c.change(model);
        GlowingSword sword(std::move(model));
        ASSERT_NE(sword.layers(), nullptr);
        EXPECT_TRUE(sword.layers()->layers.empty());
    }
}

TEST(WeaponGlow, OnlyTrianglesThatHangWhollyFromTheSubtreeAreCopied) {
    Geoset geoset;
    // Unused slots name joint 0 with weight 0. Joint 0 is not marked, yet vertices 0, 2 and 3 must
    // pass, so a slot without weight may not count against its vertex.
    geoset.joints = {{1, 0, 0, 0}, {1, 2, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}, {1, 900, 0, 0}};
    // Vertex 1 leans on bone 2 a little; vertex 4 on a bone past the nodes.
    geoset.weights = {
        {255, 0, 0, 0}, {200, 55, 0, 0}, {255, 0, 0, 0}, {255, 0, 0, 0}, {128, 127, 0, 0}};
    // Fourteen indices: four whole triangles and two left over.
    geoset.indices = {0, 2, 3, 0, 1, 3, 0, 2, 4, 0, 2, 77, 3, 2};
    // Indexed by bone, so only bone 1 belongs to the subtree. Bone 900 lies far past the end and
    // has to be rejected before the lookup.
    const std::vector<std::uint8_t> marked = {0, 1, 0};
    // Only the first triangle survives: a corner on bone 2, on a bone past the nodes, past the
    // vertices, and an unfinished triangle are all dropped.
    EXPECT_EQ(subtree_triangles(geoset, marked), (std::vector<std::uint16_t>{0, 2, 3}));
}

TEST(WeaponGlow, ShellCoordinatesRunAlongTheLongAxisAndTakeXOnTies) {
    struct Case {
        const char* what;
        glm::vec3 size;
        int axis;
    };
    const Case cases[] = {{"long in z", {4, 6, 96}, 2},
                          {"x and y alike", {48, 48, 10}, 0},
                          {"all alike", {48, 48, 48}, 0},
                          {"long in y", {4, 60, 10}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Geoset geoset;
        render::Mesh mesh;
        // The bits of the corner number pick the sides: bit 0 is x, bit 1 is y, bit 2 is z. Corner
        // 0 is thus the origin and corner 7 the full size.
        for (int corner = 0; corner < 8; ++corner) {
            const glm::vec3 p{(corner & 1) ? c.size.x : 0.0f, (corner & 2) ? c.size.y : 0.0f,
                              (corner & 4) ? c.size.z : 0.0f};
            // The geoset's box is shifted away from the origin while the mesh's is not. Corner 0
            // must still get the coordinate 0, so raw geoset positions will not do; they have to
            // be measured from the lowest corner.
            geoset.positions.push_back({p.x + 10.0f, p.y - 5.0f, p.z + 1.0f});
            mesh.positions.push_back(p);
            mesh.normals.emplace_back(0.0f, 0.0f, 1.0f);
        }
        // Corners 3 and 4 are in no triangle, yet the copy keeps all eight vertices, which is why
        // the indices can be taken over unchanged.
        const std::vector<std::uint16_t> triangles = {0, 1, 2, 5, 6, 7};
        const render::Mesh copy = copy_geoset_mesh(mesh, triangles, 1.6f, &geoset);
        ASSERT_EQ(copy.uv0.size(), 8u);
        // The far corner: v is the long side over 48, u the next axis plus half the last.
        const glm::vec3 far = c.size;
        // The other two axes follow in cyclic order. For the size 4, 6, 96 the long axis is z,
        // next is x and last is y, so v = 96 / 48 = 2 and u = (4 + 3) / 48, about 0.146.
        const int next = (c.axis + 1) % 3;
        const int last = (c.axis + 2) % 3;
        EXPECT_NEAR(copy.uv0[7].y, far[c.axis] / 48.0f, 1e-6f);
        // This is what tells the axes apart on a tie. For 48, 48, 10 the x axis gives u = (48 + 5)
        // / 48, about 1.10, while y would give (10 + 24) / 48, about 0.71, with the same v.
        EXPECT_NEAR(copy.uv0[7].x, (far[next] + 0.5f * far[last]) / 48.0f, 1e-6f);
        EXPECT_EQ(copy.uv0[0], glm::vec2(0.0f));
        // The position comes from the mesh, not from the shifted geoset, and is moved 1.6 along
        // the vertex normal.
        EXPECT_EQ(copy.positions[7], mesh.positions[7] + glm::vec3(0.0f, 0.0f, 1.6f));
        EXPECT_EQ(std::get<std::vector<std::uint16_t>>(copy.indices), triangles);
    }
}

TEST(WeaponGlow, PulsesBetweenItsFactorsAndFollowsTheGeosetsVisibility) {
    GlowingSword sword;
    const GlowLayers layers = *sword.layers();
    // The pulse is at its top on whole cycles of 0.9 Hz and at its bottom half a cycle on.
    const double now = sword.world.world().resource<ecs::Time>().elapsed_secs();
    // Rounds up to a whole cycle and adds one more, so the target always lies ahead of the clock.
    // From a clock at 0 this gives 1 / 0.9, about 1.11 seconds.
    const double top = (std::ceil(now * 0.9) + 1.0) / 0.9;
    struct Case {
        double at;
        float sheen;
        float flow;
    };
    // The flow shows the pulse itself, 1.0 down to 0.8, and the sheen nine tenths of it: 0.9 × 0.8
    // = 0.72. Half a cycle of 0.9 Hz is 1 / 1.8 seconds.
    for (const Case& c : {Case{top, 0.9f, 1.0f}, Case{top + 1.0 / 1.8, 0.72f, 0.8f}}) {
        // NOTE: in steps below the frame clock's longest frame.
        for (double left = c.at - sword.world.world().resource<ecs::Time>().elapsed_secs();
             left > 1e-9; left = c.at - sword.world.world().resource<ecs::Time>().elapsed_secs()) {
            // The time left is read from the clock again on each pass, so rounding does not add
            // up. A wait of 1.11 seconds takes five frames of 0.2 and a short one.
            sword.world.app.frame(std::min(left, 0.2));
        }
        sword.world.app.frame(0.0);
        EXPECT_NEAR(sword.material(layers.layers[0]).base_color.a, c.sheen, 1e-4f) << c.at;
        EXPECT_NEAR(sword.material(layers.layers[1]).base_color.a, c.flow, 1e-4f) << c.at;
        // Only alpha pulses; the colour stays equal to the converted glow colour at both ends.
        EXPECT_EQ(glm::vec3(sword.material(layers.layers[0]).base_color),
                  glm::vec3(render::srgb_color(0.2f, 0.9f, 0.3f)));
    }
    EXPECT_EQ(sword.shown(layers.layers[0].entity), transform::Visibility::Mode::Inherited);

    // A hidden geoset hides its layers, and they come back with it.
    const ecs::Entity blade = layers.layers[0].geoset;
    // Only the geoset is changed, and the next frame has to copy the state to both of its layers.
    sword.world.world().get_mut<transform::Visibility>(blade)->mode =
        transform::Visibility::Mode::Hidden;
    sword.world.app.frame(0.0);
    EXPECT_EQ(sword.shown(layers.layers[0].entity), transform::Visibility::Mode::Hidden);
    EXPECT_EQ(sword.shown(layers.layers[1].entity), transform::Visibility::Mode::Hidden);
    sword.world.world().get_mut<transform::Visibility>(blade)->mode =
        transform::Visibility::Mode::Inherited;
    sword.world.app.frame(0.0);
    EXPECT_EQ(sword.shown(layers.layers[1].entity), transform::Visibility::Mode::Inherited);
}

TEST(WeaponGlow, AFadeOfZeroTakesTheLayersAwayAndALaterGlowBuildsAfresh) {
    GlowingSword sword;
    const GlowLayers first = *sword.layers();
    // Zero is more than invisible: the record, the layer entities and their materials all have to
    // go.
    sword.world.world().get_mut<WeaponGlow>(sword.unit)->fade = 0.0f;
    sword.world.app.frame(0.0);
    EXPECT_EQ(sword.layers(), nullptr);
    for (const GlowLayer& layer : first.layers) {
        EXPECT_FALSE(sword.world.world().is_alive(layer.entity));
        EXPECT_EQ(sword.world.render().materials.get(layer.material), nullptr);
    }
    // While the glow stays at 0 nothing is built again.
    sword.world.app.frame(0.0);
    EXPECT_EQ(sword.layers(), nullptr);
    sword.world.world().get_mut<WeaponGlow>(sword.unit)->fade = 0.5f;
    sword.world.app.frame(0.0);
    ASSERT_NE(sword.layers(), nullptr);
    EXPECT_EQ(sword.layers()->layers.size(), 2u);
    // A different entity shows that the layers were made anew and not brought back.
    EXPECT_NE(sword.layers()->layers[0].entity, first.layers[0].entity);
}

TEST(WeaponGlow, ARebuiltInstanceGetsNewLayersAndTheOldMaterialsGo) {
    GlowingSword sword;
    const GlowLayers first = *sword.layers();
    const ecs::Entity space =
        sword.world.world().spawn(transform::Transform{}, transform::Visibility{});
    // Nothing else about the unit changes, so the new model space alone must be enough to set off
    // the rebuild.
    sword.world.world().get_mut<ModelInstance>(sword.unit)->model_space = space;
    sword.world.app.frame(0.0);
    ASSERT_NE(sword.layers(), nullptr);
    EXPECT_EQ(sword.layers()->root, space);
    EXPECT_EQ(sword.layers()->layers.size(), 2u);
    for (const GlowLayer& layer : first.layers) {
        EXPECT_FALSE(sword.world.world().is_alive(layer.entity));
        EXPECT_EQ(sword.world.render().materials.get(layer.material), nullptr);
    }
}

TEST(WeaponGlow, AnInstanceRebuiltWithItsOldModelSpaceGoneLeavesNoOldLayerMeshBehind) {
    GlowingSword sword;
    const GlowLayers first = *sword.layers();
    // Counted while one set of layers exists. After the rebuild one set exists again, so equal
    // counts mean that nothing was left behind.
    const std::size_t meshes = sword.world.render().meshes.size();
    const std::size_t materials = sword.world.render().materials.size();
    // As a rebuild does: the layers go with the old model space, before the glow sees it.
    for (const GlowLayer& layer : first.layers) {
        // This removes only the entities. Their mesh components go with them, so the old assets
        // can be found only through the handles kept in the record.
        sword.world.world().despawn(layer.entity);
    }
    const ecs::Entity space =
        sword.world.world().spawn(transform::Transform{}, transform::Visibility{});
    sword.world.world().get_mut<ModelInstance>(sword.unit)->model_space = space;
    sword.world.app.frame(0.0);
    ASSERT_NE(sword.layers(), nullptr);
    ASSERT_EQ(sword.layers()->layers.size(), first.layers.size());
    for (const GlowLayer& layer : first.layers) {
        EXPECT_EQ(sword.world.render().meshes.get(layer.mesh), nullptr);
        EXPECT_EQ(sword.world.render().materials.get(layer.material), nullptr);
    }
    for (const GlowLayer& layer : sword.layers()->layers) {
        EXPECT_NE(sword.world.render().meshes.get(layer.mesh), nullptr);
    }
    EXPECT_EQ(sword.world.render().meshes.size(), meshes);
    EXPECT_EQ(sword.world.render().materials.size(), materials);
}

TEST(WeaponGlow, AGlowingUnitThatGoesTakesItsLayersMeshesAndMaterials) {
    GlowingSword sword;
    const GlowLayers layers = *sword.layers();
    ASSERT_FALSE(layers.layers.empty());
    const std::size_t meshes = sword.world.render().meshes.size();
    // The unit's GlowLayers record disappears along with it, so the copy taken above is this
    // test's only way back to the handles.
    sword.world.world().despawn(sword.unit);
    sword.world.app.frame(0.0);
    for (const GlowLayer& layer : layers.layers) {
        EXPECT_EQ(sword.world.render().meshes.get(layer.mesh), nullptr);
        EXPECT_EQ(sword.world.render().materials.get(layer.material), nullptr);
        EXPECT_FALSE(sword.world.world().is_alive(layer.entity));
    }
    // Exactly one mesh for each layer goes; the meshes of the model's own geosets stay in the
    // store.
    EXPECT_EQ(sword.world.render().meshes.size(), meshes - layers.layers.size());
}

TEST(WeaponGlow, WritesTheMaterialOnlyWhenTheChangeShows) {
    GlowingSword sword;
    const GlowLayer sheen = sword.layers()->layers[0];
    render::AssetStore<render::StandardMaterial>& materials = sword.world.render().materials;
    // The revision changes when the stored material is written, so an equal number afterwards
    // means that the write was skipped.
    const std::uint64_t before = materials.revision(sheen.material);
    // The clock stands still: an opacity change of less than 1/255 in alpha writes nothing.
    sword.world.world().insert(sword.unit, Opacity{0.999f});
    sword.world.app.frame(0.0);
    EXPECT_EQ(materials.revision(sheen.material), before);
    // A tenth off an alpha between 0.72 and 0.9 is at least 0.07, far above 1/255, about 0.004, so
    // this one must be written.
    sword.world.world().insert(sword.unit, Opacity{0.9f});
    sword.world.app.frame(0.0);
    EXPECT_NE(materials.revision(sheen.material), before);
}

TEST(GlowTint, AScrollingTextureIsRewrittenAbout35TimesASecond) {
    render::AssetStore<render::StandardMaterial> materials;
    const render::Handle<render::StandardMaterial> flow = materials.add(glow_overlay_material({}));
    int writes = 0;
    // A steady colour and alpha: only the scroll (0.55 repeats a second) asks for writes.
    for (int step = 0; step <= 2000; ++step) {
        // Steps of one millisecond, from 0 to 2 seconds.
        const float t = static_cast<float>(step) / 1000.0f;
        const GlowLook look{{0.5f, 0.5f, 1.0f}, 0.8f, glm::vec2(0.0f, glow_scroll(t, 0.55f))};
        // One step scrolls 0.00055 of a repeat, so a distance of 1/64 is passed on the 29th step.
        // 2000 / 29 gives about 69 writes, a little under the ideal 70.4.
        writes += write_glow_look(materials, flow, look) ? 1 : 0;
    }
    // 0.55 × 64 = 35.2 a second; each write comes a little after its step is crossed.
    EXPECT_GE(writes, 68);
    EXPECT_LE(writes, 72);
    // A second way round the cycle counts the short way: 0.99 is near 0.
    const GlowLook near_zero{{0.5f, 0.5f, 1.0f}, 0.8f, glm::vec2(0.0f, -0.99f)};
    const GlowLook at_zero{{0.5f, 0.5f, 1.0f}, 0.8f, glm::vec2(0.0f, 0.0f)};
    write_glow_look(materials, flow, at_zero);
    // The short way from 0.99 to 0 is 0.01, less than 1/64 or about 0.0156, so no write is due.
    // Plain subtraction would see almost a full repeat and write at every wrap.
    EXPECT_FALSE(glow_look_changed(*materials.get(flow), near_zero));
    // Alpha falling to zero always shows.
    const GlowLook faint{{0.5f, 0.5f, 1.0f}, 0.001f, glm::vec2(0.0f)};
    // From 0.001 down to 0 is less than 1/255, so the usual threshold alone would leave a faint
    // glow in place for good.
    write_glow_look(materials, flow, faint);
    EXPECT_TRUE(glow_look_changed(*materials.get(flow),
                                  GlowLook{{0.5f, 0.5f, 1.0f}, 0.0f, glm::vec2(0.0f)}));
}

TEST(GlowTint, PulsesBetweenTheirTopAndBottom) {
    EXPECT_FLOAT_EQ(glow_pulse(0.0f, 0.9f, 0.1f), 1.0f);
    // The bottom is 1 minus twice the last argument, reached half a cycle in: 1 - 0.2 = 0.8 here,
    // and 1 - 0.45 = 0.55 at 2.3 Hz below.
    EXPECT_NEAR(glow_pulse(1.0f / 1.8f, 0.9f, 0.1f), 0.8f, 1e-6f);
    EXPECT_NEAR(glow_pulse(1.0f / 4.6f, 2.3f, 0.225f), 0.55f, 1e-6f);
    // Every rate is whole cycles in the clock's period, so the wrap does not jump.
    for (const float hertz : {0.9f, 2.3f, 0.55f, 0.02f, 0.12f, 0.14f, 0.28f}) {
        // The rates 0.55 and 0.02 together allow only a period that is a multiple of 100 seconds.
        // A new rate with a finer fraction than hundredths may need a longer one. The tolerance is
        // there because rates such as 0.9 are not exact as floats.
        const double cycles = hertz * glow_clock_period;
        EXPECT_NEAR(cycles, std::round(cycles), 1e-3) << hertz;
    }
}

}  // namespace
}  // namespace vornhall::wc3
