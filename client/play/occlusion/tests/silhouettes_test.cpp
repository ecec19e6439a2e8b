// Silhouettes, fading obstacles and the target circle's x-ray over the fixture arena: which
// meshes get copies and what the copies are, their visibility and colour from the sight
// lines and the session, the fade's pace, and the x-ray copies and their cached materials.
// Units are small hand-made hierarchies (unit → model space → meshes) over the render
// world's stores; the camera looks north over the pillar, so a unit at (0, 12) is hidden and
// one at (5, −5) is in plain view.

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/state.hpp"
#include "engine/render/material.hpp"

#include "client/play/occlusion/occlusion.hpp"
#include "client/play/occlusion/tests/occlusion_fixture.hpp"
#include "client/play/scene/target_circle.hpp"
#include "client/play/scenery/markers.hpp"
#include "client/play/shared/warm_up_stage.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::play::occlusion {
namespace {
namespace silhouettes_test {

using namespace ecs;
using test::units::ally;
using test::units::enemy;
using test::units::me;
using Mode = transform::Visibility::Mode;
using Kind = render::AlphaModeKind;

constexpr glm::vec2 hidden_place{0.0f, 12.0f};
constexpr glm::vec2 open_place{5.0f, -5.0f};

/// Counts the frames' writes to silhouettes' visibility and material (resource).
struct SilhouetteWrites {
    int visibility = 0;
    int material = 0;
};

// Counts components, not frames: two copies written in one frame add two. Running in PostUpdate
// puts it behind the frame's Update systems.
void count_silhouette_writes(
    Query<Entity, Changed<transform::Visibility>, With<Silhouette>> shown,
    Query<Entity, Changed<render::MeshMaterial3d>, With<Silhouette>> coloured,
    ResMut<SilhouetteWrites> writes) {
    writes->visibility += static_cast<int>(shown.count());
    writes->material += static_cast<int>(coloured.count());
}

class Silhouettes : public ::testing::Test {
protected:
    // Gives the match one enemy on team 1 behind the pillar and one ally on team 0 in the open, so
    // both sides are on the roster before a model is spawned. Tests that need a unit off the
    // roster use a number not added here, such as 9.
    void SetUp() override {
        s.match.add_unit(enemy, {hidden_place.x, hidden_place.y}, 1);
        s.match.add_unit(ally, {open_place.x, open_place.y}, 0);
        s.sync();
        s.place_camera(0.0f, -10.0f, 5.0f);
        s.app.init_resource<SilhouetteWrites>().add_systems(PostUpdate, count_silhouette_writes);
    }
    render::AssetStore<render::StandardMaterial>& materials() {
        return s.world().resource<render::RenderWorld>().materials;
    }
    const SilhouetteMaterials& shared() { return s.world().resource<SilhouetteMaterials>(); }
    /// A unit at `at` with a model-space child holding one mesh per alpha mode.
    Entity spawn_model(std::uint16_t unit, glm::vec2 at, const std::vector<Kind>& modes) {
        // An empty `modes` still builds the unit and its model space, which lets a test hang its
        // own mesh below the unit afterwards.
        const Entity root = s.spawn_unit(unit, at.x, at.y);
        const Entity space = s.world().spawn(Name{"model space"}, transform::Visibility{});
        (void)s.world().set_parent(space, root);
        for (const Kind mode : modes) {
            (void)add_mesh(space, mode);
        }
        return root;
    }
    // Every mesh gets a material asset of its own, so changing one look can't reach another mesh.
    // The lift of 1 along y is there to be recognised: a copy that did not take over its source's
    // transform would stand at 0.
    Entity add_mesh(Entity parent, Kind mode) {
        render::StandardMaterial look;
        look.alpha_mode = render::AlphaMode{mode};
        const Entity mesh = s.world().spawn(
            Name{"mesh"}, render::Mesh3d{}, render::MeshMaterial3d{materials().add(look)},
            transform::Transform::from_xyz(0.0f, 1.0f, 0.0f), transform::Visibility{});
        (void)s.world().set_parent(mesh, parent);
        return mesh;
    }
    // Finds managed copies only, by their Silhouette component; warm-up copies don't carry it and
    // have to be looked up by name. The list is complete before the caller touches the world, so
    // entities may be despawned while walking it.
    std::vector<Entity> copies() {
        std::vector<Entity> found;
        for (auto [e, copy] : s.world().query<Entity, const Silhouette&>()) {
            found.push_back(e);
        }
        return found;
    }
    // Follows the pointer unchecked, so the entity must be alive and have a Visibility; the same
    // holds for the material below.
    Mode mode_of(Entity e) { return s.world().get<transform::Visibility>(e)->mode; }
    render::Handle<render::StandardMaterial> material_of(Entity e) {
        return s.world().get<render::MeshMaterial3d>(e)->material;
    }
    /// The copies of the meshes below `root`.
    std::vector<Entity> copies_of(Entity root) {
        std::vector<Entity> found;
        for (const Entity copy : copies()) {
            const Entity source = s.world().get<Silhouette>(copy)->source;
            // The climb stops at the first entity without a parent. It needs no early exit on a
            // match, since a root is met at most once on the way up and no copy can be listed
            // twice.
            for (Entity up = source; s.world().has<Parent>(up);
                 up = s.world().get<Parent>(up)->entity) {
                if (s.world().get<Parent>(up)->entity == root) {
                    found.push_back(copy);
                }
            }
        }
        return found;
    }

    test::OcclusionApp s;
};

TEST(SilhouetteLooks, TheMaterialsAreFlatTranslucentAndSeenOnlyWhereCovered) {
    struct Case {
        std::string what;
        render::StandardMaterial made;
        glm::vec4 colour;
    };
    // Starts out translucent and with a depth bias, so the test can tell what the x-ray takes over
    // from the circle (colour, bias) from what it sets itself (the alpha, the depth test).
    render::StandardMaterial circle;
    circle.base_color = glm::vec4(0.2f, 0.4f, 0.6f, 0.5f);
    circle.alpha_mode = render::AlphaMode{Kind::Blend};
    circle.depth_bias = 10.0f;
    // The silhouettes take an opaque colour and come out at alpha 0.55. The x-ray scales the
    // circle's own alpha by 0.8, so 0.5 becomes 0.4, and leaves its red, green and blue alone.
    const std::vector<Case> cases = {
        {"friendly", silhouette_material(render::srgb_color(0.25f, 1.0f, 0.35f)),
         render::srgb_color(0.25f, 1.0f, 0.35f, 0.55f)},
        {"foe", silhouette_material(render::srgb_color(1.0f, 0.18f, 0.12f)),
         render::srgb_color(1.0f, 0.18f, 0.12f, 0.55f)},
        {"x-ray of a circle", xray_material(circle), glm::vec4(0.2f, 0.4f, 0.6f, 0.4f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.made.base_color, c.colour);
        EXPECT_EQ(c.made.alpha_mode.kind, Kind::Blend);
        // With this test a pixel is drawn only where something nearer already covers it, which
        // keeps the copy from painting over a unit in plain view. Writing no depth then leaves the
        // buffer as the solid scene made it.
        EXPECT_EQ(c.made.depth_test, render::DepthTest::Greater);
        EXPECT_FALSE(c.made.depth_write);
        EXPECT_EQ(c.made.cull_mode, render::CullMode::Back);
    }
    EXPECT_TRUE(cases[0].made.unlit);
    EXPECT_FALSE(cases[0].made.fog_enabled);
    EXPECT_EQ(cases[0].made.perceptual_roughness, 0.5f);
    EXPECT_EQ(cases[2].made.depth_bias, 10.0f) << "the x-ray keeps the circle's look";
}

TEST_F(Silhouettes, OpaqueLikeMeshesOfUnitsGetHiddenCopiesBesideThem) {
    // One mesh for each alpha mode: the first three are opaque-like and get copies, the last four
    // are blended and get none, hence the 3 expected below.
    const Entity unit = spawn_model(enemy, hidden_place,
                                    {Kind::Opaque, Kind::Mask, Kind::AlphaToCoverage, Kind::Blend,
                                     Kind::Premultiplied, Kind::Add, Kind::Multiply});
    const Entity all_blended = spawn_model(ally, open_place, {Kind::Blend, Kind::Add});
    // Has a visibility but no unit anywhere above it, so an opaque mesh below it shows that the
    // alpha mode alone does not earn a copy.
    const Entity loose = s.world().spawn(Name{"loose"}, transform::Visibility{});
    const Entity outside = add_mesh(loose, Kind::Opaque);
    s.frame();
    // The second frame matters: the copies from the first are by then meshes with materials below
    // a unit themselves, and would be copied in turn if nothing set them apart.
    s.frame();
    const std::vector<Entity> made = copies_of(unit);
    ASSERT_EQ(made.size(), 3u) << "the copies themselves are never copied";
    EXPECT_TRUE(copies_of(all_blended).empty()) << "a model of blended layers gets none";
    EXPECT_FALSE(s.world().has<HasSilhouette>(outside)) << "a mesh outside any unit gets none";
    EXPECT_EQ(copies().size(), 3u);
    for (const Entity copy : made) {
        const Entity source = s.world().get<Silhouette>(copy)->source;
        EXPECT_TRUE(s.world().has<HasSilhouette>(source));
        EXPECT_EQ(s.world().get<Silhouette>(copy)->unit, enemy);
        EXPECT_EQ(s.world().get<Name>(copy)->value, "silhouette");
        // A copy is its source's sibling, not its child. With the same parent and the same local
        // transform it lands exactly on the source, and it shares the mesh asset instead of
        // duplicating it.
        EXPECT_EQ(s.world().get<Parent>(copy)->entity, s.world().get<Parent>(source)->entity);
        EXPECT_EQ(s.world().get<render::Mesh3d>(copy)->mesh,
                  s.world().get<render::Mesh3d>(source)->mesh);
        EXPECT_EQ(s.world().get<transform::Transform>(copy)->translation.y, 1.0f);
        EXPECT_TRUE(s.world().has<render::NoFrustumCulling>(copy));
        EXPECT_TRUE(s.world().has<render::NotShadowCaster>(copy));
        EXPECT_TRUE(s.world().has<render::NotShadowReceiver>(copy));
        EXPECT_TRUE(s.world().has<DespawnOnExit<InWorld>>(copy));
        // Looks at the sources' materials, since the count of 3 alone would also pass if the wrong
        // three had been chosen.
        const Kind kind = materials().get(material_of(source))->alpha_mode.kind;
        EXPECT_TRUE(kind == Kind::Opaque || kind == Kind::Mask || kind == Kind::AlphaToCoverage);
    }
}

TEST_F(Silhouettes, ASkinnedMeshsCopyBendsWithTheSameJoints) {
    const Entity unit = spawn_model(enemy, hidden_place, {});
    const Entity joint = s.world().spawn(Name{"joint"}, transform::Transform{});
    const Entity mesh = add_mesh(unit, Kind::Opaque);
    // The skin has to be on the mesh before the first frame, because that is when the copy is made
    // from what the mesh carries.
    s.world().insert(mesh, render::SkinnedMesh{{}, {joint}});
    s.frame();
    s.frame();
    ASSERT_EQ(copies().size(), 1u);
    const render::SkinnedMesh* skin = s.world().get<render::SkinnedMesh>(copies().front());
    ASSERT_NE(skin, nullptr);
    // The very same joint entities, not copies of them, so one animated skeleton moves both
    // meshes.
    EXPECT_EQ(skin->joints, std::vector<Entity>{joint});
}

TEST_F(Silhouettes, AMeshWhoseMaterialIsMissingWhenAddedNeverGetsOne) {
    const Entity unit = spawn_model(enemy, hidden_place, {});
    // The default handle leads to no material, so the alpha mode can't be known in the frame the
    // mesh first appears.
    const Entity mesh = s.world().spawn(Name{"mesh"}, render::Mesh3d{}, render::MeshMaterial3d{},
                                        transform::Visibility{});
    (void)s.world().set_parent(mesh, unit);
    s.frame();
    // Supplying the material later changes nothing, even after two more frames: a unit's mesh is
    // judged once, when it is added. Target circles behave differently and wait for theirs.
    s.world().get_mut<render::MeshMaterial3d>(mesh)->material =
        materials().add(render::StandardMaterial{});
    s.frame();
    s.frame();
    EXPECT_TRUE(copies().empty());
}

// Walks one copy through the conditions in turn: the unit covered, the unit in view, the source
// set hidden, the source gone. Each step changes one thing that decides the mode, so the order of
// the steps is part of the test.
TEST_F(Silhouettes, ShownOnlyWhileTheUnitIsHiddenAndItsSourceIsNotSetHidden) {
    const Entity unit = spawn_model(enemy, hidden_place, {Kind::Opaque});
    s.frame();
    s.frame();
    ASSERT_EQ(copies().size(), 1u);
    const Entity copy = copies().front();
    EXPECT_EQ(mode_of(copy), Mode::Inherited) << "behind the pillar";
    s.move_unit(unit, open_place.x, open_place.y);
    s.frame();
    EXPECT_EQ(mode_of(copy), Mode::Hidden) << "in plain view";
    // The unit goes back behind the pillar in the same step, so the sight line would show the copy
    // again and only the source's own mode can be what keeps it hidden.
    s.move_unit(unit, hidden_place.x, hidden_place.y);
    s.world().get_mut<transform::Visibility>(s.world().get<Silhouette>(copy)->source)->mode =
        Mode::Hidden;
    s.frame();
    EXPECT_EQ(mode_of(copy), Mode::Hidden) << "its source is set hidden";
    // Being a sibling, the copy outlives its source. It has to cope with a source entity that no
    // longer exists, and stays hidden instead of showing a shape without a mesh behind it.
    s.world().despawn(s.world().get<Silhouette>(copy)->source);
    s.frame();
    EXPECT_EQ(mode_of(copy), Mode::Hidden) << "its source is gone";
}

TEST_F(Silhouettes, TheColourFollowsTheViewersSide) {
    // All three units stand behind the pillar at once, so each case changes only the seat and then
    // looks at the copy of its own unit.
    spawn_model(enemy, hidden_place, {Kind::Opaque});
    spawn_model(ally, hidden_place, {Kind::Opaque});
    const Entity stranger = spawn_model(9, hidden_place, {Kind::Opaque});
    s.frame();
    s.frame();
    struct Case {
        std::string what;
        std::optional<protocol::Seat> seat;
        std::uint16_t unit;
        bool is_foe;
    };
    const protocol::Seat playing = protocol::HeroSeat{me, std::nullopt, {}};
    const protocol::Seat watching = protocol::BystanderSeat{};
    // Foe is the colour that needs proof: a player sees it on a unit of another team, a bystander
    // on team 1. Whoever can't be placed, being off the roster or without a session, gets the
    // friendly colour, even the enemy in the last case.
    const std::vector<Case> cases = {
        {"playing, an ally", playing, ally, false},
        {"playing, an enemy", playing, enemy, true},
        {"playing, a unit off the roster", playing, 9, false},
        {"watching, team 0", watching, ally, false},
        {"watching, team 1", watching, enemy, true},
        {"watching, a unit off the roster", watching, 9, false},
        {"no session, an enemy", std::nullopt, enemy, false},
    };
    // The case without a session must stay last: the session is dropped for good, and the branch
    // for a seat reaches straight into it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.seat) {
            s.world().resource<online::NetState>().session->match.world->seat = *c.seat;
            s.sync();
        } else {
            s.drop_session();
        }
        s.frame();
        for (const Entity copy : copies()) {
            if (s.world().get<Silhouette>(copy)->unit == c.unit) {
                EXPECT_EQ(material_of(copy), c.is_foe ? shared().foe : shared().friendly);
            }
        }
    }
    (void)stranger;
}

TEST_F(Silhouettes, VisibilityAndMaterialAreWrittenOnlyWhenTheyChange) {
    const Entity unit = spawn_model(enemy, hidden_place, {Kind::Opaque});
    s.frame();
    s.frame();
    s.frame();
    // Resetting after three frames leaves out the writes made while the copy was spawned and first
    // shown, so what follows counts idle frames only.
    s.world().resource<SilhouetteWrites>() = {};
    s.frame();
    s.frame();
    // Two frames in which nothing moves must write nothing. Assigning an equal value would still
    // mark the component as changed and show up here.
    EXPECT_EQ(s.world().resource<SilhouetteWrites>().visibility, 0);
    EXPECT_EQ(s.world().resource<SilhouetteWrites>().material, 0);
    s.move_unit(unit, open_place.x, open_place.y);
    s.frame();
    // The one copy goes from Inherited to Hidden, which is one write. The unit's side is the same
    // as before, so its material is left alone.
    EXPECT_EQ(s.world().resource<SilhouetteWrites>().visibility, 1);
    EXPECT_EQ(s.world().resource<SilhouetteWrites>().material, 0);
}

TEST_F(Silhouettes, LeavingTheWorldRemovesEveryUnitSilhouette) {
    spawn_model(enemy, hidden_place, {Kind::Opaque, Kind::Mask});
    s.frame();
    s.frame();
    ASSERT_EQ(copies().size(), 2u);
    // The change of state is only requested here and happens within the next frame, where the
    // copies go through their DespawnOnExit.
    s.world().resource<NextState<AppState>>().set(AppState::Lobby);
    s.frame();
    EXPECT_TRUE(copies().empty());
}

TEST_F(Silhouettes, WarmUpModelsInTheTownGetPlainCopiesThatGoWithThem) {
    // The frame in between lets the change to the town finish before the rehearsal is spawned, so
    // the model is met by the town and not by the world being left.
    s.world().resource<NextState<AppState>>().set(AppState::Town);
    s.frame();
    const Entity rehearsal =
        s.world().spawn(Name{"rehearsal"}, warm_up::RehearsedUnit{}, transform::Visibility{});
    const Entity space = s.world().spawn(Name{"model space"}, transform::Visibility{});
    (void)s.world().set_parent(space, rehearsal);
    // Of the two meshes only the opaque one gets a copy, so the rule on alpha modes holds for
    // warm-up models as well.
    const Entity mesh = add_mesh(space, Kind::Opaque);
    (void)add_mesh(space, Kind::Add);
    s.frame();
    s.frame();
    std::vector<Entity> made;
    for (auto [e, shown] : s.world().query<Entity, const render::Mesh3d&>()) {
        const Name* name = s.world().get<Name>(e);
        // The name is the only handle on these copies, as they carry no Silhouette for copies() to
        // find.
        if (name != nullptr && name->value == "silhouette") {
            made.push_back(e);
        }
    }
    ASSERT_EQ(made.size(), 1u);
    EXPECT_FALSE(s.world().has<Silhouette>(made[0])) << "nothing manages a warm-up copy";
    EXPECT_EQ(mode_of(made[0]), Mode::Inherited) << "shown with its model";
    EXPECT_EQ(s.world().get<Parent>(made[0])->entity, space);
    EXPECT_TRUE(s.world().has<HasSilhouette>(mesh));
    // No frame is run before the check: the copy hangs below the rehearsal and goes in the same
    // despawn, with no system having to clear it away.
    s.world().despawn(rehearsal);
    EXPECT_FALSE(s.world().is_alive(made[0]));
}

// --- Fading ---

class FadingObstacles : public Silhouettes {
protected:
    // The base set-up must come first, as it fills the match the hero joins. The hero starts in
    // the open, so each test begins with nothing to fade and moves it behind the pillar when it
    // wants a fade.
    void SetUp() override {
        Silhouettes::SetUp();
        s.place_camera(0.0f, -10.0f, 5.0f);
        // Each piece is tied to its obstacle of the fixture arena by ObstacleVisual; it has no
        // mesh, since the tests read only its fade and opacity.
        pillar =
            s.world().spawn(Name{"pillar model"}, scenery::ObstacleVisual{test::obstacles::pillar});
        rock = s.world().spawn(Name{"rock model"}, scenery::ObstacleVisual{test::obstacles::rock});
        hero = s.spawn_unit(me, open_place.x, open_place.y);
    }
    // The pieces are spawned without a Fade or an Opacity, so at least one frame must have run
    // before either value is read.
    float fade_of(Entity piece) { return s.world().get<Fade>(piece)->value; }
    float opacity_of(Entity piece) { return s.world().get<wc3::Opacity>(piece)->value; }
    // Sets how much time each following frame passes; the value stays until the next call.
    void step(double seconds) {
        s.world().insert_resource(TimeStep{std::chrono::duration_cast<Duration>(
            std::chrono::duration<double>(seconds))});
    }

    Entity pillar;
    Entity rock;
    Entity hero;
};

TEST_F(FadingObstacles, TheViewedUnitBehindAPillarFadesItWithinAFewFramesAndBack) {
    s.frame();
    EXPECT_FLOAT_EQ(fade_of(pillar), 1.0f) << "the first frame sets every piece full";
    EXPECT_FLOAT_EQ(opacity_of(pillar), 1.0f);
    s.move_unit(hero, hidden_place.x, hidden_place.y);
    // The fade covers 0.7 in 0.175 s, which is 4 per second or 0.1 for each frame of 0.025 s.
    // Seven frames therefore lead from 1 to 0.3, and the comparison allows for the rounding of
    // seven steps.
    step(0.025);
    for (int i = 0; i < 7; ++i) {
        s.frame();
    }
    EXPECT_NEAR(fade_of(pillar), 0.3f, 1e-4f) << "1 to 0.3 in 0.175 s";
    EXPECT_NEAR(opacity_of(pillar), 0.3f, 1e-4f);
    EXPECT_FLOAT_EQ(fade_of(rock), 1.0f) << "the rock hides nothing";
    s.move_unit(hero, open_place.x, open_place.y);
    s.frame();
    EXPECT_NEAR(fade_of(pillar), 0.4f, 1e-4f) << "one frame back toward full";
    // One frame back has reached 0.4; the six left add 0.6 and end at full.
    for (int i = 0; i < 6; ++i) {
        s.frame();
    }
    EXPECT_NEAR(fade_of(pillar), 1.0f, 1e-4f);
}

TEST_F(FadingObstacles, AnUnwatchedEnemyBehindItFadesNothing) {
    spawn_model(enemy, hidden_place, {});
    // A quarter of a second is more than a whole fade takes, so a piece that faded by mistake
    // would be far from 1 after these frames.
    step(0.25);
    s.frame();
    s.frame();
    // Proves that the sight lines did find the enemy covered; otherwise the pillar would stay full
    // for the wrong reason and the test would show nothing.
    ASSERT_FALSE(s.hidden().units.empty());
    EXPECT_FLOAT_EQ(fade_of(pillar), 1.0f);
}

TEST_F(FadingObstacles, NoTimeChangesNothingAndALongFrameJumpsToTheEnd) {
    s.move_unit(hero, hidden_place.x, hidden_place.y);
    // With the hero already hidden, a step of zero shows that the fade is paced by time and not by
    // the number of frames.
    step(0.0);
    s.frame();
    s.frame();
    EXPECT_FLOAT_EQ(fade_of(pillar), 1.0f);
    step(0.25);
    // At 4 per second this step could move the fade by 1, more than the 0.7 there is, so it has to
    // stop at 0.3 exactly instead of running past it. The way back stops at 1 in the same manner.
    s.frame();
    EXPECT_FLOAT_EQ(fade_of(pillar), 0.3f);
    s.move_unit(hero, open_place.x, open_place.y);
    s.frame();
    EXPECT_FLOAT_EQ(fade_of(pillar), 1.0f);
}

// --- Target circle x-ray ---

class CircleXrays : public Silhouettes {
protected:
    // The handle is used as given: several circles may share one material, and an empty handle
    // stands for a material that has not arrived.
    Entity spawn_circle(render::Handle<render::StandardMaterial> material) {
        return s.world().spawn(Name{"target circle"}, TargetCircle{}, render::Mesh3d{},
                               render::MeshMaterial3d{material}, transform::Transform{},
                               transform::Visibility{});
    }
    // Each call adds a new asset, so circles that are to share a look must be given the same
    // handle.
    render::Handle<render::StandardMaterial> ring_material(float alpha = 0.9f) {
        render::StandardMaterial ring;
        ring.base_color = glm::vec4(1.0f, 0.2f, 0.1f, alpha);
        ring.alpha_mode = render::AlphaMode{Kind::Blend};
        return materials().add(ring);
    }
    std::vector<Entity> xrays() {
        std::vector<Entity> found;
        for (auto [e, marker] : s.world().query<Entity, const CircleXray&>()) {
            found.push_back(e);
        }
        return found;
    }
};

TEST_F(CircleXrays, EachCircleGetsAHiddenCopyShownWhileTheTargetsFeetAreCovered) {
    // A bare unit without a model is enough here, because the circle's copy goes by the target's
    // feet and not by any mesh.
    const Entity target = s.spawn_unit(enemy, hidden_place.x, hidden_place.y);
    const render::Handle<render::StandardMaterial> ring = ring_material();
    const Entity circle = spawn_circle(ring);
    s.frame();
    ASSERT_EQ(xrays().size(), 1u);
    const Entity xray = xrays().front();
    EXPECT_EQ(s.world().get<Name>(xray)->value, "target circle x-ray");
    EXPECT_EQ(s.world().get<Parent>(xray)->entity, circle);
    // This copy is a child of its circle with an identity transform, so it follows the circle by
    // itself, unlike a unit's silhouettes, which stand beside their sources.
    EXPECT_EQ(*s.world().get<transform::Transform>(xray), transform::Transform{});
    EXPECT_TRUE(s.world().has<render::NotShadowCaster>(xray));
    // The marker on the circle keeps later frames from giving it a second copy.
    EXPECT_TRUE(s.world().has<HasSilhouette>(circle));
    const render::StandardMaterial* seen = materials().get(material_of(xray));
    ASSERT_NE(seen, nullptr);
    // The x-ray takes four fifths of the ring's alpha: 0.9 becomes 0.72.
    EXPECT_FLOAT_EQ(seen->base_color.a, 0.9f * 0.8f);
    EXPECT_EQ(seen->depth_test, render::DepthTest::Greater);
    EXPECT_EQ(mode_of(xray), Mode::Hidden) << "no target: every copy hidden";

    s.target(enemy);
    s.frame();
    EXPECT_EQ(mode_of(xray), Mode::Inherited) << "the target's feet behind the pillar";
    s.move_unit(target, open_place.x, open_place.y);
    s.frame();
    EXPECT_EQ(mode_of(xray), Mode::Hidden) << "its feet in view";
    s.frame();
    EXPECT_EQ(xrays().size(), 1u) << "one copy per circle";
}

TEST_F(CircleXrays, CirclesOfOneMaterialShareOneXrayMaterialWhichFollowsTheirs) {
    const render::Handle<render::StandardMaterial> ring = ring_material();
    spawn_circle(ring);
    s.frame();
    // Taken after the first circle has its x-ray, so the store already holds both the ring's
    // material and the derived one; a second derived material would make it grow.
    const std::size_t before = materials().capacity();
    const Entity second = spawn_circle(ring);
    s.frame();
    EXPECT_EQ(materials().capacity(), before) << "the cached x-ray material is reused";
    ASSERT_EQ(xrays().size(), 2u);
    EXPECT_EQ(material_of(xrays()[0]), material_of(xrays()[1]));

    // The asset is changed in the store and neither circle is touched, so the new alpha, 0.5 × 0.8
    // = 0.4, can reach the x-ray only if the cached material is kept up with its ring.
    materials().get_mut(ring)->base_color.a = 0.5f;
    s.frame();
    EXPECT_FLOAT_EQ(materials().get(material_of(xrays()[0]))->base_color.a, 0.4f)
        << "the ring's fade reaches its x-ray";
    // Kept aside before the ring's material is removed, as the check needs the handle afterwards.
    const render::Handle<render::StandardMaterial> xray_look = material_of(xrays()[0]);
    // One circle stays alive, which shows that the cached x-ray goes because its ring's material
    // is gone and not because no circle is left.
    s.world().despawn(second);
    materials().remove(ring);
    s.frame();
    EXPECT_EQ(materials().get(xray_look), nullptr) << "it goes with the ring's own material";
}

TEST_F(CircleXrays, ACircleWhoseMaterialIsNotThereYetWaitsForIt) {
    const Entity circle = spawn_circle(render::Handle<render::StandardMaterial>{});
    s.frame();
    EXPECT_TRUE(xrays().empty());
    // Leaving the circle unmarked is what keeps it waiting; a marker set too early would shut it
    // out for good.
    EXPECT_FALSE(s.world().has<HasSilhouette>(circle));
    s.world().get_mut<render::MeshMaterial3d>(circle)->material = ring_material();
    s.frame();
    EXPECT_EQ(xrays().size(), 1u);
}

}  // namespace silhouettes_test
}  // namespace
}  // namespace vornhall::play::occlusion
