/*
 * Checks how the model cache lets go of idle models, their render data and their textures once
 * their cost passes a budget. The fixture writes cache entries by hand with chosen costs and
 * last-used stamps, then steps frames so that the plugin's own systems do the trimming. A check
 * comes due after two seconds of game time and advances the stamp, and a model counts as in use
 * while some instance shows it. Other tests cover the cost arithmetic, changed and removed assets,
 * and a frame with nothing to do.
 */
#include "client/wc3/model/cache.hpp"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/core/log.hpp"

#include "client/art/fixtures.hpp"
#include "client/wc3/sound/sound.hpp"
#include "client/wc3/tests/model_app.hpp"

namespace vornhall::wc3 {
namespace {
namespace cache_test {

using namespace vornhall::ecs;
using testing::ModelApp;
using ImageId = asset::AssetId<render::Image>;

/// The model plugin with hand-made cache entries; frames step game time by whole seconds.
class ModelCacheTrim : public ::testing::Test {
protected:
    void SetUp() override {
        model.add_plugin();
        model.serve(art::minimal_pack());
        // Allows the five second step used below, which a lower limit on the frame time would cut
        // short.
        model.world().resource<Time>().set_max_delta(std::chrono::seconds(10));
        // NOTE: the sound player's first look at the manifest preloads its sounds, which
        // would count as writes in whichever frame the manifest arrives; these tests are
        // about the cache, so nothing is preloaded and the manifest is in before they count.
        model.world().resource<PreloadSounds>().enabled = false;
        // ASSERT in SetUp also keeps the test body from running when the manifest did not arrive.
        ASSERT_TRUE(model.settle_manifest());
        (void)log::set_filter(*log::parse_filter("info,wc3::cache=debug"));
    }
    // The log filter is global and would otherwise carry over into the tests that follow.
    void TearDown() override { log::set_filter({}); }

    ModelCache& cache() { return model.world().resource<ModelCache>(); }
    render::RenderWorld& render_world() { return model.world().resource<render::RenderWorld>(); }

    /// A model entry of `cost` bytes last used at `last_used`, with one mesh and one shared
    /// material in the render world.
    asset::Handle<ModelAsset> add_model(std::uint64_t cost, std::uint64_t last_used,
                                        std::vector<ImageId> textures = {}) {
        // A strong handle for the time of this function; once it is gone, the entry's own handle
        // keeps the asset alive.
        asset::Handle<ModelAsset> handle =
            model.world().resource<asset::Assets<ModelAsset>>().add(ModelAsset{});
        CachedModel entry;
        entry.texture_ids = std::move(textures);
        entry.model_handle = handle;
        entry.cost = cost;
        entry.last_used = last_used;
        entry.geoset_meshes[{0, 0}] = render_world().meshes.add(render::make_plane(1.0f));
        entry.joint_lists[0] = std::make_shared<const std::vector<std::uint16_t>>(1, 0);
        entry.shared_materials[MaterialKey{GeosetLayerOwner{0, 0}, 1000, std::nullopt}] =
            render_world().materials.add(render::StandardMaterial{});
        cache().cached_models[handle.id()] = std::move(entry);
        // A weak handle lets the test name the model without keeping it alive, so the cache entry
        // and the instances alone decide how long it lives.
        return handle.weak();
    }
    /// A texture of `cost` bytes in the table (the table holds its only strong handle).
    ImageId add_texture(std::uint64_t cost) {
        asset::Handle<render::Image> handle =
            model.world().resource<asset::Assets<render::Image>>().add(render::make_white_image());
        cache().cached_textures[handle.id()] = CachedTexture{handle, cost};
        return handle.id();
    }
    bool has(const asset::Handle<ModelAsset>& m) { return cache().cached_models.contains(m.id()); }
    /// Whether the model's mesh and material are still in the render world.
    bool renders(render::Handle<render::Mesh> mesh,
                 render::Handle<render::StandardMaterial> material) {
        return render_world().meshes.get(mesh) != nullptr &&
               render_world().materials.get(material) != nullptr;
    }
    std::pair<render::Handle<render::Mesh>, render::Handle<render::StandardMaterial>> render_of(
        const asset::Handle<ModelAsset>& m) {
        // Must be called while the entry exists, since at() throws otherwise. The handles come
        // back as copies, so they can still be looked up after the trim.
        const CachedModel& entry = cache().cached_models.at(m.id());
        return {entry.geoset_meshes.begin()->second, entry.shared_materials.begin()->second};
    }
    /// An entity showing the model.
    Entity show(const asset::Handle<ModelAsset>& m) {
        ModelInstance instance;
        // The entry's strong handle is copied, not the weak one the test holds, so the instance
        // keeps its model alive as a real one does.
        instance.model = cache().cached_models.at(m.id()).model_handle;
        return model.world().spawn(std::move(instance));
    }

    ModelApp model;
};

TEST_F(ModelCacheTrim, ChecksEveryTwoSecondsOfGameTimeOncePerFrame) {
    struct Step {
        double seconds;
        std::uint64_t stamp;
        float since_check;
    };
    // 0.5 + 1.0 + 0.25 + 0.25 reaches 2.0, so the fourth step checks and resets the sum. The 5.0
    // step advances the stamp once and drops the rest instead of carrying 3 seconds over. Each
    // value is a multiple of 0.25, which a float holds exactly, so plain equality works.
    const Step steps[] = {{0.5, 0, 0.5f}, {1.0, 0, 1.5f}, {0.25, 0, 1.75f}, {0.25, 1, 0.0f},
                          {5.0, 2, 0.0f}, {1.5, 2, 1.5f}, {0.0, 2, 1.5f},   {3.0, 3, 0.0f}};
    for (const Step& step : steps) {
        model.frame(step.seconds);
        EXPECT_EQ(cache().stamp, step.stamp) << step.seconds;
        EXPECT_EQ(cache().since_check, step.since_check) << step.seconds;
    }
}

TEST_F(ModelCacheTrim, LetsTheLeastRecentlyUsedIdleModelsGoUntilTheBudgetHolds) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> cost_and_last_used;
        std::vector<bool> stays;
    };
    const std::uint64_t half = cache_budget / 2;
    // Costs are relative to the budget, and a total equal to it is still allowed. In the fourth
    // case the total is 11 over: dropping both 1s leaves it 9 over, so the large model goes too.
    // In the last case dropping 20 leaves 5 to spare, and the rest stay.
    const Case cases[] = {
        {"exactly the budget", {{half, 3}, {half, 5}}, {true, true}},
        {"one byte over", {{half + 1, 3}, {half, 5}}, {false, true}},
        {"one byte over, the newer one larger", {{half, 3}, {half + 1, 5}}, {false, true}},
        {"as many as needed, oldest first",
         {{1, 3}, {1, 4}, {cache_budget, 5}, {9, 6}},
         {false, false, false, true}},
        {"stops once within", {{20, 1}, {cache_budget - 10, 2}, {5, 3}}, {false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is shared by the cases of this loop, so entries left from the previous one
        // would add to the total.
        cache().cached_models.clear();
        // Higher than any last-used value in the table, so each model counts as idle at the next
        // check.
        cache().stamp = 10;
        std::vector<asset::Handle<ModelAsset>> models;
        std::vector<
            std::pair<render::Handle<render::Mesh>, render::Handle<render::StandardMaterial>>>
            render;
        for (const auto& [cost, last_used] : c.cost_and_last_used) {
            models.push_back(add_model(cost, last_used));
            // Taken before the frame, because a trimmed entry can no longer be asked for its mesh
            // and material.
            render.push_back(render_of(models.back()));
        }
        // Exactly one check interval, so the sum is back at zero for the next case.
        model.frame(2.0);
        for (std::size_t i = 0; i < models.size(); ++i) {
            EXPECT_EQ(has(models[i]), c.stays[i]) << "model " << i;
            EXPECT_EQ(renders(render[i].first, render[i].second), c.stays[i]) << "model " << i;
        }
    }
}

TEST_F(ModelCacheTrim, AModelInUseNeverCountsNorGoes) {
    const asset::Handle<ModelAsset> huge = add_model(cache_budget * 2, 0);
    // Fits the budget alone, so it stays as long as the huge model is left out of the sum.
    const asset::Handle<ModelAsset> small = add_model(cache_budget - 10, 0);
    const Entity instance = show(huge);
    model.frame(2.0);
    EXPECT_TRUE(has(huge));
    EXPECT_TRUE(has(small));
    // The check renews the stamp of a model in use, which protects it and records when it was last
    // seen.
    EXPECT_EQ(cache().cached_models.at(huge.id()).last_used, cache().stamp);
    EXPECT_EQ(cache().cached_models.at(small.id()).last_used, 0u);

    // Gone before the next check: idle at it, as used at the check before.
    model.world().despawn(instance);
    // Despawning does not touch the cache; the entry still carries the stamp of the previous
    // check.
    EXPECT_EQ(cache().cached_models.at(huge.id()).last_used, cache().stamp);
    model.frame(2.0);
    // At stamp 2 both are idle. The small model, last used at 0, goes first, but the huge one
    // alone is twice the budget and follows.
    EXPECT_FALSE(has(huge));
    EXPECT_FALSE(has(small));
}

TEST_F(ModelCacheTrim, TexturesGoOnlyWhenNoRemainingEntryListsThem) {
    const ImageId shared = add_texture(100);
    const ImageId only_gone = add_texture(100);
    const ImageId only_kept = add_texture(100);
    const ImageId unlisted = add_texture(100);
    // The cost equals the budget, so the two listed textures of 100 each push it over.
    const asset::Handle<ModelAsset> gone = add_model(cache_budget, 0, {shared, only_gone});
    const asset::Handle<ModelAsset> kept = add_model(1, 0, {shared, only_kept});
    // Being shown keeps this model out of the sum, so it survives although its stamp is just as
    // old.
    show(kept);
    LogCapture log;
    model.frame(2.0);
    EXPECT_FALSE(has(gone));
    EXPECT_TRUE(has(kept));
    for (const auto& [id, stays] : {std::pair{shared, true}, std::pair{only_gone, false},
                                    std::pair{only_kept, true}, std::pair{unlisted, false}}) {
        // The unlisted texture goes as well: what counts is whether a remaining entry lists it,
        // not whether a trimmed one did.
        EXPECT_EQ(cache().cached_textures.contains(id), stays) << id.value;
    }
    EXPECT_EQ(log.count("model cache let go of 1 models and 2 textures, over budget"), 1)
        << log.text();
    // The released textures leave the image store once their last handle went.
    model.frame(0.0);
    const asset::Assets<render::Image>& images =
        model.world().resource<asset::Assets<render::Image>>();
    EXPECT_FALSE(images.contains(only_gone));
    EXPECT_TRUE(images.contains(only_kept));
}

TEST(ModelCacheCosts, IdleCostsCountEveryListingOfAHeldTexture) {
    ModelCache cache;
    cache.stamp = 4;
    const ImageId held{11};
    const ImageId missing{12};
    // 16 * 8 pixels at 8 bytes each cost 1024.
    cache.cached_textures[held] = CachedTexture{{}, texture_cost(16, 8)};
    const asset::AssetId<ModelAsset> twice{1};
    const asset::AssetId<ModelAsset> saturated{2};
    const asset::AssetId<ModelAsset> in_use{3};
    // The last two numbers are the cost and the last-used stamp. The held texture is listed twice
    // and counts twice, the missing one adds nothing: 30 + 2 * 1024 = 2078.
    cache.cached_models[twice] = CachedModel{{held, held, missing}, {}, {}, {}, {}, 30, 3};
    // Tripling 2^63 does not fit 64 bits, so the cost stops at the maximum, and adding the texture
    // must not wrap it round to a small number.
    cache.cached_models[saturated] =
        CachedModel{{held}, {}, {}, {}, {}, model_cost(std::uint64_t{1} << 63), 0};
    // Its stamp equals the cache's, which marks it as in use, so it is absent from the result.
    cache.cached_models[in_use] = CachedModel{{held}, {}, {}, {}, {}, 5, 4};
    std::vector<IdleModel> idle = idle_model_costs(cache);
    // Sorted by model so that the comparison does not depend on the order in which the table is
    // walked.
    std::ranges::sort(idle, {}, [](const IdleModel& m) { return m.model; });
    EXPECT_EQ(idle,
              (std::vector<IdleModel>{{30 + 2 * 16 * 8 * 8, twice, 3},
                                      {std::numeric_limits<std::uint64_t>::max(), saturated, 0}}));
    // A model of unknown size costs nothing; a known size counts three times.
    EXPECT_EQ(model_cost(std::nullopt), 0u);
    EXPECT_EQ(model_cost(1000), 3000u);
}

TEST_F(ModelCacheTrim, AChangedModelLosesItsRenderDataARemovedOneItsEntry) {
    const ImageId texture = add_texture(100);
    const asset::Handle<ModelAsset> changed = add_model(50, 0, {texture});
    const asset::Handle<ModelAsset> removed = add_model(60, 0, {texture});
    // This asset has no cache entry; a change to it must not create one.
    const asset::Handle<ModelAsset> uncached =
        model.world().resource<asset::Assets<ModelAsset>>().add(ModelAsset{});
    // Taken before the change, because the entry forgets its mesh and material then.
    const auto [old_mesh, old_material] = render_of(changed);
    const Entity instance = show(changed);
    show(removed);

    // get_mut counts as a change even though nothing is written through it.
    auto& models = model.world().resource<asset::Assets<ModelAsset>>();
    (void)models.get_mut(changed.id());
    (void)models.get_mut(uncached.id());
    (void)models.remove(removed.id());
    // A step of zero seconds delivers the asset changes without bringing a cache check closer.
    model.frame(0.0);
    const CachedModel& entry = cache().cached_models.at(changed.id());
    EXPECT_TRUE(entry.geoset_meshes.empty() && entry.joint_lists.empty() &&
                entry.shared_materials.empty());
    // Only the data built from the model's content is dropped; the texture list, cost and handle
    // stay, so the entry still counts towards the budget.
    EXPECT_EQ(entry.texture_ids, std::vector<ImageId>{texture});
    EXPECT_EQ(entry.cost, 50u);
    EXPECT_EQ(entry.model_handle, changed);
    EXPECT_FALSE(has(removed));
    EXPECT_FALSE(has(uncached));
    // Removing a model does not release its textures directly; besides, the changed model still
    // lists this one.
    EXPECT_TRUE(cache().cached_textures.contains(texture));

    // The instance spawned before the change still draws the old mesh and material; they
    // leave the render world at the first check after it is gone.
    model.frame(2.0);
    // This frame does run a check, yet the old pair stays because the instance is still alive.
    EXPECT_TRUE(renders(old_mesh, old_material));
    model.world().despawn(instance);
    model.frame(2.0);
    EXPECT_FALSE(renders(old_mesh, old_material));
}

TEST_F(ModelCacheTrim, AnEmptyCacheOnlyAdvancesItsStamp) {
    // A fixed step of two seconds puts a check into the single frame being counted.
    model.world().resource<TimeStep>().fixed = std::chrono::seconds(2);
    const FrameWrites writes = count_frame_writes(model.app, 1);
    // The stamp does move to 1 in that frame, so its advance is not reported as a write; anything
    // counted here would be needless work on an empty cache.
    EXPECT_EQ(writes.total, 0u) << writes.describe();
    EXPECT_EQ(cache().stamp, 1u);
    EXPECT_TRUE(cache().cached_models.empty() && cache().cached_textures.empty());
}

}  // namespace cache_test
}  // namespace
}  // namespace vornhall::wc3
