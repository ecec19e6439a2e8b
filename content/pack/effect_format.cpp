// Debug notation of checked effect kinds, as content messages print them: the kind's name,
// then a one-value payload in parentheses or named fields in braces.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "content/pack/effect.hpp"
#include "content/records/debug_notation.hpp"

namespace vornhall::content {

namespace {

namespace ce = checked_effect;

using debug_notation::append;

// The enumerator's number is the index, so `pet_command_names` must keep the order of `PetCommand`
// and hold a name for each enumerator.
void append(std::string& out, PetCommand value) {
    out += pet_command_names[static_cast<std::size_t>(value)];
}
// Only `Hasten` prints `ticks`; the two refresh kinds print as bare words, whatever `ticks` holds.
// There is no default case, so a kind without a case here would add nothing to the text.
void append(std::string& out, const ce::RuneRefresh& value) {
    switch (value.kind) {
        case ce::RuneRefresh::Kind::RefreshAll:
            out += "RefreshAll";
            return;
        case ce::RuneRefresh::Kind::RefreshOne:
            out += "RefreshOne";
            return;
        case ce::RuneRefresh::Kind::Hasten:
            out += "Hasten(";
            append(out, value.ticks);
            out += ')';
            return;
    }
}

// An absent value prints as "None", so a field that is unset still shows in the message. The inner
// `append` is an unqualified call in a template: overloads for built-in types or types of other
// namespaces are found only if declared above this point.
template <typename T>
void append(std::string& out, const std::optional<T>& value) {
    if (!value) {
        out += "None";
        return;
    }
    out += "Some(";
    append(out, *value);
    out += ')';
}

// An empty list prints as "[]".
template <typename T>
void append(std::string& out, const std::vector<T>& values) {
    out += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The separator goes before every element but the first, so two elements a and b give "[a,
        // b]" with no trailing comma.
        if (i > 0) {
            out += ", ";
        }
        append(out, values[i]);
    }
    out += ']';
}

// Wraps the `append` overload set in a type, since overloaded functions cannot be passed as a
// template argument. It must stay below the overloads above: the call inside finds them by
// ordinary lookup from here, and argument-dependent lookup would not search this namespace for a
// number or a standard container.
struct AppendValue {
    template <typename T>
    void operator()(std::string& out, const T& value) const {
        append(out, value);
    }
};

using Fields = debug_notation::Fields<AppendValue>;

// Writes the payload of a kind whose single value needs no field name. An optional value keeps its
// own wrapper, so an absent one would read "(None)".
template <typename T>
void one(std::string& out, const T& value) {
    out += '(';
    append(out, value);
    out += ')';
}

// Visitor that adds the payload to text already holding the kind's name. `out` is a reference to
// the caller's string, which must outlive the visit. `std::visit` needs an overload for every
// alternative of `EffectKind`, so a new alternative does not compile until it is handled here.
// Kinds with an empty body print as their name alone.
struct Payload {
    std::string& out;

    void operator()(const ce::Damage& e) { one(out, e.amount); }
    void operator()(const ce::Heal& e) { one(out, e.amount); }
    void operator()(const ce::ApplyAura& e) { one(out, e.aura); }
    void operator()(const ce::RemoveControls& e) { one(out, e.controls); }
    void operator()(const ce::BreakFree&) {}
    void operator()(const ce::RemoveHarmful&) {}
    void operator()(const ce::Interrupt& e) {
        Fields(out).field("lockout", e.lockout).field("spent", e.spent).end();
    }
    // A single value goes through `Fields` rather than `one` where its name should show: a dash
    // prints its number under "speed", while damage prints a bare number in parentheses.
    void operator()(const ce::Dash& e) { Fields(out).field("speed", e.speed).end(); }
    void operator()(const ce::Blink& e) { Fields(out).field("distance", e.distance).end(); }
    void operator()(const ce::Leap& e) {
        Fields(out).field("distance", e.distance).field("back", e.back).end();
    }
    void operator()(const ce::GainResource& e) { one(out, e.amount); }
    void operator()(const ce::DrainResource&) {}
    void operator()(const ce::RemoveAura& e) { one(out, e.aura); }
    void operator()(const ce::Dispel& e) {
        Fields(out)
            .field("count", e.count)
            .field("immunity", e.immunity)
            .field("backfires", e.backfires)
            .end();
    }
    void operator()(const ce::Pull& e) { Fields(out).field("speed", e.speed).end(); }
    void operator()(const ce::Knockback& e) { Fields(out).field("distance", e.distance).end(); }
    void operator()(const ce::ExtendAuras& e) {
        Fields(out).field("by", e.by).field("auras", e.auras).end();
    }
    void operator()(const ce::BurnMana& e) {
        Fields(out).field("amount", e.amount).field("damage", e.damage).end();
    }
    void operator()(const ce::Backlash& e) { one(out, e.amount); }
    void operator()(const ce::Leech& e) { one(out, e.amount); }
    void operator()(const ce::Unload& e) {
        Fields(out).field("each", e.each).field("most", e.most).end();
    }
    void operator()(const ce::Unshackle&) {}
    void operator()(const ce::Gain& e) {
        Fields(out).field("resource", e.resource).field("amount", e.amount).end();
    }
    void operator()(const ce::ConsumeHot& e) { one(out, e.amount); }
    void operator()(const ce::ComboPoints& e) { one(out, e.count); }
    void operator()(const ce::Consume& e) {
        Fields(out).field("aura", e.aura).field("damage", e.damage).end();
    }
    void operator()(const ce::StepBehind&) {}
    void operator()(const ce::CommandPet& e) { one(out, e.command); }
    void operator()(const ce::RevivePet&) {}
    void operator()(const ce::Trap& e) { one(out, e.trap); }
    void operator()(const ce::Area& e) { one(out, e.area); }
    void operator()(const ce::HealShare& e) { one(out, e.share); }
    void operator()(const ce::Summon& e) {
        Fields(out)
            .field("pet", e.pet)
            .field("duration", e.duration)
            .field("at_target", e.at_target)
            .field("distance", e.distance)
            .end();
    }
    void operator()(const ce::Teleport& e) { one(out, e.trap); }
    void operator()(const ce::DamagePerDot& e) { one(out, e.amount); }
    // The payload is the effect's `share`, whereas `DamagePerDot` above prints an `amount`; the
    // parentheses do not say which.
    void operator()(const ce::HealPerDot& e) { one(out, e.share); }
    void operator()(const ce::Spread& e) { Fields(out).field("radius", e.radius).end(); }
    void operator()(const ce::BurstDots& e) { one(out, e.time); }
    void operator()(const ce::DamagePerOwnAura& e) {
        Fields(out).field("amount", e.amount).field("school", e.school).end();
    }
    void operator()(const ce::OwnersAura& e) { one(out, e.aura); }
    void operator()(const ce::PayHealth& e) { one(out, e.amount); }
    void operator()(const ce::DrainMana& e) { one(out, e.amount); }
    void operator()(const ce::RefreshAura& e) { one(out, e.aura); }
    void operator()(const ce::Steal& e) { Fields(out).field("most", e.most).end(); }
    void operator()(const ce::SwapHealth&) {}
    void operator()(const ce::ResetCooldown& e) { one(out, e.spell); }
    // The value goes through the `RuneRefresh` overload, so the notation nests: `RefreshAll` gives
    // "Runes(RefreshAll)", and a hasten gives "Runes(Hasten(...))" with its ticks inside.
    void operator()(const ce::Runes& e) { one(out, e.refresh); }
    void operator()(const ce::Chain& e) {
        Fields(out)
            .field("jumps", e.jumps)
            .field("radius", e.radius)
            .field("falloff", e.falloff)
            .field("alone", e.alone)
            .end();
    }
    void operator()(const ce::Discharge& e) {
        Fields(out).field("amount", e.amount).field("most", e.most).end();
    }
};

// Indexed by the variant's `index()`, so the names must stand in the order of the alternatives of
// `EffectKind`: index 0 is "Damage", index 48 is "Discharge". A new alternative needs its name at
// the same position, not simply at the end.
constexpr std::string_view effect_kind_names[] = {
    "Damage",         "Heal",         "ApplyAura",
    "RemoveControls", "BreakFree",    "RemoveHarmful",
    "Interrupt",      "Dash",         "Blink",
    "Leap",           "GainResource", "DrainResource",
    "RemoveAura",     "Dispel",       "Pull",
    "Knockback",      "ExtendAuras",  "BurnMana",
    "Backlash",       "Leech",        "Unload",
    "Unshackle",      "Gain",         "ConsumeHot",
    "ComboPoints",    "Consume",      "StepBehind",
    "CommandPet",     "RevivePet",    "Trap",
    "Area",           "HealShare",    "Summon",
    "Teleport",       "DamagePerDot", "HealPerDot",
    "Spread",         "BurstDots",    "DamagePerOwnAura",
    "OwnersAura",     "PayHealth",    "DrainMana",
    "RefreshAura",    "Steal",        "SwapHealth",
    "ResetCooldown",  "Runes",        "Chain",
    "Discharge",
};

// Compares the counts only. Two swapped names would still compile and put one kind's name before
// another kind's payload, so the order has to be kept by hand.
static_assert(std::size(effect_kind_names) == std::variant_size_v<EffectKind>);

}  // namespace

// `kind` must hold a value: a variant left valueless by an exception has an index outside the name
// table, and the table is read before `std::visit` could throw.
std::string format_effect_kind(const EffectKind& kind) {
    // The name has to be in `out` before the visit, because the visitor only appends. For
    // `BreakFree` the visit adds nothing and the result is "BreakFree".
    std::string out(effect_kind_names[kind.index()]);
    std::visit(Payload{out}, kind);
    return out;
}

}  // namespace vornhall::content
