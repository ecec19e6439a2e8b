#pragma once
// The unit menu: a right-click on a unit frame or on a friend's row in the social panel asks
// for it (`Inspecting::frame_request`, `Inspecting::friend_request`); `open_unit_menu` turns
// the request into a `UnitMenu` placed at the pointer (flipped to stay inside the window) and
// `show_unit_menu` builds it: the player's name, "Inspect", "Invite to Party", "Challenge to a
// Duel", "Add Friend" or "Remove Friend" as the moment allows, and "Cancel". A left click on
// an entry performs it and closes the menu; a click outside the panel only closes it.
//
// Sections: Plugin -- Components -- Rules -- Systems

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include <glm/vec2.hpp>

#include "engine/app/app.hpp"
#include "engine/input/input_state.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/online/net_plugin.hpp"
#include "client/play/inspect/inspect.hpp"
#include "client/play/shared/party_invite.hpp"
#include "client/play/shared/shared.hpp"
#include "protocol/records.hpp"

namespace vornhall::play {

// --- Plugin ---

/// Adds `open_unit_menu` then `show_unit_menu` to `PlaySet::Present` while in the world, and
/// the entries' pointer observers. Added by `InspectPlugin`.
void add_unit_menu(ecs::App& app);

// --- Components ---

/// The root of the open unit menu: a transparent full-window layer (marker; at most one).
struct MenuRoot {
    bool operator==(const MenuRoot&) const = default;
};

namespace menu_entry {
/// "Inspect" the unit.
struct Inspect {
    std::uint16_t unit = 0;
    bool operator==(const Inspect&) const = default;
};
/// "Invite to Party" the named player.
struct Invite {
    std::string name;
    bool operator==(const Invite&) const = default;
};
/// "Challenge to a Duel" the named player.
struct Duel {
    std::string name;
    bool operator==(const Duel&) const = default;
};
/// "Add Friend" by unit.
struct AddFriend {
    std::uint16_t unit = 0;
    bool operator==(const AddFriend&) const = default;
};
/// "Remove Friend": asks for the confirmation.
struct RemoveFriend {
    Unfriend removal;
    bool operator==(const RemoveFriend&) const = default;
};
/// "Cancel".
struct Cancel {
    bool operator==(const Cancel&) const = default;
};
}  // namespace menu_entry

/// What an entry of the unit menu does (component on the entry's row).
using MenuEntry = std::variant<menu_entry::Inspect, menu_entry::Invite, menu_entry::Duel,
                               menu_entry::AddFriend, menu_entry::RemoveFriend,
                               menu_entry::Cancel>;

/// The menu's look and assumed size (interface pixels; colours sRGB).
namespace unit_menu_look {
inline constexpr float width = 150.0f;
/// The height assumed for placement without staff rows.
inline constexpr float plain_height = 160.0f;
/// With staff rows: this plus `staff_row_height` per row.
inline constexpr float staff_base_height = 184.0f;
inline constexpr float staff_row_height = 22.0f;
inline constexpr int z = 40;
}  // namespace unit_menu_look

// --- Rules ---

/// The menu height placement assumes for `staff_rows` staff rows.
[[nodiscard]] float assumed_menu_height(std::size_t staff_rows) noexcept;

/// The menu panel's top-left corner for an `anchor` in a window of logical size `window`: to
/// the right of and below the anchor, flipped left or up (never past 0) where a menu of
/// `width` × `height` would cross the right or bottom edge; an exact fit does not flip.
[[nodiscard]] std::array<float, 2> place_menu(std::array<float, 2> anchor,
                                              std::array<float, 2> window, float width,
                                              float height) noexcept;

/// The layout of a player menu's panel: `width` wide at `at` (interface units, absolute),
/// its rows in a padded column.
[[nodiscard]] ui::Node menu_panel_node(std::array<float, 2> at, float width);

/// Where the menu is anchored, in interface units: the cursor (physical pixels) when it lies
/// inside the surface, else the surface's centre. Divides by the surface's scale factor and
/// by `ui_scale`. Also gives the logical window size.
struct MenuAnchor {
    std::array<float, 2> anchor{};
    std::array<float, 2> window{};
};
[[nodiscard]] MenuAnchor menu_anchor(const ui::UiSurface& surface, float ui_scale,
                                     std::optional<glm::vec2> cursor_physical) noexcept;

// --- Systems ---

/// Takes both requests out of `Inspecting` every frame and, with a session and a surface,
/// opens the menu for the frame's unit (which wins) or for the friend, replacing an open one.
/// A subject that resolves to no unit or a friend missing from the session's list opens
/// nothing; a unit that is not placed in the world still gets its menu. A friend's menu gets
/// the staff actions of the player's rank, as a player's does.
void open_unit_menu(ecs::NonSend<online::NetState> net, ecs::Res<Target> target,
                    ecs::Res<Focus> focus, ecs::OptRes<input::InputState> input,
                    ecs::OptRes<ui::UiSurface> surface,
                    ecs::OptRes<ui::UiScale> scale, ecs::OptRes<StaffRank> rank,
                    ecs::ResMut<Inspecting> inspecting);

/// Makes the menu's entities follow `Inspecting::menu`: rebuilt whole whenever the description
/// differs from the one last built, despawned when it is none.
void show_unit_menu(ecs::Res<Inspecting> inspecting,
                    ecs::Query<ecs::Entity, ecs::With<MenuRoot>> roots,
                    ecs::Local<std::optional<UnitMenu>> built, ecs::Commands cmds);

}  // namespace vornhall::play
