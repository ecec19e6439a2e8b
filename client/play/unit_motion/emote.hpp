#pragma once
// Bows. The player's "/bow" asks for one (`MakeEmote`): the player's hero bows at once on this
// client and, with another unit targeted, an emote request naming that unit goes to the
// server. The server announces every bow as an emote chat line spoken by the bowing unit, and
// the speaker bows. A bow is a `Gesture` on the unit's entity, stepped by `advance_gestures`.

#include <cstdint>

#include "engine/app/app.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"

#include "client/play/scene/zizor_unit.hpp"
#include "client/wc3/animation/gesture.hpp"

namespace vornhall::play {

/// Adds `MakeEmote` and the chain `make_emotes`, `show_emotes`, `advance_gestures` in
/// `PlaySet::Present`, with no run condition of its own. Needs the network module.
struct EmotePlugin {
    void build(ecs::App& app) const;
};

/// Asks the local hero to bow once (message): the chat's "/bow" writes it. Left unread while
/// there is no session or no local unit, so it expires with the message buffer.
struct MakeEmote {};

/// The scene's units as the bows find them.
using BowingUnits = ecs::Query<ecs::Entity, const ZizorUnit&, wc3::Gesture*>;

/// Bows the first scene entity showing `unit` (a gesture already running is restarted from
/// its present value and marked changed); nothing without such an entity.
void gesture_unit(ecs::Commands& cmds, BowingUnits& units, std::uint16_t unit);

}  // namespace vornhall::play
