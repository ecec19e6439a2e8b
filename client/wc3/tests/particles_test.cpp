// The emitter entities and effect state an instance is built with: which emitters follow the
// model, their textures and blending, the shared placeholder mesh, team images shared per
// packed colour, and world-space emitters going with their instance. Then the particle system
// on them: which emitters show and are rebuilt, model-space and towed particles, a missing
// camera, and emitters or meshes that are not there.

#include "client/wc3/effects/particles.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_plugin.hpp"

#include "client/art/fixtures.hpp"
#include "client/wc3/effects/events.hpp"
#include "client/wc3/model/team_colors.hpp"
#include "client/wc3/tests/model_app.hpp"

namespace vornhall::wc3 {
namespace {
namespace particles_test {

using namespace vornhall::ecs;
using testing::ModelApp;

const std::string emitters_path(art::emitter_model_path);

/// The model app serving the emitter pack.
class ModelEmitters : public ::testing::Test {
protected:
    // The plugin goes in before the pack is served, and the manifest is settled before a test asks
    // for a model. If that last step fails, the test body does not run.
    void SetUp() override {
        model.add_plugin();
        model.serve(art::emitter_pack());
        ASSERT_TRUE(model.settle_manifest());
    }
    /// Requests the emitter model with `extra` and waits for its instance.
    template <class... Extra>
    Entity spawn(Extra... extra) {
        // The extra components go in with the request itself, so they are already there when the
        // instance is built from it.
        const Entity e = model.world().spawn(Wc3Model{emitters_path}, extra...);
        // An `EXPECT` is used because the fatal `ASSERT` forms cannot stand in a function that
        // returns a value.
        EXPECT_TRUE(asset::testing::update_until(
            model.app, [&] { return model.world().has<ModelInstance>(e); }));
        return e;
    }
    // Refers to the component in the world, so a held reference shows what later frames change.
    // Tests that compare with an earlier state, or despawn the instance, take a copy.
    [[nodiscard]] const ModelEffects& effects(Entity e) {
        return *model.world().get<ModelEffects>(e);
    }
    // Goes from the entity's material component through its handle to the material kept in the
    // render world.
    [[nodiscard]] const render::StandardMaterial& material_of(Entity emitter) {
        const render::Handle<render::StandardMaterial> handle =
            model.world().get<render::MeshMaterial3d>(emitter)->material;
        return *model.world().resource<render::RenderWorld>().materials.get(handle);
    }
    [[nodiscard]] std::string name_of(Entity e) { return model.world().get<Name>(e)->value; }
    /// The render image of a loaded or made image asset.
    [[nodiscard]] render::Handle<render::Image> render_image(asset::AssetId<render::Image> id) {
        // An image without a render counterpart gives the default handle.
        return model.world().resource<render::LoadedImages>().find(id).value_or(
            render::Handle<render::Image>{});
    }

    ModelApp model;
};

TEST_F(ModelEmitters, EmittersFollowTheModelByTheirNodeOrByTheRequest) {
    struct Case {
        const char* what;
        bool following;
        std::vector<bool> particles_follow;
    };
    // The flags are in emitter order. Only the first emitter's node asks for model space;
    // `FollowingParticles` on the request overrides the nodes of the other two.
    const std::vector<Case> cases = {
        {"by the node's model-space flag", false, {true, false, false}},
        {"with FollowingParticles", true, {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Entity e = c.following ? spawn(FollowingParticles{}) : spawn();
        World& world = model.world();
        const ModelInstance& instance = *world.get<ModelInstance>(e);
        const ModelEffects& state = effects(e);
        ASSERT_EQ(state.particles.size(), 3u);
        ASSERT_EQ(state.ribbons.size(), 1u);
        std::vector<bool> follows;
        for (const EmitterState& emitter : state.particles) {
            follows.push_back(emitter.model_space);
            const Entity parent = world.parent_of(emitter.entity);
            // An emitter is tied to its instance in one of two ways: a model-space one is a child
            // of `model_space`, and a world-space one has no parent and names its instance in
            // `EffectOf`.
            EXPECT_EQ(parent == instance.model_space, emitter.model_space);
            const EffectOf* owner = world.get<EffectOf>(emitter.entity);
            EXPECT_EQ(owner == nullptr, emitter.model_space);
            if (owner != nullptr) {
                EXPECT_EQ(owner->instance, e);
                EXPECT_EQ(parent, Entity{});
            }
        }
        EXPECT_EQ(follows, c.particles_follow);
        // A ribbon never follows.
        const Entity ribbon = state.ribbons[0].entity;
        // The ribbon stays in world space in both cases, even with `FollowingParticles`.
        EXPECT_EQ(world.get<EffectOf>(ribbon)->instance, e);
        EXPECT_EQ(world.parent_of(ribbon), Entity{});
    }
}

TEST_F(ModelEmitters, EmitterEntitiesAreNamedTexturedAndBlendedByTheirEmitter) {
    const Entity e = spawn();
    World& world = model.world();
    const ModelEffects& state = effects(e);
    const TeamColorTextures& generated = world.resource<TeamColorTextures>();
    // The request carries no team, so the default `TeamColor` gives the key its images are stored
    // under.
    const std::uint32_t red = pack_team_color(TeamColor{}.color);
    const render::Handle<render::Image> team = render_image(generated.by_color.at(red).first.id());
    const render::Handle<render::Image> white = render_image(generated.white.id());

    struct Case {
        Entity entity;
        std::string name;
        bool shows_team;
        bool shows_white;
        render::AlphaModeKind blending;
    };
    const std::vector<Case> cases = {
        {state.particles[0].entity, "particles Spark", false, false, render::AlphaModeKind::Blend},
        {state.particles[1].entity, "particles Motes", true, false, render::AlphaModeKind::Add},
        {state.particles[2].entity, "particles Embers", false, false, render::AlphaModeKind::Add},
        {state.ribbons[0].entity, "ribbon Trail", false, true, render::AlphaModeKind::Blend},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(name_of(c.entity), c.name);
        const render::StandardMaterial& material = material_of(c.entity);
        // Comparing the match with the flag checks both ways: the emitter that should show the
        // team image does, and the others do not.
        EXPECT_EQ(material.base_color_texture == team, c.shows_team);
        EXPECT_EQ(material.base_color_texture == white, c.shows_white);
        EXPECT_EQ(material.alpha_mode.kind, c.blending);
        EXPECT_TRUE(material.unlit);
        // An emitter without particles has nothing to draw, so its entity starts hidden.
        EXPECT_EQ(world.get<transform::Visibility>(c.entity)->mode,
                  transform::Visibility::Mode::Hidden);
        EXPECT_TRUE(world.has<render::NoFrustumCulling>(c.entity));
        EXPECT_TRUE(world.has<render::NotShadowCaster>(c.entity));
        EXPECT_TRUE(world.has<render::NotShadowReceiver>(c.entity));
        EXPECT_TRUE(world.has<EffectMesh>(c.entity));
    }
    // The file texture is neither the team image nor the white default.
    EXPECT_NE(material_of(state.particles[0].entity).base_color_texture, white);
}

TEST_F(ModelEmitters, TheEffectStateStartsEmpty) {
    const Entity e = spawn();
    const ModelEffects& state = effects(e);
    EXPECT_EQ(state.instance, e);
    // The seed comes from the entity's bits alone. Since xor with a constant maps different values
    // to different values, entities with different bits get different random sequences.
    EXPECT_EQ(state.rng, e.to_bits() ^ 0x9E3779B97F4A7C15ULL);
    EXPECT_EQ(state.rng, effect_seed(e));
    for (const EmitterState& emitter : state.particles) {
        EXPECT_TRUE(emitter.live.empty());
        // No mesh of its own yet: the entity draws the shared placeholder until there are
        // particles to build one from.
        EXPECT_FALSE(emitter.mesh);
        EXPECT_FALSE(emitter.burst_key);
        EXPECT_EQ(emitter.carry, 0.0f);
    }
    const RibbonState& ribbon = state.ribbons[0];
    EXPECT_TRUE(ribbon.points.empty());
    EXPECT_FALSE(ribbon.mesh);
    EXPECT_EQ(ribbon.emitted, 0u);
    EXPECT_EQ(ribbon.carry, 0.0f);
    // The times and the position are optional, so the first update can tell that there is no
    // earlier frame to measure from.
    EXPECT_FALSE(state.last_time);
    EXPECT_FALSE(state.last_global_time);
    EXPECT_FALSE(state.last_position);
    EXPECT_TRUE(state.kept.empty());
    // NOTE: the builder inserts the cursor empty; the model events have walked it since.
    const EventCursor& cursor = *model.world().get<EventCursor>(e);
    ASSERT_TRUE(cursor.last);
    EXPECT_EQ(cursor.last->first, model.world().get<Wc3Animation>(e)->sequence);
    EXPECT_TRUE(cursor.sound_times.empty());
}

TEST_F(ModelEmitters, TheFirstInstanceMakesThePlaceholderMeshAndLaterOnesShareIt) {
    // Nothing is made ahead of time: the cache holds no placeholder until an instance needs one.
    ModelCache& cache = model.world().resource<ModelCache>();
    EXPECT_FALSE(cache.effect_mesh);
    const Entity first = spawn();
    ASSERT_TRUE(cache.effect_mesh);
    // Copied out of the cache, so that a replacement made for the second instance would show up as
    // a different handle.
    const render::Handle<render::Mesh> placeholder = *cache.effect_mesh;
    const Entity second = spawn();
    EXPECT_EQ(*cache.effect_mesh, placeholder);
    for (const Entity e : {first, second}) {
        for (const EmitterState& emitter : effects(e).particles) {
            EXPECT_EQ(model.world().get<render::Mesh3d>(emitter.entity)->mesh, placeholder);
        }
        EXPECT_EQ(model.world().get<render::Mesh3d>(effects(e).ribbons[0].entity)->mesh,
                  placeholder);
    }
    const render::Mesh& quad =
        *model.world().resource<render::RenderWorld>().meshes.get(placeholder);
    // Four corners at one point, with colours of zero alpha: a valid mesh of two triangles that
    // covers no pixels.
    EXPECT_EQ(quad.positions, std::vector<glm::vec3>(4, glm::vec3(0.0f)));
    EXPECT_EQ(quad.colors, std::vector<glm::vec4>(4, glm::vec4(0.0f)));
    EXPECT_EQ(std::get<std::vector<std::uint16_t>>(quad.indices),
              (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3}));
}

TEST_F(ModelEmitters, ColoursThatPackAlikeShareOnePairOfTeamImages) {
    TeamColorTextures& generated = model.world().resource<TeamColorTextures>();
    // Packing limits a channel to 1, so red 1.2 and red 1.0 end up under the same key although the
    // two colours differ.
    const Entity bright = spawn(TeamColor{glm::vec4(1.2f, 0.0f, 0.5f, 1.0f)});
    // Counted after the first spawn, so the second must add nothing and the blue one exactly one
    // pair.
    const std::size_t pairs = generated.by_color.size();
    const Entity full = spawn(TeamColor{glm::vec4(1.0f, 0.0f, 0.5f, 1.0f)});
    EXPECT_EQ(generated.by_color.size(), pairs);
    // The second emitter is the one that shows the team image, so its texture tells which pair an
    // instance uses.
    EXPECT_EQ(material_of(effects(bright).particles[1].entity).base_color_texture,
              material_of(effects(full).particles[1].entity).base_color_texture);
    const Entity other = spawn(TeamColor{glm::vec4(0.0f, 0.0f, 1.0f, 1.0f)});
    EXPECT_EQ(generated.by_color.size(), pairs + 1);
    EXPECT_NE(material_of(effects(other).particles[1].entity).base_color_texture,
              material_of(effects(full).particles[1].entity).base_color_texture);
}

TEST_F(ModelEmitters, WorldSpaceEmittersGoWithTheirInstance) {
    const Entity e = spawn();
    // A copy, because the component goes away with the instance while the emitter entities still
    // have to be looked up.
    const ModelEffects state = effects(e);
    model.world().despawn(e);
    // World-space emitters have no parent that could take them along, so a frame has to run for
    // them to be removed through their instance.
    model.frame();
    for (const EmitterState& emitter : state.particles) {
        EXPECT_FALSE(model.world().is_alive(emitter.entity));
    }
    EXPECT_FALSE(model.world().is_alive(state.ribbons[0].entity));
}

/// The emitter model with a camera 6 m in front of it, seen through a 640 × 480 viewport.
class ParticleSystem : public ModelEmitters {
protected:
    void SetUp() override {
        // Has to come first: it prepares the world that the camera is spawned into.
        ModelEmitters::SetUp();
        render::Camera camera;
        camera.transform =
            render::look_at(glm::vec3(0.0f, 1.0f, 6.0f), glm::vec3(0.0f, 1.0f, 0.0f));
        camera.viewport = render::Viewport{glm::ivec2(0), glm::ivec2(640, 480)};
        // The local camera hides the member of the same name, hence `this->`.
        this->camera = model.world().spawn(camera);
    }
    /// The loaded emitter model, for changing its emitters in place.
    ModelAsset& asset_of(Entity e) {
        const ModelInstance& instance = *model.world().get<ModelInstance>(e);
        // The asset is shared by handle, so a change here reaches each instance of this model in
        // the test's world, also those spawned later.
        return *model.world().resource<asset::Assets<ModelAsset>>().get_mut(instance.model);
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            model.frame();
        }
    }
    [[nodiscard]] transform::Visibility::Mode mode_of(Entity emitter) {
        // This is the entity's own setting. Whether a hidden parent hides it as well is told by
        // `InheritedVisibility`.
        return model.world().get<transform::Visibility>(emitter)->mode;
    }
    [[nodiscard]] render::Handle<render::Mesh> mesh_of(Entity emitter) {
        return model.world().get<render::Mesh3d>(emitter)->mesh;
    }
    [[nodiscard]] render::AssetStore<render::Mesh>& meshes() {
        return model.world().resource<render::RenderWorld>().meshes;
    }

    Entity camera;
};

using Mode = transform::Visibility::Mode;

TEST_F(ParticleSystem, AnEmitterShowsItsOwnMeshWhileItHasParticlesAndKeepsItWhenTheyGo) {
    const Entity e = spawn();
    // With a rate of 0 the first emitter never gets a particle, so it must stay on the placeholder
    // while the second gets its own mesh.
    asset_of(e).particle_emitters[0].emission_rate.value = 0.0f;
    frames(10);
    const render::Handle<render::Mesh> placeholder =
        *model.world().resource<ModelCache>().effect_mesh;
    const EmitterState& silent = effects(e).particles[0];
    EXPECT_TRUE(silent.live.empty());
    EXPECT_FALSE(silent.mesh);
    EXPECT_EQ(mesh_of(silent.entity), placeholder);
    EXPECT_EQ(mode_of(silent.entity), Mode::Hidden);

    const EmitterState& busy = effects(e).particles[1];
    ASSERT_FALSE(busy.live.empty());
    ASSERT_TRUE(busy.mesh);
    EXPECT_EQ(mesh_of(busy.entity), *busy.mesh);
    EXPECT_EQ(mode_of(busy.entity), Mode::Inherited);
    const render::Mesh& drawn = *meshes().get(*busy.mesh);
    // Each particle is drawn as one quad, so 5 particles make 20 vertices.
    EXPECT_EQ(drawn.positions.size(), 4 * busy.live.size());
    EXPECT_FALSE(drawn.keep_cpu_copy);
    const RibbonState& ribbon = effects(e).ribbons[0];
    ASSERT_TRUE(ribbon.mesh);
    EXPECT_EQ(mode_of(ribbon.entity), Mode::Inherited);

    // Once its particles are gone the emitter hides with its last mesh left as it was.
    const render::Handle<render::Mesh> own = *busy.mesh;
    asset_of(e).particle_emitters[1].emission_rate.value = 0.0f;
    // With emission off, 60 frames are enough for the remaining particles to reach the end of
    // their life.
    frames(60);
    EXPECT_TRUE(effects(e).particles[1].live.empty());
    EXPECT_EQ(mode_of(busy.entity), Mode::Hidden);
    EXPECT_EQ(effects(e).particles[1].mesh, own);
    EXPECT_EQ(mesh_of(busy.entity), own);
    // The emitter is hidden by its visibility, not by emptying the mesh, so the last quads are
    // still in it.
    EXPECT_FALSE(meshes().get(own)->positions.empty());
}

TEST_F(ParticleSystem, AnInstanceThatGoesTakesItsEmittersOwnMeshesAndLeavesThePlaceholder) {
    const Entity e = spawn();
    frames(10);
    // Copied before the despawn, since the mesh handles are needed after the component is gone.
    const ModelEffects state = effects(e);
    std::vector<render::Handle<render::Mesh>> own;
    for (const EmitterState& emitter : state.particles) {
        // An emitter that has had no particles owns no mesh and is passed over.
        if (emitter.mesh) {
            own.push_back(*emitter.mesh);
        }
    }
    ASSERT_TRUE(state.ribbons[0].mesh);
    own.push_back(*state.ribbons[0].mesh);
    // The ribbon's mesh and at least one emitter's, so the checks below do not pass on a nearly
    // empty list.
    ASSERT_GE(own.size(), 2u);
    const std::size_t before = meshes().size();
    model.world().despawn(e);
    model.frame();
    for (const render::Handle<render::Mesh> mesh : own) {
        EXPECT_EQ(meshes().get(mesh), nullptr) << "slot " << mesh.index;
    }
    // An upper bound, as other meshes may go in the same frame: with 10 before and 3 owned, at
    // most 7 may be left.
    EXPECT_LE(meshes().size(), before - own.size());
    const render::Handle<render::Mesh> placeholder =
        *model.world().resource<ModelCache>().effect_mesh;
    // The placeholder belongs to the cache and not to an instance, so it has to outlive this one.
    EXPECT_NE(meshes().get(placeholder), nullptr);
}

TEST_F(ParticleSystem, AVisibleRehearsalShowsEveryEmitterAndAHiddenOneNone) {
    const Entity e = spawn(Rehearsal{});
    // Without emission this emitter would stay hidden in an ordinary instance; a rehearsal has to
    // show it all the same.
    asset_of(e).particle_emitters[0].emission_rate.value = 0.0f;
    frames(3);
    for (const EmitterState& emitter : effects(e).particles) {
        EXPECT_EQ(mode_of(emitter.entity), Mode::Inherited);
    }
    EXPECT_EQ(mode_of(effects(e).ribbons[0].entity), Mode::Inherited);
    // A rehearsal asks for no share of the particle budget, so it takes none from the instances
    // really in view.
    EXPECT_TRUE(model.world().resource<ParticleBudget>().requests.empty());

    // A rehearsal still obeys the visibility of its instance: hiding that hides the emitters
    // through their own modes.
    model.world().get_mut<transform::Visibility>(e)->mode = Mode::Hidden;
    frames(2);
    for (const EmitterState& emitter : effects(e).particles) {
        EXPECT_EQ(mode_of(emitter.entity), Mode::Hidden);
    }
}

TEST_F(ParticleSystem, HidingAnInstanceHidesItsModelSpaceEmittersButNotItsWorldSpaceOnes) {
    const Entity e = spawn();
    frames(10);
    model.world().get_mut<transform::Visibility>(e)->mode = Mode::Hidden;
    frames(2);
    const EmitterState& follower = effects(e).particles[0];
    const EmitterState& left = effects(e).particles[1];
    ASSERT_TRUE(follower.model_space);
    ASSERT_FALSE(left.model_space);
    // The follower sits below the instance and inherits its hidden state. The world-space emitter
    // has no parent to inherit from, so its particles stay in sight.
    EXPECT_FALSE(model.world().get<transform::InheritedVisibility>(follower.entity)->visible);
    EXPECT_TRUE(model.world().get<transform::InheritedVisibility>(left.entity)->visible);
    EXPECT_EQ(mode_of(left.entity), Mode::Inherited);
}

TEST_F(ParticleSystem, EmittersOutOfViewAreNeitherRebuiltNorShown) {
    const Entity e = spawn();
    frames(10);
    const ModelEffects& state = effects(e);
    std::vector<std::uint64_t> revisions;
    for (const EmitterState& emitter : state.particles) {
        ASSERT_TRUE(emitter.mesh);
        // The store's revision tells whether a mesh was written to, even if the new contents
        // happened to be the same.
        revisions.push_back(meshes().revision(*emitter.mesh));
    }
    // The camera stays at z = 6 but now looks towards z = 12, away from the model at the origin.
    model.world().get_mut<render::Camera>(camera)->transform =
        render::look_at(glm::vec3(0.0f, 1.0f, 6.0f), glm::vec3(0.0f, 1.0f, 12.0f));
    frames(3);
    for (std::size_t i = 0; i < state.particles.size(); ++i) {
        EXPECT_EQ(meshes().revision(*state.particles[i].mesh), revisions[i]) << i;
        EXPECT_EQ(mode_of(state.particles[i].entity), Mode::Hidden) << i;
        // Being out of view stops the drawing only; the particles are kept, so there is something
        // to show when the camera turns back.
        EXPECT_FALSE(state.particles[i].live.empty()) << i;
    }
    EXPECT_EQ(mode_of(state.ribbons[0].entity), Mode::Hidden);
}

/// Sorted positions of an emitter's particles, to compare them whatever their order.
std::vector<std::array<float, 3>> positions_of(const EmitterState& emitter) {
    std::vector<std::array<float, 3>> positions;
    for (const Particle& particle : emitter.live) {
        positions.push_back({particle.position.x, particle.position.y, particle.position.z});
    }
    // The arrays compare by x, then y, then z, an ordering that glm vectors do not offer.
    std::ranges::sort(positions);
    return positions;
}

TEST_F(ParticleSystem, ModelSpaceParticlesGoWithTheModelAndWorldSpaceOnesAreTowedByTheirShare) {
    struct Case {
        const char* what;
        std::optional<float> tow;
        glm::vec3 move;
        float turn;
        glm::vec3 world_shift;
    };
    // A world-space particle moves by the towed share of the instance's move: 1 m at 0.7 gives 0.7
    // m, and without `TowedParticles` it stays where it is. Turning the instance does not move it.
    const std::vector<Case> cases = {
        {"moved", std::nullopt, glm::vec3(1.0f, 0.0f, 0.0f), 0.0f, glm::vec3(0.0f)},
        {"turned", std::nullopt, glm::vec3(0.0f), 90.0f, glm::vec3(0.0f)},
        {"moved towing 0.7", 0.7f, glm::vec3(1.0f, 0.0f, 0.0f), 0.0f,
         glm::vec3(0.7f, 0.0f, 0.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Entity e = c.tow ? spawn(TowedParticles{*c.tow}) : spawn();
        // With speed and gravity reset and a long life, the particles stand still and none dies,
        // so a changed position can only come from moving the instance.
        for (ParticleEmitter& emitter : asset_of(e).particle_emitters) {
            emitter.speed = AnimatedFloat{};
            emitter.gravity = AnimatedFloat{};
            emitter.lifespan = 100.0f;
            // Set anew for each case, because the asset is shared and the case before left the
            // rate at 0.
            emitter.emission_rate.value = 30.0f;
        }
        frames(10);
        // A particle born in the frame of the move would make the counts differ, so emission stops
        // before the snapshot is taken.
        for (ParticleEmitter& emitter : asset_of(e).particle_emitters) {
            emitter.emission_rate.value = 0.0f;
        }
        frames(1);
        const ModelEffects before = effects(e);
        transform::Transform& placed = *model.world().get_mut<transform::Transform>(e);
        placed.translation += c.move;
        placed.rotation = glm::angleAxis(glm::radians(c.turn), glm::vec3(0.0f, 1.0f, 0.0f));
        frames(1);
        const ModelEffects& after = effects(e);
        for (std::size_t i = 0; i < before.particles.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_FALSE(before.particles[i].live.empty());
            std::vector<std::array<float, 3>> expected = positions_of(before.particles[i]);
            // Model-space particles are stored relative to the model, so their numbers stay the
            // same although they move in the world. Only the world-space ones are expected to
            // shift.
            if (!before.particles[i].model_space) {
                for (std::array<float, 3>& p : expected) {
                    // The same shift for the whole emitter keeps the sorted order, so the
                    // particles can still be compared pair by pair.
                    p = {p[0] + c.world_shift.x, p[1] + c.world_shift.y, p[2] + c.world_shift.z};
                }
            }
            const std::vector<std::array<float, 3>> got = positions_of(after.particles[i]);
            ASSERT_EQ(got.size(), expected.size());
            for (std::size_t k = 0; k < got.size(); ++k) {
                for (int axis = 0; axis < 3; ++axis) {
                    EXPECT_NEAR(got[k][axis], expected[k][axis], 1e-4f);
                }
            }
        }
        // Removed so that the next case starts without this instance and its emitters.
        model.world().despawn(e);
        model.frame();
    }
}

TEST_F(ParticleSystem, WithoutACameraNothingChanges) {
    const Entity e = spawn();
    frames(20);
    ASSERT_TRUE(effects(e).particles[1].mesh);
    model.world().despawn(camera);
    // One frame without the camera runs before the snapshot, so the comparison covers only frames
    // that had none from start to end.
    model.frame();
    const ModelEffects before = effects(e);
    ParticleBudget& budget = model.world().resource<ParticleBudget>();
    // A marker value: if the budget were worked out again without a camera, the cutoff would be
    // overwritten.
    budget.cutoff = 42.0f;
    const std::uint64_t revision = meshes().revision(*before.particles[1].mesh);
    frames(5);
    // Compares the whole state, so the particles must not age or move, and the remembered times
    // must not advance either.
    EXPECT_EQ(effects(e), before);
    EXPECT_EQ(model.world().resource<ParticleBudget>().cutoff, 42.0f);
    EXPECT_EQ(meshes().revision(*before.particles[1].mesh), revision);
}

TEST_F(ParticleSystem, EmittersOutsideTheirModelAreLeftOutAndLoggedOnce) {
    // Opened before the first spawn, so that no message is missed.
    ecs::LogCapture log;
    const Entity e = spawn();
    ModelAsset& asset = asset_of(e);
    // The first instance is already built when the indices go out of range, and the second is
    // built from the changed asset, so both ways of meeting a bad index are covered.
    asset.particle_emitters[1].node = 999;
    asset.particle_emitters[2].texture = 999;
    asset.ribbon_emitters[0].node = 999;
    const Entity second = spawn();
    frames(10);
    for (const Entity instance : {e, second}) {
        // The emitter left unchanged goes on working beside the bad ones.
        EXPECT_FALSE(effects(instance).particles[0].live.empty());
        EXPECT_TRUE(effects(instance).particles[1].live.empty());
        EXPECT_TRUE(effects(instance).particles[2].live.empty());
        EXPECT_TRUE(effects(instance).ribbons[0].points.empty());
    }
    // Three bad emitters, two instances and ten frames give a single message.
    EXPECT_EQ(log.count("has emitters whose node, texture or material is not in the model"), 1)
        << log.text();
}

TEST_F(ParticleSystem, AMeshThatIsGoneIsLoggedOnceAndTheEmitterKeepsItsHandle) {
    ecs::LogCapture log;
    const Entity e = spawn();
    frames(20);
    ASSERT_TRUE(effects(e).particles[1].mesh);
    const render::Handle<render::Mesh> own = *effects(e).particles[1].mesh;
    // Takes the mesh out of the store while the emitter still holds its handle.
    meshes().remove(own);
    frames(5);
    // The emitter does not make a new mesh in place of the lost one.
    EXPECT_EQ(effects(e).particles[1].mesh, own);
    EXPECT_EQ(log.count("an emitter's mesh is gone"), 1) << log.text();
}

TEST(ParticleBuffers, RoomAndIndicesAreCappedAtFourThousandQuads) {
    struct Case {
        std::size_t particles;
        std::size_t room;
    };
    // The room is four vertices for each particle, up to 4000 particles: 4001 ask for 16004 but
    // get 16000. Indices up to 15999 still fit in 16 bits.
    for (const Case& c : std::vector<Case>{{0, 0}, {1, 4}, {4000, 16000}, {4001, 16000}}) {
        const ParticleBuffers buffers = new_particle_buffers(c.particles);
        // A vector may reserve more than it was asked for, so only the lower bound is checked,
        // except for zero particles, where nothing may be allocated.
        EXPECT_GE(buffers.positions.capacity(), c.room) << c.particles;
        EXPECT_GE(buffers.uvs.capacity(), c.room) << c.particles;
        EXPECT_GE(buffers.colors.capacity(), c.room) << c.particles;
        if (c.room == 0) {
            EXPECT_EQ(buffers.positions.capacity(), 0u);
        }
    }
    struct MeshCase {
        std::size_t vertices;
        std::size_t indices;
    };
    // Six indices for each whole group of four vertices: 3 make no quad, 9 make two quads with one
    // vertex left over, and 16004 would make 4001 quads but stop at 4000, which is 24000 indices.
    for (const MeshCase& c :
         std::vector<MeshCase>{{0, 0}, {3, 0}, {9, 12}, {16004, 24000}}) {
        ParticleBuffers buffers;
        buffers.positions.assign(c.vertices, glm::vec3(1.0f));
        buffers.uvs.assign(c.vertices, glm::vec2(0.5f));
        buffers.colors.assign(c.vertices, glm::vec4(1.0f));
        const render::Mesh mesh = new_particle_mesh(std::move(buffers));
        const auto& indices = std::get<std::vector<std::uint16_t>>(mesh.indices);
        EXPECT_EQ(indices.size(), c.indices) << c.vertices;
        EXPECT_EQ(mesh.normals, std::vector<glm::vec3>(c.vertices, glm::vec3(0.0f, 1.0f, 0.0f)));
        // The cap holds for the indices only; vertices beyond the last quad stay in the mesh
        // without being drawn.
        EXPECT_EQ(mesh.positions.size(), c.vertices);
        EXPECT_EQ(mesh.colors.size(), c.vertices);
        if (c.indices >= 12) {
            // The second quad repeats the pattern 0, 1, 2, 0, 2, 3 moved on by its first vertex,
            // 4.
            EXPECT_EQ(std::vector<std::uint16_t>(indices.begin() + 6, indices.begin() + 12),
                      (std::vector<std::uint16_t>{4, 5, 6, 4, 6, 7}));
        }
    }
}

}  // namespace particles_test
}  // namespace
}  // namespace vornhall::wc3
