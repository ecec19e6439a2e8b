// The frame-rate and latency readouts, the connection status line, the error lines of
// refused actions, and the hiding of panels whose texts are all empty.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "client/play/hud/hud_systems.hpp"
#include "client/play/shared/clock.hpp"

namespace vornhall::play::hud::detail {

using namespace ecs;

namespace {

/// Advances a refresh timer by `dt`; true when it reached `refresh_secs` (and restarted).
bool tick_refresh(float& timer, float dt);
void show_node(Mut<ui::Node>& node, bool is_shown);

}  // namespace

// --- Rules ---

std::uint32_t latency_ms(double ping) {
    // Seconds become whole milliseconds: 0.0456 gives 46. The negated test sends NaN, zero and
    // negative pings to 0, and the upper bound catches infinity; casting any value outside the
    // integer's range would be undefined.
    const double ms = std::round(ping * 1000.0);
    if (!(ms > 0.0)) {
        return 0;
    }
    constexpr auto most = static_cast<double>(std::numeric_limits<std::uint32_t>::max());
    return ms >= most ? std::numeric_limits<std::uint32_t>::max()
                      : static_cast<std::uint32_t>(ms);
}

// Silence outranks the number, since an old ping says little about a server that has stopped
// answering: 20 ms from a silent server gets the high colour. Otherwise 79 is good, 80 to 149
// fair, and 150 upwards high.
ui::Color latency_color(std::uint32_t ms, bool is_silent) {
    if (is_silent || ms >= 150) {
        return look::latency_high;
    }
    return ms < 80 ? look::latency_good : look::latency_fair;
}

// When the time since the server was heard is unknown, it does not count as silent. The one-second
// limit matches the one in `status_text`, so the readout's colour and the waiting line agree;
// change both together.
bool is_server_silent(const session::GameSession& session, net::Clock::time_point now) {
    const std::optional<double> quiet = session::time_since_heard(session, now);
    return quiet && *quiet >= 1.0;
}

std::string status_text(const online::ConnectionStatus& status,
                        const session::GameSession* session, net::Clock::time_point now) {
    using namespace online::status;
    if (std::holds_alternative<Connecting>(status)) {
        return "Connecting\u2026";
    }
    if (std::holds_alternative<Reconnecting>(status)) {
        return std::string(online::reconnecting_text);
    }
    if (const auto* failed = std::get_if<Failed>(&status)) {
        return failed->text;
    }
    // From here on the connection stands, and the checks follow the order of joining: first the
    // welcome, then whether the server is still heard. An empty text means there is nothing to
    // report.
    if (!std::holds_alternative<Connected>(status) || session == nullptr) {
        return {};
    }
    if (!session->welcome) {
        return "Joining\u2026";
    }
    const std::optional<double> quiet = session::time_since_heard(*session, now);
    if (quiet && *quiet >= 1.0) {
        // Whole seconds are cut, not rounded: 3.7 s of silence reads "3 s".
        return fmt::format("Waiting for server\u2026 {} s", static_cast<std::uint64_t>(*quiet));
    }
    return {};
}

std::array<ErrorLook, 3> error_looks(const CastFeedback& feedback, net::Clock::time_point now) {
    std::array<ErrorLook, 3> looks{};
    // Counts only lines still alive, so the looks are packed from the front and an expired line
    // leaves no gap. The first three living lines in `recent` get a place; testing `shown` against
    // the size keeps the write below inside the array.
    std::size_t shown = 0;
    for (const CastFeedback::Line& line : feedback.recent) {
        // NOTE: a line stamped in the future (a replay jumped back) counts as new.
        const double age =
            std::max(std::chrono::duration<double>(now - line.at).count(), 0.0);
        if (age >= CastFeedback::line_life || shown == looks.size()) {
            continue;
        }
        const auto age_secs = static_cast<float>(age);
        // Alpha stays 1 until an age of 1.5 s and reaches 0 at 2 s, so 1.75 s gives 0.5. The scale
        // starts at 1.1 and is back to 1 after 0.12 s; at 0.06 s it is 1.05.
        looks[shown++] = ErrorLook{line.text, std::clamp((2.0f - age_secs) * 2.0f, 0.0f, 1.0f),
                                   1.0f + 0.1f * std::clamp(1.0f - age_secs / 0.12f, 0.0f, 1.0f)};
    }
    return looks;
}

// --- Systems ---

void update_fps_text(Res<RealTime> time, Res<Settings> settings, NonSend<online::NetState> net,
                     Local<FpsMemory> memory, Query<ui::Node&, ui::Text&, With<FpsText>> readouts) {
    const float dt = time->delta_secs();
    // A moving average of the frame time, not of the rate: each frame moves it 5% towards the new
    // delta, and the first positive delta seeds it. From 0.020 s, a frame of 0.010 s gives 0.0195
    // s, shown as 51 fps. Frames with no delta are left out.
    if (dt > 0.0f) {
        memory->smoothed =
            memory->smoothed > 0.0f ? memory->smoothed + (dt - memory->smoothed) * 0.05f : dt;
    }
    const bool is_refresh = tick_refresh(memory->timer, dt);
    const bool is_shown = settings->interface.show_fps && !is_clock_overridden(*net);
    for (auto [node, text] : readouts) {
        show_node(node, is_shown);
        // An empty text is filled at once instead of waiting for the timer. The check on
        // `smoothed` keeps the division below from dividing by zero.
        if (is_shown && memory->smoothed > 0.0f && (is_refresh || text.get().value.empty())) {
            text.set_if_neq(ui::Text{fmt::format("{:.0f} fps", 1.0f / memory->smoothed)});
        }
    }
}

void update_latency_text(Res<RealTime> time, Res<Settings> settings, NonSend<online::NetState> net,
                         Local<LatencyMemory> memory,
                         Query<ui::Node&, ui::Text&, ui::TextColor&, With<LatencyText>> readouts) {
    const bool is_timer_refresh = tick_refresh(memory->timer, time->delta_secs());
    const std::optional<session::GameSession>& session = net->session;
    if (!session) {
        // Forgotten with the session, so that the next one starts as heard.
        memory->was_silent = false;
        for (auto [node, text, color] : readouts) {
            show_node(node, false);
        }
        return;
    }
    const std::optional<double> ping = session->stats.ping;
    const bool is_shown =
        ping.has_value() && settings->interface.show_latency && !is_clock_overridden(*net);
    const bool is_silent = is_server_silent(*session, clock_now(*net));
    // A change in silence forces a rewrite between timer ticks, so `was_silent` may be updated
    // only after this comparison.
    const bool is_refresh = is_timer_refresh || is_silent != memory->was_silent;
    memory->was_silent = is_silent;
    // The 0 for an unknown ping is never displayed, as `is_shown` requires a ping.
    const std::uint32_t ms = ping ? latency_ms(*ping) : 0;
    for (auto [node, text, color] : readouts) {
        show_node(node, is_shown);
        if (is_shown && (is_refresh || text.get().value.empty())) {
            text.set_if_neq(ui::Text{fmt::format("{} ms", ms)});
            color.set_if_neq(ui::TextColor{latency_color(ms, is_silent)});
        }
    }
}

void update_status_texts(
    NonSend<online::NetState> net, Res<CastFeedback> feedback,
    Query<const ErrorText&, ui::Text&, ui::TextColor&, ui::UiTransform&> errors,
    Query<ui::Text&, With<StatusText>, Without<ErrorText>> statuses) {
    const net::Clock::time_point now = clock_now(*net);
    const std::array<ErrorLook, 3> looks = error_looks(feedback.get(), now);
    for (auto [error, text, color, transform] : errors) {
        // A line number past the last look gets a default look with no text, which blanks the line
        // instead of reading outside the array.
        const ErrorLook shown = error.line < looks.size() ? looks[error.line] : ErrorLook{};
        text.set_if_neq(ui::Text{shown.text});
        ui::Color faded = look::error;
        faded.a = shown.alpha;
        color.set_if_neq(ui::TextColor{faded});
        transform.set_if_neq(ui::UiTransform{{}, glm::vec2(shown.scale), 0.0f});
    }
    const session::GameSession* session = net->session ? &*net->session : nullptr;
    const std::string status = status_text(net->status, session, now);
    for (auto text : statuses) {
        text.set_if_neq(ui::Text{status});
    }
}

void keep_status_clear(Query<ui::Node&, const ui::ComputedNode&, With<StatusText>> statuses,
                       Query<ui::Node&, const ui::ComputedNode&, const ui::UiGlobalTransform&,
                             With<Readouts>, Without<StatusText>>
                           readouts,
                       Query<const ui::ComputedNode&, const ui::UiGlobalTransform&,
                             const toolkit::Backdrop*, With<KeepsStatusClear>>
                           panels,
                       Local<std::vector<ui::Rect>> boxes, Local<std::vector<ui::Rect>> framed) {
    // The vectors are kept between frames to reuse their memory, so last frame's boxes must be
    // dropped first.
    boxes->clear();
    framed->clear();
    for (auto [node, at, backdrop] : panels) {
        if (const std::optional<ui::Rect> shown = shown_box_rect(node, at)) {
            boxes->push_back(*shown);
            // The box grows by the art's reach on each side: a reach of 8 turns 100..200 into
            // 92..208. The plain box is kept as well, because the status line clears only that
            // one.
            const float reach = toolkit::art_reach(backdrop);
            framed->push_back(ui::Rect{shown->min - reach, shown->max + reach});
        }
    }
    // NOTE: the town's readouts stand beside the lobby's bar, which widens while a queue is
    // joined; the bar's framed art draws past its box, so they keep clear of the art.
    for (auto [node, laid_out, at] : readouts) {
        // Readouts placed by their parent's layout are left alone; only absolutely positioned ones
        // are moved here.
        if (node.get().position_type != ui::PositionType::Absolute) {
            continue;
        }
        const ui::Rect drawn = drawn_box_rect(laid_out, at);
        // The sideways position is taken from where the readouts are drawn, but the top is their
        // own fixed place, so a moved block is judged from its home and can return there.
        stand_clear_below(node, {drawn.min.x, readouts_place::top}, drawn.size(), *framed,
                          status_place::below);
    }
    for (auto [node, laid_out] : statuses) {
        // NOTE: the line is looked at from its own place down, not from where it was moved
        // to, so that a moved line stays moved.
        stand_clear_below(node, {status_place::left, status_place::top},
                          laid_out.size * laid_out.inverse_scale_factor, *boxes,
                          status_place::below);
    }
}

void hide_empty_panels(Query<const Children&, transform::Visibility&, With<HideWhenEmpty>> panels,
                       Query<const ui::Text&> texts) {
    using Mode = transform::Visibility::Mode;
    for (auto [children, visibility] : panels) {
        // A panel without children keeps the visibility it has.
        if (children.list.empty()) {
            continue;
        }
        // Children that carry no text component are passed over, and one non-empty text is enough.
        // `Inherited` rather than a forced show lets a hidden parent still hide the panel.
        const bool has_text = std::ranges::any_of(children.list, [&](Entity child) {
            auto text = texts.get(child);
            return text && !text->value.empty();
        });
        visibility.set_if_neq(transform::Visibility{has_text ? Mode::Inherited : Mode::Hidden});
    }
}

namespace {

// The timer restarts from 0 and drops any excess, so one very long frame causes a single refresh
// rather than several in a row.
bool tick_refresh(float& timer, float dt) {
    timer += dt;
    if (timer < refresh_secs) {
        return false;
    }
    timer = 0.0f;
    return true;
}

// `None` takes the node out of the layout, so a hidden readout leaves no gap.
void show_node(Mut<ui::Node>& node, bool is_shown) {
    const ui::Display display = is_shown ? ui::Display::Flex : ui::Display::None;
    if (node.get().display != display) {
        node->display = display;
    }
}

}  // namespace
}  // namespace vornhall::play::hud::detail
