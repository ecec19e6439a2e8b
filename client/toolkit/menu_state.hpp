#pragma once
// The game menu's shared state: whether the menu is open, which page it shows, the binding
// being captured, and the flags other screens raise while they hold the keyboard. Screens
// that react to keys read it; the chat, the social and spectate panels and the staff dialog
// write their own flags. `MenuPlugin` (menu.hpp) creates it when the app is built and puts it
// back to its defaults whenever the world or the lobby is left.

#include <cstdint>
#include <optional>

#include "client/settings/key_bindings.hpp"

namespace vornhall::toolkit::menu {

/// Marks the game menu's root node (the replay's interface hiding never hides it).
struct MenuRoot {
    bool operator==(const MenuRoot&) const = default;
};

/// The game menu's state (resource).
struct MenuState {
    /// The action whose binding waits for the next bindable input; none when nothing waits.
    std::optional<settings::BoundAction> capturing{};
    /// The key bindings as they were when quick keybind mode began; present exactly while
    /// that mode is on.
    std::optional<settings::KeyBindings> keys_before{};
    /// The game menu window is shown (default false).
    bool open = false;
    /// The HUD layout editor is active (default false).
    bool editing_layout = false;
    /// The chat input line holds the keyboard; written only by the chat (default false).
    bool chat_typing = false;
    /// The social panel's add-friend field or the spectate list's search field holds the
    /// keyboard (default false).
    bool panel_typing = false;
    /// A staff dialog is open (default false).
    bool moderating = false;
    /// The settings page the menu shows, 0 to 5 (default 0); kept while the menu is closed.
    std::uint8_t page = 0;

    /// True when the menu, the layout editor, the chat, a panel's field or a staff dialog
    /// holds the keyboard: gameplay input is then ignored.
    [[nodiscard]] bool menu_busy() const noexcept {
        return open || editing_layout || chat_typing || panel_typing || moderating;
    }
    bool operator==(const MenuState&) const = default;
};

}  // namespace vornhall::toolkit::menu
