/*
 * Converts a modifier between its text and its `ModifierDef` value through one case table. Each
 * row picks one of four written shapes: a bare name, a name with one value, a name with two values
 * in fixed order, or named settings described in the internal header. The enum descriptor wraps
 * that table, and `read_value` and `write_value` both pass it on, so a name changed in one row
 * changes in both directions at once. The last two functions give other code a single modifier or
 * a whole list as a `ron::Result`. The tables are constants, so calls share no changing state
 * here.
 */
#include "content/records/modifiers.hpp"

#include "engine/ron/enum.hpp"

#include "content/records/modifier_settings_internal.hpp"

namespace vornhall::content {

namespace modifier {

namespace {

// NOTE: the cases stand in the order of `ModifierKind`; a test reads every name back to
// its kind.
constexpr ron::VariantCase<ModifierDef> modifier_cases[] = {
    ron::value_case<&modifier::Control::value>("Control"),
    ron::unit_case<modifier::Frozen>("Frozen"),
    ron::value_case<&modifier::Slow::value>("Slow"),
    ron::value_case<&modifier::FadingSlow::value>("FadingSlow"),
    ron::struct_case<detail::magic_absorb_desc>("MagicAbsorb"),
    ron::unit_case<modifier::WardMagic>("WardMagic"),
    ron::value_case<&modifier::HealAbsorb::value>("HealAbsorb"),
    ron::struct_case<detail::reaper_desc>("Reaper"),
    ron::value_case<&modifier::Drain::value>("Drain"),
    ron::struct_case<detail::purgatory_desc>("Purgatory"),
    ron::unit_case<modifier::Reprieve>("Reprieve"),
    ron::unit_case<modifier::Mirrored>("Mirrored"),
    ron::value_case<&modifier::Feeds::value>("Feeds"),
    ron::struct_case<detail::intercept_desc>("Intercept"),
    ron::struct_case<detail::healing_bank_desc>("HealingBank"),
    ron::struct_case<detail::overflow_desc>("Overflow"),
    ron::unit_case<modifier::ImmuneAll>("ImmuneAll"),
    ron::value_case<&modifier::ImmuneControl::value>("ImmuneControl"),
    ron::value_case<&modifier::Absorb::value>("Absorb"),
    ron::value_case<&modifier::DamageTaken::value>("DamageTaken"),
    ron::value_case<&modifier::AreaDamageTaken::value>("AreaDamageTaken"),
    ron::value_case<&modifier::HealingTaken::value>("HealingTaken"),
    ron::struct_case<detail::periodic_desc>("Periodic"),
    ron::unit_case<modifier::ReflectSpell>("ReflectSpell"),
    ron::value_case<&modifier::Crit::value>("Crit"),
    ron::value_case<&modifier::Dodge::value>("Dodge"),
    ron::value_case<&modifier::Health::value>("Health"),
    ron::value_case<&modifier::SwingDamage::value>("SwingDamage"),
    ron::value_case<&modifier::DamageDealt::value>("DamageDealt"),
    ron::tuple_case<&modifier::CritVs::control, &modifier::CritVs::value>("CritVs"),
    ron::value_case<&modifier::CritVsFrozen::value>("CritVsFrozen"),
    ron::struct_case<detail::pulse_desc>("Pulse"),
    ron::value_case<&modifier::Speed::value>("Speed"),
    ron::unit_case<modifier::ImmuneSlow>("ImmuneSlow"),
    ron::value_case<&modifier::Leech::value>("Leech"),
    ron::value_case<&modifier::CritLeech::value>("CritLeech"),
    ron::unit_case<modifier::Uninterruptible>("Uninterruptible"),
    ron::unit_case<modifier::Occupied>("Occupied"),
    ron::value_case<&modifier::Quicken::value>("Quicken"),
    ron::value_case<&modifier::MoveCast::value>("MoveCast"),
    ron::value_case<&modifier::MoveCastOnce::value>("MoveCastOnce"),
    ron::unit_case<modifier::SparesFragile>("SparesFragile"),
    ron::struct_case<detail::move_cast_at_desc>("MoveCastAt"),
    ron::struct_case<detail::mending_desc>("Mending"),
    ron::value_case<&modifier::Ward::value>("Ward"),
    ron::struct_case<detail::shield_on_heal_desc>("ShieldOnHeal"),
    ron::struct_case<detail::atonement_desc>("Atonement"),
    ron::tuple_case<&modifier::SchoolDamageDealt::school, &modifier::SchoolDamageDealt::value>(
        "SchoolDamageDealt"),
    ron::tuple_case<&modifier::SchoolDamageTaken::school, &modifier::SchoolDamageTaken::value>(
        "SchoolDamageTaken"),
    ron::value_case<&modifier::LockSchool::value>("LockSchool"),
    ron::value_case<&modifier::DispelBackfire::value>("DispelBackfire"),
    ron::value_case<&modifier::Poison::value>("Poison"),
    ron::value_case<&modifier::Wounding::value>("Wounding"),
    ron::unit_case<modifier::Stealth>("Stealth"),
    ron::unit_case<modifier::ActsStealthed>("ActsStealthed"),
    ron::unit_case<modifier::ImmuneMagic>("ImmuneMagic"),
    ron::unit_case<modifier::FeignDeath>("FeignDeath"),
    ron::unit_case<modifier::Pacify>("Pacify"),
    ron::value_case<&modifier::Scale::value>("Scale"),
    ron::value_case<&modifier::Redirect::value>("Redirect"),
    ron::unit_case<modifier::NoCritsTaken>("NoCritsTaken"),
    ron::struct_case<detail::explode_desc>("Explode"),
    ron::struct_case<detail::empower_desc>("Empower"),
    ron::value_case<&modifier::FreeCast::value>("FreeCast"),
    ron::value_case<&modifier::SureCrit::value>("SureCrit"),
    ron::unit_case<modifier::ReflectSpells>("ReflectSpells"),
    ron::struct_case<detail::recharge_desc>("Recharge"),
    ron::value_case<&modifier::AttackSpeed::value>("AttackSpeed"),
    ron::value_case<&modifier::AttackSpeedPerDose::value>("AttackSpeedPerDose"),
    ron::struct_case<detail::mana_burn_desc>("ManaBurn"),
    ron::struct_case<detail::energize_desc>("Energize"),
    ron::struct_case<detail::cleave_desc>("Cleave"),
    ron::struct_case<detail::sweep_desc>("Sweep"),
    ron::value_case<&modifier::Bond::value>("Bond"),
    ron::unit_case<modifier::ImmunePhysical>("ImmunePhysical"),
    ron::value_case<&modifier::HealingDone::value>("HealingDone"),
    ron::value_case<&modifier::Unbound::value>("Unbound"),
    ron::value_case<&modifier::Beacon::value>("Beacon"),
    ron::value_case<&modifier::Sacrifice::value>("Sacrifice"),
    ron::value_case<&modifier::Retaliate::value>("Retaliate"),
    ron::value_case<&modifier::HealsAttackers::value>("HealsAttackers"),
    ron::value_case<&modifier::Haste::value>("Haste"),
    ron::value_case<&modifier::GlobalHaste::value>("GlobalHaste"),
    ron::value_case<&modifier::GlobalCooldown::value>("GlobalCooldown"),
    ron::value_case<&modifier::Siphon::value>("Siphon"),
    ron::value_case<&modifier::Grows::value>("Grows"),
    ron::unit_case<modifier::Steady>("Steady"),
    ron::value_case<&modifier::DotLeech::value>("DotLeech"),
    ron::value_case<&modifier::DotsTaken::value>("DotsTaken"),
    ron::value_case<&modifier::BleedsTaken::value>("BleedsTaken"),
    ron::value_case<&modifier::HitsTaken::value>("HitsTaken"),
    ron::value_case<&modifier::DamagePerDose::value>("DamagePerDose"),
    ron::tuple_case<&modifier::SchoolDamagePerDose::school, &modifier::SchoolDamagePerDose::value>(
        "SchoolDamagePerDose"),
    ron::unit_case<modifier::Focused>("Focused"),
    ron::value_case<&modifier::Then::value>("Then"),
    ron::value_case<&modifier::MaxHealth::value>("MaxHealth"),
    ron::unit_case<modifier::Revealed>("Revealed"),
    ron::unit_case<modifier::Unhealable>("Unhealable"),
    ron::value_case<&modifier::Bloom::value>("Bloom"),
    ron::value_case<&modifier::Spread::value>("Spread"),
    ron::struct_case<detail::heal_per_hot_desc>("HealPerHot"),
    ron::struct_case<detail::thorns_desc>("Thorns"),
    ron::unit_case<modifier::Clearcasting>("Clearcasting"),
    ron::value_case<&modifier::Instant::value>("Instant"),
    ron::value_case<&modifier::CostFactor::value>("CostFactor"),
    ron::value_case<&modifier::DamageTakenPerDose::value>("DamageTakenPerDose"),
    ron::struct_case<detail::seed_desc>("Seed"),
    ron::struct_case<detail::rally_desc>("Rally"),
    ron::value_case<&modifier::DotsEmpower::value>("DotsEmpower"),
    ron::tuple_case<&modifier::SchoolLeech::school, &modifier::SchoolLeech::value>("SchoolLeech"),
    ron::unit_case<modifier::Reversed>("Reversed"),
    ron::value_case<&modifier::Grounding::value>("Grounding"),
    ron::struct_case<detail::orbs_desc>("Orbs"),
    ron::value_case<&modifier::OrbsReturn::value>("OrbsReturn"),
    ron::struct_case<detail::hurry_desc>("Hurry"),
    ron::struct_case<detail::hurry_all_desc>("HurryAll"),
    ron::value_case<&modifier::Fades::value>("Fades"),
    ron::struct_case<detail::unkickable_desc>("Unkickable"),
    ron::struct_case<detail::doom_desc>("Doom"),
    ron::value_case<&modifier::BurstOnCast::value>("BurstOnCast"),
    ron::value_case<&modifier::Returns::value>("Returns"),
    ron::struct_case<detail::echo_desc>("Echo"),
    ron::unit_case<modifier::Link>("Link"),
    ron::value_case<&modifier::ResourceOnHit::value>("ResourceOnHit"),
    ron::unit_case<modifier::CarriesPoints>("CarriesPoints"),
    ron::value_case<&modifier::SpeedPerDose::value>("SpeedPerDose"),
    ron::value_case<&modifier::ResourceOnSwing::value>("ResourceOnSwing"),
    ron::value_case<&modifier::HitsTakenPerDose::value>("HitsTakenPerDose"),
    ron::value_case<&modifier::Ripens::value>("Ripens"),
    ron::struct_case<detail::exposed_desc>("Exposed"),
    ron::struct_case<detail::empower_all_desc>("EmpowerAll"),
    ron::struct_case<detail::overload_desc>("Overload"),
    ron::unit_case<modifier::Cleanses>("Cleanses"),
    ron::value_case<&modifier::ControlledDamageTaken::value>("ControlledDamageTaken"),
    ron::unit_case<modifier::HeldByChannel>("HeldByChannel"),
    ron::struct_case<detail::cost_per_dose_desc>("CostPerDose"),
};

// Stops the build when a kind is counted without having a row, or has a row without being counted.
// It compares numbers only: two swapped rows, or one kind listed twice while another is left out,
// still pass this line, so the order has to be kept by hand. A new kind with named settings needs
// its struct, then a field table and descriptor in the internal header, then a row at the place
// that matches its `ModifierKind`.
static_assert(std::size(modifier_cases) == modifier_kind_count);

// Built from the finished table, so it has to follow it. The name given here stands for the enum
// as a whole, while the record descriptors carry longer names such as `ModifierDef::Periodic`;
// those spell the prefix out themselves and do not take it from this line. The unnamed namespace
// keeps table and descriptor private to this file, which leaves the functions below as the way in.
constexpr ron::EnumDesc<ModifierDef> modifier_desc{"ModifierDef", modifier_cases};

}  // namespace

// The name in the text selects the row, and the row decides how the rest is read: `Frozen` needs
// nothing more, while `Periodic(interval: 3.0, amount: -160.0)` goes through `periodic_desc` and
// leaves a `modifier::Periodic` in `out`. Failure is reported only through the returned status, so
// check it before using `out`. Success speaks for the form alone: an `interval` of 0.0 reads
// without error here and is judged later by the content pack.
ron::Status read_value(ron::Reader& reader, ModifierDef& out) {
    return ron::read_enum(reader, modifier_desc, out);
}

// Works from the kind that `value` currently holds: a `modifier::Periodic` comes out under the
// name `Periodic` with its settings named, a `modifier::Frozen` as the bare name. Because the
// names come from the rows that the reader uses, written text can be read back by `read_value`.
// There is no status to check, as the function returns nothing.
void write_value(ron::Writer& writer, const ModifierDef& value) {
    ron::write_enum(writer, modifier_desc, value);
}

}  // namespace modifier

// Carries the modifier or the failure in one `ron::Result`, where `read_value` splits them between
// a status and an output argument. Callers need only the public header for this, since the case
// table and the settings descriptors stay behind the call.
ron::Result<ModifierDef> read_modifier_value(ron::Reader& reader) {
    return ron::read<ModifierDef>(reader);
}

// Elements are `ModifierDef` values, so the names and shapes of a single modifier hold inside a
// list too: `[Frozen, Periodic(interval: 3.0, amount: -160.0)]` gives two entries in that order.
// Nothing here merges or refuses repeated kinds; two `Periodic` entries stay two separate
// elements, and code that expects one of a kind has to check for itself.
ron::Result<std::vector<ModifierDef>> read_modifier_list(ron::Reader& reader) {
    return ron::read<std::vector<ModifierDef>>(reader);
}

}  // namespace vornhall::content
