/*
 * Turns a key press held with AltGr-style modifiers into text in the focused UI field. The
 * observer builds a key record from the UI event and the frame's input, wraps the field's
 * components as a typing target and hands both to the toolkit-free rules. Those check the key, its
 * text and the modifiers before the field is asked whether it accepts typing. Only a press that
 * was really inserted stops the event from bubbling.
 */
#include "client/base/text_entry/text_entry.hpp"

#include "engine/core/unicode.hpp"
#include "engine/input/input_state.hpp"
#include "engine/ui/focus.hpp"
#include "engine/ui/text_input.hpp"

namespace vornhall::base {
namespace {

// Works on decoded code points, not bytes: "É" is C3 89 in UTF-8, and its second byte alone would
// look like a control character from the U+0080 to U+009F range.
bool has_control_character(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Step step = decode_utf8(text, at);
        if (is_control_character(step.code_point)) {
            return true;
        }
        // The loop ends only if each decoded step is at least one byte long.
        at += step.length;
    }
    return false;
}

}  // namespace

ModifierFlags modifier_flags(const input::ButtonInput<input::Key>& logical_keys) {
    using input::named_key;
    using input::NamedKey;
    return ModifierFlags{logical_keys.pressed(named_key(NamedKey::Control)),
                         logical_keys.pressed(named_key(NamedKey::Alt)),
                         logical_keys.pressed(named_key(NamedKey::AltGraph)),
                         logical_keys.pressed(named_key(NamedKey::Super))};
}

// Super is tested first because it overrules every other combination. Control then needs Alt or
// AltGr beside it, so Ctrl+C stays a shortcut; without Control both Alt and AltGr must be held.
bool modifiers_insert_text(ModifierFlags flags) {
    if (flags.super) {
        return false;
    }
    if (flags.control) {
        return flags.alt || flags.alt_graph;
    }
    return flags.alt && flags.alt_graph;
}

// The result is a view into the key's own string, so the key must outlive it.
std::optional<std::string_view> typed_text(const FocusedKey& key, ModifierFlags flags) {
    if (key.state != input::ButtonState::Pressed) {
        return std::nullopt;
    }
    if (key.logical_key.named != input::NamedKey::Character &&
        key.logical_key.named != input::NamedKey::Unidentified) {
        return std::nullopt;
    }
    // Empty text would pass this check, as it holds no control character; the observer below
    // attaches text only when there is some.
    if (!key.text || has_control_character(*key.text)) {
        return std::nullopt;
    }
    if (!modifiers_insert_text(flags)) {
        return std::nullopt;
    }
    return std::string_view(*key.text);
}

bool type_into_field(const FocusedKey& key, ModifierFlags flags, TypingTarget& field) {
    std::optional<std::string_view> text = typed_text(key, flags);
    // False means that the field was left untouched, so the caller can let the event travel on.
    if (!text || !field.accepts_typing()) {
        return false;
    }
    field.insert(*text);
    return true;
}

namespace {

using namespace ecs;

/// A toolkit text field as a typing target: ready while no input-method composition runs.
class FieldTarget final : public TypingTarget {
public:
    FieldTarget(Mut<ui::TextInput> value, Mut<ui::TextInputState> state)
        : value_(value), state_(state) {}
    [[nodiscard]] bool accepts_typing() const override { return state_.get().preedit.empty(); }
    void insert(std::string_view text) override { ui::insert_text(*value_, *state_, text); }

private:
    Mut<ui::TextInput> value_;
    Mut<ui::TextInputState> state_;
};

/// Whether `key` is the frame's last press: the frame's text belongs to that one.
bool is_last_press(const input::InputState& input, const input::KeyboardInput& key) {
    // Searches backwards and stops at the first press found. With press A, press E, release A in
    // one frame, the release is skipped and only E matches.
    for (auto it = input.key_events.rbegin(); it != input.key_events.rend(); ++it) {
        if (it->state == input::ButtonState::Pressed) {
            // The state of `key` is not compared, so a release of the last pressed key can match
            // too; `typed_text` turns it away by its state.
            return it->key_code == key.key_code && it->logical_key == key.logical_key &&
                   it->repeat == key.repeat && it->window == key.window;
        }
    }
    return false;
}

void type_into_focused_field(Trigger<ui::FocusedInput<input::KeyboardInput>> trigger,
                             Res<input::InputState> input,
                             Query<ui::TextInput&, ui::TextInputState&> fields) {
    // NOTE: without Control held the field types the frame's text itself; inserting it here
    // too would type it twice.
    if (!input->modifiers.control()) {
        return;
    }
    const input::KeyboardInput& key = trigger->input;
    // Starts without text, so an earlier press in the same frame inserts nothing and the frame's
    // text is not typed for it as well.
    FocusedKey focused{key.logical_key, key.state, std::nullopt};
    if (!input->text.empty() && is_last_press(input.get(), key)) {
        focused.text = input->text;
    }
    auto field = fields.get(trigger.target());
    // A focused entity without both text input components is left alone, and its event keeps
    // bubbling.
    if (!field) {
        return;
    }
    auto [value, state] = *field;
    FieldTarget target(value, state);
    if (type_into_field(focused, modifier_flags(input->logical_keys), target)) {
        trigger.propagate(false);
    }
}

}  // namespace

// The observer is added to the app and not to one entity, which is why it has to look up the
// target's components itself.
void TextEntryPlugin::build(ecs::App& app) const { app.add_observer(type_into_focused_field); }

}  // namespace vornhall::base
