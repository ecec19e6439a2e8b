/*
 * Runs spawn_warm_up_scene and rehearse_model in a headless scenery app and checks the entities
 * and the WarmUp record they leave behind. The fixture holds a small pack, the visuals and the
 * graphics settings; a test changes these first, then calls run(), which spawns the scene through
 * with_assets and returns the record. The checks then find the spawned pieces by name, so the
 * names are part of what is tested. The camera test and the last test build their own app and call
 * the functions directly.
 */
#include "client/play/warm_up/warm_up_scene.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/post_process.hpp"
#include "engine/ui/text.hpp"

#include "client/play/scenery/scenery.hpp"
#include "client/play/scenery/tests/scenery_fixture.hpp"
#include "client/wc3/effects/body_glow.hpp"
#include "client/wc3/model/records.hpp"
#include "client/wc3/model/spawn.hpp"

namespace vornhall::play::scenery {
namespace {
namespace warm_up_scene_test {

using namespace vornhall::ecs;
using testing::SceneryApp;

/// A scenery text that checks against an empty arena map: one tile, a sun.
constexpr std::string_view stage_text = R"(Scenery(
    tiles: [Tile(id: "rock", texture: "fixtures/terrainart/rock.dds")],
    extent: 8.0,
    paint: [Fill("rock")],
))";

[[nodiscard]] content::ClassEntry class_with(std::string model) {
    content::ClassEntry entry;
    entry.model = std::move(model);
    return entry;
}

// The pack, visuals and graphics are inputs, so a test must change them before run(). What run()
// spawns stays in app, which is why a test calls it once.
class WarmUpScene : public ::testing::Test {
protected:
    void SetUp() override {
        // Without the loaded manifest the tests that need a stage would have nothing to spawn
        // from, so the set-up stops here.
        ASSERT_TRUE(app.is_manifest_loaded);
        content::ZizorGeometry nagrand;
        nagrand.name = "Nagrand Arena";
        pack.maps.push_back(std::move(nagrand));
        // The order matters: the warrior is class 0 and the mage class 1, and the tests index
        // visuals.classes by these positions.
        pack.classes = {class_with("units/warrior.mdx"), class_with("units/mage.mdx")};
    }

    /// Runs the warm-up with the manifest (or without it) and gives the record.
    warm_up::WarmUp run(bool with_manifest = true, std::string_view text = stage_text) {
        warm_up::WarmUp record;
        // A value no run here would reach shows whether the record was touched: it stays 99
        // without the manifest, and a full run replaces it with the real count.
        record.rehearsals = 99;
        app.with_assets([&](Commands& cmds, SceneryAssets& assets) {
            // A null manifest pointer stands for one that has not loaded. The time 12.5 comes back
            // as the second half of record.stage.
            spawn_warm_up_scene(cmds, record,
                                {.pack = pack,
                                 .visuals = visuals,
                                 .graphics = graphics,
                                 .manifest = with_manifest ? &assets.manifest : nullptr,
                                 .server = assets.server,
                                 .world = assets.world,
                                 .images = assets.images,
                                 .loaded = assets.loaded,
                                 .now = 12.5f,
                                 .scenery_text = text});
        });
        return record;
    }

    /// The rehearsed model paths in spawn order.
    [[nodiscard]] std::vector<std::string> rehearsals() {
        // The entity index comes first in the pair, so sorting puts the models in spawn order
        // whatever order the query visits them in. This rests on indices rising as entities are
        // spawned. Live entities have distinct indices, so the paths never decide the order.
        std::vector<std::pair<std::uint32_t, std::string>> found;
        for (auto [entity, name, model] :
             app.world().query<Entity, const Name&, const wc3::Wc3Model&>()) {
            // The faded copies also carry a name and a model; the prefix keeps them out of the
            // list.
            if (name.value.starts_with("rehearsing ")) {
                found.emplace_back(entity.index, model.path);
            }
        }
        std::ranges::sort(found);
        std::vector<std::string> paths;
        for (auto& [index, path] : found) {
            paths.push_back(std::move(path));
        }
        return paths;
    }

    content::Pack pack;
    content::visuals::Visuals visuals;
    Graphics graphics;
    SceneryApp app;
};

TEST_F(WarmUpScene, WithoutTheManifestNothingHappens) {
    LogCapture logs;
    const std::size_t before = app.world().entity_count();
    const warm_up::WarmUp record = run(false);
    EXPECT_EQ(app.world().entity_count(), before);
    // Still 99 and not 0, so the call returned before it reset the record.
    EXPECT_EQ(record.rehearsals, 99u);
    EXPECT_EQ(logs.text(), "");
}

TEST_F(WarmUpScene, TheStageCameraFollowsTheGraphicsSettings) {
    struct Case {
        std::string what;
        ShadowQuality shadows;
        Antialiasing antialiasing;
        bool bloom;
        std::uint32_t samples;
    };
    // Multisampling alone gives four samples; the two filter modes and Off leave one. Three shadow
    // levels and Off are covered, since just Off takes the sun's shadows away.
    const std::vector<Case> cases = {
        {"msaa, bloom, high shadows", ShadowQuality::High, Antialiasing::Msaa, true, 4},
        {"fxaa, no bloom, low shadows", ShadowQuality::Low, Antialiasing::Fxaa, false, 1},
        {"smaa", ShadowQuality::Medium, Antialiasing::Smaa, true, 1},
        {"off, no shadows", ShadowQuality::Off, Antialiasing::Off, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs its own app: in a shared one, named("warm-up camera").at(0) would still
        // find the camera of the first case.
        SceneryApp fresh;
        graphics.shadows = c.shadows;
        graphics.antialiasing = c.antialiasing;
        graphics.bloom = c.bloom;
        warm_up::WarmUp record;
        fresh.with_assets([&](Commands& cmds, SceneryAssets& assets) {
            // The fields are given by position, in the same order that run() names them, so 3.0f
            // is the current time and must come back in record.stage.
            spawn_warm_up_scene(cmds, record,
                                {pack, visuals, graphics, &assets.manifest, assets.server,
                                 assets.world, assets.images, assets.loaded, 3.0f, stage_text});
        });
        World& world = fresh.world();
        const Entity camera = fresh.named("warm-up camera").at(0);
        EXPECT_EQ(record.stage, (std::optional<std::pair<Entity, float>>{{camera, 3.0f}}));
        EXPECT_TRUE(world.has<warm_up::StageCamera>(camera));
        const render::Camera& view = *world.get<render::Camera>(camera);
        // The stage pieces carry this same layer, so the camera draws them; a change on one side
        // alone would leave it with nothing of the stage to draw.
        EXPECT_EQ(view.layers, render::RenderLayers::layer(7));
        const auto& projection = std::get<render::PerspectiveProjection>(view.projection);
        EXPECT_NEAR(projection.fov_y, glm::radians(110.0f), 1e-5f);
        // The camera must draw into an image and not a window; std::get throws if the target holds
        // another kind.
        const render::Image* target =
            fresh.render().images.get(std::get<render::Handle<render::Image>>(view.target));
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->width, 128u);
        EXPECT_EQ(world.get<render::Msaa>(camera)->samples, c.samples);
        EXPECT_EQ(world.has<render::Bloom>(camera), c.bloom);
        EXPECT_EQ(world.get<render::DistanceFog>(camera), nullptr);
        // The stage's sun casts shadows unless they are off.
        const Entity sun = fresh.named("sun").at(0);
        EXPECT_EQ(world.get<render::DirectionalLight>(sun)->shadows_enabled,
                  c.shadows != ShadowQuality::Off);
        // The sun comes from the scenery text, not from the warm-up's own looks, and must still be
        // tagged as a piece of the stage.
        EXPECT_TRUE(world.has<warm_up::Piece>(sun));
    }
}

TEST_F(WarmUpScene, BuildsTheStageItsFlatLooksAndNoteAllHidden) {
    LogCapture logs;
    const warm_up::WarmUp record = run();
    EXPECT_EQ(logs.count("warming up the match's shaders"), 1);
    EXPECT_FALSE(record.warmed);
    ASSERT_TRUE(record.stage.has_value());
    EXPECT_EQ(record.stage->second, 12.5f);
    World& world = app.world();
    // The list mixes a ground layer of the scenery with the warm-up's own looks. All of them must
    // be spawned hidden, on the camera's layer and tagged, and at(0) throws if a name is missing.
    for (const char* name : {"ground layer 0 (full)", "flat look: target circle",
                             "flat look: target circle x-ray", "flat look Blend", "flat look Add",
                             "flat look Multiply", "floor block"}) {
        SCOPED_TRACE(name);
        const Entity piece = app.named(name).at(0);
        EXPECT_EQ(world.get<transform::Visibility>(piece)->mode,
                  transform::Visibility::Mode::Hidden);
        EXPECT_EQ(*world.get<render::RenderLayers>(piece), render::RenderLayers::layer(7));
        EXPECT_TRUE(world.has<warm_up::Piece>(piece));
    }
    EXPECT_EQ(app.material_of(app.named("flat look Multiply").at(0)).alpha_mode.kind,
              render::AlphaModeKind::Multiply);
    EXPECT_EQ(app.material_of(app.named("flat look: target circle").at(0)).depth_bias, 10.0f);
    // The x-ray look: once, just above the circle's look, its material seen through what is
    // nearer at 0.8 of the circle's alpha.
    ASSERT_EQ(app.named("flat look: target circle x-ray").size(), 1u);
    const Entity xray = app.named("flat look: target circle x-ray").at(0);
    const render::StandardMaterial& circle =
        app.material_of(app.named("flat look: target circle").at(0));
    const render::StandardMaterial& seen_through = app.material_of(xray);
    // The test passes where something nearer has been drawn already, and with depth writes off the
    // look does not cover what is drawn after it. A circle alpha of 0.5 would give 0.4 here.
    EXPECT_EQ(seen_through.depth_test, render::DepthTest::Greater);
    EXPECT_FALSE(seen_through.depth_write);
    EXPECT_FLOAT_EQ(seen_through.base_color.a, circle.base_color.a * 0.8f);
    EXPECT_EQ(seen_through.alpha_mode.kind, render::AlphaModeKind::Blend);
    EXPECT_EQ(seen_through.depth_bias, 10.0f);
    EXPECT_EQ(world.get<transform::Transform>(xray)->translation, glm::vec3(10.0f, 0.2f, 0.0f));
    EXPECT_EQ(world.get<transform::Transform>(app.named("floor block").at(0))->translation,
              glm::vec3(0.0f, 0.5f, 5.0f));
    const Entity note = app.named("warm-up note").at(0);
    EXPECT_EQ(world.get<ui::Text>(note)->value, "Preparing the arena\u2026");
    EXPECT_EQ(world.get<ui::TextFont>(note)->font_size, 13.0f);
    EXPECT_TRUE(world.has<warm_up::WarmUpNote>(note));
}

TEST_F(WarmUpScene, AnInvalidSceneryIsLoggedAndTheRestGoesOn) {
    LogCapture logs;
    // The text breaks off after the opening bracket, so parsing fails. What the scenery would have
    // made, such as the sun, is absent, while the floor block, the note and the rehearsals do not
    // depend on it.
    const warm_up::WarmUp record = run(true, "Scenery(");
    EXPECT_EQ(logs.count("the nagrand scenery is invalid: failed to parse scenery"), 1);
    EXPECT_TRUE(app.named("sun").empty());
    EXPECT_EQ(app.named("floor block").size(), 1u);
    EXPECT_EQ(app.named("warm-up note").size(), 1u);
    EXPECT_GT(record.rehearsals, 0u);
}

TEST_F(WarmUpScene, RehearsesEveryModelOnceAListInItsOrder) {
    pack.pets.resize(1);
    pack.pets[0].model = "units/wolf.mdx";
    pack.auras.resize(5);
    // Auras 0, 2 and 4 share a model and aura 1 has another, while aura 3 names none and gets just
    // visuals below. So the auras add two model rehearsals and one for the glow.
    for (std::size_t id : {0, 2, 4}) {
        pack.auras[id].model = "effects/shield.mdx";
    }
    pack.auras[1].model = "effects/frost.mdx";
    visuals.classes[1].scale = 1.2f;
    content::visuals::AuraVisuals glowing;
    glowing.body_glow = content::visuals::BodyGlow{};
    glowing.tint = content::visuals::Color{{0.5f, 0.6f, 0.7f}};
    visuals.auras[3] = glowing;
    content::visuals::TrapLook trap;
    trap.model.model = "traps/frost.mdx";
    // Two traps with one look test duplicates within a list: the path appears once among the
    // visuals' models and once among the traps, not four times.
    visuals.traps[0] = trap;
    visuals.traps[1] = trap;
    const warm_up::WarmUp record = run();
    const std::vector<std::string> expected = {
        "units/warrior.mdx", "units/mage.mdx", std::string(golem_statue_model), "units/wolf.mdx",
        // Three auras naming one model: one rehearsal, the paths sorted.
        "effects/frost.mdx", "effects/shield.mdx",
        // Aura 3's glow on the first class.
        "units/warrior.mdx",
        // The visuals' models (the trap's own), then the traps.
        "traps/frost.mdx", "traps/frost.mdx"};
    EXPECT_EQ(rehearsals(), expected);
    // Nine rehearsals cover seven paths, because the warrior and the trap model are each rehearsed
    // twice in different lists. The count goes up per rehearsal, while rehearsed keeps a path
    // once.
    EXPECT_EQ(record.rehearsals, expected.size());
    EXPECT_EQ(record.rehearsed.size(), 7u);
    World& world = app.world();
    const std::vector<Entity> mages = app.named("rehearsing units/mage.mdx");
    ASSERT_EQ(mages.size(), 1u);
    EXPECT_EQ(world.get<wc3::Wc3Model>(mages[0])->scale, 1.2f);
    EXPECT_TRUE(world.has<warm_up::RehearsedUnit>(mages[0]));
    // The eleventh rehearsal would start the second row; the second stands in the first.
    EXPECT_EQ(world.get<transform::Transform>(mages[0])->translation,
              glm::vec3(-12.0f, 0.0f, -15.0f));
    // The class is rehearsed before the aura's glow, so the first warrior is the plain one and the
    // second carries the glow and tint.
    const std::vector<Entity> warriors = app.named("rehearsing units/warrior.mdx");
    ASSERT_EQ(warriors.size(), 2u);
    EXPECT_FALSE(world.has<wc3::BodyGlow>(warriors[0]));
    const wc3::BodyGlow* glow = world.get<wc3::BodyGlow>(warriors[1]);
    ASSERT_NE(glow, nullptr) << "the aura's own glow, which the glow systems build";
    EXPECT_EQ(glow->fade, 1.0f);
    EXPECT_EQ(glow->trunk, 0.08f);
    EXPECT_EQ(world.get<wc3::Tint>(warriors[1])->color, glm::vec3(0.5f, 0.6f, 0.7f));
    // Classes and traps have a faded copy beside them.
    const auto faded_children = [&](Entity parent) {
        std::size_t count = 0;
        for (auto [entity, name, model] :
             world.query<Entity, const Name&, const wc3::Wc3Model&>()) {
            const Parent* child = world.get<Parent>(entity);
            if (name.value == "faded" && child != nullptr && child->entity == parent) {
                ++count;
                EXPECT_EQ(world.get<wc3::Opacity>(entity)->value, 0.5f);
            }
        }
        return count;
    };
    EXPECT_EQ(faded_children(warriors[0]), 1u);
    // The warrior that shows the aura's glow has no faded copy, unlike the same model rehearsed as
    // a class.
    EXPECT_EQ(faded_children(warriors[1]), 0u);
    // Index 1 picks the rehearsal from the trap list; index 0 is the same path from the visuals'
    // models.
    EXPECT_EQ(faded_children(app.named("rehearsing traps/frost.mdx").at(1)), 1u);
}

TEST_F(WarmUpScene, RehearsesAtMostTheFirst256Classes) {
    // The two classes from the set-up are removed so that the number in a model's path equals its
    // class index.
    pack.classes.clear();
    for (int i = 0; i < 300; ++i) {
        pack.classes.push_back(class_with("units/class" + std::to_string(i) + ".mdx"));
    }
    (void)run();
    const std::vector<std::string> paths = rehearsals();
    EXPECT_EQ(std::ranges::count_if(
                  paths, [](const std::string& p) { return p.starts_with("units/class"); }),
              256);
    // The count alone would not show which classes were kept. Class 255 is the last one inside the
    // limit and class 256 the first one left out.
    EXPECT_EQ(std::ranges::count(paths, "units/class255.mdx"), 1);
    EXPECT_EQ(std::ranges::count(paths, "units/class256.mdx"), 0);
}

TEST(Rehearsal, TheEleventhStartsTheSecondRowAndAPathIsRecordedOnce) {
    SceneryApp app;
    warm_up::WarmUp record;
    std::vector<Entity> made;
    app.with_assets([&](Commands& cmds, SceneryAssets&) {
        for (int i = 0; i < 11; ++i) {
            // The same path is used each time, so the count and the set of recorded paths must
            // part: eleven against one.
            made.push_back(warm_up::rehearse_model(cmds, record, {.path = "units/same.mdx"}));
        }
    });
    EXPECT_EQ(record.rehearsals, 11u);
    EXPECT_EQ(record.rehearsed.size(), 1u);
    World& world = app.world();
    EXPECT_EQ(world.get<transform::Transform>(made[0])->translation,
              glm::vec3(-15.0f, 0.0f, -15.0f));
    // Rows hold ten models, three units apart. Index 10 is column 0 of row 1, so x is back at -15
    // and z is -15 + 3 = -12.
    EXPECT_EQ(world.get<transform::Transform>(made[10])->translation,
              glm::vec3(-15.0f, 0.0f, -12.0f));
    EXPECT_EQ(world.get<transform::Visibility>(made[10])->mode,
              transform::Visibility::Mode::Hidden);
    // Besides being hidden, a rehearsed model carries both its own marker and the tag shared with
    // the stage pieces.
    EXPECT_TRUE(world.has<wc3::Rehearsal>(made[10]));
    EXPECT_TRUE(world.has<warm_up::Piece>(made[10]));
}

}  // namespace warm_up_scene_test
}  // namespace
}  // namespace vornhall::play::scenery
