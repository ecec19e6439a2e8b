#pragma once
// Key bindings: one binding for each of the game's 35 bindable actions, their stored,
// display and short names, the lookup from an action to its binding, the repair of the
// communication wheel's key after a load, and the combinations that may not be bound.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "engine/input/button_input.hpp"
#include "engine/input/keyboard.hpp"
#include "engine/input/mouse.hpp"
#include "engine/ron/error.hpp"
#include "engine/ron/fwd.hpp"

namespace vornhall::settings {

/// One step of the mouse wheel: `Up` is turned away from the player (positive scroll).
enum class WheelStep : std::uint8_t { Up, Down };

namespace bind_input {
/// A keyboard key by its physical code.
struct Keyboard {
    input::KeyCode key = input::KeyCode::Unidentified;
    bool operator==(const Keyboard&) const = default;
};
/// A mouse button.
struct Mouse {
    input::MouseButton button;
    bool operator==(const Mouse&) const = default;
};
/// One step of the mouse wheel.
struct MouseWheel {
    WheelStep step = WheelStep::Up;
    bool operator==(const MouseWheel&) const = default;
};
}  // namespace bind_input

/// What a binding's input is: a key, a mouse button or a wheel step.
using BindInput = std::variant<bind_input::Keyboard, bind_input::Mouse, bind_input::MouseWheel>;

/// An input and the modifiers that must be held with it.
struct Binding {
    BindInput input = bind_input::Keyboard{};
    bool ctrl = false;
    bool alt = false;
    bool shift = false;

    bool operator==(const Binding&) const = default;
};

/// The `keys` section of the settings: 28 fields, 35 bindings (`hotbar` holds 8).
struct KeyBindings {
    Binding forward;
    Binding back;
    Binding left;
    Binding right;
    Binding jump;
    Binding next_target;
    Binding focus;
    std::array<Binding, 8> hotbar;
    Binding stealth;
    Binding class_2;
    Binding class_3;
    Binding opener;
    Binding trinket;
    Binding utility_2;
    Binding inspect;
    Binding sheet;
    Binding focus_mouseover;
    Binding target_focus;
    Binding zoom_in;
    Binding zoom_out;
    Binding target_self;
    Binding target_teammate_1;
    Binding target_teammate_2;
    Binding target_enemy_1;
    Binding target_enemy_2;
    Binding target_enemy_3;
    Binding callouts;
    Binding social;

    bool operator==(const KeyBindings&) const = default;
};

/// The kind of a bindable action, in the order of their numbers.
enum class BoundKind : std::uint8_t {
    MoveForward, MoveBack, MoveLeft, MoveRight, Jump, NextTarget, SetFocus, HotbarSlot,
    ClassAbility, Opener, Utility, Inspect, Sheet, FocusMouseover, TargetFocus, ZoomIn,
    ZoomOut, TargetSelf, TargetTeammate, TargetEnemy, Callouts, SocialPanel,
};

/// A bindable action: a kind and, for kinds with several bindings, an index (else 0).
struct BoundAction {
    BoundKind kind = BoundKind::MoveForward;
    std::uint8_t index = 0;

    bool operator==(const BoundAction&) const = default;
};

/// The 35 actions in the order the repair and the quick keybind mode walk them.
extern const std::array<BoundAction, 35> ACTION_LIST;

/// The three names of an input: stored (in the settings file), display and short.
struct KeyName {
    std::string_view stored;
    std::string_view display;
    std::string_view short_name;

    bool operator==(const KeyName&) const = default;
};

/// A keyboard key that can be bound, with its stored and display names.
struct NamedKeyRow {
    input::KeyCode key;
    std::string_view stored;
    std::string_view display;
};

/// The 75 keyboard keys that can be bound, in table order.
extern const std::array<NamedKeyRow, 75> KEY_NAMES;

/// The default key bindings.
[[nodiscard]] KeyBindings default_key_bindings();

/// The names of a binding's input (modifiers ignored), or nothing for an unnamed input.
[[nodiscard]] std::optional<KeyName> name_key(const Binding& binding);

/// The stored text: "Ctrl", "Alt", "Shift" as held, then the input's stored name ("?"
/// when unnamed), joined by "-".
[[nodiscard]] std::string binding_text(const Binding& binding);

/// The binding a stored text names, or nothing.
[[nodiscard]] std::optional<Binding> parse_binding(std::string_view text);

/// The display text: as the stored text with the input's display name.
[[nodiscard]] std::string describe_binding(const Binding& binding);

/// The display name of an action.
[[nodiscard]] std::string action_name(BoundAction action);

/// The binding an action uses; out-of-range indexes select the last of their kind.
[[nodiscard]] const Binding& action_binding(const KeyBindings& keys, BoundAction action);

/// The binding an action uses, for changing it.
[[nodiscard]] Binding& action_binding(KeyBindings& keys, BoundAction action);

/// True while the action's input is held (keys ignore their modifiers; wheels never hold).
[[nodiscard]] bool action_held(const KeyBindings& keys, BoundAction action,
                               const input::ButtonInput<input::KeyCode>& keys_held,
                               const input::ButtonInput<input::MouseButton>& buttons_held);

/// True when an action other than `Callouts` has exactly this binding.
[[nodiscard]] bool binding_taken(const KeyBindings& keys, const Binding& binding);

/// Moves a clashing `callouts` binding to the first free of V, B, Z, X (plain keys).
void pick_free_key(KeyBindings& keys);

/// The refusal text for a combination that may not be bound, or nothing.
[[nodiscard]] std::optional<std::string> reserved_binding_message(const Binding& binding);

/// Reads the `keys` section (the value after its field name and colon).
[[nodiscard]] ron::Status read_key_bindings(ron::Reader& reader, KeyBindings& out);

/// Writes the `keys` field: its name and the section's value.
void write_key_bindings(ron::Writer& writer, const KeyBindings& keys);

/// Reads one binding string.
[[nodiscard]] ron::Status read_binding(ron::Reader& reader, Binding& out);

/// Reads one binding string (the same as `read_binding`; lets binding containers read).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Binding& out);

/// Writes one binding's stored text as a string.
void write_value(ron::Writer& writer, const Binding& binding);

}  // namespace vornhall::settings
