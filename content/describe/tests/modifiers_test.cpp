// The phrases of aura modifiers: every kind's own phrase, and the rules that fold several
// modifiers of one aura into one phrase.

#include "content/describe/modifiers.hpp"

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "content/describe/phrasing.hpp"
#include "content/describe/tests/describe_fixture.hpp"

namespace vornhall::content::describe {
namespace {

namespace cm = checked_modifier;
namespace fx = test::fixture;
using Phrases = std::vector<std::string>;

/// An aura of `modifiers` and the phrases it must read as.
struct ModifierCase {
    // Rows fill these fields by position or by name, and both ways depend on the order of
    // declaration: a bare third value in a row is the dose count. Moving a field means going
    // through both tables.
    std::vector<Modifier> modifiers;
    // Compared in order and in full. Folding can leave fewer phrases than modifiers, and an aura
    // without modifiers must give an empty list.
    Phrases phrases;
    // The aura's dose count feeds several wordings: "per dose (up to 5)", "each of the next 3",
    // "holding 3 charges", or a total such as 5% a dose giving 25% at 5. With the default of 1 the
    // dose wording can drop out, as in "taking 10% less damage".
    std::uint8_t doses = 1;
    // Who carries the aura, as the phrase names them. It decides pronoun and verb together:
    // "damage you take", "damage it takes", and "damage they take" for "them".
    std::string_view subject = "you";
    // The part before the dot names the class whose resource a phrase falls back on when the
    // modifier names none: "rogue.adrenaline" gives Energy. A modifier with its own resource, such
    // as Runic Power, reads the same under the default id.
    std::string carrier_id = "mage.test";
    // Gives the aura a replacement model. Disorient and Incapacitate then read as "polymorphed",
    // whereas Stun stays "stunned", so the model alone doesn't decide the word.
    bool model = false;
};

// Turns a row into a real aura and describes it through the public entry point, so both tables
// exercise the folding rules as well as the wording of single modifiers.
Phrases phrases_of(const Pack& pack, const ModifierCase& c) {
    AuraEntry aura = test::carrier(c.modifiers, c.doses);
    // Set after the carrier is built, so that the row's id replaces whatever id the fixture gave
    // it. Rows about class resources depend on this.
    aura.id = c.carrier_id;
    if (c.model) {
        // Left untouched for other rows, because a model on every aura would turn the plain
        // "disoriented" row into "polymorphed".
        aura.model = "war3.w3mod/units/critters/sheep/sheep.mdx";
    }
    return describe_aura_modifiers(pack, aura, c.subject);
}

// One or more rows per modifier kind, in the kinds' order.
const std::vector<ModifierCase>& single_kind_cases() {
    // Times are in ticks, 30 to the second: a period of 45 reads as 1.5 sec, and 300 as 10 sec.
    // Factors read as their distance from 1, so 1.1 is 10% more, 0.6 is 40% less, and exactly 1
    // falls on the "more" side as 0% more. A sign can carry the meaning too: a negative periodic
    // amount is healing, so -120 reads "healed for 120". Amounts of zero and absent auras drop
    // their clause, as the Pulse and Thorns rows show.
    static const std::vector<ModifierCase> cases = {
        {{cm::Control{Control::Stun}}, {"stunned"}},
        {.modifiers = {cm::Control{Control::Stun}}, .phrases = {"stunned"}, .model = true},
        {{cm::Control{Control::Disorient}}, {"disoriented"}},
        {.modifiers = {cm::Control{Control::Disorient}}, .phrases = {"polymorphed"}, .model = true},
        {.modifiers = {cm::Control{Control::Incapacitate}},
         .phrases = {"polymorphed"},
         .model = true},
        {{cm::Control{Control::Horror}}, {"horrified"}},
        {{cm::Frozen{}}, {"frozen"}},
        {{cm::Slow{0.5f}}, {"slowed by 50%"}},
        {{cm::FadingSlow{0.3f}}, {"slowed by 30%, easing to nothing as it runs out"}},
        {{cm::MagicAbsorb{0.75f, 2600}}, {"absorbing 75% of all magic damage, up to 2600"}},
        {{cm::WardMagic{}}, {"kept from harmful magic effects"}},
        {{cm::HealAbsorb{800}}, {"absorbing the next 800 healing for each application"}},
        {{cm::Reaper{0.3f, 500.0f}},
         {"marked: if below 30% health as it ends, you take 500 damage"}},
        {{cm::Drain{10.0f}}, {"draining 10 of the first resource a second, until none is left"}},
        {{cm::Purgatory{fx::chill, fx::chill}},
         {"kept from death once: a killing blow leaves 1 health and a debt of healing"}},
        {{cm::Reprieve{}},
         {"unable to die until this ends, and slain if the healing isn't paid off"}},
        {{cm::Mirrored{}}, {"turning its next spell at the one who put this on back on itself"}},
        {{cm::Feeds{0.2f}}, {"healing its master for 20% of the damage it deals"}},
        {{cm::Intercept{0.5f, 0.25f}},
         {"sending 50% of the damage dealt to the allies of the one who put this on to them "
          "instead, who take 25% of it"}},
        {{cm::HealingBank{fx::regrowth, 0.5f, fx::shield, 1000, fx::obliterate}},
         {"storing 50% of Regrowth's healing, up to 1000, for the next Obliterate to deal"}},
        // The shield amount is the first Absorb of the named aura.
        {{cm::Overflow{10.0f, fx::shield}},
         {"turning healing past full health into a shield on the nearest ally within 10 m, up "
          "to 500"}},
        {{cm::Overflow{10.0f, fx::chill}},
         {"turning healing past full health into a shield on the nearest ally within 10 m, up "
          "to 0"}},
        {{cm::ImmuneAll{}}, {"immune to all damage and harmful effects"}},
        {{cm::ImmuneControl{Control::Fear}}, {"immune to fear effects"}},
        {{cm::Absorb{900}}, {"shielded from the next 900 damage"}},
        {{cm::DamageTaken{1.1f}}, {"taking 10% more damage"}},
        {{cm::DamageTaken{0.6f}}, {"taking 40% less damage"}},
        {{cm::DamageTaken{1.0f}}, {"taking 0% more damage"}},
        {{cm::AreaDamageTaken{0.7f}}, {"taking 30% less damage from area effects"}},
        {{cm::HealingTaken{0.5f}}, {"healed 50% less"}},
        {{cm::HealingTaken{1.2f}}, {"healed 20% more"}},
        {{cm::Periodic{30, -120.0f}}, {"healed for 120 every 1 sec"}},
        {{cm::Periodic{45, 50.0f}}, {"taking 50 damage every 1.5 sec per dose (up to 5)"}, 5},
        {.modifiers = {cm::ReflectSpell{}},
         .phrases = {"reflecting the next harmful spell cast at them"},
         .subject = "them"},
        {{cm::Crit{-0.1f}}, {"at \u221210% crit chance"}},
        {{cm::Crit{0.05f}}, {"at +5% crit chance"}},
        {{cm::Dodge{0.1f}}, {"at +10% dodge chance"}},
        {{cm::Health{200}}, {"with 200 more maximum health"}},
        {{cm::SwingDamage{15}}, {"dealing 15 more damage with auto-attacks"}},
        {{cm::DamageDealt{0.9f}}, {"dealing 10% less damage"}},
        {{cm::DamageDealt{1.25f}}, {"dealing 25% more damage"}},
        {{cm::CritVs{Control::Stun, 0.5f}}, {"at +50% crit chance against stunned targets"}},
        {{cm::CritVsFrozen{1.0f}}, {"at +100% crit chance against frozen targets"}},
        {{cm::Pulse{30, 6.0f, 60.0f, std::nullopt, School::Fire, false}},
         {"dealing 60 damage to enemies within 6 m every 1 sec"}},
        // Without damage the area is said in the aura's part.
        {{cm::Pulse{30, 8.0f, 0.0f, fx::chill, std::nullopt, false}},
         {"keeping enemies within 8 m slowed by 50%"}},
        {{cm::Pulse{60, 5.0f, 40.0f, fx::chill, std::nullopt, true}},
         {"dealing 40 damage to enemies within 5 m every 2 sec and keeping them slowed by 50%"}},
        {{cm::Speed{0.3f}}, {"running 30% faster"}},
        {{cm::ImmuneSlow{}}, {"immune to slow effects"}},
        {{cm::Leech{0.2f}}, {"healed for 20% of the damage dealt"}},
        {{cm::CritLeech{0.5f}}, {"healed for 50% of the damage dealt by critical strikes"}},
        {{cm::Uninterruptible{}}, {"immune to interrupts"}},
        {{cm::Occupied{}}, {"unable to attack or use other abilities"}},
        {{cm::Quicken{fx::regrowth}}, {"able to cast the next Regrowth instantly"}},
        {{cm::MoveCast{fx::arcane_blast}}, {"able to cast Arcane Blast while moving"}},
        {{cm::MoveCastOnce{fx::arcane_blast}}, {"able to cast the next Arcane Blast while moving"}},
        {{cm::SparesFragile{}},
         {"passing over enemies in stealth or held by a control that damage would break"}},
        {{cm::MoveCastAt{fx::arcane_blast, fx::chill, 15}},
         {"able to cast Arcane Blast while moving at a target with its Chill on it"}},
        {{cm::Mending{60, 0.05f, 20.0f, std::nullopt}},
         {"healing you for 5% of its health every 2 sec, or the most injured ally within 20 m "
          "at full health"}},
        {{cm::Ward{Control::Stun}}, {"warded against the next stun effect"}},
        {{cm::ShieldOnHeal{0.3f, fx::shield}},
         {"shielding those you heal for 30% of the heal, overhealing included, up to 500"}},
        {.modifiers = {cm::ShieldOnHeal{0.3f, fx::shield}},
         .phrases = {"shielding those it heals for 30% of the heal, overhealing included, up to "
                     "500"},
         .subject = "it"},
        {{cm::Atonement{School::Shadow, 0.4f, 30.0f}},
         {"healing the most injured ally within 30 m for 40% of Shadow damage dealt"}},
        {{cm::SchoolDamageDealt{School::Fire, 1.15f}}, {"dealing 15% more Fire damage"}},
        {{cm::SchoolDamageDealt{School::Frost, 0.5f}}, {"dealing 50% less Frost damage"}},
        {{cm::SchoolDamageTaken{School::Physical, 0.9f}}, {"taking 10% less Physical damage"}},
        {{cm::LockSchool{School::Holy}}, {"unable to cast Holy spells"}},
        {{cm::DispelBackfire{fx::chill}}, {"slowed by 50% whoever dispels it, for 3 sec"}},
        {{cm::Poison{fx::deadly_poison}, cm::Slow{0.1f}},
         {"poisoning with each weapon hit: the target is taking 30 damage every 2 sec for 12 sec",
          "slowed by 10%"}},
        {{cm::Wounding{fx::crippling}},
         {"wounding with each blow: the target is slowed by 50% for 1.5 sec"}},
        {{cm::Stealth{}}, {"stealthed: enemies can't see or target you"}},
        {{cm::ActsStealthed{}}, {"able to use openers as if stealthed"}},
        {{cm::ImmuneMagic{}}, {"immune to magic damage and magic effects"}},
        {{cm::FeignDeath{}},
         {"feigning death: enemies lose you, and moving or acting gets you up"}},
        {{cm::Pacify{}}, {"unable to attack or cast at enemies"}},
        {{cm::Scale{1.5f}}, {"grown 50% larger"}},
        {{cm::Scale{0.8f}}, {"shrunk 20% smaller"}},
        {{cm::Redirect{0.3f}}, {"sharing 30% of the damage you take with a pet"}},
        {.modifiers = {cm::Redirect{0.3f}},
         .phrases = {"sharing 30% of the damage they take with a pet"},
         .subject = "them"},
        {{cm::NoCritsTaken{}}, {"safe from critical strikes"}},
        {{cm::Explode{School::Fire, 400.0f, 200.0f, 8.0f, true}},
         {"set to explode when it ends or when dispelled, for 400 Fire damage, and 200 to other "
          "enemies within 8 m"}},
        {{cm::Explode{School::Shadow, 300.0f, 0.0f, 0.0f, false}},
         {"set to explode when it ends, for 300 Shadow damage"}},
        {{cm::Empower{fx::mangle, 1.3f}},
         {"dealing 30% more damage with the next Mangle (each of the next 3)"},
         3},
        {{cm::Empower{fx::regrowth, 1.5f}}, {"healing 50% more with the next Regrowth"}},
        {{cm::FreeCast{fx::obliterate}}, {"able to cast the next Obliterate for free"}},
        {{cm::SureCrit{fx::obliterate}}, {"sure to crit with the next Obliterate"}},
        {.modifiers = {cm::ReflectSpells{}},
         .phrases = {"reflecting harmful spells cast at it"},
         .subject = "it"},
        {{cm::Recharge{fx::frost_strike, 2}}, {"recharging Frost Strike 2 times as fast"}},
        {{cm::AttackSpeed{0.25f}}, {"attacking 25% faster"}},
        {{cm::AttackSpeedPerDose{0.05f}}, {"attacking 5% faster for each dose, 25% at 5"}, 5},
        {{cm::ManaBurn{60, 100.0f}}, {"losing 100 mana every 2 sec"}},
        {.modifiers = {cm::Energize{30, 10.0f, std::nullopt}},
         .phrases = {"gaining 10 Energy every 1 sec"},
         .carrier_id = "rogue.adrenaline"},
        {{cm::Energize{30, 10.0f, ResourceKind::RunicPower}},
         {"gaining 10 Runic Power every 1 sec"}},
        {{cm::Cleave{5.0f, 0.5f}},
         {"hitting other enemies within 5 m of the target for 50% of each attack"}},
        {{cm::Sweep{8.0f, 0.3f, true}},
         {"hitting other enemies within 8 m of each target for 30% of all damage dealt, passing "
          "over those under a control damage would break"}},
        {{cm::Sweep{8.0f, 0.3f, false}},
         {"hitting other enemies within 8 m of each target for 30% of all damage dealt"}},
        {.modifiers = {cm::Bond{0.2f}},
         .phrases = {"healing their partner for 20% of the damage dealt"},
         .subject = "them"},
        {{cm::Bond{0.2f}}, {"healing your partner for 20% of the damage dealt"}},
        {{cm::ImmunePhysical{}},
         {"immune to physical damage and physical effects, but unable to make physical attacks"}},
        {{cm::HealingDone{1.2f}}, {"healing 20% more"}},
        {{cm::HealingDone{0.75f}}, {"healing 25% less"}},
        {{cm::Unbound{fx::execute}}, {"able to cast Execute on a target at any health"}},
        {{cm::Unbound{fx::ambush}}, {"able to cast Ambush whatever its conditions"}},
        {{cm::Beacon{0.4f}}, {"healed for 40% of the caster's heals on others"}},
        {{cm::Sacrifice{0.3f}}, {"passing 30% of the damage you take to the caster"}},
        {{cm::Retaliate{0.2f}},
         {"hurting enemies whose weapon blows land on you for 20% of each, as Holy damage"}},
        {{cm::HealsAttackers{50.0f}}, {"healing whoever strikes you for 50 a blow"}},
        {{cm::Haste{-0.2f}}, {"taking 25% longer to cast"}},
        {{cm::Haste{0.1f}}, {"casting 10% faster"}},
        {{cm::GlobalHaste{0.25f}}, {"with a global cooldown 20% shorter"}},
        {{cm::GlobalCooldown{30}}, {"with a global cooldown of 1 sec"}},
        {{cm::Siphon{0.5f}}, {"healing its caster for 50% of the damage"}},
        {{cm::Grows{3}}, {"the damage growing as it goes, to 3 times as much by its end"}},
        {{cm::Steady{}}, {"not pushed back by damage while casting or channeling"}},
        {{cm::DotLeech{0.25f}}, {"healed for 25% of the damage you deal over time"}},
        {{cm::DotsTaken{1.2f}}, {"taking 20% more damage over time from the caster"}},
        {{cm::BleedsTaken{1.3f}}, {"taking 30% more damage from the caster's bleeds"}},
        {{cm::HitsTaken{1.1f}}, {"taking 10% more damage from the caster's abilities"}},
        {{cm::DamagePerDose{0.05f}}, {"dealing 5% more damage a dose"}},
        {{cm::SchoolDamagePerDose{School::Nature, 0.1f}},
         {"dealing 10% more Nature damage a dose"}},
        {{cm::Focused{}}, {"until you turn on another target"}},
        {.modifiers = {cm::Focused{}},
         .phrases = {"until they turn on another target"},
         .subject = "them"},
        {{cm::Then{fx::chill}}, {"then put under Chill as it ends"}},
        {{cm::MaxHealth{0.8f}}, {"with 20% less maximum health"}},
        {{cm::MaxHealth{1.1f}}, {"with 10% more maximum health"}},
        {{cm::Revealed{}}, {"unable to stealth or turn invisible"}},
        {{cm::Unhealable{}}, {"beyond any healing"}},
        {{cm::Bloom{800.0f}},
         {"blooming for 800 per dose (up to 3) when it ends or is dispelled"},
         3},
        {{cm::Spread{fx::chill}}, {"able to keep Chill on any number of allies"}},
        {{cm::HealPerHot{fx::regrowth, 0.1f}},
         {"healing 10% more with Regrowth for each of your heals over time on the target"}},
        {{cm::Thorns{20.0f, std::nullopt}},
         {"answering each weapon blow that lands on you by dealing 20 Nature damage"}},
        {{cm::Thorns{20.0f, fx::chill}},
         {"answering each weapon blow that lands on you by dealing 20 Nature damage and putting "
          "Chill on them"}},
        {{cm::Thorns{0.0f, fx::chill}},
         {"answering each weapon blow that lands on you by putting Chill on them"}},
        {{cm::Clearcasting{}}, {"able to cast the next spell that deals damage or heals for free"}},
        {{cm::Instant{fx::arcane_blast}}, {"casting Arcane Blast instantly"}},
        {{cm::CostFactor{0.5f}}, {"paying 50% less for abilities"}},
        {{cm::CostFactor{1.1f}}, {"paying 10% more for abilities"}},
        {{cm::DamageTakenPerDose{-0.02f}}, {"taking 2% more damage per dose (up to 12)"}, 12},
        {{cm::DamageTakenPerDose{0.1f}}, {"taking 10% less damage"}},
        {{cm::Seed{0.2f, fx::chill}},
         {"planting Chill with each direct heal: the next blow on its target heals it for 20% of "
          "the heal"}},
        {{cm::Rally{60, 10.0f, fx::chill}}, {"keeping Chill on you and allies within 10 m"}},
        {{cm::DotsEmpower{0.1f}},
         {"dealing 10% more damage, over time too, for each of your damage-over-time effects on "
          "whoever you hit"}},
        {.modifiers = {cm::DotsEmpower{0.1f}},
         .phrases = {"dealing 10% more damage, over time too, for each of their damage-over-time "
                     "effects on whoever they hit"},
         .subject = "them"},
        {{cm::SchoolLeech{School::Shadow, 0.15f}},
         {"healed for 15% of the Shadow damage dealt, over time too"}},
        {{cm::Reversed{}}, {"dealing healing instead of damage, and damage instead of healing"}},
        {{cm::Grounding{30.0f}}, {"drawing the next harmful spell cast at an ally within 30 m"}},
        {{cm::Orbs{OrbsOn::WeaponBlow, cm::OrbStrike{100.0f, std::nullopt}, 60}},
         {"holding 3 charges: an enemy's weapon blow on you uses one up, dealing 100 Nature "
          "damage to the striker, at most once every 2 sec"},
         3},
        {{cm::Orbs{OrbsOn::WeaponBlow, cm::OrbStrike{100.0f, fx::chill}, 0}},
         {"holding 3 charges: an enemy's weapon blow on you uses one up, dealing 100 Nature "
          "damage to the striker and putting Chill on it"},
         3},
        {{cm::Orbs{OrbsOn::Damage, orb_effect::Heal{120.0f}, 0}},
         {"holding 3 charges: damage you take uses one up, healing you for 120"},
         3},
        {.modifiers = {cm::Orbs{OrbsOn::Damage, orb_effect::Heal{120.0f}, 0}},
         .phrases = {"holding 3 charges: damage it takes uses one up, healing it for 120"},
         .doses = 3,
         .subject = "it"},
        {.modifiers = {cm::Orbs{OrbsOn::Damage, orb_effect::Mana{200.0f}, 0}},
         .phrases = {"holding 2 charges: damage it takes uses one up, giving them 200 Mana"},
         .doses = 2,
         .subject = "them"},
        {{cm::OrbsReturn{300}}, {"getting a spent charge back every 10 sec"}},
        {{cm::Hurry{fx::arcane_blast, 0.5f}}, {"casting the next Arcane Blast 50% faster"}},
        {{cm::HurryAll{fx::arcane_blast, 0.25f, 1.0f}},
         {"each taking 25% off the next Arcane Blast's cast, which uses them all"}},
        {{cm::HurryAll{fx::arcane_blast, 0.25f, 0.75f}},
         {"each taking 25% off the next Arcane Blast's cast, 75% at most, which uses them all"}},
        {{cm::Fades{150}}, {"losing one every 5 sec while no enemy is in sight"}},
        {{cm::Unkickable{fx::arcane_blast, 3}},
         {"casting Arcane Blast without interruption while holding 3 or more"}},
        {{cm::Doom{fx::arcane_blast, 4, fx::chill, 0.5f}},
         {"turning Arcane Blast of 4 or more into Chill: 50% of its damage, later"}},
        {{cm::BurstOnCast{100.0f}},
         {"taking 100 damage each time you finish a cast (a dose each)"}},
        {{cm::Returns{fx::chill}},
         {"giving the doses left back to the caster as Chill when it ends or is dispelled"}},
        {{cm::Echo{fx::regrowth, 0.3f, 15.0f}},
         {"healing the most injured other ally within 15 m of the target for 30% of each "
          "Regrowth"}},
        {{cm::Link{}}, {"sharing the damage taken evenly with everyone linked"}},
        {.modifiers = {cm::ResourceOnHit{5.0f}},
         .phrases = {"gaining 5 Energy with each swing or weapon strike that lands"},
         .carrier_id = "rogue.combat"},
        {{cm::CarriesPoints{}}, {"keeping combo points from one target to the next"}},
        {{cm::SpeedPerDose{0.1f}}, {"running 10% faster for each dose, 30% at 3"}, 3},
        // A class the pack doesn't have, and an id without a class, give the word "resource".
        {.modifiers = {cm::ResourceOnSwing{10.0f}},
         .phrases = {"gaining 10 resource with each swing that lands"},
         .carrier_id = "nobody.test"},
        {.modifiers = {cm::ResourceOnSwing{10.0f}},
         .phrases = {"gaining 10 resource with each swing that lands"},
         .carrier_id = "orphan"},
        {{cm::HitsTakenPerDose{0.05f}},
         {"taking 5% more damage from the caster's attacks and swings for each dose, 20% at 4"},
         4},
        {{cm::Ripens{fx::chill}}, {"turning into Chill at 5 doses"}, 5},
        {{cm::Exposed{School::Fire, 1.1f}},
         {"taking 10% more from the next 3 Fire spells of its caster"},
         3},
        {{cm::EmpowerAll{fx::frost_strike, 0.1f, true}},
         {"making Frost Strike deal 10% more damage for each dose"}},
        {{cm::EmpowerAll{fx::frost_strike, 0.1f, false}},
         {"making the next Frost Strike use up every dose for 10% more damage each"}},
        {{cm::Overload{fx::frost_strike, 0.5f}},
         {"calling a second bolt behind each Frost Strike, for 50% of its damage"}},
        {{cm::Cleanses{}}, {"cleansing you of the newest harmful magic effect as it lands"}},
        {{cm::ControlledDamageTaken{0.7f}},
         {"taking 30% less damage while stunned, feared or silenced"}},
        {{cm::HeldByChannel{}}, {"held while its caster channels"}},
        {{cm::CostPerDose{fx::arcane_blast, 0.75f}},
         {"paying 75% more for Arcane Blast per dose (up to 4)"},
         4},
    };
    // Haste rows need care when edited, because time is the inverse of rate. Haste of -0.2 makes a
    // cast last 1 / 0.8 = 1.25 times as long, hence "25% longer", and global haste of 0.25 gives 1
    // / 1.25 = 0.8, hence "20% shorter". A positive cast haste is quoted as the rate itself, so
    // 0.1 reads "10% faster".
    return cases;
}

// Auras whose modifiers fold together.
const std::vector<ModifierCase>& grouped_cases() {
    using S = School;
    // Builds resistances for all seven schools. The first argument fills every magic school but
    // Fire, despite its name, so passing two different numbers makes Fire the single odd one out.
    // Physical stays at 0.9 to show that it takes no part in the fold.
    const auto magic = [](float arcane, float fire) {
        // The order matters to the expected text: when the schools don't fold, their phrases come
        // out in this order, with Physical last.
        return std::vector<Modifier>{
            cm::SchoolDamageTaken{S::Arcane, arcane}, cm::SchoolDamageTaken{S::Fire, fire},
            cm::SchoolDamageTaken{S::Frost, arcane},  cm::SchoolDamageTaken{S::Nature, arcane},
            cm::SchoolDamageTaken{S::Shadow, arcane}, cm::SchoolDamageTaken{S::Holy, arcane},
            cm::SchoolDamageTaken{S::Physical, 0.9f}};
    };
    // Worked numbers for the products: 0.8 × 0.5 = 0.4 reads as 60% less, 1.1 × 1.1 = 1.21 as 21%
    // more, and 0.5 × 0.5 = 0.25 as 75% less. Unrelated modifiers sit between the members of some
    // groups to pin down that the folded phrase takes the place of the group's first member.
    // Next-cast phrases fold only if their numbers agree: Hurry at 0.5 and at 0.3 stay two phrases
    // even for the same spell.
    static const std::vector<ModifierCase> cases = {
        {{}, {}},
        // Every immunity in one list, at the place of the first.
        {{cm::ImmuneControl{Control::Stun}, cm::Slow{0.5f}, cm::ImmuneControl{Control::Fear},
          cm::ImmuneSlow{}},
         {"immune to stun, fear and slow effects", "slowed by 50%"}},
        {{cm::ImmuneControl{Control::Root}, cm::ImmuneControl{Control::Root}},
         {"immune to root and root effects"}},
        // All six magic schools alike read as magic damage; Physical keeps its own phrase.
        {magic(0.8f, 0.8f), {"taking 20% less magic damage", "taking 10% less Physical damage"}},
        {magic(0.8f, 0.79f),
         {"taking 20% less Arcane damage", "taking 21% less Fire damage",
          "taking 20% less Frost damage", "taking 20% less Nature damage",
          "taking 20% less Shadow damage", "taking 20% less Holy damage",
          "taking 10% less Physical damage"}},
        {{cm::SchoolDamageTaken{S::Arcane, 1.2f}, cm::SchoolDamageTaken{S::Fire, 1.2f},
          cm::SchoolDamageTaken{S::Frost, 1.2f}, cm::SchoolDamageTaken{S::Nature, 1.2f},
          cm::SchoolDamageTaken{S::Shadow, 1.2f}, cm::SchoolDamageTaken{S::Holy, 1.2f}},
         {"taking 20% more magic damage"}},
        // Only the first modifier of each school counts towards the magic factor.
        {{cm::SchoolDamageTaken{S::Arcane, 0.5f}, cm::SchoolDamageTaken{S::Fire, 0.5f},
          cm::SchoolDamageTaken{S::Frost, 0.5f}, cm::SchoolDamageTaken{S::Nature, 0.5f},
          cm::SchoolDamageTaken{S::Shadow, 0.5f}, cm::SchoolDamageTaken{S::Holy, 0.5f},
          cm::SchoolDamageTaken{S::Fire, 2.0f}},
         {"taking 50% less magic damage"}},
        // Repeated factors multiply into the first of their kind.
        {{cm::DamageTaken{0.8f}, cm::DamageTaken{0.5f}}, {"taking 60% less damage"}},
        {{cm::DamageDealt{1.1f}, cm::Slow{0.2f}, cm::HealingTaken{0.5f}, cm::DamageDealt{1.1f},
          cm::HealingTaken{0.5f}},
         {"dealing 21% more damage", "slowed by 20%", "healed 75% less"}},
        // Next casts of one key name every spell in one phrase.
        {{cm::SureCrit{fx::obliterate}, cm::SureCrit{fx::frost_strike}},
         {"sure to crit with the next Obliterate or Frost Strike"}},
        {{cm::Hurry{fx::arcane_blast, 0.5f}, cm::Hurry{fx::arcane_blast, 0.3f}},
         {"casting the next Arcane Blast 50% faster", "casting the next Arcane Blast 30% faster"}},
        {{cm::Hurry{fx::arcane_blast, 0.5f}, cm::Slow{0.2f}, cm::Hurry{fx::regrowth, 0.5f}},
         {"casting the next Arcane Blast or Regrowth 50% faster", "slowed by 20%"}},
        // The same factor on a healing spell and on a damage spell: two keys.
        {{cm::Empower{fx::mangle, 1.5f}, cm::Empower{fx::regrowth, 1.5f},
          cm::Empower{fx::obliterate, 1.5f}},
         {"dealing 50% more damage with the next Mangle or Obliterate (each of the next 2)",
          "healing 50% more with the next Regrowth (each of the next 2)"},
         2},
    };
    // The table is a function-local static, built on the first call and alive until the program
    // ends. That is why callers can hold a reference or a pointer to it while they loop.
    return cases;
}

// Kinds whose wording branches have a row for each branch, for example damage above and below a
// factor of 1, or a spell that heals beside one that deals damage. A new branch in the wording
// needs a row of its own, since the coverage check further down counts kinds and not branches.
TEST(ModifierPhrases, EachKindReadsItsOwnPhrase) {
    // One pack serves all rows. The rows hold ids into it, so names and numbers such as Regrowth,
    // or the 500 of the shield, come from the fixture and must change together with it.
    const Pack pack = test::make_describe_pack();
    for (const ModifierCase& c : single_kind_cases()) {
        // On failure the row is labelled by its first modifier's kind, so the row that joins
        // Poison and Slow shows up as Poison. Taking the first element needs a row with at least
        // one modifier, which holds for this whole table.
        EXPECT_EQ(phrases_of(pack, c), c.phrases)
            << modifier_kind_names[c.modifiers.front().index()];
    }
}

// These rows check what can't be seen from one modifier: which modifiers join, where the joined
// phrase stands, and which ones must stay apart.
TEST(ModifierPhrases, ModifiersOfOneAuraFoldTogether) {
    const Pack pack = test::make_describe_pack();
    for (const ModifierCase& c : grouped_cases()) {
        // The first row has no modifiers, and calling front() on an empty vector is undefined
        // behaviour, so the label has to test for that before it asks for a kind.
        EXPECT_EQ(phrases_of(pack, c), c.phrases)
            << (c.modifiers.empty() ? "none" : modifier_kind_names[c.modifiers.front().index()]);
    }
}

// Guards the tables themselves. Modifier kinds are told apart by their index in the variant, so a
// kind added without a row makes this fail even though every existing phrase still reads right.
TEST(ModifierPhrases, TheCasesReachEveryKind) {
    // A set, because many kinds occur in several rows and only their presence counts.
    std::set<std::size_t> reached;
    // The list holds pointers so that neither table is copied. Both tables count, so a kind needs
    // a row in just one of them.
    for (const auto* cases : {&single_kind_cases(), &grouped_cases()}) {
        for (const ModifierCase& c : *cases) {
            // Every modifier of a row is counted, not just the one that labels it, so a kind that
            // appears second in a group is reached too.
            for (const Modifier& modifier : c.modifiers) {
                reached.insert(modifier.index());
            }
        }
    }
    // Walks the indexes from 0 up to the number of kinds. EXPECT lets the loop go on after a
    // failure, so one run names all the kinds that lack a case.
    for (std::size_t kind = 0; kind < modifier_kind_count; ++kind) {
        EXPECT_TRUE(reached.contains(kind)) << modifier_kind_names[kind] << " has no case";
    }
}

// The kinds chosen here are ones that are otherwise worded as a list, such as immunities, school
// factors and next casts. Described singly, they must still give the full sentence, not a fragment
// meant for joining.
TEST(ModifierPhrases, AloneAModifierReadsAsItsGroupOfOne) {
    const Pack pack = test::make_describe_pack();
    // The aura has no modifiers of its own: the modifier is handed over separately, and the aura
    // supplies context such as the 3 doses. Those show in the Empower row as "each of the next 3",
    // while the SureCrit row leaves them unsaid.
    const AuraEntry aura = test::carrier({}, 3);
    const struct {
        Modifier modifier;
        const char* phrase;
    } cases[] = {
        {cm::ImmuneSlow{}, "immune to slow effects"},
        {cm::ImmuneControl{Control::Horror}, "immune to horror effects"},
        {cm::SchoolDamageTaken{School::Holy, 0.5f}, "taking 50% less Holy damage"},
        {cm::SureCrit{fx::mangle}, "sure to crit with the next Mangle"},
        {cm::Empower{fx::mangle, 2.0f},
         "dealing 100% more damage with the next Mangle (each of the next 3)"},
    };
    for (const auto& c : cases) {
        // The expected text holds a single phrase and not a list, which is the difference from
        // describing a whole aura.
        EXPECT_EQ(describe_modifier(pack, aura, c.modifier, "you"), c.phrase);
    }
}

// Some modifiers can be worded with no aura at hand, from the pack and a subject alone. The result
// is optional, so a caller can tell a kind that isn't worded this way from one that is.
TEST(ModifierPhrases, ExtraPhrasesNeedNoCarrier) {
    const Pack pack = test::make_describe_pack();
    // The same sentence as in the table of single kinds, where an aura was given. The subject
    // leaves no trace in it, as the phrase speaks only of the caster and the doses.
    EXPECT_EQ(describe_extra_modifier(pack, cm::Returns{fx::chill}, "it"),
              "giving the doses left back to the caster as Chill when it ends or is dispelled");
    // A subject that is a noun phrase becomes "they", just as "them" does, and the verb follows:
    // "they turn", not "the target turn".
    EXPECT_EQ(describe_extra_modifier(pack, cm::Focused{}, "the target"),
              "until they turn on another target");
    // Slow is an ordinary modifier, so the answer is no value at all, which differs from an empty
    // phrase.
    EXPECT_EQ(describe_extra_modifier(pack, cm::Slow{0.5f}, "you"), std::nullopt);
}

TEST(ModifierPhrases, SignedPercentagesUseTheMinusSign) {
    EXPECT_EQ(format_signed_percent(0.05f), "+5%");
    // Zero counts as positive and keeps its plus sign.
    EXPECT_EQ(format_signed_percent(0.0f), "+0%");
    EXPECT_EQ(format_signed_percent(-0.1f), "\u221210%");
    // Fractions of a percent are kept: -0.005 is half a percent and must not round to 0% or 1%.
    EXPECT_EQ(format_signed_percent(-0.005f), "\u22120.5%");
}

// Two auras that name each other would be described without end if nothing counted the depth. The
// expected text is rebuilt here from its frames, so it shows exactly where the description stops.
TEST(NestedAuras, AChainThatLeadsBackToItselfEndsAtTheDepthGuard) {
    Pack pack = test::make_describe_pack();
    // Bane backfires as Curse, and Curse poisons with Bane.
    const auto bane = static_cast<AuraId>(pack.auras.size());
    // An aura's id is its index in the pack. Each aura has to name the other before both exist, so
    // the two ids are worked out ahead from the current size.
    const auto curse = static_cast<AuraId>(bane + 1);
    // Bane must be added before Curse, with no other aura in between, or the ids worked out above
    // would point at the wrong entries.
    test::add_aura(pack, test::aura_of("warlock.bane", "Bane", {cm::DispelBackfire{curse}}));
    test::add_aura(pack, test::aura_of("warlock.curse", "Curse", {cm::Poison{bane}}));

    const Phrases phrases = describe_aura_modifiers(pack, pack.auras[bane], "you");
    // The braces mark where the nested aura's text goes. The "1 sec" is the duration that the
    // fixture gives both auras.
    const std::string backfire = "{} whoever dispels it, for 1 sec";
    const std::string poison = "poisoning with each weapon hit: the target is {} for 1 sec";
    // Depths 1 to 4 are described; the aura at depth 5 is only named.
    std::string expected = "Curse";
    // Builds the sentence from the inside out. Even depths are Bane, which backfires, and odd ones
    // Curse, which poisons, so depth 4 wraps the bare name "Curse" in a backfire and depth 0 adds
    // the outermost one. If the nesting limit changes, the 4 has to change with it, and so does
    // the starting name when the new limit is odd, since the innermost frame would then be a
    // poison that names Bane.
    for (int depth = 4; depth >= 0; --depth) {
        const std::string& frame = depth % 2 == 0 ? backfire : poison;
        // Splices the text built so far in place of the braces: what stands before them, the inner
        // text, then what follows, where adding 2 skips the two brace characters.
        expected =
            frame.substr(0, frame.find("{}")) + expected + frame.substr(frame.find("{}") + 2);
    }
    // The whole chain comes from one modifier of Bane, so it must be a single phrase however deep
    // it goes.
    EXPECT_EQ(phrases, Phrases{expected});
}

// The counterpart of the cycle: here the chain is finite and reaches exactly as deep as is
// allowed, which catches a guard that stops one level early.
TEST(NestedAuras, ChainsWithinTheGuardAreDescribedInFull) {
    Pack pack = test::make_describe_pack();
    // Starts at the innermost aura. Each turn of the loop makes it the target of a new wrapper, so
    // afterwards the variable holds the outermost one.
    AuraId inner = fx::chill;
    // The outermost wrapper is at depth 0, so with max_nesting_depth wrappers Chill itself sits at
    // depth max_nesting_depth, the last that is still described. One more wrapper would reduce it
    // to its name.
    for (int level = 0; level < max_nesting_depth; ++level) {
        // The level goes into the id to keep the ids distinct, while the shared name "Wrap" does
        // no harm, as neither check below looks for it.
        inner = test::add_aura(
            pack, test::aura_of(fmt::format("mage.wrap{}", level), "Wrap", {cm::Wounding{inner}}));
    }
    const std::string text = join_with_and(describe_aura_modifiers(pack, pack.auras[inner], "you"));
    // Only Chill lasts 3 sec, so finding that duration beside its slow shows that the text came
    // from Chill and not from a wrapper. Searching for a part keeps the check valid for any limit.
    EXPECT_NE(text.find("slowed by 50% for 3 sec"), std::string::npos) << text;
    // An aura past the limit is given by name, so the name turning up would mean that the
    // description was cut short before its innermost aura.
    EXPECT_EQ(text.find("Chill"), std::string::npos) << text;
}

}  // namespace
}  // namespace vornhall::content::describe
