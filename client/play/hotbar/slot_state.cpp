// The slot state system: each frame every slot's spell, highlight, casting flag, usability,
// charges and cooldown, read from the newest snapshot and the hero's kit.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <variant>

#include "client/online/net_state.hpp"
#include "client/play/control/control.hpp"
#include "client/play/hotbar/hotbar_internal.hpp"
#include "client/play/hotbar/usability.hpp"
#include "client/play/input/cast_attempt.hpp"
#include "client/play/shared/cast_feedback.hpp"
#include "client/play/shared/clock.hpp"
#include "client/play/shared/kit.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/snapshot_reading.hpp"
#include "client/toolkit/cooldown_sweep.hpp"
#include "client/toolkit/icon_cache.hpp"
#include "client/toolkit/tooltip.hpp"
#include "content/pack/pack.hpp"
#include "content/ticks.hpp"
#include "session/receive.hpp"
#include "session/session.hpp"
#include "session/snapshots.hpp"

namespace vornhall::play::detail {

using namespace ecs;

namespace {

namespace cm = content::checked_modifier;
namespace ce = content::checked_effect;

/// What the whole frame shares.
struct FrameFacts {
    // The references and pointers here borrow from the system's parameters and the session, so a
    // FrameFacts must not be kept past the update that built it.
    const session::GameSession& session;
    const content::Pack& pack;
    const content::ResolvedBuild& kit;
    /// Null without a snapshot.
    const protocol::Snapshot* snapshot = nullptr;
    /// The server tick now; 0 when the clock is not known.
    double now = 0.0;
    // The spell whose slot gets the casting border. It comes from the last cast sent, or else from
    // the snapshot; empty when neither names one.
    std::optional<content::SpellId> casting{};
    // While this is true no slot shows the global cooldown, see cooldown_state.
    bool is_cast_under_way = false;
    /// The local unit in the newest snapshot; null without one.
    const protocol::UnitState* local = nullptr;
    // True when the session could name a local unit at all. `local` can still be null then, if the
    // snapshot holds no entry for that unit.
    bool has_local_state = false;
};

/// One slot's spell and look, worked out once a frame.
struct SlotFacts {
    // Empty for a slot that shows no spell.
    std::optional<content::SpellId> spell;
    SlotLook look = SlotLook::Usable;
};

FrameFacts frame_facts(const session::GameSession& session, const content::Pack& pack,
                       const content::ResolvedBuild& kit, const CastFeedback& feedback,
                       net::Clock::time_point now);
bool is_highlighted(const FrameFacts& facts, content::SpellId spell);
std::string charges_text(const FrameFacts& facts, std::optional<content::SpellId> spell);
SlotState cooldown_state(const FrameFacts& facts, content::SpellId spell,
                         const CastFeedback& feedback, const Lockouts* lockouts,
                         net::Clock::time_point clock);
std::uint32_t ready_tick(const FrameFacts& facts, content::SpellId spell);
ui::Color icon_tint(SlotLook look);

}  // namespace

// Works in two stages: the widget loops gather each slot's new state in `wanted` while they update
// borders, icons, text and sweeps, then `write` copies into SlotStates what differs. The frames
// loop has to run before the sweeps loop, which builds on the entries it leaves.
void update_slot_states(NonSend<online::NetState> net, Res<Content> content, SlotBar bar,
                        SlotCasting casting, SlotArt art, ResMut<SlotStates> states,
                        Local<UnknownContent> unknown, SlotWidgets widgets) {
    const session::GameSession* session = session_of(*net);
    // Without a session, a seated bar, a pack or a kit nothing below can be resolved. The return
    // comes before any write, so the widgets and SlotStates keep their last values.
    if (session == nullptr || seated_bar(*session) == nullptr || !content->pack ||
        !bar.kit->loadout) {
        return;
    }
    // Read once, so that every slot in this frame is measured against the same moment.
    const net::Clock::time_point clock = clock_now(*net);
    const FrameFacts facts =
        frame_facts(*session, *content->pack, *bar.kit->loadout, *casting.feedback, clock);
    // `unknown` is a Local, so what it has recorded about content missing from the pack carries
    // over from one frame to the next.
    const UsabilityView view{
        SlotSources{facts.pack, facts.kit, session, *bar.order, *bar.town, clock, &*unknown},
        casting.target->unit, *casting.feedback};
    // Filled on first request. Frames, icons, key labels, charges and sweeps all ask about the
    // same slots, so a key inside the array has its spell and usability worked out once a frame.
    std::array<std::optional<SlotFacts>, slot_keys::count> known;
    const auto slot = [&](SlotNumber key) -> SlotFacts {
        // A key past the array has no place to be cached and is worked out on each request.
        if (key >= known.size()) {
            return SlotFacts{slot_spell(view.slots, key), slot_usability(view, key)};
        }
        if (!known[key]) {
            known[key] = SlotFacts{slot_spell(view.slots, key), slot_usability(view, key)};
        }
        return *known[key];
    };

    std::array<std::optional<SlotState>, slot_keys::count> wanted;
    std::vector<std::pair<SlotNumber, SlotState>> beyond;
    const auto want = [&](SlotNumber key, const SlotState& state) {
        if (key < wanted.size()) {
            wanted[key] = state;
        } else {
            beyond.emplace_back(key, state);
        }
    };
    for (auto [frame, border, tip] : widgets.frames) {
        const std::optional<content::SpellId> spell = slot(frame.key).spell;
        const bool is_casting = spell && spell == facts.casting;
        const bool is_lit = spell && is_highlighted(facts, *spell);
        // No cooldown yet: 0 remaining of a duration of 1, which keeps the sweep's division
        // defined. The sweeps loop replaces both numbers for a slot that has a spell.
        want(frame.key, SlotState{0.0, 1.0, is_lit, is_casting});
        // Casting wins over the highlight when a spell is both.
        const ui::Color color = is_casting ? bar_look::casting_border
                                : is_lit   ? bar_look::highlight_border
                                           : bar_look::plain_border;
        border.set_if_neq(ui::BorderColor::all(color));
        if (spell) {
            tip.set_if_neq(Tip{tip::OwnSpell{*spell}});
        } else if (!tip.get().is_empty()) {
            tip.set_if_neq(Tip{});
        }
    }
    for (auto [icon, image] : widgets.slot_icons) {
        const SlotFacts found = slot(icon.key);
        if (found.spell) {
            // The icon lookup needs mutable access to the cache. Going round change detection
            // keeps a mere lookup from marking the cache as changed every frame.
            const ImageAnswer answer =
                spell_icon_image(art.icons.bypass_change_detection(), as_pointer(art.source),
                                 *art.visuals, *found.spell);
            // Until the icon is ready the slot keeps the picture it has. The sharp variant is
            // consulted too, so an image that already shows this icon is not assigned again.
            if (answer.state == ArtState::Ready &&
                !shows_image(as_pointer(art.sharp), image.get().image, answer.image)) {
                image->image = answer.image;
            }
        }
        if (image.get().color != icon_tint(found.look)) {
            image->color = icon_tint(found.look);
        }
    }
    for (auto [key, color] : widgets.keys) {
        const ui::Color wanted_color =
            slot(key.key).look == SlotLook::OutOfReach ? bar_look::out_of_reach_key : ui::white;
        color.set_if_neq(ui::TextColor{wanted_color});
    }
    for (auto [marker, text] : widgets.charges) {
        std::string written = charges_text(facts, slot(marker.key).spell);
        if (text.get().value != written) {
            text->value = std::move(written);
        }
    }
    for (auto [sweep, gradient] : widgets.sweeps) {
        const std::optional<content::SpellId> spell = slot(sweep.key).spell;
        if (!spell) {
            continue;
        }
        // cooldown_state dereferences the snapshot without a check, so it may be called only when
        // there is one.
        const SlotState cooled = facts.snapshot != nullptr
                                     ? cooldown_state(facts, *spell, *casting.feedback,
                                                      as_pointer(casting.lockouts), clock)
                                     : SlotState{0.0, 1.0};
        // Start from what the frames loop stored, so that the highlight and casting flags survive
        // when the cooldown numbers are filled in.
        SlotState state = sweep.key < wanted.size() && wanted[sweep.key] ? *wanted[sweep.key]
                                                                          : SlotState{};
        state.remaining = cooled.remaining;
        state.duration = cooled.duration;
        want(sweep.key, state);
        // Duration is in seconds. Cooldowns longer than `long_cooldown` get the darker shade.
        const ui::Color tint = ui::srgba(0.0f, 0.0f, 0.0f,
                                         state.duration > bar_look::long_cooldown ? 0.7f : 0.42f);
        // The share still to run: 3 s left of 12 s gives 0.25. The gradient is rebuilt only when
        // it does not already show this share and tint.
        const auto fraction = static_cast<float>(state.remaining / state.duration);
        if (!is_cooldown_sweep(gradient.get().gradients, fraction, tint)) {
            gradient->gradients = cooldown_sweep_shape(fraction, tint);
        }
    }

    // Reads through `get()` and takes write access only for a new or different state, so an idle
    // bar does not mark SlotStates as changed.
    const auto write = [&](SlotNumber key, const SlotState& state) {
        const auto found = states.get().slots.find(key);
        if (found == states.get().slots.end() || found->second != state) {
            states->slots[key] = state;
        }
    };
    for (SlotNumber key = 0; key < wanted.size(); ++key) {
        if (wanted[key]) {
            write(key, *wanted[key]);
        }
    }
    for (const auto& [key, state] : beyond) {
        write(key, state);
    }
}

namespace {

FrameFacts frame_facts(const session::GameSession& session, const content::Pack& pack,
                       const content::ResolvedBuild& kit, const CastFeedback& feedback,
                       net::Clock::time_point now) {
    FrameFacts facts{session, pack, kit};
    facts.snapshot = session::newest_snapshot(session);
    // With an unsynchronised clock the tick is not used and `now` stays 0, which the functions
    // below take as "not known".
    const auto [synced, tick] = session::server_tick_now(session, now);
    facts.now = synced ? tick : 0.0;
    // A cast sent less than one second ago counts as the current one, so the border lights before
    // the server answers. For a cast sent at 10.0 s this holds at 10.9 s; from 11.0 s on the
    // snapshot decides.
    if (feedback.last_sent && now - feedback.last_sent->at < std::chrono::seconds(1)) {
        facts.casting = feedback.last_sent->spell;
    } else if (facts.snapshot != nullptr && facts.snapshot->own) {
        const protocol::UnitState* own =
            protocol::find_snapshot_unit(*facts.snapshot, facts.snapshot->own->unit);
        if (own != nullptr && own->cast) {
            facts.casting = own->cast->spell;
        }
    }
    const auto local = session::local_unit_state(session, now);
    facts.has_local_state = local.has_value();
    if (local && facts.snapshot != nullptr) {
        facts.local = protocol::find_snapshot_unit(*facts.snapshot, local->second);
    }
    // A cast counts as under way when the local feedback holds one, or when the snapshot shows the
    // hero casting a spell of the CastTime kind. Other kinds seen in the snapshot do not count.
    // The id is checked against the kit before it is used as an index.
    facts.is_cast_under_way = feedback.casting.has_value();
    if (!facts.is_cast_under_way && facts.local != nullptr && facts.local->cast &&
        facts.local->cast->spell < kit.spells.size()) {
        facts.is_cast_under_way =
            kit.spells[facts.local->cast->spell].cast.kind == content::SpellCast::Kind::CastTime;
    }
    return facts;
}

// True when the modifier holds the alternative `Probe` and that names this spell; for any other
// alternative `get_if` gives null.
template <class Probe>
bool names_spell(const content::Modifier& modifier, content::SpellId spell) {
    const auto* probe = std::get_if<Probe>(&modifier);
    return probe != nullptr && probe->value == spell;
}

// Tries the reasons in turn and stops at the first that holds: a modifier that quickens or frees
// this spell, a condition met by an aura or lifted by Unbound, and last a recast that would end
// the spell's own aura.
bool is_highlighted(const FrameFacts& facts, content::SpellId spell) {
    if (facts.local == nullptr || !facts.has_local_state || spell >= facts.kit.spells.size()) {
        return false;
    }
    const protocol::UnitState& me = *facts.local;
    const bool is_quickened = carries(facts.pack, me, [&](const content::Modifier& m) {
        return names_spell<cm::Quicken>(m, spell) || names_spell<cm::FreeCast>(m, spell);
    });
    if (is_quickened) {
        return true;
    }
    const content::SpellEntry& entry = facts.kit.spells[spell];
    // One matching CasterHasAura condition is enough, and other kinds of condition are not looked
    // at. Unbound matters only here, so a spell without conditions is not lit by it.
    if (!entry.conditions.empty()) {
        const bool has_aura =
            std::ranges::any_of(entry.conditions, [&](const content::Condition& c) {
                return c.kind == content::ConditionKind::CasterHasAura &&
                       std::ranges::any_of(
                           me.auras, [&](const protocol::UnitAura& on) { return on.aura == c.id; });
            });
        const bool is_unbound = carries(facts.pack, me, [&](const content::Modifier& m) {
            return names_spell<cm::Unbound>(m, spell);
        });
        if (has_aura || is_unbound) {
            return true;
        }
    }
    if (!entry.ends_on_recast) {
        return false;
    }
    // The spell's own grace comes first, the pack's rule is the fallback.
    const std::uint64_t grace = entry.recast_grace.value_or(facts.pack.rules.recast_grace);
    // The first effect that puts an aura on the caster stands for the spell; without one there is
    // nothing a recast could end.
    const auto applied = std::ranges::find_if(entry.effects, [](const content::Effect& effect) {
        return std::holds_alternative<ce::ApplyAura>(effect.kind) &&
               effect.to.kind == content::EffectTargetKind::Caster;
    });
    if (applied == entry.effects.end()) {
        return false;
    }
    const content::AuraId aura = std::get<ce::ApplyAura>(applied->kind).aura;
    return std::ranges::any_of(me.auras, [&](const protocol::UnitAura& on) {
        // Lit once the grace has passed: an aura started at tick 500 with a grace of 30 lights the
        // slot from tick 530. The sum is made in 64 bits and capped, so a late start cannot wrap
        // round to a small tick. The aura must also be the hero's own, not the same one from
        // another unit.
        const std::uint64_t ripe = std::min<std::uint64_t>(
            on.start + grace, std::numeric_limits<std::uint32_t>::max());
        return on.aura == aura && on.source == me.id && static_cast<double>(ripe) <= facts.now;
    });
}

// The tick at which all charges are back. 0 stands for "not listed" and "no own state" alike, and
// is never later than `now`, so callers read it as ready.
std::uint32_t ready_tick(const FrameFacts& facts, content::SpellId spell) {
    if (facts.snapshot == nullptr || !facts.snapshot->own) {
        return 0;
    }
    for (const protocol::SpellCooldown& cooldown : facts.snapshot->own->cooldowns) {
        if (cooldown.spell == spell) {
            return cooldown.ready_at;
        }
    }
    return 0;
}

std::string charges_text(const FrameFacts& facts, std::optional<content::SpellId> spell) {
    if (!spell || *spell >= facts.kit.spells.size()) {
        return {};
    }
    const content::SpellEntry& entry = facts.kit.spells[*spell];
    const std::uint8_t most = entry.charges;
    // A spell with fewer than two charges shows no number at all.
    if (most < 2) {
        return {};
    }
    const std::uint32_t ready = ready_tick(facts, *spell);
    std::uint64_t now = 0;
    // Converting a double that does not fit the integer is undefined, so values from 2^64 up are
    // capped first; zero and below leave `now` at 0.
    if (facts.now > 0.0) {
        now = facts.now >= 18446744073709551615.0 ? std::numeric_limits<std::uint64_t>::max()
                                                  : static_cast<std::uint64_t>(facts.now);
    }
    std::uint32_t left = most;
    // `ready` is later than `now` here, so the gap is positive and fits 32 bits. The test on the
    // cooldown keeps the division below from dividing by zero.
    if (now < ready && entry.cooldown != 0) {
        const auto gap = static_cast<std::uint32_t>(ready - now);
        // Rounds up, since a charge partly recovered is still missing. With 3 charges, a cooldown
        // of 100 ticks and ready at 1000, tick 850 leaves a gap of 150: two missing, "1" shown.
        const std::uint32_t missing = std::min<std::uint32_t>(
            gap / entry.cooldown + (gap % entry.cooldown != 0 ? 1 : 0), 255);
        // Tested before subtracting, as the unsigned difference would wrap.
        left = missing > most ? 0 : most - missing;
    }
    return std::to_string(left);
}

// Takes the longest wait among the spell's own cooldown, the global cooldown and a school lockout,
// together with the full length that belongs to it, so the sweep's share stays true. Needs a
// snapshot and a spell id inside the kit.
SlotState cooldown_state(const FrameFacts& facts, content::SpellId spell,
                         const CastFeedback& feedback, const Lockouts* lockouts,
                         net::Clock::time_point clock) {
    const content::SpellEntry& entry = facts.kit.spells[spell];
    const double cooldown = static_cast<double>(entry.cooldown);
    double cd = 0.0;
    const bool is_listed =
        facts.snapshot->own &&
        std::ranges::any_of(facts.snapshot->own->cooldowns,
                            [&](const protocol::SpellCooldown& c) { return c.spell == spell; });
    if (is_listed) {
        // The listed tick is when the last charge returns, but the slot is usable from the first.
        // With 3 charges, a cooldown of 100 and ready at 1000 the first is back at 1000 - 2 * 100
        // = 800, so tick 750 shows 50 ticks and tick 850 none.
        const double spare = static_cast<double>(std::max<std::uint8_t>(entry.charges, 1) - 1);
        const double first =
            std::max(static_cast<double>(ready_tick(facts, spell)) - spare * cooldown, 0.0);
        cd = std::max((first - facts.now) / content::ticks_per_second, 0.0);
    }
    const std::optional<content::ClassId> hero_class =
        facts.kit.has_class ? std::optional(facts.kit.class_id) : std::nullopt;
    const std::uint32_t length = unit_global_cooldown(facts.pack, hero_class, facts.local);
    double gcd = 0.0;
    // A pet's spell shows the global cooldown only if it has `owner_sight`.
    const bool shows_gcd = entry.triggers_gcd && !facts.is_cast_under_way &&
                           (!entry.by_pet || entry.owner_sight);
    if (shows_gcd) {
        if (facts.snapshot->own) {
            gcd = std::max((static_cast<double>(facts.snapshot->own->gcd_end) - facts.now) /
                               content::ticks_per_second,
                           0.0);
        }
        // The locally noted start is counted in real time and shows before a snapshot confirms it.
        // The larger of the two waits is kept.
        if (feedback.global_cooldown_at) {
            const double since =
                std::chrono::duration<double>(clock - *feedback.global_cooldown_at).count();
            gcd = std::max(
                gcd,
                std::max(static_cast<double>(length) / content::ticks_per_second - since, 0.0));
        }
    }
    SlotState state;
    // On a tie the spell's own cooldown wins, which includes the idle case of 0 and 0. The floor
    // of one tick keeps the duration above zero for a spell without a cooldown.
    if (cd >= gcd) {
        state.remaining = cd;
        state.duration = std::max(cooldown, 1.0) / content::ticks_per_second;
    } else {
        state.remaining = gcd;
        state.duration = static_cast<double>(length) / content::ticks_per_second;
    }
    const auto school = static_cast<std::size_t>(entry.school);
    if (!exempt_from_school_lockouts(entry) && facts.snapshot->own &&
        school < facts.snapshot->own->lockouts.size()) {
        const std::uint32_t end = facts.snapshot->own->lockouts[school];
        if (static_cast<double>(end) > facts.now) {
            const double lock =
                std::max((static_cast<double>(end) - facts.now) / content::ticks_per_second, 0.0);
            // The snapshot gives only a lockout's end. The start comes from the client's own
            // record, used only if its end matches, so that an older lockout does not lend its
            // length. Ending at 1300 and begun at 1000, the sweep is half full at 1150; without a
            // record the length equals what is left and it stays full.
            double lock_length = lock;
            if (lockouts != nullptr && school < lockouts->schools.size() &&
                lockouts->schools[school] && lockouts->schools[school]->end == end) {
                const double start = static_cast<double>(lockouts->schools[school]->start);
                lock_length =
                    std::max((static_cast<double>(end) - start) / content::ticks_per_second, lock);
            }
            // A lockout shorter than the wait already shown changes nothing.
            if (lock > state.remaining) {
                state.remaining = lock;
                state.duration = lock_length;
            }
        }
    }
    return state;
}

// A usable slot leaves the switch and gets white, the icon's own colours.
ui::Color icon_tint(SlotLook look) {
    switch (look) {
        case SlotLook::OutOfReach:
            return bar_look::out_of_reach_tint;
        case SlotLook::Wanting:
            return bar_look::wanting_tint;
        case SlotLook::Unusable:
            return bar_look::unusable_tint;
        case SlotLook::Usable:
            break;
    }
    return ui::white;
}

}  // namespace
}  // namespace vornhall::play::detail
