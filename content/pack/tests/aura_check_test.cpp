/*
 * Runs `check_aura` on small aura records against the shared fixture pack and compares either the
 * exact error text or the entry it makes. The cases start from one helpful aura that passes
 * unedited, so a failure comes from the edit. The pack matters as much as the record: the check
 * looks there for spells that put the aura on, for the forms it needs and for the spells its
 * modifiers name. That is why an aura's id decides whether it needs a `school` of its own.
 */
#include "content/pack/aura_check.hpp"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "content/pack/tests/pack_fixture.hpp"

namespace vornhall::content {
namespace {
namespace aura_check_test {

using namespace test_pack;
namespace md = modifier;

// Damage and range hold usable values, so `interval` alone decides whether the swing passes. At 30
// ticks a second, 0.01 s comes to no tick and fails, while 2.0 s becomes 60 ticks.
FormDef form_with_swing(float interval) {
    AutoAttackDef swing;
    swing.damage = 10.0f;
    swing.interval = interval;
    swing.range = 2.0f;
    FormDef form;
    form.swing = swing;
    return form;
}

// Passes the check as it stands. No fixture spell puts on `buff`, so an edit that makes it harmful
// or lets it deal damage has to set `school` too, or the missing school becomes an error of its
// own.
AuraDef base_aura() {
    AuraDef aura;
    aura.id = "buff";
    aura.name = "Buff";
    aura.duration = 10.0f;
    return aura;
}

// Turns both results into text, so one comparison covers success and failure and a mismatch prints
// the message that came instead.
std::string outcome(const std::expected<AuraEntry, ContentError>& checked) {
    return checked ? std::string("ok") : fmt_content_error(checked.error());
}

// The expected texts are exact, so rewording a rule's message means editing its case here. The
// duration cases sit around one tick: 0.01 s is 0.3 of a tick and rounds to 0, which is refused,
// while 0.02 s is 0.6 and rounds to 1. 200000000 s would be 6,000,000,000 ticks, more than 32 bits
// can count.
TEST(AuraCheck, OneEditPerCase) {
    Pack pack = make_fixture_pack();
    // A second aura named by the spells: warrior.bear_form is applied by a Fire spell.
    const struct {
        // Printed when the case fails, since most of the error texts alone don't say which edit
        // was made.
        const char* what;
        std::function<void(AuraDef&)> edit;
        const char* expected;
    } cases[] = {
        {"as written", [](AuraDef&) {}, "ok"},
        {"no time", [](AuraDef& a) { a.duration = 0.0f; },
         "invalid warrior.buff: duration must be positive"},
        {"under a tick", [](AuraDef& a) { a.duration = 0.01f; },
         "invalid warrior.buff: duration must be positive"},
        {"one tick", [](AuraDef& a) { a.duration = 0.02f; }, "ok"},
        {"negative", [](AuraDef& a) { a.duration = -1.0f; },
         "invalid warrior.buff: duration: -1 must be non-negative"},
        {"too long", [](AuraDef& a) { a.duration = 200000000.0f; },
         "invalid warrior.buff: duration: 200000000 s is too long"},
        {"a bad modifier",
         [](AuraDef& a) {
             // The first slow is within range and the second sits on the excluded upper bound, so
             // the check must go past the first modifier to find the error.
             a.modifiers = {md::Slow{0.2f}, md::Slow{1.0f}};
         },
         "invalid warrior.buff: slow 1 must be in (0, 1)"},
        {"no doses", [](AuraDef& a) { a.max_stacks = 0; },
         "invalid warrior.buff: 0 doses: at least one, and more only without diminishing returns"},
        {"doses with returns",
         [](AuraDef& a) {
             // Three doses are fine by themselves; the diminishing returns category is what rules
             // them out. The message is shared with the case of no doses.
             a.max_stacks = 3;
             a.dr = DrCategory::Stun;
         },
         "invalid warrior.buff: 3 doses: at least one, and more only without diminishing returns"},
        {"two intervals",
         [](AuraDef& a) {
             // The school is given because periodic damage that no spell applies needs one. What
             // is left to fail is the pair of intervals, 3 s against 1 s.
             a.school = School::Nature;
             a.modifiers = {md::Periodic{3.0f, 10.0f}, md::Energize{1.0f, 5.0f, {}}};
         },
         "invalid warrior.buff: its periodic modifiers need one interval"},
        {"one interval twice",
         [](AuraDef& a) {
             a.school = School::Nature;
             // Damage and healing may tick together: the amounts differ in sign, but both
             // intervals are 3 s.
             a.modifiers = {md::Periodic{3.0f, 10.0f}, md::Periodic{3.0f, -10.0f}};
         },
         "ok"},
        {"immune and incapacitated",
         [](AuraDef& a) {
             // Incapacitate counts as keeping the bearer from acting, so full immunity needs no
             // separate `Pacify` beside it.
             a.modifiers = {md::ImmuneAll{}, md::Control{Control::Incapacitate}};
         },
         "ok"},
        {"immune and rooted",
         [](AuraDef& a) {
             // A rooted bearer can still act, so a root doesn't satisfy the rule that an
             // incapacitate does.
             a.modifiers = {md::ImmuneAll{}, md::Control{Control::Root}};
         },
         "invalid warrior.buff: immune to everything, it must also pacify its bearer (`Pacify`)"},
        {"immune in stealth",
         [](AuraDef& a) {
             a.modifiers = {md::ImmuneAll{}};
             // Needing stealth also lifts the demand for `Pacify`; the immunity is the aura's sole
             // modifier here.
             a.needs_stealth = true;
         },
         "ok"},
        {"siphon of a heal",
         [](AuraDef& a) {
             // A negative periodic amount heals, so there is a periodic modifier but no damage for
             // the siphon to draw on.
             a.modifiers = {md::Siphon{0.5f}, md::Periodic{1.0f, -50.0f}};
         },
         "invalid warrior.buff: a siphon or growing ticks need periodic damage"},
        {"helpful curse", [](AuraDef& a) { a.curse = true; },
         "invalid warrior.buff: a curse is harmful"},
        {"dispellable lockout",
         [](AuraDef& a) {
             // Harmful and with a school, the aura meets the other demands on a lockout, which
             // leaves `dispellable` as the broken rule.
             a.lockout = true;
             a.harmful = true;
             a.dispellable = true;
             a.school = School::Holy;
         },
         "invalid warrior.buff: a lockout is harmful and stays until it runs out: no dispel takes "
         "it"},
        {"harmful, cancellable false",
         [](AuraDef& a) {
             // A harmful aura comes out uncancellable without being told, so even writing the
             // value it would get anyway is refused.
             a.harmful = true;
             a.cancellable = false;
             a.school = School::Shadow;
         },
         "invalid warrior.buff: a harmful aura never comes off at its bearer's request: drop "
         "`cancellable`"},
        {"harmful and occupying",
         [](AuraDef& a) {
             // `Occupied` is for helpful auras. A harmful one has to use `Control` to stop its
             // bearer from acting.
             a.harmful = true;
             a.school = School::Shadow;
             a.modifiers = {md::Occupied{}};
         },
         "invalid warrior.buff: a harmful aura that keeps its bearer from acting is a control "
         "(`Control`)"},
        {"orbs beside their return",
         [](AuraDef& a) {
             // The valid form of orbs: more than one dose, full from the start. The cases after it
             // each take one of these away, or keep the return and drop the orbs.
             a.max_stacks = 3;
             a.starts_full = true;
             a.modifiers = {md::Orbs{OrbsOn::Damage, orb_effect::Heal{10.0f}, 0.0f},
                            md::OrbsReturn{5.0f}};
         },
         "ok"},
        {"orbs, one dose",
         [](AuraDef& a) {
             // Starting full is set, so the single dose is what fails.
             a.starts_full = true;
             a.modifiers = {md::Orbs{OrbsOn::Damage, orb_effect::Heal{10.0f}, 0.0f}};
         },
         "invalid warrior.buff: its doses mean something: it needs more than one"},
        {"orbs, not full",
         [](AuraDef& a) {
             // The reverse of the case before: three doses, but not starting full.
             a.max_stacks = 3;
             a.modifiers = {md::Orbs{OrbsOn::Damage, orb_effect::Heal{10.0f}, 0.0f}};
         },
         "invalid warrior.buff: orbs land all at once: it starts full"},
        {"a return without orbs", [](AuraDef& a) { a.modifiers = {md::OrbsReturn{5.0f}}; },
         "invalid warrior.buff: only orbs come back"},
        {"full with one dose", [](AuraDef& a) { a.starts_full = true; },
         "invalid warrior.buff: its doses mean something: it needs more than one"},
        {"per dose with one dose", [](AuraDef& a) { a.modifiers = {md::SpeedPerDose{0.1f}}; },
         "invalid warrior.buff: its doses mean something: it needs more than one"},
        {"a form's swing", [](AuraDef& a) { a.form = form_with_swing(0.01f); },
         "invalid warrior.buff: auto-attack interval must be at least one tick"},
        {"an unknown form", [](AuraDef& a) { a.needs_form = "cat_form"; },
         "invalid warrior.buff: unknown aura warrior.cat_form"},
        {"another class's form", [](AuraDef& a) { a.needs_form = "zizor.hustle"; }, "ok"},
        {"harmful without a spell", [](AuraDef& a) { a.harmful = true; },
         "invalid warrior.buff: no spell puts it on: say its `school` (it decides which "
         "immunities keep it off, and which bonuses its damage takes)"},
        {"damage over time without a spell",
         [](AuraDef& a) {
             // The aura isn't marked harmful, yet its positive periodic amount is damage, and that
             // alone makes a school necessary.
             a.modifiers = {md::Periodic{1.0f, 10.0f}};
         },
         "invalid warrior.buff: no spell puts it on: say its `school` (it decides which "
         "immunities keep it off, and which bonuses its damage takes)"},
    };
    for (const auto& c : cases) {
        // A fresh aura per case keeps one edit from leaking into the next; the pack is shared, as
        // no case changes it.
        AuraDef aura = base_aura();
        c.edit(aura);
        EXPECT_EQ(outcome(check_aura(pack, "warrior", aura)), c.expected) << c.what;
    }
}

// Covers the ways a school is settled: one school among the applying spells, two that disagree, a
// written one, and the default when nothing applies the aura.
TEST(AuraCheck, TheSchoolComesFromTheSpellsThatApplyIt) {
    Pack pack = make_fixture_pack();
    AuraDef rend = base_aura();
    rend.id = "rend";
    rend.harmful = true;
    // warrior.rend is applied by the Physical charge only.
    EXPECT_EQ(check_aura(pack, "warrior", rend)->school, School::Physical);

    // Applied by a Fire spell and a Frost spell: the school must be said.
    SpellEntry frostbolt = named<SpellEntry>("warrior.frostbolt", "Frostbolt");
    // The fixture already has a Fire spell that applies `bear_form`; this Frost one makes the
    // schools disagree.
    frostbolt.school = School::Frost;
    frostbolt.effects.push_back(
        effect_of(checked_effect::ApplyAura{test_pack::fixture::bear_form}));
    pack.spells.push_back(frostbolt);
    AuraDef bear = base_aura();
    bear.id = "bear_form";
    EXPECT_EQ(outcome(check_aura(pack, "warrior", bear)),
              "invalid warrior.bear_form: spells of Fire and Frost put it on: say its `school`");
    // A written school settles the conflict, and it need not be one of the two: Nature wins over
    // both Fire and Frost.
    bear.school = School::Nature;
    EXPECT_EQ(check_aura(pack, "warrior", bear)->school, School::Nature);

    // A helpful aura no spell applies, with nothing that deals damage, is Physical.
    EXPECT_EQ(check_aura(pack, "warrior", base_aura())->school, School::Physical);
}

// Checks the values that change on the way from record to entry: the id gains its class prefix,
// seconds become ticks and names become ids.
TEST(AuraCheck, MakesTheEntry) {
    const Pack pack = make_fixture_pack();
    AuraDef aura = base_aura();
    aura.harmful = true;
    aura.school = School::Shadow;
    // 0.05 s is 1.5 ticks at 30 a second, and the entry holds 2: durations round to the nearest
    // tick, not down.
    aura.duration = 0.05f;
    // A name with a dot is looked up as written. A bare one gets the class prefix, as `cat_form`
    // became `warrior.cat_form` in the table above.
    aura.needs_form = "zizor.hustle";
    aura.form = form_with_swing(2.0f);
    aura.form->shows = ResourceKind::Rage;
    aura.form->as_caster = true;
    // The spell is named here and comes out as id 1, the id of `mend` in the fixture pack.
    aura.modifiers = {md::Quicken{"mend"}};
    const AuraEntry entry = *check_aura(pack, "warrior", aura);
    EXPECT_EQ(entry.id, "warrior.buff");
    EXPECT_EQ(entry.duration, 2u);
    EXPECT_FALSE(entry.cancellable);  // harmful: never cancellable
    EXPECT_EQ(entry.needs_form, test_pack::fixture::hustle);
    // An assertion, because the lines below reach through both optionals.
    ASSERT_TRUE(entry.form && entry.form->swing);
    EXPECT_EQ(entry.form->swing->interval, 60u);
    EXPECT_EQ(entry.form->shows, ResourceKind::Rage);
    EXPECT_EQ(entry.modifiers, (std::vector<Modifier>{checked_modifier::Quicken{1}}));
}

}  // namespace aura_check_test
}  // namespace
}  // namespace vornhall::content
