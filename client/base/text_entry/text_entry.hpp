#pragma once
// Typing with Control, Alt or AltGr held: characters composed with AltGr (which the
// platform reports together with Control and Alt) reach the focused text field. Presses
// that do not meet the rules below stay with the field's own handling.
//
// The rules are kept apart from the interface toolkit: `type_into_field` decides on one
// focused key press and edits the field through `TypingTarget`; the plugin applies them to
// the UI layer's focused text fields.

#include <optional>
#include <string>
#include <string_view>

#include "engine/app/app.hpp"
#include "engine/input/button_input.hpp"
#include "engine/input/keyboard.hpp"

namespace vornhall::base {

/// Which of the four modifiers are held (either side of the keyboard counts).
struct ModifierFlags {
    bool control = false;
    bool alt = false;
    bool alt_graph = false;
    bool super = false;
    bool operator==(const ModifierFlags&) const = default;
};

/// The held flags from the logical-key state.
[[nodiscard]] ModifierFlags modifier_flags(const input::ButtonInput<input::Key>& logical_keys);

/// Whether text typed with these modifiers goes into the field here: never with Super;
/// with Control and Alt; with Control and AltGr; with Alt and AltGr; not otherwise.
[[nodiscard]] bool modifiers_insert_text(ModifierFlags flags);

/// One keyboard event delivered to the focused entity.
struct FocusedKey {
    input::Key logical_key;
    input::ButtonState state = input::ButtonState::Pressed;
    /// The text the key produced, if any.
    std::optional<std::string> text;
};

/// The focused entity as a text field, as far as typing into it goes.
class TypingTarget {
public:
    virtual ~TypingTarget() = default;
    /// A text input that is writable, not disabled and ready for edits.
    [[nodiscard]] virtual bool accepts_typing() const = 0;
    /// Inserts where the field's own editor puts typed text, and marks the text changed.
    virtual void insert(std::string_view text) = 0;
};

/// The text this press puts into a field, or none: a press (repeats count) of a character
/// key or an unidentified one, carrying text without control characters (U+0000–U+001F,
/// U+007F–U+009F), with modifiers that `modifiers_insert_text` allows.
[[nodiscard]] std::optional<std::string_view> typed_text(const FocusedKey& key,
                                                         ModifierFlags flags);

/// Inserts the press's text into the field when every rule holds; true means the press
/// was used and must not bubble to the field's ancestors.
bool type_into_field(const FocusedKey& key, ModifierFlags flags, TypingTarget& field);

/// Adds the observer that types into the focused text field: for each key event the UI
/// layer delivers to the focused `ui::TextInput` while Control is held, the frame's text
/// (carried by the frame's last press) goes in by the rules above, and the event stops
/// bubbling. Without Control the field types the text itself. A field is ready for edits
/// while no input-method composition runs.
struct TextEntryPlugin {
    void build(ecs::App& app) const;
};

}  // namespace vornhall::base
