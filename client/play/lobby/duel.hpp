#pragma once
// Duel challenges from other players: the server forwards a challenge by name, the client
// holds it in `Challenge` and, in the town, shows a modal prompt with a countdown, a draining
// bar and "Accept" (also Enter) and "Decline" (also Escape). A challenge from an ignored
// player is declined at once and never shown. After accepting, the prompt stays with the line
// "Entering the arena…" until the server moves the player into the duel or ends the
// challenge; declining empties `Challenge` at once. Whether and when the duel starts is the
// server's decision.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/app/app.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/play/shared/answer_prompt.hpp"
#include "client/play/shared/ignore.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/toolkit/attention.hpp"
#include "content/sounds/resolved_sounds.hpp"
#include "net/message.hpp"

namespace vornhall::wc3 {
struct SoundCue;
}  // namespace vornhall::wc3

namespace vornhall::play {

/// Registers `Challenge` (empty) and `Attention` unless present, the `SoundCue` message,
/// `track_challenge` in `PlaySet::Session` after the server's events are published, and, in
/// the town, `show_duel_prompt` in `PlaySet::Present`; in every other state the challenge's
/// attention request is withdrawn.
struct DuelPlugin {
    void build(ecs::App& app) const;
};

struct Challenge;

namespace duel {

/// One challenge waiting for the player's answer.
struct Pending {
    /// The challenger's name as the server sent it.
    std::string challenger;
    /// When the answer window closes: the challenge's arrival plus `window` (the clock's end
    /// when that lies beyond it).
    net::Clock::time_point deadline{};
    /// The whole answer window as the server sent it.
    std::chrono::milliseconds window{0};
    /// This client has accepted (only `duel::accept` sets it).
    bool answered = false;
    bool operator==(const Pending&) const = default;
};

/// Root of the duel prompt, holding the challenger it was made for.
struct Prompt {
    std::string challenger;
    bool operator==(const Prompt&) const = default;
};
/// Marker of the prompt's countdown line.
struct PromptLine {
    bool operator==(const PromptLine&) const = default;
};
/// Marker of the row holding "Accept" and "Decline".
struct PromptButtons {
    bool operator==(const PromptButtons&) const = default;
};

/// Accepts the held challenge (cached one-shot): with a game session and a challenge not yet
/// accepted, sends the acceptance and marks it answered; the challenge stays held until the
/// server ends it.
void accept(ecs::NonSendMut<online::NetState> net, ecs::ResMut<Challenge> challenge);

/// Declines the held challenge (cached one-shot): with a game session and a challenge not
/// accepted, sends the refusal and empties `Challenge`. An accepted challenge cannot be
/// declined.
void decline(ecs::NonSendMut<online::NetState> net, ecs::ResMut<Challenge> challenge);

}  // namespace duel

/// The challenge waiting for an answer, if any (resource; a new one replaces it whole).
struct Challenge {
    std::optional<duel::Pending> pending;
    bool operator==(const Challenge&) const = default;
};

/// The duel prompt's line colour (sRGB).
inline constexpr ui::Color duel_line_colour = ui::srgba(0.75f, 0.72f, 0.62f, 1.0f);

/// The prompt's title: "{} challenges you to a duel!".
[[nodiscard]] std::string duel_title(std::string_view challenger);

/// Applies the frame's events in order: a challenge from an ignored name (ASCII letter case
/// aside) is declined at once when a session exists and leaves `Challenge` alone; any other
/// replaces `Challenge` and plays the interface sound "duel"; a world entered that is not the
/// town, the challenge's end and the connection's end empty it.
void track_challenge(ecs::MessageReader<online::ServerEvent> events, ecs::OptRes<Ignored> ignored,
                     ecs::OptRes<content::sounds::ResolvedSounds> sounds,
                     ecs::NonSendMut<online::NetState> net, ecs::ResMut<Challenge> challenge,
                     ecs::MessageWriter<wc3::SoundCue> cues);

/// The prompt, its lines, buttons and drain bar.
struct DuelWidgets : ecs::ParamGroup {
    ecs::Query<ecs::Entity, const duel::Prompt&> prompts;
    ecs::Query<ui::Text&, ecs::With<duel::PromptLine>> lines;
    ecs::Query<transform::Visibility&, ecs::With<duel::PromptButtons>> buttons;
    ecs::Query<ecs::Entity, ui::Node&, ecs::With<DrainBar>> bars;
};

/// Shows the prompt while the challenge is accepted, or unanswered with its deadline ahead;
/// a prompt made for another challenger is replaced. Keeps the attention request, the line,
/// the bar inside its own frame and the buttons' visibility, each written only on change.
void show_duel_prompt(ecs::Res<Challenge> challenge, ecs::ResMut<Attention> attention,
                      ecs::NonSend<online::NetState> net, DuelWidgets widgets,
                      ecs::Hierarchy hierarchy, ecs::Commands cmds);

}  // namespace vornhall::play
