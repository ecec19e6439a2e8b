/*
 * Works out what controls a unit and what the local player's alert says about it. Each frame
 * `record_lockouts` first takes the interrupts and lockouts out of the server's event batches into
 * `Lockouts`; the alert then calls `choose_alert`, which prefers a harmful control aura in the
 * latest snapshot and falls back to a locked school. The snapshot alone decides whether a lockout
 * is running, while `Lockouts` adds its start and the spell for the icon. Control effects point
 * into the snapshot's aura entries, so they must not outlive it.
 */
#include "client/play/control/control.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include <fmt/format.h>

#include "engine/core/log.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/control/control_internal.hpp"
#include "client/play/shared/control_overlay_link.hpp"
#include "client/toolkit/icon_cache.hpp"
#include "client/toolkit/tooltip.hpp"
#include "content/pack/lookups.hpp"
#include "content/records/schools.hpp"
#include "content/ticks.hpp"
#include "session/session.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;

namespace {

void record_lockouts(MessageReader<online::ServerEvent> events, NonSend<online::NetState> net,
                     ResMut<Lockouts> lockouts);

// `in_form` replaces `plain` when the aura has a form. Both view string literals, so a
// `ControlEffect` can keep the view without owning the text.
struct ControlName {
    std::string_view plain;
    std::string_view in_form;
    std::uint8_t priority = 0;
};

/// The control kinds' titles and priorities, in `Control` order.
constexpr std::array<ControlName, 7> control_names = {{
    {"Stunned", "Stunned", 5},
    {"Incapacitated", "Polymorphed", 5},
    {"Feared", "Feared", 4},
    {"Rooted", "Rooted", 2},
    {"Silenced", "Silenced", 3},
    {"Disoriented", "Polymorphed", 5},
    {"Horrified", "Horrified", 4},
}};

// Below every priority in the table, whose lowest is 2, so any control from another aura hides the
// immunity: with an immune aura and a root on the unit, "Rooted" is shown.
constexpr std::uint8_t immune_priority = 1;

std::optional<content::SpellId> interrupter_spell(std::span<const protocol::SimEvent> batch,
                                                  std::uint16_t local, std::uint16_t interrupter);

}  // namespace

// The resources go in before the systems that use them. `Lockouts` is emptied on leaving the world
// so that no slot from one world can match a lockout in the next.
void ControlPlugin::build(App& app) const {
    app.init_resource<Lockouts>()
        .init_resource<detail::UnknownAuras>()
        .add_systems(OnExit{InWorld{}}, reset_lockouts)
        .insert_resource(ControlOverlayLink{spawn_control_overlay});
    app.configure_sets(Update, sets(ControlSystems::Lockouts).in_set(PlaySet::Present));
    app.add_systems(Update, system(record_lockouts).in_set(ControlSystems::Lockouts));
    // NOTE: the alert reads `Lockouts` after this frame's events are in it.
    detail::add_alert_systems(app);
    detail::add_overlay_systems(app);
}

// --- Control effects ---

std::optional<ControlEffect> aura_control_effect(const content::Pack& pack,
                                                 const protocol::UnitAura& entry,
                                                 bool harmful_only) {
    // Callers with `harmful_only` set see nothing of a helpful aura, not even its immunity.
    const content::AuraEntry* aura = content::find_aura(pack, entry.aura);
    if (aura == nullptr || (harmful_only && !aura->harmful)) {
        return std::nullopt;
    }
    // Tested before the control modifiers and returned at once, so an aura that both stuns and
    // makes immune counts as "Immune" with priority 1, not as "Stunned" with 5.
    const bool is_immune = std::any_of(
        aura->modifiers.begin(), aura->modifiers.end(), [](const content::Modifier& modifier) {
            return std::holds_alternative<content::checked_modifier::ImmuneAll>(modifier);
        });
    if (is_immune) {
        return ControlEffect{&entry, "Immune", immune_priority};
    }
    std::optional<ControlEffect> held;
    for (const content::Modifier& modifier : aura->modifiers) {
        const auto* control = std::get_if<content::checked_modifier::Control>(&modifier);
        if (control == nullptr) {
            continue;
        }
        // The enum value is the index into `control_names`, so the table's order has to follow the
        // enum. A value past its end is skipped and never read out of bounds.
        const auto kind = static_cast<std::size_t>(control->value);
        if (kind >= control_names.size()) {
            continue;
        }
        const ControlName& named = control_names[kind];
        // For an aura that roots (2), stuns (5) and fears (4) in that order, `held` goes from
        // "Rooted" to "Stunned" and stays there.
        if (!held || named.priority >= held->priority) {
            held = ControlEffect{&entry, aura->form ? named.in_form : named.plain, named.priority};
        }
    }
    return held;
}

std::optional<ControlEffect> current_control_effect(const content::Pack& pack,
                                                    std::span<const protocol::UnitAura> entries,
                                                    bool harmful_only) {
    std::optional<ControlEffect> best;
    for (const protocol::UnitAura& entry : entries) {
        const std::optional<ControlEffect> candidate =
            aura_control_effect(pack, entry, harmful_only);
        if (!candidate) {
            continue;
        }
        // Both comparisons are strict, so a full tie goes to the later entry. With a stun ending
        // at tick 100 held, a stun ending at 80 or a root ending at 900 changes nothing, while
        // another stun ending at 100 replaces it.
        const bool is_held =
            best &&
            (best->priority > candidate->priority ||
             (best->priority == candidate->priority && best->aura->end > candidate->aura->end));
        if (!is_held) {
            best = candidate;
        }
    }
    return best;
}

// --- Lockouts ---

void reset_lockouts(Commands cmds) { cmds.insert_resource(Lockouts{}); }

namespace {

// Walks each batch in order, because a lockout takes its spell from an interrupt listed before it.
// Only events about the local unit count.
void record_lockouts(MessageReader<online::ServerEvent> events, NonSend<online::NetState> net,
                     ResMut<Lockouts> lockouts) {
    const std::optional<std::uint16_t> local =
        net->session ? session::local_unit_id(*net->session) : std::nullopt;
    if (!local) {
        // Events that arrive without a local unit are thrown away; left unread, they would later
        // be taken for whichever unit is local by then.
        events.clear();
        return;
    }
    for (const online::ServerEvent& published : events.read()) {
        const auto* message = std::get_if<protocol::ServerMessage>(&published.event.payload);
        const auto* batch =
            message != nullptr ? std::get_if<protocol::server::Events>(message) : nullptr;
        if (batch == nullptr) {
            continue;
        }
        // NOTE: the spell an interrupt names carries over to the lockouts after it in the
        // same batch, and no further.
        std::optional<content::SpellId> remembered;
        // Set only by an interrupt of the local unit. A lockout listed ahead of that interrupt is
        // stored without a spell, and the alert then has no icon for it.
        bool is_spell_known = false;
        for (const protocol::SimEvent& event : batch->events) {
            if (const auto* stopped = std::get_if<protocol::event::Interrupted>(&event)) {
                // An interrupt of another kind, or of another unit, leaves the remembered spell as
                // it was.
                const auto* by = std::get_if<protocol::Payload<3, std::uint16_t>>(&stopped->how);
                if (by == nullptr || stopped->unit != *local) {
                    continue;
                }
                // The search covers the whole batch, so the interrupter's cast is found even when
                // it is listed after the interrupt. If it is not there, the spell carried by the
                // interrupt event itself stands in.
                remembered =
                    interrupter_spell(batch->events, *local, by->value).value_or(stopped->spell);
                is_spell_known = true;
            } else if (const auto* locked = std::get_if<protocol::event::Event20>(&event)) {
                const std::size_t school = locked->second.value;
                // The school comes from the message and is used as an index, so it is checked
                // against the seven slots first.
                if (locked->unit != *local || school >= lockouts.get().schools.size()) {
                    continue;
                }
                const SchoolLockout wanted{batch->tick, locked->third,
                                           is_spell_known ? remembered : std::nullopt};
                // Compared through the read-only `get()` first, so a repeated report does not mark
                // the resource as changed.
                if (lockouts.get().schools[school] != wanted) {
                    lockouts->schools[school] = wanted;
                }
            }
        }
    }
}

/// The spell of the first went-off event of the batch cast by `interrupter` at `local`.
std::optional<content::SpellId> interrupter_spell(std::span<const protocol::SimEvent> batch,
                                                  std::uint16_t local, std::uint16_t interrupter) {
    for (const protocol::SimEvent& event : batch) {
        const auto* went_off = std::get_if<protocol::event::CasterEvent<2>>(&event);
        if (went_off != nullptr && went_off->target == local && went_off->caster == interrupter) {
            return went_off->second;
        }
    }
    return std::nullopt;
}

}  // namespace

// --- What the alert shows ---

namespace detail {

float AlertChoice::fill_percent() const noexcept {
    // With 1.5 s left of 6 s this gives 25. The floor of 0.001 keeps a total of zero from dividing
    // by zero, and the clamp keeps the result a valid width.
    return std::clamp(remaining * 100.0f / std::max(total, 0.001f), 0.0f, 100.0f);
}

float seconds_left(double end, double now) noexcept {
    // The subtraction and division run in double and only the short result becomes a float, so
    // large tick numbers lose no precision. An end already passed gives 0.
    return static_cast<float>(std::max((end - now) / content::ticks_per_second, 0.0));
}

namespace {

/// The whole length of a span from `start` to `end` ticks, at least `remaining` seconds; an
/// end before the start counts as no length.
float total_of(double start, double end, float remaining) {
    const double length = std::max((end - start) / content::ticks_per_second, 0.0);
    // If the span is 4 s long but 5 s remain, the total becomes 5, so the bar starts full and
    // still shrinks.
    return std::max(remaining, static_cast<float>(length));
}

// Picks the locked school with the most time left. `chosen` then indexes the name, the colour and
// the slot alike, so all of these have to share one school order.
std::optional<AlertChoice> lockout_alert(const protocol::OwnState& own, double now,
                                         const Lockouts& lockouts) {
    std::size_t chosen = 0;
    float longest = 0.0f;
    for (std::size_t school = 0; school < own.lockouts.size(); ++school) {
        const float left = seconds_left(own.lockouts[school], now);
        // Ended lockouts have 0 left and are passed over. With 2, 0 and 4 seconds left, index 2 is
        // chosen; on a tie the later school wins.
        if (left > 0.0f && left >= longest) {
            chosen = school;
            longest = left;
        }
    }
    if (!(longest > 0.0f)) {
        return std::nullopt;
    }
    AlertChoice alert;
    alert.title = "Interrupted";
    alert.detail = fmt::format("{} spells locked · {}", content::school_names[chosen],
                               format_duration(longest));
    alert.color = control_look::schools[chosen];
    alert.remaining = longest;
    // Without a matching report the start is unknown, so the total equals the time left and the
    // bar stays full.
    alert.total = longest;
    const std::optional<SchoolLockout>& slot = lockouts.schools[chosen];
    // A slot keeps its last lockout after it has ended. Equal end ticks show that it describes the
    // running one; otherwise its start and spell would belong to an older interrupt.
    if (slot && slot->end == own.lockouts[chosen]) {
        alert.total =
            total_of(static_cast<double>(slot->start), static_cast<double>(slot->end), longest);
        alert.spell_icon = slot->spell;
    }
    return alert;
}

}  // namespace

std::optional<AlertChoice> choose_alert(const content::Pack& pack, const protocol::Snapshot& latest,
                                        std::uint16_t local, double now, const Lockouts& lockouts) {
    const protocol::UnitState* unit = protocol::find_snapshot_unit(latest, local);
    // A dead unit gets no alert, even if auras or lockouts are still listed for it.
    if (unit == nullptr || unit->health == 0) {
        return std::nullopt;
    }
    // Any control effect returns here, so a locked school shows only while no harmful aura
    // controls the hero.
    if (const std::optional<ControlEffect> effect =
            current_control_effect(pack, unit->auras, true)) {
        AlertChoice alert;
        alert.remaining = seconds_left(effect->aura->end, now);
        alert.total = total_of(effect->aura->start, effect->aura->end, alert.remaining);
        alert.title = std::string(effect->name);
        alert.detail = format_duration(alert.remaining);
        alert.color = control_look::alert;
        alert.aura_icon = effect->aura->aura;
        return alert;
    }
    if (!latest.own) {
        return std::nullopt;
    }
    return lockout_alert(*latest.own, now, lockouts);
}

// --- Icons ---

namespace {

// An image that is not ready counts as none, so the caller hides the icon and never draws an
// unfinished one.
std::optional<render::Handle<render::Image>> if_ready(const ImageAnswer& answer) {
    return answer.state == ArtState::Ready ? std::optional(answer.image) : std::nullopt;
}

}  // namespace

std::optional<render::Handle<render::Image>> aura_icon(Icons& icons, const IconSource* source,
                                                       const content::visuals::Visuals& visuals,
                                                       content::AuraId aura) {
    return if_ready(aura_icon_image(icons, source, visuals, aura));
}

std::optional<render::Handle<render::Image>> spell_icon(Icons& icons, const IconSource* source,
                                                        const content::visuals::Visuals& visuals,
                                                        content::SpellId spell) {
    return if_ready(spell_icon_image(icons, source, visuals, spell));
}

// --- Unknown auras ---

void warn_unknown_auras(const content::Pack& pack, std::span<const protocol::UnitAura> entries,
                        ResMut<UnknownAuras>& unknown) {
    for (const protocol::UnitAura& entry : entries) {
        // Looks through the read-only `get()`, so the frames in which an already reported aura
        // stays on the unit do not mark `unknown` as changed.
        if (content::find_aura(pack, entry.aura) != nullptr ||
            unknown.get().warned.has_told(entry.aura)) {
            continue;
        }
        // `first` records the id as it answers, so an aura present for many frames is logged once.
        if (unknown->warned.first(entry.aura)) {
            log::warn("control",
                      "an aura the content does not hold ({}) controls and tints nothing",
                      entry.aura);
        }
    }
}

}  // namespace detail
}  // namespace vornhall::play
