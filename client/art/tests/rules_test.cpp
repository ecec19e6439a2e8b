#include "client/art/rules.hpp"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "client/art/references.hpp"

namespace vornhall::art {
namespace {

/// A short description of a placeholder: "figure beast", "prop torch", "texture 4", "sound hum".
std::string describe(const std::optional<Placeholder>& placeholder) {
    if (!placeholder) {
        return "none";
    }
    if (const auto* f = std::get_if<FigurePlaceholder>(&*placeholder)) {
        return "figure " + std::string(f->variant.name);
    }
    if (const auto* p = std::get_if<PropPlaceholder>(&*placeholder)) {
        return "prop " + std::string(prop_word(p->kind));
    }
    if (const auto* t = std::get_if<TexturePlaceholder>(&*placeholder)) {
        return "texture " + std::to_string(static_cast<int>(t->recipe.kind));
    }
    return "sound " + std::string(sound_name(std::get<SoundPlaceholder>(*placeholder).kind));
}

std::string texture(TextureKind kind) {
    return "texture " + std::to_string(static_cast<int>(kind));
}

TEST(PathRules, PlaceEachPathByTheFirstRuleThatFits) {
    const std::pair<std::string_view, std::string> cases[] = {
        {"war3.w3mod/units/creeps/timberwolf/timberwolf.mdx", "figure beast"},
        {"war3.w3mod/units/creeps/spidercrabcreep/spidercrabcreep.mdx", "figure crawler"},
        {"war3.w3mod/units/critters/sheep/sheep.mdx", "figure critter"},
        {"war3.w3mod/units/orc/healingward/healingward.mdx", "figure totem"},
        {"war3.w3mod/units/demon/infernal/infernal.mdx", "figure brute"},
        {"war3.w3mod/units/demon/felhound/felhound.mdx", "figure demon"},
        {"war3.w3mod/units/undead/ghoul/ghoul.mdx", "figure undead"},
        {"placeholder/units/merchant.mdx", "figure merchant"},
        {"war3.w3mod/doodads/ashenvale/water/fish/fish.mdx", "figure fish"},
        {"war3.w3mod/doodads/ruins/props/ruins_shells/ruins_shells0.mdx", "prop rock"},
        {"war3.w3mod/doodads/cinematic/townburningfireemitter/townburningfireemitter.mdx",
         "prop flame"},
        {"war3.w3mod/doodads/outland/props/torch/TORCH0.mdx", "prop torch"},
        {"war3.w3mod/doodads/dungeon/props/brazier/brazier1.mdx", "prop brazier"},
        {"war3.w3mod/_custom.w3mod/kyr/buildings/east_nam_wall_02.kyrm", "prop wall"},
        {"war3.w3mod/doodads/lordaeronsummer/props/gate/gate.mdx", "prop gate"},
        {"war3.w3mod/doodads/outland/props/logbridge/logbridge0.mdx", "prop bridge"},
        {"war3.w3mod/doodads/ashenvale/props/fallenlog/fallenlog0.mdx", "prop tree"},
        {"war3.w3mod/abilities/spells/human/stormbolt/stormboltmissile.mdx", "prop effect"},
        {"war3.w3mod/doodads/lordaeronsummer/props/widget/widget.mdx", "none"},
        {"war3.w3mod/_custom.w3mod/taurendruidcat.mdx", "figure beast"},
        {"war3.w3mod/doodads/cinematic/shimmeringportal/shimmeringportal.mdx", "prop effect"},
        {"war3.w3mod/doodads/lordaeronsummer/props/signpost/signpost0.mdx", "prop pillar"},
        {"war3.w3mod/ui/glues/mainmenu/mainmenu3d/mainmenu3d.mdx", "prop menuscene"},
        {"war3.w3mod/terrainart/lordaeronsummer/lords_dirt.dds", texture(TextureKind::TileAtlas)},
        {"war3.w3mod/terrainart/lordaeronsummer/lords_cliff0.dds", texture(TextureKind::Cliff)},
        {"placeholder/terrainart/cobble_small.dds", texture(TextureKind::SmallAtlas)},
        {"war3.w3mod/environment/sky/lordaeronsummersky/lordaeronsummersky.blp",
         texture(TextureKind::Sky)},
        {"war3.w3mod/replaceabletextures/water/water07.dds", texture(TextureKind::Water)},
        {"war3.w3mod/replaceabletextures/splats/splat01mature.blp", texture(TextureKind::Decal)},
        {"war3.w3mod/replaceabletextures/commandbuttons/btnstormbolt.blp",
         texture(TextureKind::Icon)},
        {"lightmaps/the-crater/ground", texture(TextureKind::Lightmap)},
        {"war3.w3mod/textures/brickwall.blp", texture(TextureKind::Brick)},
        {"war3.w3mod/sound/interface/mousebutton.wav", "sound click"},
        {"war3.w3mod/sound/ambient/rain/rainloop.wav", "sound hum"},
        {"war3.w3mod/sound/music/theme.mp3", "sound music"},
        {"music/theme.mp3", "none"},
        {"notes.txt", "none"},
        {"war3.w3mod/abilities/spells/orc/earthquake/earthquakeloop1.ogg", "sound hum"},
        {"war3.w3mod/units/orc/hellscream/hellscreamdeath1.ogg", "sound thump"},
        {"war3.w3mod/doodads/cinematic/fire/fire.wav", "none"},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(describe(place(path)), expected) << path;
    }
}

TEST(PathRules, AnyOtherSoundWordAlwaysSoundsTheSame) {
    const auto first = place("war3.w3mod/sound/units/peasant/yessir.wav");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(describe(first), describe(place("war3.w3mod/sound/units/peasant/yessir.wav")));
}

TEST(PathRules, FigureSkinsTakeTheirVariantsColours) {
    const auto skin = place(figure_skin_path("mage"));
    ASSERT_TRUE(skin.has_value());
    const TextureRecipe& recipe = std::get<TexturePlaceholder>(*skin).recipe;
    EXPECT_EQ(recipe.kind, TextureKind::FigureSkin);
    EXPECT_EQ(recipe.tint, find_figure_variant("mage")->colors.body);
    EXPECT_FALSE(place(figure_skin_path("nobody")).has_value());
}

TEST(PathRules, IconsShowWhatTheirWordsName) {
    const std::pair<std::string_view, IconGlyph> cases[] = {
        {"war3.w3mod/replaceabletextures/commandbuttons/btnspellbookbls.dds", IconGlyph::Book},
        {"war3.w3mod/replaceabletextures/commandbuttons/btnpeasant.dds", IconGlyph::Head},
        {"war3.w3mod/replaceabletextures/commandbuttons/btnscroll.dds", IconGlyph::Scroll},
        {"war3.w3mod/replaceabletextures/commandbuttons/btnchestofgold.dds", IconGlyph::Chest},
        {"war3.w3mod/replaceabletextures/commandbuttons/btnengineeringupgrade.dds",
         IconGlyph::Gear},
        {"war3.w3mod/replaceabletextures/commandbuttons/btnstormbolt.blp", IconGlyph::Emblem},
        {"wow/interface/icons/inv_misc_fish_05.blp", IconGlyph::Emblem},
    };
    std::vector<std::vector<std::uint8_t>> drawn;
    for (const auto& [path, glyph] : cases) {
        const auto placed = place(path);
        ASSERT_TRUE(placed.has_value()) << path;
        const TextureRecipe& recipe = std::get<TexturePlaceholder>(*placed).recipe;
        EXPECT_EQ(recipe.kind, TextureKind::Icon) << path;
        EXPECT_EQ(recipe.glyph, glyph) << path;
        drawn.push_back(*draw_texture(recipe).data);
    }
    // Each glyph draws a picture of its own.
    for (std::size_t a = 0; a < drawn.size(); ++a) {
        for (std::size_t b = a + 1; b < drawn.size(); ++b) {
            EXPECT_NE(drawn[a], drawn[b]) << cases[a].first << " and " << cases[b].first;
        }
    }
}

TEST(References, ScanQuotedAssetPathsOncePastEscapesAndComments) {
    const ReferenceText text{"sample",
                             R"(// "commented/out.mdx" is not named
        (name: "Ashamane\'s Fall", model: "units/a.mdx", icon: "icons/b.BLP",
         again: "units/a.mdx", sound: "sound/c.ogg", quote: "say \"hi\".wav", other: "d.txt"))"};
    const std::vector<AssetReference> found = scan_references(text);
    const std::vector<AssetReference> expected{
        {"units/a.mdx", AssetKind::Model, "sample"},
        {"icons/b.BLP", AssetKind::Texture, "sample"},
        {"sound/c.ogg", AssetKind::Sound, "sample"},
        {"say \"hi\".wav", AssetKind::Sound, "sample"},
    };
    EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace vornhall::art
