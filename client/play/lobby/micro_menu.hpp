#pragma once
// The micro menu: a framed row of six icon buttons in the bottom-right corner while the
// player is in the world (the town or a match): the build sheet, the social panel, the match
// history, the donation page, the community server's invite link and the game menu. Each
// shows its icon once the art has come, a tooltip with its label (and key), a bronze border
// that turns gold while its panel is open, and a refusal where its panel can't open now. It
// rises above the action bar's bottom bar when that would cover it.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/app/app.hpp"
#include "engine/render/asset_store.hpp"
#include "engine/render/image.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/play/lobby/lobby_plugin.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/settings/settings.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/tooltip.hpp"

namespace vornhall::play {

/// Decodes the community icon at start-up, builds the menu on entering the world and keeps
/// its icons, refusals, borders and lift up to date while the world exists.
struct MicroMenuPlugin {
    void build(ecs::App& app) const;
};

/// The menu's root: how far it is raised above its base place, logical pixels (component).
struct MicroMenu {
    float lift = 0.0f;
};

/// A node above the menu whose bottom edge rises with it (component): `bottom` is its
/// distance from the window's bottom edge while the menu is not raised, logical pixels.
struct ClearOfMicroMenu {
    float bottom = 0.0f;
};

/// What a micro menu button opens (component on each button).
enum class MicroButton : std::uint8_t {
    Sheet = 0,
    Social = 1,
    History = 2,
    Support = 3,
    Community = 4,
    GameMenu = 5,
};

/// On a button until its icon has been dealt with (marker).
struct IconPending {};

/// The decoded community icon (resource; absent when it did not decode or there is no
/// render world).
struct DiscordIcon {
    render::Handle<render::Image> image;
};

/// The command-button icons of the kinds, in kind order (the community icon is built in).
inline constexpr std::array<std::string_view, 6> micro_icons = {
    "war3.w3mod/replaceabletextures/commandbuttons/btnspellbookbls.dds",
    "war3.w3mod/replaceabletextures/commandbuttons/btnpeasant.dds",
    "war3.w3mod/replaceabletextures/commandbuttons/btnscroll.dds",
    "war3.w3mod/replaceabletextures/commandbuttons/btnchestofgold.dds",
    "",
    "war3.w3mod/replaceabletextures/commandbuttons/btnengineeringupgrade.dds",
};

/// The labels of the kinds, in kind order.
inline constexpr std::array<std::string_view, 6> micro_labels = {
    "Spells & Talents", "Social",           "Match History",
    "Support the Game", "Join our Discord", "Game Menu (Esc)"};

/// Why the button of `kind` can't be used now, or none: the sheet needs a chosen hero of the
/// roster and a place where builds may be edited; the social panel needs the town.
[[nodiscard]] std::optional<std::string_view> micro_refusal(MicroButton kind,
                                                            const Roster* roster,
                                                            EditPlace editing, AppState state);

/// The tooltip of the available button of `kind`: its label, with the key of its action.
[[nodiscard]] Tip micro_tip(MicroButton kind);

/// The menu's lift for a menu whose laid-out rectangle is `menu` (physical pixels, raised by
/// `lift` logical pixels) at inverse scale factor `scale`, over visible bars `bars`: enough to
/// clear the top of every bar within 8 logical pixels of it by 8 logical pixels.
[[nodiscard]] float micro_menu_lift(ui::Rect menu, float lift, float scale,
                                    std::span<const ui::Rect> bars);

namespace micro_menu {

/// Opens or closes the build sheet for the chosen hero (cached one-shot) while builds may be
/// edited and the roster's chosen hero is one of its heroes.
void press_sheet(ecs::Res<Editing> editing, ecs::OptResMut<Roster> roster);

}  // namespace micro_menu

}  // namespace vornhall::play
