/*
 * Keeps the party invitation prompt in step with `Social::invite` and turns the player's answer
 * into a `Social::action`. `show_invite_prompt` runs once a frame: it declines on expiry, removes
 * stale prompts, and then either spawns a prompt or updates the one it has. Buttons and the
 * confirm and dismiss triggers all end in the same two one-shot systems, `accept_invite` and
 * `decline_invite`. Nothing here talks to the server; the waiting action is sent elsewhere.
 */
#include "client/play/lobby/social/invite_prompt.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "engine/ui/picking.hpp"

#include "client/base/states.hpp"
#include "client/play/lobby/social/social_panel.hpp"
#include "client/play/shared/clock.hpp"
#include "client/toolkit/window.hpp"

namespace vornhall::play {

using namespace ecs;

namespace {

void spawn_invite_prompt(Commands& cmds, const std::string& from,
                         std::optional<std::uint8_t> class_index);
std::optional<std::uint8_t> inviter_class(const session::GameSession* session,
                                          std::string_view from);

/// The countdown's colour (sRGB).
constexpr ui::Color line_colour = ui::srgba(0.75f, 0.72f, 0.62f, 1.0f);

}  // namespace

std::string invite_title(std::string_view from) {
    return fmt::format("{} invites you to their party!", from);
}

void accept_invite(ResMut<Social> social) { social->action = social_action::Accept{}; }

void decline_invite(ResMut<Social> social) { social->action = social_action::Decline{}; }

void show_invite_prompt(NonSend<online::NetState> net, ResMut<Social> social,
                        Query<Entity, const InvitePrompt&> prompts,
                        Query<ui::Text&, With<InviteLine>> lines,
                        Query<Entity, ui::Node&, With<DrainBar>> bars, Hierarchy hierarchy,
                        Commands cmds) {
    // One reading of the clock serves both deadline tests and the countdown, so they can't
    // disagree within a frame.
    const net::Clock::time_point now = clock_now(net.get());
    const std::optional<Invite>& invite = social.get().invite;
    // NOTE: an answer already waiting wins over the expiry, even one taken after the deadline.
    if (!social.get().action && invite && invite->deadline <= now) {
        // The action set here blocks a second decline while it waits. The prompt goes in this same
        // frame, because the test below is the exact opposite: at the deadline itself the
        // invitation is already dead.
        social->action = social_action::Decline{};
    }
    const bool is_live = invite && invite->deadline > now;
    std::optional<Entity> current;
    for (auto [entity, prompt] : prompts) {
        // Matched by inviter only. A second invitation from the same player keeps the prompt and
        // merely moves its deadline; one from another player despawns it and spawns a new one in
        // the same run. Surplus prompts for the same inviter are despawned too.
        if (is_live && !current && prompt.from == invite->from) {
            current = entity;
        } else {
            cmds.entity(entity).despawn();
        }
    }
    if (!is_live) {
        return;
    }
    if (!current) {
        spawn_invite_prompt(cmds, invite->from,
                            inviter_class(online::live_session(net.get()), invite->from));
        // The spawn is only queued, so there is no line or bar to write to until a later frame.
        return;
    }
    const float remaining = remaining_seconds(invite->deadline, now);
    const std::string line = fmt::format("Answer within {} s.", shown_seconds(remaining));
    for (auto text : lines) {
        set_text(text, line);
    }
    // Limited to the bar under this prompt, since other timed prompts may have a `DrainBar` of
    // their own.
    set_drain_under(bars, hierarchy, *current,
                    drain_percent(false, remaining,
                                  std::chrono::duration_cast<std::chrono::milliseconds>(
                                      invite_window)));
}

namespace {

/// Queues the prompt for `from`; its countdown and bar are written from the next frame.
void spawn_invite_prompt(Commands& cmds, const std::string& from,
                         std::optional<std::uint8_t> class_index) {
    const PromptFrame frame = spawn_prompt_frame(cmds, "party invite prompt",
                                                 PromptFrameLook::ranked(prompt_rank::invite));
    // The root carries the inviter's name, which later frames compare with the invitation. Leaving
    // the town removes the prompt without answering; the invitation itself stays in `Social`.
    cmds.entity(frame.root)
        .insert(InvitePrompt{from}, Confirmable{}, Dismissable{},
                DespawnOnExit<AppState>{AppState::Town})
        .observe([](Trigger<Confirm>, Commands commands) {
            // The observer only queues the one-shot, which then gets `Social` as its own system
            // parameter.
            commands.run_system_cached(accept_invite);
        })
        .observe([](Trigger<Dismiss>, Commands commands) {
            commands.run_system_cached(decline_invite);
        });
    spawn_portrait_cell(cmds, frame.panel, class_index, 64.0f);
    spawn_prompt_text(cmds, frame.panel, invite_title(from), 22.0f, prompt_look::gold);
    // Left empty and marked with `InviteLine`, through which the countdown finds it.
    spawn_prompt_text(cmds, frame.panel, "", 14.0f, line_colour).insert(InviteLine{});
    spawn_answer_prompt(ChildSpawner{frame.panel, cmds});
    const Entity row = spawn_prompt_button_row(cmds, frame.panel).id();
    spawn_prompt_button(cmds, row, "Accept", true)
        .observe([](Trigger<ui::Pointer<ui::Click>>, Commands commands) {
            commands.run_system_cached(accept_invite);
        });
    spawn_prompt_button(cmds, row, "Decline", false)
        .observe([](Trigger<ui::Pointer<ui::Click>>, Commands commands) {
            commands.run_system_cached(decline_invite);
        });
}

/// The class of the first player's unit in the match roster named `from`; none without a
/// session, a roster, such an entry or a class.
std::optional<std::uint8_t> inviter_class(const session::GameSession* session,
                                          std::string_view from) {
    // The roster belongs to a match, so in the town it may well be absent; the portrait is then
    // spawned without a class.
    if (session == nullptr || !session->match.roster) {
        return std::nullopt;
    }
    const auto& units = session->match.roster->units;
    // Units with an owner are skipped, so a pet that shares the inviter's name can't supply the
    // class.
    const auto entry =
        std::find_if(units.begin(), units.end(),
                     [&](const protocol::RosterEntry& e) { return !e.owner && e.name == from; });
    if (entry == units.end()) {
        return std::nullopt;
    }
    return entry->class_id;
}

}  // namespace

}  // namespace vornhall::play
