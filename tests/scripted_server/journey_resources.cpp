// The journey's resource pools: a hero enters with its pools full (the earned ones, Rage and
// Runic Power, empty), a cast that goes off spends what it costs from the pool it pays, the
// pools come back (or drain) tick by tick at their class's rates, and Rage comes from the
// damage its bearer deals and takes.

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "content/pack/lookups.hpp"
#include "content/pack/values.hpp"
#include "tests/scripted_server/journey_internal.hpp"

namespace vornhall::scripted::journey {

namespace {

using content::ResourceKind;

/// One of a unit's pools: its rules, its maximum (a spec may raise its class's mana) and the
/// value it holds (tenths).
struct PoolSlot {
    const content::CheckedPool* pool = nullptr;
    float max = 0.0f;
    std::uint32_t* value = nullptr;
};

/// A unit's class and its spec, when it has one.
struct Hero {
    const content::ClassEntry* entry = nullptr;
    const content::Spec* spec = nullptr;
};

/// An amount to pay from the pool of one resource.
struct Cost {
    ResourceKind pays = ResourceKind::Mana;
    float amount = 0.0f;
};

Hero hero_of(const content::Pack& pack, const protocol::RosterEntry* roster) {
    if (roster == nullptr || !roster->class_id || *roster->class_id >= pack.classes.size()) {
        return {};
    }
    const content::ClassEntry& entry = pack.classes[*roster->class_id];
    const bool has_spec = roster->second && *roster->second < entry.specs.size();
    return Hero{&entry, has_spec ? &entry.specs[*roster->second] : nullptr};
}

/// Rage and Runic Power are earned in the fight: they start empty and drain.
bool is_earned(ResourceKind kind) {
    return kind == ResourceKind::Rage || kind == ResourceKind::RunicPower;
}

std::uint32_t start_of(const PoolSlot& slot) {
    return is_earned(slot.pool->kind) ? 0
                                      : static_cast<std::uint32_t>(std::lround(slot.max * 10.0f));
}

/// Every pool of `state` with the rules its class gives it.
std::vector<PoolSlot> slots_of(const Hero& hero, protocol::UnitState& state) {
    const content::CheckedPool& main = hero.entry->resource;
    const bool has_own_mana =
        main.kind == ResourceKind::Mana && hero.spec != nullptr && hero.spec->mana;
    std::vector<PoolSlot> slots{
        {&main, has_own_mana ? *hero.spec->mana : main.max, &state.resource}};
    for (std::size_t i = 0; i < hero.entry->pools.size() && i < state.pools.size(); ++i) {
        const content::CheckedPool& pool = hero.entry->pools[i].pool;
        slots.push_back({&pool, pool.max, &state.pools[i]});
    }
    return slots;
}

std::optional<PoolSlot> slot_of(const Hero& hero, protocol::UnitState& state, ResourceKind kind) {
    for (const PoolSlot& slot : slots_of(hero, state)) {
        if (slot.pool->kind == kind) {
            return slot;
        }
    }
    return std::nullopt;
}

/// Adds `amount` (whole units, negative to take) to `slot`, kept within 0 and its maximum.
void add_to(PoolSlot slot, float amount) {
    const long most = std::lround(slot.max * 10.0f);
    const long now = static_cast<long>(*slot.value) + std::lround(amount * 10.0f);
    *slot.value = static_cast<std::uint32_t>(std::clamp(now, 0L, std::max(most, 0L)));
}

/// What `spell` costs a caster of `hero` in the state it is in: the cost of a form the caster
/// wears when the spell has one, else its own; a pool unnamed is the class's main one.
std::vector<Cost> costs_of(const content::SpellEntry& spell, const Hero& hero,
                           const protocol::UnitState& state) {
    std::vector<Cost> costs;
    const auto put = [&](std::optional<ResourceKind> pays, float amount) {
        if (amount > 0.0f) {
            costs.push_back(Cost{pays.value_or(hero.entry->resource.kind), amount});
        }
    };
    for (const content::CheckedFormCost& form : spell.form_costs) {
        const bool is_worn = std::ranges::any_of(
            state.auras, [&](const protocol::UnitAura& aura) { return aura.aura == form.form; });
        if (is_worn) {
            put(form.pays, form.cost);
            if (form.also) {
                put(form.also->pays, form.also->cost);
            }
            return costs;
        }
    }
    put(spell.pays, spell.cost);
    return costs;
}

/// The change a pool sees at `tick` by `per_second`: whole tenths, their sum over the ticks
/// of a second `per_second` exactly.
long change_at(std::uint64_t tick, float per_second) {
    const double per_tick = static_cast<double>(per_second) * 10.0 /
                            static_cast<double>(content::ticks_per_second);
    const auto upto = [per_tick](std::uint64_t t) {
        return static_cast<long>(std::floor(per_tick * static_cast<double>(t)));
    };
    return tick == 0 ? 0 : upto(tick) - upto(tick - 1);
}

/// How a pool changes each second: its regeneration (mana's out-of-combat one when it has
/// one and its bearer is out of combat), or the drain of an earned pool.
float rate_of(const content::CheckedPool& pool, bool in_combat) {
    switch (pool.kind) {
        case ResourceKind::Mana:
            return !in_combat && pool.rates[1] > 0.0f ? pool.rates[1] : pool.rates[0];
        case ResourceKind::Rage:
        case ResourceKind::RunicPower:
            return -pool.rates[0];
        case ResourceKind::Energy:
        case ResourceKind::Focus:
            return pool.rates[0];
    }
    return 0.0f;
}

}  // namespace

void fill_pools(const content::Pack& pack, WorldScript& world) {
    for (UnitScript& unit : world.units) {
        if (const Hero hero = hero_of(pack, &unit.roster); hero.entry != nullptr) {
            for (const PoolSlot& slot : slots_of(hero, unit.state)) {
                *slot.value = start_of(slot);
            }
        }
    }
}

void refill_pools(ScriptRun& run, std::uint16_t unit) {
    protocol::UnitState* state = run.unit(unit);
    const Hero hero = hero_of(run.pack(), run.roster(unit));
    if (state == nullptr || hero.entry == nullptr) {
        return;
    }
    for (const PoolSlot& slot : slots_of(hero, *state)) {
        *slot.value = start_of(slot);
    }
}

bool can_pay(ScriptRun& run, std::uint16_t unit, content::SpellId spell) {
    protocol::UnitState* state = run.unit(unit);
    const Hero hero = hero_of(run.pack(), run.roster(unit));
    const content::SpellEntry* entry = content::find_spell(run.pack(), spell);
    if (state == nullptr || hero.entry == nullptr || entry == nullptr) {
        return true;
    }
    return std::ranges::all_of(costs_of(*entry, hero, *state), [&](const Cost& cost) {
        const std::optional<PoolSlot> slot = slot_of(hero, *state, cost.pays);
        return slot && static_cast<long>(*slot->value) >= std::lround(cost.amount * 10.0f);
    });
}

void pay_for(ScriptRun& run, std::uint16_t unit, content::SpellId spell) {
    protocol::UnitState* state = run.unit(unit);
    const Hero hero = hero_of(run.pack(), run.roster(unit));
    const content::SpellEntry* entry = content::find_spell(run.pack(), spell);
    if (state == nullptr || hero.entry == nullptr || entry == nullptr) {
        return;
    }
    for (const Cost& cost : costs_of(*entry, hero, *state)) {
        if (const std::optional<PoolSlot> slot = slot_of(hero, *state, cost.pays)) {
            add_to(*slot, -cost.amount);
        }
    }
}

void gain_resource(ScriptRun& run, std::uint16_t unit, std::optional<content::ResourceKind> kind,
                   float amount) {
    protocol::UnitState* state = run.unit(unit);
    const Hero hero = hero_of(run.pack(), run.roster(unit));
    if (state == nullptr || hero.entry == nullptr || state->health == 0) {
        return;
    }
    if (const std::optional<PoolSlot> slot =
            slot_of(hero, *state, kind.value_or(hero.entry->resource.kind))) {
        add_to(*slot, amount);
    }
}

void rage_from_damage(ScriptRun& run, std::uint16_t source, std::uint16_t target,
                      std::uint32_t dealt) {
    const auto earn = [&](std::uint16_t unit, std::size_t rate) {
        protocol::UnitState* state = run.unit(unit);
        const Hero hero = hero_of(run.pack(), run.roster(unit));
        if (state == nullptr || hero.entry == nullptr) {
            return;
        }
        if (const std::optional<PoolSlot> slot = slot_of(hero, *state, ResourceKind::Rage)) {
            add_to(*slot, slot->pool->rates[rate] * static_cast<float>(dealt));
        }
    };
    earn(source, 1);
    if (target != source) {
        earn(target, 2);
    }
}

void regain_pools(ScriptRun& run) {
    const std::uint64_t now = run.server_tick();
    for (const std::uint16_t id : run.unit_ids()) {
        protocol::UnitState* state = run.unit(id);
        const Hero hero = hero_of(run.pack(), run.roster(id));
        if (state == nullptr || hero.entry == nullptr || state->health == 0) {
            continue;
        }
        for (const PoolSlot& slot : slots_of(hero, *state)) {
            const long change = change_at(now, rate_of(*slot.pool, state->in_combat));
            if (change != 0) {
                add_to(slot, static_cast<float>(change) / 10.0f);
            }
        }
    }
}

}  // namespace vornhall::scripted::journey
