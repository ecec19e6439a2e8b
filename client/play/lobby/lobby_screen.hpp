#pragma once
// The lobby screen laid over the town: the heroes panel on the right, the social panel on the
// left (hidden until the social panel shows it) and, at the top centre, the bar with the
// bracket buttons, the enter button and the practice button above two status lines.
// `spawn_lobby_ui` builds the whole tree once per visit to the town; the lobby's Town systems,
// the roster and the social panel find its parts by the markers below and fill them in.
//
// Sections: Markers -- Building -- Button actions

#include <cstdint>
#include <string_view>

#include "engine/app/app.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/play/lobby/lobby_plugin.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/settings/settings.hpp"
#include "client/toolkit/button.hpp"

namespace vornhall::play {

// --- Markers ---

/// Which enter button a label belongs to; the label's parent is the button (component on
/// the label text).
enum class EnterLabel : std::uint8_t {
    /// The unrated join button of the battlemaster's dialog (`enter_zizor<false>`).
    Unrated = 0,
    /// The rated join button of the battlemaster's dialog (`enter_zizor<true>`).
    Rated = 1,
    /// The single enter button of the top bar (`enter_zizor<true>`).
    TopBar = 2,
};

/// The first status line under the top bar (marker).
struct ConnectionLine {};
/// The second status line under the top bar: the queue's details (marker).
struct QueueDetail {};

/// The scrolling body of the heroes panel (marker).
struct HeroesBody {};
/// The roster's title picker, hidden at spawn (marker).
struct TitlePicker {};
/// The node the roster spawns its hero rows into (marker).
struct List {};
/// The roster's description of the chosen hero (marker).
struct Description {};
/// The roster's error text (marker).
struct ErrorLine {};
/// The fold button's sign, "−" or "+" (marker).
struct FoldSign {};
/// The node that holds the "Spells & Talents" button (marker).
struct SheetHolder {};

/// The social panel, hidden at spawn (marker).
struct SocialPanel {};
/// The social panel's online count line (marker).
struct OnlineLine {};
/// The friends count beside the "Friends" heading (marker).
struct FriendsCount {};
/// The scroll area of the friend rows (marker).
struct FriendsList {};
/// The block shown when the player has no friends, hidden at spawn (marker).
struct NoFriends {};
/// The framed box around the add-friend field (marker).
struct AddFriendFrame {};
/// The "Add Friend" hint drawn over the empty field (marker).
struct AddFriendHint {};
/// The add-friend text field (marker).
struct AddFriendField {};
/// The node the social panel spawns its party rows into (marker).
struct PartyList {};

namespace lobby_look {
inline constexpr ui::Color gold = ui::srgba(1.0f, 0.82f, 0.0f, 1.0f);
inline constexpr ui::Color pale = ui::srgba(0.75f, 0.72f, 0.62f, 1.0f);
inline constexpr ui::Color muted = ui::srgba(0.5f, 0.48f, 0.42f, 1.0f);
inline constexpr ui::Color bronze = ui::srgba(0.62f, 0.5f, 0.25f, 1.0f);
inline constexpr ui::Color button_fill = ui::srgba(0.12f, 0.1f, 0.08f, 0.95f);
inline constexpr ui::Color chosen_fill = ui::srgba(0.30f, 0.24f, 0.05f, 0.9f);
}  // namespace lobby_look

/// The most characters the add-friend field takes.
inline constexpr std::size_t add_friend_limit = 32;

// --- Building ---

/// Queues the lobby screen's tree under `root`: the heroes column (with the "Spells & Talents"
/// button), the social panel and the top column, with every button's click observer attached.
void spawn_lobby_ui(ecs::Entity root, ecs::Commands& cmds);

/// A button and its label text.
struct LabelledButton {
    ecs::Entity button;
    ecs::Entity label;
};

/// Queues a carved dark button under `parent` (padding 22 by 8, bronze border, content
/// centred) with a gold `label` of `font_size`; `display` None spawns it hidden.
LabelledButton spawn_carved_button(ecs::Commands& cmds, ecs::Entity parent, std::string_view label,
                                   float font_size, ui::Display display = ui::Display::Flex);

/// Queues a carved dark button under `parent` with a gold `label` of `font_size`, whose click
/// runs `enter_zizor<true>`; the entity of the label text.
ecs::Entity spawn_text_button(ecs::Entity parent, ecs::Commands& cmds, std::string_view label,
                              float font_size);

/// Queues a dark button (`UiButton`, 1 px `border` on every side, the dark fill, content
/// centred) with `node`'s layout; the button's entity.
ecs::EntityCommands spawn_dark_button(ecs::Commands& cmds, ecs::Entity parent, ui::Node node,
                                      ui::Color border);

/// Queues a shadowed label that takes no pointer hits.
ecs::EntityCommands spawn_label(ecs::Commands& cmds, ecs::Entity parent, std::string_view text,
                                float size, ui::Color color);

// --- Button actions ---

/// The fold button: flips `heroes_folded` (fails when `Settings` is absent).
void fold_heroes(ecs::Trigger<Clicked> click, ecs::ResMut<Settings> settings);

/// The social button: flips `social_closed` (fails when `Settings` is absent).
void press_social(ecs::Trigger<Clicked> click, ecs::ResMut<Settings> settings);

/// The social panel's close button: sets `social_closed`.
void close_social_panel(ecs::Trigger<Clicked> click, ecs::ResMut<Settings> settings);

}  // namespace vornhall::play
