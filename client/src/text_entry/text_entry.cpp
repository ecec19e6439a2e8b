/*
 * Decides whether a key event types into a text field, and inserts its text if so. A caller takes
 * the modifiers from the key state with modifier_flags and passes them to type_into_field, which
 * has typed_text filter the event before the field is touched.
 */
#include "client/src/text_entry/text_entry.hpp"

#include "engine/core/unicode.hpp"

namespace vornhall::client {
namespace {

// Looks at decoded code points, not bytes: É is the bytes C3 89, and 0x89 taken alone would pass
// for a control character. Empty text has none.
bool has_control_character(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Step step = decode_utf8(text, at);
        const char32_t c = step.code_point;
        if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) {
            return true;
        }
        at += step.length;
    }
    return false;
}

}  // namespace

ModifierFlags modifier_flags(const input::ButtonInput<input::Key>& logical_keys) {
    using input::NamedKey;
    using input::named_key;
    return ModifierFlags{logical_keys.pressed(named_key(NamedKey::Control)),
                         logical_keys.pressed(named_key(NamedKey::Alt)),
                         logical_keys.pressed(named_key(NamedKey::AltGraph)),
                         logical_keys.pressed(named_key(NamedKey::Super))};
}

bool modifiers_insert_text(ModifierFlags flags) {
    if (flags.super) {
        return false;
    }
    // Control with Alt can be how AltGr arrives, so that pair inserts text, while Control alone
    // does not.
    if (flags.control) {
        return flags.alt || flags.alt_graph;
    }
    return flags.alt && flags.alt_graph;
}

std::optional<std::string_view> typed_text(const FocusedKey& key, ModifierFlags flags) {
    if (key.state != input::ButtonState::Pressed) {
        return std::nullopt;
    }
    // Unidentified keys pass because they may still carry text; other named keys stop here even if
    // they carry some.
    if (key.logical_key.named != input::NamedKey::Character &&
        key.logical_key.named != input::NamedKey::Unidentified) {
        return std::nullopt;
    }
    if (!key.text || has_control_character(*key.text)) {
        return std::nullopt;
    }
    if (!modifiers_insert_text(flags)) {
        return std::nullopt;
    }
    // Borrows the key's text, so the view must not outlive it.
    return std::string_view(*key.text);
}

bool type_into_field(const FocusedKey& key, ModifierFlags flags, TypingTarget& field) {
    std::optional<std::string_view> text = typed_text(key, flags);
    if (!text || !field.accepts_typing()) {
        return false;
    }
    field.insert(*text);
    return true;
}

void TextEntryPlugin::build(ecs::App&) const {
    // TODO: register the observer on the interface toolkit's focused keyboard input once
    // the toolkit's text fields and focus exist; it reads `modifier_flags` from the input
    // state and calls `type_into_field` with the focused field.
}

}  // namespace vornhall::client
