/*
 * Turns a class, a spec and talent picks into a ResolvedBuild: the spells, auras, lists and stats
 * a hero plays with. The class gives the base, the spec is laid over it, and the talent effects
 * then run in two passes, first those that add or replace things, then those that change numbers.
 * Pet spells, the opener and the triggers are settled after that, in this order, as each step
 * reads what the earlier ones left. The pack is never written to: spells are copied at the start,
 * and an aura is copied when a talent changes it. Choices that don't fit come back as a
 * BuildError.
 */
#include "content/talents/hero_build.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "content/pack/cross_check.hpp"

namespace vornhall::content {

namespace {

namespace ce = checked_effect;
namespace cm = checked_modifier;

using Entries = std::vector<const TalentEffect*>;

// Kept in 64 bits so that a sum can be compared with it before being narrowed to Ticks.
constexpr std::int64_t max_ticks = std::numeric_limits<Ticks>::max();

// `value` carries a detail for some kinds: the talent row for NoTalent, the number of utilities
// already accepted for BadUtilities. Elsewhere it stays 0.
std::unexpected<BuildError> refuse(BuildError::Kind kind, std::uint8_t value = 0) {
    return std::unexpected(BuildError{kind, value});
}

bool contains(const std::vector<SpellId>& list, SpellId id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

void remove_all(std::vector<SpellId>& list, SpellId id) {
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
}

// Callers widen to 64 bits before adding, so the sum can't wrap before it is clamped. `low` is 0
// where nothing is a fair result and 1 where at least one tick must remain.
Ticks clamp_ticks(std::int64_t value, std::int64_t low) {
    return static_cast<Ticks>(std::clamp(value, low, max_ticks));
}

/// Effects that free their target go before the spell's other effects.
bool frees(const EffectKind& kind) {
    return std::holds_alternative<ce::RemoveControls>(kind) ||
           std::holds_alternative<ce::BreakFree>(kind) ||
           std::holds_alternative<ce::RemoveHarmful>(kind) ||
           std::holds_alternative<ce::Unshackle>(kind);
}

// Handles the entries that add, grant or replace. All of them run before any entry of the second
// pass, so a damage bonus also scales a Damage effect added by a talent in a later row.
void apply_first_pass(ResolvedBuild& hero, const TalentEffect& entry) {
    switch (entry.kind) {
        case TalentEffectKind::Crit:
            // Clamped after every entry, so order can matter: 0.95 + 0.1 stops at 1.0, and a
            // following -0.1 gives 0.9, not 0.95.
            hero.stats.crit = std::clamp(hero.stats.crit + entry.value, 0.0f, 1.0f);
            break;
        case TalentEffectKind::Dodge:
            hero.stats.dodge = std::clamp(hero.stats.dodge + entry.value, 0.0f, 1.0f);
            break;
        case TalentEffectKind::Spell:
            // Other spell changes wait for the second pass, which skips AddEffect in turn, so each
            // is applied once.
            if (entry.spell_change.kind == SpellChangeKind::AddEffect &&
                entry.spell_change.effect) {
                std::vector<Effect>& effects = hero.spells.at(entry.spell).effects;
                const Effect& added = *entry.spell_change.effect;
                // Of two added effects that free the target, the later one ends up in front, since
                // each is put at the very beginning.
                effects.insert(frees(added.kind) ? effects.begin() : effects.end(), added);
            }
            break;
        case TalentEffectKind::Passive:
            hero.passives.push_back(entry.aura);
            break;
        case TalentEffectKind::Grant:
            // Keeps a granted spell from standing in the spellbook twice when the class, the spec
            // or another talent already gave it.
            if (!contains(hero.spellbook, entry.spell)) {
                hero.spellbook.push_back(entry.spell);
            }
            break;
        // The new spell takes the old one's place, so the order of the spellbook is kept. If the
        // old spell isn't there, nothing is added.
        case TalentEffectKind::Replace: {
            const auto old = std::find(hero.spellbook.begin(), hero.spellbook.end(), entry.spell);
            if (old != hero.spellbook.end()) {
                *old = entry.other;
            }
            // Pairs already gathered follow the replacement. An InStealth entry that comes later
            // in the list is not renamed, so the order of the entries matters here.
            for (auto& pair : hero.in_stealth) {
                if (pair.first == entry.spell) {
                    pair.first = entry.other;
                }
            }
            break;
        }
        case TalentEffectKind::InStealth:
            hero.in_stealth.emplace_back(entry.spell, entry.other);
            break;
        case TalentEffectKind::Trigger:
            if (entry.trigger) {
                hero.triggers.push_back(*entry.trigger);
            }
            break;
        case TalentEffectKind::Pet:
            // A later Pet entry overrides an earlier one, and both override the pet of the class
            // or spec.
            hero.pet = entry.pet;
            break;
        case TalentEffectKind::PetPassive:
            hero.pet_passives.push_back(entry.aura);
            break;
        case TalentEffectKind::MinionPassive:
            hero.minion_passives.push_back(entry.aura);
            break;
        case TalentEffectKind::DeathRunes:
            hero.death_runes = entry.rune;
            break;
        // Aura and Swing belong to the second pass; NoPet is looked for in apply_build once both
        // passes are done.
        case TalentEffectKind::Aura:
        case TalentEffectKind::NoPet:
        case TalentEffectKind::Swing:
            break;
    }
}

// Adds `delta` ticks, which may be negative, to a channel or a cast. A channel stays a channel,
// while a cast can become instant and an instant spell can gain a cast time.
void change_cast_time(SpellEntry& spell, std::int32_t delta) {
    if (spell.cast.kind == SpellCast::Kind::Channel) {
        const std::int64_t ticks =
            std::max<std::int64_t>(std::int64_t{spell.cast.ticks} + delta, 0);
        // A channel never gets shorter than one tick for each landing: with 60 ticks, 5 landings
        // and a delta of -58, the 2 ticks left are raised to 5.
        spell.cast.ticks = clamp_ticks(std::max<std::int64_t>(ticks, spell.cast.landings), 0);
        return;
    }
    // Anything that is neither a channel nor a timed cast starts from 0, so a delta of 30 makes it
    // a 30-tick cast.
    const std::int64_t base = spell.cast.kind == SpellCast::Kind::CastTime ? spell.cast.ticks : 0;
    const Ticks ticks = clamp_ticks(base + delta, 0);
    // A cast brought down to 0 becomes the default SpellCast and not a CastTime of no length: 30
    // ticks with a delta of -45 ends here.
    spell.cast = ticks > 0 ? SpellCast{SpellCast::Kind::CastTime, ticks, 0} : SpellCast{};
}

// Changes the build's own copy of a spell in place. Some changes multiply or add and so build up
// over several talents; others, such as Charges or Channel, set a value, and there the last one
// wins.
void change_spell(SpellEntry& spell, const SpellChange& change) {
    // Multiplies one number in each effect whose kind is among `Kinds` and leaves the other
    // effects alone. The kinds are picked at compile time for every alternative of the variant.
    const auto scale = [&]<typename... Kinds>(float factor) {
        for (Effect& effect : spell.effects) {
            std::visit(
                [&]<typename K>(K& kind) {
                    if constexpr ((std::is_same_v<K, Kinds> || ...)) {
                        // Takes the first of `amount`, `share` and `distance` that the kind has. A
                        // listed kind with none of them fails to compile, which guards new uses of
                        // `scale`.
                        if constexpr (requires { kind.amount; }) {
                            kind.amount *= factor;
                        } else if constexpr (requires { kind.share; }) {
                            kind.share *= factor;
                        } else {
                            kind.distance *= factor;
                        }
                    }
                },
                effect.kind);
        }
    };
    switch (change.kind) {
        case SpellChangeKind::OnAlly:
            spell.target = Targeting::Ally;
            spell.line_of_sight = true;
            // The range is set outright, unlike the Range change, which adds to it.
            spell.range = change.value;
            for (Effect& effect : spell.effects) {
                // Effects aimed at the caster move over to the chosen ally; without this the spell
                // would target an ally and still act on its caster. Effects with another target
                // keep it.
                if (effect.to.kind == EffectTargetKind::Caster) {
                    effect.to = EffectTarget{EffectTargetKind::Target};
                }
            }
            break;
        case SpellChangeKind::Damage:
            // Covers the Damage kind alone; DamagePerDot or DamagePerOwnAura keep their amounts.
            scale.template operator()<ce::Damage>(change.value);
            break;
        case SpellChangeKind::Healing:
            scale.template operator()<ce::Heal, ce::HealShare, ce::HealPerDot>(change.value);
            break;
        case SpellChangeKind::Cost:
            spell.cost *= change.value;
            break;
        case SpellChangeKind::Cooldown:
            // A reduction larger than the cooldown stops at 0: 300 ticks with a delta of -400
            // gives 0.
            spell.cooldown = clamp_ticks(std::int64_t{spell.cooldown} + change.delta, 0);
            break;
        case SpellChangeKind::CastTime:
            change_cast_time(spell, change.delta);
            break;
        case SpellChangeKind::Range:
            // Never falls below `min_range`, which would leave no distance to cast from.
            spell.range = std::max(spell.range + change.value, spell.min_range);
            break;
        case SpellChangeKind::Distance:
            scale.template operator()<ce::Blink, ce::Leap>(change.value);
            break;
        case SpellChangeKind::CastWhileMoving:
            spell.castable_while_moving = true;
            break;
        case SpellChangeKind::AnyForm:
            spell.forms = CheckedForms{CheckedForms::Kind::Any, {}, false};
            break;
        case SpellChangeKind::Crit:
            spell.crit += change.value;
            break;
        case SpellChangeKind::Charges:
            spell.charges = change.count;
            break;
        case SpellChangeKind::Resource:
            scale.template operator()<ce::GainResource>(change.value);
            break;
        case SpellChangeKind::UsableWhile:
            // Two talents may name the same control; it is listed once.
            if (std::find(spell.usable_while.begin(), spell.usable_while.end(), change.control) ==
                spell.usable_while.end()) {
                spell.usable_while.push_back(change.control);
            }
            break;
        case SpellChangeKind::NoCondition:
            spell.conditions.clear();
            break;
        case SpellChangeKind::Channel:
            spell.cast = SpellCast{SpellCast::Kind::Channel, change.ticks, change.count};
            break;
        case SpellChangeKind::OffGlobalCooldown:
            spell.triggers_gcd = false;
            break;
        case SpellChangeKind::RecastGrace:
            spell.recast_grace = change.ticks;
            break;
        case SpellChangeKind::AddCondition:
            // An equal condition is not added again, and a change that holds no condition does
            // nothing.
            if (change.condition && std::none_of(spell.conditions.begin(), spell.conditions.end(),
                                                 [&](const Condition& c) {
                                                     return condition_eq(c, *change.condition);
                                                 })) {
                spell.conditions.push_back(*change.condition);
            }
            break;
        case SpellChangeKind::InForm:
            if (change.form_cost) {
                const AuraId form = change.form_cost->form;
                // The list of forms matters to a spell restricted to certain forms; for other
                // kinds it is left as it is, and just the cost below is set.
                if (spell.forms.kind == CheckedForms::Kind::In &&
                    std::find(spell.forms.forms.begin(), spell.forms.forms.end(), form) ==
                        spell.forms.forms.end()) {
                    spell.forms.forms.push_back(form);
                }
                // Drops the old cost before the new one is added, so that a form has a single cost
                // and the latest talent decides it.
                std::erase_if(spell.form_costs,
                              [&](const CheckedFormCost& cost) { return cost.form == form; });
                spell.form_costs.push_back(*change.form_cost);
            }
            break;
        case SpellChangeKind::Spends:
            spell.spends = change.aura;
            break;
        case SpellChangeKind::AlsoNearest:
            spell.also_nearest = change.value;
            break;
        case SpellChangeKind::OnFriend:
            spell.on_friend = true;
            break;
        // Already done in the first pass, and apply_second_pass doesn't pass it on.
        case SpellChangeKind::AddEffect:
            break;
    }
}

// Works on a copy that apply_second_pass has just made and not yet shared, so writing in place is
// fine here.
void change_aura(AuraEntry& aura, const AuraChange& change) {
    switch (change.kind) {
        case AuraChangeKind::Duration:
            // At least one tick remains, however large the cut.
            aura.duration = clamp_ticks(std::int64_t{aura.duration} + change.delta, 1);
            break;
        case AuraChangeKind::Scale:
            // Only absorbs, periodic amounts and pulses are scaled. A modifier added by a later
            // entry misses this factor, as entries run in their list order.
            for (Modifier& modifier : aura.modifiers) {
                if (auto* absorb = std::get_if<cm::Absorb>(&modifier)) {
                    // An absorb is a whole number: 10 times 1.25 is 12.5 and rounds to 13. The
                    // product is taken in double, since a float can't hold every 32-bit value
                    // exactly.
                    const double scaled =
                        std::round(static_cast<double>(absorb->value) * change.factor);
                    // The clamp must come before the cast, as converting a double outside the
                    // 32-bit range is undefined. It also keeps a small absorb alive: 1 times 0.25
                    // rounds to 0 and becomes 1.
                    absorb->value = static_cast<std::uint32_t>(
                        std::clamp(scaled, 1.0, double{std::numeric_limits<std::uint32_t>::max()}));
                } else if (auto* periodic = std::get_if<cm::Periodic>(&modifier)) {
                    periodic->amount *= change.factor;
                } else if (auto* pulse = std::get_if<cm::Pulse>(&modifier)) {
                    pulse->amount *= change.factor;
                }
            }
            break;
        case AuraChangeKind::Unbreakable:
            aura.break_on_damage.reset();
            break;
        case AuraChangeKind::MoreDoses:
            // The sum is taken in int, so 250 + 10 gives 260 and is held at 255 instead of
            // wrapping to 4.
            aura.max_stacks =
                static_cast<std::uint8_t>(std::min(aura.max_stacks + change.count, 255));
            break;
        case AuraChangeKind::FewerDoses:
            // The difference may go below zero in int: 2 - 5 is -3 and becomes 1, so an aura keeps
            // at least one stack.
            aura.max_stacks =
                static_cast<std::uint8_t>(std::max(aura.max_stacks - change.count, 1));
            break;
        case AuraChangeKind::Dispellable:
            aura.dispellable = true;
            break;
        case AuraChangeKind::AddModifier:
            if (change.modifier) {
                aura.modifiers.push_back(*change.modifier);
            }
            break;
        case AuraChangeKind::Without:
            if (change.modifier) {
                // Removes every modifier equal to the given one, or none if there is no match.
                std::erase_if(aura.modifiers,
                              [&](const Modifier& m) { return modifier_eq(m, *change.modifier); });
            }
            break;
    }
}

// Changes numbers and auras on top of what the first pass built.
void apply_second_pass(ResolvedBuild& hero, const TalentEffect& entry) {
    switch (entry.kind) {
        case TalentEffectKind::Swing:
            // A hero without an auto attack ignores swing talents.
            if (hero.auto_attack) {
                hero.auto_attack->damage *= entry.value;
                // `value` scales the damage and `second` the time between swings: 40 ticks times
                // 0.8 gives 32.
                const float interval =
                    std::round(static_cast<float>(hero.auto_attack->interval) * entry.second);
                // Anything that rounds below 1 becomes one tick. NaN fails the comparison as well
                // and also ends as 1, so it never reaches the cast to an integer.
                hero.auto_attack->interval =
                    interval >= 1.0f ? clamp_ticks(static_cast<std::int64_t>(interval), 1) : 1;
            }
            break;
        case TalentEffectKind::Aura: {
            // NOTE: copy on write: the pack's aura (or an earlier copy) is never changed in
            // place, so every other holder of it keeps what it saw.
            std::shared_ptr<const AuraEntry>& slot = hero.auras.at(entry.aura);
            // Copies what the slot holds now, so a second change to the same aura builds on the
            // first.
            auto copy = std::make_shared<AuraEntry>(*slot);
            change_aura(*copy, entry.aura_change);
            slot = std::move(copy);
            break;
        }
        case TalentEffectKind::Spell:
            // Spells need no copy here, as the build has owned all of its spells since
            // resolve_build_spells.
            if (entry.spell_change.kind != SpellChangeKind::AddEffect) {
                change_spell(hero.spells.at(entry.spell), entry.spell_change);
            }
            break;
        default:
            break;
    }
}

/// Step 14: without a pet, the spells about one go.
void drop_pet_spells(ResolvedBuild& hero) {
    // Asks about the build's copies, so effects added by talents are taken into account.
    const auto needs_pet = [&](SpellId id) { return spell_needs_pet(hero.spells.at(id)); };
    std::erase_if(hero.innate, needs_pet);
    std::erase_if(hero.spellbook, needs_pet);
}

/// Step 15: the opener the player chose.
std::expected<void, BuildError> choose_opener(ResolvedBuild& hero, std::optional<SpellId> chosen) {
    // Without a choice the opener of the class or spec stays.
    if (!chosen) {
        return {};
    }
    if (!hero.opener) {
        return refuse(BuildError::Kind::BadOpener);
    }
    // Choosing the current opener succeeds before the spellbook test, which it would normally
    // fail, as an opener is kept out of the spellbook.
    if (*hero.opener == *chosen) {
        return {};
    }
    if (!contains(hero.spellbook, *chosen) || *chosen >= hero.spells.size() ||
        !asks_stealth(hero.spells[*chosen].conditions)) {
        return refuse(BuildError::Kind::BadOpener);
    }
    // The two spells trade places. The old opener has to go into the spellbook before the slot is
    // overwritten, or it would be lost.
    remove_all(hero.spellbook, *chosen);
    hero.spellbook.push_back(*hero.opener);
    hero.opener = *chosen;
    return {};
}

}  // namespace

// Just Gain effects can rule a utility out, namely when they give a resource the class doesn't
// use. A spell without effects suits every class.
bool utility_suits(const SpellEntry& spell, const ClassEntry& entry) {
    return std::all_of(spell.effects.begin(), spell.effects.end(), [&](const Effect& effect) {
        const auto* gain = std::get_if<checked_effect::Gain>(&effect.kind);
        return gain == nullptr || class_uses_resource(entry, gain->resource);
    });
}

std::string fmt_build_error(const BuildError& error) {
    switch (error.kind) {
        case BuildError::Kind::NoClass:
            return "no such class";
        case BuildError::Kind::NoSpec:
            return "no such spec";
        case BuildError::Kind::NoTalent:
            // The row is counted from 0, as apply_build stores it.
            return fmt::format("no such talent in row {}", error.value);
        case BuildError::Kind::BadBar:
            return "that bar isn't one the build can take";
        case BuildError::Kind::BadUtilities:
            return "the utilities aren't two different ones the class can use";
        case BuildError::Kind::BadOpener:
            return "the opener slot takes one of the build's spells from stealth";
    }
    // Reached if `kind` holds none of the named values. The switch has no default, so a compiler
    // can warn when a new kind is left out.
    return "no such class";
}

// Makes the base every build starts from: all of the pack's spells and auras, then what the class
// gives before any spec. Spec and talents are laid over it by apply_build.
ResolvedBuild resolve_build_spells(const Pack& pack, bool has_class, ClassId class_id) {
    ResolvedBuild hero;
    // Copies every spell, not just those of the class, so that a SpellId stays an index into the
    // list and talents can change or grant any of them.
    hero.spells = pack.spells;
    hero.auras.reserve(pack.auras.size());
    for (const AuraEntry& aura : pack.auras) {
        // NOTE: a non-owning handle: the pack outlives every build made of it.
        hero.auras.emplace_back(std::shared_ptr<const AuraEntry>(), &aura);
    }
    hero.has_class = has_class;
    hero.class_id = class_id;
    // Without a known class the spells and auras are still usable, but the spellbook, the
    // utilities and the stats keep their defaults.
    if (!has_class || class_id >= pack.classes.size()) {
        return hero;
    }
    const ClassEntry& entry = pack.classes[class_id];
    for (const SpellId spell : entry.spells) {
        // The opener has a slot of its own and is left out of the spellbook.
        if (!entry.opener || spell != *entry.opener) {
            hero.spellbook.push_back(spell);
        }
    }
    hero.innate = entry.innate;
    // The first two utilities of the pack, or fewer if it has fewer, stand in until apply_build
    // puts the chosen ones in their place.
    for (std::size_t i = 0; i < 2 && i < pack.utilities.size(); ++i) {
        hero.utilities.push_back(pack.utilities[i]);
    }
    hero.auto_attack = entry.auto_attack;
    hero.stats = BuildStats{entry.crit, entry.dodge};
    hero.opener = entry.opener;
    if (!entry.pets.empty()) {
        hero.pet = entry.pets.front();
    }
    return hero;
}

// Appends the triggers of every spell the hero holds after those the talents gave. It has to run
// once, when the lists are final: a second call would add the same triggers again, and an earlier
// one would include spells dropped later.
void gather_build_triggers(ResolvedBuild& hero) {
    std::vector<SpellId> spells = hero.spellbook;
    if (hero.opener) {
        spells.push_back(*hero.opener);
    }
    spells.insert(spells.end(), hero.innate.begin(), hero.innate.end());
    spells.insert(spells.end(), hero.utilities.begin(), hero.utilities.end());
    for (const SpellId id : spells) {
        const std::vector<Trigger>& triggers = hero.spells.at(id).triggers;
        hero.triggers.insert(hero.triggers.end(), triggers.begin(), triggers.end());
    }
}

// The build of a hero without spec or talents.
ResolvedBuild build_loadout(const Pack& pack, bool has_class, ClassId class_id) {
    ResolvedBuild hero = resolve_build_spells(pack, has_class, class_id);
    gather_build_triggers(hero);
    return hero;
}

// Checks the class, spec, talents and utilities before building anything; the opener is checked
// near the end, because talents decide which spells may fill that slot.
std::expected<ResolvedBuild, BuildError> apply_build(const Pack& pack, const HeroBuild& choices) {
    if (choices.class_id >= pack.classes.size()) {
        return refuse(BuildError::Kind::NoClass);
    }
    const ClassEntry& entry = pack.classes[choices.class_id];
    if (choices.spec >= entry.specs.size()) {
        return refuse(BuildError::Kind::NoSpec);
    }
    const Spec& spec = entry.specs[choices.spec];
    std::array<const Talent*, 5> chosen{};
    for (std::uint8_t row = 0; row < 5; ++row) {
        const std::uint8_t pick = choices.talents[row];
        // A pick is 0, 1 or 2. The tests run from left to right, so the row is known to exist
        // before its size is asked.
        if (pick > 2 || row >= spec.talents.size() || pick >= spec.talents[row].size()) {
            return refuse(BuildError::Kind::NoTalent, row);
        }
        chosen[row] = &spec.talents[row][pick];
    }
    std::vector<SpellId> utilities;
    for (const std::uint8_t position : choices.utilities) {
        // Doubles as the position of the pick under test: if the second one is refused, the error
        // carries 1.
        const auto accepted = static_cast<std::uint8_t>(utilities.size());
        if (position >= pack.utilities.size()) {
            return refuse(BuildError::Kind::BadUtilities, accepted);
        }
        const SpellId spell = pack.utilities[position];
        // Compares spells and not positions, so two positions that hold the same spell are refused
        // too.
        if ((!utilities.empty() && utilities.back() == spell) ||
            !utility_suits(pack.spells.at(spell), entry)) {
            return refuse(BuildError::Kind::BadUtilities, accepted);
        }
        utilities.push_back(spell);
    }

    ResolvedBuild hero = resolve_build_spells(pack, true, choices.class_id);
    hero.build = choices;
    hero.utilities = utilities;
    hero.spellbook.insert(hero.spellbook.end(), spec.spells.begin(), spec.spells.end());
    if (spec.opener) {
        // The class opener drops back into the spellbook when the spec brings its own. The removal
        // comes last on purpose: if both are the same spell, it is pushed and then taken out
        // again, and stands in the opener slot alone.
        const std::optional<SpellId> class_opener = hero.opener;
        hero.opener = spec.opener;
        if (class_opener) {
            hero.spellbook.push_back(*class_opener);
        }
        remove_all(hero.spellbook, *spec.opener);
    }
    // The spec's innate spells go ahead of those of the class.
    hero.innate.insert(hero.innate.begin(), spec.innate.begin(), spec.innate.end());
    // Any other kind leaves the pet of the class in place.
    if (spec.pet.kind == SpecPet::Kind::NoPet) {
        hero.pet.reset();
    } else if (spec.pet.kind == SpecPet::Kind::Own) {
        hero.pet = spec.pet.pet;
    }
    if (spec.auto_attack) {
        hero.auto_attack = spec.auto_attack;
    }
    hero.swaps = spec.swaps;

    // The order is the spec's fixed effects first, then the talents from row 0 to row 4. Both
    // passes follow it, so a later row wins where an entry sets a value. The pointers lead into
    // the pack, which must stay alive during the call.
    Entries entries;
    for (const TalentEffect& effect : spec.always) {
        entries.push_back(&effect);
    }
    for (const Talent* talent : chosen) {
        for (const TalentEffect& effect : talent->effects) {
            entries.push_back(&effect);
        }
    }
    for (const TalentEffect* effect : entries) {
        apply_first_pass(hero, *effect);
    }
    for (const TalentEffect* effect : entries) {
        apply_second_pass(hero, *effect);
    }
    // Looked for after both passes, so that NoPet beats a Pet entry wherever either stands in the
    // list.
    const bool no_pet = std::any_of(entries.begin(), entries.end(), [](const TalentEffect* e) {
        return e->kind == TalentEffectKind::NoPet;
    });
    if (no_pet) {
        hero.pet.reset();
    }
    // Also true for a class that never had a pet, so pet spells go there as well.
    if (!hero.pet) {
        drop_pet_spells(hero);
    }
    // Runs after the talents and the pet sweep, so a granted spell can be chosen and a dropped one
    // can't.
    if (auto opener = choose_opener(hero, choices.opener); !opener) {
        return std::unexpected(opener.error());
    }
    gather_build_triggers(hero);
    return hero;
}

// Resolves the build and then checks the hero's action bar against it. The bar comes last because
// its spells are valid or not depending on the finished spellbook.
std::expected<ResolvedBuild, BuildError> resolve_hero_build(const Pack& pack,
                                                            const HeroChoice& hero) {
    if (hero.class_id >= pack.classes.size()) {
        return refuse(BuildError::Kind::NoClass);
    }
    std::expected<ResolvedBuild, BuildError> resolved;
    if (!hero.build) {
        // A hero may come without a build just when the class has no specs to choose from.
        if (!pack.classes[hero.class_id].specs.empty()) {
            return refuse(BuildError::Kind::NoSpec);
        }
        resolved = build_loadout(pack, true, hero.class_id);
    } else {
        // The class is named twice, in the hero and in the build, and both must agree.
        if (hero.build->class_id != hero.class_id) {
            return refuse(BuildError::Kind::NoClass);
        }
        resolved = apply_build(pack, *hero.build);
        if (!resolved) {
            return resolved;
        }
    }
    const std::vector<SpellId>& bar = hero.loadout;
    // Needs exactly 8 different spells from the spellbook. A spell held solely as opener, innate
    // or utility doesn't fit.
    bool fits = bar.size() == 8;
    for (std::size_t i = 0; fits && i < bar.size(); ++i) {
        // Searches the slots before `i`, so a spell doesn't find itself; getting the end of that
        // stretch back means there is no earlier copy. In 4, 9, 4 the third slot finds the first,
        // and `fits` ends the loop.
        fits = contains(resolved->spellbook, bar[i]) &&
               std::find(bar.begin(), bar.begin() + static_cast<std::ptrdiff_t>(i), bar[i]) ==
                   bar.begin() + static_cast<std::ptrdiff_t>(i);
    }
    if (!fits) {
        return refuse(BuildError::Kind::BadBar);
    }
    return resolved;
}

}  // namespace vornhall::content
