/*
 * Checks how a layer's filter, alpha, colour, texture track and the state of its instance become
 * the values it is drawn with. The first tests call layer_values and layer_uv_transform directly
 * on tiny models, with a part and a look put together by hand, so no world is involved. The
 * LayerMaterials tests go through a whole world instead: they spawn a paused instance, change a
 * component such as Tint, Cloak or the animation time, run a frame and read the parts and
 * materials. A change shows up there after the next frame, so each check follows a call to
 * frame().
 */
#include "client/wc3/animation/layer_colors.hpp"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "client/art/fixtures.hpp"
#include "client/wc3/tests/layer_world.hpp"

namespace vornhall::wc3 {
namespace {

using ecs::Entity;

/// One geoset (with its animation as given) showing one material of one layer.
ModelAsset one_layer(Layer layer, std::optional<GeosetAnimation> animation = std::nullopt) {
    ModelAsset model;
    model.name = "layer.mdx";
    // Texture 0 is a file and texture 1 a replaceable one. The skin blend test matches the path
    // "skin.png", and the texture track test tells the two indices apart.
    model.textures = {Texture{texture_source::Path{"skin.png"}},
                      Texture{texture_source::Replaceable{2}}};
    model.materials.push_back(Material{0, 0, {std::move(layer)}});
    // The geoset gets no vertices, because the values under test come from its animation and the
    // layer. Such a model is not meant to be built into a mesh.
    Geoset geoset;
    geoset.animation = std::move(animation);
    model.geosets.push_back(std::move(geoset));
    Sequence stand;
    stand.name = "Stand";
    stand.end = 1000;
    stand.looping = true;
    model.sequences.push_back(stand);
    return model;
}

// Fills in by hand the fields of a part that these tests need. The kind is a parameter and is not
// worked out from the texture, so one model can be tested both as a team glow and as an ordinary
// texture.
LayerPart part_of(const ModelAsset& model, TextureKind kind = TextureKind::OtherTexture) {
    LayerPart part;
    part.alpha_mode = layer_blend_code(model.materials[0].layers[0].filter_mode);
    part.texture = model.materials[0].layers[0].texture;
    part.texture_kind = kind;
    return part;
}

LayerLook look_at(const ModelAsset& model, std::uint32_t time) {
    LayerLook look;
    // The range 0 to 1000 repeats that of the "Stand" sequence in one_layer; the two have to stay
    // equal, since keys outside the range are treated as absent.
    look.main = SampleTime{model.global_sequences, 0, time, 0, 1000};
    return look;
}

Layer with_filter(FilterMode mode, float alpha = 1.0f) {
    Layer layer;
    layer.filter_mode = mode;
    layer.alpha.value = alpha;
    return layer;
}

GeosetAnimation geoset_alpha(float alpha) {
    GeosetAnimation animation;
    animation.alpha = alpha;
    return animation;
}

TEST(LayerValues, OpacityBlendsSolidLayersAndKeepsAdditiveOnes) {
    struct Case {
        std::string_view what;
        FilterMode mode;
        float opacity;
        std::uint32_t blend;
        glm::vec4 color;
    };
    // An opaque layer stays opaque at 0.9995 and is blended at 0.9989, so the switch lies between
    // the two. The opacity goes into the colour's alpha in each row, even where the layer stays
    // opaque. Additive layers keep their mode and show the doubled colour 2, 2, 2.
    const Case cases[] = {
        {"opaque at half", FilterMode::None, 0.5f, blend_code::blend, {1, 1, 1, 0.5f}},
        {"cut-out at half", FilterMode::Transparent, 0.5f, blend_code::blend, {1, 1, 1, 0.5f}},
        {"additive at half", FilterMode::Additive, 0.5f, blend_code::additive, {2, 2, 2, 0.5f}},
        {"opaque just under 1", FilterMode::None, 0.9995f, blend_code::opaque,
         {1, 1, 1, 0.9995f}},
        {"opaque at the threshold", FilterMode::None, 0.9989f, blend_code::blend,
         {1, 1, 1, 0.9989f}},
        {"blended stays blended", FilterMode::Blend, 1.0f, blend_code::blend, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        const ModelAsset model = one_layer(with_filter(c.mode));
        LayerLook look = look_at(model, 0);
        look.opacity = c.opacity;
        const LayerValues values = layer_values(model, part_of(model), look);
        EXPECT_TRUE(values.is_shown) << c.what;
        EXPECT_EQ(values.blend, c.blend) << c.what;
        EXPECT_EQ(values.color, c.color) << c.what;
    }
}

TEST(LayerValues, GeosetAlphaHidesAtAThousandthAndBlendsOnlyDuringAFade) {
    // The limit itself counts as hidden: 0.001 is not shown, 0.0011 is.
    const ModelAsset faded = one_layer(with_filter(FilterMode::None), geoset_alpha(0.001f));
    EXPECT_FALSE(layer_values(faded, part_of(faded), look_at(faded, 0)).is_shown);
    const ModelAsset back = one_layer(with_filter(FilterMode::None), geoset_alpha(0.0011f));
    EXPECT_TRUE(layer_values(back, part_of(back), look_at(back, 0)).is_shown);

    const ModelAsset half = one_layer(with_filter(FilterMode::None), geoset_alpha(0.5f));
    EXPECT_EQ(layer_values(half, part_of(half), look_at(half, 0)).blend, blend_code::opaque);
    LayerLook fading = look_at(half, 0);
    // The fade starts from the same time as the main sample, so the geoset alpha is 0.5 on both
    // sides. The blend mode changes because a fade is running, not because the alpha differs.
    fading.fade = BlendSource{fading.main, 0.5f};
    EXPECT_EQ(layer_values(half, part_of(half), fading).blend, blend_code::blend);

    // Comparisons such as `alpha <= 0.001` are false for NaN, so a test written that way round
    // would show the layer. The expected result is a hidden one.
    const ModelAsset broken =
        one_layer(with_filter(FilterMode::None), geoset_alpha(std::nanf("")));
    EXPECT_FALSE(layer_values(broken, part_of(broken), look_at(broken, 0)).is_shown);
}

TEST(LayerValues, AFadeMixesTheGeosetColourOfBothSequences) {
    GeosetAnimation animation = geoset_alpha(1.0f);
    animation.uses_color = true;
    Track<Vec3> color;
    color.interpolation = Interpolation::None;
    // Without interpolation the colour holds its last key: white at time 0 and blue at 600. A fade
    // weight of 0.25 is the share of the second sample, so red and green become 0.75 · 1 + 0.25 ·
    // 0 = 0.75 and blue stays 1. The mix happens before the sRGB conversion.
    color.keys = {{0, {1.0f, 1.0f, 1.0f}, {}}, {500, {0.0f, 0.0f, 1.0f}, {}}};
    animation.color_track = color;
    const ModelAsset model = one_layer(with_filter(FilterMode::None), animation);
    LayerLook look = look_at(model, 0);
    look.fade = BlendSource{SampleTime{{}, 0, 600, 0, 1000}, 0.25f};
    EXPECT_EQ(layer_values(model, part_of(model), look).color,
              render::srgb_color(0.75f, 0.75f, 1.0f, 1.0f));
}

TEST(LayerValues, TintTimesFlashColoursAndAdditiveDoublesExceptTheTeamGlow) {
    const ModelAsset plain = one_layer(with_filter(FilterMode::None));
    LayerLook look = look_at(plain, 0);
    // Tint times flash, channel by channel: (1, 0, 0) · (1, 1, 0.5) = (1, 0, 0).
    look.multiplier = glm::vec3(1.0f, 0.0f, 0.0f) * glm::vec3(1.0f, 1.0f, 0.5f);
    EXPECT_EQ(layer_values(plain, part_of(plain), look).color, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));

    const ModelAsset additive = one_layer(with_filter(FilterMode::Additive));
    EXPECT_EQ(layer_values(additive, part_of(additive), look_at(additive, 0)).color,
              glm::vec4(2.0f, 2.0f, 2.0f, 1.0f));
    // The same model and look as above; the part's kind alone turns the doubling off.
    EXPECT_EQ(layer_values(additive, part_of(additive, TextureKind::GlowTexture),
                           look_at(additive, 0))
                  .color,
              glm::vec4(1.0f, 1.0f, 1.0f, 1.0f));
}

TEST(LayerValues, ASkinBlendRaisesTheAlphaOfTheLayersDrawingItsTexture) {
    const ModelAsset model = one_layer(with_filter(FilterMode::Blend, 0.0f));
    EXPECT_FALSE(layer_values(model, part_of(model), look_at(model, 0)).is_shown);
    // The look keeps a pointer to this, so the blend has to live until the last layer_values call
    // that uses it.
    const SkinBlend blend{"skin.png", 0.7f};
    LayerLook look = look_at(model, 0);
    look.skin_blend = &blend;
    const LayerValues values = layer_values(model, part_of(model), look);
    EXPECT_TRUE(values.is_shown);
    EXPECT_FLOAT_EQ(values.color.a, 0.7f);
    // The same strength for another path leaves the layer at its own alpha of 0, and so hidden.
    const SkinBlend elsewhere{"other.png", 0.7f};
    look.skin_blend = &elsewhere;
    EXPECT_FALSE(layer_values(model, part_of(model), look).is_shown);
}

TEST(LayerValues, ATextureTrackOutsideTheSequenceShowsTheLayersOwnTexture) {
    Layer layer = with_filter(FilterMode::None);
    layer.texture = 1;
    Track<std::uint32_t> flips;
    // Both keys lie past the sequence's end at 1000 and name texture 0, so the expected 1 can come
    // from nothing but the layer's own texture.
    flips.keys = {{2000, 0, {}}, {2500, 0, {}}};
    layer.texture_track = flips;
    const ModelAsset model = one_layer(layer);
    EXPECT_EQ(layer_values(model, part_of(model), look_at(model, 500)).texture, 1u);
    // The last key at or before the time wins: at 500 that is the key at 400 (texture 0), at 900
    // the one at 800 (texture 1). Indices are not interpolated.
    flips.keys = {{0, 1, {}}, {400, 0, {}}, {800, 1, {}}};
    layer.texture_track = flips;
    const ModelAsset inside = one_layer(layer);
    EXPECT_EQ(layer_values(inside, part_of(inside), look_at(inside, 500)).texture, 0u);
    EXPECT_EQ(layer_values(inside, part_of(inside), look_at(inside, 900)).texture, 1u);
}

TEST(LayerUvTransform, ATurnOfNinetyDegreesWithScalingTwoAcross) {
    TextureAnimation animation;
    Track<Quat> rotation;
    const float half = std::sqrt(0.5f);
    rotation.keys = {{0, {0.0f, 0.0f, half, half}, {}}};
    animation.rotation = rotation;
    Track<Vec3> scaling;
    scaling.keys = {{0, {2.0f, 1.0f, 1.0f}, {}}};
    animation.scaling = scaling;
    Track<Vec3> translation;
    translation.keys = {{0, {0.25f, 0.5f, 0.0f}, {}}};
    animation.translation = translation;
    const SampleTime time{{}, 0, 0, 0, 1000};
    const glm::mat3 m = layer_uv_transform(&animation, time, 1.0f);
    // glm matrices are indexed by column. Scaling comes first, then the turn: the x axis goes (1,
    // 0) → (2, 0) → (0, 2) and the y axis (0, 1) → (−1, 0). In the other order the 2 would land on
    // the y axis. The third column is the plain translation, so the turn is about the texture's
    // origin.
    EXPECT_NEAR(m[0][0], 0.0f, 1e-6f);
    EXPECT_NEAR(m[0][1], 2.0f, 1e-6f);
    EXPECT_NEAR(m[1][0], -1.0f, 1e-6f);
    EXPECT_NEAR(m[1][1], 0.0f, 1e-6f);
    EXPECT_EQ(m[2], glm::vec3(0.25f, 0.5f, 1.0f));
    const glm::mat3 scaled = layer_uv_transform(&animation, time, 3.0f);
    // The extra scale multiplies the animated one: 2 · 3 = 6.
    EXPECT_NEAR(scaled[0][1], 6.0f, 1e-5f);
    EXPECT_EQ(scaled[2], glm::vec3(0.25f, 0.5f, 1.0f)) << "the translation is not scaled";
    // Without an animation, a scale this close to 1 gives exactly the identity, not a matrix with
    // 1.00005 in it.
    EXPECT_EQ(layer_uv_transform(nullptr, time, 1.00005f), glm::mat3(1.0f));
}

/// Instances of the skinned fixture, whose layers share their model's materials.
class LayerMaterials : public ::testing::Test {
protected:
    // The animation is paused so that running a frame does not move the pose or the animated
    // colours; a difference between two frames then comes from the component a test has changed.
    Entity spawn() {
        const Entity e = layers.spawn_instance(TeamColor{}.color);
        Wc3Animation held;
        held.paused = true;
        world().insert(e, held);
        return e;
    }
    ecs::World& world() { return layers.world(); }
    const ModelInstance& instance(Entity e) { return layers.instance(e); }
    // Follows the handle without a check, so the part's material must still be in the store.
    const render::StandardMaterial& material_of(const LayerPart& part) {
        return *layers.render().materials.get(part.material);
    }

    // GoogleTest makes a new fixture for each test, so the material store starts afresh and its
    // capacity can be compared within one test.
    testing::LayerWorld layers;
};

TEST_F(LayerMaterials, ATintMovesLayersToOwnMaterialsAndBackAndAgainWithoutGrowingTheStore) {
    const Entity other = spawn();
    const Entity e = spawn();
    layers.app.frame();
    for (const LayerPart& part : instance(e).parts) {
        ASSERT_TRUE(part.shared.has_value());
        EXPECT_EQ(part.material, *part.shared) << "a plain look shares";
    }
    // A copy, because the frames below change the parts in place and the original handles are
    // needed afterwards.
    const std::vector<LayerPart> plain = instance(e).parts;

    world().insert(e, Tint{glm::vec3(1.0f, 0.0f, 0.0f)});
    layers.app.frame();
    std::vector<render::Handle<render::StandardMaterial>> own;
    for (const LayerPart& part : instance(e).parts) {
        EXPECT_NE(part.material, *part.shared);
        EXPECT_EQ(layers.shown(part.entity), part.material);
        // A red tint multiplies green by 0, which shows that the tint reached the material.
        EXPECT_EQ(material_of(part).base_color.g, 0.0f);
        own.push_back(part.material);
    }
    for (const LayerPart& part : instance(other).parts) {
        EXPECT_EQ(part.material, *part.shared) << "the other instance keeps sharing";
    }
    // Measured after the own materials were made, so the last check covers what removing the tint
    // and tinting again add.
    const std::size_t slots = layers.render().materials.capacity();

    world().remove<Tint>(e);
    layers.app.frame();
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const LayerPart& part = instance(e).parts[i];
        EXPECT_EQ(part.material, plain[i].material);
        EXPECT_EQ(layers.shown(part.entity), part.material);
        // While the layer is back on the shared material, its own one waits in `override`. A
        // second tint takes it from there, which leaves `override` empty again.
        EXPECT_EQ(part.override, own[i]);
        EXPECT_NE(layers.render().materials.get(own[i]), nullptr) << "the own material is kept";
    }

    world().insert(e, Tint{glm::vec3(0.0f, 1.0f, 0.0f)});
    layers.app.frame();
    for (std::size_t i = 0; i < own.size(); ++i) {
        const LayerPart& part = instance(e).parts[i];
        EXPECT_EQ(part.material, own[i]) << "the kept material is reused";
        EXPECT_EQ(layers.shown(part.entity), own[i]);
        EXPECT_EQ(part.override, std::nullopt) << "taken out of override";
        EXPECT_EQ(material_of(part).base_color.r, 0.0f);
    }
    EXPECT_EQ(layers.render().materials.capacity(), slots) << "no material was added";
}

TEST_F(LayerMaterials, CloakSetsTheThicknessAndATinyChangeWritesNothing) {
    const Entity e = spawn();
    world().insert(e, Cloak{0.5f});
    layers.app.frame();
    std::vector<std::uint64_t> revisions;
    for (const LayerPart& part : instance(e).parts) {
        EXPECT_EQ(material_of(part).thickness, 0.5f);
        EXPECT_TRUE(material_of(part).moves_with_clock) << "the shimmer is redrawn as it moves";
        revisions.push_back(layers.render().materials.revision(part.material));
    }
    // Near 0.5 neighbouring floats are about 6e-8 apart, so the sum rounds to the next float above
    // 0.5. The value really differs, yet by too little to be written.
    world().get_mut<Cloak>(e)->value = 0.5f + 5e-8f;
    layers.app.frame();
    for (std::size_t i = 0; i < revisions.size(); ++i) {
        const LayerPart& part = instance(e).parts[i];
        // An equal revision means that the material was not written, which comparing the thickness
        // alone could not show.
        EXPECT_EQ(layers.render().materials.revision(part.material), revisions[i]) << i;
    }
    world().get_mut<Cloak>(e)->value = 0.75f;
    layers.app.frame();
    for (const LayerPart& part : instance(e).parts) {
        EXPECT_EQ(material_of(part).thickness, 0.75f);
    }
    world().get_mut<Cloak>(e)->value = 0.0f;
    layers.app.frame();
    for (const LayerPart& part : instance(e).parts) {
        EXPECT_FALSE(material_of(part).moves_with_clock) << "an uncloaked model stands still";
    }
}

TEST_F(LayerMaterials, AnimatedLayersFlipTheirTextureAndHideWhenFadedOut) {
    // Uses a world of its own, since the fixture's `layers` holds the skinned model and not the
    // animated one.
    testing::LayerWorld animated(art::animated_model());
    const Entity e = animated.spawn_instance(TeamColor{}.color);
    Wc3Animation held;
    held.paused = true;
    held.time = 500.0f;
    animated.world().insert(e, held);
    animated.app.frame();
    const ModelInstance& posed = animated.instance(e);
    // Material 0's skin layer flips to texture 3 at 500 ms; material 1's skin layer has
    // faded to nothing there.
    const LayerPart* flipped = nullptr;
    const LayerPart* faded = nullptr;
    for (const LayerPart& part : posed.parts) {
        // Found by material and layer number, not by position, because a dropped layer shifts the
        // positions in parts.
        if (part.material_index == 0 && part.layer == 2) {
            flipped = &part;
        }
        if (part.material_index == 1 && part.layer == 1) {
            faded = &part;
        }
    }
    ASSERT_NE(flipped, nullptr);
    ASSERT_NE(faded, nullptr);
    EXPECT_EQ(flipped->texture, 3u);
    // The flips are in ascending order of index, here 0 and 3, so flips[1] is the image of texture
    // 3 that the material has to show at 500.
    ASSERT_EQ(flipped->flips.size(), 2u);
    EXPECT_EQ(animated.texture_of(flipped->material), flipped->flips[1].second);
    EXPECT_EQ(animated.world().get<transform::Visibility>(faded->entity)->mode,
              transform::Visibility::Mode::Hidden);

    // Time goes backwards here: a hidden layer has to come back and a flipped texture has to
    // return, so neither change may be one-way.
    animated.world().get_mut<Wc3Animation>(e)->time = 0.0f;
    animated.app.frame();
    EXPECT_EQ(animated.instance(e).parts.front().texture, 1u);
    for (const LayerPart& part : animated.instance(e).parts) {
        if (part.material_index == 1 && part.layer == 1) {
            // Inherited, not forced visible, so hiding the whole instance would still hide this
            // layer.
            EXPECT_EQ(animated.world().get<transform::Visibility>(part.entity)->mode,
                      transform::Visibility::Mode::Inherited);
        }
        if (part.material_index == 0 && part.layer == 2) {
            EXPECT_EQ(part.texture, 0u);
            EXPECT_EQ(animated.texture_of(part.material), part.flips[0].second);
        }
    }
}

}  // namespace
}  // namespace vornhall::wc3
