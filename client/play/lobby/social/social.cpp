/*
 * Holds the social side of the lobby: server events flow into the `Social` resource, the panel
 * systems draw from it, and player input comes back as a single pending `Social::action`.
 * `apply_social_events` is the entry point and runs after the network publishes, in every app
 * state; the remaining systems run after it and only in the town. `send_social_actions` takes the
 * pending action and passes it to the live session. Because `Social` has one action slot and one
 * invitation slot, a newer value replaces the older one.
 */
#include "client/play/lobby/social/social.hpp"

#include <algorithm>
#include <numeric>
#include <utility>

#include <fmt/format.h>

#include "client/base/states.hpp"
#include "client/play/lobby/queue_events.hpp"
#include "client/play/lobby/social/add_friend.hpp"
#include "client/play/lobby/social/invite_prompt.hpp"
#include "client/play/lobby/social/social_panel.hpp"
#include "client/play/shared/action_lookups.hpp"
#include "client/play/shared/answer_prompt.hpp"
#include "client/play/shared/clock.hpp"
#include "client/toolkit/icon_cache.hpp"
#include "client/toolkit/menu_state.hpp"
#include "client/wc3/sound/sound.hpp"
#include "session/requests.hpp"

namespace vornhall::play {

using namespace ecs;

namespace {

void apply_friend_list(const protocol::server::Friends& sent, Social& social,
                       MessageWriter<Toast>& toasts, std::optional<wc3::SoundCue> sound,
                       MessageWriter<wc3::SoundCue>& cues);
Friend friend_of(const protocol::Friend& sent);

}  // namespace

void SocialPlugin::build(App& app) const {
    // NOTE: each owner of a timed prompt brings the stack; the first one adds it.
    if (!app.is_plugin_added<PromptStackPlugin>()) {
        app.add_plugins(PromptStackPlugin{});
    }
    app.init_resource<Social>()
        .add_message<Toast>()
        .add_message<wc3::SoundCue>()
        // NOTE: in every state, so that `Social` stays current outside the town too.
        .add_systems(Update, system(apply_social_events)
                                 .in_set(SocialSet::Events)
                                 .after(online::NetSet::Publish))
        .add_systems(Update, systems(toggle_social_panel, show_social_panel,
                                     handle_add_friend_keys, send_social_actions,
                                     show_online_line, refresh_social_panel, show_friend_hints,
                                     show_invite_prompt, fill_class_portraits)
                                 .after(SocialSet::Events)
                                 .run_if(in_state(AppState::Town)));
}

// Two friends without a status are equal, and one with and one without are not. Otherwise the
// kinds must agree, and only `Queued` has its contents compared, so two statuses of another kind
// count as the same whatever they carry.
bool same_presence(const std::optional<FriendStatus>& a,
                   const std::optional<FriendStatus>& b) noexcept {
    if (!a || !b) {
        return a.has_value() == b.has_value();
    }
    if (a->index() != b->index()) {
        return false;
    }
    const auto* left = std::get_if<protocol::presence::Queued>(&*a);
    const auto* right = std::get_if<protocol::presence::Queued>(&*b);
    // Equal indexes mean both pointers are set or both are null, so testing `left` is enough to
    // dereference `right`.
    return left == nullptr || (left->bracket == right->bracket && left->rated == right->rated);
}

std::string online_line_text(const Social& social) {
    // The seed's type makes the sum 32 bits wide whatever the counters' own type. With counts 3, 0
    // and 4 and 12 players online the line reads "12 online · 7 in queue".
    const std::uint32_t queued =
        std::accumulate(social.queue_counts.begin(), social.queue_counts.end(), std::uint32_t{0});
    return fmt::format("{} online \u00b7 {} in queue", social.online, queued);
}

void apply_social_events(MessageReader<online::ServerEvent> events,
                         OptRes<content::sounds::ResolvedSounds> sounds, OptRes<Ignored> ignored,
                         NonSendMut<online::NetState> net, ResMut<Social> social,
                         MessageWriter<Toast> toasts, MessageWriter<wc3::SoundCue> cues) {
    // Events are applied in the order they arrived, so a close followed by new lists in one frame
    // ends with the new data.
    for (const online::ServerEvent& published : events.read()) {
        const session::SessionEvent& event = published.event;
        if (event.kind == session::event_kind::closed) {
            *social = Social{};
        } else if (const auto* counts = message_of<protocol::server::Population>(event)) {
            // Each message replaces both numbers outright; nothing is added up over time.
            social->queue_counts = counts->queued;
            social->online = counts->online;
        } else if (const auto* list = message_of<protocol::server::Friends>(event)) {
            apply_friend_list(*list, *social, toasts,
                              named_interface_cue(as_pointer(sounds), "friend_online"), cues);
        } else if (const auto* party = message_of<protocol::server::Party>(event)) {
            // A message without a party means the player is in none, so the old one is dropped
            // rather than kept.
            social->party = party->party ? std::optional<Party>(Party{party->party->leader,
                                                                      party->party->members})
                                         : std::nullopt;
        } else if (const auto* invite = message_of<protocol::server::PartyInvite>(event)) {
            // Without the `Ignored` resource nobody counts as ignored and the invitation goes
            // through.
            if (ignored && is_ignored(ignored.get(), invite->from)) {
                // NOTE: the answer names no invitation: the server declines the one waiting.
                if (session::GameSession* live =
                        online::live_session(net.bypass_change_detection())) {
                    session::answer_party_invite(*live, false);
                    net.set_changed();
                }
                // Skips both the invitation and its sound, so the player never notices it.
                continue;
            }
            // The deadline counts from arrival on the client's clock. A second invitation
            // overwrites the first together with its deadline.
            social->invite = Invite{invite->from, clock_now(net.get()) + invite_window};
            if (std::optional<wc3::SoundCue> cue =
                    named_interface_cue(as_pointer(sounds), "invite")) {
                cues.write(std::move(*cue));
            }
        }
    }
}

void send_social_actions(NonSendMut<online::NetState> net, ResMut<Social> social) {
    if (!social.get().action) {
        return;
    }
    // Taken out and cleared before the session is looked up, so an action without a session is
    // dropped instead of going out after a later reconnect.
    const SocialAction action = std::move(*social->action);
    social->action.reset();
    session::GameSession* live = online::live_session(net.bypass_change_detection());
    if (live == nullptr) {
        return;
    }
    if (const auto* invite = std::get_if<social_action::InviteToParty>(&action)) {
        session::invite_to_party(*live, invite->name);
    } else if (const auto* promote = std::get_if<social_action::Promote>(&action)) {
        session::promote_in_party(*live, promote->name);
    } else if (const auto* remove = std::get_if<social_action::Remove>(&action)) {
        session::remove_from_party(*live, remove->name);
    } else if (std::holds_alternative<social_action::LeaveParty>(action)) {
        session::send_reliable(*live, protocol::client::LeaveParty{});
    } else {
        // Everything not handled above is treated as an answer, and only `Accept` counts as yes: a
        // new kind of action without a branch of its own would end up here as a decline. An answer
        // with no invitation left, such as a second click, is ignored.
        if (!social.get().invite) {
            return;
        }
        // Clearing the invitation lets the prompt go, and keeps the expiry check from declining
        // what was just answered.
        social->invite.reset();
        session::answer_party_invite(*live, std::holds_alternative<social_action::Accept>(action));
    }
    // Reached only when something was handed to the session; the early returns leave `NetState`
    // unmarked.
    net.set_changed();
}

void toggle_social_panel(Res<input::InputState> input, Res<Wheel> wheel,
                         OptRes<toolkit::menu::MenuState> menu, ResMut<Settings> settings) {
    // The key rests while a menu is busy or a key is being captured, so pressing it there doesn't
    // flip the panel. Without `MenuState` it works normally.
    if (menu && (menu->menu_busy() || menu->capturing)) {
        return;
    }
    if (binding_is_active(settings.get().keys, inputs_of(*input, *wheel), BoundKind::SocialPanel,
                          0)) {
        // The state lives in the settings and not in the panel; `show_social_panel` reads it from
        // there and sets the display.
        settings->interface.social_closed = !settings.get().interface.social_closed;
    }
}

void show_social_panel(Res<Settings> settings, Query<ui::Node&, With<SocialPanel>> panels) {
    const ui::Display wanted =
        settings->interface.social_closed ? ui::Display::None : ui::Display::Flex;
    for (auto node : panels) {
        // Compared first so that an unchanged panel isn't written to, which would mark its node as
        // changed each frame.
        if (node.get().display != wanted) {
            node->display = wanted;
        }
    }
}

void show_online_line(Res<Social> social, Query<ui::Text&, With<OnlineLine>> lines) {
    const std::string wanted = online_line_text(*social);
    for (auto text : lines) {
        if (text.get().value != wanted) {
            text->value = wanted;
        }
    }
}

void fill_class_portraits(ResMut<Icons> icons, OptRes<IconSource> source,
                          OptRes<content::visuals::Visuals> visuals, OptResMut<SharpImages> sharp,
                          Query<Entity, const ClassPortrait&, Without<ui::ImageNode>> portraits,
                          Commands cmds) {
    // Portraits can't be resolved without the visuals; they stay unfilled and are picked up once
    // the resource exists.
    if (!visuals) {
        return;
    }
    for (auto [entity, portrait] : portraits) {
        const ImageAnswer answer = class_portrait_image(*icons, as_pointer(source), visuals.get(),
                                                        portrait.class_index, sharp_of(sharp));
        // An entity whose art isn't ready keeps no `ImageNode`, so the query finds it again next
        // frame. Once the image is inserted it drops out of the query and costs nothing more.
        if (answer.state != ArtState::Ready) {
            continue;
        }
        ui::ImageNode image;
        image.image = answer.image;
        cmds.entity(entity).insert(image);
    }
}

namespace {

/// Announces the friends who went from offline to online (one sound for them all), then
/// keeps the new list.
void apply_friend_list(const protocol::server::Friends& sent, Social& social,
                       MessageWriter<Toast>& toasts, std::optional<wc3::SoundCue> sound,
                       MessageWriter<wc3::SoundCue>& cues) {
    std::vector<std::string> arrived;
    // With no earlier list there is nothing to compare against. The first list after connecting
    // therefore announces nobody, and neither does the first after a close, which resets `Social`.
    if (!social.friends.empty()) {
        for (const protocol::Friend& now : sent.friends) {
            if (!now.presence) {
                continue;
            }
            // Matched by id, so a friend whose name changed is still recognised; the notice uses
            // the new name.
            const auto before =
                std::find_if(social.friends.begin(), social.friends.end(),
                             [&](const Friend& old) { return old.id == now.id; });
            // Only a friend known before as offline counts. If A was offline and B online, and the
            // new list shows A, B and a newcomer C online, only A is announced.
            if (before != social.friends.end() && !before->status) {
                arrived.push_back(now.name);
            }
        }
    }
    // A missing sound doesn't hold back the notices below.
    if (!arrived.empty() && sound) {
        cues.write(std::move(*sound));
    }
    for (const std::string& name : arrived) {
        toasts.write(Toast{fmt::format("{} has come online.", name), online_notice_seconds,
                           ToastKind::Info});
    }
    // Must come after the comparison above, which needs the old statuses. The list is replaced as
    // a whole, so friends absent from the message disappear.
    std::vector<Friend> kept;
    kept.reserve(sent.friends.size());
    for (const protocol::Friend& entry : sent.friends) {
        kept.push_back(friend_of(entry));
    }
    social.friends = std::move(kept);
}

Friend friend_of(const protocol::Friend& sent) {
    // An absent presence is carried over as an absent status, which is what the next comparison
    // reads as offline.
    return Friend{sent.name, sent.id, sent.presence};
}

}  // namespace

}  // namespace vornhall::play
