#pragma once
// The death notice: while the local player is dead, a large red "You died" sits in the upper
// part of the screen, with a line below it on what the player can do now (walk as a ghost,
// pick a teammate to watch, or whom he watches) and the combat recap of how he died under
// that. It fades in over 1.2 s from the death, hides when the player lives again or the fight
// is over, and never takes the pointer. `DeathPlugin` builds it on every entry into the world
// and updates it last in its chain.

#include <optional>
#include <string>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/text.hpp"

namespace vornhall::session {
struct GameSession;
}  // namespace vornhall::session

namespace vornhall::online {
struct NetState;
}  // namespace vornhall::online

namespace vornhall::play {

struct Spectating;
struct Recap;

/// Marks the notice's root node (component).
struct DeathNotice {
    bool operator==(const DeathNotice&) const = default;
};
/// Marks the notice's "You died" (component).
struct DeathTitle {
    bool operator==(const DeathTitle&) const = default;
};
/// Marks the notice's line on what the player can do (component).
struct DeathHint {
    bool operator==(const DeathHint&) const = default;
};
/// Marks the notice's combat recap (component).
struct DeathRecap {
    bool operator==(const DeathRecap&) const = default;
};

/// The seconds over which the notice fades in after a death.
inline constexpr float notice_fade_seconds = 1.2f;

/// The hint line for a dead player who watches `watched` (none: walks as a ghost), read
/// from `session` (null: no session).
[[nodiscard]] std::string death_hint(const session::GameSession* session,
                                     std::optional<std::uint16_t> watched);

/// Spawns the notice, hidden, through the command queue (on entering `InWorld`).
void spawn_death_notice(ecs::Commands cmds);

/// Shows the notice while the local player is dead and the fight is not over, and writes its
/// fade, hint and recap; every write only when the value differs.
void show_death_notice(
    ecs::NonSend<online::NetState> net, ecs::Res<ecs::RealTime> real,
    ecs::Res<Spectating> spectating, ecs::OptRes<Recap> recap,
    ecs::Query<transform::Visibility&, ecs::With<DeathNotice>> roots,
    ecs::Query<ui::TextColor&, ecs::With<DeathTitle>> titles,
    ecs::Query<ui::Text&, ui::TextColor&, ecs::With<DeathHint>> hints,
    ecs::Query<ui::Text&, ui::TextColor&, ecs::With<DeathRecap>, ecs::Without<DeathHint>> recaps);

}  // namespace vornhall::play
