#pragma once
// The local hero's loadout: `Kit` follows the hero build the game session reports and falls
// back to the pack's default loadout when there is no build or the pack rejects it. The
// action keys, the cast checks, the action bar and the tooltips read their spells from it.
//
//     const content::ResolvedBuild& hero = *world.resource<Kit>().loadout;
//     const content::SpellEntry& spell = hero.spells.at(row);

#include <memory>
#include <optional>

#include "engine/app/app.hpp"

#include "content/pack/pack.hpp"
#include "content/talents/hero_build.hpp"
#include "protocol/build_link.hpp"
#include "protocol/client_messages.hpp"

namespace vornhall::session {
struct GameSession;
}  // namespace vornhall::session

namespace vornhall::play {

/// Adds `refresh_kit` to `PlaySet::Session` and keeps the tooltips' kit part on the current
/// `Kit`. Needs `Kit` and `Content` (the play plugin inserts both) and the network module.
struct KitPlugin {
    void build(ecs::App& app) const;
};

/// The local hero's loadout (resource): shared and immutable, replaced whole whenever it
/// changes, so a reader holding the old pointer keeps a consistent loadout. It carries the
/// build it was made from; the default loadout carries none.
struct Kit {
    std::shared_ptr<const content::ResolvedBuild> loadout;
};

/// The pack's default loadout: no class, no build.
[[nodiscard]] std::shared_ptr<const content::ResolvedBuild> default_loadout(
    const content::Pack& pack);

/// A build as the session reports it, in the pack's terms.
[[nodiscard]] content::HeroBuild content_build(const protocol::HeroBuild& build);

/// A hero (bar, build and class) as links and the inspect window carry it, in the pack's terms.
[[nodiscard]] content::HeroChoice content_choice(const protocol::HeroChoice& hero);

/// The build of the player's hero as the session reports it; none outside a world, without a
/// hero of one's own, or for a hero without a build.
[[nodiscard]] std::optional<content::HeroBuild> seated_build(const session::GameSession& session);

}  // namespace vornhall::play
