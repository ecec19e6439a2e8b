// The callouts' rules that need no world: the kinds' looks, the wheel's segments and hover,
// the choices offered, the ping point, target and limiter, what a choice sends, and how a
// heard callout reads and fades.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "engine/core/clock.hpp"

#include "client/play/callouts/callouts.hpp"
#include "client/play/frames/frame_bars.hpp"
#include "client/play/shared/frame_subject.hpp"
#include "client/play/shared/frame_view.hpp"
#include "client/play/shared/snapshot_reading.hpp"
#include "client/settings/settings.hpp"
#include "content/pack/lookups.hpp"
#include "protocol/snapshot.hpp"
#include "protocol/texts.hpp"
#include "session/session.hpp"

namespace vornhall::play {

namespace {

/// Pointers nearer the centre than this hover nothing.
constexpr float dead_zone = 50.0f;
/// How far across and up or down an opponent may stand from a ping to be its target.
constexpr float target_reach = 5.0f;
// Both limits are in world units and inclusive; nearest_opponent converts the snapshot's
// hundredths before comparing.
constexpr float target_rise = 2.5f;
constexpr std::size_t most_opponents = 5;

// `n` counts from 0. Asking the frame resolver keeps the numbering of the callouts in step with
// that of the Zizor frames.
std::optional<std::uint16_t> opponent(const session::GameSession* session, std::size_t n) {
    return resolve_frame_unit(FrameSubject{FrameKind::Zizor, n}, session, std::nullopt,
                              std::nullopt);
}

}  // namespace

// --- Kinds ---

namespace {

/// How a kind looks on the wheel and in what it shows.
struct KindLook {
    std::string_view name;
    std::string_view ring_label;
    std::string_view hub_text;
    ui::Color colour;
};

/// The kinds' looks, by kind value.
constexpr std::array<KindLook, 5> kind_looks{{
    {"danger", "Danger", "Danger here", ui::srgba(1.0f, 0.6f, 0.15f, 1.0f)},
    {"attack", "Attack", "Attack here", ui::srgba(1.0f, 0.25f, 0.2f, 1.0f)},
    {"assist", "Assist me", "Assist me", ui::srgba(0.45f, 0.95f, 0.45f, 1.0f)},
    {"out_of_mana", "Out of mana", "Out of mana", ui::srgba(0.35f, 0.65f, 1.0f, 1.0f)},
    {"controlled", "I'm CC'd", "I'm CC'd", ui::srgba(1.0f, 0.45f, 0.8f, 1.0f)},
}};

/// A kind's look; none for a value no kind has.
const KindLook* look_of(CalloutKind kind) noexcept {
    // The enum's values double as indexes into kind_looks, so the table must keep their order. A
    // value beyond the table gives null, which callers turn into empty text or white.
    const auto index = static_cast<std::size_t>(kind);
    return index < kind_looks.size() ? &kind_looks[index] : nullptr;
}

}  // namespace

std::string_view kind_name(CalloutKind kind) noexcept {
    const KindLook* look = look_of(kind);
    return look != nullptr ? look->name : std::string_view();
}

std::string_view ring_label(CalloutKind kind) noexcept {
    const KindLook* look = look_of(kind);
    return look != nullptr ? look->ring_label : std::string_view();
}

ui::Color kind_color(CalloutKind kind) noexcept {
    const KindLook* look = look_of(kind);
    return look != nullptr ? look->colour : ui::srgba(1.0f, 1.0f, 1.0f, 1.0f);
}

std::string hub_text(CalloutKind kind, const std::optional<PingTarget>& target) {
    // Only an attack names its target; the other kinds ignore `target` and use their fixed text.
    if (kind == CalloutKind::Attack && target) {
        return fmt::format("Attack {}", target->name);
    }
    const KindLook* look = look_of(kind);
    return look != nullptr ? std::string(look->hub_text) : std::string();
}

// --- Segments and choices ---

std::vector<Segment> wheel_segments(std::size_t count) {
    if (count == 0) {
        return {};
    }
    // A lone choice covers the full circle, from half a turn before the top to half a turn after
    // it.
    if (count == 1) {
        return {Segment{-0.5f, 0.5f}};
    }
    // Anchors are segment centres in turns, clockwise from the top. The first three are fixed at
    // 0, 0.25 and 0.5, so the standing choices stay centred in the same places when others join.
    std::vector<float> anchors;
    for (std::size_t i = 0; i < std::min<std::size_t>(count, 3); ++i) {
        anchors.push_back(0.25f * static_cast<float>(i));
    }
    if (count > 3) {
        const std::size_t rest = count - 3;
        // Further choices share the half turn left between 0.5 and 1. Four choices put the last at
        // 0.75; five give steps of 0.5 / 3 and anchors near 0.667 and 0.833.
        const float each = 0.5f / static_cast<float>(rest + 1);
        for (std::size_t k = 1; k <= rest; ++k) {
            anchors.push_back(0.5f + static_cast<float>(k) * each);
        }
    }
    std::vector<Segment> segments;
    for (std::size_t i = 0; i < count; ++i) {
        const double here = anchors[i];
        // Each border lies midway between neighbouring anchors, and the ends wrap by a whole turn.
        // With four choices the first segment runs from (0.75 - 1 + 0) / 2 = -0.125 to 0.125 and
        // the last from 0.625 to 0.875, so the circle has no gap.
        const double before = i == 0 ? static_cast<double>(anchors.back()) - 1.0 : anchors[i - 1];
        const double after = i + 1 == count ? static_cast<double>(anchors.front()) + 1.0
                                            : static_cast<double>(anchors[i + 1]);
        segments.push_back(Segment{static_cast<float>((before + here) / 2.0),
                                   static_cast<float>((here + after) / 2.0)});
    }
    return segments;
}

std::optional<std::size_t> hovered_segment(std::optional<glm::vec2> offset, std::size_t count) {
    if (!offset || std::hypot(offset->x, offset->y) < dead_zone) {
        return std::nullopt;
    }
    // Swapping the arguments and negating y makes zero point up and the angle grow clockwise: an
    // offset of (0, -60) gives 0 and (60, 0) gives 0.25. To the left, (-60, 0) gives -0.25, which
    // the lines below turn into 0.75.
    float a = std::atan2(offset->x, -offset->y) / (2.0f * std::numbers::pi_v<float>);
    a = std::fmod(a, 1.0f);
    if (a < 0.0f) {
        a += 1.0f;
    }
    const std::vector<Segment> segments = wheel_segments(count);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        // Segments may start below 0, so the angle is also tried one turn lower and higher. With
        // four choices, 0.95 fits none as it stands, but -0.05 falls into the first segment.
        for (const float turn : {a - 1.0f, a, a + 1.0f}) {
            if (turn >= segments[i].start && turn < segments[i].end) {
                return i;
            }
        }
    }
    return std::nullopt;
}

std::vector<CalloutKind> offer_choices(const WheelChoices& wheel, bool uses_mana) {
    // A choice's position here is also its segment number, as chosen_callout looks the hovered
    // index up in this list. Optional kinds therefore go last; without OutOfMana, Controlled takes
    // the fourth place.
    std::vector<CalloutKind> choices{CalloutKind::Danger, CalloutKind::Attack, CalloutKind::Assist};
    if (wheel.out_of_mana && uses_mana) {
        choices.push_back(CalloutKind::OutOfMana);
    }
    if (wheel.controlled) {
        choices.push_back(CalloutKind::Controlled);
    }
    return choices;
}

// Until the local unit, its roster entry and its class are all known the answer is false, so the
// mana choice is held back.
bool local_hero_uses_mana(const session::GameSession& session, const content::Pack& pack) {
    const std::optional<std::uint16_t> local = session::local_unit_id(session);
    if (!local) {
        return false;
    }
    const protocol::RosterEntry* entry = detail::roster_entry(session, *local);
    if (entry == nullptr || !entry->class_id) {
        return false;
    }
    const content::ClassEntry* hero_class = content::find_class(pack, *entry->class_id);
    return hero_class != nullptr && hero_class->resource.kind == content::ResourceKind::Mana;
}

std::vector<std::uint16_t> zizor_opponents(const session::GameSession* session) {
    std::vector<std::uint16_t> opponents;
    for (std::size_t n = 0; n < most_opponents; ++n) {
        const std::optional<std::uint16_t> unit = opponent(session, n);
        // Stopping at the first empty slot keeps the list free of holes, so index + 1 is the Zizor
        // number that callout_text prints.
        if (!unit) {
            break;
        }
        opponents.push_back(*unit);
    }
    return opponents;
}

// --- Sending ---

PingPoint quantise_point(glm::vec3 world) noexcept {
    // The ground plane is the world's x and negated z, while the height is the world's y. World
    // (1.5, 2, -3) becomes x 150, y 300 and height 200. The height goes through the same quantiser
    // with a dummy second value.
    const auto [x, y] = protocol::quantize_hundredths(world.x, -world.z);
    return PingPoint{x, y, protocol::quantize_hundredths(world.y, 0.0f).first};
}

std::optional<PingTarget> nearest_opponent(const session::GameSession& session, PingPoint point) {
    const protocol::Snapshot* latest = session::newest_snapshot(session);
    if (latest == nullptr || !session.match.roster) {
        return std::nullopt;
    }
    const float px = static_cast<float>(point.x) / 100.0f;
    const float py = static_cast<float>(point.y) / 100.0f;
    const float ph = static_cast<float>(point.height) / 100.0f;
    const protocol::UnitState* best = nullptr;
    float best_distance = 0.0f;
    for (const std::uint16_t id : zizor_opponents(&session)) {
        const protocol::UnitState* unit = protocol::find_snapshot_unit(*latest, id);
        // Opponents absent from the newest snapshot or without health cannot be targets.
        if (unit == nullptr || unit->health == 0) {
            continue;
        }
        const float dx = static_cast<float>(unit->position.x) / 100.0f - px;
        const float dy = static_cast<float>(unit->position.y) / 100.0f - py;
        const float distance = std::hypot(dx, dy);
        // The reach is measured on the ground and the height separately: an opponent 3 across and
        // 4 along is exactly 5 away and still counts. Written as a negation, the test would also
        // reject a distance that is not a number.
        if (!(distance <= target_reach) ||
            std::abs(static_cast<float>(unit->height) / 100.0f - ph) > target_rise) {
            continue;
        }
        // With equal distances the earlier opponent stays, that is the one with the lower Zizor
        // number.
        if (best == nullptr || distance < best_distance) {
            best = unit;
            best_distance = distance;
        }
    }
    if (best == nullptr) {
        return std::nullopt;
    }
    const protocol::RosterEntry* entry = detail::roster_entry(session, best->id);
    // The position is copied in hundredths, so chosen_callout can send it without converting
    // again.
    return PingTarget{best->id, best->position.x, best->position.y, best->height,
                      entry != nullptr ? entry->name : std::string()};
}

std::optional<protocol::Callout> chosen_callout(const CalloutWheel& wheel) {
    // Nothing hovered, or an index beyond the choices offered, means that there is nothing to
    // send.
    if (!wheel.hovered || *wheel.hovered >= wheel.choices.size()) {
        return std::nullopt;
    }
    const std::optional<PingPoint>& at = wheel.point;
    // The number in each message type matches the index that heard_kind and callout_text switch
    // on, so the sending and reading sides must change together.
    switch (wheel.choices[*wheel.hovered]) {
        case CalloutKind::Danger:
            if (at) {
                return protocol::CalloutPoint<2>{at->x, at->y, at->height};
            }
            return std::nullopt;
        case CalloutKind::Attack:
            // A target takes precedence over the bare point, and the callout then carries the
            // target's own position instead of where the ping landed.
            if (const std::optional<PingTarget>& t = wheel.target) {
                return protocol::CalloutPointUnit<1>{t->x, t->y, t->height, t->unit};
            }
            if (at) {
                return protocol::CalloutPoint<0>{at->x, at->y, at->height};
            }
            return std::nullopt;
        case CalloutKind::Assist:
            if (at) {
                return protocol::CalloutPoint<4>{at->x, at->y, at->height};
            }
            return std::nullopt;
        case CalloutKind::OutOfMana:
            return protocol::Empty<5>{};
        case CalloutKind::Controlled:
            return protocol::Empty<6>{};
    }
    return std::nullopt;
}

std::optional<std::uint64_t> take_ping_token(std::optional<PingLimiter>& limiter,
                                             MonotonicClock::time_point now) {
    // The first ping creates the limiter with three tokens and a window of 5000 ms. An empty
    // result means that the ping may go; a number is the seconds still to wait.
    if (!limiter) {
        limiter = PingLimiter{now, std::nullopt, 5000, 3};
    }
    PingLimiter& l = *limiter;
    // Times are unsigned, so a `now` not later than the start counts as 0 instead of wrapping
    // round to a huge value.
    const std::uint64_t now_ms =
        now > l.started
            ? static_cast<std::uint64_t>(
                  std::chrono::duration_cast<std::chrono::milliseconds>(now - l.started).count())
            : 0;
    if (l.last_ms) {
        const std::uint64_t quiet = now_ms > *l.last_ms ? now_ms - *l.last_ms : 0;
        if (quiet >= l.window_ms) {
            // A full quiet window restores all three tokens, and this ping spends one of them at
            // once, hence 2.
            l.tokens = 2;
            l.last_ms = now_ms;
            return std::nullopt;
        }
    }
    if (l.tokens > 0) {
        --l.tokens;
        l.last_ms = now_ms;
        return std::nullopt;
    }
    // Refused pings leave last_ms alone, so repeated presses do not lengthen the wait. After pings
    // at 0, 1000 and 2000 ms, one at 3000 is refused with 2000 + 5000 - 3000 = 4000 ms left, and
    // one at 7000 passes.
    const std::uint64_t until = l.last_ms ? *l.last_ms + l.window_ms : 0;
    const std::uint64_t wait_ms = until > now_ms ? until - now_ms : 0;
    // Rounded up so that the text does not promise too early a time: 4001 ms reads as 5 seconds,
    // and the least is 1.
    return std::max<std::uint64_t>((wait_ms + 999) / 1000, 1);
}

std::string wait_text(std::uint64_t seconds) {
    return seconds == 1 ? std::string("Wait 1 second to ping again")
                        : fmt::format("Wait {} seconds to ping again", seconds);
}

// --- Showing ---

CalloutKind heard_kind(const protocol::Callout& call) noexcept {
    switch (call.index()) {
        case 2:
            return CalloutKind::Danger;
        case 4:
            return CalloutKind::Assist;
        case 5:
            return CalloutKind::OutOfMana;
        case 6:
            return CalloutKind::Controlled;
        default:
            // Indexes 0, 1 and 3 end up here, the attacks on a point or a unit.
            return CalloutKind::Attack;
    }
}

std::optional<PingPoint> heard_point(const protocol::Callout& call) noexcept {
    return std::visit(
        [](const auto& v) -> std::optional<PingPoint> {
            // Chosen at compile time for each alternative: those with a third field carry x, y and
            // height, while the others have no place to show.
            if constexpr (requires { v.third; }) {
                return PingPoint{v.first, v.second, v.third};
            } else {
                return std::nullopt;
            }
        },
        call);
}

std::optional<std::uint16_t> heard_unit(const protocol::Callout& call) noexcept {
    if (const auto* one = std::get_if<protocol::CalloutPointUnit<1>>(&call)) {
        return one->fourth;
    }
    // chosen_callout does not produce this form, but one that is heard names its unit in the same
    // way.
    if (const auto* three = std::get_if<protocol::CalloutPointUnit<3>>(&call)) {
        return three->fourth;
    }
    return std::nullopt;
}

std::string callout_text(const protocol::Callout& call, const session::GameSession& session,
                         const content::Pack& pack, std::uint16_t sender,
                         std::span<const std::uint16_t> opponents) {
    switch (call.index()) {
        case 0:
            return "Attack here!";
        case 2:
            return "Danger here!";
        case 4:
            return "Assist me!";
        case 6:
            return "I'm CC'd!";
        case 5: {
            const protocol::RosterEntry* entry = detail::roster_entry(session, sender);
            const protocol::Snapshot* latest = session::newest_snapshot(session);
            const protocol::UnitState* unit =
                latest != nullptr ? protocol::find_snapshot_unit(*latest, sender) : nullptr;
            // The percentage is added only when the sender's roster entry, unit, class and mana
            // pool are all known; otherwise the plain sentence is shown.
            if (entry == nullptr || unit == nullptr || !entry->class_id ||
                content::find_class(pack, *entry->class_id) == nullptr) {
                return "I'm out of mana";
            }
            const std::optional<ShownPool> pool =
                unit_resource_pool(pack, roster_class_word(entry), *unit);
            if (!pool || pool->kind != content::ResourceKind::Mana) {
                return "I'm out of mana";
            }
            return fmt::format("I'm out of mana ({}%)", mana_percent(pool->current, pool->max));
        }
        default:
            break;
    }
    const std::optional<std::uint16_t> unit = heard_unit(call);
    // The unit's place among the opponents gives its number: with opponents {12, 9}, unit 9 is
    // Zizor 2. A unit not in the list, or one without a roster entry, gets the general text.
    const auto at = unit ? std::ranges::find(opponents, *unit) : opponents.end();
    const protocol::RosterEntry* entry = unit ? detail::roster_entry(session, *unit) : nullptr;
    if (at == opponents.end() || entry == nullptr) {
        return "Attack!";
    }
    return fmt::format("Attack Zizor {}: {}", (at - opponents.begin()) + 1, entry->name);
}

int mana_percent(float current, float maximum) noexcept {
    // A maximum below 1 is raised to 1, which avoids dividing by zero. For example, 45 of 200 is
    // 22.5 and rounds to 23.
    const float percent = std::round(current * 100.0f / std::max(maximum, 1.0f));
    // Converting a non-finite float to int is undefined, so such a value becomes 0 before the
    // clamp and the cast.
    return static_cast<int>(std::clamp(std::isfinite(percent) ? percent : 0.0f, 0.0f, 100.0f));
}

float floor_ping_scale(float age) noexcept {
    // The mark starts at 1.8 * 0.7 = 1.26, shrinks evenly for 0.15 s and then stays at 0.7.
    return (1.8f - 0.8f * std::min(age / 0.15f, 1.0f)) * 0.7f;
}

float floor_ping_alpha(float age) noexcept {
    // Fully visible for half a second, then fading over 0.7 s: 0.5 at an age of 0.85 s and 0 from
    // 1.2 s on.
    return age < 0.5f ? 1.0f : std::clamp(1.0f - (age - 0.5f) / 0.7f, 0.0f, 1.0f);
}

// Stays at 1 up to 4 s, is 0.5 at 4.5 s and reaches 0 at 5 s. There is no lower bound, so later
// ages give negative values.
float banner_alpha(float age) noexcept { return std::min(5.0f - age, 1.0f); }

}  // namespace vornhall::play
