// Debug notation of modifiers: the kind's name, then a one-value or pair payload in
// parentheses or the settings in braces, as content messages print them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/quoted.hpp"

#include "content/records/debug_notation.hpp"
#include "content/records/modifiers.hpp"

namespace vornhall::content {

namespace {

using debug_notation::append;

// The enumerator's number is the index into `orbs_on_names`, so that table must stay in the order
// of the `OrbsOn` enumerators. The index isn't checked: only declared enumerators may be passed.
void append(std::string& out, OrbsOn value) {
    out += orbs_on_names[static_cast<std::size_t>(value)];
}

/// A quoted text with `"`, `\` and control characters escaped.
void append(std::string& out, const std::string& text) {
    append_quoted(out, text, NulEscape::Short);
}

// Writes an optional setting and hands a held value to the `append` overload for its own type.
// Because `out` is only appended to, this nests inside any field list.
template <typename T>
void append(std::string& out, const std::optional<T>& value) {
    if (!value) {
        out += "None";
        return;
    }
    // The wrapper keeps a held value apart from an absent one: an optional text holding None
    // prints as `Some("None")`, while an empty optional prints as bare `None`.
    out += "Some(";
    append(out, *value);
    out += ')';
}

// Declared ahead of its body because `AppendValue` must see this overload, while the body itself
// needs `FieldList`, which is built on `AppendValue`.
void append(std::string& out, const OrbEffectDef& effect);

// Function object that lets the `Fields` template, defined in another header, reach the `append`
// overloads local to this file. Lookup by argument type doesn't search this unnamed namespace, so
// an overload for a further field type has to be declared above this struct to be found.
struct AppendValue {
    template <typename T>
    void operator()(std::string& out, const T& value) const {
        append(out, value);
    }
};

using FieldList = debug_notation::Fields<AppendValue>;

// Writes an orb effect in the same notation as a modifier: `Strike` with named settings, `Heal`
// and `Mana` with one amount in parentheses.
void append(std::string& out, const OrbEffectDef& effect) {
    if (const auto* strike = std::get_if<orb_effect::Strike>(&effect)) {
        out += "Strike";
        FieldList(out).field("amount", strike->amount).field("aura", strike->aura).end();
        return;
    }
    // With `Strike` already handled, whatever isn't `Heal` is treated as `Mana`. A further
    // alternative in `OrbEffectDef` needs its own branch before this line, or `std::get` below
    // throws `std::bad_variant_access`.
    const bool heal = std::holds_alternative<orb_effect::Heal>(effect);
    out += heal ? "Heal(" : "Mana(";
    // The conditional evaluates only the chosen side, so `std::get` is called just for the
    // alternative the variant holds.
    append(out, heal ? std::get<orb_effect::Heal>(effect).amount
                     : std::get<orb_effect::Mana>(effect).amount);
    out += ')';
}

// Adds nothing, so `Stealth` stays a bare name. The overload must still exist, since the visitor
// in `format_modifier` has to compile for every alternative.
template <ModifierKind K>
void append_payload(std::string&, const modifier::Flag<K>&) {}

// Covers every one-value kind; the type of the value picks the `append` overload. `Slow` holding
// 0.3 gives `Slow(0.3)`, and `Quicken` holding regrowth gives `Quicken("regrowth")`.
template <ModifierKind K, typename T>
void append_payload(std::string& out, const modifier::Value<K, T>& v) {
    out += '(';
    append(out, v.value);
    out += ')';
}

// Positional pair without key names, school first: `SchoolDamageTaken(Physical, 0.75)`.
template <ModifierKind K>
void append_payload(std::string& out, const modifier::SchoolValue<K>& v) {
    out += '(';
    append(out, v.school);
    out += ", ";
    append(out, v.value);
    out += ')';
}

// Same pair form as `SchoolValue`, but the first value is a control, so it needs its own overload:
// `CritVs(Stun, 0.5)`.
void append_payload(std::string& out, const modifier::CritVs& v) {
    out += '(';
    append(out, v.control);
    out += ", ";
    append(out, v.value);
    out += ')';
}

// From here on each kind has named settings and lists them by hand. The keys and their order here
// are what gets printed, and a member added to the struct but not to its chain is left out without
// a compile error.
void append_payload(std::string& out, const modifier::MagicAbsorb& v) {
    FieldList(out).field("share", v.share).field("most", v.most).end();
}

void append_payload(std::string& out, const modifier::Reaper& v) {
    FieldList(out).field("below", v.below).field("amount", v.amount).end();
}

void append_payload(std::string& out, const modifier::Purgatory& v) {
    FieldList(out).field("reprieve", v.reprieve).field("spent", v.spent).end();
}

void append_payload(std::string& out, const modifier::Intercept& v) {
    FieldList(out).field("share", v.share).field("kept", v.kept).end();
}

void append_payload(std::string& out, const modifier::HealingBank& v) {
    FieldList(out)
        .field("from", v.from)
        .field("share", v.share)
        .field("into", v.into)
        .field("most", v.most)
        .field("spent_by", v.spent_by)
        .end();
}

void append_payload(std::string& out, const modifier::Overflow& v) {
    FieldList(out).field("radius", v.radius).field("aura", v.aura).end();
}

void append_payload(std::string& out, const modifier::Periodic& v) {
    FieldList(out).field("interval", v.interval).field("amount", v.amount).end();
}

void append_payload(std::string& out, const modifier::Pulse& v) {
    FieldList(out)
        .field("interval", v.interval)
        .field("radius", v.radius)
        .field("amount", v.amount)
        .field("aura", v.aura)
        .field("school", v.school)
        .field("weapon", v.weapon)
        .end();
}

void append_payload(std::string& out, const modifier::MoveCastAt& v) {
    FieldList(out).field("spell", v.spell).field("aura", v.aura).field("slower", v.slower).end();
}

void append_payload(std::string& out, const modifier::Mending& v) {
    FieldList(out)
        .field("interval", v.interval)
        .field("share", v.share)
        .field("radius", v.radius)
        .field("form", v.form)
        .end();
}

void append_payload(std::string& out, const modifier::ShieldOnHeal& v) {
    FieldList(out).field("share", v.share).field("aura", v.aura).end();
}

void append_payload(std::string& out, const modifier::Atonement& v) {
    FieldList(out)
        .field("school", v.school)
        .field("share", v.share)
        .field("radius", v.radius)
        .end();
}

void append_payload(std::string& out, const modifier::Explode& v) {
    FieldList(out)
        .field("school", v.school)
        .field("amount", v.amount)
        .field("splash", v.splash)
        .field("radius", v.radius)
        .field("dispelled", v.dispelled)
        .end();
}

void append_payload(std::string& out, const modifier::Empower& v) {
    FieldList(out).field("spell", v.spell).field("damage", v.damage).end();
}

void append_payload(std::string& out, const modifier::Recharge& v) {
    FieldList(out).field("spell", v.spell).field("rate", v.rate).end();
}

// Prints the same keys as `Periodic`; only the kind name written before the payload tells the two
// apart.
void append_payload(std::string& out, const modifier::ManaBurn& v) {
    FieldList(out).field("interval", v.interval).field("amount", v.amount).end();
}

void append_payload(std::string& out, const modifier::Energize& v) {
    FieldList(out)
        .field("interval", v.interval)
        .field("amount", v.amount)
        .field("resource", v.resource)
        .end();
}

void append_payload(std::string& out, const modifier::Cleave& v) {
    FieldList(out).field("radius", v.radius).field("share", v.share).end();
}

void append_payload(std::string& out, const modifier::Sweep& v) {
    FieldList(out)
        .field("radius", v.radius)
        .field("share", v.share)
        .field("spares", v.spares)
        .end();
}

void append_payload(std::string& out, const modifier::HealPerHot& v) {
    FieldList(out).field("spell", v.spell).field("share", v.share).end();
}

void append_payload(std::string& out, const modifier::Thorns& v) {
    FieldList(out).field("amount", v.amount).field("aura", v.aura).end();
}

void append_payload(std::string& out, const modifier::Seed& v) {
    FieldList(out).field("share", v.share).field("aura", v.aura).end();
}

void append_payload(std::string& out, const modifier::Rally& v) {
    FieldList(out)
        .field("interval", v.interval)
        .field("radius", v.radius)
        .field("aura", v.aura)
        .end();
}

// `effect` goes through the `OrbEffectDef` overload, so a strike prints its own settings nested
// inside this list.
void append_payload(std::string& out, const modifier::Orbs& v) {
    FieldList(out).field("on", v.on).field("effect", v.effect).field("lockout", v.lockout).end();
}

void append_payload(std::string& out, const modifier::Hurry& v) {
    FieldList(out).field("spell", v.spell).field("share", v.share).end();
}

void append_payload(std::string& out, const modifier::HurryAll& v) {
    FieldList(out).field("spell", v.spell).field("share", v.share).field("most", v.most).end();
}

void append_payload(std::string& out, const modifier::Unkickable& v) {
    FieldList(out).field("spell", v.spell).field("at_least", v.at_least).end();
}

void append_payload(std::string& out, const modifier::Doom& v) {
    FieldList(out)
        .field("spell", v.spell)
        .field("at_least", v.at_least)
        .field("aura", v.aura)
        .field("factor", v.factor)
        .end();
}

void append_payload(std::string& out, const modifier::Echo& v) {
    FieldList(out).field("spell", v.spell).field("share", v.share).field("radius", v.radius).end();
}

void append_payload(std::string& out, const modifier::Exposed& v) {
    FieldList(out).field("school", v.school).field("factor", v.factor).end();
}

void append_payload(std::string& out, const modifier::EmpowerAll& v) {
    FieldList(out).field("spell", v.spell).field("share", v.share).field("keeps", v.keeps).end();
}

void append_payload(std::string& out, const modifier::Overload& v) {
    FieldList(out).field("spell", v.spell).field("share", v.share).end();
}

// `HealPerHot`, `Hurry` and `Overload` print these same two keys, yet each is a separate type and
// there is no generic fallback, so each needs its own overload.
void append_payload(std::string& out, const modifier::CostPerDose& v) {
    FieldList(out).field("spell", v.spell).field("share", v.share).end();
}
}  // namespace

// Writes the kind's name, then lets the held type choose the payload overload. A flag adds nothing
// after the name, so the name alone keeps the result non-empty, which the aura fuzz target checks
// by aborting on an empty text.
std::string format_modifier(const ModifierDef& modifier) {
    std::string out(modifier_kind_name(modifier_kind(modifier)));
    // The payload types live in the `modifier` namespace, so argument lookup doesn't reach the
    // overloads above; they have to be declared before this function.
    std::visit([&out](const auto& payload) { append_payload(out, payload); }, modifier);
    return out;
}

}  // namespace vornhall::content
