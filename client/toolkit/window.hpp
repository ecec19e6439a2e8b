#pragma once
// Window keys and popovers: Escape dismisses the topmost visible `Dismissable` window, Enter
// (or keypad Enter) confirms the topmost visible `Confirmable` one, and a left or right
// mouse press outside an open `Popover` dismisses it. Nothing is closed here: `Dismiss` or
// `Confirm` is triggered on the window, and the screen that spawned it decides what happens
// in an observer on that entity. While the game menu is busy or captures a key for a binding
// (`menu::MenuState`), Escape and Enter are left to it. Also the close button of a window's
// corner (`spawn_close_button`).

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>

#include "engine/app/app.hpp"
#include "engine/input/input_state.hpp"
#include "engine/ui/ui_plugin.hpp"

namespace vornhall::toolkit {

/// Adds `window_keys` and `dismiss_popovers` to the Input phase of `PlaySet`.
struct WindowPlugin {
    void build(ecs::App& app) const;
};

/// The window keys' set in `PlaySet::Input`. After `Keys`, an Escape or Enter that a window
/// took is consumed.
enum class WindowSet : std::uint8_t {
    Keys = 0,
};

/// Marker: Escape may dismiss this window root.
struct Dismissable {
    bool operator==(const Dismissable&) const = default;
};

/// Marker: Enter or keypad Enter may confirm this window root.
struct Confirmable {
    bool operator==(const Confirmable&) const = default;
};

/// Marker: a transient pane that a left or right mouse press outside it dismisses (and
/// Escape, like any dismissable window).
struct Popover {
    using Requires = std::tuple<Dismissable, ui::RelativeCursorPosition>;
    bool operator==(const Popover&) const = default;
};

/// Marker of the close button in a window's corner; its action is the screen's own.
struct CloseX {
    bool operator==(const CloseX&) const = default;
};

/// Entity event: the target window should go away (Escape, or a press outside a popover).
struct Dismiss {};

/// Entity event: the target window's main action was asked for (Enter).
struct Confirm {};

/// One candidate window as the window keys see it.
struct StackedWindow {
    ecs::Entity entity;
    /// The entity and all its ancestors are visible.
    bool is_visible = true;
    /// Its global z-index; 0 when it has none.
    int z = 0;
};

/// Clears this frame's press of a key from both the physical and the logical view, so systems
/// later in the frame no longer see it.
void consume_key_press(input::InputState& input, input::KeyCode code, input::NamedKey named);

/// The topmost of `windows`: the greatest z among the visible ones, ties to the larger
/// entity id (`Entity::to_bits`); none when none is visible.
[[nodiscard]] std::optional<ecs::Entity> topmost_window(std::span<const StackedWindow> windows);

/// The close button in a window panel's top right corner (`CloseX`, `CloseArt`): the minimise
/// art, or a gold cross while that art is missing for good. The caller attaches what a click
/// does.
ecs::Entity spawn_close_button(ecs::Commands& cmds, ecs::Entity panel, std::string_view name);

}  // namespace vornhall::toolkit
