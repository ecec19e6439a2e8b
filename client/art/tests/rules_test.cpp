/*
 * Checks how an asset path alone decides which placeholder stands in for it, and how such paths
 * are found in text. Tables pair paths with the expected figure, prop, texture or sound, and
 * `describe` turns the chosen placeholder into a few words so that one table can cover all four.
 * Other tests take the texture recipe out of the placeholder and draw it, to check the glyph, the
 * tint or single pixels. The last test feeds the reference scanner a small text of quoted strings.
 */
#include "client/art/rules.hpp"

#include <array>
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
    // No placeholder is a proper answer: it means that no rule fits the path.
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
    // The sound is what remains after the three checks above. A new kind of placeholder needs a
    // branch of its own before this line, or `std::get` throws.
    return "sound " + std::string(sound_name(std::get<SoundPlaceholder>(*placeholder).kind));
}

// Builds the same words as `describe` does for a texture, from the enumerator's number, so the
// tables keep working when the kinds are renumbered.
std::string texture(TextureKind kind) {
    return "texture " + std::to_string(static_cast<int>(kind));
}

TEST(PathRules, PlaceEachPathByTheFirstRuleThatFits) {
    // Several rows settle which rule wins when more than one word could match. "logbridge" is a
    // bridge while "fallenlog" is a tree, and "druidoftheclaw" is a beast although it lies in a
    // night elf folder. "TORCH0" shows that case does not matter. Rows with "none" matter as much:
    // "music/theme.mp3" gets nothing, though the same file name under "sound/music" does.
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
        {"war3.w3mod/units/nightelf/druidoftheclaw/druidoftheclaw.mdx", "figure beast"},
        {"war3.w3mod/units/creeps/owlbear/owlbear.mdx", "figure beast"},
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
    // The test does not say which sound this path gets, just that asking twice gives the same one.
    const auto first = place("war3.w3mod/sound/units/peasant/yessir.wav");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(describe(first), describe(place("war3.w3mod/sound/units/peasant/yessir.wav")));
}

TEST(PathRules, FigureSkinsTakeTheirVariantsColours) {
    const auto skin = place(figure_skin_path("mage"));
    ASSERT_TRUE(skin.has_value());
    // `std::get` throws if the path was placed as anything but a texture, which also fails the
    // test.
    const TextureRecipe& recipe = std::get<TexturePlaceholder>(*skin).recipe;
    EXPECT_EQ(recipe.kind, TextureKind::FigureSkin);
    EXPECT_EQ(recipe.tint, find_figure_variant("mage")->colors.body);
    // A skin path for a name that is no figure variant must get no placeholder at all, not a skin
    // in some default colour.
    EXPECT_FALSE(place(figure_skin_path("nobody")).has_value());
}

TEST(PathRules, IconsShowWhatTheirWordsName) {
    // The words sit inside longer names, as "book" does in "btnspellbookbls" and "chest" in
    // "btnchestofgold". Names without a matching word, such as the storm bolt and the fish, get
    // the emblem.
    const std::pair<std::string_view, IconGlyph> cases[] = {
        {"war3.w3mod/replaceabletextures/commandbuttons/btnspellbookbls.dds", IconGlyph::Book},
        {"war3.w3mod/replaceabletextures/commandbuttons/btnpeasant.dds", IconGlyph::Head},
        {"war3.w3mod/replaceabletextures/commandbuttons/btnscroll.dds", IconGlyph::Scroll},
        {"war3.w3mod/replaceabletextures/commandbuttons/btnchestofgold.dds", IconGlyph::Chest},
        {"war3.w3mod/replaceabletextures/commandbuttons/btnengineeringupgrade.dds",
         IconGlyph::Gear},
        {"war3.w3mod/replaceabletextures/commandbuttons/btnstormbolt.blp", IconGlyph::Emblem},
        {"wow/interface/icons/inv_misc_fish_05.blp", IconGlyph::Emblem},
        // The raid markers the callouts wear go by their file's number.
        {"wow/file/137004.blp", IconGlyph::Triangle},
        {"wow/file/137007.blp", IconGlyph::Cross},
        {"wow/file/137008.blp", IconGlyph::Skull},
    };
    std::vector<std::vector<std::uint8_t>> drawn;
    for (const auto& [path, glyph] : cases) {
        const auto placed = place(path);
        ASSERT_TRUE(placed.has_value()) << path;
        const TextureRecipe& recipe = std::get<TexturePlaceholder>(*placed).recipe;
        EXPECT_EQ(recipe.kind, TextureKind::Icon) << path;
        EXPECT_EQ(recipe.glyph, glyph) << path;
        // The pixels are copied out, because the drawn image is a temporary that ends with this
        // statement.
        drawn.push_back(*draw_texture(recipe).data);
    }
    // Each glyph draws a picture of its own.
    for (std::size_t a = 0; a < drawn.size(); ++a) {
        // Every pair is compared, including the two emblem rows. Those share a glyph, so their
        // recipes must differ in something else for the pictures to differ.
        for (std::size_t b = a + 1; b < drawn.size(); ++b) {
            EXPECT_NE(drawn[a], drawn[b]) << cases[a].first << " and " << cases[b].first;
        }
    }
}

TEST(PathRules, InterfaceArtIsDrawnToBeCutTheWayTheInterfaceCutsIt) {
    // The end of the name decides more than the folder does: within one folder, borders become
    // frames, backgrounds panels, the check a tick and the highlight a lit rim.
    const std::pair<std::string_view, TextureKind> cases[] = {
        {"war3.w3mod/ui/widgets/escmenu/human/human-options-menu-border.dds", TextureKind::Frame},
        {"war3.w3mod/ui/widgets/tooltips/human/human-tooltip-border.dds", TextureKind::Frame},
        {"war3.w3mod/ui/widgets/escmenu/human/slider-border.dds", TextureKind::Frame},
        {"war3.w3mod/ui/widgets/escmenu/human/human-options-menu-background.dds",
         TextureKind::Panel},
        {"war3.w3mod/ui/widgets/escmenu/human/checkbox-background.dds", TextureKind::Panel},
        {"war3.w3mod/ui/widgets/escmenu/human/checkbox-check.dds", TextureKind::Tick},
        {"war3.w3mod/ui/widgets/escmenu/human/human-options-button-highlight.dds",
         TextureKind::LitRim},
        {"war3.w3mod/ui/widgets/escmenu/orc/orc-slider-knob.dds", TextureKind::Glow},
        {"wow/interface/questframe/questbg.blp", TextureKind::Parchment},
        {"wow/interface/dialogframe/ui-dialogbox-header.blp", TextureKind::Plate},
        {"wow/interface/buttons/ui-panel-minimizebutton-up.blp", TextureKind::PanelButton},
        {"wow/interface/playerframe/ui-playerframe-deathknight-blood.blp", TextureKind::Swatch},
    };
    for (const auto& [path, kind] : cases) {
        EXPECT_EQ(describe(place(path)), texture(kind)) << path;
    }
    // A panel's background is darker than a button's, so text stays readable on it.
    const auto panel =
        place("war3.w3mod/ui/widgets/escmenu/human/human-options-menu-background.dds");
    const auto button =
        place("war3.w3mod/ui/widgets/escmenu/orc/orc-options-button-background.dds");
    // Both must be present before they are dereferenced below.
    ASSERT_TRUE(panel.has_value() && button.has_value());
    // Compares the red channel of the two tints and leaves green and blue unchecked.
    EXPECT_LT(std::get<TexturePlaceholder>(*panel).recipe.tint[0],
              std::get<TexturePlaceholder>(*button).recipe.tint[0]);
}

TEST(Textures, InterfaceArtIsClearWhereThePanelShowsThrough) {
    // The alpha byte is the last of a pixel's four, hence the 3 added after the multiplication.
    const auto alpha = [](const asset::Image& image, std::uint32_t x, std::uint32_t y) {
        return (*image.data)[(std::size_t{y} * image.width + x) * 4 + 3];
    };
    struct Case {
        TextureKind kind;
        std::array<std::uint32_t, 2> solid;  ///< a pixel the interface shows
        std::array<std::uint32_t, 2> clear;  ///< a pixel that must let the panel through
    };
    // The pixels are fixed positions in the image that each kind draws by default, so they must
    // move along if that size or the border's thickness changes. The frame is solid at its edge
    // and clear inside; the plate is solid in the middle and clear to its side and below.
    for (const Case c : {Case{TextureKind::Frame, {2, 48}, {48, 48}},
                         Case{TextureKind::Frame, {48, 93}, {40, 60}},
                         Case{TextureKind::Plate, {256, 40}, {60, 40}},
                         Case{TextureKind::Plate, {256, 60}, {256, 100}},
                         Case{TextureKind::PanelButton, {15, 16}, {2, 2}},
                         Case{TextureKind::Tick, {13, 24}, {4, 4}}}) {
        // Only the kind is given; the rest of the recipe keeps its defaults.
        const asset::Image image = draw_texture({.kind = c.kind});
        EXPECT_EQ(alpha(image, c.solid[0], c.solid[1]), 255)
            << static_cast<int>(c.kind) << " at " << c.solid[0] << ", " << c.solid[1];
        EXPECT_EQ(alpha(image, c.clear[0], c.clear[1]), 0)
            << static_cast<int>(c.kind) << " at " << c.clear[0] << ", " << c.clear[1];
    }
}

TEST(References, ScanQuotedAssetPathsOncePastEscapesAndComments) {
    // The raw string keeps its backslashes, so the scanner sees the escapes as they would stand in
    // a file. An escaped quote must not end a string early, or the quotes after it would pair up
    // wrongly.
    const ReferenceText text{"sample",
                             R"(// "commented/out.mdx" is not named
        (name: "Ashamane\'s Fall", model: "units/a.mdx", icon: "icons/b.BLP",
         again: "units/a.mdx", sound: "sound/c.ogg", quote: "say \"hi\".wav", other: "d.txt"))"};
    const std::vector<AssetReference> found = scan_references(text);
    // The order is that of first appearance, and "units/a.mdx" is listed once although it is named
    // twice. "icons/b.BLP" is recognised despite its capitals and keeps them, and the escaped
    // quotes come out as plain ones. The path inside the comment, the name without an extension
    // and "d.txt" are left out.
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
