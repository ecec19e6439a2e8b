// Spawning loaded requests: the cache entry made once and refreshed by every spawn, the
// shadow decision from the model's size, waiting for the manifest, and failed loads.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/render/render_plugin.hpp"

#include "client/art/builders.hpp"
#include "client/art/fixtures.hpp"
#include "client/art/textures.hpp"
#include "client/wc3/model/spawn.hpp"
#include "client/wc3/tests/model_app.hpp"

namespace vornhall::wc3 {
namespace {
namespace spawn_models_test {

using namespace vornhall::ecs;
using testing::ModelApp;

constexpr float spawn_nan = std::numeric_limits<float>::quiet_NaN();
const std::string box_path(art::minimal_model_path);

/// The model app serving a pack, with requests that settle.
class SpawnModels : public ::testing::Test {
protected:
    // Requests are made after this, when the manifest has arrived. The copy kept here lets tests
    // look up paths and sizes even after they change the app's own manifest.
    void start(const art::AssetPack& pack) {
        model.add_plugin();
        model.serve(pack);
        manifest = pack.manifest;
        ASSERT_TRUE(model.settle_manifest());
    }
    Entity request(Wc3Model wanted) { return model.world().spawn(std::move(wanted)); }
    // A failed load counts as settled too, so waiting ends in both cases and the test has to check
    // which one it got.
    [[nodiscard]] bool is_settled(Entity e) {
        return model.world().has<ModelInstance>(e) || model.world().has<FailedModel>(e);
    }
    bool settle(const std::vector<Entity>& requests) {
        return asset::testing::update_until(model.app, [&] {
            return std::ranges::all_of(requests, [&](Entity e) { return is_settled(e); });
        });
    }
    /// The converted file of a source path in the served pack.
    [[nodiscard]] std::string file_of(const std::string& source) const {
        return manifest.files.at(source).path;
    }
    [[nodiscard]] ModelCache& cache() { return model.world().resource<ModelCache>(); }
    [[nodiscard]] asset::Assets<ManifestAsset>& manifests() {
        return model.world().resource<asset::Assets<ManifestAsset>>();
    }
    [[nodiscard]] asset::AssetId<ManifestAsset> manifest_id() {
        return model.world().resource<ManifestHandle>().handle.id();
    }

    ModelApp model;
    ManifestAsset manifest;
};

/// The minimal pack with the box's bounds replaced.
art::AssetPack box_pack(const Extent& bounds) {
    art::PackBuilder pack;
    ModelAsset box = art::minimal_model();
    box.extent = bounds;
    EXPECT_TRUE(pack.add_model(box_path, std::move(box)).has_value());
    pack.add_texture(std::string(art::minimal_texture_path),
                     art::draw_texture({.kind = art::TextureKind::Swatch, .tint = {180, 120, 60}}));
    return std::move(pack).finish();
}

TEST(ModelSize, IsTheLargerOfRadiusAndHalfDiagonalInMetresTimesScale) {
    struct Case {
        Extent bounds;
        float scale;
        float size;
    };
    const Vec3 zero{0.0f, 0.0f, 0.0f};
    // 64 model units are one metre. A box 64 long has a half diagonal of 32, so 0.5 m, and 2 m at
    // scale 4. A radius of 128 gives 2 m and wins over the box.
    const std::vector<Case> cases = {
        {{0.0f, zero, {64.0f, 0.0f, 0.0f}}, 1.0f, 0.5f},
        {{0.0f, zero, {64.0f, 0.0f, 0.0f}}, 4.0f, 2.0f},
        {{128.0f, zero, {64.0f, 0.0f, 0.0f}}, 1.0f, 2.0f},
        {{spawn_nan, {-3.0f, -4.0f, 0.0f}, {3.0f, 4.0f, 0.0f}}, 64.0f, 5.0f},
        {{32.0f, {spawn_nan, 0.0f, 0.0f}, zero}, 2.0f, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(model_size(c.bounds, c.scale), c.size) << c.bounds.radius << " at " << c.scale;
    }
    // If one of the two measures is not a number the other is used, as in the last two cases
    // above. With both gone, or a scale that is not a number, the result is not a number either.
    EXPECT_TRUE(std::isnan(model_size({spawn_nan, {spawn_nan, 0.0f, 0.0f}, zero}, 1.0f)));
    EXPECT_TRUE(std::isnan(model_size({1.0f, zero, zero}, spawn_nan)));
}

TEST(ModelSize, ShadowsNeedTheSizeToReachTheThreshold) {
    const ShadowIfLarger two{2.0f};
    // The threshold itself is enough: the comparison is "at least", not "more than".
    EXPECT_TRUE(casts_shadows(2.0f, &two));
    EXPECT_FALSE(casts_shadows(1.9999999f, &two));
    // A comparison with NaN is false, so a marked model of unknown size casts no shadow. Without a
    // marker the size plays no part.
    EXPECT_FALSE(casts_shadows(spawn_nan, &two));
    EXPECT_TRUE(casts_shadows(spawn_nan, nullptr));
    EXPECT_TRUE(casts_shadows(0.0f, nullptr));
}

TEST_F(SpawnModels, ShadowIfLargerComparesWithTheModelsSize) {
    // Radius 128 model units: exactly 2 m at scale 1.
    start(box_pack({128.0f, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}}));
    struct Case {
        const char* what;
        std::optional<float> threshold;
        float scale;
        bool casts;
    };
    const std::vector<Case> cases = {
        {"no marker", std::nullopt, 0.01f, true},
        {"exactly the size", 2.0f, 1.0f, true},
        {"just above the size", 2.0001f, 1.0f, false},
        {"scaled past it", 2.0001f, 1.01f, true},
    };
    std::vector<Entity> requests;
    for (const Case& c : cases) {
        const Entity e = request(Wc3Model{box_path, c.scale});
        // The marker is added before a frame has run, so it is there when the model spawns and the
        // decision is made.
        if (c.threshold) {
            model.world().insert(e, ShadowIfLarger{*c.threshold});
        }
        requests.push_back(e);
    }
    ASSERT_TRUE(settle(requests));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const ModelInstance* instance = model.world().get<ModelInstance>(requests[i]);
        ASSERT_NE(instance, nullptr);
        ASSERT_EQ(instance->parts.size(), 1u);
        const Entity layer = instance->parts[0].entity;
        // The mark is set on the spawned part, not on the request. Receiving shadows is left alone
        // whatever the size.
        EXPECT_EQ(model.world().has<render::NotShadowCaster>(layer), !cases[i].casts);
        EXPECT_FALSE(model.world().has<render::NotShadowReceiver>(layer));
    }
}

TEST_F(SpawnModels, OneCacheEntryPerModelRefreshedByEverySpawn) {
    start(art::minimal_pack());
    // The stamp is set by hand so that the entry shows which spawn used it last.
    cache().stamp = 5;
    const Entity a = request(Wc3Model{box_path});
    const Entity b = request(Wc3Model{box_path});
    ASSERT_TRUE(settle({a, b}));
    World& world = model.world();
    const ModelInstance& first = *world.get<ModelInstance>(a);
    const ModelInstance& second = *world.get<ModelInstance>(b);
    EXPECT_FALSE(world.has<LoadingModel>(a));
    // The spawned entities belong to one request each, while the mesh and the material are shared
    // between both.
    EXPECT_NE(first.model_space, second.model_space);
    EXPECT_NE(first.parts[0].entity, second.parts[0].entity);
    EXPECT_EQ(world.get<render::Mesh3d>(first.parts[0].entity)->mesh,
              world.get<render::Mesh3d>(second.parts[0].entity)->mesh);
    EXPECT_EQ(first.parts[0].material, second.parts[0].material);

    ASSERT_EQ(cache().cached_models.size(), 1u);
    const CachedModel& entry = cache().cached_models.at(first.model.id());
    EXPECT_EQ(entry.last_used, 5u);
    // A model is charged at three times the size of its converted file, taken from the manifest.
    EXPECT_EQ(entry.cost, 3 * manifest.files.at(box_path).size);
    EXPECT_EQ(entry.model_handle, first.model);
    ASSERT_EQ(entry.texture_ids.size(), 1u);
    const CachedTexture& texture = cache().cached_textures.at(entry.texture_ids[0]);
    const auto size = std::get<file_kind::Texture>(
        manifest.files.at(std::string(art::minimal_texture_path)).kind);
    // A texture is charged at 8 bytes a pixel, so one of 64 by 64 would cost 32,768.
    EXPECT_EQ(texture.cost, std::uint64_t{size.width} * size.height * 8);
    // Copied, because the entry is a reference into the cache and the next spawn may write to it.
    const std::vector<asset::AssetId<render::Image>> textures = entry.texture_ids;
    const std::uint64_t cost = entry.cost;

    cache().stamp = 9;
    const Entity c = request(Wc3Model{box_path});
    ASSERT_TRUE(settle({c}));
    ASSERT_EQ(cache().cached_models.size(), 1u);
    const CachedModel& again = cache().cached_models.begin()->second;
    // Just the time of use has moved on. The cost and the texture list were made with the entry
    // and must not grow with further spawns.
    EXPECT_EQ(again.last_used, 9u);
    EXPECT_EQ(again.texture_ids, textures);
    EXPECT_EQ(again.cost, cost);
}

TEST_F(SpawnModels, ATextureListedTwiceIsListedTwiceAndCachedOnce) {
    art::PackBuilder pack;
    ModelAsset box = art::minimal_model();
    const std::string texture(art::minimal_texture_path);
    // Of these four, the replaceable texture and the missing file give no id, which leaves the
    // same path twice.
    box.textures = {art::path_texture(texture), art::replaceable_texture(1),
                    art::path_texture("fixtures/missing.png"), art::path_texture(texture)};
    ASSERT_TRUE(pack.add_model(box_path, std::move(box)).has_value());
    pack.add_texture(texture, art::draw_texture({.kind = art::TextureKind::Swatch}));
    start(std::move(pack).finish());
    const Entity e = request(Wc3Model{box_path});
    ASSERT_TRUE(settle({e}));
    const CachedModel& entry =
        cache().cached_models.at(model.world().get<ModelInstance>(e)->model.id());
    ASSERT_EQ(entry.texture_ids.size(), 2u);
    EXPECT_EQ(entry.texture_ids[0], entry.texture_ids[1]);
    // The model's list keeps the repeat, but the cache holds one entry for the id, so the
    // texture's cost is not counted twice.
    EXPECT_EQ(cache().cached_textures.size(), 1u);
    EXPECT_TRUE(cache().cached_textures.contains(entry.texture_ids[0]));
}

TEST_F(SpawnModels, ALoadedModelWaitsForTheManifestAndSpawnsInTheFrameItIsBack) {
    start(art::minimal_pack());
    // Holding the file keeps the request loading, which leaves time to take the manifest away
    // before the model arrives.
    model.source().hold(file_of(box_path));
    const Entity e = request(Wc3Model{box_path});
    model.frame();
    ASSERT_TRUE(model.world().has<LoadingModel>(e));
    const asset::Handle<ModelAsset> loading = model.world().get<LoadingModel>(e)->handle;

    // Removing hands the manifest back, so the very same content can return later under the same
    // id.
    std::optional<ManifestAsset> away = manifests().remove(manifest_id());
    ASSERT_TRUE(away);
    model.source().open_gate();
    asset::AssetServer& server = model.world().resource<asset::AssetServer>();
    ASSERT_TRUE(asset::testing::update_until(model.app, [&] { return server.is_loaded(loading); }));
    // The model is loaded by now. These frames show that the missing manifest alone holds the
    // spawn back and that waiting does not turn into a failure.
    for (int i = 0; i < 5; ++i) {
        model.frame();
    }
    EXPECT_TRUE(model.world().has<LoadingModel>(e));
    EXPECT_FALSE(model.world().has<ModelInstance>(e));
    // The cache entry needs costs from the manifest, so none is made while it is away.
    EXPECT_TRUE(cache().cached_models.empty());

    manifests().insert(manifest_id(), std::move(*away));
    // A single frame has to do: the waiting request is looked at again in the frame after the
    // manifest returns.
    model.frame();
    EXPECT_FALSE(model.world().has<LoadingModel>(e));
    EXPECT_TRUE(model.world().has<ModelInstance>(e));
}

TEST_F(SpawnModels, AFailedLoadIsLoggedAndFailsTheRequest) {
    start(art::minimal_pack());
    // Three bytes take the place of the converted file, so the load itself works but the content
    // cannot be read as a model.
    model.source().put(file_of(box_path), {1, 2, 3});
    LogCapture log;
    const Entity e = request(Wc3Model{box_path});
    ASSERT_TRUE(settle({e}));
    // The extra frames would show a second log line if the failed request were tried or reported
    // again.
    for (int i = 0; i < 3; ++i) {
        model.frame();
    }
    EXPECT_TRUE(model.world().has<FailedModel>(e));
    EXPECT_FALSE(model.world().has<LoadingModel>(e));
    EXPECT_FALSE(model.world().has<ModelInstance>(e));
    EXPECT_EQ(log.count("failed to load model " + box_path + ": "), 1) << log.text();
    EXPECT_TRUE(cache().cached_models.empty());
}

TEST_F(SpawnModels, AModelWhoseManifestEntryWentSpawnsAtNoCost) {
    start(art::minimal_pack());
    model.source().hold(file_of(box_path));
    const Entity e = request(Wc3Model{box_path});
    // This frame starts the load while the entry still exists. Erasing it earlier would leave no
    // converted file to ask for.
    model.frame();
    ASSERT_TRUE(model.world().has<LoadingModel>(e));
    // Only the app's manifest loses the entry; the copy in the fixture keeps it, so file_of would
    // still work.
    manifests().get_mut(manifest_id())->files.erase(box_path);
    model.source().open_gate();
    ASSERT_TRUE(settle({e}));
    const ModelInstance* instance = model.world().get<ModelInstance>(e);
    ASSERT_NE(instance, nullptr);
    // A lost entry makes the model free in the cache's accounts; it does not stop the spawn.
    EXPECT_EQ(cache().cached_models.at(instance->model.id()).cost, 0u);
}

}  // namespace spawn_models_test
}  // namespace
}  // namespace vornhall::wc3
