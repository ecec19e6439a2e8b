/*
 * Tests handles and the `Assets` store by themselves, without an app or a server. A strong handle
 * keeps its asset in the store, while a weak one only names it. Losing the last strong handle
 * takes effect when `take_dropped` is called, which removes the asset and hands back its id.
 * Changes collect in the store as events until `take_events` takes them out.
 */
#include "engine/asset/handle.hpp"

#include <algorithm>
#include <set>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include "engine/asset/assets.hpp"

namespace vornhall::asset {
namespace {

struct Mesh {
    int vertices = 0;
};
struct Sound {
    int frames = 0;
};

TEST(Handle, StrongAndWeakHandlesCompareByAssetId) {
    Assets<Mesh> meshes;
    Handle<Mesh> strong = meshes.add(Mesh{3});
    Handle<Mesh> weak = strong.weak();
    EXPECT_TRUE(strong.is_strong());
    EXPECT_FALSE(weak.is_strong());
    EXPECT_EQ(strong, weak);
    EXPECT_EQ(std::hash<Handle<Mesh>>{}(strong), std::hash<Handle<Mesh>>{}(weak));
    EXPECT_NE(strong, meshes.add(Mesh{4}));
    EXPECT_EQ(meshes.get(weak)->vertices, 3);
    EXPECT_TRUE(Handle<Mesh>().id().is_null());
}

TEST(Handle, UntypedHandlesSortDeduplicateAndKeepTheirAssetAlive) {
    Assets<Mesh> meshes;
    Assets<Sound> sounds;
    Handle<Mesh> a = meshes.add(Mesh{1});
    Handle<Mesh> b = meshes.add(Mesh{2});
    Handle<Sound> c = sounds.add(Sound{3});

    // Five handles for three assets: `a` comes twice, `b` once strong and once weak. Sorting has
    // to come first, because `std::unique` merges only neighbours.
    std::vector<UntypedHandle> handles{b.untyped(), c.untyped(), a.untyped(), b.weak().untyped(),
                                       a.untyped()};
    std::sort(handles.begin(), handles.end());
    handles.erase(std::unique(handles.begin(), handles.end()), handles.end());
    ASSERT_EQ(handles.size(), 3u);
    EXPECT_EQ(std::set<UntypedHandle>(handles.begin(), handles.end()).size(), 3u);
    EXPECT_EQ(std::unordered_set<UntypedHandle>(handles.begin(), handles.end()).size(), 3u);
    EXPECT_EQ(handles[0].typed<Mesh>(), a);

    // Only the untyped copies keep `a` now.
    std::vector<UntypedHandle> keep;
    for (const UntypedHandle& handle : handles) {
        if (handle.id() == a.untyped().id()) {
            keep.push_back(handle);
        }
    }
    const AssetId<Mesh> a_id = a.id();
    a = {};
    // From here `keep` alone holds the asset, through the two untyped copies of `a`.
    handles.clear();
    std::vector<std::uint64_t> dropped;
    meshes.take_dropped(dropped);
    EXPECT_TRUE(dropped.empty());
    EXPECT_TRUE(meshes.contains(a_id));

    keep.clear();
    meshes.take_dropped(dropped);
    EXPECT_EQ(dropped, std::vector<std::uint64_t>{a_id.value});
    EXPECT_FALSE(meshes.contains(a_id));
}

TEST(Assets, ReportsEachChangeInOrder) {
    Assets<Mesh> meshes;
    const AssetId<Mesh> fixed = AssetId<Mesh>::fixed(7);
    meshes.insert(fixed, Mesh{1});
    // Inserting over an id that is in use replaces the asset and reports Modified, not a second
    // Added.
    meshes.insert(fixed, Mesh{2});
    Handle<Mesh> added = meshes.add(Mesh{3});
    meshes.get_mut(added)->vertices = 4;
    // A failed lookup reports nothing, and neither does the second `remove` below; the expected
    // list has no entry for either.
    EXPECT_EQ(meshes.get_mut(AssetId<Mesh>{999}), nullptr);
    EXPECT_EQ(meshes.remove(fixed)->vertices, 2);
    EXPECT_FALSE(meshes.remove(fixed));
    const AssetId<Mesh> id = added.id();
    added = {};
    std::vector<std::uint64_t> dropped;
    meshes.take_dropped(dropped);

    std::vector<AssetEvent<Mesh>> events;
    meshes.take_events(events);
    using K = AssetEventKind;
    const std::vector<AssetEvent<Mesh>> expected{
        {K::Added, fixed},   {K::Modified, fixed}, {K::Added, id},   {K::Modified, id},
        {K::Removed, fixed}, {K::Unused, id},      {K::Removed, id},
    };
    EXPECT_EQ(events, expected);
    EXPECT_TRUE(meshes.is_empty());
    EXPECT_FALSE(meshes.has_events());
}

TEST(Assets, FixedIdsNeverMeetHandedOutIds) {
    Assets<Mesh> meshes;
    const AssetId<Mesh> fixed = AssetId<Mesh>::fixed(1);
    meshes.insert(fixed, Mesh{1});
    // Had `add` handed out the fixed id, it would have replaced the first mesh, leaving 2 vertices
    // under `fixed` and a single asset in the store.
    Handle<Mesh> handle = meshes.add(Mesh{2});
    EXPECT_NE(handle.id(), fixed);
    EXPECT_EQ(meshes.get(fixed)->vertices, 1);
    EXPECT_EQ(meshes.size(), 2u);
}

}  // namespace
}  // namespace vornhall::asset
