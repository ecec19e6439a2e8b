/*
 * Turns the raw numbers and lists of a class record into checked values, stopping at the first
 * broken rule. The pool, auto-attack and rune checks return bare messages and know nothing of the
 * class; check_class calls them and puts the class id in front of what they report. It also holds
 * the rules that need several parts of the class at once, such as no two pools of one kind. The
 * entry is put together after the last check, from the file's own values and from lists that
 * arrive already checked.
 */
#include "content/pack/class_check.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "content/pack/lookups.hpp"
#include "content/pack/pack.hpp"

namespace vornhall::content {

namespace {

// Gives the bare error type, which converts to any Checked result, so functions returning
// different value types can share it.
std::unexpected<std::string> fail(std::string message) {
    return std::unexpected(std::move(message));
}

/// The kind's name in "two pools of {}".
constexpr std::string_view pool_names[] = {"Mana", "Rage", "Energy", "Focus", "Runic Power"};
/// The kind's name in the spec mana message.
constexpr std::string_view lower_pool_names[] = {"mana", "rage", "energy", "focus", "runic power"};

// The variant's index is used directly as the enum number, so the alternatives of ResourceDef must
// stand in the order of ResourceKind. The two name tables above are indexed by the same number and
// must keep that order too.
ResourceKind kind_of(const ResourceDef& pool) { return static_cast<ResourceKind>(pool.index()); }

/// Each value non-negative, in order; the first message.
Checked<void> all_non_negative(std::initializer_list<float> values) {
    for (const float value : values) {
        if (Checked<float> valid = check_non_negative(value); !valid) {
            return fail(std::move(valid.error()));
        }
    }
    return {};
}

}  // namespace

Checked<CheckedPool> check_pool(const ResourceDef& pool) {
    // The maximum is judged before the rates, so a pool with both wrong reports the maximum.
    const float max = resource_max(pool);
    if (Checked<float> valid = check_positive(max); !valid) {
        return fail(std::move(valid.error()));
    }
    CheckedPool checked{kind_of(pool), max, {}};
    Checked<void> rates;
    if (const auto* mana = std::get_if<resource::Mana>(&pool)) {
        // Mana with no rate of its own for out of combat uses the ordinary one: a regen of 5 with
        // nothing else set gives the rates {5, 5, 0}.
        const float out_of_combat = mana->regen_out_of_combat.value_or(mana->regen_per_second);
        rates = all_non_negative({mana->regen_per_second, out_of_combat});
        // The three slots mean different things for each kind, so rates can only be read together
        // with kind. Here they are regen, regen out of combat and an unused zero; for rage they
        // are decay, gain per damage dealt and gain per damage taken.
        checked.rates = {mana->regen_per_second, out_of_combat, 0.0f};
    } else if (const auto* rage = std::get_if<resource::Rage>(&pool)) {
        rates = all_non_negative(
            {rage->decay_per_second, rage->per_damage_dealt, rage->per_damage_taken});
        checked.rates = {rage->decay_per_second, rage->per_damage_dealt, rage->per_damage_taken};
    } else if (const auto* energy = std::get_if<resource::Energy>(&pool)) {
        rates = all_non_negative({energy->regen_per_second});
        checked.rates = {energy->regen_per_second, 0.0f, 0.0f};
    } else if (const auto* focus = std::get_if<resource::Focus>(&pool)) {
        rates = all_non_negative({focus->regen_per_second});
        checked.rates = {focus->regen_per_second, 0.0f, 0.0f};
    } else {
        // std::get throws if the variant holds something else, so a further kind of resource needs
        // its own branch before this one.
        const auto& runic = std::get<resource::RunicPower>(pool);
        rates = all_non_negative({runic.decay_per_second});
        checked.rates = {runic.decay_per_second, 0.0f, 0.0f};
    }
    // The branches store the rates before this verdict is read; on failure the half-judged pool is
    // dropped with the return.
    if (!rates) {
        return fail(std::move(rates.error()));
    }
    return checked;
}

Checked<PoolEntry> check_pool_entry(const Pack& pack, std::string_view class_id,
                                    const PoolDef& pool) {
    PoolEntry entry;
    // A pool without a form leaves entry.form at its default. A form name is resolved before the
    // pool's numbers, so an unknown name is reported first.
    if (pool.form) {
        const Checked<AuraId> form = resolve_aura_name(pack, class_id, *pool.form);
        if (!form) {
            return fail(form.error());
        }
        entry.form = *form;
    }
    Checked<CheckedPool> checked = check_pool(pool.resource);
    if (!checked) {
        return fail(std::move(checked.error()));
    }
    entry.pool = *checked;
    return entry;
}

Checked<CheckedAutoAttack> check_auto_attack(const AutoAttackDef& attack) {
    const Checked<Ticks> interval = seconds_to_ticks(attack.interval);
    if (!interval) {
        return fail(prefixed("auto-attack interval", interval.error()));
    }
    // Tests the converted count rather than the seconds, so whatever the conversion turns into 0
    // ticks is refused here.
    if (*interval == 0) {
        return fail("auto-attack interval must be at least one tick");
    }
    if (const Checked<float> damage = check_positive(attack.damage); !damage) {
        return fail(prefixed("auto-attack damage", damage.error()));
    }
    if (const Checked<float> range = check_positive(attack.range); !range) {
        return fail(prefixed("auto-attack range", range.error()));
    }
    // No projectile speed is a valid state and is passed on as an empty optional; only a speed
    // that is given must be positive.
    if (attack.projectile_speed) {
        if (const Checked<float> speed = check_positive(*attack.projectile_speed); !speed) {
            return fail(prefixed("auto-attack projectile speed", speed.error()));
        }
    }
    // The values are placed by position, so their order must follow the members of
    // CheckedAutoAttack.
    return CheckedAutoAttack{attack.damage,           *interval,     attack.range,
                             attack.projectile_speed, attack.school, attack.starts_on_use};
}

Checked<std::pair<Ticks, Ticks>> check_rune_rules(float refresh, float grace) {
    const Checked<Ticks> refresh_ticks = seconds_to_ticks(refresh);
    if (!refresh_ticks) {
        return fail(refresh_ticks.error());
    }
    // Only the refresh must be at least one tick. A grace of 0 ticks passes below.
    if (*refresh_ticks == 0) {
        return fail("runes must take some time to come back");
    }
    const Checked<Ticks> grace_ticks = seconds_to_ticks(grace);
    if (!grace_ticks) {
        return fail(grace_ticks.error());
    }
    // Both halves have the same type, so the compiler can't catch a swap: first is the refresh,
    // second the grace.
    return std::pair{*refresh_ticks, *grace_ticks};
}

std::expected<ClassEntry, ContentError> check_class(const ClassFile& file,
                                                    CheckedClassLists lists) {
    // The failures below return through this, which ties each message to the class id.
    const auto invalid = [&](std::string_view message) {
        return std::unexpected(make_invalid(file.id, message));
    };
    // The dot ends the class part of a global name. The cross checks find a class's spells by the
    // prefix id plus '.', so with classes "a" and "a.b" the spell "a.b.x" would count for both.
    if (file.id.empty() || file.id.find('.') != std::string::npos) {
        return invalid("class ids must be non-empty and contain no '.'");
    }
    if (file.health == 0) {
        return invalid("health must be positive");
    }
    if (const Checked<float> radius = check_positive(file.radius); !radius) {
        return invalid(prefixed("radius", radius.error()));
    }
    if (const Checked<float> speed = check_positive(file.move_speed); !speed) {
        return invalid(prefixed("move speed", speed.error()));
    }
    // None, 2 or 3 specs pass; 1 and anything from 4 up are refused.
    if (file.specs.size() == 1 || file.specs.size() >= 4) {
        return invalid(
            fmt::format("{} specs; a class has none yet or {} to {}", file.specs.size(), 2, 3));
    }
    if (file.spells.size() < 8) {
        return invalid(fmt::format("{} spells; a loadout needs {}", file.spells.size(), 8));
    }
    // Kept for three later uses: the specs' own mana, the search for duplicate pools and the entry
    // itself.
    const Checked<CheckedPool> resource = check_pool(file.resource);
    if (!resource) {
        return invalid(resource.error());
    }
    for (const SpecDef& spec : file.specs) {
        if (!spec.mana) {
            continue;
        }
        const std::string name = global_name(file.id, spec.id);
        // The kind is judged before the amount, so a spec with its own mana in a rage class is
        // told about the rage, even if its number is wrong as well.
        if (resource->kind != ResourceKind::Mana) {
            return invalid(fmt::format("{}: its own mana, but the class's first resource is {}",
                                       name,
                                       lower_pool_names[static_cast<std::size_t>(resource->kind)]));
        }
        if (const Checked<float> mana = check_positive(*spec.mana); !mana) {
            return invalid(fmt::format("{} mana: {}", name, mana.error()));
        }
    }
    // Starting with the first resource makes a further pool of the same kind a duplicate. With
    // mana first and then pools of rage and mana, the second pool fails as "two pools of Mana".
    // Only kinds are compared here; the entry's pools come from lists.
    std::vector<ResourceKind> kinds{resource->kind};
    for (const PoolDef& pool : file.pools) {
        const ResourceKind kind = kind_of(pool.resource);
        if (std::find(kinds.begin(), kinds.end(), kind) != kinds.end()) {
            return invalid(
                fmt::format("two pools of {}", pool_names[static_cast<std::size_t>(kind)]));
        }
        kinds.push_back(kind);
    }
    std::optional<CheckedAutoAttack> auto_attack;
    if (file.auto_attack) {
        const Checked<CheckedAutoAttack> checked = check_auto_attack(*file.auto_attack);
        if (!checked) {
            return invalid(checked.error());
        }
        auto_attack = *checked;
    }
    for (const auto& [name, value] :
         {std::pair{"crit", file.stats.crit}, std::pair{"dodge", file.stats.dodge}}) {
        // Written as a negated range so that NaN, for which both comparisons are false, is refused
        // as well. Exactly 0 and exactly 1 pass.
        if (!(value >= 0.0f && value <= 1.0f)) {
            return invalid(fmt::format("{} {} must be in [0, 1]", name, fmt_number(value)));
        }
    }
    // Stays empty when the file sets no cooldown, which is distinct from a cooldown of zero ticks;
    // that one is an error.
    std::optional<Ticks> global_cooldown;
    if (file.global_cooldown) {
        const Checked<Ticks> ticks = seconds_to_ticks(*file.global_cooldown);
        if (!ticks) {
            return invalid(prefixed("global cooldown", ticks.error()));
        }
        if (*ticks == 0) {
            return invalid(prefixed("global cooldown", "a global cooldown must be positive"));
        }
        global_cooldown = *ticks;
    }
    std::optional<std::pair<Ticks, Ticks>> runes;
    if (file.runes) {
        const Checked<std::pair<Ticks, Ticks>> checked =
            check_rune_rules(file.runes->refresh, file.runes->grace);
        if (!checked) {
            return invalid(prefixed("runes", checked.error()));
        }
        runes = *checked;
    }

    // Nothing is moved out of lists until the last rule has passed. The file is only read, so its
    // strings are copied.
    ClassEntry entry;
    entry.id = file.id;
    entry.name = file.name;
    entry.description = trim_text(file.description);
    entry.model = file.model;
    entry.pools = std::move(lists.pools);
    entry.spells = std::move(lists.spells);
    entry.innate = std::move(lists.innate);
    entry.specs = std::move(lists.specs);
    entry.pets = std::move(lists.pets);
    entry.global_cooldown = global_cooldown;
    entry.auto_attack = auto_attack;
    entry.crit = file.stats.crit;
    entry.dodge = file.stats.dodge;
    entry.runes = runes;
    // Holds a value here, since a failed pool check has already returned.
    entry.resource = *resource;
    entry.health = file.health;
    entry.radius = file.radius;
    entry.move_speed = file.move_speed;
    return entry;
}

}  // namespace vornhall::content
