// Particles drawn for real under a display and compared with a reference picture: a figure
// with three plumes of soft discs rising over it, blended warm ones on one side, additive blue
// ones in the middle and multiplying dark ones on the other, which darken the background. The
// picture is kept in the working folder as "model_particles_screen.png" for a look.

#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/render/png_io.hpp"
#include "engine/tests/support/reference_image.hpp"

#include "client/art/builders.hpp"
#include "client/art/fixtures.hpp"
#include "client/art/pack.hpp"
#include "client/art/textures.hpp"
#include "client/wc3/effects/particles.hpp"
#include "client/wc3/tests/model_scene.hpp"

namespace vornhall::wc3 {
namespace {

using testing::ModelRender;
using testing::ModelScene;

constexpr std::string_view plumes_path = "fixtures/plumes.mdx";
constexpr std::string_view disc_path = "fixtures/plume_disc.png";

/// The emitter fixture with its three emitters turned into plumes of soft discs beside each
/// other above the figure: blended, additive and multiplying.
art::AssetPack plume_pack() {
    art::PackBuilder pack;
    pack.add_texture(std::string(art::skinned_texture_path),
                     art::draw_texture({.kind = art::TextureKind::Swatch, .tint = {90, 150, 200}}));
    pack.add_texture(std::string(disc_path), art::draw_texture({.kind = art::TextureKind::Glow}));
    ModelAsset model = art::emitter_model(std::string(plumes_path));
    const auto disc = static_cast<std::uint16_t>(model.textures.size());
    model.textures.push_back(art::path_texture(std::string(disc_path)));
    struct Plume {
        EmitterFilterMode mode;
        Vec3 pivot;
        std::array<float, 9> colors;
    };
    const std::array<Plume, 3> plumes = {{
        {EmitterFilterMode::Blend, {0.0F, 60.0F, 100.0F},
         {1.0F, 0.75F, 0.3F, 1.0F, 0.45F, 0.1F, 0.7F, 0.2F, 0.05F}},
        {EmitterFilterMode::Additive, {0.0F, 0.0F, 120.0F},
         {0.3F, 0.6F, 1.0F, 0.2F, 0.4F, 1.0F, 0.1F, 0.1F, 0.6F}},
        {EmitterFilterMode::Modulate, {0.0F, -60.0F, 100.0F},
         {0.2F, 0.1F, 0.3F, 0.3F, 0.2F, 0.4F, 0.6F, 0.6F, 0.7F}},
    }};
    for (std::size_t i = 0; i < plumes.size(); ++i) {
        ParticleEmitter& emitter = model.particle_emitters[i];
        emitter.filter_mode = plumes[i].mode;
        emitter.texture = disc;
        emitter.replaceable_id = 0;
        emitter.segment_colors = plumes[i].colors;
        emitter.segment_alphas = {255, 200, 0};
        emitter.segment_scaling = {10.0F, 16.0F, 20.0F};
        emitter.emission_rate = art::fixed(18.0F);
        emitter.speed = art::fixed(30.0F);
        emitter.gravity = art::fixed(-10.0F);
        emitter.lifespan = 1.2F;
        model.nodes[emitter.node].pivot = plumes[i].pivot;
        model.nodes[emitter.node].flags = 0;
    }
    model.ribbon_emitters.clear();
    const std::expected<void, std::string> added = pack.add_model(std::string(plumes_path), model);
    EXPECT_TRUE(added.has_value()) << added.error();
    return std::move(pack).finish();
}

TEST_F(ModelRender, ParticlesFaceTheCameraAndBlendAddOrMultiplyByTheirEmitter) {
    ModelScene scene(plume_pack(), {3.4f, 1.6f, 0.0f}, {0.0f, 1.5f, 0.0f});
    const ecs::Entity e = scene.request(std::string(plumes_path), {});
    ASSERT_TRUE(scene.settle());
    for (int i = 0; i < 90; ++i) {
        scene.app.frame(1.0 / 60.0);
    }
    const ModelEffects& effects = *scene.world().get<ModelEffects>(e);
    for (const EmitterState& emitter : effects.particles) {
        EXPECT_FALSE(emitter.live.empty());
    }
    const std::optional<render::Image> image = scene.draw(*renderer);
    ASSERT_TRUE(image);
    ASSERT_TRUE(render::write_png("model_particles_screen.png", *image).has_value());
    EXPECT_TRUE(
        vornhall::test::matches_reference(*image, "client/wc3/tests/data/model_particles.png", 8));
}

}  // namespace
}  // namespace vornhall::wc3
