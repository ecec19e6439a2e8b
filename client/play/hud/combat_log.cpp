// The combat log: one plain sentence for each combat event it tells, the newest 50 kept.
// Ids come from the server or from a played-back recording and are not trusted to be in the
// pack: an unknown spell or aura is named by its id, with one warning per id.

#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/core/log.hpp"

#include "client/play/hud/hud_systems.hpp"
#include "content/pack/lookups.hpp"

namespace vornhall::play::hud {

namespace {

// Declared ahead because the public `ability_name` and `combat_line` call these helpers, whose
// definitions stand at the end.
std::string spell_name(const content::Pack& pack, content::SpellId spell,
                       detail::UnknownIds* unknown);
std::string aura_name(const content::Pack& pack, content::AuraId aura,
                      detail::UnknownIds* unknown);
std::string ability_name(const content::Pack& pack, std::optional<content::SpellId> spell,
                         std::optional<content::AuraId> aura, detail::UnknownIds* unknown);
/// " ({} absorbed)"-style suffix for a positive amount, else empty.
std::string suffix(std::uint32_t amount, std::string_view what);

}  // namespace

std::string ability_name(const content::Pack& pack, std::optional<content::SpellId> spell,
                         std::optional<content::AuraId> aura) {
    // The fourth argument selects the internal overload. Null means that an unknown id still gets
    // its fallback name but is neither logged nor remembered.
    return ability_name(pack, spell, aura, nullptr);
}

namespace detail {

using namespace ecs;

// Falls back to the number, such as "Unit 7", when there is no roster, when the unit is not
// listed, or when its entry has an owner.
std::string unit_name(const protocol::server::UnitRoster* roster, std::uint16_t unit) {
    if (roster != nullptr) {
        for (const protocol::RosterEntry& entry : roster->units) {
            // NOTE: pets, summons and totems are listed under their owners; only a player's
            // own hero carries the player's name.
            if (entry.unit == unit && !entry.owner) {
                return entry.name;
            }
        }
    }
    return fmt::format("Unit {}", unit);
}

// Turns one event into its sentence, or nullopt when it should leave no trace in the log. It
// writes nothing itself apart from the warnings about unknown ids, which go through
// `context.unknown`.
std::optional<std::string> combat_line(const protocol::SimEvent& event,
                                       const LineContext& context) {
    namespace ev = protocol::event;
    const content::Pack& pack = context.pack;
    const auto name = [&](std::uint16_t unit) { return unit_name(context.roster, unit); };
    const auto spell = [&](content::SpellId id) { return spell_name(pack, id, context.unknown); };
    const auto aura = [&](content::AuraId id) { return aura_name(pack, id, context.unknown); };
    using Line = std::optional<std::string>;
    // The return type is spelled out because the branches return literals, strings and nullopt,
    // and `std::visit` needs one type for all alternatives.
    return std::visit(
        [&]<class E>(const E& e) -> Line {
            if constexpr (std::is_same_v<E, ev::Phase>) {
                // Phase changes are told only outside the town.
                if (context.in_town) {
                    return std::nullopt;
                }
                switch (phase_index(e.phase)) {
                    case 0:
                        return "The match starts over";
                    case 1:
                        return "The gates open!";
                    default:
                        return std::nullopt;
                }
            } else if constexpr (std::is_same_v<E, ev::ManaBurn>) {
                if (e.amount == 0) {
                    return std::nullopt;
                }
                return fmt::format("{} burns {} of {}'s mana", name(e.source), e.amount,
                                   name(e.target));
            } else if constexpr (std::is_same_v<E, ev::Interrupted>) {
                return fmt::format("{}'s {} is interrupted", name(e.unit), spell(e.spell));
            } else if constexpr (std::is_same_v<E, ev::Damage>) {
                // Unlike burns and heals, a hit of 0 is told, so a fully absorbed one still shows:
                // "Unit 2's Spell 900 hits Unit 5 for 0 (120 absorbed)". With neither spell nor
                // aura it reads "Unit 2's attack hits ...".
                return fmt::format("{}'s {} {} {} for {}{}", name(e.source),
                                   ability_name(pack, e.spell, e.aura, context.unknown),
                                   e.crit ? "crits" : "hits", name(e.target), e.amount,
                                   suffix(e.absorbed, "absorbed"));
            } else if constexpr (std::is_same_v<E, ev::Dodge>) {
                return fmt::format("{} dodges {}'s {}", name(e.target), name(e.source),
                                   e.spell ? spell(*e.spell) : std::string("attack"));
            } else if constexpr (std::is_same_v<E, ev::Heal>) {
                // Both must be zero to stay silent. A heal on a unit at full health can have
                // amount 0 and overheal 250, and is told as "for 0 (250 overheal)".
                if (e.amount == 0 && e.overheal == 0) {
                    return std::nullopt;
                }
                return fmt::format("{}'s {} {} {} for {}{}", name(e.source),
                                   ability_name(pack, e.spell, e.aura, context.unknown),
                                   e.crit ? "critically heals" : "heals", name(e.target), e.amount,
                                   suffix(e.overheal, "overheal"));
            } else if constexpr (std::is_same_v<E, ev::Reflect>) {
                return fmt::format("{} reflects {}", name(e.unit), spell(e.spell));
            } else if constexpr (std::is_same_v<E, ev::Ground>) {
                return fmt::format("{} grounds {}", name(e.unit), spell(e.spell));
            } else if constexpr (std::is_same_v<E, ev::Gain>) {
                const content::AuraEntry* entry = content::find_aura(pack, e.aura);
                // Only an aura known to be hidden is skipped. One that the pack does not hold has
                // no entry to ask, so it is told under its id.
                if (entry != nullptr && entry->hidden) {
                    return std::nullopt;
                }
                return fmt::format("{} gains {}", name(e.unit), aura(e.aura));
            } else if constexpr (std::is_same_v<E, ev::Event17>) {
                // Just this one outcome has a sentence. The value is a bare number, so a
                // renumbering would change which events are told without a compile error; the
                // reason checked in the next branch works the same way.
                if (e.outcome.value != 2) {
                    return std::nullopt;
                }
                return fmt::format("{}'s ward stops {}", name(e.unit), aura(e.aura));
            } else if constexpr (std::is_same_v<E, ev::Event18>) {
                if (e.reason.value != 4) {
                    return std::nullopt;
                }
                return fmt::format("{}'s {} is dispelled", name(e.unit), aura(e.aura));
            } else if constexpr (std::is_same_v<E, ev::StackDispelled>) {
                return fmt::format("A stack of {}'s {} is dispelled", name(e.unit), aura(e.aura));
            } else if constexpr (std::is_same_v<E, ev::Died>) {
                return fmt::format("{} dies", name(e.unit));
            } else if constexpr (std::is_same_v<E, ev::Ready>) {
                return fmt::format("{} is ready", name(e.unit));
            } else if constexpr (std::is_same_v<E, ev::AllReady>) {
                return "Everyone is ready";
            } else {
                // Event types without a branch above end here, so a newly added one compiles and
                // stays silent until it gets its own sentence.
                return std::nullopt;
            }
        },
        event);
}

void write_combat_log(MessageReader<online::ServerEvent> events, NonSend<online::NetState> net,
                      Res<Content> content, OptRes<State<AppState>> state, ResMut<CombatLog> log,
                      Local<UnknownIds> unknown) {
    if (!content->pack) {
        // Drops the waiting events, so they are not told late once the pack is there.
        events.clear();
        return;
    }
    const std::optional<session::GameSession>& session = net->session;
    // Points into the session's match, so it is good for this call only and is fetched anew on
    // each run.
    const protocol::server::UnitRoster* roster =
        session && session->match.roster ? &*session->match.roster : nullptr;
    // Without an app state resource this counts as not being in town, and phase changes are told.
    // `unknown` is local to the system and outlives the frame, which is what limits the warnings
    // to one per id.
    const LineContext context{*content->pack, roster, state && state->get() == AppState::Town,
                              &*unknown};
    // Lines are gathered first so that the log is opened for writing only when there is something
    // to add.
    std::vector<std::string> lines;
    for (const online::ServerEvent& published : events.read()) {
        const protocol::server::Events* ticks = online::tick_events_of(published);
        if (ticks == nullptr) {
            continue;
        }
        for (const protocol::SimEvent& event : ticks->events) {
            if (std::optional<std::string> line = combat_line(event, context)) {
                lines.push_back(std::move(*line));
            }
        }
    }
    if (lines.empty()) {
        return;
    }
    CombatLog& kept = *log;
    for (std::string& line : lines) {
        kept.lines.push_back(std::move(line));
    }
    // A loop, since one run can add many lines: 48 kept and 5 new make 53, and the 3 oldest go.
    // The new lines are at the back, so they are dropped only when a single run brings more than
    // the limit.
    while (kept.lines.size() > CombatLog::most_lines) {
        kept.lines.pop_front();
    }
}

}  // namespace detail

namespace {

std::string spell_name(const content::Pack& pack, content::SpellId spell,
                       detail::UnknownIds* unknown) {
    if (const content::SpellEntry* entry = content::find_spell(pack, spell)) {
        return entry->name;
    }
    // The null test comes first, so a caller without a record skips the lookup. `first` has to be
    // asked just once per lookup, as it decides whether this id has already been warned about.
    if (unknown != nullptr && unknown->spells.first(spell)) {
        log::warn("hud", "a combat event names spell {}, which the content does not hold", spell);
    }
    return fmt::format("Spell {}", spell);
}

std::string aura_name(const content::Pack& pack, content::AuraId aura,
                      detail::UnknownIds* unknown) {
    if (const content::AuraEntry* entry = content::find_aura(pack, aura)) {
        return entry->name;
    }
    // Auras have their own record, so a spell and an aura with the same number each get a warning.
    if (unknown != nullptr && unknown->auras.first(aura)) {
        log::warn("hud", "a combat event names aura {}, which the content does not hold", aura);
    }
    return fmt::format("Aura {}", aura);
}

std::string ability_name(const content::Pack& pack, std::optional<content::SpellId> spell,
                         std::optional<content::AuraId> aura, detail::UnknownIds* unknown) {
    // The spell wins when both are given, even if the pack does not hold it: the result is then
    // "Spell 900" and not the aura's name.
    if (spell) {
        return spell_name(pack, *spell, unknown);
    }
    if (aura) {
        return aura_name(pack, *aura, unknown);
    }
    return "attack";
}

std::string suffix(std::uint32_t amount, std::string_view what) {
    // The leading space belongs to the suffix, because callers put it straight after the number;
    // with amount 0 the sentence then ends without a trailing space.
    return amount > 0 ? fmt::format(" ({} {})", amount, what) : std::string();
}

}  // namespace
}  // namespace vornhall::play::hud
