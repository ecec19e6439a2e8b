// The tick events as effects: what each event kind spawns, ends or strikes, over a hero
// (unit 1 at the origin) and an enemy hero (unit 2, 12 m east), with a bolt spell, a
// channel of bolts, a struck spell without a missile and an aura with hits.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/effects/tests/effects_fixture.hpp"
#include "client/wc3/sound/sound.hpp"

namespace vornhall::play::fx {
namespace {
namespace events_test {

using namespace ecs;
using play::test::units::ally;
using play::test::units::enemy;
using play::test::units::me;
namespace event = protocol::event;

using test::glow;
constexpr std::string_view burst = "burst.mdx";
using test::bolt;
using test::splash;
constexpr std::string_view arrow = "arrow.mdx";
constexpr std::string_view spit = "spit.mdx";
constexpr std::string_view sting = "sting.mdx";
constexpr std::uint16_t foreign_pet = 5;

// Units and spells chosen so that each branch of the event handling has a case: spells with and
// without a projectile speed or a strike, a channel, a class and two pets that shoot, and auras
// with and without hits. The tests feed in tick events through the small builders below, run a
// frame and then look at the entities shown and the maps in the effects resource.
class EffectEvents : public ::testing::Test {
protected:
    void SetUp() override {
        f.add_unit(me, {0.0f, 0.0f, 0.0f});
        f.add_unit(enemy, {12.0f, 0.0f, 0.0f}, 1, play::test::classes::rogue);

        frostbolt = f.add_spell(f.spell("frostbolt", content::School::Frost, 30.0f));
        f.match.pack.spells[frostbolt].cast.kind = content::SpellCast::Kind::CastTime;
        content::visuals::SpellLook& bolt_look = f.looks(frostbolt);
        bolt_look.casting = {f.effect(std::string(glow))};
        bolt_look.launch = {f.effect(std::string(burst))};
        bolt_look.missile = f.missile(std::string(bolt));
        bolt_look.impact = {f.effect(std::string(splash))};

        drain = f.add_spell(f.spell("drain", content::School::Shadow));
        // The kind decides which event shows the look: a channel shows it on each tick and nothing
        // more when it goes off, while a cast shows its launch effects as it goes off.
        f.match.pack.spells[drain].cast.kind = content::SpellCast::Kind::Channel;
        content::visuals::SpellLook& drain_look = f.looks(drain);
        drain_look.casting = {f.effect(std::string(glow))};
        drain_look.launch = {f.effect(std::string(burst))};
        content::visuals::Missile drain_bolt = f.missile(std::string(bolt));
        // The arc becomes the sideways curve of the two mirrored bolts, +2.5 for one and -2.5 for
        // the other.
        drain_bolt.arc = 2.5f;
        drain_look.channel = content::visuals::channel_look::Bolts{drain_bolt};
        drain_look.impact = {f.effect(std::string(splash))};

        // The same look as the frostbolt's, without a projectile speed in the content.
        smite = f.add_spell(f.spell("smite", content::School::Holy));
        f.looks(smite) = bolt_look;
        // The strike is the only difference between smite and plain, so the tests can tell that it
        // alone decides whether the hit shows the impact.
        f.looks(smite).strike = test::beam("beam.dds");
        plain = f.add_spell(f.spell("plain", content::School::Holy));
        f.looks(plain) = bolt_look;

        content::visuals::ClassVisuals rogue;
        rogue.shot = f.missile(std::string(arrow));
        f.visuals.classes[play::test::classes::rogue] = rogue;
        // At 30 m/s a shot needs 0.4 s for the 12 m between the two heroes. The wait and speed
        // checked for auto attack shots follow from this number.
        f.match.pack.classes[play::test::classes::rogue].auto_attack = shooting(30.0f);

        // Unit 5 is the pet of another player (the ally, unit 3); unit 4 the hero's own.
        f.add_unit(ally, {0.0f, 0.0f, 6.0f}, 0, play::test::classes::warrior);
        content::PetEntry wolf;
        wolf.auto_attack = shooting(20.0f);
        // The pets' looks are found by position in the pack's list, so this entry and the visuals
        // at key 0 belong together.
        f.match.pack.pets.push_back(wolf);
        content::visuals::PetVisuals wolf_look;
        wolf_look.shot = f.missile(std::string(spit));
        wolf_look.volume = 0.5f;
        f.visuals.pets[0] = wolf_look;
        f.add_unit(play::test::units::pet, {1.0f, 0.0f, 1.0f}, 0);
        // The owner is set on the last roster entry, so this has to follow the pet's add_unit
        // directly, before another unit is added.
        f.match.roster.units.back().owner = protocol::RosterOwner{me, 0, false};
        f.add_unit(foreign_pet, {2.0f, 0.0f, 6.0f}, 0);
        f.match.roster.units.back().owner = protocol::RosterOwner{ally, 0, true};

        poison = f.add_aura();
        content::visuals::AuraVisuals poisoned;
        poisoned.hits = {f.effect(std::string(sting))};
        f.visuals.auras[poison] = poisoned;
        bare = f.add_aura();
        // An entry with empty lists, unlike an aura that has no entry in the visuals at all.
        f.visuals.auras[bare] = content::visuals::AuraVisuals{};
        f.start();
    }

    /// A Physical auto attack that shoots at `speed` metres a second.
    static content::CheckedAutoAttack shooting(float speed) {
        content::CheckedAutoAttack attack;
        attack.damage = 1.0f;
        attack.range = 30.0f;
        attack.projectile_speed = speed;
        return attack;
    }
    static protocol::SimEvent cast(content::SpellId spell, std::uint16_t caster = me) {
        return event::CastStart{caster, spell, enemy, 30};
    }
    static protocol::SimEvent went_off(content::SpellId spell, std::uint16_t caster = me) {
        return event::CasterEvent<2>{caster, spell, enemy};
    }
    static protocol::SimEvent ticked(content::SpellId spell) {
        return event::CasterEvent<3>{me, spell, enemy};
    }
    // A launch by the hero aims at the enemy, and one by anybody else aims at the hero, so shots
    // of the ally and of both pets fly at unit 1. Without a spell id the launch stands for an auto
    // attack, whose look comes from the shooter's class or pet.
    static protocol::SimEvent launched(std::uint32_t projectile,
                                       std::optional<content::SpellId> spell,
                                       std::uint16_t source = me) {
        return event::Event8{projectile, source,       source == me ? enemy : me,
                             spell,      std::nullopt, false};
    }
    static protocol::SimEvent hit(std::uint32_t projectile, std::uint16_t unit = enemy) {
        return event::Event9{projectile, unit};
    }
    bool ending(std::string_view path) {
        const std::vector<Entity> found = f.showing(path);
        return !found.empty() &&
               std::ranges::all_of(found, [&](Entity e) { return f.life(e).ending; });
    }

    test::EffectsFixture f;
    content::SpellId frostbolt = 0;
    content::SpellId drain = 0;
    content::SpellId smite = 0;
    content::SpellId plain = 0;
    content::AuraId poison = 0;
    content::AuraId bare = 0;
};

// The glow is listed under its caster until the cast goes off. Then the list entry is erased at
// once, while the entity itself lives on to play its death.
TEST_F(EffectEvents, ACastShowsItsHeldSilentGlowUntilItGoesOff) {
    f.send({cast(frostbolt)});
    f.frame();
    const Entity held = f.first(glow);
    ASSERT_TRUE(f.alive(held));
    EXPECT_TRUE(f.life(held).held);
    EXPECT_TRUE(f.has<wc3::Silent>(held)) << "casting effects never play their own sounds";
    EXPECT_EQ(f.effects().casting.at(me), std::vector<Entity>{held});

    f.send({went_off(frostbolt)});
    f.frame();
    EXPECT_TRUE(f.life(held).ending);
    EXPECT_FALSE(f.effects().casting.contains(me));
    EXPECT_EQ(f.showing(burst).size(), 1u) << "the launch effects show as it goes off";
    EXPECT_TRUE(f.showing(splash).empty()) << "a spell with a projectile lands with its missile";
}

// The cases share one world, so each starts a new cast and has to leave no cast behind for the
// next.
TEST_F(EffectEvents, CastsThatEndWithoutGoingOffEndTheirGlowsAndShowNothingElse) {
    struct Case {
        std::string what;
        protocol::SimEvent end;
        bool ends;
    };
    const std::vector<Case> cases = {
        {"interrupted (tag 7)", event::Interrupted{me, frostbolt, {}}, true},
        {"the caster died", event::Died{me, enemy}, true},
        {"stopped (tag 6)", event::Refused{me, frostbolt, {}}, true},
        {"another unit's interruption", event::Interrupted{enemy, frostbolt, {}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.send({cast(frostbolt)});
        f.frame();
        // Glows of earlier cases may still be playing their deaths, so the current one is taken
        // from the casting list and not from what is shown.
        const Entity held = f.effects().casting.at(me).back();
        f.send({c.end});
        f.frame();
        EXPECT_EQ(f.life(held).ending, c.ends);
        EXPECT_EQ(f.effects().casting.contains(me), !c.ends);
        EXPECT_TRUE(f.showing(burst).empty());
        EXPECT_TRUE(f.showing(bolt).empty());
        EXPECT_TRUE(f.showing(splash).empty());
        // Clears up after the last case, where the enemy's interruption rightly left the hero's
        // glow running. For the other cases the glow has already ended and this changes nothing.
        f.send({event::Interrupted{me, frostbolt, {}}});
        f.frame();
    }
}

TEST_F(EffectEvents, AChannelEndsItsGlowAtItsEndAndShowsItsLookOnEachTick) {
    f.send({cast(drain)});
    f.frame();
    const Entity held = f.first(glow);
    f.send({ticked(drain)});
    f.frame();
    EXPECT_FALSE(f.life(held).ending) << "the ticks leave the casting glow";
    EXPECT_EQ(f.showing(burst).size(), 1u);
    // A channel tick carries no projectile id, so no hit event can ever end these bolts. They end
    // at their aim point instead, and one of them carries the impact so that it shows once and not
    // twice.
    const std::vector<Entity> bolts = f.showing(bolt);
    ASSERT_EQ(bolts.size(), 2u) << "two mirrored bolts";
    std::vector<float> curves;
    int with_impact = 0;
    for (const Entity b : bolts) {
        const Missile& flight = *f.get<Missile>(b);
        curves.push_back(flight.curve);
        with_impact += flight.impact ? 1 : 0;
        EXPECT_TRUE(flight.ends_at_aim);
        // The bolt's look names no trail colour, so the colour of the spell's school is used.
        EXPECT_EQ(flight.trail, school_color(content::School::Shadow));
    }
    // Sorted because the order in which the entities are found says nothing about which bolt
    // curves which way.
    std::ranges::sort(curves);
    EXPECT_EQ(curves, (std::vector<float>{-2.5f, 2.5f}));
    EXPECT_EQ(with_impact, 1) << "only the first bolt lands with the impact";

    f.send({went_off(drain)});
    f.frame();
    EXPECT_TRUE(f.life(held).ending);
    // The one burst counted here is still the tick's, playing on. A second would mean the
    // channel's end had shown the launch effects as well.
    EXPECT_EQ(f.showing(burst).size(), 1u) << "the channel's end shows nothing more";
}

// The launch stores the missile under its projectile id, and the hit takes it out again, so the id
// is free before the missile has landed.
TEST_F(EffectEvents, AMissileFliesFromItsLaunchToItsHitAndLandsWithTheImpact) {
    f.send({launched(7, frostbolt)});
    f.frame();
    const Entity missile = f.first(bolt);
    ASSERT_TRUE(f.has<Missile>(missile));
    EXPECT_EQ(f.effects().missiles.at(7), missile);
    EXPECT_TRUE(f.has<Trail>(missile)) << "a spell's missile leaves at once";
    EXPECT_EQ(f.get<Missile>(missile)->delay, 0.0f);

    f.send({hit(7)});
    f.frame();
    EXPECT_FALSE(f.effects().missiles.contains(7));
    // A struck missile does not vanish where it is: it dashes the rest of the way first. After one
    // frame it has flown about 3 of the 12 m, so a few more frames are allowed before the impact
    // is looked for.
    for (int i = 0; i < 3 && f.showing(splash).empty(); ++i) {
        f.frame();
    }
    EXPECT_FALSE(f.has<Missile>(missile)) << "landed";
    // Only the flight is over: the same entity stays without its Missile component and plays its
    // model's death.
    EXPECT_TRUE(f.life(missile).ending);
    const std::vector<Entity> impacts = f.showing(splash);
    ASSERT_EQ(impacts.size(), 1u);
    EXPECT_EQ(f.get<transform::Transform>(impacts.front())->translation,
              glm::vec3(12.0f, 0.0f, 0.0f))
        << "on the struck unit";

    // The id was erased at the first hit, so this one finds no missile and cannot spawn a second
    // impact.
    f.send({hit(7)});
    f.frame();
    EXPECT_EQ(f.showing(splash).size(), 1u) << "a second hit for the projectile does nothing";
}

// Both events arrive in one batch, so the launch has to be on record under its id before the hit
// is handled, or the hit would be lost and the missile would never be struck.
TEST_F(EffectEvents, ALaunchAndItsHitInOneTickStrikeTheNewMissile) {
    f.send({launched(9, frostbolt), hit(9)});
    f.frame();
    const Entity missile = f.first(bolt);
    // Either outcome is right: the missile is still on its way and marked as struck, or the dash
    // has already brought it down within this frame.
    EXPECT_TRUE(f.has<Struck>(missile) || !f.has<Missile>(missile));
    EXPECT_TRUE(f.get<Missile>(missile) == nullptr || f.get<Missile>(missile)->dash.active);
}

// Neither spell gets a missile. With a strike the launch leaves a pending impact that the hit with
// the same id shows and removes; without one the hit has nothing to show.
TEST_F(EffectEvents, ASpellWithoutAProjectileSpeedShowsItsImpactAtTheHitOnlyWithAStrike) {
    struct Case {
        std::string what;
        content::SpellId spell;
        std::size_t impacts;
    };
    const std::vector<Case> cases = {{"with a strike", smite, 1}, {"without a strike", plain, 0}};
    std::uint32_t projectile = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The impact of the first case may still be on show in the second, so only the increase is
        // compared.
        const std::size_t before = f.showing(splash).size();
        f.send({launched(projectile, c.spell)});
        f.frame();
        EXPECT_TRUE(f.showing(bolt).empty()) << "no missile";
        f.send({hit(projectile)});
        f.frame();
        EXPECT_EQ(f.showing(splash).size() - before, c.impacts);
        ++projectile;
    }
    // Both spells are Holy, but the flash belongs to the shown impact, so only smite's hit makes
    // one.
    EXPECT_EQ(f.named("spell flash").size(), 1u) << "the Holy impact flashes at the hit";
    EXPECT_TRUE(f.effects().pending_impacts.empty());
}

// A shot is held back 0.12 s after its launch event and then flies faster, so that it still
// arrives when the content's speed says: 12 m at 30 m/s is 0.4 s, which leaves 0.28 s and gives
// about 42.9 m/s.
TEST_F(EffectEvents, AnAutoAttackShotWaitsAndTakesItsTrailOrTheSchoolColour) {
    struct Case {
        std::string what;
        std::optional<content::visuals::Color> trail;
        glm::vec3 color;
    };
    const std::vector<Case> cases = {
        {"the school's colour", std::nullopt, glm::vec3(0.95f, 0.38f, 0.2f)},
        {"its trail colour", content::visuals::Color{0.1f, 0.2f, 0.3f},
         glm::vec3(0.1f, 0.2f, 0.3f)},
    };
    std::uint32_t projectile = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The running app's own visuals are changed, as the fixture's copy is no longer read once
        // the app has started.
        f.app.world()
            .resource<content::visuals::Visuals>()
            .classes[play::test::classes::rogue]
            .shot->trail = c.trail;
        f.send({launched(projectile, std::nullopt, enemy)});
        f.app.update();
        const std::vector<Entity> shots = f.showing(arrow);
        ASSERT_FALSE(shots.empty());
        // The first case's shot may still be in the air, so the newest is taken.
        const Missile& flight = *f.get<Missile>(shots.back());
        EXPECT_FLOAT_EQ(flight.delay, 0.12f - 0.1f) << "waited one frame of its 0.12 s";
        EXPECT_NEAR(flight.speed, 12.0f / (0.4f - 0.12f), 1e-3f) << "and makes up for the wait";
        EXPECT_EQ(flight.trail, c.color);
        EXPECT_FALSE(flight.spell.has_value());
        EXPECT_FALSE(f.has<Trail>(shots.back())) << "no trail while it waits";
        ++projectile;
    }
}

// The pet's own volume of 0.5 applies everywhere. The further factor of 0.35 needs both
// conditions, the town and a foreign owner, giving 0.175; each of the other two cases fails one of
// them and stays at 0.5.
TEST_F(EffectEvents, PetShotsPlayAtThePetsVolumeQuietenedInTheTownForOtherPlayers) {
    struct Case {
        std::string what;
        bool town;
        std::uint16_t shooter;
        std::optional<float> hush;
    };
    const std::vector<Case> cases = {
        {"another player's pet in the town", true, foreign_pet, 0.5f * 0.35f},
        {"the player's own pet in the town", true, play::test::units::pet, 0.5f},
        {"another player's pet in an arena", false, foreign_pet, 0.5f},
    };
    std::uint32_t projectile = 70;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.in_town(c.town);
        f.send({launched(projectile++, std::nullopt, c.shooter)});
        f.frame();
        const std::vector<Entity> shots = f.showing(spit);
        ASSERT_FALSE(shots.empty());
        const wc3::Hush* hush = f.get<wc3::Hush>(shots.back());
        ASSERT_EQ(hush != nullptr, c.hush.has_value());
        if (hush != nullptr) {
            EXPECT_FLOAT_EQ(hush->volume, *c.hush);
        }
    }
}

// The rogue still has its projectile speed but loses its shot look here, while the set-up gives
// the ally's warrior neither. In both cases the launch must leave no entry in the missiles map
// either.
TEST_F(EffectEvents, AShooterWithoutAShotOrAProjectileSpeedShowsNoMissile) {
    f.app.world().resource<content::visuals::Visuals>().classes.clear();
    f.send({launched(50, std::nullopt, enemy)});
    f.frame();
    f.send({launched(51, std::nullopt, ally)});
    f.frame();
    EXPECT_TRUE(f.showing(arrow).empty());
    EXPECT_TRUE(f.effects().missiles.empty());
}

// Two kinds of damage must show nothing: that of an aura whose hits are empty, and that of a
// spell, which names no aura. The poison's hit then shows once and is not held, so it plays out by
// itself.
TEST_F(EffectEvents, AuraDamageShowsTheAurasSilentHitsOnlyWhenItHasThem) {
    f.send({test::damage(enemy, me, std::nullopt, bare)});
    f.send({test::damage(enemy, me, frostbolt, std::nullopt)});
    f.frame();
    EXPECT_TRUE(f.showing(sting).empty());
    f.send({test::damage(enemy, me, std::nullopt, poison)});
    f.frame();
    const Entity shown = f.first(sting);
    ASSERT_TRUE(f.alive(shown));
    EXPECT_TRUE(f.has<wc3::Silent>(shown));
    EXPECT_FALSE(f.life(shown).held);
}

// Ids the pack does not know must be passed over without failing at any stage of a cast. The
// casting list is keyed by caster and not by spell, so the glow of the known spell still ends.
TEST_F(EffectEvents, UnknownSpellIdsShowNothingButStillEndTheCastingGlows) {
    const content::SpellId unknown = 900;
    f.send({cast(frostbolt)});
    f.frame();
    const Entity held = f.first(glow);
    f.send({cast(unknown), went_off(unknown), launched(60, unknown), hit(60)});
    f.frame();
    EXPECT_TRUE(f.life(held).ending);
    EXPECT_TRUE(f.showing(burst).empty());
    EXPECT_TRUE(f.showing(bolt).empty());
    // The launch and hit of an unknown spell together must leave nothing waiting.
    EXPECT_TRUE(f.effects().pending_impacts.empty());
}

}  // namespace events_test
}  // namespace
}  // namespace vornhall::play::fx
