/*
 * Turns an effect as a record writes it into its checked form, or into the message of the first
 * rule it breaks. check_effect drives the work: check_target settles the recipient, and the kind
 * it finds goes, with the spell's aim, to KindCheck, whose overloads judge the effect's own
 * numbers and names. Rules that join kind, recipient and combo points come next, then conditions,
 * chance and scaling by doses. Every step returns at its first failure, so the order of the tests
 * decides which message comes out. The pack is only read here, through const references, and names
 * are looked up in it as it stands.
 */
#include "content/pack/effect.hpp"

#include <cmath>
#include <type_traits>

#include <fmt/format.h>

#include "content/pack/lookups.hpp"
#include "content/pack/pack.hpp"

namespace vornhall::content {

namespace {

namespace ce = checked_effect;
using Kind = EffectTargetKind;

// Lets a function returning any Checked type leave with a message: std::unexpected converts to
// each of them, whatever the value type. KindCheck has a fail of its own that hides this one
// inside the class.
std::unexpected<std::string> fail(std::string message) {
    return std::unexpected(std::move(message));
}

// The range is (0, 1]: 0 is refused, 1 passes. NaN is refused too, since both comparisons are
// false for it.
bool is_share(float value) { return value > 0.0f && value <= 1.0f; }

// Must name the same kinds for which check_target fills in a radius. EffectTarget's operator==
// relies on it: a radius kind left out here would compare equal at 5 m and at 10 m. The default
// branch means the compiler won't point out a new enumerator that is missing.
bool has_radius(Kind kind) {
    switch (kind) {
        case Kind::EnemiesNearCaster:
        case Kind::PickedEnemy:
        case Kind::EnemiesInCone:
        case Kind::EnemiesNearTarget:
        case Kind::AlliesNearCaster:
        case Kind::EveryoneNearCaster:
        case Kind::EnemiesNearSpot:
            return true;
        default:
            return false;
    }
}

// Callers use only the success or failure and then store the record's own radius. The prefix tells
// the reader of the message which number was wrong.
Checked<float> radius_of(float radius) {
    const Checked<float> valid = check_positive(radius);
    if (!valid) {
        return fail(prefixed("radius", valid.error()));
    }
    return valid;
}

/// Step 1: who the effect reaches, against the spell's aim.
Checked<EffectTarget> check_target(Targeting context, const RecipientsDef& to) {
    const bool has_target = has_target_unit(context);
    // The variant's index is used as the enum value, so the alternatives of RecipientsDef and the
    // enumerators of EffectTargetKind must stay in the same order. EnemiesInCone, for example, is
    // enumerator 4 and has to be the fifth alternative. Inserting into one list alone would give
    // recipients the wrong kind without a compile error.
    const auto kind = static_cast<Kind>(to.index());
    EffectTarget target{kind};
    return std::visit(
        [&](const auto& r) -> Checked<EffectTarget> {
            using T = std::decay_t<decltype(r)>;
            // The branches are tried in order at compile time. Types with a rule of their own must
            // come before the general radius branch, or EnemiesNearTarget, say, would have its
            // radius checked but not its need for an enemy target.
            if constexpr (std::is_same_v<T, recipients::Target>) {
                if (!has_target) {
                    return fail("effect targets the target, but the spell has none");
                }
                return target;
            } else if constexpr (std::is_same_v<T, recipients::EnemiesInCone>) {
                const Checked<float> radius = radius_of(r.radius);
                if (!radius) {
                    return fail(radius.error());
                }
                // Written as a negated range so that NaN fails as well. 180 degrees is allowed and
                // means all around, with a cosine of -1.
                if (!(r.half_angle_degrees > 0.0f && r.half_angle_degrees <= 180.0f)) {
                    return fail(
                        fmt::format("cone half angle {}°", fmt_number(r.half_angle_degrees)));
                }
                target.radius = r.radius;
                target.cos_half_angle = cone_cosine(r.half_angle_degrees);
                target.half_angle_degrees = r.half_angle_degrees;
                return target;
            } else if constexpr (std::is_same_v<T, recipients::EnemiesNearTarget>) {
                // Stricter than has_target_unit: the aim must be exactly Enemy, so a spell aimed
                // at an ally is refused here even though it has a target.
                if (context != Targeting::Enemy) {
                    return fail("enemies near the target need an enemy target");
                }
                const Checked<float> radius = radius_of(r.radius);
                if (!radius) {
                    return fail(radius.error());
                }
                target.radius = r.radius;
                return target;
            } else if constexpr (std::is_same_v<T, recipients::Ground>) {
                if (context != Targeting::Ground) {
                    return fail("only a spell thrown at the ground (`target: Ground`) has a spot");
                }
                return target;
            } else if constexpr (std::is_same_v<T, recipients::EnemiesNearSpot>) {
                if (context != Targeting::Ground) {
                    return fail(
                        "enemies near the spot need a spell thrown at the ground "
                        "(`target: Ground`)");
                }
                const Checked<float> radius = radius_of(r.radius);
                if (!radius) {
                    return fail(radius.error());
                }
                target.radius = r.radius;
                return target;
            } else if constexpr (requires { r.radius; }) {
                // Takes in whatever recipient has a radius and no rule about the spell's aim. A
                // new recipient with a radius lands here without further code, but has_radius
                // still needs its enumerator.
                const Checked<float> radius = radius_of(r.radius);
                if (!radius) {
                    return fail(radius.error());
                }
                target.radius = r.radius;
                return target;
            } else {
                // Caster, Pet and Minions suit every spell.
                return target;
            }
        },
        to);
}

/// Step 2: the kind's own rules, in the order of its row.
class KindCheck {
public:
    // Keeps a reference to the pack and a view of the class id, so both must outlive the object.
    // check_effect uses it as a temporary within one std::visit call. The recipient passed in has
    // already been through check_target.
    KindCheck(const Pack& pack, std::string_view class_id, Targeting context, Kind to)
        : pack_(pack), class_id_(class_id), context_(context), to_(to) {}

    // std::visit needs an overload that accepts each alternative of the record's effect variant,
    // so a new effect without one doesn't compile. This is the common shape for a kind with one
    // number: build the checked struct and let positive decide whether it is returned.
    Checked<EffectKind> operator()(const effect_kind::Damage& e) {
        return positive(e.amount, ce::Damage{e.amount});
    }
    Checked<EffectKind> operator()(const effect_kind::Heal& e) {
        return positive(e.amount, ce::Heal{e.amount});
    }
    Checked<EffectKind> operator()(const effect_kind::GainResource& e) {
        return positive(e.amount, ce::GainResource{e.amount});
    }
    Checked<EffectKind> operator()(const effect_kind::ApplyAura& e) {
        // A name holding a '.' is taken as already complete; any other is first joined to the
        // class id by global_name. The message quotes the completed name, so it shows what was
        // really searched for. The aura has to be in the pack before an effect that applies it is
        // checked.
        const std::string name =
            e.aura.find('.') != std::string::npos ? e.aura : global_name(class_id_, e.aura);
        const std::optional<AuraId> aura = find_aura_by_name(pack_, name);
        if (!aura) {
            return fail(fmt::format("unknown aura {}", name));
        }
        return EffectKind{ce::ApplyAura{*aura}};
    }
    Checked<EffectKind> operator()(const effect_kind::RemoveControls& e) {
        // An empty list is an error, so code reading the checked kind can count on at least one
        // control.
        if (e.controls.empty()) {
            return fail("RemoveControls needs at least one control");
        }
        return EffectKind{ce::RemoveControls{e.controls}};
    }
    Checked<EffectKind> operator()(const effect_kind::BreakFree&) {
        return EffectKind{ce::BreakFree{}};
    }
    Checked<EffectKind> operator()(const effect_kind::RemoveHarmful&) {
        return EffectKind{ce::RemoveHarmful{}};
    }
    Checked<EffectKind> operator()(const effect_kind::DrainResource&) {
        return EffectKind{ce::DrainResource{}};
    }
    Checked<EffectKind> operator()(const effect_kind::Unshackle&) {
        return EffectKind{ce::Unshackle{}};
    }
    Checked<EffectKind> operator()(const effect_kind::Interrupt& e) {
        const Checked<Ticks> lockout = seconds_to_ticks(e.lockout);
        if (!lockout) {
            return fail(prefixed("lockout", lockout.error()));
        }
        // Stays empty when the record names no aura. A name that is given but doesn't resolve
        // fails the whole effect rather than being dropped.
        std::optional<AuraId> spent;
        if (e.spent) {
            const Checked<AuraId> aura = resolve_aura_name(pack_, class_id_, *e.spent);
            if (!aura) {
                return fail(aura.error());
            }
            spent = *aura;
        }
        return EffectKind{ce::Interrupt{*lockout, spent}};
    }
    Checked<EffectKind> operator()(const effect_kind::Dash& e) {
        // Only the spell's aim is judged here. Who may do the moving, the caster or its pet, is
        // tested in check_effect once the kind is known.
        if (!has_target_unit(context_)) {
            return fail("Dash needs a target to rush toward");
        }
        return positive(e.speed, ce::Dash{e.speed});
    }
    // Checks the distance alone; check_effect adds that the recipient must be the caster. A Blink
    // with both a bad distance and a bad recipient therefore reports the distance.
    Checked<EffectKind> operator()(const effect_kind::Blink& e) {
        return positive(e.distance, ce::Blink{e.distance});
    }
    Checked<EffectKind> operator()(const effect_kind::Leap& e) {
        return positive(e.distance, ce::Leap{e.distance, e.back});
    }
    Checked<EffectKind> operator()(const effect_kind::RemoveAura& e) {
        const Checked<AuraId> aura = resolve_aura_name(pack_, class_id_, e.aura);
        if (!aura) {
            return fail(aura.error());
        }
        return EffectKind{ce::RemoveAura{*aura}};
    }
    Checked<EffectKind> operator()(const effect_kind::Dispel& e) {
        // A count of 0 would remove nothing, so it is refused. The two flags are carried over
        // unchecked.
        if (e.count < 1) {
            return fail("Dispel needs a count");
        }
        return EffectKind{ce::Dispel{e.count, e.immunity, e.backfires}};
    }
    Checked<EffectKind> operator()(const effect_kind::Pull& e) {
        if (to_ == Kind::Caster) {
            return fail("Pull brings others to the caster, not the caster");
        }
        return positive(e.speed, ce::Pull{e.speed});
    }
    Checked<EffectKind> operator()(const effect_kind::Knockback& e) {
        if (to_ == Kind::Caster) {
            return fail("Knockback throws others away from the caster, not the caster");
        }
        return positive(e.distance, ce::Knockback{e.distance});
    }
    Checked<EffectKind> operator()(const effect_kind::ExtendAuras& e) {
        // Both parts must pass: the time becomes ticks first, then every name must resolve. One
        // unknown aura fails the effect, even if the others are fine.
        const Checked<Ticks> by = seconds_to_ticks(e.by);
        if (!by) {
            return fail(prefixed("extend by", by.error()));
        }
        Checked<std::vector<AuraId>> auras = resolve_aura_names(pack_, class_id_, e.auras);
        if (!auras) {
            return fail(std::move(auras.error()));
        }
        return EffectKind{ce::ExtendAuras{*by, std::move(*auras)}};
    }
    Checked<EffectKind> operator()(const effect_kind::BurnMana& e) {
        // The two numbers have different limits. The mana burnt must be above zero, while the
        // damage goes through check_non_negative, so a burn that deals 0 damage is accepted.
        if (Checked<float> amount = check_positive(e.amount); !amount) {
            return fail(std::move(amount.error()));
        }
        if (Checked<float> damage = check_non_negative(e.damage); !damage) {
            return fail(std::move(damage.error()));
        }
        return EffectKind{ce::BurnMana{e.amount, e.damage}};
    }
    Checked<EffectKind> operator()(const effect_kind::Backlash& e) {
        // Two conditions at once: the recipient is the caster, who takes the harm, and the spell
        // still needs a target unit. With an enemy target, to: Caster passes and to: Target fails;
        // a spell aimed at the caster's own self needs has_target_unit to say yes as well.
        if (to_ != Kind::Caster || !has_target_unit(context_)) {
            return fail("Backlash hurts the caster (`to: Caster`) of a targeted spell");
        }
        return positive(e.amount, ce::Backlash{e.amount});
    }
    Checked<EffectKind> operator()(const effect_kind::Leech& e) {
        if (to_ != Kind::Caster || !has_target_unit(context_)) {
            return fail("a leech heals the caster (`to: Caster`) of a targeted spell");
        }
        // The share goes through check_positive and not is_share, so no upper limit of 1 is set
        // here, unlike in HealShare. It is stored in the checked struct's amount field.
        return positive(e.share, ce::Leech{e.share});
    }
    Checked<EffectKind> operator()(const effect_kind::Unload& e) {
        // Shares one checked struct with UnloadUpTo; the empty second field is what marks a spend
        // without a cap. Damage 2 gives {2, none}, while UnloadUpTo with each 2 and most 50 gives
        // {2, 50}.
        return positive(e.damage, ce::Unload{e.damage, std::nullopt});
    }
    Checked<EffectKind> operator()(const effect_kind::UnloadUpTo& e) {
        // The damage per point is tested before the cap, so when both are bad the message is about
        // the former.
        if (Checked<float> each = check_positive(e.each); !each) {
            return fail(std::move(each.error()));
        }
        return positive(e.most, ce::Unload{e.each, e.most});
    }
    Checked<EffectKind> operator()(const effect_kind::Gain& e) {
        return positive(e.amount, ce::Gain{e.resource, e.amount});
    }
    Checked<EffectKind> operator()(const effect_kind::ConsumeHot& e) {
        if (to_ == Kind::Ground) {
            return fail("a heal over time is used up on a unit");
        }
        return positive(e.amount, ce::ConsumeHot{e.amount});
    }
    Checked<EffectKind> operator()(const effect_kind::ComboPoints& e) {
        // A list of what is allowed, not of what is refused, so a recipient added later is turned
        // down until it is named here.
        if (to_ != Kind::Target && to_ != Kind::Caster && to_ != Kind::PickedEnemy) {
            return fail(
                "combo points go on the target (`to: Target`), one picked "
                "(`PickedEnemy`), or the caster");
        }
        const Checked<std::uint8_t> count = check_combo_points(e.count);
        if (!count) {
            return fail(count.error());
        }
        return EffectKind{ce::ComboPoints{*count}};
    }
    Checked<EffectKind> operator()(const effect_kind::Consume& e) {
        const Checked<AuraId> aura = resolve_aura_name(pack_, class_id_, e.aura);
        if (!aura) {
            return fail(aura.error());
        }
        return positive(e.damage, ce::Consume{*aura, e.damage});
    }
    Checked<EffectKind> operator()(const effect_kind::StepBehind&) {
        if (to_ != Kind::Caster || !has_target_unit(context_)) {
            return fail("StepBehind moves the caster (`to: Caster`) behind its target");
        }
        return EffectKind{ce::StepBehind{}};
    }
    Checked<EffectKind> operator()(const effect_kind::CommandPet& e) {
        // Attack needs an enemy aim together with to: Target. Any other command, including one
        // added later, falls to the second branch and must go to the caster.
        if (e.command == PetCommand::Attack) {
            if (context_ != Targeting::Enemy || to_ != Kind::Target) {
                return fail("a pet attacks the spell's enemy (`to: Target`)");
            }
        } else if (to_ != Kind::Caster) {
            return fail("a pet comes to its owner (`to: Caster`)");
        }
        return EffectKind{ce::CommandPet{e.command}};
    }
    Checked<EffectKind> operator()(const effect_kind::RevivePet&) {
        if (to_ != Kind::Caster) {
            return fail("a pet comes to its owner (`to: Caster`)");
        }
        return EffectKind{ce::RevivePet{}};
    }
    Checked<EffectKind> operator()(const effect_kind::Trap& e) {
        // Either spot works whatever the recipient's details, but to: Ground has already passed
        // check_target, so the spell is known to be thrown at the ground by now.
        if (to_ != Kind::Caster && to_ != Kind::Ground) {
            return fail(
                "traps go to the spot (`to: Ground`), or the caster's feet "
                "(`to: Caster`)");
        }
        const Checked<TrapId> trap = resolve_trap_name(pack_, class_id_, e.trap);
        if (!trap) {
            return fail(trap.error());
        }
        return EffectKind{ce::Trap{*trap}};
    }
    Checked<EffectKind> operator()(const effect_kind::Area& e) {
        if (to_ != Kind::Target && to_ != Kind::Caster && to_ != Kind::Ground) {
            return fail(
                "areas go to the spot (`to: Ground`), the caster's feet (`to: Caster`) "
                "or the target's (`to: Target`)");
        }
        const Checked<AreaId> area = resolve_area_name(pack_, class_id_, e.area);
        if (!area) {
            return fail(area.error());
        }
        // The name has resolved, yet the gateway rule needs the entry itself. If no entry is found
        // the rule is skipped and the effect still passes. The looser recipient test above has to
        // be narrowed here because only the entry tells whether the area is a gateway.
        const AreaEntry* entry = find_area(pack_, *area);
        if (entry != nullptr && entry->gateway && to_ != Kind::Ground) {
            return fail("a gateway opens at the spot (`to: Ground`)");
        }
        return EffectKind{ce::Area{*area}};
    }
    Checked<EffectKind> operator()(const effect_kind::HealShare& e) {
        if (!is_share(e.share)) {
            return fail(
                fmt::format("a heal of {} of health must be in (0, 1]", fmt_number(e.share)));
        }
        return EffectKind{ce::HealShare{e.share}};
    }
    Checked<EffectKind> operator()(const effect_kind::Summon& e) {
        // Two rules in one: the distance lies in 0 to 30, and a distance above 0 needs at_target.
        // So 0 passes either way, 10 passes with at_target and fails without it, and 31 fails
        // always. The first part is negated so that NaN is refused.
        if (!(e.distance >= 0.0f && e.distance <= 30.0f) || (e.distance > 0.0f && !e.at_target)) {
            return fail(
                fmt::format("a beast rises up to 30 m from its target (`at_target`), not {}",
                            fmt_number(e.distance)));
        }
        // NOTE: a summon names one of its own class's units, even when the name holds a '.'.
        const std::string name = global_name(class_id_, e.pet);
        const std::optional<PetId> pet = find_pet_by_name(pack_, name);
        if (!pet) {
            return fail(fmt::format("{} isn't one of the class's pets", name));
        }
        // Totems and beasts are both found by pet name, and membership in pack.totems chooses the
        // rule. A totem needs a spell aimed at the caster, and since at_target is refused for it,
        // the test above leaves 0 as its only possible distance. Other units need an enemy aim and
        // to: Target.
        if (pack_.totems.contains(*pet)) {
            if (context_ != Targeting::Caster || to_ != Kind::Caster || e.at_target) {
                return fail("a totem is planted at its caster's feet (`to: Caster`)");
            }
        } else if (context_ != Targeting::Enemy || to_ != Kind::Target) {
            return fail("a summoned beast attacks the spell's enemy (`to: Target`)");
        }
        const Checked<Ticks> duration = seconds_to_ticks(e.duration);
        if (!duration) {
            return fail(prefixed("summon", duration.error()));
        }
        // Tested apart from the conversion, which can succeed with 0 ticks. Checked summons thus
        // last at least one tick.
        if (*duration == 0) {
            return fail("a summoned beast stays a while");
        }
        return EffectKind{ce::Summon{*pet, *duration, e.at_target, e.distance}};
    }
    Checked<EffectKind> operator()(const effect_kind::Teleport& e) {
        if (to_ != Kind::Caster) {
            return fail("Teleport moves the caster onto its trap (`to: Caster`)");
        }
        const Checked<TrapId> trap = resolve_trap_name(pack_, class_id_, e.trap);
        if (!trap) {
            return fail(trap.error());
        }
        return EffectKind{ce::Teleport{*trap}};
    }
    Checked<EffectKind> operator()(const effect_kind::DamagePerDot& e) {
        // The same two recipients as reads_others refuses, but with a message of its own.
        if (to_ == Kind::Caster || to_ == Kind::Ground) {
            return fail("damage per dot lands on others, not the caster or the spot");
        }
        return positive(e.amount, ce::DamagePerDot{e.amount});
    }
    Checked<EffectKind> operator()(const effect_kind::HealPerDot& e) {
        // Although the healing goes to the caster, the recipient here is the unit whose dots are
        // read, so to: Caster is refused.
        if (!reads_others()) {
            return fail(reads_others_message);
        }
        if (!is_share(e.share)) {
            return fail(fmt::format("heal per dot {} must be in (0, 1]", fmt_number(e.share)));
        }
        return EffectKind{ce::HealPerDot{e.share}};
    }
    Checked<EffectKind> operator()(const effect_kind::Spread& e) {
        if (!reads_others()) {
            return fail(reads_others_message);
        }
        // This radius is the effect's own reach and is separate from the radius an area recipient
        // carries in EffectTarget.
        return positive(e.radius, ce::Spread{e.radius});
    }
    Checked<EffectKind> operator()(const effect_kind::BurstDots& e) {
        if (!reads_others()) {
            return fail(reads_others_message);
        }
        const Checked<Ticks> time = seconds_to_ticks(e.seconds);
        if (!time) {
            return fail(time.error());
        }
        // Zero ticks would deal no damage at all, so the checked time is at least one tick.
        if (*time == 0) {
            return fail("a burst of no time");
        }
        return EffectKind{ce::BurstDots{*time}};
    }
    Checked<EffectKind> operator()(const effect_kind::DamagePerOwnAura& e) {
        if (!reads_others()) {
            return fail(reads_others_message);
        }
        return positive(e.amount, ce::DamagePerOwnAura{e.amount, e.school});
    }
    Checked<EffectKind> operator()(const effect_kind::OwnersAura& e) {
        // Only the ground is ruled out, as it can't hold an aura; the caster itself may receive
        // it.
        if (to_ == Kind::Ground) {
            return fail("an aura goes on a unit");
        }
        const Checked<AuraId> aura = resolve_aura_name(pack_, class_id_, e.aura);
        if (!aura) {
            return fail(aura.error());
        }
        return EffectKind{ce::OwnersAura{*aura}};
    }
    Checked<EffectKind> operator()(const effect_kind::PayHealth& e) {
        if (to_ != Kind::Caster && to_ != Kind::Pet) {
            return fail("health is paid by the caster or its pet (`to: Caster` or `Pet`)");
        }
        return positive(e.amount, ce::PayHealth{e.amount});
    }
    Checked<EffectKind> operator()(const effect_kind::DrainMana& e) {
        if (to_ == Kind::Caster || to_ == Kind::Ground) {
            return fail(drain_message);
        }
        return positive(e.amount, ce::DrainMana{e.amount});
    }
    Checked<EffectKind> operator()(const effect_kind::RefreshAura& e) {
        if (to_ == Kind::Caster || to_ == Kind::Ground) {
            return fail(drain_message);
        }
        const Checked<AuraId> aura = resolve_aura_name(pack_, class_id_, e.aura);
        if (!aura) {
            return fail(aura.error());
        }
        return EffectKind{ce::RefreshAura{*aura}};
    }
    Checked<EffectKind> operator()(const effect_kind::Steal& e) {
        if (context_ != Targeting::Enemy || to_ != Kind::Target) {
            return fail("a steal takes from the enemy the spell is aimed at (`to: Target`)");
        }
        // The float check turns down zero and negative seconds with the usual message for numbers.
        // That leaves the test for 0 ticks below to catch positive times too short to make a tick.
        // The variable here lives only inside the if, so the name can be used again for the ticks.
        if (Checked<float> most = check_positive(e.most); !most) {
            return fail(std::move(most.error()));
        }
        const Checked<Ticks> most = seconds_to_ticks(e.most);
        if (!most) {
            return fail(most.error());
        }
        if (*most == 0) {
            return fail("a steal keeps what it takes for at least a tick");
        }
        return EffectKind{ce::Steal{*most}};
    }
    Checked<EffectKind> operator()(const effect_kind::SwapHealth&) {
        // The aim must be exactly Ally; an enemy target is refused although it is a unit too.
        if (context_ != Targeting::Ally || to_ != Kind::Target) {
            return fail("health is swapped with an ally the spell is aimed at (`to: Target`)");
        }
        return EffectKind{ce::SwapHealth{}};
    }
    Checked<EffectKind> operator()(const effect_kind::ResetCooldown& e) {
        // The cooldown belongs to the caster, so no other recipient makes sense. The spell is
        // resolved to an id, which means an unknown name fails here, while the pack is built.
        if (to_ != Kind::Caster) {
            return fail("a cooldown is reset on the caster");
        }
        const Checked<SpellId> spell = resolve_spell_name(pack_, class_id_, e.spell);
        if (!spell) {
            return fail(spell.error());
        }
        return EffectKind{ce::ResetCooldown{*spell}};
    }
    Checked<EffectKind> operator()(const effect_kind::Runes& e) {
        if (to_ != Kind::Caster) {
            return fail("runes are the caster's");
        }
        // The variants of the rune effect are sorted out in check_rune_refresh; only who receives
        // it is decided here.
        const Checked<ce::RuneRefresh> refresh = check_rune_refresh(e.effect);
        if (!refresh) {
            return fail(refresh.error());
        }
        return EffectKind{ce::Runes{*refresh}};
    }
    Checked<EffectKind> operator()(const effect_kind::Chain& e) {
        if (to_ != Kind::Target) {
            return fail("a chain leaps on from the spell's target (`to: Target`)");
        }
        // Both ends count: 1 leaves a lone blow as it is and 2 doubles it. The negated form
        // refuses NaN.
        if (!(e.alone >= 1.0f && e.alone <= 2.0f)) {
            return fail(
                fmt::format("a chain's lone blow {} must be in [1, 2]", fmt_number(e.alone)));
        }
        // One message covers both numbers, so it prints both whichever was wrong. Three jumps with
        // a falloff of 0.7 go on to the radius check; 6 jumps, 0 jumps or a falloff of 0 stop
        // here.
        if (e.jumps < 1 || e.jumps > 5 || !is_share(e.falloff)) {
            return fail(fmt::format("a chain of {} leaps (1 to 5), each {} of the last (0, 1]",
                                    e.jumps, fmt_number(e.falloff)));
        }
        return positive(e.radius, ce::Chain{e.jumps, e.radius, e.falloff, e.alone});
    }
    Checked<EffectKind> operator()(const effect_kind::Discharge& e) {
        if (to_ != Kind::Target) {
            return fail("shield orbs are hurled at the spell's target (`to: Target`)");
        }
        // An absent most means no limit on the orbs and is fine; only a given 0 is refused.
        if (e.most && *e.most < 1) {
            return fail("a discharge hurls at least one orb");
        }
        return positive(e.amount, ce::Discharge{e.amount, e.most});
    }

private:
    // Shared by the overloads that call reads_others, so that they word the same refusal alike.
    static constexpr std::string_view reads_others_message =
        "it reads the caster's dots on another unit (not `to: Caster`)";
    static constexpr std::string_view drain_message =
        "draining and refreshing reach another unit, not the caster";

    // The finished kind is passed in before the number is known to be good, and is simply dropped
    // on failure. The value must be the one that was put into the kind: nothing here ties the two
    // together, so a mismatched pair would let an unchecked number through.
    static Checked<EffectKind> positive(float value, EffectKind kind) {
        if (Checked<float> valid = check_positive(value); !valid) {
            return fail(std::move(valid.error()));
        }
        return kind;
    }

    // The ground is excluded along with the caster, because a spot holds no dots or auras to read.
    // Target, Pet and the area recipients all pass.
    [[nodiscard]] bool reads_others() const { return to_ != Kind::Caster && to_ != Kind::Ground; }

    // Takes a view because the shared messages above are string_views, which don't convert to
    // std::string by themselves. The text is copied, so the error never points into a temporary.
    static std::unexpected<std::string> fail(std::string_view message) {
        return std::unexpected(std::string(message));
    }

    const Pack& pack_;
    std::string_view class_id_;
    Targeting context_;
    Kind to_;
};

// Asked of the checked kind, not the record's. Both resource gains are in, so this list is wider
// than the one for doses spent in check_per_spent_scaling.
bool is_per_combo_point_kind(const EffectKind& kind) {
    return std::holds_alternative<ce::Damage>(kind) || std::holds_alternative<ce::Heal>(kind) ||
           std::holds_alternative<ce::ApplyAura>(kind) ||
           std::holds_alternative<ce::GainResource>(kind) || std::holds_alternative<ce::Gain>(kind);
}

}  // namespace

bool EffectTarget::operator==(const EffectTarget& other) const noexcept {
    if (kind != other.kind) {
        return false;
    }
    // For kinds without a radius the other fields carry no meaning, so equal kinds are enough.
    if (!has_radius(kind)) {
        return true;
    }
    if (radius != other.radius) {
        return false;
    }
    // The degrees are left out and the cosine stands for them, so angles whose cosines round to
    // the same float count as equal. Cones of 0.001 and 0.002 degrees, for example, both have a
    // cosine of 1.0f and match if their radii do.
    return kind != Kind::EnemiesInCone || cos_half_angle == other.cos_half_angle;
}

// Uses only basic arithmetic, so the result doesn't hang on the platform's cosine function.
// Changing the number of terms or the precision can change the last bits of the stored value,
// which operator== compares exactly.
float cone_cosine(float degrees) noexcept {
    const double x = static_cast<double>(degrees) * 0.017453292519943295;
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k <= 20; ++k) {
        // Each term is made from the one before: k = 1 gives -x²/2, k = 2 gives x⁴/24. For 60
        // degrees, x is about 1.0472 and the sum runs 1, 0.4517, 0.5018, 0.49997 and on to 0.5. At
        // 180 degrees, the widest cone allowed, the twentieth term is already far below what a
        // double can add to the sum.
        term *= -x * x / static_cast<double>((2 * k - 1) * (2 * k));
        sum += term;
    }
    return static_cast<float>(sum);
}

bool effect_eq(const EffectKind& a, const EffectKind& b) noexcept { return a == b; }

Checked<Effect> check_effect(const Pack& pack, std::string_view class_id, Targeting context,
                             const EffectDef& def) {
    // Has to come first, as KindCheck takes the recipient's kind from the result.
    const Checked<EffectTarget> to = check_target(context, def.to);
    if (!to) {
        return fail(to.error());
    }
    Checked<EffectKind> kind = std::visit(KindCheck(pack, class_id, context, to->kind), def.effect);
    if (!kind) {
        return fail(std::move(kind.error()));
    }
    // Comes after the kind's own check because both the test and the message work on the checked
    // kind.
    if (def.per_combo_point && !is_per_combo_point_kind(*kind)) {
        return fail(
            fmt::format("{} can't be per combo point: only damage, healing, resource and auras",
                        format_effect_kind(*kind)));
    }
    if (std::holds_alternative<ce::Blink>(*kind) && to->kind != Kind::Caster) {
        return fail("Blink moves the caster; use `to: Caster`");
    }
    // The target unit that Dash needs was checked in KindCheck; this adds who moves. Leap has no
    // such need, so it only meets this rule.
    if ((std::holds_alternative<ce::Dash>(*kind) || std::holds_alternative<ce::Leap>(*kind)) &&
        to->kind != Kind::Caster && to->kind != Kind::Pet) {
        return fail("Dash and Leap move the caster or its pet (`to: Caster` or `Pet`)");
    }
    // Extra points need both the per-combo-point flag and an aura. Two extra points on per-point
    // damage fail, and so do two on an aura without the flag; 0 passes everywhere.
    if (def.extra_points != 0 &&
        (!def.per_combo_point || !std::holds_alternative<ce::ApplyAura>(*kind))) {
        return fail("extra points are for a per-combo-point aura's time");
    }
    // NOTE: a condition of an effect on the caster is judged there, where no target is.
    const Targeting condition_context =
        to->kind == Kind::Caster ? Targeting::Caster : Targeting::Enemy;
    Effect effect;
    // The kind is moved out here, so every test that reads it must stay above this line; later
    // steps use effect.kind.
    effect.kind = std::move(*kind);
    effect.to = *to;
    // Recipients other than the caster, the pet and the ground among them, have their conditions
    // judged as for an enemy aim. A failing condition fails the whole effect, and both when and
    // unless may be given together.
    if (def.when) {
        const Checked<Condition> when =
            check_condition(pack, class_id, condition_context, *def.when);
        if (!when) {
            return fail(when.error());
        }
        effect.when = *when;
    }
    if (def.unless) {
        const Checked<Condition> unless =
            check_condition(pack, class_id, condition_context, *def.unless);
        if (!unless) {
            return fail(unless.error());
        }
        effect.unless = *unless;
    }
    // A record without a chance gets 1, which passes the test below. A written 0 is refused rather
    // than read as never or as not given.
    const float chance = def.chance.value_or(1.0f);
    if (!is_share(chance)) {
        return fail(fmt::format("an effect's chance {} must be in (0, 1]", fmt_number(chance)));
    }
    effect.chance = chance;
    // The flag for combo points is passed along because the two ways of scaling exclude each
    // other.
    if (def.per_spent) {
        const Checked<PerSpent> per_spent =
            check_per_spent_scaling(effect.kind, def.per_combo_point, *def.per_spent);
        if (!per_spent) {
            return fail(per_spent.error());
        }
        effect.per_spent = *per_spent;
    }
    effect.per_combo_point = def.per_combo_point;
    effect.extra_points = def.extra_points;
    return effect;
}

// All or nothing: on a failure the ids gathered so far are dropped. The result keeps the order and
// any duplicates of the names, and an empty list gives an empty vector.
Checked<std::vector<AuraId>> resolve_aura_names(const Pack& pack, std::string_view class_id,
                                                const std::vector<std::string>& names) {
    std::vector<AuraId> ids;
    ids.reserve(names.size());
    for (const std::string& name : names) {
        const Checked<AuraId> id = resolve_aura_name(pack, class_id, name);
        if (!id) {
            return fail(id.error());
        }
        ids.push_back(*id);
    }
    return ids;
}

Checked<PerSpent> check_per_spent_scaling(const EffectKind& kind, bool per_combo_point,
                                          const PerSpentDef& per_spent) {
    // Tested first, since doses are counted in groups of this size and a group of 0 can't be
    // counted.
    if (per_spent.every == 0) {
        return fail("counted out of spent doses every 0");
    }
    if (per_combo_point) {
        return fail("per combo point or per dose spent, not both");
    }
    // Scaling the amount fits only kinds with a damage or healing number; whatever else is scaled
    // must belong to an aura. Damage scaled by Amount passes, ApplyAura scaled by Amount doesn't.
    const bool fits =
        per_spent.scales == Scales::Amount
            ? std::holds_alternative<ce::Damage>(kind) || std::holds_alternative<ce::Heal>(kind)
            : std::holds_alternative<ce::ApplyAura>(kind);
    if (!fits) {
        // The enum value is the index into scales_names, so that table must follow the order of
        // Scales.
        return fail(fmt::format("{} can't scale its {} by doses spent", format_effect_kind(kind),
                                scales_names[static_cast<std::size_t>(per_spent.scales)]));
    }
    return PerSpent{per_spent.scales, per_spent.every};
}

Checked<std::uint8_t> check_combo_points(std::uint8_t count) {
    // The bounds are 1 and 5 inclusive. The printed 5 is a separate argument, so a new limit has
    // to be changed in both places.
    if (count < 1 || count > 5) {
        return fail(fmt::format("{} combo points must be 1 to {}", count, 5));
    }
    return count;
}

Checked<ce::RuneRefresh> check_rune_refresh(const RuneEffectDef& refresh) {
    using RefreshKind = ce::RuneRefresh::Kind;
    if (std::holds_alternative<rune_effect::RefreshAll>(refresh)) {
        return ce::RuneRefresh{RefreshKind::RefreshAll};
    }
    if (std::holds_alternative<rune_effect::RefreshOne>(refresh)) {
        return ce::RuneRefresh{RefreshKind::RefreshOne};
    }
    // Reached only when the first two alternatives are ruled out, so what is left must be Hasten.
    // An alternative added to RuneEffectDef needs its own branch above, or std::get throws here.
    const Checked<Ticks> ticks = seconds_to_ticks(std::get<rune_effect::Hasten>(refresh).seconds);
    if (!ticks) {
        return fail(ticks.error());
    }
    // Only Hasten carries a time; the two refreshes return with ticks at its default of 0. A 0
    // here would make the effect do nothing.
    if (*ticks == 0) {
        return fail("a rune hastened by no time");
    }
    return ce::RuneRefresh{RefreshKind::Hasten, *ticks};
}

}  // namespace vornhall::content
