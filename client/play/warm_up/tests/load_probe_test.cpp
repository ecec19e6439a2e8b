// The load probe and the pipeline settling.

#include "client/play/warm_up/load_probe.hpp"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/asset/png.hpp"

#include "client/play/warm_up/tests/curtain_fixture.hpp"

namespace vornhall::play::warm_up {
namespace {
namespace load_probe_test {

using namespace vornhall::ecs;
using test::CurtainApp;

/// Images in every state: loaded, failed, held on the way, and one with a fixed id.
class Probing : public ::testing::Test {
protected:
    void SetUp() override {
        c.source->put("ok.png", asset::encode_png(render::make_solid_image(2, 2, {9, 9, 9, 255})));
        c.source->put("held.png",
                      asset::encode_png(render::make_solid_image(2, 2, {1, 1, 1, 255})));
        // Held before its load is asked for; otherwise the image could arrive before the tests
        // look at it.
        c.source->hold("held.png");
        const asset::AssetServer& server = c.res<asset::AssetServer>();
        ok = server.load<render::Image>("ok.png");
        failed = server.load<render::Image>("missing.png");
        held = server.load<render::Image>("held.png");
        // Waits only for the two loads that can end. Including the held one would keep the wait
        // from ever succeeding, as its gate stays shut until TearDown.
        ASSERT_TRUE(asset::testing::update_until(c.app, [&] {
            return !server.load_state(ok).is_loading() && !server.load_state(failed).is_loading();
        }));
        ASSERT_TRUE(server.load_state(failed).is_failed());
        // Put straight into the store under a fixed id, without a load through the server, so only
        // its presence in the store can tell that it is done. fixed_missing is left out on purpose
        // as its counterpart.
        c.res<asset::Assets<render::Image>>().insert(fixed_present, render::make_white_image());
    }
    // Runs before the fixture's members are destroyed, so the held load is released while the app
    // still exists.
    void TearDown() override { c.source->open_gate(); }

    /// Runs `check` with a probe over the app's stores.
    void probe(const std::function<void(const LoadProbe&)>& check) {
        current_ = &check;
        // The probe is built from system parameters, so the check has to run inside a system; a
        // one-off system gives it the same view of the stores without waiting for a frame.
        c.world().run_system_once([this](OptRes<asset::Assets<render::Image>> images,
                                         OptRes<asset::AssetServer> server,
                                         OptRes<render::RenderWorld> world,
                                         OptRes<render::LoadedImages> loaded,
                                         ProbedEntities entities) {
            (*current_)(LoadProbe{as_pointer(images), as_pointer(server), as_pointer(world),
                                  as_pointer(loaded), entities});
        });
    }
    /// The render image of a loaded image.
    render::Handle<render::Image> bridged(const asset::Handle<render::Image>& image) {
        // Also used for images that failed or are still held: the render handle exists before the
        // pixels do, which is what lets a material wait for its texture.
        return c.res<render::LoadedImages>().render_image(
            image, c.res<asset::Assets<render::Image>>(), c.res<render::RenderWorld>());
    }
    /// A material with `texture` and `lightmap` (each unset when invalid).
    render::Handle<render::StandardMaterial> material(render::Handle<render::Image> texture,
                                                      render::Handle<render::Image> lightmap = {}) {
        render::StandardMaterial made;
        made.base_color_texture = texture;
        made.lightmap = lightmap;
        return c.res<render::RenderWorld>().materials.add(made);
    }

    CurtainApp c;
    asset::Handle<render::Image> ok, failed, held;
    const asset::AssetId<render::Image> fixed_present = asset::AssetId<render::Image>::fixed(3);
    const asset::AssetId<render::Image> fixed_missing = asset::AssetId<render::Image>::fixed(4);

private:
    // Borrowed from the caller of probe, set just before the system runs and valid only during
    // that call.
    const std::function<void(const LoadProbe&)>* current_ = nullptr;
};

TEST_F(Probing, ImagesAreDoneWhenLoadedOrFailedAndFixedOnesOnlyWhenStored) {
    struct Case {
        std::string what;
        asset::AssetId<render::Image> id;
        bool loaded;
    };
    // Done means that nothing more will arrive, so a failed image counts as done; otherwise one
    // missing file would block the wait for good. An id never asked for is not done.
    const std::vector<Case> cases = {
        {"loaded", ok.id(), true},
        {"failed", failed.id(), true},
        {"still loading", held.id(), false},
        {"fixed and stored", fixed_present, true},
        {"fixed and missing", fixed_missing, false},
        {"never asked for", asset::AssetId<render::Image>{123456}, false},
    };
    probe([&](const LoadProbe& p) {
        for (const Case& item : cases) {
            EXPECT_EQ(p.image_loaded(item.id), item.loaded) << item.what;
        }
    });
}

TEST_F(Probing, MaterialsWaitForTheirTextureAndLightmap) {
    // Added directly to the render world with no asset behind it, so there is no load to wait for.
    const render::Handle<render::Image> own =
        c.res<render::RenderWorld>().images.add(render::make_white_image());
    struct Case {
        std::string what;
        render::Handle<render::StandardMaterial> material;
        bool loaded;
    };
    // Both images must be done: a loaded texture with a held lightmap still waits. An unset image,
    // a failed one and an unknown material handle give nothing to wait for and count as loaded.
    const std::vector<Case> cases = {
        {"no texture and no lightmap", material({}), true},
        {"a loaded texture", material(bridged(ok)), true},
        {"a failed texture", material(bridged(failed)), true},
        {"a texture still loading", material(bridged(held)), false},
        {"a render image of its own", material(own), true},
        {"a loaded texture with a lightmap still loading", material(bridged(ok), bridged(held)),
         false},
        {"a lightmap that failed", material({}, bridged(failed)), true},
        {"a material the render world lacks",
         render::Handle<render::StandardMaterial>{9999, 0}, true},
    };
    probe([&](const LoadProbe& p) {
        for (const Case& item : cases) {
            EXPECT_EQ(p.material_loaded(item.material), item.loaded) << item.what;
        }
    });
}

TEST_F(Probing, EntitiesWaitForTheirModelThenTheirMaterial) {
    World& w = c.world();
    const render::Handle<render::StandardMaterial> waiting = material(bridged(held));
    const render::Handle<render::StandardMaterial> ready = material(bridged(ok));
    // Despawned with its model still loading. A living entity with the same model is not loaded in
    // the cases below, so the answer here comes from the entity being gone.
    const Entity gone = w.spawn(wc3::Wc3Model{.path = "a.mdx"});
    w.despawn(gone);
    struct Case {
        std::string what;
        Entity entity;
        bool loaded;
    };
    // A model with neither an instance nor a failure mark is still loading. Once the instance is
    // there the material decides, so an instance with a waiting material is not loaded yet.
    const std::vector<Case> cases = {
        {"despawned", gone, true},
        {"plain", w.spawn(Name{"plain"}), true},
        {"a model still loading", w.spawn(wc3::Wc3Model{.path = "a.mdx"}), false},
        {"a model that failed", w.spawn(wc3::Wc3Model{.path = "a.mdx"}, wc3::FailedModel{}), true},
        {"a model with its instance and a waiting material",
         w.spawn(wc3::Wc3Model{.path = "a.mdx"}, wc3::ModelInstance{},
                 render::MeshMaterial3d{waiting}),
         false},
        {"a material that is ready", w.spawn(render::MeshMaterial3d{ready}), true},
        {"a material whose texture loads", w.spawn(render::MeshMaterial3d{waiting}), false},
    };
    probe([&](const LoadProbe& p) {
        for (const Case& item : cases) {
            EXPECT_EQ(p.entity_loaded(item.entity), item.loaded) << item.what;
        }
    });
}

TEST(PipelineSettling, QuietAndSmoothRuns) {
    struct Case {
        std::string what;
        Settling before;
        render::PipelineStats counts;
        float dt;
        Settling after;
    };
    // The counters must stop at this value: one more step would wrap an unsigned count to 0 and
    // make a long settled state look unsettled.
    const std::uint32_t most = std::numeric_limits<std::uint32_t>::max();
    // Settling holds the pipeline total, the quiet frames and the smooth frames; the counts hold
    // the total and those pending. From {5, 4, 4} a total of 7 resets quiet to 0, while smooth
    // grows to 5 at 0.05 s but falls to 0 at 0.2 s. With the total unchanged and none pending,
    // even a frame of 0.5 s raises both, from 2 to 3.
    const std::vector<Case> cases = {
        {"the first frame with pipelines is not quiet", {}, {5, 0}, 0.016f, {5, 0, 1}},
        {"an unchanged total is quiet", {5, 2, 2}, {5, 0}, 0.5f, {5, 3, 3}},
        {"new pipelines in a short frame stay smooth", {5, 4, 4}, {7, 0}, 0.05f, {7, 0, 5}},
        {"a frame of exactly 0.1 s is smooth", {5, 4, 4}, {7, 0}, 0.1f, {7, 0, 5}},
        {"a long frame with new pipelines is a hitch", {5, 4, 4}, {7, 0}, 0.2f, {7, 0, 0}},
        {"pipelines waiting for shaders are not quiet", {5, 4, 4}, {5, 1}, 0.05f, {5, 0, 5}},
        {"pending in a long frame is a hitch", {5, 4, 4}, {5, 1}, 0.3f, {5, 0, 0}},
        {"the counters saturate", {5, most, most}, {5, 0}, 0.0f, {5, most, most}},
        {"a smooth count saturates too", {5, 0, most}, {6, 0}, 0.0f, {6, 0, most}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(settle(c.before, c.counts, c.dt), c.after) << c.what;
    }
}

TEST(PipelineSettling, WithoutRenderPipelinesEveryFrameIsQuiet) {
    CurtainApp app;
    // Half a second is far above the 0.1 s limit, yet these frames count as smooth because no
    // pipelines are added or pending. Two frames here bring the counts to 3, so one was already
    // counted when the app was built.
    app.frame(0.5);
    app.frame(0.5);
    const Settling& settling = app.res<Settling>();
    EXPECT_EQ(settling.quiet_frames, 3u) << "from the first frame on";
    EXPECT_EQ(settling.smooth_frames, 3u);
}

}  // namespace load_probe_test
}  // namespace
}  // namespace vornhall::play::warm_up
