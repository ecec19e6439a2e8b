#pragma once
// The secret fields (Password and Confirm): their edit operations, the keyboard observer
// that applies them to the focused field, `finish_paste`, which inserts finished clipboard
// reads, and `show_secret_fields`, which draws each field's text as dots or in plain with a
// blinking caret. The text lives in `Secret` only: it is never copied or cut to the
// clipboard and never reaches the UI layer's text input.
//
// The form builder attaches the observer to each secret field entity it spawns:
//
//     ecs::EntityCommands field = cmds.spawn(Field::Password, Secret{}, ...);
//     observe_secret_keys(field);
//
// The entity also needs a `ui::TabIndex` (given by `update_tab_order`) so the UI layer
// focuses it and delivers its keys, and one child text entity marked `Dots` with two span
// children: first the `Caret` span, then the span for the text after the caret.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/input/input_state.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/ui/clipboard.hpp"
#include "engine/ui/focus.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/text_input.hpp"

#include "client/play/sign_in/screen.hpp"

namespace vornhall::sign_in {

// --- Edit operations ---
// Every operation works on characters (Unicode scalar values), keeps 0 <= caret <= the
// number of characters, and first resolves a whole-text selection (see each one).

/// Inserts typed or pasted text at the caret, at most up to `limit` characters in all.
/// A selection is replaced; control characters (U+0000–U+001F, U+007F–U+009F) and
/// ill-formed UTF-8 are dropped; input past the limit is dropped.
void insert_text(Secret& secret, std::string_view input, std::size_t limit);
/// Removes the character before the caret; a selection empties the field.
void delete_back(Secret& secret);
/// Removes the character at the caret; a selection empties the field.
void delete_forward(Secret& secret);
/// Removes everything before the caret; a selection empties the field.
void delete_to_start(Secret& secret);
/// Moves the caret by `delta` characters, held inside the text. With a selection the caret
/// goes to the start (negative delta) or the end (otherwise) and the selection ends.
void move_caret(Secret& secret, std::ptrdiff_t delta);
/// Puts the caret after the last character and ends a selection.
void caret_to_end(Secret& secret);
/// Puts the caret before the first character and ends a selection.
void caret_to_start(Secret& secret);

/// The byte offset of the `chars`-th character (the end when the text is shorter).
[[nodiscard]] std::size_t byte_offset(std::string_view text, std::size_t chars);

/// The first line of a pasted text: up to the first line feed, without it and without a
/// carriage return right before it; a text without a line feed whole.
[[nodiscard]] std::string_view first_line(std::string_view text);

// --- Keys ---

/// The modifiers a secret field looks at.
struct KeyModifiers {
    /// Control or the system (Super) key is held.
    bool command = false;
    /// Alt or AltGr is held; with `command` it is the AltGr combination, which types.
    bool alt = false;
    bool operator==(const KeyModifiers&) const = default;
};

/// What a key press did to a secret field.
enum class KeyOutcome : std::uint8_t {
    /// Not for the field: the event goes on to the field's ancestors.
    Ignored,
    /// Edited (or deliberately did nothing, as copy and cut do); the event stops here.
    Handled,
    /// A clipboard read is asked for; the caller stores it in `pending_paste`.
    PasteRequested,
};

/// The modifiers held when the `index`-th key event of the frame came, from the logical keys.
[[nodiscard]] KeyModifiers key_modifiers(const input::InputState& input, std::size_t index);

/// The text that the `index`-th key event of the frame produced, if any. The input layer
/// gathers a frame's text in one string, so it belongs to the frame's last press of a key
/// that can type (a character, Space, or an unidentified key).
[[nodiscard]] std::optional<std::string_view> produced_text(const input::InputState& input,
                                                            std::size_t index);

/// Applies one key event to a secret field of kind `field`: typing (not with Control or
/// Super unless Alt or AltGr is held too), Left and Right, Home, End, Backspace (with
/// Control or Super: to the start), Delete, select-all (Control/Super+A); copy and cut
/// (Control/Super+C and +X) are taken and do nothing; Control/Super+V asks for a paste.
/// Letters are known by physical key or by the logical key's character, in either case.
/// Releases and other keys (Tab, Enter, ...) are ignored. Does not touch `edited_at`.
KeyOutcome apply_secret_key(Secret& secret, Field field, const input::KeyboardInput& key,
                            std::optional<std::string_view> text, KeyModifiers modifiers);

/// Where the key observer is in the frame's key events (observer-local): the UI layer
/// delivers them to the focused field one by one, in order.
struct KeyCursor {
    /// Index of the next key event of the frame.
    std::size_t next_event = 0;
};

/// Observer of the keys the UI layer delivers to a focused secret field: applies them with
/// `apply_secret_key`, stores a paste as a clipboard read in `pending_paste` (dropping an
/// earlier one), sets `edited_at` to the clock's time after a handled key and stops the
/// event; an ignored key bubbles on. Without `ui::UiClipboard` a paste fails with an error
/// that `finish_paste` logs.
void handle_secret_key(ecs::Trigger<ui::FocusedInput<input::KeyboardInput>> trigger,
                       ecs::Res<input::InputState> input, ecs::Res<ecs::Time> time,
                       ecs::OptRes<ui::UiClipboard> clipboard,
                       ecs::Query<const Field&, Secret&> fields, ecs::Local<KeyCursor> cursor);

/// Attaches `handle_secret_key` to a secret field entity.
void observe_secret_keys(ecs::EntityCommands& field);

// --- Systems ---

/// Takes every answered clipboard read of a secret field: logs an error ("couldn't paste:
/// {}") and leaves the field, or inserts the text's first line within the kind's limit and
/// sets `edited_at`. An unanswered read stays pending; the slot's lock is never waited on
/// longer than it takes to move the answer out.
void finish_paste(ecs::Query<const Field&, Secret&> fields, ecs::Res<ecs::Time> time);

/// Draws each secret field: its `Dots` text holds the part before the caret (bullets, or the
/// plain text while `reveal` is set), the `Caret` span "|" while the field is focused
/// without a selection (blinking: visible 0.53 s, hidden 0.53 s, restarting at `edited_at`)
/// and the other span the part after the caret. A focused field with the whole text selected
/// shows it all in the highlight colour with no caret. Writes only what differs; does
/// nothing without the UI layer's input focus.
void show_secret_fields(
    ecs::Query<ecs::Entity, const Secret&, const ecs::Children&> fields,
    ecs::Query<ui::Text&, ui::TextColor&, const ecs::Children*, ecs::With<Dots>> dots,
    ecs::Query<ui::TextSpan&, ui::TextColor&, ecs::Has<Caret>> spans,
    ecs::OptRes<ui::InputFocus> focus, ecs::Res<ecs::Time> time,
    ecs::Res<SignInScreen> screen);

/// Colours of the secret field display (sRGB).
namespace secret_colors {
inline constexpr ui::Color text = ui::white;
inline constexpr ui::Color selected{1.0f, 0.85f, 0.45f, 1.0f};
inline constexpr ui::Color caret{0.62f, 0.5f, 0.25f, 1.0f};
}  // namespace secret_colors

/// The caret's blink period, seconds; it is visible for the first half.
inline constexpr double caret_blink_period = 1.06;

/// Whether the caret is in its visible phase `now` seconds, the field edited at `edited_at`.
[[nodiscard]] bool is_caret_visible(double now, double edited_at);

}  // namespace vornhall::sign_in
