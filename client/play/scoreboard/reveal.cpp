/*
 * Plays the timed reveal of a match result: a banner over a dimmed screen, then the scoreboard
 * window with growing bars and a counting rating. `drive_reveal` turns `FinalScore` into the
 * shared `Reveal` timeline, and the other systems derive what they show from its `elapsed` and
 * `outcome`, so they need its update first to show the current frame. The bars and the count are
 * pure functions of `elapsed`, whereas the dim eases from its own last colour. A result with a
 * kept roster skips the animation by starting at `instant_elapsed`.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "client/base/states.hpp"
#include "client/play/scoreboard/scoreboard.hpp"
#include "client/play/scoreboard/scoreboard_internal.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/ui.hpp"
#include "client/play/shared/floating_labels.hpp"

namespace vornhall::play::scoreboard {

using namespace ecs;
using Mode = transform::Visibility::Mode;

namespace {

/// When the banner gives way to the window, seconds into the reveal.
constexpr float banner_seconds = 1.5f;
/// When the first bar starts, its growth time and the delay of each further row.
constexpr float bars_start = 1.75f;
constexpr float bar_seconds = 0.5f;
// Rows overlap, as the delay is shorter than the growth: row 0 grows from 1.75 to 2.25 s, row 1
// from 1.84 to 2.34 s.
constexpr float row_delay = 0.09f;
/// The rating count's length.
constexpr float count_seconds = 0.9f;
/// The dim's alpha under the banner and under the window, and its easing time constant.
constexpr float dim_under_banner = 0.5f;
constexpr float dim_under_window = 0.25f;
constexpr float dim_time_constant = 0.12f;
// An exponential ease approaches its target without landing on it. Within this distance the alpha
// jumps to the target, which lets a fading dim reach exactly 0 and be hidden.
constexpr float dim_snap = 0.005f;
constexpr float toast_seconds = 5.0f;

namespace look {
constexpr ui::Color victory = ui::srgba(1.0f, 0.82f, 0.0f);
constexpr ui::Color defeat = ui::srgba(0.9f, 0.2f, 0.15f);
constexpr ui::Color draw = ui::srgba(0.75f, 0.72f, 0.62f);
constexpr ui::Color first_team = ui::srgba(0.3f, 0.6f, 1.0f);
constexpr ui::Color second_team = ui::srgba(0.95f, 0.25f, 0.2f);
constexpr float rule_alpha = 0.7f;
}  // namespace look

Reveal started_normally(float now, const MatchOutcome& outcome, const session::GameSession* session,
                        bool is_replay, std::uint8_t last_winner);
Reveal started_at_once(float now, const MatchOutcome& outcome, const ScoreRoster& kept,
                       std::uint8_t last_winner);
// `Inherited` rather than a forced visible mode, so that a hidden parent still hides the entity.
Mode shown_if(bool is_shown) { return is_shown ? Mode::Inherited : Mode::Hidden; }

}  // namespace

// Spawns the dim and the banner hidden; `animate_banner` later shows, colours and words them. The
// global z-indices put the dim (9) beneath the banner (11), and both ignore picking so that they
// don't take clicks meant for what lies below.
void spawn_result_banner(Commands cmds) {
    ui::Node dim_node;
    dim_node.position_type = ui::PositionType::Absolute;
    dim_node.width = ui::percent(100);
    dim_node.height = ui::percent(100);
    cmds.spawn(dim_node, Dim{}, ui::BackgroundColor{ui::transparent}, ui::GlobalZIndex{9},
               transform::Visibility{Mode::Hidden}, ui::Pickable::ignore(), Name{"result dim"},
               DespawnOnExit<InWorld>{InWorld{}});

    // NOTE: a root is stretched over the whole surface; the banner hangs in a clear layer so
    // that it keeps its content's height.
    ui::Node layer_node;
    layer_node.position_type = ui::PositionType::Absolute;
    const Entity layer =
        cmds.spawn(layer_node, ui::Pickable::ignore(), DespawnOnExit<InWorld>{InWorld{}}).id();
    ui::Node banner_node;
    banner_node.position_type = ui::PositionType::Absolute;
    banner_node.top = ui::percent(26);
    banner_node.width = ui::percent(100);
    banner_node.flex_direction = ui::FlexDirection::Column;
    banner_node.align_items = ui::AlignItems::Center;
    const Entity banner =
        cmds.spawn(banner_node, Banner{}, ui::GlobalZIndex{11}, transform::Visibility{Mode::Hidden},
                   animated_from_hidden(Appear::scale(1.25f, 0.25f, 0.35f)), ui::Pickable::ignore(),
                   Name{"result banner"}, ShownInVideo{})
            .set_parent(layer)
            .id();
    // The text starts empty and its colour is a placeholder: `animate_banner` writes both once a
    // reveal has an outcome.
    cmds.spawn(ui::Text{}, BannerText{}, KeepsPlatesClear{}, ui::TextFont{{}, 72.0f, ui::FontWeight::Normal},
               ui::TextColor{look::victory},
               ui::TextShadow{ui::srgba(0.0f, 0.0f, 0.0f, 0.9f), {3.0f, 3.0f}},
               ui::Pickable::ignore())
        .set_parent(banner);
    ui::Node rule_node;
    rule_node.width = ui::px(460);
    rule_node.height = ui::px(2);
    rule_node.margin.top = ui::px(4);
    cmds.spawn(rule_node, BannerRule{},
               ui::BackgroundColor{ui::srgba(1.0f, 0.82f, 0.0f, look::rule_alpha)},
               ui::Pickable::ignore())
        .set_parent(banner);
}

// Handles three cases: an outcome that already runs advances the clock, a new one replaces the
// whole `Reveal`, and a vanished one ends the run. Frames in which nothing moves leave the
// resource unwritten, so it is not marked changed.
void drive_reveal(Res<RealTime> time, Res<FinalScore> final_score, NonSend<online::NetState> net,
                  OptRes<replay::Watching> watching, ResMut<Reveal> reveal,
                  MessageWriter<Toast> toasts) {
    const float now = static_cast<float>(time->elapsed_secs());
    const Reveal& current = reveal.get();
    const std::optional<MatchOutcome>& outcome = final_score->outcome;
    const std::optional<ScoreRoster>& kept = final_score->kept;
    if (outcome) {
        const bool is_same = current.run && current.run->key == result_key(*outcome);
        // The key holds the round as well as the match id, so each Solo Shuffle round gets its own
        // reveal. Comparing `kept` with `instant` also restarts the reveal when the same match
        // changes between a live result and a kept one.
        if (is_same && kept.has_value() == current.instant) {
            const float elapsed = now - current.run->started;
            // An instant reveal stays at `instant_elapsed`; overwriting it with the real time
            // would replay the animation from the banner.
            if (!current.instant && current.elapsed != elapsed) {
                reveal->elapsed = elapsed;
            }
            return;
        }
        if (kept) {
            *reveal = started_at_once(now, *outcome, *kept, current.winner_team);
        } else {
            const session::GameSession* live = net->session ? &*net->session : nullptr;
            *reveal = started_normally(now, *outcome, live, static_cast<bool>(watching),
                                       current.winner_team);
        }
        return;
    }
    if (!current.run) {
        return;
    }
    // If the result goes away before the chime was handled, the player may not have seen the count
    // finish, so a toast gives the change instead: 1500 to 1488 reads "Rating 1488 (-12)" and is
    // `Bad`. An unchanged rating counts as `Good`.
    if (current.rating && !current.chime_done) {
        const RatingPair rating = *current.rating;
        const int change = int{rating.after} - int{rating.before};
        toasts.write(Toast{fmt::format("Rating {} ({:+})", rating.after, change), toast_seconds,
                           change >= 0 ? ToastKind::Good : ToastKind::Bad});
    }
    // `current` refers to the resource itself, so the team to keep is copied out before the
    // assignment overwrites it. All else returns to its default, with no run.
    Reveal ended;
    ended.winner_team = current.winner_team;
    *reveal = ended;
}

// The `Without` filters keep queries that write the same component on separate entities, so their
// mutable accesses cannot overlap. Keep them in step when a query is added.
void animate_banner(
    Res<RealTime> time, Res<Reveal> reveal,
    Query<transform::Visibility&, With<Banner>, Without<ScoreboardPanel>, Without<Dim>> banners,
    Query<transform::Visibility&, With<ScoreboardPanel>, Without<Dim>, Without<Banner>> panels,
    Query<ui::BackgroundColor&, transform::Visibility&, With<Dim>, Without<BannerRule>,
          Without<Banner>, Without<ScoreboardPanel>>
        dims,
    Query<ui::Text&, ui::TextColor&, With<BannerText>> texts,
    Query<ui::BackgroundColor&, With<BannerRule>, Without<Dim>> rules, Local<BannerMemory> memory) {
    const bool is_running = reveal->run.has_value();
    const float elapsed = reveal->elapsed;
    for (Mut<transform::Visibility> banner : banners) {
        // The two tests split the timeline without gap or overlap: at exactly 1.5 s the banner
        // hides and the panel shows. An instant reveal, at 3600 s, goes straight to the panel.
        banner.set_if_neq(transform::Visibility{shown_if(is_running && elapsed < banner_seconds)});
    }
    for (Mut<transform::Visibility> panel : panels) {
        panel.set_if_neq(transform::Visibility{shown_if(is_running && elapsed >= banner_seconds)});
    }
    // The target stays 0 for an instant reveal and once no reveal runs, so in the latter case the
    // dim fades out gradually instead of vanishing.
    float target = 0.0f;
    if (is_running && !reveal->instant) {
        target = elapsed < banner_seconds ? dim_under_banner : dim_under_window;
    }
    const float dt = time->delta_secs();
    for (auto [background, visibility] : dims) {
        const float alpha = ease_dim(background.get().color.a, target, dt);
        // NOTE: written every frame, as the dim's colour is its easing state.
        *background = ui::BackgroundColor{ui::srgba(0.0f, 0.0f, 0.0f, alpha)};
        visibility.set_if_neq(transform::Visibility{shown_if(alpha > 0.0f)});
    }

    const std::uint8_t outcome = reveal->outcome;
    // Forgetting the last outcome here makes the next reveal write its words again, even if it has
    // the same result.
    if (outcome == reveal_outcome::none) {
        *memory = BannerMemory{reveal_outcome::none, reveal->winner_team};
        return;
    }
    // The winning team changes the look for `team_won` alone; two victories by different teams
    // share words and colour.
    const bool is_same = outcome == memory->outcome && (outcome != reveal_outcome::team_won ||
                                                        reveal->winner_team == memory->team);
    if (is_same) {
        return;
    }
    const auto [words, color] = banner_look(outcome, reveal->winner_team);
    for (auto [text, text_color] : texts) {
        text->value = words;
        text_color->color = ui::Color(color.r, color.g, color.b, 1.0f);
    }
    for (Mut<ui::BackgroundColor> rule : rules) {
        *rule = ui::BackgroundColor{ui::Color(color.r, color.g, color.b, look::rule_alpha)};
    }
    *memory = BannerMemory{outcome, reveal->winner_team};
}

// Each bar's width is its final share scaled by its row's growth, so a bar with share 0.8 whose
// growth is at 0.875 is 70 percent wide. The comparison avoids marking finished bars changed in
// every frame.
void grow_meter_bars(Res<Reveal> reveal, Query<const BarFill&, ui::Node&> bars) {
    for (auto [fill, node] : bars) {
        const ui::Val width =
            ui::percent(fill.share * 100.0f * bar_growth(reveal->elapsed, fill.row));
        if (node.get().width != width) {
            node->width = width;
        }
    }
}

void count_rating(Res<FinalScore> final_score, Res<Reveal> reveal,
                  Query<const RatingCount&, ui::Text&> ratings) {
    // The hero count below comes from the outcome, so without one there is nothing to time the
    // count by.
    if (!final_score->outcome) {
        return;
    }
    const float progress = count_progress(reveal->elapsed, final_score->outcome->heroes.size());
    for (auto [count, text] : ratings) {
        std::string shown = format_rating(count.before, count.after, progress);
        if (text.get().value != shown) {
            text->value = std::move(shown);
        }
    }
}

float ease_out(float x) noexcept {
    const float rest = 1.0f - x;
    return 1.0f - rest * rest * rest;
}

float bar_growth(float elapsed, std::size_t row) noexcept {
    const float start = static_cast<float>(row) * row_delay + bars_start;
    return ease_out(std::clamp((elapsed - start) * (1.0f / bar_seconds), 0.0f, 1.0f));
}

float count_progress(float elapsed, std::size_t heroes) noexcept {
    const float last = heroes > 0 ? static_cast<float>(heroes - 1) : 0.0f;
    const float start = last * row_delay + bars_start + bar_seconds;
    return ease_out(std::clamp((elapsed - start) / count_seconds, 0.0f, 1.0f));
}

std::pair<std::string, ui::Color> banner_look(std::uint8_t outcome, std::uint8_t winner_team) {
    switch (outcome) {
        case reveal_outcome::victory:
            return {"VICTORY", look::victory};
        case reveal_outcome::defeat:
            return {"DEFEAT", look::defeat};
        case reveal_outcome::draw:
            return {"DRAW", look::draw};
        // Teams are counted from 0 but named from 1, so index 0 reads "TEAM 1 WINS". Any other
        // index takes the second team's colour.
        case reveal_outcome::team_won:
            return {fmt::format("TEAM {} WINS", int{winner_team} + 1),
                    winner_team == 0 ? look::first_team : look::second_team};
        default:
            return {std::string(), look::victory};
    }
}

float ease_dim(float alpha, float target, float dt) noexcept {
    if (std::abs(target - alpha) < dim_snap) {
        return target;
    }
    // Deriving the step from `dt` makes the fade independent of the frame rate: after 0.12 s about
    // 63 percent of the distance is covered, from 0 towards 0.5 about 0.32, whether in one step or
    // several.
    const float follow = 1.0f - std::exp(-dt / dim_time_constant);
    return alpha + (target - alpha) * follow;
}

std::string format_rating(std::uint16_t before, std::uint16_t after, float progress) {
    // Written as a negation so that a NaN progress also shows the plain old rating.
    if (!(progress > 0.0f)) {
        return fmt::format("{}", before);
    }
    const double change = static_cast<double>(int{after} - int{before});
    // Rounding the change rather than the rating keeps both printed numbers consistent: 1500 to
    // 1513 at 0.5 is 6.5, rounded to 7, and reads "1507 (+7)".
    const double scaled = std::round(static_cast<double>(std::min(progress, 1.0f)) * change);
    constexpr double low = std::numeric_limits<std::int32_t>::min();
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    // The clamp comes before the cast because converting a double outside the integer's range is
    // undefined behaviour.
    const std::int32_t d = static_cast<std::int32_t>(std::clamp(scaled, low, high));
    return fmt::format("{} ({:+})", std::int64_t{before} + d, d);
}

namespace {

// Begins an animated reveal at `elapsed` 0. It first assumes a mere watcher, then refines the
// result to victory or defeat if the session's own unit is found in the roster, and adds that
// unit's rating change if there is one.
Reveal started_normally(float now, const MatchOutcome& outcome, const session::GameSession* session,
                        bool is_replay, std::uint8_t last_winner) {
    Reveal reveal;
    reveal.run = RevealRun{now, result_key(outcome)};
    // A draw has no winner, so the previous team is carried on.
    reveal.winner_team = outcome.winner.value_or(last_winner);
    const std::uint8_t watched = outcome.winner ? reveal_outcome::team_won : reveal_outcome::draw;
    reveal.outcome = watched;
    // NOTE: a replay's playback session holds the recorded player's hero, so its banner names
    // the result as that player saw it and as the scoreboard's title does.
    const std::optional<std::uint16_t> own =
        session != nullptr ? session::local_unit_id(*session) : std::nullopt;
    // Without an own unit there is no side to take and no rating to look up, so the watcher's
    // result stands.
    if (!own) {
        return reveal;
    }
    if (session->match.roster) {
        const std::vector<protocol::RosterEntry>& units = session->match.roster->units;
        const auto entry =
            std::find_if(units.begin(), units.end(),
                         [&](const protocol::RosterEntry& e) { return e.unit == *own; });
        // If the roster lacks the unit, the watcher's result stays, but the rating is still looked
        // up below by unit id.
        if (entry != units.end()) {
            if (!outcome.winner) {
                reveal.outcome = reveal_outcome::draw;
            } else {
                reveal.outcome = *outcome.winner == entry->team ? reveal_outcome::victory
                                                                : reveal_outcome::defeat;
            }
        }
    }
    // NOTE: a replay's rating change is long counted: it neither counts up nor tells again.
    const auto rating = is_replay
                            ? outcome.ratings.end()
                            : std::find_if(outcome.ratings.begin(), outcome.ratings.end(),
                                           [&](const RatingChange& r) { return r.unit == *own; });
    if (rating != outcome.ratings.end()) {
        reveal.rating = RatingPair{rating->before, rating->after};
    }
    return reveal;
}

// Begins a reveal that is already finished: at 3600 s the growth and count functions clamp to 1.
// The side comes from `kept.own_team` instead of a live session; without one the banner outcome is
// the watcher's.
Reveal started_at_once(float now, const MatchOutcome& outcome, const ScoreRoster& kept,
                       std::uint8_t last_winner) {
    Reveal reveal;
    reveal.run = RevealRun{now, result_key(outcome)};
    reveal.elapsed = instant_elapsed;
    reveal.winner_team = outcome.winner.value_or(last_winner);
    if (!outcome.winner) {
        reveal.outcome = reveal_outcome::draw;
    } else if (!kept.own_team) {
        reveal.outcome = reveal_outcome::team_won;
    } else {
        reveal.outcome =
            *outcome.winner == *kept.own_team ? reveal_outcome::victory : reveal_outcome::defeat;
    }
    // Both cues are marked as handled from the start. `drive_reveal` also checks `chime_done`
    // before its closing toast, and `rating` stays empty here, so closing a kept match announces
    // no rating change.
    reveal.outcome_sound_done = true;
    reveal.chime_done = true;
    reveal.instant = true;
    return reveal;
}

}  // namespace

}  // namespace vornhall::play::scoreboard
