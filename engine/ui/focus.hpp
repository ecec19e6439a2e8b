#pragma once
// Keyboard focus: one focused entity (`InputFocus`), focus by click on a node with a
// `TabIndex`, Tab / Shift+Tab through tab groups, and keyboard events delivered to the
// focused entity as `FocusedInput` entity events that bubble to ancestors until stopped.

#include <cstdint>

#include "engine/ecs/entity.hpp"
#include "engine/input/keyboard.hpp"

namespace vornhall::ui {

/// The entity keyboard input goes to (resource; null when none).
struct InputFocus {
    ecs::Entity entity;
    /// True when focus came from the keyboard (show a focus ring).
    bool is_visible = false;
    bool operator==(const InputFocus&) const = default;
};

/// Marker: take focus when spawned.
struct AutoFocus {};

/// Makes a node focusable. Tab visits indices from low to high, equal ones in tree order;
/// negative ones are skipped by Tab but still take focus by click.
struct TabIndex {
    int value = 0;
    bool operator==(const TabIndex&) const = default;
};

/// Groups the focusable nodes below it; groups are visited by `order`, and a modal group
/// keeps Tab inside itself while it holds the focus.
struct TabGroup {
    int order = 0;
    bool is_modal = false;
    bool operator==(const TabGroup&) const = default;
};

/// A keyboard event sent to the focused entity; travels to ancestors until stopped.
template <class E>
struct FocusedInput {
    static constexpr bool propagates = true;
    E input;
};

}  // namespace vornhall::ui
