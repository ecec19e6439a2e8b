/*
 * Follows an entity that carries a model path from waiting to loading or failed, one app frame at
 * a time. A request waits until the asset manifest has settled; its path is then looked up as
 * written, and the entity gets either a load handle or a failure mark. The tests therefore spawn
 * requests, settle the manifest, run a frame, and then read the components and the captured log.
 * The last test needs no frame, since it checks what spawning alone puts on an entity.
 */
#include "client/wc3/model/spawn.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "client/art/fixtures.hpp"
#include "client/wc3/tests/model_app.hpp"

namespace vornhall::wc3 {
namespace {
namespace spawn_test {

using namespace vornhall::ecs;
using testing::ModelApp;

/// The model app serving the minimal pack.
class ModelRequests : public ::testing::Test {
protected:
    // Leaves the manifest unsettled, so a test can still hold it back or serve another pack before
    // its requests are resolved.
    void SetUp() override {
        model.add_plugin();
        model.serve(art::minimal_pack());
    }
    Entity request(std::string path) { return model.world().spawn(Wc3Model{std::move(path)}); }
    /// The model of a request that started loading (it may have spawned already).
    [[nodiscard]] std::optional<asset::Handle<ModelAsset>> started(Entity e) {
        World& world = model.world();
        // The handle moves from the loading state to the instance once the model has spawned, so
        // both are tried. A pending or failed request has neither and gives nullopt.
        if (const LoadingModel* loading = world.get<LoadingModel>(e)) {
            return loading->handle;
        }
        if (const ModelInstance* instance = world.get<ModelInstance>(e)) {
            return instance->model;
        }
        return std::nullopt;
    }
    // Waiting is told only by the absence of the three outcome components.
    [[nodiscard]] bool is_pending(Entity e) {
        World& world = model.world();
        return !world.has<LoadingModel>(e) && !world.has<FailedModel>(e) &&
               !world.has<ModelInstance>(e);
    }

    ModelApp model;
};

TEST_F(ModelRequests, OnlyTheExactModelPathLoads) {
    struct Case {
        std::string path;
        bool loads;
    };
    const std::string exact(art::minimal_model_path);
    // The misses change the case, the separator, the end or the extension, or name a texture of
    // the same pack, so a lookup that tidied paths or ignored the kind of asset would fail here.
    const std::vector<Case> cases = {
        {exact, true},
        {"Fixtures/Box.mdx", false},
        {"fixtures\\box.mdx", false},
        {exact + " ", false},
        {"fixtures/box", false},
        {std::string(art::minimal_texture_path), false},
        {"", false},
    };
    std::vector<Entity> requests;
    for (const Case& c : cases) {
        requests.push_back(request(c.path));
    }
    // Capturing starts before the manifest settles, so that no message from that time is missed.
    LogCapture log;
    ASSERT_TRUE(model.settle_manifest());
    model.frame();
    World& world = model.world();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("path \"" + cases[i].path + "\"");
        EXPECT_EQ(started(requests[i]).has_value(), cases[i].loads);
        EXPECT_EQ(world.has<FailedModel>(requests[i]), !cases[i].loads);
        // The message quotes the path unchanged: the request with a trailing space logs two spaces
        // before "is", so it is not counted against the exact path.
        EXPECT_EQ(log.count("model " + cases[i].path + " is not in the asset manifest"),
                  cases[i].loads ? 0 : 1);
    }
    // Stops the test before an empty optional is dereferenced below.
    ASSERT_TRUE(started(requests[0]));
    const asset::Handle<ModelAsset> loading = *started(requests[0]);
    asset::AssetServer& server = world.resource<asset::AssetServer>();
    ASSERT_TRUE(asset::testing::update_until(model.app, [&] { return server.is_loaded(loading); }));
    EXPECT_EQ(world.resource<asset::Assets<ModelAsset>>().get(loading)->name, exact);
}

TEST_F(ModelRequests, TwoRequestsOfOnePathShareTheLoad) {
    const Entity a = request(std::string(art::minimal_model_path));
    const Entity b = request(std::string(art::minimal_model_path));
    ASSERT_TRUE(model.settle_manifest());
    model.frame();
    ASSERT_TRUE(started(a) && started(b));
    // Equal handles mean that both requests wait on one asset.
    EXPECT_EQ(*started(a), *started(b));
}

TEST_F(ModelRequests, WaitSilentlyWhileTheManifestLoads) {
    // The hold must be in place before the first frame, or the manifest could arrive and resolve
    // the requests.
    model.source().hold("manifest.bin");
    const Entity first = request(std::string(art::minimal_model_path));
    const Entity missing = request("fixtures/none.mdx");
    LogCapture log;
    for (int i = 0; i < 20; ++i) {
        model.frame();
    }
    EXPECT_TRUE(is_pending(first));
    EXPECT_TRUE(is_pending(missing));
    EXPECT_EQ(log.count("wc3::spawn"), 0) << log.text();

    model.source().open_gate();
    ASSERT_TRUE(model.settle_manifest());
    model.frame();
    EXPECT_TRUE(started(first));
    EXPECT_TRUE(model.world().has<FailedModel>(missing));
}

// A manifest failure leaves the paths unjudged: requests stay pending instead of being marked
// failed, whether made before or after it.
TEST_F(ModelRequests, AFailedManifestIsLoggedOnceAndEveryRequestWaits) {
    model.serve(art::broken_manifest_pack());
    std::vector<Entity> requests{request(std::string(art::minimal_model_path))};
    LogCapture log;
    ASSERT_FALSE(model.settle_manifest());
    for (int i = 0; i < 30; ++i) {
        // Even rounds ask for an absent path and odd ones for the real path. With the early
        // request that makes 31, yet the failure is logged once.
        requests.push_back(
            request(i % 2 == 0 ? "fixtures/none.mdx" : std::string(art::minimal_model_path)));
        model.frame();
    }
    EXPECT_EQ(log.count("failed to load the asset manifest ("), 1) << log.text();
    EXPECT_EQ(log.count("cmake --build build/release --target asset_pack"), 1);
    EXPECT_EQ(log.count("is not in the asset manifest"), 0);
    for (Entity e : requests) {
        EXPECT_TRUE(is_pending(e));
    }
}

TEST_F(ModelRequests, SettledRequestsAreNeverLookedAtAgain) {
    World& world = model.world();
    // Each entity pairs an outcome with a path that would contradict it: a second look would start
    // loading the failed one, and would fail and log the other two.
    const Entity failed =
        world.spawn(Wc3Model{std::string(art::minimal_model_path)}, FailedModel{});
    const Entity loading = world.spawn(Wc3Model{"fixtures/none.mdx"}, LoadingModel{});
    const Entity shown = world.spawn(Wc3Model{"fixtures/none.mdx"}, ModelInstance{});
    LogCapture log;
    ASSERT_TRUE(model.settle_manifest());
    model.frame();
    // Even a changed path does not reopen a settled request.
    world.get_mut<Wc3Model>(failed)->path = "fixtures/other.mdx";
    model.frame();
    EXPECT_FALSE(world.has<LoadingModel>(failed));
    // The default handle put in at spawn is still there, so no real load replaced it.
    EXPECT_FALSE(world.get<LoadingModel>(loading)->handle.is_strong());
    EXPECT_FALSE(world.has<FailedModel>(loading));
    EXPECT_FALSE(world.has<FailedModel>(shown));
    EXPECT_FALSE(world.has<LoadingModel>(shown));
    EXPECT_EQ(log.count("wc3::spawn"), 0) << log.text();
}

TEST_F(ModelRequests, ARequestBringsItsCompanionsUnlessGiven) {
    World& world = model.world();
    // No frame runs in this test, so the companions must be there as soon as spawn returns.
    const Entity bare = world.spawn(Wc3Model{"a.mdx"});
    EXPECT_EQ(*world.get<transform::Transform>(bare), transform::Transform{});
    EXPECT_EQ(world.get<transform::Visibility>(bare)->mode, transform::Visibility::Mode::Inherited);
    EXPECT_EQ(*world.get<Wc3Animation>(bare), Wc3Animation{});
    EXPECT_EQ(world.get<Wc3Animation>(bare)->sequence, 0u);
    EXPECT_EQ(world.get<Wc3Animation>(bare)->blend, 0.0f);
    EXPECT_EQ(world.get<Wc3Animation>(bare)->fade, Fade::None);
    EXPECT_EQ(world.get<TeamColor>(bare)->color, render::srgb_color(1.0f, 0.012f, 0.012f, 1.0f));

    const TeamColor blue{glm::vec4(0.0f, 0.0f, 1.0f, 1.0f)};
    // Components given in the same spawn win over the defaults, here even though they are listed
    // before the request.
    const Entity coloured =
        world.spawn(transform::Transform::from_xyz(1.0f, 2.0f, 3.0f), blue, Wc3Model{"a.mdx"});
    EXPECT_EQ(*world.get<TeamColor>(coloured), blue);
    EXPECT_EQ(world.get<transform::Transform>(coloured)->translation, glm::vec3(1.0f, 2.0f, 3.0f));
}

}  // namespace spawn_test
}  // namespace
}  // namespace vornhall::wc3
