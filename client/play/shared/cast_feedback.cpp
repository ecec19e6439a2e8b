/*
 * Turns refusal codes into sentences and settles the client's predictions of its own cast against
 * the server's tick events. show_server_refusals walks the frame's events and passes those of a
 * tick to take_event, which ignores other units, clears the predictions an event answers and
 * pushes a text where there is one. The texts come from server_cast_refusal_text, whose tables are
 * indexed by code or detail, so the order of their entries matters. CastFeedback::push decides
 * what is shown and what is kept. The clear helpers and the reset read the resource first and
 * write only when something would change.
 */
#include "client/play/shared/cast_feedback.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <variant>

#include <fmt/format.h>

#include "client/online/net_plugin.hpp"
#include "client/play/shared/clock.hpp"
#include "client/play/shared/shared.hpp"
#include "content/describe/spell.hpp"
#include "content/pack/lookups.hpp"
#include "content/pack/pack.hpp"
#include "protocol/server_messages.hpp"
#include "session/session.hpp"

namespace vornhall::play {

namespace {

// NOTE: indexed by the code; 7 and 33 share a text.
constexpr std::array<std::string_view, 34> local_texts = {
    "You are dead",
    "The match is over",
    "Already casting",
    "Not ready yet",
    "Not enough rage",
    "Not enough mana",
    "No target",
    "Invalid target",
    "Out of range",
    "Too close",
    "Not enough energy",
    "You can't use that yet",
    "You can't cast that now",
    "You can't do that now",
    "That requires combo points",
    "You must be behind your target",
    "Your target must be facing you",
    "You must be in stealth",
    "You can't do that while in combat",
    "Your target is in combat",
    "Your pet is dead",
    "Not enough focus",
    "Not enough runes",
    "Not enough runic power",
    "Your pet is alive",
    "You have no Demonic Circle",
    "Your target has none of your effects on it",
    "You can't do that in this form",
    "Your target has none of your heals on it",
    "You can't use that on yourself",
    "You can only use that on a party member",
    "No enemies in range",
    "Target needs to be in front of you",
    "Invalid target",
};

// NOTE: the fixed texts by code; codes 4, 5, 10 and 16 are made from their details instead.
constexpr std::array<std::string_view, 26> server_texts = {
    "You are dead",
    "You don't know that spell",
    "The match hasn't started",
    "The match is over",
    "",
    "",
    "Already casting",
    "You can't cast while moving",
    "Not ready yet",
    "Not ready yet",
    "",
    "No target",
    "Invalid target",
    "Out of range",
    "Too close",
    "Target not in line of sight",
    "",
    "That requires combo points",
    "You can't attack now",
    "You can't do that now",
    "Your pet can't do that now",
    "You can't do that in this form",
    "Already charging",
    "No path available",
    "Target needs to be in front of you",
    "Nothing to dispel",
};

// Indexed by the detail of code 4: 0 gives "You are stunned", 6 gives "You are horrified", and 7
// or more gives no text.
constexpr std::array<std::string_view, 7> control_texts = {
    "You are stunned",  "You are incapacitated", "You are feared",   "You are rooted",
    "You are silenced", "You are disoriented",   "You are horrified",
};

// Indexed by the detail of code 5, so 2 makes "Fire spells are locked".
constexpr std::array<std::string_view, 7> school_names = {
    "Physical", "Arcane", "Fire", "Frost", "Nature", "Shadow", "Holy",
};

// Indexed by the value of ResourceKind. A kind added there needs its name here, because the lookup
// uses at(), which throws past the end.
constexpr std::array<std::string_view, 5> resource_names = {
    "Mana", "Rage", "Energy", "Focus", "Runic Power",
};

/// An entry's age in seconds; none when its time lies after `now`.
std::optional<double> age_of(net::Clock::time_point at, net::Clock::time_point now) {
    // set_clock_override can move the clock back, so a stored time may lie ahead of now; each
    // caller decides what a missing age means.
    if (at > now) {
        return std::nullopt;
    }
    return std::chrono::duration<double>(now - at).count();
}

std::string lower_case(std::string_view text) {
    std::string out(text);
    // std::tolower is defined only for unsigned char values and EOF, hence the unsigned char
    // parameter.
    std::ranges::transform(out, out.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

/// "Not enough {}" with the refused spell's resource: its own payment, else its class's.
std::string no_resource_text(const content::Pack& pack, const content::SpellEntry& spell) {
    std::optional<content::ResourceKind> kind = spell.pays;
    if (!kind) {
        const std::string_view class_name = content::kit_of(spell.id);
        // An id without a dot is not looked up as a class spell, so it ends in the general text
        // below.
        const std::optional<content::ClassId> owner =
            spell.id.find('.') == std::string::npos
                ? std::nullopt
                : content::find_class_by_name(pack, class_name);
        const content::ClassEntry* entry = owner ? content::find_class(pack, *owner) : nullptr;
        if (entry == nullptr) {
            return "Not enough resource";
        }
        kind = entry->resource.kind;
    }
    // A kind of value 4 picks "Runic Power" and gives "Not enough runic power".
    return fmt::format("Not enough {}",
                       lower_case(resource_names.at(static_cast<std::size_t>(*kind))));
}

/// The local unit of the session, when it has one.
std::optional<std::uint16_t> local_unit_of(const online::NetState& net) {
    return net.session ? session::local_unit_id(*net.session) : std::nullopt;
}

/// Applies one tick event about `local` to the feedback (writing only what changes).
void take_event(const protocol::SimEvent& event, std::uint16_t local, const content::Pack& pack,
                net::Clock::time_point now, ecs::ResMut<CastFeedback>& feedback);

}  // namespace

std::string_view local_refusal_text(LocalRefusal code) noexcept {
    // A value outside the enum, such as 34, gives an empty view instead of reading past the table.
    const auto index = static_cast<std::size_t>(code);
    return index < local_texts.size() ? local_texts[index] : std::string_view{};
}

std::optional<std::string> server_cast_refusal_text(std::uint8_t code, std::uint8_t detail,
                                                    content::SpellId spell,
                                                    const content::Pack& pack) {
    const content::SpellEntry* entry = content::find_spell(pack, spell);
    // Both checks must come before the switch: code 10 dereferences entry, and the default case
    // reads server_texts unchecked, where 25 is the last index of 26 texts.
    if (entry == nullptr || code > server_refusal::last) {
        return std::nullopt;
    }
    switch (code) {
        case server_refusal::controlled:
            if (detail >= control_texts.size()) {
                return std::nullopt;
            }
            return std::string(control_texts[detail]);
        case server_refusal::school_locked:
            if (detail >= school_names.size()) {
                return std::nullopt;
            }
            return fmt::format("{} spells are locked", school_names[detail]);
        case server_refusal::no_resource:
            return no_resource_text(pack, *entry);
        case server_refusal::condition:
            return content::describe::describe_spell_conditions(pack, spell)
                .value_or("You can't use that yet");
        default:
            return std::string(server_texts[code]);
    }
}

void CastFeedback::push(std::string_view text, net::Clock::time_point now) {
    // Removing the same text first moves it to the newest place instead of listing it twice: with
    // A, B, C kept, pushing A gives B, C, A. A line whose time lies after now has no age and is
    // not dropped as old.
    std::erase_if(recent, [&](const Line& line) {
        const std::optional<double> age = age_of(line.at, now);
        return line.text == text || (age && *age >= line_life);
    });
    // A repeat doesn't move shown_at, so the quiet time counts from the last real showing: the
    // same text at 0 s, 1.0 s and 1.6 s raises fresh at 0 s and 1.6 s only. A shown_at after now
    // counts as age 0, and so as a repeat.
    const bool is_repeat = message && *message == text &&
                           age_of(shown_at, now).value_or(0.0) < repeat_quiet;
    if (!is_repeat) {
        message = std::string(text);
        shown_at = now;
        fresh = true;
    }
    // Added even for a repeat, so the line's age in recent starts again while message and shown_at
    // stay as they were.
    recent.push_back(Line{std::string(text), now});
    while (recent.size() > most_lines) {
        recent.pop_front();
    }
}

void show_server_refusals(ecs::NonSend<online::NetState> net,
                          ecs::MessageReader<online::ServerEvent> events,
                          ecs::Res<Content> content, ecs::ResMut<CastFeedback> feedback) {
    const std::optional<std::uint16_t> local = local_unit_of(*net);
    if (!local || !content->pack) {
        // Marking the events read keeps them from being taken in a later frame, once a session and
        // a pack are there, and shown as if they were new.
        events.clear();
        return;
    }
    // Filled at the first tick event and then reused, so the texts of one run share one time and a
    // frame without such events doesn't read the clock.
    std::optional<net::Clock::time_point> now;
    for (const online::ServerEvent& published : events.read()) {
        const protocol::server::Events* ticks = online::tick_events_of(published);
        if (ticks == nullptr) {
            continue;
        }
        for (const protocol::SimEvent& event : ticks->events) {
            if (!now) {
                now = clock_now(*net);
            }
            take_event(event, *local, *content->pack, *now, feedback);
        }
    }
}

void reset_cast_feedback(ecs::ResMut<CastFeedback> feedback) {
    if (feedback.get() != CastFeedback{}) {
        *feedback = CastFeedback{};
    }
}

namespace {

void clear_casting(ecs::ResMut<CastFeedback>& feedback) {
    if (feedback.get().casting) {
        feedback->casting.reset();
    }
}

void clear_global_cooldown(ecs::ResMut<CastFeedback>& feedback) {
    if (feedback.get().global_cooldown_at) {
        feedback->global_cooldown_at.reset();
    }
}

void clear_last_sent(ecs::ResMut<CastFeedback>& feedback) {
    if (feedback.get().last_sent) {
        feedback->last_sent.reset();
    }
}

void clear_queued(ecs::ResMut<CastFeedback>& feedback) {
    if (feedback.get().queued) {
        feedback->queued.reset();
    }
}

/// The refusal's detail: the tag of the reason's school for codes 4 and 5, else 0.
std::uint8_t refusal_detail(const protocol::RefusalKind& reason) {
    // The number in Payload keeps codes 4 and 5 distinct types although both hold a School, so
    // get_if can tell them apart.
    if (const auto* controlled = std::get_if<protocol::Payload<4, protocol::School>>(&reason)) {
        return static_cast<std::uint8_t>(controlled->value);
    }
    if (const auto* locked = std::get_if<protocol::Payload<5, protocol::School>>(&reason)) {
        return static_cast<std::uint8_t>(locked->value);
    }
    return 0;
}

void take_event(const protocol::SimEvent& event, std::uint16_t local, const content::Pack& pack,
                net::Clock::time_point now, ecs::ResMut<CastFeedback>& feedback) {
    if (const auto* went_off = std::get_if<protocol::event::CastStart>(&event)) {
        if (went_off->caster != local) {
            return;
        }
        // The start of any own cast settles casting and last_sent, whichever spell it is. The
        // queued action goes only if its own spell started, since another one may still be
        // waiting.
        clear_casting(feedback);
        clear_last_sent(feedback);
        // With fourth at 0 the predicted global cooldown is left standing.
        if (went_off->fourth != 0) {
            clear_global_cooldown(feedback);
        }
        const std::optional<CastFeedback::Queued>& queued = feedback.get().queued;
        if (queued && queued->spell == went_off->spell) {
            feedback->queued.reset();
        }
    } else if (const auto* cast = std::get_if<protocol::event::CasterEvent<2>>(&event)) {
        if (cast->caster == local) {
            clear_casting(feedback);
        }
    } else if (const auto* ended = std::get_if<protocol::event::Event5>(&event)) {
        // Settles the queued action alone; casting, last_sent and the cooldown stay.
        if (ended->unit == local) {
            clear_queued(feedback);
        }
    } else if (const auto* refused = std::get_if<protocol::event::Refused>(&event)) {
        if (refused->unit != local) {
            return;
        }
        clear_last_sent(feedback);
        const std::optional<CastFeedback::Queued>& queued = feedback.get().queued;
        // Refusing the queued spell says nothing about the cast in progress, so casting and the
        // cooldown survive. With spell 7 queued, a refusal of 7 clears just queued, while a
        // refusal of 9 clears queued, casting and the cooldown.
        if (queued && queued->spell == refused->spell) {
            feedback->queued.reset();
        } else {
            clear_queued(feedback);
            clear_casting(feedback);
            clear_global_cooldown(feedback);
        }
        // The position of the reason's alternative is the code, so the order of the alternatives
        // must match server_texts and the server_refusal constants.
        const auto code = static_cast<std::uint8_t>(refused->reason.index());
        // Without a text, as for a spell outside the pack, nothing is pushed, but the predictions
        // above are cleared all the same.
        if (const std::optional<std::string> text = server_cast_refusal_text(
                code, refusal_detail(refused->reason), refused->spell, pack)) {
            feedback->push(*text, now);
        }
    } else if (const auto* stopped = std::get_if<protocol::event::Interrupted>(&event)) {
        if (stopped->unit != local) {
            return;
        }
        clear_casting(feedback);
        // Indexes 0 and 1 also clear the predicted cooldown, and 1 alone shows no text. Index 5
        // has its own sentence and keeps the cooldown, as do the remaining values with the general
        // one. None of them touches queued or last_sent.
        switch (stopped->how.index()) {
            case 0:
                clear_global_cooldown(feedback);
                feedback->push("Interrupted", now);
                break;
            case 1:
                clear_global_cooldown(feedback);
                break;
            case 5:
                feedback->push("Target lost", now);
                break;
            default:
                feedback->push("Interrupted", now);
                break;
        }
    }
}

}  // namespace

}  // namespace vornhall::play
