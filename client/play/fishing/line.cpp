// The local player's line: the fishing key and its requests, the server's fishing events
// that move the line through its states, and the client taking a stale line back.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <variant>

#include "engine/core/log.hpp"

#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/fishing/fishing.hpp"
#include "client/play/fishing/fishing_internal.hpp"
#include "client/play/shared/action_lookups.hpp"
#include "client/play/shared/clock.hpp"
#include "client/play/shared/shared.hpp"
#include "client/settings/settings.hpp"
#include "client/settings/settings_plugin.hpp"
#include "client/toolkit/menu_state.hpp"
#include "client/toolkit/ui.hpp"
#include "content/fishing/marker.hpp"
#include "content/zizor/geometry.hpp"
#include "protocol/server_messages.hpp"
#include "session/requests.hpp"
#include "session/snapshots.hpp"

namespace vornhall::play::fishing {

using namespace vornhall::ecs;
namespace cf = content::fishing;

namespace {

std::optional<content::Vec2> unit_toward(content::Vec2 vector);
std::optional<cf::BarTuning> received_tuning(const protocol::fishing::Bite& bite,
                                             detail::RefusedTunings& refused);
bool is_menu_idle(const toolkit::menu::MenuState* menu);

}  // namespace

// --- Requests ---

std::uint32_t millis_between(net::Clock::time_point from, net::Clock::time_point to) noexcept {
    // Without this check a negative difference would wrap to a huge number in the unsigned cast
    // below.
    if (from > to) {
        return 0;
    }
    // The cast to milliseconds truncates, so 1.9 ms counts as 1. The cap is reached after about
    // 49.7 days.
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
    constexpr auto most = std::numeric_limits<std::uint32_t>::max();
    return millis >= most ? most : static_cast<std::uint32_t>(millis);
}

// Only decides and changes nothing; `press_fish_key` applies the result to the line. The `Cast`
// returned here carries no chosen water, since the caller builds the one it sends with the water's
// index.
std::optional<protocol::FishingAction> next_fishing_action(const MyLine& line,
                                                           net::Clock::time_point now) {
    const line::Out* out = line.out();
    if (line.is_idle()) {
        return protocol::fishing::Cast{};
    }
    // Neither idle nor out means reeled: the key stays dead until the server's result arrives.
    if (out == nullptr) {
        return std::nullopt;
    }
    // The fields are tested in the order in which they get set: landed, bite, hook. A press on a
    // landed line without a bite is an early strike and gives `Hook` with 0. With a bite at 5.00
    // s, a press at 5.35 s gives `Hook` with 350, and the next press counts from the hook instead.
    if (!out->bite_at) {
        if (!out->landed) {
            return std::nullopt;
        }
        return protocol::fishing::Hook{0};
    }
    if (!out->hooked_at) {
        return protocol::fishing::Hook{millis_between(*out->bite_at, now)};
    }
    return protocol::fishing::Land{millis_between(*out->hooked_at, now)};
}

std::optional<content::Vec2> direction_to_water(content::Vec2 from,
                                                const content::ConvexShape& water) {
    return unit_toward(detail::water_middle(water) - from);
}

namespace detail {

// For a polygon this is the mean of the corners, not the centre of its area, so corners crowded on
// one side pull it that way. Corners (0, 0), (4, 0), (4, 2) and (0, 2) give (2, 1).
content::Vec2 water_middle(const content::ConvexShape& water) {
    if (const auto* circle = std::get_if<content::convex::Circle>(&water)) {
        return circle->center;
    }
    const std::vector<content::Vec2>& points = std::get<content::convex::Polygon>(water).points;
    // Avoids dividing zero by zero, which would give NaN coordinates.
    if (points.empty()) {
        return {};
    }
    content::Vec2 sum;
    for (const content::Vec2 point : points) {
        sum = sum + point;
    }
    const auto n = static_cast<float>(points.size());
    return content::Vec2{sum.x / n, sum.y / n};
}

// Looks through two nested variants, the event's payload and then the server message. The returned
// pointer points into `event` and must not outlive it.
const protocol::FishingEvent* fishing_event_of(const online::ServerEvent& event) {
    const auto* message = std::get_if<protocol::ServerMessage>(&event.event.payload);
    return message != nullptr ? std::get_if<protocol::FishingEvent>(message) : nullptr;
}

void press_fish_key(FishKeys keys, Res<ByTheWater> water, Res<MatchMap> map, Res<Content> content,
                    NonSendMut<online::NetState> net, FishLine angling) {
    // The water is required for each press, not just for casting: away from it the key can neither
    // strike nor land, and `cancel_stale_line` takes the line back.
    if (!water->water || !is_menu_idle(as_pointer(keys.menu)) ||
        !binding_is_active(keys.settings->keys, inputs_of(*keys.input, *keys.wheel),
                           BoundKind::Jump, 0)) {
        return;
    }
    const net::Clock::time_point now = clock_now(net.get());
    const std::optional<protocol::FishingAction> action =
        next_fishing_action(angling.line.get(), now);
    // Change detection is bypassed so that looking up the session does not mark the whole net
    // state as changed on each press.
    session::GameSession* live = online::live_session(net.bypass_change_detection());
    // Tested before anything is modified, so the line does not move to a new state without a
    // session to send the request to.
    if (!action || live == nullptr) {
        return;
    }
    if (std::holds_alternative<protocol::fishing::Cast>(*action)) {
        // The cast needs the hero's position, because both the facing and the later check for
        // moving away are measured from it. Without a unit state nothing is cast.
        const auto local = session::local_unit_state(*live, now);
        if (!local) {
            return;
        }
        const content::Vec2 at{local->first.position.x, local->first.position.y};
        line::Out cast;
        cast.cast_at = now;
        cast.cast_from = at;
        const std::size_t index = *water->water;
        // The map and the water index are both checked before use. If they do not fit, or the hero
        // stands exactly on the water's middle, the facing keeps its default, (0, 1), which is
        // north.
        if (map->index != MatchMap::none && content->pack &&
            map->index < content->pack->maps.size() &&
            index < content->pack->maps[map->index].fishing.size()) {
            const content::ConvexShape& shape = content->pack->maps[map->index].fishing[index];
            cast.facing = direction_to_water(at, shape).value_or(cast.facing);
        }
        // The line counts as out at once, before the server has answered. If no landing is
        // reported, `cancel_stale_line` ends this state after `landing_wait`.
        angling.line->state = cast;
        session::send_fishing_action(
            *live,
            protocol::fishing::Cast{static_cast<std::uint8_t>(std::min<std::size_t>(index, 255))});
        return;
    }
    if (const auto* hook = std::get_if<protocol::fishing::Hook>(&*action)) {
        // An early strike is told from a real one by `bite_at`, not by the milliseconds, since a
        // strike within the first millisecond of a bite also carries 0. The early one spooks the
        // fish and reels the line; the real one keeps the line out and starts the catch bar.
        // `out()` is not null here, because `Hook` and `Land` are chosen only for a line that is
        // out.
        if (!angling.line.get().out()->bite_at) {
            angling.spooked->is_spooked = true;
            angling.line->state = line::Reeled{};
        } else {
            angling.line->out()->hooked_at = now;
        }
        session::send_fishing_action(*live, *hook);
        return;
    }
    const auto& land = std::get<protocol::fishing::Land>(*action);
    // The flash must be recorded before the line becomes `Reeled`, because that assignment
    // destroys the `Out` holding the tuning. It uses the same milliseconds that are sent, so 1250
    // becomes 1.25 s in both places.
    cf::bar::record_flash(*angling.flash, angling.line.get().out()->tuning,
                          static_cast<float>(land.millis) / 1000.0f, now);
    angling.line->state = line::Reeled{};
    session::send_fishing_action(*live, land);
}

void follow_fishing_events(MessageReader<online::ServerEvent> events, NonSend<online::NetState> net,
                           ResMut<MyLine> line, ResMut<RefusedTunings> refused) {
    const session::GameSession* live = online::live_session(*net);
    // Without a session or local unit the id stays empty, and the loop then skips the events it
    // reads.
    const std::optional<std::uint16_t> local = live ? session::local_unit_id(*live) : std::nullopt;
    for (const online::ServerEvent& event : events.read()) {
        const protocol::FishingEvent* fishing = fishing_event_of(event);
        if (!local || fishing == nullptr || fishing->unit != *local) {
            continue;
        }
        namespace step = protocol::fishing;
        if (const auto* landed = std::get_if<step::Landed>(&fishing->step)) {
            // A landing that arrives after the line was reeled or taken back finds no `Out` and is
            // ignored.
            if (line::Out* out = line->out()) {
                out->landed = true;
                // The server sends the bobber's position in hundredths of a metre: 1250 becomes
                // 12.5. If the bobber lies exactly on the cast point there is no direction, and
                // the old facing stays.
                const content::Vec2 bobber{static_cast<float>(landed->x) / 100.0f,
                                           static_cast<float>(landed->y) / 100.0f};
                out->facing = unit_toward(bobber - out->cast_from).value_or(out->facing);
            }
        } else if (const auto* bite = std::get_if<step::Bite>(&fishing->step)) {
            const std::optional<cf::BarTuning> tuning =
                received_tuning(*bite, refused.bypass_change_detection());
            // A bite without a usable tuning is skipped whole, so the line stays as it was and a
            // later bite can still take effect.
            if (!tuning) {
                continue;
            }
            if (line::Out* out = line->out()) {
                // A bite implies that the bobber is in the water, so a missed landing report
                // cannot let the landing wait cancel the line. Clearing `hooked_at` makes the next
                // press a strike at this bite, not a landing of an earlier one. The bite's time is
                // this client's clock when the event is handled.
                out->landed = true;
                out->tuning = *tuning;
                out->hooked_at.reset();
                out->bite_at = clock_now(*net);
            }
        } else if (!std::holds_alternative<step::Nibble>(fishing->step)) {
            line->state = line::Idle{};
        }
    }
}

void cancel_stale_line(Res<ByTheWater> water, NonSendMut<online::NetState> net,
                       ResMut<MyLine> line) {
    session::GameSession* live = online::live_session(net.bypass_change_detection());
    const line::Out* out = line.get().out();
    // Only a line that is out can go stale here; a reeled one is left waiting for the server's
    // result.
    if (live == nullptr || out == nullptr) {
        return;
    }
    const net::Clock::time_point now = clock_now(net.get());
    const auto local = session::local_unit_state(*live, now);
    if (!local) {
        return;
    }
    const float dx = local->first.position.x - out->cast_from.x;
    const float dy = local->first.position.y - out->cast_from.y;
    // The distance is measured in a straight line from the cast point and must exceed the slack: a
    // shift of (0.2, 0.2) is about 0.28 m and keeps the line, while (0.3, 0.1) is about 0.32 m and
    // loses it.
    const bool is_moved = std::sqrt(dx * dx + dy * dy) > line_slack_metres;
    // A clock reading from before the cast does not count as waiting. The line is lost once the
    // full two seconds are reached without a landing.
    const bool is_unlanded =
        !out->landed && now >= out->cast_at && now - out->cast_at >= landing_wait;
    if (water->water && !is_moved && !is_unlanded) {
        return;
    }
    // `out` points into this state, so it must not be used after the assignment.
    line->state = line::Idle{};
    session::send_fishing_action(*live, protocol::fishing::Cancel{});
}

}  // namespace detail

namespace {

std::optional<content::Vec2> unit_toward(content::Vec2 vector) {
    const float inverse = 1.0f / std::sqrt(vector.x * vector.x + vector.y * vector.y);
    if (!std::isfinite(inverse) || !(inverse > 0.0f)) {
        return std::nullopt;
    }
    return content::Vec2{vector.x * inverse, vector.y * inverse};
}

std::optional<cf::BarTuning> received_tuning(const protocol::fishing::Bite& bite,
                                             detail::RefusedTunings& refused) {
    // A bite that carries no tuning is dropped without a log line; only one that fails the check
    // below is reported.
    if (!bite.tuning) {
        return std::nullopt;
    }
    const protocol::fishing::BarTuning& wire = *bite.tuning;
    std::expected<cf::BarTuning, std::string> checked =
        cf::check_bar_tuning(cf::BarTuning{wire.zone, wire.sweep_seconds, wire.vary, wire.seed});
    if (!checked) {
        // The flag lives in a resource that is reset on leaving the world, so a stream of refused
        // bites logs one warning per visit.
        if (refused.logged.first()) {
            log::warn("fishing", "a bite's catch bar was refused: {}", checked.error());
        }
        return std::nullopt;
    }
    return *checked;
}

// A missing menu state counts as idle, so fishing does not depend on that resource being present.
bool is_menu_idle(const toolkit::menu::MenuState* menu) {
    // NOTE: in quick keybind mode the Jump key may be pressed to bind a slot; it fishes not.
    return menu == nullptr || (!menu->menu_busy() && !menu->capturing && !menu->keys_before);
}

}  // namespace

}  // namespace vornhall::play::fishing
