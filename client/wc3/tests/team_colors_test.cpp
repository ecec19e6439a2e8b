/*
 * Checks how a team colour becomes a packed number, a pair of generated images and finally the
 * texture on a model's materials. The packed number is the key throughout: it selects the image
 * pair and is part of the key of a shared material. The first tests call the packing and image
 * functions directly. The fixture tests spawn an instance, run a frame to build its parts, change
 * the colour and run another frame, after which the parts show which materials were switched,
 * edited or left alone.
 */
#include "client/wc3/model/team_colors.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/ui/color.hpp"

#include "client/wc3/tests/layer_world.hpp"

namespace vornhall::wc3 {
namespace {

using testing::LayerWorld;

// Texels are stored row by row, 4 bytes each: in a 32-wide image, column 15 of row 15 starts at
// byte (15 * 32 + 15) * 4 = 1980. The image must hold data, and nothing checks the ranges here.
glm::u8vec4 pixel_at(const render::Image& image, std::uint32_t column, std::uint32_t row) {
    const std::size_t at = (std::size_t{row} * image.width + column) * 4;
    const std::vector<std::uint8_t>& bytes = *image.data;
    return {bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
}

/// A colour given as sRGB channels, stored linear as `TeamColor` keeps it.
glm::vec4 srgb(float r, float g, float b, float a = 1.0f) { return render::srgb_color(r, g, b, a); }

TEST(TeamColorPacking, PacksSrgbBytesRedLowest) {
    struct PackCase {
        const char* name;
        glm::vec4 color;
        glm::u8vec4 bytes;
    };
    // Colours arrive in linear light and are packed as sRGB bytes, while alpha is scaled without
    // conversion: 0.5 * 255 = 127.5 rounds to 128. Values beyond 0 to 1 clamp before they become
    // bytes, so no channel can spill into its neighbour.
    const PackCase cases[] = {
        {"default red", TeamColor{}.color, {255, 3, 3, 255}},
        {"mid grey", srgb(0.5f, 0.5f, 0.5f), {128, 128, 128, 255}},
        {"white", srgb(1, 1, 1), {255, 255, 255, 255}},
        {"black, transparent", srgb(0, 0, 0, 0), {0, 0, 0, 0}},
        {"above 1 is 255", glm::vec4(1.2f, 7.0f, 1.0001f, 3.0f), {255, 255, 255, 255}},
        {"negative is 0", glm::vec4(-0.5f, -1e9f, 0.0f, -1.0f), {0, 0, 0, 0}},
        {"not a number is 0", glm::vec4(std::nanf(""), 1, 1, 1), {0, 255, 255, 255}},
        {"alpha 0.5 rounds half away from zero", srgb(1, 1, 1, 0.5f), {255, 255, 255, 128}},
        {"a linear colour converts to sRGB",
         glm::vec4(0.2141f, 0.0f, 1.0f, 1.0f),
         {128, 0, 255, 255}},
    };
    for (const PackCase& c : cases) {
        EXPECT_EQ(unpack_team_color(pack_team_color(c.color)), c.bytes) << c.name;
    }
    // This is 0xFF0303FF: alpha 255 in the top byte, then blue 3, green 3, and red 255 in the
    // lowest.
    EXPECT_EQ(pack_team_color(TeamColor{}.color), 4278387711u);
    // The same colour given in sRGB and in linear light packs alike.
    const glm::vec4 linear(ui::srgb_to_linear(0.3f), ui::srgb_to_linear(0.6f),
                           ui::srgb_to_linear(0.9f), 1.0f);
    EXPECT_EQ(pack_team_color(srgb(0.3f, 0.6f, 0.9f)), pack_team_color(linear));
}

TEST(TeamColorImages, DesaturateTheColourPixelAndFadeTheGlowFromTheCentre) {
    const std::uint32_t red = pack_team_color(TeamColor{}.color);
    const render::Image team = make_team_color_image(red);
    EXPECT_EQ(team.width, 1u);
    EXPECT_EQ(team.format, render::PixelFormat::Rgba8UnormSrgb);
    EXPECT_FALSE(team.sampler.has_value());
    // The packed red is (255, 3, 3). Desaturating pulls the channels together, lowering red to 196
    // and raising the other two to 32.
    EXPECT_EQ(pixel_at(team, 0, 0), glm::u8vec4(196, 32, 32, 255));

    const render::Image glow = make_team_glow_image(red);
    ASSERT_EQ(glow.width, 32u);
    ASSERT_EQ(glow.height, 32u);
    EXPECT_EQ(glow.mip_level_count, 1u);
    // With an even width the centre falls between texels 15 and 16, so four texels share the peak
    // alpha of 93.
    for (const auto& [column, row] : {std::pair{15u, 15u}, {16u, 15u}, {15u, 16u}, {16u, 16u}}) {
        EXPECT_EQ(pixel_at(glow, column, row), glm::u8vec4(255, 3, 3, 93));
    }
    for (const auto& [column, row] : {std::pair{0u, 0u}, {31u, 0u}, {0u, 31u}, {31u, 31u}}) {
        EXPECT_EQ(pixel_at(glow, column, row).a, 0);
    }
    int lit = 0;
    for (std::uint32_t row = 0; row < 32; ++row) {
        for (std::uint32_t column = 0; column < 32; ++column) {
            lit += pixel_at(glow, column, row).a > 0 ? 1 : 0;
            // Only alpha fades. The colour stays at full strength even where alpha is 0.
            EXPECT_EQ(pixel_at(glow, column, row).r, 255);
        }
    }
    // Out of 1024 texels, the other 332 have alpha 0, the corners among them.
    EXPECT_EQ(lit, 692);

    // Equal channels have nothing to desaturate, so grey comes through unchanged. The expected
    // bytes come from the packing itself, which keeps its rounding out of this check.
    const glm::u8vec4 grey = unpack_team_color(pack_team_color(srgb(0.3f, 0.3f, 0.3f)));
    EXPECT_EQ(pixel_at(make_team_color_image(pack_team_color(srgb(0.3f, 0.3f, 0.3f))), 0, 0),
              glm::u8vec4(grey.r, grey.g, grey.b, 255));
    EXPECT_EQ(pixel_at(make_team_color_image(pack_team_color(srgb(1, 1, 1))), 0, 0),
              glm::u8vec4(255, 255, 255, 255));
    // The colour's own alpha shows in neither image.
    const std::uint32_t half = pack_team_color(render::srgb_color(1.0f, 0.012f, 0.012f, 0.5f));
    // The packed alpha is 128 here, yet the results match those of the opaque colour: 255 for the
    // team image and 93 at the centre of the glow.
    EXPECT_EQ(pixel_at(make_team_color_image(half), 0, 0).a, 255);
    EXPECT_EQ(pixel_at(make_team_glow_image(half), 15, 15).a, 93);
}

TEST(TeamColorImages, AreMadeOncePerPackedColour) {
    TeamColorTextures generated;
    asset::Assets<render::Image> images;
    // The default red in packed form. The colour asked for below, 0xFFFF0000, has its 255 in the
    // blue byte, so it is a different key and makes a second pair.
    const TeamImages red = team_images(generated, images, 0xFF0303FFu);
    EXPECT_EQ(images.get(red.first)->usage, render::AssetUsage::RenderWorld);
    EXPECT_EQ(team_images(generated, images, 0xFF0303FFu), red);
    EXPECT_NE(team_images(generated, images, 0xFFFF0000u).first, red.first);
    EXPECT_EQ(generated.by_color.size(), 2u);
}

/// The skinned fixture's instance, and the parts the tests follow.
class TeamColorChanges : public ::testing::Test {
protected:
    // Returns a reference into the instance's own list, so a handle that is to be compared after a
    // later frame has to be copied out first.
    [[nodiscard]] const LayerPart& part(ecs::Entity instance, std::size_t i) {
        return world.world().get<ModelInstance>(instance)->parts.at(i);
    }
    // The change takes effect during the frame, not on the write, so both steps belong together.
    void recolor(ecs::Entity instance, glm::vec4 color) {
        world.world().get_mut<TeamColor>(instance)->color = color;
        world.app.frame();
    }
    // Materials refer to render images, while the cache holds asset handles, so the asset's id is
    // looked up among the loaded images. The colour must have been through a frame already: at()
    // throws for one that has no pair yet.
    [[nodiscard]] render::Handle<render::Image> team_image(glm::vec4 color) {
        ecs::World& w = world.world();
        const TeamImages pair = w.resource<TeamColorTextures>().by_color.at(pack_team_color(color));
        return *w.resource<render::LoadedImages>().find(pair.first.id());
    }
    // The same lookup for the second image of the pair, the glow.
    [[nodiscard]] render::Handle<render::Image> glow_image(glm::vec4 color) {
        ecs::World& w = world.world();
        const TeamImages pair = w.resource<TeamColorTextures>().by_color.at(pack_team_color(color));
        return *w.resource<render::LoadedImages>().find(pair.second.id());
    }

    LayerWorld world;
    const glm::vec4 red = TeamColor{}.color;
    const glm::vec4 blue = srgb(0.1f, 0.2f, 1.0f);
};

TEST_F(TeamColorChanges, MoveSharedTeamLayersToTheNewColoursMaterialAndBackWithoutNewOnes) {
    const ecs::Entity instance = world.spawn_instance(red);
    world.app.frame();
    // Drawn: column team (0), column skin (1), ground glow (2), ground additive skin (3).
    ASSERT_EQ(world.world().get<ModelInstance>(instance)->parts.size(), 4u);
    // Copied by value, since the parts are rewritten when the colour changes.
    const render::Handle<render::StandardMaterial> red_team = part(instance, 0).material;
    const render::Handle<render::StandardMaterial> skin = part(instance, 1).material;
    const render::Handle<render::StandardMaterial> red_glow = part(instance, 2).material;
    EXPECT_EQ(world.texture_of(red_team), team_image(red));

    recolor(instance, blue);
    const LayerPart& team = part(instance, 0);
    EXPECT_NE(team.material, red_team);
    // The part's shared handle must move along with the material in use, and the entity that is
    // drawn must show the same one.
    EXPECT_EQ(team.shared, team.material);
    EXPECT_EQ(world.shown(team.entity), team.material);
    EXPECT_EQ(world.texture_of(team.material), team_image(blue));
    EXPECT_EQ(world.texture_of(part(instance, 2).material), glow_image(blue));
    // The copy keeps everything but the texture.
    const render::StandardMaterial* before = world.render().materials.get(red_team);
    const render::StandardMaterial* after = world.render().materials.get(team.material);
    EXPECT_EQ(after->alpha_mode, before->alpha_mode);
    EXPECT_EQ(after->base_color, before->base_color);
    EXPECT_EQ(after->depth_bias, before->depth_bias);
    // Other textures keep their shared material, and the red ones stay cached and untouched.
    EXPECT_EQ(part(instance, 1).material, skin);
    EXPECT_EQ(world.texture_of(red_team), team_image(red));
    // The packed colour is part of the key, so red and blue versions of one layer are kept next to
    // each other.
    const MaterialKey blue_key{GeosetLayerOwner{0, 0}, 1000, pack_team_color(blue)};
    EXPECT_EQ(world.entry().shared_materials.at(blue_key), team.material);

    // Both sizes are taken after blue was made. Going back to red has to find its images and
    // materials in the caches and add to neither.
    const std::size_t images = world.world().resource<TeamColorTextures>().by_color.size();
    const std::size_t materials = world.render().materials.capacity();
    recolor(instance, red);
    EXPECT_EQ(part(instance, 0).material, red_team);
    EXPECT_EQ(part(instance, 2).material, red_glow);
    EXPECT_EQ(world.shown(part(instance, 0).entity), red_team);
    EXPECT_EQ(world.world().resource<TeamColorTextures>().by_color.size(), images);
    EXPECT_EQ(world.render().materials.capacity(), materials);
}

TEST_F(TeamColorChanges, AColourLeftAloneOrSetAgainChangesNothing) {
    const ecs::Entity instance = world.spawn_instance(red);
    world.app.frame();
    // A copy, so that the comparison after the next frames is against the old state.
    const std::vector<LayerPart> parts = world.world().get<ModelInstance>(instance)->parts;
    const std::size_t materials = world.render().materials.capacity();
    std::vector<std::uint64_t> revisions;
    for (const LayerPart& part : parts) {
        // The revision tells whether a material was written to, which equal handles alone would
        // not reveal.
        revisions.push_back(world.render().materials.revision(part.material));
    }

    // Frames without a change of colour don't touch the stores (the instance itself is
    // marked by the camera view and the posing every frame).
    const ecs::FrameWrites idle = ecs::count_frame_writes(world.app.app, 5);
    for (const std::string_view type :
         {"RenderWorld", "TeamColorTextures", "LoadedImages", "MeshMaterial3d"}) {
        EXPECT_EQ(idle.by_type.count(type), 0u) << type << " in " << idle.describe();
    }
    // The same colour set again is taken up and makes nothing new.
    recolor(instance, red);
    // Writing the component counts as a change even when the value is the same, so this goes
    // through the recolouring path and must end at the same cached materials.
    EXPECT_EQ(world.world().get<ModelInstance>(instance)->parts, parts);
    EXPECT_EQ(world.render().materials.capacity(), materials);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(world.render().materials.revision(parts[i].material), revisions[i]) << i;
    }
}

TEST_F(TeamColorChanges, AnInstanceWithOnlyOtherTexturesGetsAPairOfImagesAndNothingElse) {
    ModelAsset plain = art::skinned_model();
    // Each list is cut down to one layer. The braces copy that layer before the assignment
    // discards the old list, so reading from the list being replaced is sound.
    plain.materials[0].layers = {plain.materials[0].layers[2]};
    plain.materials[1].layers = {plain.materials[1].layers[1]};
    // The fixture's helpers act on its own world, so for this one the steps are written out.
    LayerWorld other(std::move(plain));
    const ecs::Entity instance = other.spawn_instance(red);
    other.app.frame();
    const std::vector<LayerPart> parts = other.world().get<ModelInstance>(instance)->parts;
    const std::size_t materials = other.render().materials.capacity();
    const std::uint64_t revision = other.render().materials.revision(parts[0].material);

    other.world().get_mut<TeamColor>(instance)->color = blue;
    other.app.frame();
    // The image pair is made for the instance's colour even though none of its layers uses it.
    EXPECT_TRUE(
        other.world().resource<TeamColorTextures>().by_color.contains(pack_team_color(blue)));
    EXPECT_EQ(other.world().get<ModelInstance>(instance)->parts, parts);
    EXPECT_EQ(other.render().materials.capacity(), materials);
    EXPECT_EQ(other.render().materials.revision(parts[0].material), revision);
}

TEST_F(TeamColorChanges, OwnMaterialsChangeTheirImageInPlaceAndFlipsKeepTheBuildColours) {
    ModelAsset animated = art::skinned_model();
    Layer& team = animated.materials[0].layers[0];
    // Two texture keys animate the team layer. Its part then has a material of its own instead of
    // a shared one, and two flips, as the assertions below require before the colour is changed.
    team.texture_track =
        Track<std::uint32_t>{Interpolation::None, std::nullopt, {{0, 1, {}}, {500, 0, {}}}};
    LayerWorld own(std::move(animated));
    const ecs::Entity instance = own.spawn_instance(red);
    own.app.frame();
    // Kept as a copy, because the recolouring frame may alter the part it came from.
    const LayerPart built = own.world().get<ModelInstance>(instance)->parts.at(0);
    ASSERT_FALSE(built.shared.has_value());
    ASSERT_EQ(built.flips.size(), 2u);

    own.world().get_mut<TeamColor>(instance)->color = blue;
    own.app.frame();
    const LayerPart& now = own.world().get<ModelInstance>(instance)->parts.at(0);
    // The handle stays the same and the image inside the material changes. A shared team layer
    // does the opposite: it switches handles and leaves the old material alone.
    EXPECT_EQ(now.material, built.material);
    EXPECT_EQ(own.shown(now.entity), built.material);
    const TeamImages pair =
        own.world().resource<TeamColorTextures>().by_color.at(pack_team_color(blue));
    EXPECT_EQ(own.texture_of(now.material),
              *own.world().resource<render::LoadedImages>().find(pair.first.id()));
    // The flips keep the entries they were built with, even though the material now shows the blue
    // image.
    EXPECT_EQ(now.flips, built.flips);
}

TEST_F(TeamColorChanges, AParkedOwnMaterialFollowsTheColourToo) {
    const ecs::Entity instance = world.spawn_instance(red);
    world.app.frame();
    // Copied to a local first, since adding to the store may move the material that the pointer
    // refers to.
    render::StandardMaterial copy = *world.render().materials.get(part(instance, 0).material);
    const render::Handle<render::StandardMaterial> parked =
        world.render().materials.add(std::move(copy));
    // Puts the copy in the part's override while the part goes on using its shared material, so
    // the parked one is reached only through this field.
    world.world().get_mut<ModelInstance>(instance)->parts[0].override = parked;
    recolor(instance, blue);
    // The copy started with the red image, so finding blue here means that the recolouring also
    // updates the override.
    EXPECT_EQ(world.texture_of(parked), team_image(blue));
}

}  // namespace
}  // namespace vornhall::wc3
