#pragma once
// What the input reads of features beside it, as plain resources and components their owners
// write: the action bar's target rule, the ground aim and its reticle, the floors
// (`UnderDeck`) and the stands (`StandsLink`). Where a feature is absent (a bare test app), the
// input sees it idle: targets taken as given, no aim, never under a deck, nobody to follow
// from the stands. The game menu's own `menu::MenuState` and `menu::SheetPanel`, the video
// export's `replay::Exporting` and the action bar's state (`hotbar/bar_state.hpp`) are read
// where they exist.

#include <cstdint>
#include <optional>
#include <vector>

#include "content/ids.hpp"
#include "net/message.hpp"

namespace vornhall::content {
struct Pack;
struct ResolvedBuild;
}  // namespace vornhall::content

namespace vornhall::session {
struct GameSession;
}  // namespace vornhall::session

namespace vornhall::play {

enum class LocalRefusal : std::uint8_t;

/// Where a spell is aimed, as the action bar's rule resolves it.
struct TargetResolution {
    enum class Kind : std::uint8_t {
        /// At `unit`.
        Unit,
        /// At no unit: the spell is aimed at the caster or the ground, or the caster is unknown.
        NoUnit,
        /// Refused with `refusal` (no target, invalid target).
        Refused,
    };
    Kind kind = Kind::NoUnit;
    std::uint16_t unit = 0;
    LocalRefusal refusal{};
    bool operator==(const TargetResolution&) const = default;
};

/// The unit a spell of the kit goes to when `target` (the target or focus) is given.
using TargetRule = TargetResolution (*)(const content::ResolvedBuild& kit,
                                        const session::GameSession& session,
                                        content::SpellId spell,
                                        std::optional<std::uint16_t> target,
                                        net::Clock::time_point now);

/// What the action bar tells the input besides its state (resource, written by the action
/// bar; its clicks, slot order and town bar are `SlotClick`, `HotbarOrder` and `TownBar`).
struct ActionBarLink {
    /// The cast attempt's target rule; none: the given target is taken as it is and the
    /// checks that need a resolved target are left to the server.
    TargetRule resolve_target = nullptr;
};

/// The ground aim's state (resource): a ground spell is being aimed, and which.
struct Aiming {
    /// A ground spell is being aimed.
    bool active = false;
    content::SpellId spell = 0;
    /// The aim ended during this frame.
    bool ended = false;
    bool operator==(const Aiming&) const = default;
};

/// The floors' word on the local unit (resource, written by the floors): it stands beneath a
/// deck, a raised floor that can be walked under.
struct UnderDeck {
    bool under = false;
    bool operator==(const UnderDeck&) const = default;
};

/// Marks the ground aim's ring (component): a flat ring mesh whose visible radius is 0.44 of
/// its width, with its own standard material. The ground aim places, tints and hides it.
struct Reticle {
    bool operator==(const Reticle&) const = default;
};

/// What the stands tell the targeting (resource, written by the stands' `follow_target` each
/// frame in the stands): the fighters a spectator may follow (`followable_fighters`), by team
/// and in roster order; empty outside the stands.
struct StandsLink {
    std::vector<std::uint16_t> watchable;
    bool operator==(const StandsLink&) const = default;
};

}  // namespace vornhall::play
