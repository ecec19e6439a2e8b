/*
 * Collects one frame's pointers into the session and answers lookups on them by linear search.
 * `frame_view` fills a view that borrows the roster, and `timed_view` wraps it with the pack and
 * the server tick once the clock is synced. The lookups return null for whatever is missing, and
 * the colour and class word functions accept that null, so callers can pass a result straight on.
 * The `checked_` functions stand apart from the view and share one log of unknown ids.
 */
#include "client/play/shared/frame_view.hpp"

#include "engine/core/log.hpp"

#include "client/online/net_state.hpp"
#include "client/play/shared/clock.hpp"
#include "content/pack/lookups.hpp"
#include "session/receive.hpp"
#include "session/session.hpp"

namespace vornhall::play {

std::optional<std::uint16_t> FrameView::resolve(FrameSubject subject) const noexcept {
    return resolve_frame_unit(subject, session, target, focus);
}

const protocol::UnitState* FrameView::unit(std::uint16_t id) const noexcept {
    return newest != nullptr ? protocol::find_snapshot_unit(*newest, id) : nullptr;
}

const protocol::UnitState* FrameView::unit_of(FrameSubject subject) const noexcept {
    if (newest == nullptr) {
        return nullptr;
    }
    // A resolved id can still end in null, when the newest snapshot holds no record of that unit.
    const std::optional<std::uint16_t> id = resolve(subject);
    return id ? unit(*id) : nullptr;
}

const protocol::RosterEntry* FrameView::entry(std::uint16_t id) const noexcept {
    if (roster == nullptr) {
        return nullptr;
    }
    for (const protocol::RosterEntry& entry : *roster) {
        if (entry.unit == id) {
            return &entry;
        }
    }
    return nullptr;
}

const protocol::RosterEntry* FrameView::pet_of(std::uint16_t owner) const noexcept {
    if (roster == nullptr) {
        return nullptr;
    }
    for (const protocol::RosterEntry& entry : *roster) {
        // An entry whose owner matches but whose flag is set is passed over and the search goes
        // on, so its place before the pet in the roster doesn't matter.
        if (entry.owner && entry.owner->unit == owner && !entry.owner->flag) {
            return &entry;
        }
    }
    return nullptr;
}

std::optional<std::uint8_t> FrameView::reference_team() const noexcept {
    // This test comes first because `own` is also empty outside a world, which would otherwise
    // read as watching and give team 0.
    if (!in_world) {
        return std::nullopt;
    }
    if (!own) {
        return std::uint8_t{0};
    }
    const protocol::RosterEntry* mine = entry(*own);
    return mine != nullptr ? std::optional(mine->team) : std::nullopt;
}

const session::GameSession* session_of(const online::NetState& net) noexcept {
    // Points into `net`, so the result holds only while that session stays in place.
    return net.session ? &*net.session : nullptr;
}

FrameView frame_view(const session::GameSession* session, std::optional<std::uint16_t> target,
                     std::optional<std::uint16_t> focus) noexcept {
    FrameView view;
    view.session = session;
    view.target = target;
    view.focus = focus;
    // Without a session the view still carries the target and focus; the rest keeps its empty
    // defaults, which the lookups test for.
    if (session == nullptr) {
        return view;
    }
    view.newest = session::newest_snapshot(*session);
    if (session->match.roster) {
        // Borrowed, not copied: the view must not outlive the session or a replacement of its
        // roster.
        view.roster = &session->match.roster->units;
    }
    view.in_world = session::match_state(*session) != session::MatchState::NotInWorld;
    view.own = session::local_unit_id(*session);
    return view;
}

std::optional<TimedView> timed_view(const online::NetState& net,
                                    std::optional<std::uint16_t> target,
                                    std::optional<std::uint16_t> focus,
                                    const content::Pack* pack) {
    const session::GameSession* session = session_of(net);
    if (session == nullptr || pack == nullptr) {
        return std::nullopt;
    }
    const auto [is_synced, ticks] = session::server_tick_now(*session, clock_now(net));
    // `ticks` is used only after this test, so a view's `now` comes from a synced clock.
    if (!is_synced) {
        return std::nullopt;
    }
    return TimedView{frame_view(session, target, focus), pack, ticks};
}

std::uint32_t roster_class_word(const protocol::RosterEntry* entry) noexcept {
    if (entry == nullptr) {
        return 0;
    }
    // The known bits keep id 0 apart from nothing known: class 0 alone gives 1. Class 3 with
    // second value 1 gives 0x301 | 0x01010000 = 0x01010301.
    std::uint32_t word = 0;
    if (entry->class_id) {
        word |= 1u | (static_cast<std::uint32_t>(*entry->class_id) << 8);
    }
    if (entry->second) {
        word |= (1u << 16) | (static_cast<std::uint32_t>(*entry->second) << 24);
    }
    return word;
}

ui::Color side_health_color(const FrameView& view, const protocol::RosterEntry* entry) noexcept {
    if (!view.in_world) {
        return frame_colors::health_green;
    }
    // A watcher has no side of their own, so colours follow the team number rather than a
    // comparison with the local unit.
    if (!view.own) {
        if (entry == nullptr) {
            return frame_colors::health_green;
        }
        return entry->team != 0 ? frame_colors::health_red : frame_colors::health_blue;
    }
    const protocol::RosterEntry* mine = view.entry(*view.own);
    if (mine == nullptr || entry == nullptr) {
        return frame_colors::health_green;
    }
    return mine->team != entry->team ? frame_colors::health_red : frame_colors::health_green;
}

const content::SpellEntry* checked_spell(const content::Pack& pack, content::SpellId id,
                                         UnknownContent* unknown) {
    const content::SpellEntry* found = content::find_spell(pack, id);
    // `first` is asked last, so only ids missing from the pack are recorded, and a null log is
    // never dereferenced.
    if (found == nullptr && unknown != nullptr && unknown->spells.first(id)) {
        log::warn("frames", "a spell the content does not hold ({}) shows nothing", id);
    }
    return found;
}

const content::AuraEntry* checked_aura(const content::Pack& pack, content::AuraId id,
                                       UnknownContent* unknown) {
    const content::AuraEntry* found = content::find_aura(pack, id);
    // Auras have their own set, so an unknown aura is still reported when a spell of the same
    // number already was.
    if (found == nullptr && unknown != nullptr && unknown->auras.first(id)) {
        log::warn("frames", "an aura the content does not hold ({}) shows nothing", id);
    }
    return found;
}

const content::ClassEntry* checked_class(const content::Pack& pack, content::ClassId id,
                                         UnknownContent* unknown) {
    const content::ClassEntry* found = content::find_class(pack, id);
    if (found == nullptr && unknown != nullptr && unknown->classes.first(id)) {
        log::warn("frames", "a class the content does not hold ({}) counts as none", id);
    }
    return found;
}

}  // namespace vornhall::play
