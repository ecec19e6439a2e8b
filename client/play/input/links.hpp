#pragma once
// What the input reads of features beside it, as plain resources their owners write: the
// action bar (clicks, slot order, the town bar and its spell rules), the build sheet and the
// video export (which hold the input back), and the ground aim. Until an owner writes its
// part, the input sees that feature idle: no click, the bar in its own order, no town bar,
// no stealth swaps, targets taken as given, no sheet shown, no export running, no aim. The
// game menu's own `menu::MenuState` is read where it exists.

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

/// The spell a bar spell stands for now (its stealth variant while the hero is stealthed).
using StealthRule = content::SpellId (*)(const content::Pack& pack,
                                         const content::ResolvedBuild& kit,
                                         const session::GameSession& session,
                                         content::SpellId spell, net::Clock::time_point now);

/// What the action bar tells the input (resource, written by the action bar).
struct ActionBarLink {
    /// A click on a bar cell not yet taken: 0 to 7 the hotbar slots, 8 to 10 the class
    /// abilities, 11 and 12 the utilities, 13 the opener. The action keys take it each frame.
    std::optional<std::uint8_t> click;
    /// A cell is held pressed; the action keys clear it while the left button is up.
    bool pressed = false;
    /// The position in the hero's bar of each hotbar slot; empty: slot n is position n.
    std::vector<std::uint8_t> order;
    /// The bar of spells used in the town; none in a match.
    std::optional<std::vector<content::SpellId>> town_bar;
    /// The cast attempt's target rule; none: the given target is taken as it is and the
    /// checks that need a resolved target are left to the server.
    TargetRule resolve_target = nullptr;
    /// The stealth swap of bar spells; none: a bar spell stands for itself.
    StealthRule stealthed_spell = nullptr;
};

/// What holds the input back (resource, written by the build sheet and the video export).
struct InputBlockers {
    /// The spells-and-talents sheet shows: a click on a bar cell does not cast.
    bool sheet_shown = false;
    /// A video export runs: the input chain does not run.
    bool exporting = false;
    bool operator==(const InputBlockers&) const = default;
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

}  // namespace vornhall::play
