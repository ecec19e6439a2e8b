/*
 * Checks which items a camera's view receives and in what order, from the prepared lists alone,
 * with no frame drawn. The view tests fill a PhaseWorld through add, may change items, materials,
 * hooks or the camera in place, and then call prepare, which returns the lists and leaves the
 * visibility flags in the PhaseWorld. Opaque lists are compared by item index and transparent ones
 * by entity number, so a test keeps whichever it needs. The frustum test calls the box check
 * directly, without a world.
 */
#include "engine/render/phase.hpp"

#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace vornhall::render {
namespace {

// A world with one camera at the origin looking down −Z and unit cubes placed by the test.
struct PhaseWorld {
    RenderWorld world;
    Handle<Mesh> cube;
    Handle<StandardMaterial> opaque;
    Handle<StandardMaterial> blended;

    PhaseWorld() {
        cube = world.meshes.add(make_cuboid(glm::vec3(1.0f)));
        opaque = world.materials.add(StandardMaterial{});
        StandardMaterial glass;
        glass.alpha_mode = AlphaMode{AlphaModeKind::Blend};
        blended = world.materials.add(glass);
        Camera camera;
        camera.transform = look_at(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, -1.0f));
        world.cameras.push_back(camera);
    }
    // The returned index is the item's place in world.items. Nothing here removes an item, so it
    // stays valid for view.opaque, for visible and for changing the item later.
    std::uint32_t add(glm::vec3 at, Handle<StandardMaterial> material, std::uint64_t entity) {
        MeshItem item;
        item.entity = entity;
        item.mesh = cube;
        item.material = material;
        item.transform = glm::translate(glm::mat4(1.0f), at);
        world.items.push_back(item);
        return static_cast<std::uint32_t>(world.items.size() - 1);
    }
    PreparedView prepare() {
        PreparedItems items;
        prepare_items(world, items);
        PreparedView view;
        // Resizing and zeroing before each call gives every item its own flag, and leaves no flag
        // over from an earlier prepare.
        visible.assign(world.items.size(), 0);
        prepare_view(world, items, 0, glm::ivec2(100, 100), view, visible);
        return view;
    }
    std::vector<std::uint8_t> visible;
};

std::vector<std::uint64_t> entities(const PreparedView& view) {
    std::vector<std::uint64_t> out;
    for (const TransparentItem& item : view.transparent) {
        out.push_back(item.entity);
    }
    return out;
}

TEST(Phase, OpaqueNearestFirstTransparentFarthestFirst) {
    PhaseWorld w;
    const std::uint32_t far_opaque = w.add({0, 0, -20}, w.opaque, 1);
    const std::uint32_t near_opaque = w.add({0, 0, -5}, w.opaque, 2);
    w.add({0, 0, -6}, w.blended, 3);
    w.add({0, 0, -30}, w.blended, 4);
    const PreparedView view = w.prepare();
    EXPECT_EQ(view.opaque, (std::vector<std::uint32_t>{near_opaque, far_opaque}));
    // The sort value is the item's z as the camera sees it, so ascending order draws the farthest
    // first: −30 comes before −6.
    EXPECT_EQ(entities(view), (std::vector<std::uint64_t>{4, 3}));
    EXPECT_FLOAT_EQ(view.transparent[0].sort_value, -30.0f);
}

TEST(Phase, FartherTestItemsDrawInTheTransparentPassWhateverTheirAlphaMode) {
    PhaseWorld w;
    StandardMaterial behind;
    behind.depth_test = DepthTest::Greater;
    const Handle<StandardMaterial> opaque_behind = w.world.materials.add(behind);
    behind.alpha_mode = AlphaMode{AlphaModeKind::Blend};
    const Handle<StandardMaterial> blended_behind = w.world.materials.add(behind);
    const std::uint32_t plain = w.add({0, 0, -5}, w.opaque, 1);
    w.add({0, 0, -6}, opaque_behind, 2);
    w.add({0, 0, -7}, blended_behind, 3);
    w.add({0, 0, -8}, w.blended, 4);
    const PreparedView view = w.prepare();
    // Item 2's material is not blended, yet its Greater depth test moves it out of the opaque
    // list. It is then sorted by distance with the blended items: −8, −7, −6.
    EXPECT_EQ(view.opaque, (std::vector<std::uint32_t>{plain}));
    EXPECT_EQ(entities(view), (std::vector<std::uint64_t>{4, 3, 2}));
}

TEST(Phase, SortHookPutsUnderlaysBehindEveryOrdinaryItem) {
    PhaseWorld w;
    w.add({0, 0, -900}, w.blended, 1);
    w.add({0, 0, -2}, w.blended, 10);  // underlay order 1
    w.add({0, 0, -3}, w.blended, 11);  // underlay order 0, nearer than the 900 m item
    w.add({0, 0, -50}, w.blended, 2);
    const std::unordered_map<std::uint64_t, std::uint16_t> underlays{{10, 1}, {11, 0}};
    w.world.transparent_sort_hooks.push_back({.sort = [&](std::span<TransparentItem> items) {
        for (TransparentItem& item : items) {
            auto it = underlays.find(item.entity);
            if (it != underlays.end()) {
                // Order 0 becomes −1,000,000 and order 1 becomes −999,000, both far below the −900
                // of the farthest ordinary item, so 11 and then 10 are drawn first. Items not in
                // the map keep their distance.
                item.sort_value = static_cast<float>(it->second) * 1000.0f - 1'000'000.0f;
            }
        }
    }, .state = {}});
    EXPECT_EQ(entities(w.prepare()), (std::vector<std::uint64_t>{11, 10, 1, 2}));
    w.world.transparent_sort_hooks.clear();
    // With the hook gone the plain distances count again, −900, −50, −3, −2, so the values it
    // wrote did not outlast its own prepare.
    EXPECT_EQ(entities(w.prepare()), (std::vector<std::uint64_t>{1, 2, 11, 10}));
}

TEST(Phase, CullsByFrustumAndLayersAndSkipsDeadAssets) {
    PhaseWorld w;
    const std::uint32_t in_front = w.add({0, 0, -5}, w.opaque, 1);
    const std::uint32_t behind = w.add({0, 0, 5}, w.opaque, 2);
    const std::uint32_t marked = w.add({0, 0, 5}, w.opaque, 3);
    w.world.items[marked].no_frustum_culling = true;
    const std::uint32_t other_layer = w.add({0, 0, -5}, w.opaque, 4);
    w.world.items[other_layer].layers = RenderLayers::layer(7);
    const std::uint32_t dead = w.add({0, 0, -5}, w.opaque, 5);
    const Handle<Mesh> gone = w.world.meshes.add(make_cuboid(glm::vec3(1.0f)));
    w.world.meshes.remove(gone);
    // The handle is swapped in afterwards because add gives each item the shared cube. It names a
    // mesh already removed, and the item must be skipped although it stands in plain view.
    w.world.items[dead].mesh = gone;
    const PreparedView view = w.prepare();
    // The two are in_front and marked, which lies behind the camera and is kept only by its
    // no_frustum_culling flag.
    EXPECT_EQ(view.opaque.size(), 2u);
    EXPECT_EQ(w.visible[in_front], 1);
    EXPECT_EQ(w.visible[behind], 0);
    EXPECT_EQ(w.visible[marked], 1);
    EXPECT_EQ(w.visible[other_layer], 0);
    EXPECT_EQ(w.visible[dead], 0);
}

TEST(Phase, BoxStraddlingAPlaneIsKept) {
    const Frustum frustum =
        frustum_from_matrix(glm::perspective(1.0f, 1.0f, 0.1f, 100.0f) *
                            glm::inverse(look_at(glm::vec3(0.0f), glm::vec3(0, 0, -1))));
    // The box is a centre and half extents, so it spans z from −0.5 to 1.5 and crosses the near
    // plane at −0.1 although its centre is behind the camera.
    EXPECT_TRUE(intersects(frustum, Aabb{{0, 0, 0.5f}, {1, 1, 1}}));
    EXPECT_FALSE(intersects(frustum, Aabb{{0, 0, 2}, {1, 1, 1}}));
    EXPECT_FALSE(intersects(frustum, Aabb{{0, 0, -200}, {1, 1, 1}}));
    // At z = −11, the box's far side, the view reaches only about 6 units sideways (11 × tan 0.5),
    // while the box starts at x = 59.
    EXPECT_FALSE(intersects(frustum, Aabb{{60, 0, -10}, {1, 1, 1}}));
}

TEST(Phase, UiCameraDrawsNoMeshes) {
    PhaseWorld w;
    w.add({0, 0, -5}, w.opaque, 1);
    w.world.cameras[0].kind = CameraKind::Ui2d;
    const PreparedView view = w.prepare();
    EXPECT_TRUE(view.opaque.empty());
    EXPECT_EQ(w.visible[0], 0);
}

}  // namespace
}  // namespace vornhall::render
