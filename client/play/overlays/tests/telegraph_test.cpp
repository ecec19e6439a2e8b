/*
 * Drives the cast telegraphs through tick events in a headless world and checks the rings, lights
 * and phases that result at chosen time steps. The fixture loads four spells and one unit; a test
 * then sends an event, runs a frame and reads the entities back. Rings are reached in two ways:
 * the by_unit map holds a unit's running cast, while a search by name also finds flashes and
 * fading rings. Expected values follow from the ring's age, so the time step set before a frame is
 * part of each calculation. The final test needs no world and samples the ring texture directly.
 */
#include "client/play/overlays/telegraph.hpp"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/ecs/hierarchy.hpp"

#include "client/play/shared/spell_light.hpp"
#include "client/play/overlays/tests/overlay_world.hpp"

namespace vornhall::play::telegraph {
namespace {

using overlay::test::OverlayWorld;
namespace event = protocol::event;

constexpr std::uint16_t caster = 1;

/// A caster with a Fire cast, a Physical cast and instant Holy and Physical spells.
class Telegraphs : public ::testing::Test {
protected:
    // Spells go in before start(), which moves the pack out of the fixture into the app. The step
    // stays at the 10 ms set by OverlayWorld until a test changes it.
    void SetUp() override {
        fireball =
            w.add_spell("fireball", content::School::Fire, content::SpellCast::Kind::CastTime);
        slam = w.add_spell("slam", content::School::Physical, content::SpellCast::Kind::CastTime);
        shock = w.add_spell("shock", content::School::Holy);
        strike = w.add_spell("strike", content::School::Physical);
        w.start();
        unit = w.add_unit(caster, {0.0f, 0.0f, 0.0f});
    }

    // Finds rings in whatever phase, so a count includes those fading out. Tests take element 0
    // only while a single ring exists; with several they ask casting() instead.
    [[nodiscard]] std::vector<ecs::Entity> rings() { return w.named("cast telegraph"); }
    [[nodiscard]] const Telegraph& telegraph(ecs::Entity entity) {
        // The static fallback keeps the returned reference valid after a failed expectation, which
        // does not stop the test.
        static const Telegraph none{};
        const Telegraph* found = w.get<Telegraph>(entity);
        EXPECT_NE(found, nullptr) << "no telegraph";
        return found != nullptr ? *found : none;
    }
    [[nodiscard]] float alpha(ecs::Entity entity) { return w.material_of(entity).base_color.a; }
    // The light is an entity of its own, reached through the ring's Telegraph. The -1 returned
    // without one matches no intensity expected here.
    [[nodiscard]] float light(ecs::Entity entity) {
        const render::PointLight* found = w.get<render::PointLight>(telegraph(entity).light);
        EXPECT_NE(found, nullptr) << "no light";
        return found != nullptr ? found->intensity : -1.0f;
    }
    [[nodiscard]] std::unordered_map<std::uint16_t, ecs::Entity>& casting() {
        return w.app.world().resource<telegraph::Telegraphs>().by_unit;
    }
    // Runs a frame as well as sending, so a new ring has already aged by one time step on return.
    // With zero ticks the event is sent all the same, but no ring comes of it.
    void cast(content::SpellId spell, std::uint32_t ticks = 30) {
        w.send({event::CastStart{caster, spell, std::nullopt, ticks}});
        w.frame();
    }

    OverlayWorld w;
    ecs::Entity unit;
    content::SpellId fireball = 0;
    content::SpellId slam = 0;
    content::SpellId shock = 0;
    content::SpellId strike = 0;
};

TEST_F(Telegraphs, ACastLaysARingOfItsSchoolUnderTheCasterThatFadesInAndTurns) {
    w.step_seconds(0.1);
    cast(fireball);
    ASSERT_EQ(rings().size(), 1U);
    const ecs::Entity ring = rings()[0];
    EXPECT_EQ(casting().at(caster), ring);
    EXPECT_EQ(w.get<ecs::Parent>(ring)->entity, unit) << "a child of the caster";
    const transform::Transform& placed = *w.get<transform::Transform>(ring);
    EXPECT_EQ(placed.translation, glm::vec3(0.0f, 0.03f, 0.0f));
    EXPECT_EQ(placed.scale, glm::vec3(1.8f));
    EXPECT_NEAR(glm::angle(placed.rotation), 0.06f, 1e-5f) << "0.6 rad/s";
    // The fade-in takes 0.25 s, so one 0.1 s frame gives strength 0.1 / 0.25 = 0.4. Alpha is that
    // times its peak of 0.4, or 0.16, and the light is 0.4 of 10000.
    EXPECT_NEAR(alpha(ring), 0.4f * 0.4f, 1e-6f) << "strength 0.4 at 0.1 s";
    EXPECT_NEAR(light(ring), 4000.0f, 0.1f);
    const Telegraph& shown = telegraph(ring);
    EXPECT_EQ(shown.color, glm::vec4(1.0f, 0.5f, 0.12f, 1.0f));
    EXPECT_NE(w.get<SpellLight>(shown.light), nullptr);
    EXPECT_EQ(w.get<ecs::Parent>(shown.light)->entity, ring);
    EXPECT_EQ(w.get<transform::Transform>(shown.light)->translation, glm::vec3(0.0f, 1.07f, 0.0f));
    EXPECT_FLOAT_EQ(w.get<render::PointLight>(shown.light)->range, 3.5f);
    const glm::vec3 fire = glm::vec3(render::srgb_color(1.0f, 0.5f, 0.12f));
    EXPECT_NEAR(glm::distance(w.get<render::PointLight>(shown.light)->color, fire), 0.0f, 1e-6f);
    EXPECT_EQ(w.material_of(ring).alpha_mode.kind, render::AlphaModeKind::Add);
    w.frames(3);
    EXPECT_NEAR(alpha(ring), 0.4f, 1e-6f) << "full after 0.25 s";
    EXPECT_NEAR(light(ring), 10000.0f, 0.1f);
    w.frames(50);
    EXPECT_TRUE(w.alive(ring)) << "a cast has no time limit";
}

TEST_F(Telegraphs, GoingOffAtATenthStartsTheFlashFromWhatShows) {
    w.step_seconds(0.1);
    cast(fireball);
    const ecs::Entity ring = rings()[0];
    // A zero step still delivers the event but adds no age, so the values below show the change of
    // phase alone.
    w.step_seconds(0.0);
    w.send({event::CasterEvent<2>{caster, fireball, std::nullopt}});
    w.frame();
    EXPECT_TRUE(casting().empty());
    EXPECT_EQ(telegraph(ring).phase, TelegraphPhase::Completed);
    EXPECT_NEAR(telegraph(ring).strength, 0.4f, 1e-6f);
    EXPECT_NEAR(alpha(ring), 0.16f, 1e-6f);
    // The strength of 0.4 carries over while the light's peak rises from 10000 to 30000: 0.4 *
    // 30000 = 12000. Alpha keeps its peak and so does not jump.
    EXPECT_NEAR(light(ring), 12000.0f, 0.1f);
    EXPECT_EQ(rings().size(), 1U) << "no second flash";
}

TEST_F(Telegraphs, AHolyInstantFlashesWideningAndFadingForAThirdOfASecond) {
    w.step_seconds(0.0);
    w.send({event::CasterEvent<2>{caster, shock, std::nullopt},
            event::CasterEvent<2>{caster, strike, std::nullopt}});
    w.frame();
    ASSERT_EQ(rings().size(), 1U) << "a Physical instant shows no flash";
    const ecs::Entity flash = rings()[0];
    EXPECT_TRUE(casting().empty());
    EXPECT_NEAR(alpha(flash), 0.4f, 1e-6f);
    EXPECT_NEAR(light(flash), 30000.0f, 0.1f);
    EXPECT_NEAR(w.get<transform::Transform>(flash)->scale.x, 1.8f, 1e-6f);
    // Half of the flash's 0.35 s, so alpha and light fall to half.
    w.step_seconds(0.175);
    w.frame();
    EXPECT_NEAR(alpha(flash), 0.2f, 1e-5f);
    EXPECT_NEAR(light(flash), 15000.0f, 0.5f);
    // The widening slows towards its end: at half time 1 - (1 - 0.5)^2 = 0.75 of the extra 0.8 is
    // reached, giving a scale of 2.4.
    EXPECT_NEAR(w.get<transform::Transform>(flash)->scale.x, 1.8f + 0.8f * 0.75f, 1e-4f);
    EXPECT_NEAR(glm::angle(w.get<transform::Transform>(flash)->rotation), 1.8f * 0.175f, 1e-4f);
    w.step_seconds(0.1);
    cast(fireball);
    EXPECT_EQ(rings().size(), 2U) << "a new cast gets its own ring";
    EXPECT_EQ(telegraph(flash).phase, TelegraphPhase::Completed) << "and leaves the flash alone";
    // The flash was 0.275 s old after the cast's frame; this one takes it to 0.375 s, past its
    // end.
    w.frame();
    EXPECT_FALSE(w.alive(flash)) << "gone after 0.35 s";
}

TEST_F(Telegraphs, ASecondCastFadesTheFirstWhileTheNewOneFadesIn) {
    cast(fireball);
    // With the cast's own frame this makes 0.31 s, enough for the first ring to reach full
    // strength before it is replaced.
    w.frames(30);
    const ecs::Entity first = rings()[0];
    w.step_seconds(0.09);
    cast(slam);
    ASSERT_EQ(rings().size(), 2U);
    const ecs::Entity second = casting().at(caster);
    EXPECT_NE(second, first);
    EXPECT_EQ(telegraph(first).phase, TelegraphPhase::Cancelled);
    // A cancelled ring fades over 0.18 s, so 0.09 s leaves half. The new one has 0.09 / 0.25 =
    // 0.36 of its strength in the same frame.
    EXPECT_NEAR(alpha(first), 0.4f * 0.5f, 1e-5f) << "half way out";
    EXPECT_NEAR(alpha(second), 0.4f * 0.36f, 1e-5f) << "coming in";
    EXPECT_EQ(telegraph(second).color, glm::vec4(0.95f, 0.38f, 0.2f, 1.0f))
        << "Physical casts show too";
    w.step_seconds(0.1);
    w.frame();
    EXPECT_FALSE(w.alive(first));
}

TEST_F(Telegraphs, StopsInterruptionsAndDeathsCancelAndOthersChangeNothing) {
    cast(fireball);
    cast(fireball, 0);
    ASSERT_EQ(rings().size(), 1U) << "a cast without a cast time makes none";
    const ecs::Entity ring = rings()[0];
    EXPECT_EQ(telegraph(ring).phase, TelegraphPhase::Casting) << "and leaves the one there";
    w.send({event::Interrupted{2, fireball, {}}});
    w.frame();
    EXPECT_EQ(telegraph(ring).phase, TelegraphPhase::Casting) << "another unit's stop";
    // At 10 ms a frame the cancelled ring outlives the next few checks, so its phase can still be
    // read after it has left the map.
    w.send({event::Interrupted{caster, fireball, {}}});
    w.frame();
    EXPECT_EQ(telegraph(ring).phase, TelegraphPhase::Cancelled);
    EXPECT_TRUE(casting().empty());

    cast(fireball);
    const ecs::Entity dying = casting().at(caster);
    w.send({event::Died{caster, std::nullopt}});
    w.frame();
    EXPECT_EQ(telegraph(dying).phase, TelegraphPhase::Cancelled) << "a death ends the cast it had";
    EXPECT_TRUE(casting().empty());

    cast(fireball);
    const ecs::Entity stopped = casting().at(caster);
    w.send({event::Refused{caster, fireball, {}}});
    w.frame();
    EXPECT_EQ(telegraph(stopped).phase, TelegraphPhase::Cancelled) << "a stop (tag 6) ends it too";
    EXPECT_TRUE(casting().empty());
}

TEST_F(Telegraphs, AReplaysJumpTakesEveryRingAwayAtOnceThoughTheClockStands) {
    // NOTE: the game's clock stands throughout, as it does while a replay is paused.
    w.step_seconds(0.0);
    cast(fireball);
    const ecs::Entity fading = casting().at(caster);
    w.send({event::Interrupted{caster, fireball, {}}});
    w.frame();
    ASSERT_TRUE(w.alive(fading));
    EXPECT_EQ(telegraph(fading).phase, TelegraphPhase::Cancelled);
    cast(slam);
    const ecs::Entity ring = casting().at(caster);
    w.frame();
    EXPECT_EQ(telegraph(ring).phase, TelegraphPhase::Casting);
    ASSERT_TRUE(w.alive(fading)) << "a fade by a still clock stands";
    // With a zero step no fade can run out by age, so only the jump message can account for both
    // rings going.
    w.app.world().write_message(replay::Jumped{});
    w.frame();
    EXPECT_FALSE(w.alive(ring));
    EXPECT_FALSE(w.alive(fading));
    EXPECT_TRUE(casting().empty());
}

TEST_F(Telegraphs, ALongFrameEndsFlashesAndFadesWithoutALastUpdate) {
    cast(fireball);
    // The interruption ends the cast first, so the instant gets a flash of its own. With the slam
    // that follows there are three rings, one in each phase.
    w.send({event::Interrupted{caster, fireball, {}},
            event::CasterEvent<2>{caster, shock, std::nullopt}});
    w.frame();
    cast(slam);
    ASSERT_EQ(rings().size(), 3U);
    // Longer than both the 0.18 s fade and the 0.35 s flash, so both end within this single frame.
    w.step_seconds(0.4);
    w.frame();
    ASSERT_EQ(rings().size(), 1U);
    EXPECT_EQ(rings()[0], casting().at(caster)) << "only the cast is left";
}

TEST_F(Telegraphs, NoEntityNoRingButTheOldOneIsCancelledAndLeavingClearsAll) {
    cast(fireball);
    const ecs::Entity ring = rings()[0];
    // Only the lookup entry goes; the unit's entity lives on, and with it the old ring, its child,
    // which can still be seen fading.
    w.app.world().resource<UnitEntities>().units.erase(caster);
    cast(slam);
    EXPECT_EQ(telegraph(ring).phase, TelegraphPhase::Cancelled);
    EXPECT_TRUE(casting().empty());
    EXPECT_EQ(rings().size(), 1U);
    w.app.world().resource<UnitEntities>().units[caster] = unit;
    cast(slam);
    w.leave();
    EXPECT_TRUE(rings().empty());
    EXPECT_TRUE(casting().empty());
    // The shared art is a resource that stays after the world is left, unlike the rings.
    EXPECT_TRUE(w.app.world().has_resource<TelegraphArt>());
}

TEST_F(Telegraphs, AssetCountsPlateauOverAThousandCasts) {
    const auto round = [&](int i) {
        cast(i % 2 == 0 ? fireball : slam);
        w.send({event::CasterEvent<2>{caster, fireball, std::nullopt},
                event::CasterEvent<2>{caster, shock, std::nullopt}});
        w.frame();
    };
    // A round is two 10 ms frames, so 100 rounds cover 2 s, far beyond a flash's 0.35 s. By then
    // as many rings overlap as ever will, and a later rise in slots would mean assets are not
    // being released.
    for (int i = 0; i < 100; ++i) {
        round(i);
    }
    const auto settled = w.asset_slots();
    for (int i = 100; i < 1000; ++i) {
        round(i);
    }
    EXPECT_EQ(w.asset_slots(), settled);
}

TEST(TelegraphArt, TheRingTextureHasItsBandsAndTwelveSpokes) {
    const std::vector<std::uint8_t> alpha = telegraph_ring_alpha();
    ASSERT_EQ(alpha.size(), 128U * 128U);
    const auto at = [&](int c, int r) {
        // Rows lie one after another, 128 bytes each, with the middle at (64, 64). Offsets divided
        // by 64 give the radius: 55 / 64 is about 0.86.
        return alpha[static_cast<std::size_t>(r) * 128 + static_cast<std::size_t>(c)];
    };
    EXPECT_EQ(at(64 + 55, 64), 255) << "the wide band at 0.86";
    EXPECT_EQ(at(64 + 59, 64), 255) << "the outer ring at 0.93";
    EXPECT_EQ(at(64, 64), 0) << "the centre";
    EXPECT_EQ(at(64 + 37, 64), 204) << "the inner ring at 0.58, at 80 %";
    EXPECT_EQ(at(64 + 45, 64), 0) << "between two spokes, on the x axis";
    // Offset (44, 11) lies at about 14° and radius 0.71, clear of the bands, so only a spoke can
    // colour it; 0.9 * 255 rounds to 230. Twelve spokes stand 30° apart starting at 15°, which
    // leaves 0° and 30° empty.
    EXPECT_EQ(at(108, 75), 230) << "a spoke at 15°, 90 %";
    EXPECT_EQ(at(104, 87), 0) << "none at 30°";
}

}  // namespace
}  // namespace vornhall::play::telegraph
