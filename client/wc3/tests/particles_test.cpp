// The emitter entities and effect state an instance is built with: which emitters follow the
// model, their textures and blending, the shared placeholder mesh, team images shared per
// packed colour, and world-space emitters going with their instance.

#include "client/wc3/particles.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ecs/hierarchy.hpp"
#include "engine/render/render_plugin.hpp"

#include "client/art/fixtures.hpp"
#include "client/wc3/events.hpp"
#include "client/wc3/team_colors.hpp"
#include "client/wc3/tests/model_app.hpp"

namespace vornhall::wc3 {
namespace {

using namespace vornhall::ecs;
using testing::ModelApp;

const std::string emitters_path(art::emitter_model_path);

/// The model app serving the emitter pack.
class ModelEmitters : public ::testing::Test {
protected:
    void SetUp() override {
        model.add_plugin();
        model.serve(art::emitter_pack());
        ASSERT_TRUE(model.settle_manifest());
    }
    /// Requests the emitter model with `extra` and waits for its instance.
    template <class... Extra>
    Entity spawn(Extra... extra) {
        const Entity e = model.world().spawn(Wc3Model{emitters_path}, extra...);
        EXPECT_TRUE(asset::testing::update_until(
            model.app, [&] { return model.world().has<ModelInstance>(e); }));
        return e;
    }
    [[nodiscard]] const ModelEffects& effects(Entity e) { return *model.world().get<ModelEffects>(e); }
    [[nodiscard]] const render::StandardMaterial& material_of(Entity emitter) {
        const render::Handle<render::StandardMaterial> handle =
            model.world().get<render::MeshMaterial3d>(emitter)->material;
        return *model.world().resource<render::RenderWorld>().materials.get(handle);
    }
    [[nodiscard]] std::string name_of(Entity e) { return model.world().get<Name>(e)->value; }
    /// The render image of a loaded or made image asset.
    [[nodiscard]] render::Handle<render::Image> render_image(asset::AssetId<render::Image> id) {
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
        EXPECT_EQ(world.get<EffectOf>(ribbon)->instance, e);
        EXPECT_EQ(world.parent_of(ribbon), Entity{});
    }
}

TEST_F(ModelEmitters, EmitterEntitiesAreNamedTexturedAndBlendedByTheirEmitter) {
    const Entity e = spawn();
    World& world = model.world();
    const ModelEffects& state = effects(e);
    const TeamColorTextures& generated = world.resource<TeamColorTextures>();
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
        EXPECT_EQ(material.base_color_texture == team, c.shows_team);
        EXPECT_EQ(material.base_color_texture == white, c.shows_white);
        EXPECT_EQ(material.alpha_mode.kind, c.blending);
        EXPECT_TRUE(material.unlit);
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
    EXPECT_EQ(state.rng, e.to_bits() ^ 0x9E3779B97F4A7C15ULL);
    EXPECT_EQ(state.rng, effect_seed(e));
    for (const EmitterState& emitter : state.particles) {
        EXPECT_TRUE(emitter.live.empty());
        EXPECT_FALSE(emitter.mesh);
        EXPECT_FALSE(emitter.burst_key);
        EXPECT_EQ(emitter.carry, 0.0f);
    }
    const RibbonState& ribbon = state.ribbons[0];
    EXPECT_TRUE(ribbon.points.empty());
    EXPECT_FALSE(ribbon.mesh);
    EXPECT_EQ(ribbon.emitted, 0u);
    EXPECT_EQ(ribbon.carry, 0.0f);
    EXPECT_FALSE(state.last_time);
    EXPECT_FALSE(state.last_global_time);
    EXPECT_FALSE(state.last_position);
    EXPECT_TRUE(state.kept.empty());
    EXPECT_EQ(*model.world().get<EventCursor>(e), EventCursor{});
}

TEST_F(ModelEmitters, TheFirstInstanceMakesThePlaceholderMeshAndLaterOnesShareIt) {
    ModelCache& cache = model.world().resource<ModelCache>();
    EXPECT_FALSE(cache.effect_mesh);
    const Entity first = spawn();
    ASSERT_TRUE(cache.effect_mesh);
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
    const render::Mesh& quad = *model.world().resource<render::RenderWorld>().meshes.get(placeholder);
    EXPECT_EQ(quad.positions, std::vector<glm::vec3>(4, glm::vec3(0.0f)));
    EXPECT_EQ(quad.colors, std::vector<glm::vec4>(4, glm::vec4(0.0f)));
    EXPECT_EQ(std::get<std::vector<std::uint16_t>>(quad.indices),
              (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3}));
}

TEST_F(ModelEmitters, ColoursThatPackAlikeShareOnePairOfTeamImages) {
    TeamColorTextures& generated = model.world().resource<TeamColorTextures>();
    const Entity bright = spawn(TeamColor{glm::vec4(1.2f, 0.0f, 0.5f, 1.0f)});
    const std::size_t pairs = generated.by_color.size();
    const Entity full = spawn(TeamColor{glm::vec4(1.0f, 0.0f, 0.5f, 1.0f)});
    EXPECT_EQ(generated.by_color.size(), pairs);
    EXPECT_EQ(material_of(effects(bright).particles[1].entity).base_color_texture,
              material_of(effects(full).particles[1].entity).base_color_texture);
    const Entity other = spawn(TeamColor{glm::vec4(0.0f, 0.0f, 1.0f, 1.0f)});
    EXPECT_EQ(generated.by_color.size(), pairs + 1);
    EXPECT_NE(material_of(effects(other).particles[1].entity).base_color_texture,
              material_of(effects(full).particles[1].entity).base_color_texture);
}

TEST_F(ModelEmitters, WorldSpaceEmittersGoWithTheirInstance) {
    const Entity e = spawn();
    const ModelEffects state = effects(e);
    model.world().despawn(e);
    model.frame();
    for (const EmitterState& emitter : state.particles) {
        EXPECT_FALSE(model.world().is_alive(emitter.entity));
    }
    EXPECT_FALSE(model.world().is_alive(state.ribbons[0].entity));
}

TEST(ParticleBuffers, RoomAndIndicesAreCappedAtFourThousandQuads) {
    struct Case {
        std::size_t particles;
        std::size_t room;
    };
    for (const Case& c : std::vector<Case>{{0, 0}, {1, 4}, {4000, 16000}, {4001, 16000}}) {
        const ParticleBuffers buffers = new_particle_buffers(c.particles);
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
        EXPECT_EQ(mesh.positions.size(), c.vertices);
        EXPECT_EQ(mesh.colors.size(), c.vertices);
        if (c.indices >= 12) {
            EXPECT_EQ(std::vector<std::uint16_t>(indices.begin() + 6, indices.begin() + 12),
                      (std::vector<std::uint16_t>{4, 5, 6, 4, 6, 7}));
        }
    }
}

}  // namespace
}  // namespace vornhall::wc3
