// The unit spawner: one entity per roster unit with its model request, team colour, unit
// record, contact shadow and quieting; identity changes, duplicates, a missing session or
// roster, records the content lacks; and the shadow's texture.

#include "client/play/scene/spawning.hpp"

#include <string>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/render/render_plugin.hpp"

#include "client/play/scene/tests/scene_fixture.hpp"
#include "client/wc3/model/records.hpp"
#include "client/wc3/sound/sound.hpp"

namespace vornhall::play {
namespace {
namespace spawning_test {

using namespace test;
using ecs::Entity;

/// The contact-shadow disc under `unit`'s entity.
Entity shadow_of(SceneApp& s, std::uint16_t unit) {
    // Scans the entities that have a parent for the one hanging under this unit and marked
    // `ContactShadowOf`. The marker matters because attached models can be children of a unit too.
    for (auto [e, parent] : s.world().query<Entity, const ecs::Parent&>()) {
        if (parent.entity == s.entity(unit) && s.world().has<ContactShadowOf>(e)) {
            return e;
        }
    }
    // No disc found; callers check `is_alive` on the result before they read its components.
    return Entity::null();
}

// The second argument of `pet` is the owner's unit id, while for `hero` and `dummy` it is the
// team. The wolf is therefore expected in blue: its owner, unit 1, is on team 0. The dummy on team
// 1 is red.
TEST(UnitSpawning, HeroPetAndDummyGetTheirModelsColoursAndShadows) {
    SceneApp s;
    s.hero(1, 0, scene_classes::mage).pet(2, 1, pets::wolf).dummy(3, 1);
    s.sync();
    s.go(AppState::Match);
    ASSERT_EQ(s.units().units.size(), 3u);

    struct Row {
        std::uint16_t unit;
        std::string_view model;
        float scale;
        float radius;
        glm::vec4 color;
    };
    const glm::vec4 blue = render::srgb_color(0.0f, 0.259f, 1.0f, 1.0f);
    const glm::vec4 red = render::srgb_color(1.0f, 0.012f, 0.012f, 1.0f);
    for (const Row& row :
         {Row{1, mage_model, 1.3f, 0.6f, blue}, Row{2, wolf_model, 0.9f, 0.7f, blue},
          Row{3, dummy_model_path, 1.0f, 0.5f, red}}) {
        SCOPED_TRACE(row.unit);
        const Entity e = s.entity(row.unit);
        ASSERT_TRUE(s.world().is_alive(e));
        EXPECT_EQ(s.world().get<ecs::Name>(e)->value, "unit " + std::to_string(row.unit));
        EXPECT_EQ(s.get<wc3::Wc3Model>(row.unit),
                  (wc3::Wc3Model{std::string(row.model), row.scale, 1.0f}));
        EXPECT_EQ(s.get<wc3::TeamColor>(row.unit).color, row.color);
        EXPECT_EQ(s.get<wc3::Wc3Animation>(row.unit).blend, 150.0f);
        const Entity disc = shadow_of(s, row.unit);
        ASSERT_TRUE(s.world().is_alive(disc));
        EXPECT_EQ(s.world().get<ecs::Name>(disc)->value, "contact shadow");
        // The disc's width follows the unit's radius, not its model scale: the mage gives 2.6 *
        // 0.6 = 1.56, the wolf 2.6 * 0.7 = 1.82 and the dummy 2.6 * 0.5 = 1.3.
        EXPECT_FLOAT_EQ(s.world().get<ContactShadowOf>(disc)->base_size, 2.6f * row.radius);
        const transform::Transform& at = *s.world().get<transform::Transform>(disc);
        // The disc is a child of the unit, so this height is relative to the unit's own origin.
        EXPECT_FLOAT_EQ(at.translation.y, 0.03f);
        EXPECT_FLOAT_EQ(at.scale.x, 2.6f * row.radius);
        EXPECT_TRUE(s.world().has<render::NotShadowCaster>(disc));
        EXPECT_TRUE(s.world().has<render::Mesh3d>(disc));
    }
    const ZizorUnit& hero = s.get<ZizorUnit>(1);
    EXPECT_TRUE(hero.is_hero);
    EXPECT_EQ(hero.class_id, scene_classes::mage);
    EXPECT_FALSE(hero.is_pet);
    const ZizorUnit& wolf = s.get<ZizorUnit>(2);
    EXPECT_FALSE(wolf.is_hero);
    EXPECT_TRUE(wolf.is_pet);
    EXPECT_EQ(wolf.pet, pets::wolf);
    const ZizorUnit& dummy = s.get<ZizorUnit>(3);
    EXPECT_FALSE(dummy.is_hero || dummy.is_pet);
    // A fresh unit has shown no sequence yet and waits for no form model; 2 is also the state a
    // unit returns to once a preload is used or let go.
    EXPECT_EQ(dummy.shown_kind, ZizorUnit::no_kind);
    EXPECT_EQ(dummy.pending_state, 2);
    EXPECT_EQ(dummy.aura_scale, 1.0f);
}

// Volumes multiply: the wolf's own 0.5 times 0.35 for another player's unit in the town gives
// 0.175. A hero has volume 1, so another player's hero in the town gets 0.35. The player's own
// units skip the town factor, and outside the town nobody gets it.
TEST(UnitSpawning, UnitsWithoutModelsAreQuietenedByTheirLooksAndTheTown) {
    struct Row {
        const char* what;
        bool town;
        std::uint16_t unit;
        // Empty means the unit must carry no `Hush` at all, not one of volume 1.
        std::optional<float> hush;
    };
    // Unit 1 is the player's hero, 2 its wolf; 3 another player's hero, 4 that player's wolf.
    for (const Row& row : {Row{"another player's pet in the town", true, 4, 0.175f},
                           Row{"another player's hero in the town", true, 3, 0.35f},
                           Row{"the own pet in the town", true, 2, 0.5f},
                           Row{"the own hero in the town", true, 1, std::nullopt},
                           Row{"a pet of volume 0.5 in a match", false, 4, 0.5f},
                           Row{"a hero of volume 1 in a match", false, 3, std::nullopt}}) {
        SCOPED_TRACE(row.what);
        SceneApp s;
        // This flag alone separates the town rows from the match rows, since each row enters
        // `AppState::Town`. It is set before entering, so the units are spawned with it in place.
        s.session->match.world->town = row.town;
        s.hero(1, 0, scene_classes::warrior)
            .pet(2, 1, pets::wolf)
            .hero(3, 1, scene_classes::mage)
            .pet(4, 3, pets::wolf);
        s.sync();
        s.go(AppState::Town);
        const wc3::Hush* hush = s.world().get<wc3::Hush>(s.entity(row.unit));
        // Stops the row on a mismatch, which also makes reading `*row.hush` below valid whenever a
        // `Hush` was found.
        ASSERT_EQ(hush != nullptr, row.hush.has_value());
        if (hush != nullptr) {
            EXPECT_FLOAT_EQ(hush->volume, *row.hush);
        }
    }
}

TEST(UnitSpawning, FlyingPetsHoverAndEachUnitDrawsFromItsOwnGenerator) {
    SceneApp s;
    s.hero(1, 0, scene_classes::warrior).hero(2, 0, scene_classes::warrior).pet(3, 1, pets::bat);
    s.sync();
    s.go(AppState::Match);
    EXPECT_EQ(s.get<ZizorUnit>(3).hover, 3.5f);
    EXPECT_EQ(s.get<ZizorUnit>(1).hover, 0.0f);
    // The generator still holds its seed, so entering the match has drawn nothing from it. Units 1
    // and 2 share class and team, which leaves the id as the source of the difference checked
    // next.
    EXPECT_EQ(s.get<ZizorUnit>(1).rng, unit_seed(1));
    EXPECT_NE(s.get<ZizorUnit>(1).rng, s.get<ZizorUnit>(2).rng);
    // Id 0 enters the product as 1, so the seed is 0x85EBCA6B ^ 0x9E3779B9 = 0x1BDCB3D2.
    EXPECT_EQ(unit_seed(0), (1u * 0x85EBCA6Bu) ^ 0x9E3779B9u);
}

TEST(UnitSpawning, ADuplicateIdSpawnsOneEntityForTheFirstEntry) {
    SceneApp s;
    s.hero(7, 0, scene_classes::mage).hero(7, 1, scene_classes::warrior);
    s.sync();
    s.go(AppState::Match);
    int shown = 0;
    // Counts the records in the world instead of the entries in the unit map: the map holds one
    // entity per id and would hide a second one spawned for id 7.
    for (const ZizorUnit& unit : s.world().query<const ZizorUnit&>()) {
        EXPECT_EQ(unit.class_id, scene_classes::mage);
        ++shown;
    }
    EXPECT_EQ(shown, 1);
    // The later entry of the same id still matches the unit shown, so nothing is respawned.
    const Entity first = s.entity(7);
    s.frame();
    EXPECT_EQ(s.entity(7), first);
}

TEST(UnitSpawning, AnIdReusedByAnotherClassIsRespawnedInOneRun) {
    SceneApp s;
    s.hero(1, 0, scene_classes::warrior).hero(2, 1, scene_classes::warrior);
    s.sync();
    s.go(AppState::Match);
    const Entity old = s.entity(2);
    const Entity old_disc = shadow_of(s, 2);
    const Entity kept = s.entity(1);

    // Index 1 is unit 2. Only its class changes, so the id alone must not be taken as proof that
    // the shown entity is still right.
    s.live().match.roster->units[1].class_id = scene_classes::mage;
    s.frame();
    EXPECT_FALSE(s.world().is_alive(old));
    EXPECT_FALSE(s.world().is_alive(old_disc));
    // The map is read again here because the same id now leads to a new entity; `old` keeps the
    // despawned one.
    ASSERT_TRUE(s.world().is_alive(s.entity(2)));
    EXPECT_EQ(s.get<ZizorUnit>(2).class_id, scene_classes::mage);
    EXPECT_EQ(s.entity(1), kept);

    // A unit that leaves the roster goes with its shadow.
    s.live().match.roster->units.pop_back();
    // Taken before the frame, as the map has no entry for unit 2 afterwards.
    const Entity gone = s.entity(2);
    s.frame();
    EXPECT_FALSE(s.world().is_alive(gone));
    EXPECT_EQ(s.units().units.size(), 1u);
}

TEST(UnitSpawning, WithoutASessionOrARosterTheEntitiesStayAsTheyAre) {
    SceneApp s;
    s.hero(1, 0, scene_classes::warrior);
    s.sync();
    s.go(AppState::Match);
    const Entity shown = s.entity(1);

    // A missing roster is not the same as one that lost a unit: it says nothing about who is
    // present, so nothing is despawned.
    s.live().match.roster.reset();
    s.frame();
    EXPECT_EQ(s.entity(1), shown);
    EXPECT_TRUE(s.world().is_alive(shown));

    s.net().session.reset();
    s.frame();
    EXPECT_EQ(s.entity(1), shown);
    EXPECT_TRUE(s.world().is_alive(shown));
}

TEST(UnitSpawning, LeavingTheWorldDespawnsTheUnitsAndEmptiesTheMap) {
    SceneApp s;
    s.hero(1, 0, scene_classes::warrior).pet(2, 1, pets::wolf);
    s.sync();
    s.go(AppState::Match);
    const Entity hero = s.entity(1);
    const Entity disc = shadow_of(s, 1);
    // Losing the session despawns nothing by itself, as the test above shows, so the clearing
    // checked below has to come from leaving the world and must work without a session.
    s.net().session.reset();
    s.go(AppState::Lobby);
    EXPECT_TRUE(s.units().units.empty());
    EXPECT_FALSE(s.world().is_alive(hero));
    EXPECT_FALSE(s.world().is_alive(disc));
}

TEST(UnitSpawning, AClassOrPetTheContentLacksGetsAnEntityWithoutAModelAndOneWarning) {
    // Created before the app so that it is already listening when the units are spawned.
    ecs::LogCapture log;
    SceneApp s;
    s.hero(1, 0, 40).hero(2, 1, 40).pet(3, 1, 99).dummy(4, 1);
    s.sync();
    s.go(AppState::Match);
    ASSERT_EQ(s.units().units.size(), 4u);
    // Unit 4, the dummy, is left out because it needs no class or pet record and does get a model.
    for (const std::uint16_t unit : {1, 2, 3}) {
        SCOPED_TRACE(unit);
        EXPECT_FALSE(s.world().has<wc3::Wc3Model>(s.entity(unit)));
        EXPECT_TRUE(s.world().has<ZizorUnit>(s.entity(unit)));
        EXPECT_TRUE(s.world().has<transform::Transform>(s.entity(unit)));
        const Entity disc = shadow_of(s, unit);
        ASSERT_TRUE(s.world().is_alive(disc));
        // Without a record there is no radius to read, so the shadow falls back to 0.5, giving a
        // disc 1.3 wide.
        EXPECT_FLOAT_EQ(s.world().get<ContactShadowOf>(disc)->base_size, 2.6f * 0.5f);
    }
    EXPECT_EQ(s.get<ZizorUnit>(1).class_id, 40);
    // Units 1 and 2 both have class 40, yet it is warned of once: the warning is per missing
    // record, not per unit.
    EXPECT_EQ(log.count("of class 40, which the content does not hold"), 1);
    EXPECT_EQ(log.count("a pet of kind 99, which the content does not hold"), 1);
    // Nothing is asked again or warned again while the roster stays.
    s.frame();
    EXPECT_EQ(log.count("which the content does not hold"), 2);
}

TEST(ShadowLook, TheTextureIsASoftDiscOfMultiplyingGrey) {
    const render::Image image = make_shadow_image();
    ASSERT_EQ(image.width, 64u);
    ASSERT_EQ(image.height, 64u);
    EXPECT_EQ(image.format, render::PixelFormat::Rgba8Unorm);
    const std::vector<std::uint8_t>& bytes = *image.data;
    const auto at = [&](int column, int row, int channel) {
        // Rows of 64 pixels, four bytes each: column 31 of row 31 starts at byte (31 * 64 + 31) *
        // 4 = 8060.
        return bytes[static_cast<std::size_t>((row * 64 + column) * 4 + channel)];
    };
    // The four centre pixels are the darkest and equal.
    const std::uint8_t centre = at(31, 31, 0);
    for (const auto& [c, r] : {std::pair{31, 32}, std::pair{32, 31}, std::pair{32, 32}}) {
        EXPECT_EQ(at(c, r, 0), centre);
    }
    std::uint8_t darkest = 255;
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        darkest = std::min(darkest, bytes[i]);
        EXPECT_EQ(bytes[i], bytes[i + 1]);
        EXPECT_EQ(bytes[i], bytes[i + 2]);
        EXPECT_EQ(bytes[i + 3], 255) << "alpha at byte " << i;
    }
    EXPECT_EQ(darkest, centre);
    // Under multiply blending 115 / 255 leaves about 45 % of the ground's brightness at the
    // centre. The format is plain Unorm, so the byte is used as that factor without sRGB decoding.
    EXPECT_EQ(centre, 115);
    for (int i = 0; i < 64; ++i) {
        for (const auto& [c, r] :
             {std::pair{i, 0}, std::pair{i, 63}, std::pair{0, i}, std::pair{63, i}}) {
            // White multiplies by 1, so the border leaves the ground unchanged and the square
            // outline of the texture can't be seen.
            EXPECT_EQ(at(c, r, 0), 255) << c << ", " << r;
        }
    }
}

TEST(ShadowLook, TheMaterialMultipliesUnlitAndUnfogged) {
    SceneApp s;
    s.frame();
    const ShadowLook& look = s.world().resource<ShadowLook>();
    const render::RenderWorld& stores = s.world().resource<render::RenderWorld>();
    const render::StandardMaterial* material = stores.materials.get(look.material);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->alpha_mode.kind, render::AlphaModeKind::Multiply);
    // Light or fog would alter the factor the ground is multiplied by; fog would tint even the
    // white border and reveal the square. The white base colour likewise leaves the texture's
    // values as they are.
    EXPECT_TRUE(material->unlit);
    EXPECT_FALSE(material->fog_enabled);
    EXPECT_EQ(material->base_color, glm::vec4(1.0f));
    const render::Image* texture = stores.images.get(material->base_color_texture);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(*texture, make_shadow_image());
    EXPECT_NE(stores.meshes.get(look.mesh), nullptr);
}

}  // namespace spawning_test
}  // namespace
}  // namespace vornhall::play
