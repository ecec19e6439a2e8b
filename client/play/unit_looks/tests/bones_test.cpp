// Bones: the bone mesh's shape, and the bones circling units whose aura has an orbit look, one
// per stack, with their materials. The scene's units are plain entities with `ZizorUnit` and a
// transform; a render world holds the mesh and the materials.

#include "client/play/unit_looks/bones.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/asset/asset_plugin.hpp"
#include "engine/render/loaded_images.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_state.hpp"
#include "client/play/input/tests/support/match_fixture.hpp"
#include "client/play/scene/zizor_unit.hpp"
#include "client/play/shared/shared.hpp"
#include "client/wc3/format/assets_plugin.hpp"
#include "client/wc3/format/manifest.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::play {
namespace {
namespace bones_test {

using namespace ecs;
using namespace std::chrono_literals;
using test::units::enemy;
using test::units::me;

constexpr float pi = 3.14159265f;
// The two shields share a texture but differ in region, and `plain` has an icon but no orbit, so
// the tests can tell apart the parts of a look that decide whether bones show and which material
// they take.
constexpr content::AuraId shield = 0, other_shield = 1, plain = 2, stripes = 3;

TEST(BoneMesh, ThirteenRingsOfNineAroundABowedBone) {
    const render::Mesh mesh = bone_mesh();
    ASSERT_EQ(mesh.positions.size(), 117u);
    ASSERT_EQ(mesh.normals.size(), 117u);
    ASSERT_EQ(mesh.uv0.size(), 117u);
    // The indices are a variant, and this asks for the 16-bit form, which is wide enough for 117
    // vertices. With another form held, get_if gives null and the next check ends the test before
    // the pointer is used.
    const auto* indices = std::get_if<std::vector<std::uint16_t>>(&mesh.indices);
    ASSERT_NE(indices, nullptr);
    // Thirteen rings leave 12 bands, each with 8 sides of two triangles: 12 * 8 * 2 = 192
    // triangles, three indices each.
    EXPECT_EQ(indices->size(), 192u * 3u);
    EXPECT_TRUE(render::check_mesh(mesh).empty()) << render::check_mesh(mesh);
    // 0.4 m long, tips closing to a point with normals along the bone.
    EXPECT_NEAR(mesh.positions.front().y, -0.2f, 1e-6f);
    EXPECT_NEAR(mesh.positions.back().y, 0.2f, 1e-6f);
    EXPECT_EQ(mesh.normals.front(), glm::vec3(0.0f, -1.0f, 0.0f));
    EXPECT_EQ(mesh.normals.back(), glm::vec3(0.0f, 1.0f, 0.0f));
    // The middle ring: 0.024 m round an axis bowed 0.012 m toward +x; its normals point out.
    for (int u = 0; u < 9; ++u) {
        // Rings follow one another in the vertex list, nine vertices each, so ring 6 of 0 to 12 is
        // vertices 54 to 62.
        const glm::vec3 p = mesh.positions[6 * 9 + u];
        const glm::vec3 n = mesh.normals[6 * 9 + u];
        EXPECT_NEAR(std::hypot(p.x - 0.012f, p.z), 0.024f, 1e-5f);
        EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f);
        // The length check alone would pass a normal that points inward. The dot product with the
        // offset from the bowed axis is positive only for one that points away from it.
        EXPECT_GT(glm::dot(n, glm::vec3(p.x - 0.012f, 0.0f, p.z)), 0.0f);
    }
    // The seam repeats the first vertex of each ring with u = 1.
    EXPECT_EQ(mesh.positions[9 * 3 + 8], mesh.positions[9 * 3]);
    // Ring 3 is vertices 27 to 35. Vertex 35 stands exactly where 27 does but has its own u, so
    // the last side runs on to 1 instead of back to 0 across the whole texture.
    EXPECT_EQ(mesh.uv0[9 * 3 + 8].x, 1.0f);
}

// Runs the bones plugin on a clock the test moves by hand. A test changes the latest snapshot
// through wear(), runs frames with step(), then reads the plugin's own lists through bones_of()
// and the bones' transforms from the world.
class BonesShowing : public ::testing::Test {
protected:
    void SetUp() override {
        app.add_plugins(MinimalPlugins{}, asset::AssetPlugin{});
        clock = &use_manual_clock(app);
        add_app_states(app);
        wc3::add_wc3_asset_types(app);
        render::init_loaded_images(app);
        content::visuals::Visuals visuals;
        visuals.auras[shield].orbit =
            look("textures/skeleton.dds", {0.281f, 0.012f, 0.371f, 0.0625f});
        visuals.auras[other_shield].orbit = look("textures/skeleton.dds", {0.0f, 0.0f, 0.5f, 0.5f});
        visuals.auras[plain].icon = "icons/plain.blp";
        visuals.auras[stripes].orbit = look("textures/stripes.dds", {0.0f, 0.0f, 1.0f, 1.0f});
        // The enemy joins the match before sync() hands it to the session, so the latest snapshot
        // has an entry for each of the two units that wear() can write to.
        match.add_unit(enemy, {4.0f, 0.0f}, 1);
        online::NetState net = online::make_net_state(nullptr);
        net.session = std::move(match.sync());
        app.insert_non_send_resource(std::move(net))
            .insert_resource(std::move(visuals))
            .init_resource<render::RenderWorld>()
            .add_plugins(BonesPlugin{});
        // NOTE: as the play plugin runs it: only in a world, here a match.
        app.configure_sets(Update, sets(PlaySet::Present).run_if(state_exists<InWorld>()));
        // This only asks for the state. It is entered during the first step(), and until then the
        // condition above keeps the Present set from running.
        app.world().resource<NextState<AppState>>().set(AppState::Match);
        hero = spawn_unit(me, {1.0f, 0.0f, 2.0f});
        foe = spawn_unit(enemy, {4.0f, 0.0f, 0.0f});
        // Links the snapshot's unit ids to the entities the bones circle. A unit missing here gets
        // no bones even while its aura lasts, which one of the tests below relies on.
        app.insert_resource(UnitEntities{{{me, hero}, {enemy, foe}}});
    }
    // The last three numbers are the circle's radius of 0.9 m, its height of 1.3 m and the 2.5 s a
    // full turn takes. The circling test checks against the same values.
    static content::visuals::Orbit look(std::string texture, content::visuals::Region region) {
        return content::visuals::Orbit{std::move(texture), region, 0.9f, 1.3f, 2.5f};
    }
    Entity spawn_unit(std::uint16_t unit, glm::vec3 at) {
        ZizorUnit shown;
        shown.unit = unit;
        return app.world().spawn(Name{"unit"}, shown,
                                 transform::Transform::from_xyz(at.x, at.y, at.z));
    }
    /// Gives `unit` these auras (with their stacks) in the latest snapshot.
    void wear(std::vector<std::pair<content::AuraId, std::uint8_t>> auras,
              std::uint16_t unit = me) {
        session::GameSession& live = *app.world().resource<online::NetState>().session;
        // The lookup returns a pointer to const, but the snapshot is reached through a session
        // that can be changed, so writing through the cast is allowed. `unit` must be in the
        // latest snapshot, as the pointer is used at once.
        auto* state = const_cast<protocol::UnitState*>(
            protocol::find_snapshot_unit(live.match.snapshots.back(), unit));
        // The given list replaces the old one and keeps its order, which matters because the first
        // aura with an orbit and stacks wins. An empty list takes all the unit's auras away.
        state->auras.clear();
        for (const auto& [aura, stacks] : auras) {
            protocol::UnitAura on;
            on.aura = aura;
            on.source = unit;
            on.stacks = stacks;
            state->auras.push_back(on);
        }
    }
    // The clock moves before the update, so the frame already sees the new time. The default 10 ms
    // turns a bone by only 1.44 degrees.
    void step(std::chrono::milliseconds by = 10ms) {
        clock->advance(by);
        app.update();
    }
    // Returns a copy, so a test can still ask about the old entities after the plugin has
    // shortened or dropped its list. A unit without a list gives an empty vector.
    std::vector<Entity> bones_of(std::uint16_t unit) {
        const Bones& bones = app.world().resource<Bones>();
        const auto found = bones.units.find(unit);
        return found != bones.units.end() ? found->second : std::vector<Entity>{};
    }
    /// A bone's angle round its unit, degrees from +x toward +z.
    float angle_of(Entity bone, glm::vec3 centre) {
        // The bone's translation is compared directly with the unit's place, so both must be in
        // the same space; `centre` has to be the position the unit was spawned at.
        const glm::vec3 p = app.world().get<transform::Transform>(bone)->translation - centre;
        return std::atan2(p.z, p.x) * 180.0f / pi;
    }
    // The shorter way round between two angles in degrees. For 170 and -170 the difference is 340,
    // and min(340, 20) gives 20, so a pair on both sides of the atan2 jump still measures right.
    static float apart(float a, float b) {
        const float d = std::fmod(std::abs(a - b), 360.0f);
        return std::min(d, 360.0f - d);
    }

    App app;
    ManualClock* clock = nullptr;
    test::MatchFixture match;
    Entity hero;
    Entity foe;
};

TEST_F(BonesShowing, FiveStacksStandSeventyTwoDegreesApart) {
    wear({{shield, 5}});
    step();
    step();
    const std::vector<Entity> bones = bones_of(me);
    ASSERT_EQ(bones.size(), 5u);
    for (std::size_t i = 1; i < bones.size(); ++i) {
        // Five bones share 360 degrees, so neighbours in the list are 72 apart. With four such
        // gaps in one direction the last and the first are 72 apart too.
        EXPECT_NEAR(apart(angle_of(bones[i], {1, 0, 2}), angle_of(bones[i - 1], {1, 0, 2})), 72.0f,
                    0.01f);
    }
    for (const Entity bone : bones) {
        EXPECT_TRUE(app.world().has<Bone>(bone));
        EXPECT_TRUE(app.world().has<render::NotShadowCaster>(bone));
    }
}

TEST_F(BonesShowing, OnlyTheFirstOrbitWithStacksShows) {
    // Each entry but one has a reason to be passed over: `plain` has no orbit, `shield` has no
    // stacks, and `other_shield` comes after `stripes`, which has both. Two bones are therefore
    // right, while 4, 3 or 5 would each point to a wrong choice.
    wear({{plain, 4}, {shield, 0}, {stripes, 2}, {other_shield, 3}});
    step();
    step();
    ASSERT_EQ(bones_of(me).size(), 2u) << "an empty orbit lets a later one show";
    const BoneAssets& assets = app.world().resource<BoneAssets>();
    // A single material also shows that the looks passed over were not prepared.
    ASSERT_EQ(assets.materials.size(), 1u);
    EXPECT_EQ(assets.materials.begin()->first.first, "textures/stripes.dds");
}

TEST_F(BonesShowing, DroppingAStackTakesTheLastBoneAndSpreadsTheRest) {
    wear({{shield, 3}});
    step();
    step();
    const std::vector<Entity> three = bones_of(me);
    ASSERT_EQ(three.size(), 3u);
    wear({{shield, 2}});
    step();
    step();
    const std::vector<Entity> two = bones_of(me);
    ASSERT_EQ(two.size(), 2u);
    // The same entities must stay in the same places in the list: a change of stacks trims the end
    // and does not remake the set. Only their spacing changes, from 120 to 180 degrees.
    EXPECT_EQ(two[0], three[0]);
    EXPECT_EQ(two[1], three[1]);
    EXPECT_FALSE(app.world().is_alive(three[2]));
    EXPECT_NEAR(apart(angle_of(two[0], {1, 0, 2}), angle_of(two[1], {1, 0, 2})), 180.0f, 0.01f);
}

TEST_F(BonesShowing, BonesCircleBobAndRockRoundAStandingUnit) {
    wear({{shield, 1}});
    step();
    step();
    const Entity bone = bones_of(me).at(0);
    const glm::vec3 centre(1.0f, 0.0f, 2.0f);
    std::vector<float> angles;
    std::vector<float> heights;
    std::vector<glm::quat> turns;
    for (int i = 0; i < 5; ++i) {
        const transform::Transform& at = *app.world().get<transform::Transform>(bone);
        const glm::vec3 p = at.translation - centre;
        EXPECT_NEAR(std::hypot(p.x, p.z), 0.9f, 1e-4f);
        angles.push_back(angle_of(bone, centre));
        heights.push_back(p.y);
        turns.push_back(at.rotation);
        const float a = std::atan2(p.z, p.x);
        // The height swings twice in each turn: at 45 degrees it is 1.3 + 0.08 = 1.38, at 135
        // degrees 1.3 - 0.08 = 1.22. The sine repeats after a full turn, so the wrapped angle from
        // atan2 is enough.
        EXPECT_NEAR(p.y, 1.3f + 0.08f * std::sin(2.0f * a), 1e-4f);
        // Its long axis lies along the way it travels (from east toward south, +z), rocked
        // off it by 0.6 sin(a + 3T).
        const float seconds = static_cast<float>(app.world().resource<Time>().elapsed_secs());
        // The bone mesh is built along y, so turning the y axis by the bone's rotation gives the
        // way its length points.
        const glm::vec3 along = at.rotation * glm::vec3(0.0f, 1.0f, 0.0f);
        // The vector (-sin a, 0, cos a) is the direction of travel on the circle at angle a.
        // Rounding can push the dot product of two unit vectors slightly past 1, where acos gives
        // NaN, hence the clamp.
        const float off = std::acos(
            std::clamp(glm::dot(along, glm::vec3(-std::sin(a), 0.0f, std::cos(a))), -1.0f, 1.0f));
        // acos gives no sign, so the expected rock is taken as an absolute value. It reaches at
        // most 0.6 rad, about 34 degrees.
        EXPECT_NEAR(off, std::abs(0.6f * std::sin(a + 3.0f * seconds)), 1e-3f);
        step(200ms);
    }
    // One turn in 2.5 s: 28.8 degrees in each 0.2 s.
    for (std::size_t i = 1; i < angles.size(); ++i) {
        // 0.2 s of 2.5 s is 0.08 of a turn, or 28.8 degrees. Adding 360 before fmod covers the
        // jump at 180: from 170 to -161.2 is -331.2, which becomes 28.8. A bone circling the other
        // way would give 331.2.
        EXPECT_NEAR(std::fmod(angles[i] - angles[i - 1] + 360.0f, 360.0f), 28.8f, 0.01f);
        EXPECT_NE(heights[i], heights[i - 1]);
        EXPECT_NE(turns[i], turns[i - 1]);
    }
}

TEST_F(BonesShowing, BonesGoWithTheAuraTheUnitOrTheSession) {
    struct Case {
        std::string what;
        std::function<void()> take;
    };
    const std::vector<Case> cases = {
        {"the aura ends", [&] { wear({}); }},
        {"its stacks reach 0",
         [&] {
             wear({{shield, 0}});
         }},
        {"the unit leaves the scene",
         [&] { app.world().resource<UnitEntities>().units.erase(me); }},
        {"the latest snapshot has no units",
         [&] {
             // This case has to stay last: it removes the entry that wear() writes to, so a case
             // after it could not put the shield back on.
             app.world().resource<online::NetState>().session->match.snapshots.back().units.clear();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts back the link that the case of the unit leaving the scene erases, so the next round
        // starts with a unit that can have bones.
        app.world().resource<UnitEntities>().units[me] = hero;
        wear({{shield, 2}});
        step();
        step();
        const std::vector<Entity> bones = bones_of(me);
        ASSERT_EQ(bones.size(), 2u);
        c.take();
        step();
        step();
        // Both sides are checked: the plugin's list must lose the unit, and the entities
        // themselves must be gone from the world.
        EXPECT_FALSE(app.world().resource<Bones>().units.contains(me));
        for (const Entity bone : bones) {
            EXPECT_FALSE(app.world().is_alive(bone));
        }
    }
}

TEST_F(BonesShowing, LeavingTheWorldForgetsTheBones) {
    wear({{shield, 2}});
    step();
    step();
    ASSERT_EQ(bones_of(me).size(), 2u);
    // The Present set stands still outside the world, so the frame-by-frame upkeep cannot empty
    // the lists here. That has to happen on leaving.
    app.world().resource<NextState<AppState>>().set(AppState::Lobby);
    step();
    EXPECT_TRUE(app.world().resource<Bones>().units.empty())
        << "the next world starts without lists of bones gone with this one";
}

TEST_F(BonesShowing, OneMaterialPerTextureAndRegion) {
    wc3::ManifestAsset manifest;
    manifest.files["textures/skeleton.dds"] =
        wc3::ManifestFile{"textures/skeleton.mip.png", wc3::file_kind::Texture{64, 64}, 100};
    // The manifest must be in place before the first bone is made, because the texture is looked
    // up when the material is built and the material is then reused.
    app.insert_resource(wc3::ManifestHandle{
        app.world().resource<asset::Assets<wc3::ManifestAsset>>().add(std::move(manifest))});
    wear({{shield, 2}}, enemy);
    wear({{shield, 1}});
    step();
    step();
    const BoneAssets& assets = app.world().resource<BoneAssets>();
    ASSERT_EQ(assets.materials.size(), 1u) << "one look on two units shares its material";
    const render::RenderWorld& stores = app.world().resource<render::RenderWorld>();
    const render::StandardMaterial* lit = stores.materials.get(assets.materials.begin()->second);
    ASSERT_NE(lit, nullptr);
    // The manifest's texture, loaded through the asset server and drawn through its render
    // image, which the bones keep loaded.
    ASSERT_EQ(assets.images.size(), 1u);
    // The image is loaded from the path the manifest gives for the file, not from the path written
    // in the orbit.
    EXPECT_EQ(app.world().resource<asset::AssetServer>().path_of(
                  asset::UntypedAssetId::of(assets.images[0].id())),
              "textures/skeleton.mip.png");
    // The lookup gives an optional, so the material's handle is wrapped to match. An image that is
    // not known then fails the comparison instead of being read.
    EXPECT_EQ(std::optional(lit->base_color_texture),
              app.world().resource<render::LoadedImages>().find(assets.images[0].id()));
    EXPECT_EQ(lit->base_color, glm::vec4(1.0f));
    EXPECT_EQ(lit->perceptual_roughness, 0.75f);
    // The bone's length runs across the region's width, its girth down its height.
    const glm::vec3 along = lit->uv_transform * glm::vec3(0.0f, 1.0f, 1.0f);
    // The third component, 1, lets the matrix's offset count. Mesh v runs to texture x and mesh u
    // to texture y: (0, 1) lands on (0.371, 0.012) and (1, 0) on (0.281, 0.0625), two opposite
    // corners of the region.
    const glm::vec3 around = lit->uv_transform * glm::vec3(1.0f, 0.0f, 1.0f);
    EXPECT_NEAR(along.x, 0.371f, 1e-6f);
    EXPECT_NEAR(along.y, 0.012f, 1e-6f);
    EXPECT_NEAR(around.x, 0.281f, 1e-6f);
    EXPECT_NEAR(around.y, 0.0625f, 1e-6f);

    // The same texture with another region, and a texture without a picture.
    // NOTE: bones keep the material they were made with; a new look shows on new bones.
    wear({});
    // A frame without auras takes the old bone away, so the next look is put on a new one and its
    // material is really asked for.
    step();
    wear({{other_shield, 1}});
    step();
    wear({});
    step();
    wear({{stripes, 1}});
    step();
    // `assets` is a reference, so it shows what the later frames added: two regions of the
    // skeleton texture and the stripes. The second region is no longer worn by now, so materials
    // outlive the bones that used them.
    ASSERT_EQ(assets.materials.size(), 3u);
    // The region is part of the key as the bits of its four floats; 0x3f800000 is 1.0f, so this is
    // the whole texture {0, 0, 1, 1}. Bits compare exactly, so the numbers must match those given
    // to look().
    const render::StandardMaterial* plain_look = stores.materials.get(
        assets.materials.at({"textures/stripes.dds", {0u, 0u, 0x3f800000u, 0x3f800000u}}));
    ASSERT_NE(plain_look, nullptr);
    // The manifest has no entry for the stripes, so the material falls back to a bone colour of
    // its own and an empty texture handle.
    EXPECT_EQ(plain_look->base_color, render::srgb_color(0.92f, 0.88f, 0.76f, 1.0f));
    EXPECT_EQ(plain_look->base_color_texture, render::Handle<render::Image>{});
}

}  // namespace bones_test
}  // namespace
}  // namespace vornhall::play
