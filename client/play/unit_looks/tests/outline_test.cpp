// Unit outlines: which units get copies, with which of the four shared materials, and how the
// copies follow the target, the hovered unit and their models' meshes. Units are small
// hand-made hierarchies (unit → model space → meshes) over the render world's stores; the
// match is the cast checks' fixture (hero 1 and ally 3 on team 0, enemy 2 on team 1).

#include "client/play/unit_looks/outline.hpp"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/render/material.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"

#include "client/base/lean_shaders/lean_shaders.hpp"
#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_state.hpp"
#include "client/play/hover/hover.hpp"
#include "client/play/input/tests/support/match_fixture.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/warm_up_stage.hpp"
#include "client/settings/settings.hpp"

namespace vornhall::play {
namespace {
namespace outline_test {

using namespace ecs;
using test::units::ally;
using test::units::enemy;
using test::units::me;
using Mode = transform::Visibility::Mode;
using Kind = render::AlphaModeKind;

// Holds a match with an enemy and an ally that have models, and the outline plugin in a running
// world. A test sets the hover or the target, runs a frame, and compares the plugin's record in
// `Outlined` with the copies found in the world. The hero is in the match but has no model here.
class Outlines : public ::testing::Test {
protected:
    void SetUp() override {
        match.add_unit(enemy, {10.0f, 0.0f}, 1);
        match.add_unit(ally, {-5.0f, 0.0f}, 0);
        app.add_plugins(MinimalPlugins{});
        add_app_states(app);
        // NOTE: as the play plugin gates it: the Present phase runs only in the world.
        app.configure_sets(Update, sets(PlaySet::Present).run_if(state_exists<InWorld>()));
        app.insert_non_send_resource(online::make_net_state(nullptr))
            .init_resource<render::RenderWorld>()
            .insert_resource(Settings{})
            .insert_resource(base::OutlinePatched{})
            .init_resource<HoverRing>()
            .init_resource<Target>()
            .add_plugins(OutlinePlugin{});
        // The units were added to the match above, so the session filled here knows their teams,
        // which decide the colour of the outline.
        match.sync_into(app.world().resource<online::NetState>().session);
        for (const std::uint16_t unit : {enemy, ally}) {
            // Both modes take an outline, so each of these units is expected to have two copies.
            units[unit] = spawn_model({Kind::Opaque, Kind::Mask});
        }
        app.insert_resource(UnitEntities{units});
        app.world().resource<NextState<AppState>>().set(AppState::Match);
        // Enters the match, so each test starts with the Present phase already running and one
        // update is enough to see a change.
        app.update();
    }
    render::AssetStore<render::StandardMaterial>& materials() {
        return app.world().resource<render::RenderWorld>().materials;
    }
    /// A unit entity with a model-space child holding one mesh per alpha mode.
    Entity spawn_model(const std::vector<Kind>& modes) {
        const Entity unit = app.world().spawn(Name{"unit"}, transform::Visibility{});
        // The meshes hang under a model-space child and not under the unit itself, so the plugin
        // has to search the hierarchy below the unit to find them.
        const Entity space = app.world().spawn(Name{"model space"}, transform::Visibility{});
        (void)app.world().set_parent(space, unit);
        for (const Kind mode : modes) {
            (void)add_mesh(space, mode);
        }
        return unit;
    }
    // Each mesh gets a material of its own, because the alpha mode that decides whether it is
    // outlined is read from there. The 1 m offset gives the tests a transform that a copy can be
    // seen to have taken over.
    Entity add_mesh(Entity parent, Kind mode) {
        render::StandardMaterial look;
        look.alpha_mode = render::AlphaMode{mode};
        const Entity mesh = app.world().spawn(
            Name{"mesh"}, render::Mesh3d{}, render::MeshMaterial3d{materials().add(look)},
            transform::Transform::from_xyz(0.0f, 1.0f, 0.0f), transform::Visibility{});
        (void)app.world().set_parent(mesh, parent);
        return mesh;
    }
    void hover(std::optional<std::uint16_t> unit) {
        app.world().resource<HoverRing>() =
            unit ? HoverRing{HoverRing::Unit{false, *unit}} : HoverRing{};
    }
    void target(std::optional<std::uint16_t> unit) { app.world().resource<Target>().unit = unit; }
    const Outlined& outlined() { return app.world().resource<Outlined>(); }
    // Null means the unit has no outline. The pointer leads into the plugin's map, so ask again
    // after each update. Only the units that SetUp made can be asked for, as at() throws for
    // others.
    const OutlineEntry* entry(std::uint16_t unit) {
        const auto found = outlined().units.find(units.at(unit));
        return found == outlined().units.end() ? nullptr : &found->second;
    }
    // Finds copies by their component and not through `Outlined`, so a copy the plugin forgot to
    // despawn would still be counted.
    std::vector<Entity> copies() {
        std::vector<Entity> found;
        for (auto [e, copy] : app.world().query<Entity, const OutlineCopy&>()) {
            found.push_back(e);
        }
        return found;
    }
    /// The base colour's alpha of a copy's material.
    float copy_alpha(Entity copy) {
        // The alpha is what sets a target's look, 0.75, apart from a hovered unit's, 0.4. The copy
        // must have a material that is in the store.
        const render::MeshMaterial3d* shown = app.world().get<render::MeshMaterial3d>(copy);
        return materials().get(shown->material)->base_color.a;
    }

    test::MatchFixture match;
    App app;
    std::unordered_map<std::uint16_t, Entity> units;
};

TEST_F(Outlines, TheFourSharedMaterialsAreAdditiveRims) {
    const OutlineMaterials& shared = app.world().resource<OutlineMaterials>();
    struct Case {
        OutlineLook look;
        glm::vec4 colour;
    };
    // Hostility picks the colour and being the target picks the alpha, so two choices of each make
    // the four materials.
    const std::vector<Case> cases = {
        {{false, false}, render::srgb_color(0.3f, 1.0f, 0.4f, 0.4f)},
        {{false, true}, render::srgb_color(1.0f, 0.22f, 0.14f, 0.4f)},
        {{true, false}, render::srgb_color(0.3f, 1.0f, 0.4f, 0.75f)},
        {{true, true}, render::srgb_color(1.0f, 0.22f, 0.14f, 0.75f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.look.target << c.look.hostile);
        const render::StandardMaterial* made = materials().get(outline_material(shared, c.look));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->base_color, c.colour);
        // With additive blending the rim adds light to what lies behind it, and the alpha sets how
        // much.
        EXPECT_EQ(made->alpha_mode.kind, Kind::Add);
        EXPECT_TRUE(made->unlit);
        EXPECT_TRUE(made->double_sided);
        EXPECT_EQ(made->cull_mode, render::CullMode::None);
        EXPECT_FALSE(made->fog_enabled);
        EXPECT_EQ(made->attenuation_distance, -1.0f);
    }
}

TEST_F(Outlines, TheTargetAndTheHoveredUnitGetSiblingCopies) {
    hover(ally);
    target(enemy);
    app.update();
    ASSERT_NE(entry(enemy), nullptr);
    ASSERT_NE(entry(ally), nullptr);
    EXPECT_TRUE(entry(enemy)->target);
    EXPECT_FALSE(entry(ally)->target);
    ASSERT_EQ(entry(enemy)->copies.size(), 2u);
    // Each pair is the source mesh and its copy. Sharing the parent and having the same local
    // transform puts the copy exactly over its mesh, and it moves with the model without being
    // updated itself.
    for (const auto& [mesh, copy] : entry(enemy)->copies) {
        EXPECT_EQ(app.world().get<Parent>(copy)->entity, app.world().get<Parent>(mesh)->entity);
        EXPECT_EQ(app.world().get<render::Mesh3d>(copy)->mesh,
                  app.world().get<render::Mesh3d>(mesh)->mesh);
        EXPECT_EQ(app.world().get<transform::Transform>(copy)->translation.y, 1.0f);
        EXPECT_TRUE(app.world().has<render::NoFrustumCulling>(copy));
        EXPECT_TRUE(app.world().has<render::NotShadowCaster>(copy));
        EXPECT_TRUE(app.world().has<render::NotShadowReceiver>(copy));
        EXPECT_FLOAT_EQ(copy_alpha(copy), 0.75f);
    }
    // Two units with two meshes each. The count comes from the world, so it would also show copies
    // that are in no entry.
    EXPECT_EQ(copies().size(), 4u);
}

TEST_F(Outlines, HoveringTheTargetGivesOneSetWithTheTargetLook) {
    hover(enemy);
    target(enemy);
    app.update();
    // Two and not four: the unit is both hovered and the target but is outlined once, and the
    // target's look wins.
    ASSERT_EQ(copies().size(), 2u);
    for (const Entity copy : copies()) {
        EXPECT_FLOAT_EQ(copy_alpha(copy), 0.75f);
    }
}

TEST_F(Outlines, CopiesFollowTheHoverAndTheTargetInTheSameFrame) {
    hover(enemy);
    app.update();
    // The entities are remembered here to prove later that they were despawned and not just moved
    // to the other unit.
    const std::vector<Entity> first = copies();
    ASSERT_EQ(first.size(), 2u);

    hover(ally);
    app.update();
    for (const Entity old : first) {
        EXPECT_FALSE(app.world().is_alive(old)) << "the first unit's copies are gone";
    }
    ASSERT_NE(entry(ally), nullptr);
    EXPECT_EQ(entry(enemy), nullptr);
    EXPECT_EQ(copies().size(), 2u) << "the second unit's copies are there";

    const std::vector<Entity> hovered = copies();
    // The ally is still hovered, so only its look changes. The plugin answers by making new
    // copies, which is why the old ones are expected to be gone.
    target(ally);
    app.update();
    ASSERT_NE(entry(ally), nullptr);
    EXPECT_TRUE(entry(ally)->target);
    for (const Entity old : hovered) {
        EXPECT_FALSE(app.world().is_alive(old)) << "remade with the target look";
    }
    for (const Entity copy : copies()) {
        EXPECT_FLOAT_EQ(copy_alpha(copy), 0.75f);
    }
}

TEST_F(Outlines, FriendsAreGreenAndFoesRedOrange) {
    struct Case {
        std::string what;
        bool spectating;
        std::uint16_t unit;
        bool hostile;
    };
    const std::vector<Case> cases = {
        {"playing, an ally", false, ally, false},
        {"playing, an enemy", false, enemy, true},
        {"spectating, team 0", true, ally, false},
        {"spectating, team 1", true, enemy, true},
    };
    // The hero plays on team 0, so to him team 1 is hostile. A spectator has no side, and the
    // cases fix that team 0 then shows as the friend and team 1 as the foe.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the seat changes between playing and spectating. It is set before the frame that
        // picks the look, and the units stay as they were.
        app.world().resource<online::NetState>().session->match.world->seat =
            c.spectating ? protocol::Seat{protocol::BystanderSeat{}}
                         : protocol::Seat{protocol::HeroSeat{me, std::nullopt, {}}};
        match.sync_into(app.world().resource<online::NetState>().session);
        target(c.unit);
        app.update();
        ASSERT_NE(entry(c.unit), nullptr);
        EXPECT_EQ(entry(c.unit)->hostile, c.hostile);
        // The colour is read from the copy's material too, so the entry's flag and what is drawn
        // are known to agree.
        const render::MeshMaterial3d* shown =
            app.world().get<render::MeshMaterial3d>(entry(c.unit)->copies.front().second);
        const glm::vec4 green = render::srgb_color(0.3f, 1.0f, 0.4f, 0.75f);
        const glm::vec4 red = render::srgb_color(1.0f, 0.22f, 0.14f, 0.75f);
        EXPECT_EQ(materials().get(shown->material)->base_color, c.hostile ? red : green);
    }
}

TEST_F(Outlines, SwitchedOffOrUnpatchedDespawnsEveryCopy) {
    struct Case {
        std::string what;
        bool setting;
        bool patched;
    };
    const std::vector<Case> cases = {
        {"the setting off", false, true},
        {"the shader patch missing", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case switches one of the two off, so both are put back first. Otherwise the second
        // case would start without outlines and prove nothing.
        app.world().resource<Settings>().graphics.target_outline = true;
        app.world().insert_resource(base::OutlinePatched{});
        hover(ally);
        target(enemy);
        app.update();
        // Makes sure there are copies to lose before the switch is thrown.
        ASSERT_EQ(copies().size(), 4u);
        app.world().resource<Settings>().graphics.target_outline = c.setting;
        if (!c.patched) {
            // The patch is marked by the resource being there at all, so removing it is how the
            // test says that the shader was not patched.
            app.world().remove_resource<base::OutlinePatched>();
        }
        app.update();
        // The entities and the plugin's record must both be empty; a record left behind would name
        // copies that no longer exist.
        EXPECT_TRUE(copies().empty());
        EXPECT_TRUE(outlined().units.empty());
    }
}

TEST_F(Outlines, OnlyOpaqueMaskedAndCoverageMeshesTakeCopies) {
    const Entity unit = spawn_model({Kind::Opaque, Kind::Mask, Kind::AlphaToCoverage, Kind::Blend,
                                     Kind::Premultiplied, Kind::Add, Kind::Multiply});
    // Unit 7 is linked to its entity only here and is not in `units`, so the test looks up the
    // outline by entity and not through entry().
    app.world().resource<UnitEntities>().units[7] = unit;
    target(7);
    // The first update makes the copies. The second runs with them already hanging beside the
    // meshes, where a plugin that did not tell them apart would outline its own outlines.
    app.update();
    app.update();
    const OutlineEntry& made = outlined().units.at(unit);
    ASSERT_EQ(made.copies.size(), 3u) << "the outline copies themselves are never copied";
    for (const auto& [mesh, copy] : made.copies) {
        const Kind kind = materials()
                              .get(app.world().get<render::MeshMaterial3d>(mesh)->material)
                              ->alpha_mode.kind;
        // Three of the seven modes pass. The mode is read from the source mesh's material, as the
        // copy's own is additive.
        EXPECT_TRUE(kind == Kind::Opaque || kind == Kind::Mask || kind == Kind::AlphaToCoverage);
    }
}

TEST_F(Outlines, ALoadingModelGetsAnEmptyEntryThenCopies) {
    const Entity unit = app.world().spawn(Name{"unit"}, transform::Visibility{});
    app.world().resource<UnitEntities>().units[7] = unit;
    target(7);
    app.update();
    // The entry is made although there is nothing to copy yet, and the later frames fill it once
    // the model has arrived.
    ASSERT_TRUE(outlined().units.contains(unit));
    EXPECT_TRUE(outlined().units.at(unit).copies.empty());

    const Entity space = app.world().spawn(Name{"model space"}, transform::Visibility{});
    (void)app.world().set_parent(space, unit);
    // NOTE: a material that is not in the store yet does not count.
    const Entity mesh = app.world().spawn(Name{"mesh"}, render::Mesh3d{},
                                          render::MeshMaterial3d{}, transform::Visibility{});
    (void)app.world().set_parent(mesh, space);
    app.update();
    // The mesh is in place by now but its material handle finds nothing in the store, so its alpha
    // mode is not known and no copy is made.
    EXPECT_TRUE(outlined().units.at(unit).copies.empty());
    app.world().get_mut<render::MeshMaterial3d>(mesh)->material =
        materials().add(render::StandardMaterial{});
    app.update();
    // A material that resolves is enough: the target was not set again, so the plugin must look at
    // the unit's meshes anew while it stays outlined.
    ASSERT_EQ(outlined().units.at(unit).copies.size(), 1u);
    EXPECT_EQ(outlined().units.at(unit).copies.front().first, mesh);
}

TEST_F(Outlines, AHiddenMeshHidesItsCopy) {
    target(enemy);
    app.update();
    // Taken by value, so the same two entities can be followed through the updates below, whatever
    // happens to the entry.
    const auto [mesh, copy] = entry(enemy)->copies.front();
    app.world().get_mut<transform::Visibility>(mesh)->mode = Mode::Hidden;
    app.update();
    EXPECT_EQ(app.world().get<transform::Visibility>(copy)->mode, Mode::Hidden);
    // Showing the mesh again must reach the copy as well; following only the hiding would leave
    // the outline missing for good.
    app.world().get_mut<transform::Visibility>(mesh)->mode = Mode::Inherited;
    app.update();
    EXPECT_EQ(app.world().get<transform::Visibility>(copy)->mode, Mode::Inherited);
    EXPECT_EQ(entry(enemy)->copies.front().second, copy) << "kept, not remade";
}

TEST_F(Outlines, ACopyBendsWithItsMeshsSkin) {
    const Entity unit = spawn_model({});
    // The model has no meshes yet, so the model space is the unit's only child and the first in
    // the list.
    const Entity space = app.world().get<Children>(unit)->list.front();
    const Entity mesh = add_mesh(space, Kind::Opaque);
    const Entity joint = app.world().spawn(Name{"bone"});
    // The skin is put on before the first frame with the target, so it is there when the copy is
    // made.
    app.world().insert(mesh, render::SkinnedMesh{{}, {joint, space}});
    app.world().resource<UnitEntities>().units[7] = unit;
    target(7);
    app.update();
    const Entity copy = outlined().units.at(unit).copies.front().second;
    const render::SkinnedMesh* skin = app.world().get<render::SkinnedMesh>(copy);
    ASSERT_NE(skin, nullptr);
    // The copy names the same joint entities in the same order, so an animation that moves the
    // joints bends both meshes alike.
    EXPECT_EQ(skin->joints, (std::vector<Entity>{joint, space}));
}

TEST_F(Outlines, LeavingTheWorldEmptiesTheOutlines) {
    target(enemy);
    app.update();
    ASSERT_FALSE(outlined().units.empty());
    // Present does not run outside the world, so the entries have to be emptied by leaving it, not
    // by the upkeep of each frame.
    app.world().resource<NextState<AppState>>().set(AppState::Lobby);
    app.update();
    EXPECT_TRUE(outlined().units.empty());
}

TEST_F(Outlines, ASteadyFrameOfOutlinedUnitsWritesNothing) {
    hover(ally);
    target(enemy);
    app.update();
    // The first update makes the copies and the second lets them settle. From then on nothing may
    // be written, so the plugin has to compare before it sets a value.
    app.update();
    const FrameWrites writes = count_idle_writes(app);
    EXPECT_EQ(writes.total, 0u) << writes.describe();
}

TEST_F(Outlines, TownRehearsalsGetTargetCopiesOfTheirMeshes) {
    app.world().resource<NextState<AppState>>().set(AppState::Town);
    app.update();
    // The marker alone asks for the copies: this entity is neither hovered, nor the target, nor
    // listed in `UnitEntities`.
    const Entity rehearsal = app.world().spawn(Name{"rehearsal"}, warm_up::RehearsedUnit{});
    const Entity space = app.world().spawn(Name{"model space"});
    (void)app.world().set_parent(space, rehearsal);
    (void)add_mesh(space, Kind::Opaque);
    (void)add_mesh(space, Kind::Add);
    (void)spawn_model({Kind::Opaque});
    app.update();
    std::vector<Entity> made = copies();
    // Three meshes were added and one is copied. The additive one is refused as on any unit, and
    // the last model has no marker.
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(app.world().get<Parent>(made.front())->entity, space);
    // The rehearsal gets the target's look, although no target is set.
    EXPECT_FLOAT_EQ(copy_alpha(made.front()), 0.75f);
    EXPECT_TRUE(outlined().units.empty()) << "rehearsal copies are not kept in step";
    app.update();
    // These copies have no entry in `Outlined`, so the second frame must find out in some other
    // way that the mesh already has one.
    EXPECT_EQ(copies().size(), 1u) << "each mesh once";
}

}  // namespace outline_test
}  // namespace
}  // namespace vornhall::play
