/*
 * Checks how model layers and emitters become render materials: the settings a filter mode and
 * shading give, which layers are static, what colour is baked in and when a material is shared.
 * The earlier tests call single functions on hand-made layers and geosets. The Materials tests use
 * a running app: a context is made for a team colour, a texture is looked up through it, and the
 * result goes to `make_layer_material` or `spawn_emitter_entity`, which share materials through
 * the model's cache entry. Emitters are spawned through a command queue, which must be applied
 * before their components can be read.
 */
#include "client/wc3/model/materials.hpp"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/transform/transform.hpp"

#include "client/wc3/model/team_colors.hpp"
#include "client/wc3/tests/layer_world.hpp"

namespace vornhall::wc3 {
namespace {

using render::AlphaModeKind;
using render::CullMode;
using testing::LayerWorld;

// An opaque layer that counts as static until a test gives it a track or a texture animation.
Layer material_layer_of(FilterMode filter, std::uint32_t shading = 0) {
    Layer layer;
    layer.filter_mode = filter;
    layer.shading = shading;
    layer.alpha.value = 1.0f;
    return layer;
}

TEST(LayerMaterial, FilterModeAndShadingChooseTheSettings) {
    struct SettingsCase {
        FilterMode filter;
        std::uint32_t shading;
        AlphaModeKind alpha;
        bool unlit;
        bool fog;
        bool two_sided;
    };
    // Bit 0x1 makes a layer unlit and bit 0x10 makes it two-sided, while the additive and multiply
    // rows are unlit and without fog even at shading 0. The last row sets all 32 bits except those
    // two and gets the same settings as shading 0.
    const SettingsCase cases[] = {
        {FilterMode::None, 0, AlphaModeKind::Opaque, false, true, false},
        {FilterMode::Transparent, 0, AlphaModeKind::AlphaToCoverage, false, true, false},
        {FilterMode::Transparent, 0x1, AlphaModeKind::AlphaToCoverage, true, true, false},
        {FilterMode::Blend, 0x10, AlphaModeKind::Blend, false, true, true},
        {FilterMode::Additive, 0, AlphaModeKind::Add, true, false, false},
        {FilterMode::Additive, 0x10, AlphaModeKind::Add, true, false, true},
        {FilterMode::AddAlpha, 0, AlphaModeKind::Add, true, false, false},
        {FilterMode::Modulate, 0, AlphaModeKind::Multiply, true, false, false},
        {FilterMode::Modulate2x, 0x11, AlphaModeKind::Multiply, true, false, true},
        // No other shading bit is read: fog follows the filter mode alone.
        {FilterMode::None, 0xFFFFFFEE, AlphaModeKind::Opaque, false, true, false},
    };
    // `layer_material_settings` is given no image store, so a made-up handle is enough to see that
    // it is passed on.
    const render::Handle<render::Image> texture{7, 0};
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.filter)) + " with shading " + std::to_string(c.shading));
        const render::StandardMaterial m =
            layer_material_settings(material_layer_of(c.filter, c.shading), 0, texture, 1.0f);
        EXPECT_EQ(m.alpha_mode.kind, c.alpha);
        EXPECT_EQ(m.unlit, c.unlit);
        EXPECT_EQ(m.fog_enabled, c.fog);
        EXPECT_EQ(m.double_sided, c.two_sided);
        // Two settings have to agree here: with back faces still culled, a double-sided material
        // would show nothing from behind.
        EXPECT_EQ(m.cull_mode, c.two_sided ? CullMode::None : CullMode::Back);
        EXPECT_EQ(m.base_color_texture, texture);
        EXPECT_EQ(m.perceptual_roughness, 1.0f);
        EXPECT_EQ(m.reflectance, 0.1f);
        EXPECT_EQ(m.metallic, 0.0f);
        EXPECT_EQ(m.thickness, 0.0f);
        // The blend code is reached by two routes, from the finished material's alpha mode and
        // straight from the filter mode, and they must not drift apart.
        EXPECT_EQ(blend_code_of(m.alpha_mode.kind), layer_blend_code(c.filter));
    }
    // Later layers of a material win depth ties with the earlier ones.
    for (const std::size_t index : {0u, 1u, 2u}) {
        // The bias grows by 50 a layer: indices 0, 1 and 2 give 0, 50 and 100.
        EXPECT_EQ(
            layer_material_settings(material_layer_of(FilterMode::Blend), index, texture, 1.0f)
                .depth_bias,
            50.0f * float(index));
    }
}

TEST(LayerMaterial, TextureScaleWithinATenThousandthOfOneIsTheIdentity) {
    struct ScaleCase {
        float scale;
        float matrix;
        std::uint32_t key;
    };
    // 1.00005 is only 0.00005 away from 1, so it becomes the identity with key 1000. Beyond that
    // the key counts thousandths, 2.0 giving 2000, while -1.5 lands on key 0 although its matrix
    // keeps the -1.5.
    const ScaleCase cases[] = {
        {1.0f, 1.0f, 1000}, {1.00005f, 1.0f, 1000}, {2.0f, 2.0f, 2000}, {-1.5f, -1.5f, 0}};
    for (const ScaleCase& c : cases) {
        const glm::mat3 m = texture_scale_transform(c.scale);
        // glm takes columns, and the third one, which would hold an offset, stays 0, 0, 1: the
        // texture is scaled about its origin.
        EXPECT_EQ(
            m, glm::mat3(glm::vec3(c.matrix, 0, 0), glm::vec3(0, c.matrix, 0), glm::vec3(0, 0, 1)))
            << c.scale;
        // The key is part of MaterialKey, so scales with equal keys share a material; key and
        // matrix therefore have to treat values near 1 alike.
        EXPECT_EQ(texture_scale_key(c.scale), c.key) << c.scale;
    }
}

TEST(LayerMaterial, StaticLayersAreThoseWhoseLookCannotChange) {
    // Both tracks hold a single key with the neutral value, so they would change nothing, yet they
    // make a layer animated: what counts is that a track exists.
    const Track<float> alpha{Interpolation::Linear, std::nullopt, {{0, 1.0f, {}}}};
    const Track<Vec3> color{Interpolation::Linear, std::nullopt, {{0, {1, 1, 1}, {}}}};
    Geoset plain;
    Geoset constant;
    // The members are alpha, alpha track, colour, colour track and whether the colour is used.
    // Alpha and colour are both constant here, so a layer on this geoset stays static although it
    // is neither opaque nor white.
    constant.animation = GeosetAnimation{0.5f, {}, {1, 0, 0}, {}, true};
    Geoset fading;
    fading.animation = GeosetAnimation{1.0f, alpha, {1, 1, 1}, {}, false};
    Geoset tinting;
    tinting.animation = GeosetAnimation{1.0f, {}, {1, 1, 1}, color, true};
    Layer layer = material_layer_of(FilterMode::Blend);
    EXPECT_TRUE(is_static_layer(layer, plain));
    EXPECT_TRUE(is_static_layer(layer, constant));
    EXPECT_FALSE(is_static_layer(layer, fading));
    EXPECT_FALSE(is_static_layer(layer, tinting));
    Layer animated = layer;
    animated.alpha.track = alpha;
    EXPECT_FALSE(is_static_layer(animated, plain));
    animated = layer;
    // Index 0 names a texture animation, so the check has to be for presence and not for a
    // non-zero value.
    animated.texture_animation = 0;
    EXPECT_FALSE(is_static_layer(animated, plain));
    animated = layer;
    // A default-made track counts just as a filled one does.
    animated.texture_track = Track<std::uint32_t>{};
    EXPECT_FALSE(is_static_layer(animated, plain));
}

TEST(LayerMaterial, AStaticLayersColourIsTheGeosetsDoubledInLinearLightWhenAdditive) {
    Geoset geoset;
    geoset.animation = GeosetAnimation{1.0f, {}, {1.0f, 0.5f, 0.0f}, {}, true};
    Layer additive = material_layer_of(FilterMode::Additive);
    additive.alpha.value = 0.5f;
    // Green shows where the doubling happens: sRGB 0.5 is about 0.2140 in linear light, and twice
    // that is 0.4281, whereas doubling first would give 1. Red goes to 2 without being clamped,
    // and alpha stays at 0.5 * 1.0 = 0.5.
    const glm::vec4 doubled = static_layer_color(additive, geoset, TextureKind::OtherTexture);
    EXPECT_NEAR(doubled.r, 2.0f, 1e-4f);
    EXPECT_NEAR(doubled.g, 0.4281f, 1e-4f);
    EXPECT_NEAR(doubled.b, 0.0f, 1e-6f);
    EXPECT_EQ(doubled.a, 0.5f);
    // The team glow keeps its sRGB colour (stored linear, as every base colour).
    EXPECT_EQ(static_layer_color(additive, geoset, TextureKind::GlowTexture),
              render::srgb_color(1.0f, 0.5f, 0.0f, 0.5f));
    Layer blend = additive;
    blend.filter_mode = FilterMode::Blend;
    // The same colour and alpha under Blend are converted to linear light but not doubled.
    EXPECT_EQ(static_layer_color(blend, geoset, TextureKind::OtherTexture),
              render::srgb_color(1.0f, 0.5f, 0.0f, 0.5f));
    // Alpha is the layer's times the geoset's, clamped; a geoset drawn white ignores its colour.
    geoset.animation = GeosetAnimation{3.0f, {}, {0.0f, 0.0f, 0.0f}, {}, false};
    // The alpha is 0.5 * 3.0 = 1.5, clamped to 1, and the false flag replaces the geoset's black
    // with white.
    EXPECT_EQ(static_layer_color(blend, geoset, TextureKind::OtherTexture), glm::vec4(1.0f));
    // A geoset without an animation contributes white and alpha 1, so the layer's own 0.5 remains.
    EXPECT_EQ(static_layer_color(blend, Geoset{}, TextureKind::OtherTexture),
              glm::vec4(1, 1, 1, 0.5f));
}

TEST(LayerMaterial, ATeamGlowLayerIsDrawnOnlyOnAGeosetUpToTwentyUnitsHigh) {
    Geoset geoset;
    // Height is z and the limit is inclusive, so 20 passes; one further vertex at 20.01 then rules
    // out the whole geoset.
    geoset.positions = {{0, 0, -5}, {0, 0, 20.0f}};
    EXPECT_TRUE(is_near_ground(geoset));
    geoset.positions.push_back({0, 0, 20.01f});
    EXPECT_FALSE(is_near_ground(geoset));
    // NaN fails every ordered comparison, so each vertex has to be tested as at most 20; a search
    // for a vertex above 20 would let this geoset through.
    geoset.positions = {{0, 0, std::numeric_limits<float>::quiet_NaN()}};
    EXPECT_FALSE(is_near_ground(geoset));
    // Without vertices nothing is above the limit, so the answer is true.
    EXPECT_TRUE(is_near_ground(Geoset{}));
}

TEST(EmitterMaterial, IsUnlitTwoSidedAndDoubledWhenAdditive) {
    struct EmitterCase {
        EmitterFilterMode filter;
        AlphaModeKind alpha;
        glm::vec4 color;
    };
    // AlphaKey and Additive both end as additive blending, with a base colour of 2 in red, green
    // and blue and alpha left at 1. The other three modes stay white.
    const EmitterCase cases[] = {
        {EmitterFilterMode::Blend, AlphaModeKind::Blend, glm::vec4(1)},
        {EmitterFilterMode::Additive, AlphaModeKind::Add, glm::vec4(2, 2, 2, 1)},
        {EmitterFilterMode::Modulate, AlphaModeKind::Multiply, glm::vec4(1)},
        {EmitterFilterMode::Modulate2x, AlphaModeKind::Multiply, glm::vec4(1)},
        {EmitterFilterMode::AlphaKey, AlphaModeKind::Add, glm::vec4(2, 2, 2, 1)},
    };
    for (const EmitterCase& c : cases) {
        // The emitter's material is made from a texture and a blend code alone; no layer index or
        // texture scale goes in, which is why the depth bias stays 0 and the texture transform the
        // identity.
        const render::StandardMaterial m =
            emitter_material(render::Handle<render::Image>{3, 1}, particle_blend_code(c.filter));
        EXPECT_EQ(m.alpha_mode.kind, c.alpha) << int(c.filter);
        EXPECT_EQ(m.base_color, c.color) << int(c.filter);
        EXPECT_TRUE(m.unlit);
        EXPECT_FALSE(m.fog_enabled);
        EXPECT_TRUE(m.double_sided);
        EXPECT_EQ(m.cull_mode, CullMode::None);
        EXPECT_EQ(m.depth_bias, 0.0f);
        EXPECT_EQ(m.uv_transform, glm::mat3(1.0f));
    }
    // Ribbons use the FilterMode of layers but map it differently: None and Transparent give
    // opaque and alpha-to-coverage on a layer, and both blend on a ribbon.
    EXPECT_EQ(ribbon_blend_code(FilterMode::None), blend_code::blend);
    EXPECT_EQ(ribbon_blend_code(FilterMode::Transparent), blend_code::blend);
    EXPECT_EQ(ribbon_blend_code(FilterMode::AddAlpha), blend_code::additive);
    EXPECT_EQ(ribbon_blend_code(FilterMode::Modulate2x), blend_code::multiply);
}

/// The skinned fixture in the model app, for lookups and shared materials.
class Materials : public ::testing::Test {
protected:
    // Each test gets a new fixture object and so its own app and cache; a material shared in one
    // test cannot be found by another.
    LayerWorld world;
    // The default team colour; the tests rely only on its being different from `blue`.
    const glm::vec4 red = TeamColor{}.color;
    const glm::vec4 blue = render::srgb_color(0.1f, 0.2f, 1.0f);
};

TEST_F(Materials, LookupResolvesReplaceablesPathsAndFallsBackToWhite) {
    // The model has to be extended before it is moved into the world. Its own textures are 0 to 2,
    // so the four added here become 3 to 6. The local `world` below hides the fixture's member,
    // whose model lacks them.
    ModelAsset model = art::skinned_model();
    model.textures.push_back(Texture{texture_source::Replaceable{3}, false, false});
    model.textures.push_back(Texture{texture_source::Other{"odd"}, false, false});
    model.textures.push_back(Texture{texture_source::Path{"Fixtures/Skinned.png"}, false, false});
    model.textures.push_back(
        Texture{texture_source::Path{std::string(art::skinned_model_path)}, false, false});
    LayerWorld world(std::move(model));
    const TextureContext context = world.context(red);
    const ModelAsset& m = world.model();
    const std::string missing_case =
        m.name + ": texture Fixtures/Skinned.png is not in the manifest";
    const std::string not_texture =
        m.name + ": texture " + std::string(art::skinned_model_path) + " is not in the manifest";

    // The capture starts after the world is set up, so what setup logs does not enter the counts
    // below.
    ecs::LogCapture log;
    const LookedUpTexture file = lookup_texture(context, texture_at(m, 0));
    EXPECT_EQ(file.kind, TextureKind::OtherTexture);
    ASSERT_TRUE(file.source.has_value());
    EXPECT_NE(file.image, context.default_texture);
    const LookedUpTexture team = lookup_texture(context, texture_at(m, 1));
    EXPECT_EQ(team.image, context.team_texture);
    EXPECT_EQ(team.kind, TextureKind::TeamTexture);
    const LookedUpTexture glow = lookup_texture(context, texture_at(m, 2));
    EXPECT_EQ(glow.image, context.glow_texture);
    EXPECT_EQ(glow.kind, TextureKind::GlowTexture);
    // A replaceable with number 3, an `Other` source and an index far past the list fall back to
    // white silently; the empty log afterwards depends on it.
    for (const std::size_t white : {std::size_t{3}, std::size_t{4}, std::size_t{99}}) {
        const LookedUpTexture looked = lookup_texture(context, texture_at(m, white));
        EXPECT_EQ(looked.image, context.default_texture) << white;
        EXPECT_EQ(looked.kind, TextureKind::OtherTexture) << white;
    }
    EXPECT_EQ(log.text(), "");
    // No case folding, and a model is not a texture; warned once per lookup.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(lookup_texture(context, texture_at(m, 5)).image, context.default_texture);
        EXPECT_EQ(lookup_texture(context, texture_at(m, 6)).image, context.default_texture);
    }
    // Two rounds of two failing lookups make 2 + 2 = 4 warnings. A failure is not remembered, so
    // the second round warns again, and the total shows that nothing else warned.
    EXPECT_EQ(log.count(missing_case), 2) << log.text();
    EXPECT_EQ(log.count(not_texture), 2) << log.text();
    EXPECT_EQ(log.count(" warning "), 4) << log.text();
}

TEST_F(Materials, AMadeTextureWinsOverTheManifestAndALoadedOneHasNoSamplerOfItsOwn) {
    TextureContext context = world.context(red);
    const LookedUpTexture loaded = lookup_texture(context, texture_at(world.model(), 0));
    asset::AssetServer& server = world.world().resource<asset::AssetServer>();
    // The lookup returns a handle while the file may still be loading, so the app is updated until
    // the server reports it loaded; only then is the image read.
    ASSERT_TRUE(asset::testing::update_until(world.app.app,
                                             [&] { return server.is_loaded(*loaded.source); }));
    const render::Image* image =
        world.world().resource<asset::Assets<render::Image>>().get(*loaded.source);
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->sampler.has_value());
    EXPECT_GT(image->mip_level_count, 1u);

    const asset::Handle<render::Image> made =
        world.world().resource<asset::Assets<render::Image>>().add(render::make_white_image());
    // The made image is filed under a path the manifest also lists, so both could answer the
    // lookup and the order of precedence shows.
    context.made.by_path[std::string(art::skinned_texture_path)] = made;
    const LookedUpTexture found = lookup_texture(context, texture_at(world.model(), 0));
    EXPECT_EQ(found.source, made);
    // No app update runs after the image was added, so its render image has to be registered by
    // the time the lookup returns.
    EXPECT_EQ(found.image, *world.world().resource<render::LoadedImages>().find(made.id()));
}

TEST_F(Materials, StaticLayersShareOneMaterialPerLayerScaleAndTeamColour) {
    const TextureContext reds = world.context(red);
    const TextureContext blues = world.context(blue);
    const ModelAsset& m = world.model();
    const Geoset& column = m.geosets[0];
    render::RenderWorld& render = world.render();
    // Each call looks the texture up again and asks for a material, so equal handles from two
    // calls can only come from the shared materials in the cache entry.
    const auto material = [&](const TextureContext& context, std::size_t l, float scale) {
        const Layer& layer = m.materials[0].layers[l];
        return make_layer_material(context, layer, column, 0, l,
                                   lookup_texture(context, texture_at(m, layer.texture)), scale,
                                   render.materials, world.cache());
    };
    const LayerMaterial red_team = material(reds, 0, 1.0f);
    const LayerMaterial red_skin = material(reds, 2, 1.0f);
    ASSERT_TRUE(red_team.shared.has_value());
    EXPECT_EQ(red_team.material, *red_team.shared);
    EXPECT_EQ(red_team.alpha_mode, blend_code::opaque);
    EXPECT_EQ(red_skin.alpha_mode, blend_code::blend);

    EXPECT_EQ(material(reds, 0, 1.0f).material, red_team.material);
    // The scale 1.00005 has the same key as 1.0, so this call must find the material already made.
    EXPECT_EQ(material(reds, 2, 1.00005f).material, red_skin.material);
    // The key of layer 0 includes the team colour, so blue gets its own material; the key of layer
    // 2 has none, so both teams share one.
    const LayerMaterial blue_team = material(blues, 0, 1.0f);
    EXPECT_NE(blue_team.material, red_team.material);
    EXPECT_EQ(material(blues, 2, 1.0f).material, red_skin.material);
    const LayerMaterial doubled = material(reds, 2, 2.0f);
    EXPECT_NE(doubled.material, red_skin.material);
    EXPECT_EQ(render.materials.get(doubled.material)->uv_transform[0][0], 2.0f);

    const auto& shared = world.entry().shared_materials;
    // Seven calls have made four materials: layer 0 in red and in blue, and layer 2 at scales 1
    // and 2.
    EXPECT_EQ(shared.size(), 4u);
    // The owner's second number is the layer index. The colour is stored packed, and is absent for
    // a layer that does not depend on the team.
    EXPECT_EQ(shared.at(MaterialKey{GeosetLayerOwner{0, 0}, 1000, pack_team_color(red)}),
              red_team.material);
    EXPECT_EQ(shared.at(MaterialKey{GeosetLayerOwner{0, 2}, 1000, std::nullopt}),
              red_skin.material);
    EXPECT_EQ(shared.at(MaterialKey{GeosetLayerOwner{0, 2}, 2000, std::nullopt}), doubled.material);
    // The third layer's depth bias counts the glow layer before it, drawn or not.
    EXPECT_EQ(render.materials.get(red_team.material)->depth_bias, 0.0f);
    EXPECT_EQ(render.materials.get(red_skin.material)->depth_bias, 100.0f);
    EXPECT_EQ(render.materials.get(red_team.material)->base_color, glm::vec4(1.0f));
}

TEST_F(Materials, AnimatedLayersOwnAMaterialAndAModelWithoutAnEntryRecordsNothing) {
    ModelAsset model = art::skinned_model();
    // The alpha track makes layer 0 animated, while the geoset's constant colour below leaves
    // layer 2 static, so one model covers both cases.
    model.materials[0].layers[0].alpha.track =
        Track<float>{Interpolation::Linear, std::nullopt, {{0, 0.5f, {}}}};
    model.geosets[0].animation = GeosetAnimation{0.5f, {}, {1, 0, 0}, {}, true};
    LayerWorld animated(std::move(model));
    const TextureContext context = animated.context(red);
    const ModelAsset& m = animated.model();
    const auto material = [&](std::size_t l) {
        const Layer& layer = m.materials[0].layers[l];
        return make_layer_material(context, layer, m.geosets[0], 0, l,
                                   lookup_texture(context, texture_at(m, layer.texture)), 1.0f,
                                   animated.render().materials, animated.cache());
    };
    const LayerMaterial own = material(0);
    EXPECT_FALSE(own.shared.has_value());
    // Asking twice gives two materials, so a change to one does not show on the other.
    EXPECT_NE(material(0).material, own.material);
    // The material starts white and opaque: neither the track's 0.5 nor the geoset's red and 0.5
    // is baked in.
    EXPECT_EQ(animated.render().materials.get(own.material)->base_color, glm::vec4(1.0f));
    // A constant geoset colour goes into a static layer's shared colour.
    EXPECT_EQ(animated.render().materials.get(material(2).material)->base_color,
              render::srgb_color(1, 0, 0, 0.5f));
    // Only layer 2's material is recorded, not the two made for layer 0.
    EXPECT_EQ(animated.entry().shared_materials.size(), 1u);

    animated.cache().cached_models.clear();
    // Without an entry there is nowhere to record a material, so even a static layer gets a new
    // one each time. Asking must not create the entry either, as an indexing lookup in a map
    // would.
    EXPECT_NE(material(2).material, material(2).material);
    EXPECT_TRUE(animated.cache().cached_models.empty());
}

TEST_F(Materials, EmitterEntitiesShareTheirMaterialAndFollowOrNameTheirInstance) {
    ecs::World& w = world.world();
    // The instance root and the model space are separate entities, so a parent link to the wrong
    // one would be noticed.
    const ecs::Entity root = w.spawn();
    const ecs::Entity model_space = w.spawn();
    const TextureContext reds = world.context(red);
    const TextureContext blues = world.context(blue);
    const render::Handle<render::Mesh> effect = world.render().meshes.add(render::Mesh{});
    ecs::CommandQueue queue;
    ecs::Commands cmds(w, queue);
    const auto spawn = [&](const TextureContext& textures, std::string name, bool follows,
                           std::size_t texture, MaterialOwner owner) {
        EmitterContext context{
            textures, world.render().materials, world.cache(), cmds, effect, model_space, root};
        return spawn_emitter_entity(context, std::move(name), follows,
                                    lookup_texture(textures, texture_at(world.model(), texture)),
                                    owner, blend_code::additive);
    };
    // Texture 0 comes from a file and texture 1 is the team texture. Both emitters are then
    // spawned again in blue, to show which of them depends on the team colour.
    const ecs::Entity follows = spawn(reds, "particles Bone_Root", true, 0, ParticlesOwner{0});
    const ecs::Entity stays = spawn(reds, "ribbon Bone_Tip", false, 1, RibbonOwner{0});
    const ecs::Entity again = spawn(blues, "particles Bone_Root", true, 0, ParticlesOwner{0});
    const ecs::Entity recolored = spawn(blues, "ribbon Bone_Tip", false, 1, RibbonOwner{0});
    queue.apply(w);

    EXPECT_EQ(w.get<ecs::Name>(follows)->value, "particles Bone_Root");
    EXPECT_EQ(w.get<ecs::Parent>(follows)->entity, model_space);
    // A following emitter is tied to the instance by its parent. One that stays has no parent, so
    // EffectOf is what names its instance.
    EXPECT_FALSE(w.has<EffectOf>(follows));
    EXPECT_EQ(w.get<EffectOf>(stays)->instance, root);
    EXPECT_FALSE(w.has<ecs::Parent>(stays));
    // Following or not, both kinds use the one mesh passed in and begin hidden at the identity
    // transform.
    for (const ecs::Entity e : {follows, stays}) {
        EXPECT_EQ(w.get<render::Mesh3d>(e)->mesh, effect);
        EXPECT_EQ(w.get<transform::Visibility>(e)->mode, transform::Visibility::Mode::Hidden);
        EXPECT_EQ(*w.get<transform::Transform>(e), transform::Transform{});
        EXPECT_TRUE(w.has<render::NoFrustumCulling>(e));
        EXPECT_TRUE(w.has<render::NotShadowCaster>(e));
        EXPECT_TRUE(w.has<render::NotShadowReceiver>(e));
        EXPECT_TRUE(w.has<EffectMesh>(e));
    }
    const auto material = [&](ecs::Entity e) { return w.get<render::MeshMaterial3d>(e)->material; };
    // The file texture leaves the colour out of the key, so blue reuses red's material; the team
    // texture puts it in, so blue gets another.
    EXPECT_EQ(material(again), material(follows));
    EXPECT_NE(material(recolored), material(stays));
    EXPECT_EQ(world.render().materials.get(material(stays))->base_color, glm::vec4(2, 2, 2, 1));
    const auto& shared = world.entry().shared_materials;
    // Emitters share the map with the geoset layers. The owner's type keeps ParticlesOwner{0} and
    // RibbonOwner{0} apart although both hold 0, and 1000 is the key of scale 1.
    EXPECT_EQ(shared.at(MaterialKey{ParticlesOwner{0}, 1000, std::nullopt}), material(follows));
    EXPECT_EQ(shared.at(MaterialKey{RibbonOwner{0}, 1000, pack_team_color(blue)}),
              material(recolored));
}

}  // namespace
}  // namespace vornhall::wc3
