// The match corner: the dampening row and the phase text (gates countdown, match clock,
// result), the big countdown around the gates opening, and the Solo Shuffle round.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "client/play/hud/hud_systems.hpp"
#include "client/play/shared/clock.hpp"
#include "client/play/shared/gates_clock.hpp"
#include "content/ticks.hpp"
#include "session/receive.hpp"

namespace vornhall::play::hud::detail {

using namespace ecs;

namespace {

Role role_of(const session::GameSession& session);
void show_dampening(std::optional<float> fraction, float pulse,
                    Query<ui::Node&, ui::UiTransform&, With<DampeningRow>>& rows,
                    Query<ui::Text&, With<DampeningText>>& texts);
void show_dampening_icon(
    std::optional<render::Handle<render::Image>> icon, const SharpImages* sharp,
    Query<ui::Node&, ui::ImageNode&, transform::Visibility&, With<DampeningIcon>>& icons);
ui::UiTransform scaled(ui::UiTransform transform, float scale);

}  // namespace

// --- Rules ---

std::uint8_t phase_index(const protocol::MatchPhase& phase) {
    // The variant's alternative index is the phase number used here: 0 before the gates open, 1
    // while the match clock runs, and anything else is handled as `Over`. Reordering the variant's
    // alternatives would change what the corner shows.
    return static_cast<std::uint8_t>(phase.index());
}

// The tick's meaning depends on the phase: in phase 0 it is the moment the gates open, so callers
// count down to it; in phase 1 the match clock and the dampening count up from it. The visitor
// compiles only while each alternative has a `tick` member.
std::uint64_t phase_end_tick(const protocol::MatchPhase& phase) {
    return std::visit([](const auto& value) { return value.tick; }, phase);
}

DampeningRules dampening_rules(const content::Rules& rules) {
    return DampeningRules{rules.dampening_start, rules.dampening_every, rules.dampening_initial,
                          rules.dampening_step};
}

// Only phase 1 has a dampening, and only with a synced clock. The rules are asked with ticks
// elapsed since the phase's tick: at server tick 5000 with a phase tick of 2000, that is 3000.
std::optional<float> dampening_now(const protocol::MatchPhase& phase,
                                   std::optional<double> server_ticks,
                                   const DampeningRules& rules) {
    if (phase_index(phase) != 1 || !server_ticks) {
        return std::nullopt;
    }
    return dampening_fraction(*server_ticks - static_cast<double>(phase_end_tick(phase)), rules);
}

// An empty result is also the signal that hides the row and its icon. Percentages round to the
// nearest whole, halves away from zero: 0.125 reads 13%, while 0.004 rounds to 0 and gives the
// empty text.
std::string dampening_text(std::optional<float> fraction) {
    if (!fraction) {
        return {};
    }
    const long percent = std::lround(*fraction * 100.0f);
    return percent == 0 ? std::string() : fmt::format("Dampening {}%", percent);
}

// Rounds down, so 0.29 is still 2 and the step to 3 comes at 0.3. An unknown fraction counts as 0,
// the same as no dampening.
std::uint32_t dampening_tenths(std::optional<float> fraction) {
    return fraction ? static_cast<std::uint32_t>(std::floor(*fraction * 10.0f)) : 0;
}

std::string phase_text(const protocol::MatchPhase& phase, std::optional<double> server_ticks,
                       const Role& role, const protocol::server::UnitRoster* roster) {
    // Without a synced clock the time counts as tick 0, which makes the phase 1 clock read 0:00
    // until the server's tick is known.
    const double t = server_ticks.value_or(0.0);
    const auto end = static_cast<double>(phase_end_tick(phase));
    switch (phase_index(phase)) {
        case 0:
            // NOTE: the corner rounds the seconds up, as the big 3, 2, 1 and the ready check's
            // notice do (`gates_seconds_shown`), not to the nearest second: rounded to the
            // nearest it read one more than the big countdown for half of every second, and 0
            // for the last half second before the gates opened.
            return fmt::format("Gates open in {}",
                               gates_seconds_shown(gates_seconds_left(phase_end_tick(phase), t)));
        case 1: {
            // The clamp comes before the cast because converting a negative double to an unsigned
            // integer is undefined. Fractions are cut off and minutes do not wrap into hours:
            // 125.9 s reads 2:05 and 3725 s reads 62:05.
            const auto seconds =
                static_cast<std::uint64_t>(std::max((t - end) / content::ticks_per_second, 0.0));
            return fmt::format("{}:{:02}", seconds / 60, seconds % 60);
        }
        default:
            break;
    }
    // `std::get` throws unless the phase is `Over`, so a further alternative in the variant would
    // need a case of its own in the switch above.
    const std::optional<std::uint8_t> winner = std::get<protocol::phase::Over>(phase).winner;
    if (!winner) {
        return "Draw";
    }
    // NOTE: a player without a unit of their own has no side to have won or lost.
    if (!role.own_unit) {
        return "Match over";
    }
    // The roster is what ties the own unit to a team; the first entry with the unit's id decides
    // the result.
    if (roster != nullptr) {
        for (const protocol::RosterEntry& entry : roster->units) {
            if (entry.unit == *role.own_unit) {
                return entry.team == *winner ? "Victory!" : "Defeat";
            }
        }
    }
    return "Defeat";
}

std::optional<CountdownLook> countdown_look(double seconds_left) {
    // Looks exist from 3 s before the gates open until just under 1.6 s after. The first test is
    // written negated so that a NaN is turned away too.
    if (!(seconds_left <= 3.0) || seconds_left <= -1.6) {
        return std::nullopt;
    }
    if (seconds_left > 0.0) {
        // The number is rounded up, so `f` runs from 0 to nearly 1 while one number stands. With
        // 2.95 s left it is "3" with `f` 0.05 and pop 0.8; the pop is over at `f` 0.25. The colour
        // stays opaque until `f` 0.7 and then fades: with 2.1 s left, `f` is 0.9 and alpha about
        // 0.33.
        const std::uint64_t number = gates_seconds_shown(seconds_left);
        const double f = static_cast<double>(number) - seconds_left;
        ui::Color color = look::gold;
        color.a = static_cast<float>(std::clamp((1.0 - f) / 0.3, 0.0, 1.0));
        return CountdownLook{fmt::format("{}", number),
                             static_cast<float>(std::clamp(1.0 - 4.0 * f, 0.0, 1.0)), color};
    }
    // Zero seconds left already belongs to this branch. The pop falls from 1 to 0 in the first
    // quarter second; alpha holds at 1 until 1.1 s after the opening and reaches 0 at 1.6 s, where
    // the look ends, so the text does not vanish abruptly. At -1.35 alpha is 0.5.
    ui::Color color = look::fight;
    color.a = static_cast<float>(std::clamp(2.0 * (1.6 + seconds_left), 0.0, 1.0));
    return CountdownLook{"Fight!",
                         static_cast<float>(std::clamp(1.0 + 4.0 * seconds_left, 0.0, 1.0)), color};
}

std::string round_text(const scoreboard::ShuffleStanding& standing,
                       std::optional<std::uint8_t> phase) {
    // The round is named during phases 0 and 1 only; a finished shuffle, a missing table or an
    // unknown phase clears the text.
    if (!standing.table || standing.table->over || !phase || *phase > 1) {
        return {};
    }
    return fmt::format("Solo Shuffle \u00b7 Round {} of {}", standing.table->round,
                       standing.table->rounds);
}

// --- Systems ---

void update_match_corner(NonSend<online::NetState> net, Res<Content> content, Res<Time> time,
                         CornerArt art, Local<CornerMemory> memory, CornerWidgets widgets) {
    const std::optional<session::GameSession>& session = net->session;
    const protocol::MatchPhase* phase = session ? newest_phase(*session) : nullptr;
    const std::optional<double> ticks = session ? server_ticks(*net, *session) : std::nullopt;

    std::optional<float> fraction;
    // The dampening rules come from the content pack, so until one is loaded the fraction stays
    // unknown and the row stays hidden.
    if (phase != nullptr && content->pack) {
        fraction = dampening_now(*phase, ticks, dampening_rules(content->pack->rules));
    }
    const std::uint32_t tenths = dampening_tenths(fraction);
    // Only a rise into a higher tenth starts the pop: 0.19 to 0.21 does, 0.21 to 0.25 does not.
    // `last_tenths` must be stored after this comparison. Since an unknown fraction resets it to
    // 0, a dampening of 0.2 that becomes known again pops once more.
    if (tenths > memory->last_tenths) {
        memory->pulse = pulse_secs;
    }
    memory->last_tenths = tenths;
    memory->pulse = std::max(memory->pulse - time->delta_secs(), 0.0f);
    // Called before the session check below, so that losing the session hides the row as well.
    show_dampening(fraction, memory->pulse, widgets.rows, widgets.dampening_texts);

    std::optional<render::Handle<render::Image>> icon;
    // Tied to the same text as the row, so the icon is requested only while there is a percentage
    // to stand beside. An image that is not ready leaves `icon` empty, and the next frame asks
    // again.
    if (!dampening_text(fraction).empty() && art.visuals->dampening_icon) {
        // NOTE: the image cache is a memo nobody watches; filling it is no change to report.
        const ImageAnswer answer =
            load_cached_image(art.icons.bypass_change_detection(), as_pointer(art.source),
                              *art.visuals->dampening_icon);
        if (answer.state == ArtState::Ready) {
            icon = answer.image;
        }
    }
    show_dampening_icon(icon, as_pointer(art.sharp), widgets.row_icons);

    if (!session) {
        for (auto text : widgets.phase_texts) {
            text.set_if_neq(ui::Text{});
        }
        return;
    }
    const Role role = role_of(*session);
    // With a session but no place in the world, or no phase yet, the text is left as it stands;
    // only the loss of the session clears it.
    if (!role.in_world || phase == nullptr) {
        return;
    }
    const protocol::server::UnitRoster* roster =
        session->match.roster ? &*session->match.roster : nullptr;
    const std::string text = phase_text(*phase, ticks, role, roster);
    for (auto shown : widgets.phase_texts) {
        shown.set_if_neq(ui::Text{text});
    }
}

void place_match_corner(OptRes<TopBar> top_bar,
                        Query<ui::Node&, const ui::ComputedNode&, With<MatchCorner>> corners) {
    // NOTE: the round panel's frame stands out past the corner's node; 6 px show between it
    // and the bar's.
    const float gap = panel_art::outset * look::panel_frame + 6.0f;
    for (auto [corner, laid_out] : corners) {
        // A corner that has not been laid out has width 0 and therefore no usable sideways span;
        // the call without a span serves until the first layout.
        const ui::Val wanted =
            ui::px(laid_out.size.x > 0.0f
                       ? below_top_bar(14.0f, as_pointer(top_bar), gap, span_of(laid_out))
                       : below_top_bar(14.0f, as_pointer(top_bar), gap));
        // Read through `get()` and written only on a difference, so an unmoved corner is not
        // marked as changed each frame.
        if (corner.get().top != wanted) {
            corner->top = wanted;
        }
    }
}

void update_countdown(NonSend<online::NetState> net,
                      Query<ui::Text&, ui::UiTransform&, ui::TextColor&, ui::TextFont&,
                            const ui::ComputedNode&, With<Countdown>>
                          countdowns) {
    std::optional<CountdownLook> look;
    if (const std::optional<session::GameSession>& session = net->session) {
        if (const std::optional<double> left = gates_seconds_left(*session, clock_now(*net))) {
            look = countdown_look(*left);
        }
    }
    for (auto [text, transform, color, font, laid_out] : countdowns) {
        // NOTE: the countdown keeps its full text size only on a window at least
        // `countdown_fit::full_width` wide; a narrower one shrinks it in proportion, so that it
        // stays between the teammates' and the enemies' cast bars instead of running under them.
        const float width = laid_out.size.x * laid_out.inverse_scale_factor;
        const float size = width > 0.0f ? countdown_fit::full_size *
                                              std::min(width / countdown_fit::full_width, 1.0f)
                                        : countdown_fit::full_size;
        // Differences of up to half a pixel are ignored, so small changes in width do not rewrite
        // the font.
        if (std::abs(font.get().font_size - size) > 0.5f) {
            font->font_size = size;
        }
        // Clearing the text is enough to hide the countdown. Scale and colour keep their last
        // values, which the next look overwrites together with the text.
        if (!look) {
            if (!text.get().value.empty()) {
                text->value.clear();
            }
            continue;
        }
        text.set_if_neq(ui::Text{look->text});
        // Squaring the pop makes the text shrink fast at first and settle gently: pop 1 gives
        // scale 1.5, 0.5 gives 1.125 and 0 gives 1.
        transform.set_if_neq(scaled(transform.get(), 1.0f + 0.5f * look->pop * look->pop));
        color.set_if_neq(ui::TextColor{look->color});
    }
}

void update_shuffle_round(NonSend<online::NetState> net, Res<scoreboard::ShuffleStanding> standing,
                          Query<ui::Text&, With<ShuffleRound>> rounds) {
    std::optional<std::uint8_t> phase;
    if (net->session) {
        if (const protocol::MatchPhase* newest = newest_phase(*net->session)) {
            phase = phase_index(*newest);
        }
    }
    const std::string text = round_text(standing.get(), phase);
    for (auto shown : rounds) {
        shown.set_if_neq(ui::Text{text});
    }
}

// The result points into the session's newest snapshot, so use it within the frame and do not
// store it. It is null both without a snapshot and when the newest one carries no phase.
const protocol::MatchPhase* newest_phase(const session::GameSession& session) {
    const protocol::Snapshot* newest = session::newest_snapshot(session);
    if (newest == nullptr) {
        return nullptr;
    }
    const std::optional<protocol::MatchPhase>& phase = newest->phase;
    return phase ? &*phase : nullptr;
}

std::optional<double> server_ticks(const online::NetState& net,
                                   const session::GameSession& session) {
    // The tick is handed on only when synced, so callers cannot mistake an unsynced value for a
    // real time.
    const auto [is_synced, ticks] = session::server_tick_now(session, clock_now(net));
    return is_synced ? std::optional(ticks) : std::nullopt;
}

namespace {

Role role_of(const session::GameSession& session) {
    return Role{session::match_state(session) != session::MatchState::NotInWorld,
                session::local_unit_id(session)};
}

void show_dampening(std::optional<float> fraction, float pulse,
                    Query<ui::Node&, ui::UiTransform&, With<DampeningRow>>& rows,
                    Query<ui::Text&, With<DampeningText>>& texts) {
    const std::string text = dampening_text(fraction);
    // The pop adds up to 18%: a full pulse gives scale 1.18, half a pulse 1.09, and 0 the plain
    // size. The caller keeps the pulse from going below 0, so the row never shrinks under its own
    // size.
    const float scale = 1.0f + pulse / pulse_secs * 0.18f;
    const ui::Display display = text.empty() ? ui::Display::None : ui::Display::Flex;
    for (auto [node, transform] : rows) {
        transform.set_if_neq(ui::UiTransform{{}, glm::vec2(scale), 0.0f});
        if (node.get().display != display) {
            node->display = display;
        }
    }
    for (auto shown : texts) {
        shown.set_if_neq(ui::Text{text});
    }
}

/// Shows the icon, or hides it and takes it out of the row's layout, so that the text stands
/// alone in the middle of the row.
void show_dampening_icon(
    std::optional<render::Handle<render::Image>> icon, const SharpImages* sharp,
    Query<ui::Node&, ui::ImageNode&, transform::Visibility&, With<DampeningIcon>>& icons) {
    using Mode = transform::Visibility::Mode;
    const ui::Display display = icon ? ui::Display::Flex : ui::Display::None;
    for (auto [node, image, visibility] : icons) {
        if (node.get().display != display) {
            node->display = display;
        }
        // The node keeps its old image handle while hidden; only visibility and display change,
        // and a later icon replaces the handle if it differs.
        if (!icon) {
            visibility.set_if_neq(transform::Visibility{Mode::Hidden});
            continue;
        }
        if (!shows_image(sharp, image.get().image, *icon)) {
            image->image = *icon;
        }
        visibility.set_if_neq(transform::Visibility{Mode::Inherited});
    }
}

/// `transform` with `scale` on both axes; its translation and rotation are kept.
ui::UiTransform scaled(ui::UiTransform transform, float scale) {
    // The parameter is a copy, so the caller's component is untouched until `set_if_neq` compares
    // it with the result.
    transform.scale = glm::vec2(scale);
    return transform;
}

}  // namespace
}  // namespace vornhall::play::hud::detail
