// The HUD's small systems: the practice match's restart button, the first-match hint and its
// count of matches, the attack indicator, the HUD cast bar's unit, the refusal sound and the
// countdown's ticks.

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "client/base/config_files.hpp"
#include "client/play/hud/hud_systems.hpp"
#include "client/play/shared/clock.hpp"
#include "content/ticks.hpp"
#include "session/requests.hpp"

namespace vornhall::play::hud::detail {

using namespace ecs;
using Mode = transform::Visibility::Mode;

namespace {

/// Whether the session shows a match's preparation outside the town.
bool is_preparing_match(const session::GameSession& session);
/// Whether the session shows the preparation at all (town or not).
bool is_preparing(const session::GameSession& session);
/// Sets every text of `texts` to `text`, writing only those that differ.
template <class Marker>
void show_text(Query<ui::Text&, With<Marker>>& texts, const std::string& text);

}  // namespace

// --- Rules ---

std::uint32_t parse_matches_played(std::string_view text) {
    // The kept file is read as one plain number. Surrounding whitespace and a single leading plus
    // are dropped and the rest must be digits, so " +12\n" gives 12, while "-3", "1 2" and "++4"
    // give 0.
    constexpr std::string_view space = " \t\n\r\f\v";
    const std::size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos) {
        return 0;
    }
    text = text.substr(first, text.find_last_not_of(space) - first + 1);
    if (text.starts_with('+')) {
        text.remove_prefix(1);
    }
    // from_chars stops at the first character that is no digit and would read "12abc" as 12, so
    // the whole text is checked beforehand. all_of holds for an empty range, hence the separate
    // test for what a lone "+" leaves behind.
    if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) {
        return 0;
    }
    std::uint32_t count = 0;
    const std::from_chars_result read =
        std::from_chars(text.data(), text.data() + text.size(), count);
    // A number past the 32-bit range, from 4294967296 on, makes from_chars report an error and
    // counts as 0, not as the largest value.
    return read.ec == std::errc{} ? count : 0;
}

std::string first_match_hint(std::string_view key) {
    return fmt::format("Pull your team's lever to start early\nPress {} to change talents", key);
}

std::int64_t seconds_until(std::uint64_t end_tick, double server_ticks) {
    // Rounding up keeps a second on show until it has fully passed: half a second before the end
    // tick gives 1, and the end tick itself gives 0. Past the end, 0 lasts for just under a
    // second, because a fraction such as -0.5 rounds up to zero; then come negative numbers.
    const double seconds =
        std::ceil((static_cast<double>(end_tick) - server_ticks) / content::ticks_per_second);
    // NaN compares false with everything, so it would pass both range checks below and reach the
    // cast, which is undefined for it.
    if (std::isnan(seconds)) {
        return 0;
    }
    // NOTE: 2^63 is the first double past the i64 range.
    constexpr double beyond = 9223372036854775808.0;
    if (seconds >= beyond) {
        return std::numeric_limits<std::int64_t>::max();
    }
    // The lower check is strict where the upper one is inclusive: -2^63 itself fits the integer
    // type, +2^63 does not.
    if (seconds < -beyond) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(seconds);
}

std::optional<CountdownTick> countdown_tick(std::int64_t seconds) {
    // Seconds between the listed ones, such as 4 or 7, and negative ones have no tick. The caller
    // asks once for each change of the second, so a case here sounds at most once per pass.
    switch (seconds) {
        case 10:
        case 5: return CountdownTick{0.9f, 0.75f};
        case 3:
        case 2:
        case 1: return CountdownTick{1.5f, 1.0f};
        case 0: return CountdownTick{2.0f, 0.6f};
        default: return std::nullopt;
    }
}

std::string attack_text(const session::GameSession& session) {
    const protocol::Snapshot* newest = session::newest_snapshot(session);
    if (newest == nullptr) {
        return {};
    }
    const std::optional<protocol::OwnState>& own = newest->own;
    // The newest snapshot must carry the player's own state and a target in it; otherwise the
    // empty text clears the indicator. A missing roster does not suppress the line: it goes to
    // unit_name as null.
    if (!own || !own->attacking) {
        return {};
    }
    const protocol::server::UnitRoster* roster =
        session.match.roster ? &*session.match.roster : nullptr;
    return fmt::format("Attacking {}", unit_name(roster, *own->attacking));
}

bool has_cast_expired(const CastFeedback::Casting& casting, net::Clock::time_point now) {
    if (now <= casting.started) {
        return false;
    }
    const std::chrono::duration<double> elapsed = now - casting.started;
    // The cast is held for one second beyond its cast time, so a 2.5 s cast expires only once more
    // than 3.5 s have passed.
    return elapsed.count() > casting.cast_time + 1.0;
}

// --- Systems ---

void update_restart_button(NonSendMut<online::NetState> net, ResMut<RestartRequest> request,
                           Query<transform::Visibility&, With<RestartButton>> buttons) {
    const std::optional<session::GameSession>& session = net->session;
    const bool is_practice = session && session->match.world && session->match.world->practice;
    const Mode mode = is_practice ? Mode::Inherited : Mode::Hidden;
    for (auto visibility : buttons) {
        visibility.set_if_neq(transform::Visibility{mode});
    }
    if (!request.get().is_requested) {
        return;
    }
    // The request is taken down before the practice check, so a click outside a practice match is
    // dropped and cannot restart a later one.
    request->is_requested = false;
    if (is_practice) {
        session::request_restart(*net->session);
    }
}

void update_first_match_hint(NonSend<online::NetState> net, Res<Settings> settings,
                             Local<HintMemory> memory,
                             Query<ui::Text&, With<FirstMatchHint>> hints) {
    // The hint starts empty and is written at the end on every path, so a frame that fails one of
    // the conditions also removes the text shown before.
    std::string hint;
    // NOTE: only a hero of the player's own live match has a lever to pull and talents to
    // change: a replay or a seat in the stands shows nothing and counts nothing.
    const session::GameSession* session = online::live_session(net.get());
    // is_preparing_match also establishes that the match has a world, which the read of its number
    // below relies on.
    if (session != nullptr && session::local_unit_id(*session) && is_preparing_match(*session)) {
        // The file is read only on the first frame that qualifies; from then on the count lives in
        // the system's local memory. A missing file counts as 0.
        if (!memory->is_loaded) {
            const std::optional<std::string> kept =
                vornhall::base::read_config_file(matches_played_file);
            *memory = HintMemory{true, kept ? parse_matches_played(*kept) : 0, std::nullopt};
        }
        const std::uint64_t match = session->match.world->world;
        // The system sees the same match in many frames, and the remembered number makes it count
        // once. Freshly loaded memory has no last match, so the first one seen always counts.
        if (memory->last_match != match) {
            memory->last_match = match;
            // The count stays at its maximum, since wrapping around to 0 would bring the hint
            // back.
            memory->count = memory->count == std::numeric_limits<std::uint32_t>::max()
                                ? memory->count
                                : memory->count + 1;
            // NOTE: a count that cannot be kept stays raised for this run; the hint only
            // shows a little longer next time.
            (void)vornhall::base::write_config_file(matches_played_file,
                                                    fmt::format("{}", memory->count));
        }
        // The count already includes the present match. Starting from no file, the first match
        // compares 1, so the hint shows in hint_matches minus one matches.
        if (memory->count < hint_matches) {
            hint = first_match_hint(describe_binding(settings->keys.sheet));
        }
    }
    show_text(hints, hint);
}

void update_attack_indicator(NonSend<online::NetState> net,
                             Query<ui::Text&, With<AttackIndicator>> indicators) {
    const std::string text = net->session ? attack_text(*net->session) : std::string();
    show_text(indicators, text);
}

void update_cast_bar(NonSend<online::NetState> net, ResMut<CastFeedback> feedback,
                     Query<CastOf&, With<CastBar>> bars) {
    const std::optional<session::GameSession>& session = net->session;
    if (!session) {
        return;
    }
    const std::optional<CastFeedback::Casting>& casting = feedback.get().casting;
    // This ends a cast that nothing else has cleared, judged by its own start and cast time.
    if (casting && has_cast_expired(*casting, clock_now(*net))) {
        feedback->casting.reset();
    }
    // Without a world there is no unit to ask for, and the bars are given none.
    const std::optional<std::uint16_t> unit =
        session->match.world ? session::local_unit_id(*session) : std::nullopt;
    for (auto of : bars) {
        of.set_if_neq(CastOf{unit, true});
    }
}

void play_feedback_sound(ResMut<CastFeedback> feedback, OptRes<Sounds> sounds,
                         MessageWriter<wc3::SoundCue> cues) {
    if (!feedback.get().fresh) {
        return;
    }
    // The mark is cleared before the sounds are looked up, so a refusal that arrives without them
    // is dropped and not played late.
    feedback->fresh = false;
    if (!sounds) {
        return;
    }
    if (std::optional<wc3::SoundCue> cue = error_cue(*sounds)) {
        cues.write(std::move(*cue));
    }
}

void play_countdown_sound(NonSend<online::NetState> net, OptRes<Sounds> sounds,
                          Local<std::optional<std::int64_t>> last,
                          MessageWriter<wc3::SoundCue> cues) {
    const std::optional<session::GameSession>& session = net->session;
    const std::optional<double> ticks =
        session && is_preparing(*session) ? server_ticks(*net, *session) : std::nullopt;
    // Outside the preparation, or while the server's time is unknown, the last second is
    // forgotten, so the next countdown starts afresh.
    if (!ticks) {
        last->reset();
        return;
    }
    // Ticks exist only if is_preparing found a newest phase, so the pointer is not null here.
    const protocol::MatchPhase& phase = *newest_phase(*session);
    const std::int64_t seconds = seconds_until(phase_end_tick(phase), *ticks);
    if (*last == seconds) {
        return;
    }
    // The first second seen is recorded silently. Joining at 5 plays nothing, 4 has no tick, and 3
    // is the first to sound. The new second is stored before the early return below, so missing
    // sounds do not hold the countdown back.
    const bool was_counting = last->has_value();
    *last = seconds;
    const std::optional<CountdownTick> tick = countdown_tick(seconds);
    if (!was_counting || !tick || !sounds) {
        return;
    }
    if (std::optional<wc3::SoundCue> cue = click_cue(*sounds)) {
        cue->volume = tick->volume;
        cue->pitch = tick->speed;
        cues.write(std::move(*cue));
    }
}

namespace {

bool is_preparing_match(const session::GameSession& session) {
    return session.match.world && !session.match.world->town && is_preparing(session);
}

bool is_preparing(const session::GameSession& session) {
    const protocol::MatchPhase* phase = newest_phase(session);
    // Index 0 is the preparation, and a session without any phase yet is not preparing.
    return phase != nullptr && phase_index(*phase) == 0;
}

template <class Marker>
void show_text(Query<ui::Text&, With<Marker>>& texts, const std::string& text) {
    for (auto shown : texts) {
        if (shown.get().value != text) {
            shown->value = text;
        }
    }
}

}  // namespace
}  // namespace vornhall::play::hud::detail
