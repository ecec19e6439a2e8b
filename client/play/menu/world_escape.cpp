// `handle_world_escape`: Escape in the town or a match closes one open thing per press, the
// topmost first, and opens the game menu only when nothing is left to close.

#include <chrono>
#include <utility>

#include "client/play/menu/menu_keys.hpp"
#include "client/play/scoreboard/scoreboard.hpp"
#include "client/play/shared/clock.hpp"
#include "client/toolkit/window.hpp"
#include "protocol/snapshot.hpp"
#include "session/snapshots.hpp"

namespace vornhall::play::menu {

using namespace vornhall::ecs;

namespace {

/// The cast and the target as Escape weighs them.
struct CastAndTarget {
    OptRes<online::NetState>& net;
    OptRes<CastFeedback>& feedback;
    OptResMut<Target>& target;
    OptResMut<online::PlayerIntent>& intent;
};

/// Whether a thing that other features keep holds the key this frame.
bool is_escape_held(const toolkit::menu::MenuState& menu, const OptRes<Aiming>& aiming,
                    const OptRes<CalloutWheel>& wheel);
/// Stops the cast or clears the target; false when there was neither.
bool close_cast_or_target(CastAndTarget reach);
/// The local unit's entry in the newest snapshot, if the session knows both.
const protocol::UnitState* local_unit(const session::GameSession& session,
                                      net::Clock::time_point now);
void request(OptResMut<online::PlayerIntent>& intent, protocol::Action action);

}  // namespace

void close_final_score(scoreboard::FinalScore& score) {
    score.outcome.reset();
    score.kept.reset();
}

std::uint16_t recent_cast(const session::GameSession& session, const CastFeedback& feedback,
                          net::Clock::time_point now) {
    // NOTE: the last attempt the client sent is when it last started the global cooldown.
    if (const std::optional<net::Clock::time_point> attempt = feedback.global_cooldown_at) {
        if (*attempt >= now ||
            std::chrono::floor<std::chrono::seconds>(now - *attempt).count() == 0) {
            return 1;
        }
    }
    const protocol::UnitState* me = local_unit(session, now);
    return me != nullptr && me->cast ? me->cast->spell : 0;
}

void handle_world_escape(ResMut<input::InputState> input, ResMut<toolkit::menu::MenuState> state,
                         EscapeBusy busy, OptResMut<Inspecting> inspect, ResMut<SheetPanel> sheet,
                         ResMut<WorldDialog> dialog, EscapeTargets targets) {
    // NOTE: read through `get()` first, so that a frame without Escape marks nothing changed.
    if (!input.get().keys.just_pressed(input::KeyCode::Escape) ||
        is_escape_held(state.get(), busy.aiming, busy.wheel)) {
        return;
    }
    consume_key_press(*input, input::KeyCode::Escape, input::NamedKey::Escape);
    toolkit::menu::MenuState& menu = *state;
    if (menu.capturing) {
        menu.capturing.reset();
        return;
    }
    if (menu.editing_layout) {
        menu.editing_layout = false;
        return;
    }
    if (menu.keys_before) {
        menu.keys_before.reset();
        return;
    }
    if (menu.open) {
        menu.open = false;
        return;
    }
    if (inspect && close_top_inspect_layer(*inspect)) {
        return;
    }
    if (sheet.get().open != 0) {
        sheet->close_request = 1;
        return;
    }
    if (dialog.get().open != 0) {
        dialog->close_request = 1;
        return;
    }
    if (close_cast_or_target(
            CastAndTarget{targets.net, busy.feedback, targets.target, targets.intent})) {
        return;
    }
    if (targets.score && (targets.score.get().outcome || targets.score.get().kept)) {
        close_final_score(*targets.score);
        return;
    }
    menu.open = true;
    if (targets.intent) {
        targets.intent->move = {};
        targets.intent->jump = false;
    }
}

namespace {

bool is_escape_held(const toolkit::menu::MenuState& menu, const OptRes<Aiming>& aiming,
                    const OptRes<CalloutWheel>& wheel) {
    return menu.chat_typing || menu.panel_typing || menu.moderating ||
           (aiming && (aiming.get().active || aiming.get().ended)) ||
           (wheel && !wheel.get().is_idle());
}

bool close_cast_or_target(CastAndTarget reach) {
    const bool shows_own_cast = reach.feedback && reach.feedback.get().casting.has_value();
    const session::GameSession* session =
        reach.net && reach.net.get().session ? &*reach.net.get().session : nullptr;
    const bool has_target = reach.target && reach.target.get().unit.has_value();
    if (session == nullptr) {
        if (shows_own_cast) {
            request(reach.intent, protocol::action::StopCasting{});
            return true;
        }
        if (has_target) {
            reach.target->unit.reset();
            return true;
        }
        return false;
    }
    const net::Clock::time_point now = clock_now(*reach.net);
    const protocol::UnitState* me = local_unit(*session, now);
    const bool is_casting = shows_own_cast || (me != nullptr && me->cast) ||
                            (reach.feedback && recent_cast(*session, *reach.feedback, now) != 0);
    if (is_casting) {
        request(reach.intent, protocol::action::StopCasting{});
        return true;
    }
    if (!has_target) {
        return false;
    }
    reach.target->unit.reset();
    if (me != nullptr && me->target) {
        request(reach.intent, protocol::action::ClearTarget{});
    }
    return true;
}

const protocol::UnitState* local_unit(const session::GameSession& session,
                                      net::Clock::time_point now) {
    const protocol::Snapshot* newest = session::newest_snapshot(session);
    if (newest == nullptr) {
        return nullptr;
    }
    const auto local = session::local_unit_state(session, now);
    if (!local) {
        return nullptr;
    }
    return protocol::find_snapshot_unit(*newest, local->second);
}

void request(OptResMut<online::PlayerIntent>& intent, protocol::Action action) {
    if (intent) {
        intent->action = std::move(action);
    }
}

}  // namespace
}  // namespace vornhall::play::menu
