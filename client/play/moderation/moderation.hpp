#pragma once
// Moderation: the signed-in player's staff rank follows the server (`StaffRank`); a staff
// member's player menus end with a "Moderation" section (`spawn_staff_actions`) whose rows send
// the simple staff actions at once or open the staff dialog, a modal panel where a length is
// chosen and a reason typed before a mute or a ban is sent. The dialog works in the lobby and
// in the world and closes when either is left. The server authorises every staff action; the
// client never checks the rank again when it sends one.
//
// Index: Plugin and sets · Staff rank · Staff actions section · Staff dialog · Dialog
// components

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/app/app.hpp"
#include "engine/ui/color.hpp"
#include "engine/ui/decoration.hpp"
#include "engine/ui/picking.hpp"

#include "client/play/shared/staff_action.hpp"
#include "protocol/client_messages.hpp"

namespace vornhall::online {
struct NetState;
}  // namespace vornhall::online

namespace vornhall::play {

// --- Plugin and sets ---

/// Creates `StaffRank` and `StaffDialog` (each unless present), follows the rank every frame in
/// every state, runs the dialog's chained systems in `ModerationSet::Dialog` and closes the
/// dialog when the lobby or the world is left.
struct ModerationPlugin {
    void build(ecs::App& app) const;
};

/// The staff dialog's update group (in the lobby and the world), before the window keys:
/// after it, an Escape or Enter the open dialog took is consumed and `MenuState::moderating`
/// tells whether a dialog is open.
enum class ModerationSet : std::uint8_t {
    Dialog = 0,
};

// --- Staff rank ---

/// The signed-in player's staff rank (resource; none at start and after a disconnection).
struct StaffRank {
    enum class Level : std::uint8_t {
        /// Mutes and the supporter status only.
        Limited = 0,
        /// Every staff action.
        Full = 1,
        /// No staff rank.
        None = 2,
    };
    Level level = Level::None;
    bool operator==(const StaffRank&) const = default;
};

/// The rank the titles message's staff field gives: absent none, false `Limited`, true `Full`.
[[nodiscard]] StaffRank staff_rank_from(std::optional<bool> staff) noexcept;

// --- Staff actions section ---

/// The row's label: "Info", "Kick", "Mute...", "Unmute", "Ban...", "Ban with IP...",
/// "Grant Supporter", "Revoke Supporter".
[[nodiscard]] std::string_view staff_action_label(StaffAction action) noexcept;

/// The rows a rank offers: `Limited` "Mute...", "Unmute", "Grant Supporter", "Revoke
/// Supporter"; `Full` all eight in order; none no rows.
[[nodiscard]] std::span<const StaffAction> staff_actions_for(StaffRank rank) noexcept;

/// What a row sends at once; none for the three rows that open the staff dialog.
[[nodiscard]] std::optional<protocol::StaffAction> simple_staff_action(StaffAction action);

/// Closes the menu a staff row belongs to; queued on the world before the row acts.
using CloseMenu = void (*)(ecs::World&);

/// Queues the "Moderation" section as the panel's next children: a thin separator, the header
/// and one row per action in order, each acting on `name` after queuing `close`. An empty list
/// spawns nothing at all.
void spawn_staff_actions(ecs::Commands& cmds, ecs::Entity panel, std::string_view name,
                         std::span<const StaffAction> actions, CloseMenu close);

/// A menu row lights up while the pointer is over it (the player menus' rows share these).
void highlight_menu_row(ecs::Trigger<ui::Pointer<ui::Over>> over,
                        ecs::Query<ui::BackgroundColor&> rows);
void unhighlight_menu_row(ecs::Trigger<ui::Pointer<ui::Out>> out,
                          ecs::Query<ui::BackgroundColor&> rows);

/// Stops a click here, so it never reaches what lies behind (a panel's padding and gaps).
void stop_click(ecs::Trigger<ui::Pointer<ui::Click>> click);

/// The looks of menu rows and their section (sRGB with alpha).
namespace menu_row_look {
inline constexpr ui::Color hovered = ui::srgba(0.30f, 0.24f, 0.05f, 0.90f);
inline constexpr ui::Color plain{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr ui::Color separator = ui::srgba(0.85f, 0.70f, 0.30f, 0.35f);
inline constexpr ui::Color header = ui::srgba(0.25f, 0.85f, 1.0f, 1.0f);
inline constexpr float label_size = 13.0f;
}  // namespace menu_row_look

/// Queues one menu row under `panel`: padding 6 by 2, transparent, with its white label and
/// the hover observers; the caller attaches what a click does. The row's entity.
ecs::EntityCommands spawn_menu_row_node(ecs::Commands& cmds, ecs::Entity panel,
                                        std::string_view label);

// --- Staff dialog ---

/// What the staff dialog sends.
enum class StaffDialogKind : std::uint8_t {
    Mute = 0,
    Ban = 1,
    BanWithIp = 2,
};

/// One length the dialog offers.
struct LengthOption {
    std::string_view label;
    /// None: permanent.
    std::optional<std::uint64_t> seconds;
};

/// The mute lengths, in button order.
inline constexpr std::array<LengthOption, 5> MUTE_LENGTHS = {{
    {"15m", 900},
    {"1h", 3600},
    {"1d", 86400},
    {"7d", 604800},
    {"Perm", std::nullopt},
}};
/// The ban lengths (also for a ban with IP), in button order.
inline constexpr std::array<LengthOption, 4> BAN_LENGTHS = {{
    {"1d", 86400},
    {"7d", 604800},
    {"30d", 2592000},
    {"Perm", std::nullopt},
}};

/// The length table of a kind.
[[nodiscard]] std::span<const LengthOption> lengths_of(StaffDialogKind kind) noexcept;
/// The kind's title word and confirm label: "Mute", "Ban", "Ban with IP".
[[nodiscard]] std::string_view dialog_label(StaffDialogKind kind) noexcept;
/// The kind's description line.
[[nodiscard]] std::string_view dialog_description(StaffDialogKind kind) noexcept;

/// The staff action a confirmed dialog sends: Mute, or Ban with the network flag for
/// `BanWithIp`.
[[nodiscard]] protocol::StaffAction dialog_action(StaffDialogKind kind,
                                                  std::optional<std::uint64_t> duration,
                                                  std::string reason);

/// An open staff dialog.
struct OpenStaffDialog {
    /// The player the action is for.
    std::string player;
    /// The chosen entry of the kind's length table.
    std::uint64_t length = 0;
    StaffDialogKind kind = StaffDialogKind::Mute;
    bool operator==(const OpenStaffDialog&) const = default;
};

/// The staff dialog (resource; none: closed). Setting it opens the dialog, replacing an open
/// one; for the same player and kind only the chosen length changes and the typed reason stays.
struct StaffDialog {
    std::optional<OpenStaffDialog> open;
    bool operator==(const StaffDialog&) const = default;
};

/// Characters the reason field takes.
inline constexpr std::size_t reason_limit = 120;

/// The confirm button's tooltip while there is no reason.
inline constexpr std::string_view no_reason_tip = "Type a reason first.";

/// Confirms the dialog with `reason`: a blank reason keeps it open and sends nothing; otherwise
/// the dialog closes and, with a live session, its staff action goes out with the reason
/// trimmed and the chosen length's duration.
void confirm_staff_dialog(StaffDialog& dialog, std::string_view reason, online::NetState& net);

// --- Dialog components ---

/// The dialog's full-window root (marker); every dialog widget descends from it.
struct DialogRoot {
    bool operator==(const DialogRoot&) const = default;
};

/// A length button: its entry of the kind's length table.
struct LengthChoice {
    std::uint64_t index = 0;
    bool operator==(const LengthChoice&) const = default;
};

/// The reason text field (marker).
struct ReasonField {
    bool operator==(const ReasonField&) const = default;
};

/// The placeholder over the empty reason field (marker).
struct ReasonHint {
    bool operator==(const ReasonHint&) const = default;
};

/// The confirm button's label (marker).
struct ConfirmLabel {
    bool operator==(const ConfirmLabel&) const = default;
};

/// The dialog's looks (sRGB with alpha).
namespace staff_dialog_look {
inline constexpr ui::Color shade = ui::srgba(0.0f, 0.0f, 0.0f, 0.35f);
inline constexpr ui::Color chosen = ui::srgba(0.30f, 0.24f, 0.05f, 0.90f);
inline constexpr ui::Color unchosen = ui::srgba(0.12f, 0.10f, 0.08f, 0.95f);
inline constexpr ui::Color border = ui::srgba(0.62f, 0.50f, 0.25f, 1.0f);
inline constexpr ui::Color muted = ui::srgba(0.60f, 0.58f, 0.52f, 1.0f);
inline constexpr ui::Color gold = ui::srgba(1.0f, 0.82f, 0.0f, 1.0f);
inline constexpr ui::Color grey = ui::srgba(0.50f, 0.48f, 0.42f, 1.0f);
inline constexpr ui::Color field = ui::srgba(0.02f, 0.02f, 0.03f, 0.85f);
inline constexpr ui::Color field_border = ui::srgba(0.85f, 0.70f, 0.30f, 0.35f);
inline constexpr int z = 50;
}  // namespace staff_dialog_look

}  // namespace vornhall::play
