/*
 * Builds the recap's lines from the server's tick events and decides when collecting stops and
 * starts again. `collect_recap` runs in the frame's session set: it finds the local unit, passes
 * the events of that frame to `recap_line` for the text and hands finished lines to `add_line`,
 * which bounds the list. The freeze flag and its tick live in the `Recap` resource, so a death
 * seen in one frame still holds in later ones. Thawing is checked after the events, against the
 * newest snapshot. The name helpers fall back to a numbered name when the session, the pack or the
 * entry is absent.
 */
#include "client/play/death/recap.hpp"

#include <utility>

#include <fmt/format.h>

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/shared/group_thousands.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/snapshot_reading.hpp"
#include "content/pack/lookups.hpp"
#include "session/session.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;

namespace {

void reset_recap(Commands cmds);

/// A unit's name in a line: its roster name, else "Unit {}".
std::string unit_name(const session::GameSession* session, std::uint16_t unit);
/// A spell's name, "Spell {}" for an id the pack does not hold.
std::string spell_name(const content::Pack* pack, content::SpellId spell);
/// An aura's entry, null for an id the pack does not hold.
const content::AuraEntry* aura_entry(const content::Pack* pack, content::AuraId aura);
/// An aura's name, "Aura {}" for an id the pack does not hold.
std::string aura_name(const content::Pack* pack, content::AuraId aura);

/// Appends `line`, dropping the oldest past the limit.
void add_line(Recap& recap, RecapLine line);

}  // namespace

void RecapPlugin::build(App& app) const {
    app.init_resource<Recap>()
        .add_message<online::ServerEvent>()
        .add_systems(OnExit{InWorld{}}, reset_recap)
        .add_systems(Update, system(collect_recap).in_set(PlaySet::Session));
}

std::string_view category_word(content::DrCategory category) noexcept {
    using content::DrCategory;
    // There is no `default`, so a compiler that checks enum switches can point out a category
    // added without a word here. A value outside the enum falls through to the empty word below.
    switch (category) {
        case DrCategory::Stun:
            return "Stun";
        case DrCategory::Incapacitate:
            return "Incapacitate";
        case DrCategory::Disorient:
            return "Disorient";
        case DrCategory::Root:
            return "Root";
        case DrCategory::RandomRoot:
            return "Random root";
        case DrCategory::Silence:
            return "Silence";
        case DrCategory::Cyclone:
            return "Cyclone";
        case DrCategory::KidneyShot:
            return "Kidney Shot";
        case DrCategory::Charge:
            return "Rush stun";
        case DrCategory::Horror:
            return "Horror";
        case DrCategory::Seduction:
            return "Charm";
    }
    return "";
}

std::string grouped_amount(std::uint32_t amount) { return meter::group_thousands(amount); }

std::optional<RecapLine> recap_line(const protocol::SimEvent& event, std::uint16_t local,
                                    const session::GameSession* session,
                                    const content::Pack* pack) {
    namespace ev = protocol::event;
    if (const auto* gained = std::get_if<ev::Gain>(&event)) {
        const content::AuraEntry* aura = aura_entry(pack, gained->aura);
        // A null pack also gives a null aura, so crowd control makes no line without a pack,
        // whereas damage still gets a numbered name. An aura with no `dr` category makes no line
        // either.
        if (gained->unit != local || aura == nullptr || !aura->dr) {
            return std::nullopt;
        }
        return RecapLine{
            fmt::format("{} · {} ({})", aura->name, unit_name(session, gained->other_unit),
                        category_word(*aura->dr)),
            RecapKind::CrowdControl};
    }
    const auto* hit = std::get_if<ev::Damage>(&event);
    if (hit == nullptr || hit->target != local || hit->amount == 0) {
        return std::nullopt;
    }
    // The spell wins when an event carries both a spell and an aura; a hit with neither reads
    // "Melee".
    const std::string source = hit->spell  ? spell_name(pack, *hit->spell)
                               : hit->aura ? aura_name(pack, *hit->aura)
                                           : std::string("Melee");
    // A non-critical melee hit of 950 by unit 4, which has no roster entry, reads "Melee · Unit 4
    // -950".
    return RecapLine{fmt::format("{} · {}  -{}{}", source, unit_name(session, hit->source),
                                 grouped_amount(hit->amount), hit->crit ? " (crit)" : ""),
                     RecapKind::Blow};
}

void collect_recap(NonSend<online::NetState> net, Res<Content> content, ResMut<Recap> recap,
                   MessageReader<online::ServerEvent> events) {
    const session::GameSession* session = net->session ? &*net->session : nullptr;
    const std::optional<std::uint16_t> local =
        session != nullptr ? session::local_unit_id(*session) : std::nullopt;
    if (!local) {
        // Events that arrive while there is no local unit are dropped, so they cannot turn up
        // later as lines of a unit found afterwards.
        events.clear();
        return;
    }
    // NOTE: decided once, before the frame's events: a death among them is not undone by
    // the snapshot read before it.
    const protocol::Snapshot* latest = session::newest_snapshot(*session);
    // Without a snapshot this is false, so the thaw condition at the end reads `latest->tick` only
    // when there is a snapshot.
    const bool is_alive = latest != nullptr && detail::is_alive_in(*latest, *local);
    const content::Pack* pack = content->pack.get();
    for (const online::ServerEvent& message : events.read()) {
        const protocol::server::Events* tick = online::tick_events_of(message);
        if (tick == nullptr) {
            continue;
        }
        for (const protocol::SimEvent& event : tick->events) {
            // The break leaves this message only; the ones after it stop at their first event in
            // the same way, so nothing that follows the death is listed.
            if (recap.get().frozen) {
                break;
            }
            // A `Died` event makes no line and so reaches the second branch. The killing blow is
            // kept only if it stands before `Died` in the events, since the freeze takes hold at
            // once.
            if (std::optional<RecapLine> line = recap_line(event, *local, session, pack)) {
                add_line(*recap, std::move(*line));
            } else if (const auto* died = std::get_if<protocol::event::Died>(&event);
                       died != nullptr && died->unit == *local) {
                recap->frozen = true;
                // Snapshots are compared with this tick: after a death at tick 500, one of tick
                // 500 that shows the unit alive changes nothing, while one of tick 501 empties the
                // recap.
                recap->frozen_at = tick->tick;
            }
        }
    }
    // NOTE: the death's events and the snapshot that shows it travel apart, so only a
    // snapshot newer than the death can tell that the unit lives again.
    if (is_alive && recap.get().frozen && latest->tick > recap.get().frozen_at) {
        // This comes after the loop, so a frame that begins frozen adds no line even if its
        // snapshot shows the unit alive; collecting resumes with the next frame's events.
        recap->lines.clear();
        recap->frozen = false;
        recap->frozen_at = 0;
    }
}

namespace {

// Replacing the whole resource also drops the freeze, whose tick would mean nothing in the next
// world.
void reset_recap(Commands cmds) { cmds.insert_resource(Recap{}); }

std::string unit_name(const session::GameSession* session, std::uint16_t unit) {
    const protocol::RosterEntry* entry =
        session != nullptr ? detail::roster_entry(*session, unit) : nullptr;
    return entry != nullptr ? entry->name : fmt::format("Unit {}", unit);
}

std::string spell_name(const content::Pack* pack, content::SpellId spell) {
    const content::SpellEntry* entry =
        pack != nullptr ? content::find_spell(*pack, spell) : nullptr;
    return entry != nullptr ? entry->name : fmt::format("Spell {}", spell);
}

const content::AuraEntry* aura_entry(const content::Pack* pack, content::AuraId aura) {
    return pack != nullptr ? content::find_aura(*pack, aura) : nullptr;
}

std::string aura_name(const content::Pack* pack, content::AuraId aura) {
    const content::AuraEntry* entry = aura_entry(pack, aura);
    return entry != nullptr ? entry->name : fmt::format("Aura {}", aura);
}

void add_line(Recap& recap, RecapLine line) {
    recap.lines.push_back(std::move(line));
    // The new line goes in before the trim, so a ninth line pushes out the first and the newest
    // one is never lost.
    while (recap.lines.size() > most_recap_lines) {
        recap.lines.pop_front();
    }
}

}  // namespace

}  // namespace vornhall::play
