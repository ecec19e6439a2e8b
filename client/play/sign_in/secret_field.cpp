#include "client/play/sign_in/secret_field.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <variant>

#include "engine/core/log.hpp"
#include "engine/core/unicode.hpp"

namespace vornhall::sign_in {

using namespace vornhall::ecs;

namespace {

constexpr std::string_view log_module = "client::sign_in";

/// Ends a selection by emptying the field; true when there was one.
bool clear_selection(Secret& secret) {
    if (!secret.all_selected) {
        return false;
    }
    secret.all_selected = false;
    secret.text.clear();
    secret.caret = 0;
    return true;
}

/// Whether a key is the letter `lower` (physical `code`, or the character in either case).
bool is_letter(const input::KeyboardInput& key, input::KeyCode code, char lower) {
    if (key.key_code == code) {
        return true;
    }
    const std::string& c = key.logical_key.character;
    return key.logical_key.named == input::NamedKey::Character && c.size() == 1 &&
           (c[0] == lower || c[0] == lower - 'a' + 'A');
}

/// A press of a key that can type text, which may own the frame's text.
bool is_typing_press(const input::KeyboardInput& key) {
    if (key.state != input::ButtonState::Pressed) {
        return false;
    }
    const input::NamedKey named = key.logical_key.named;
    return named == input::NamedKey::Character || named == input::NamedKey::Space ||
           named == input::NamedKey::Unidentified;
}

bool same_event(const input::KeyboardInput& a, const input::KeyboardInput& b) {
    return a.key_code == b.key_code && a.logical_key == b.logical_key && a.state == b.state &&
           a.repeat == b.repeat && a.window == b.window;
}

/// A clipboard read for a paste, answered at once by the UI layer's clipboard.
PendingPaste read_clipboard(const ui::UiClipboard* clipboard) {
    if (clipboard == nullptr || !clipboard->source) {
        return std::expected<std::string, std::string>(
            std::unexpected(std::string("there is no clipboard")));
    }
    return clipboard->source->read_text();
}

/// Moves the answer out of a pending read; none while the clipboard has not answered.
std::optional<std::expected<std::string, std::string>> take_answer(PendingPaste& paste) {
    if (auto* ready = std::get_if<std::expected<std::string, std::string>>(&paste)) {
        return std::move(*ready);
    }
    const std::shared_ptr<PasteSlot>& slot = std::get<std::shared_ptr<PasteSlot>>(paste);
    if (!slot) {
        return std::expected<std::string, std::string>(
            std::unexpected(std::string("the clipboard read was lost")));
    }
    std::lock_guard<std::mutex> hold(slot->lock);
    if (!slot->answer) {
        return std::nullopt;
    }
    std::optional<std::expected<std::string, std::string>> answer = std::move(slot->answer);
    slot->answer.reset();
    return answer;
}

}  // namespace

// --- Edit operations ---

void insert_text(Secret& secret, std::string_view input, std::size_t limit) {
    clear_selection(secret);
    std::size_t count = count_scalar_values(secret.text);
    secret.caret = std::min(secret.caret, count);
    std::size_t at = byte_offset(secret.text, secret.caret);
    for (const Utf8Step& step : code_points(input)) {
        // NOTE: ill-formed bytes are dropped rather than kept as U+FFFD: a password holds
        // only what the player could have typed.
        if (!step.is_valid || is_control_character(step.code_point)) {
            continue;
        }
        if (count >= limit) {
            break;
        }
        secret.text.insert(at, input.substr(step.offset, step.length));
        at += step.length;
        ++secret.caret;
        ++count;
    }
}

void delete_back(Secret& secret) {
    if (clear_selection(secret) || secret.caret == 0) {
        return;
    }
    secret.caret = std::min(secret.caret, count_scalar_values(secret.text));
    if (secret.caret == 0) {
        return;
    }
    --secret.caret;
    const std::size_t from = byte_offset(secret.text, secret.caret);
    secret.text.erase(from, decode_utf8(secret.text, from).length);
}

void delete_forward(Secret& secret) {
    if (clear_selection(secret)) {
        return;
    }
    const std::size_t from = byte_offset(secret.text, secret.caret);
    if (from >= secret.text.size()) {
        secret.caret = count_scalar_values(secret.text);
        return;
    }
    secret.text.erase(from, decode_utf8(secret.text, from).length);
}

void delete_to_start(Secret& secret) {
    if (!clear_selection(secret)) {
        secret.text.erase(0, byte_offset(secret.text, secret.caret));
    }
    secret.caret = 0;
}

void move_caret(Secret& secret, std::ptrdiff_t delta) {
    const std::size_t count = count_scalar_values(secret.text);
    if (secret.all_selected) {
        secret.all_selected = false;
        secret.caret = delta < 0 ? 0 : count;
        return;
    }
    const std::size_t caret = std::min(secret.caret, count);
    if (delta < 0) {
        const auto back = static_cast<std::size_t>(-(delta + 1)) + 1;
        secret.caret = back >= caret ? 0 : caret - back;
    } else {
        secret.caret = std::min(count, caret + std::min(static_cast<std::size_t>(delta), count));
    }
}

void caret_to_end(Secret& secret) {
    secret.all_selected = false;
    secret.caret = count_scalar_values(secret.text);
}

void caret_to_start(Secret& secret) {
    secret.all_selected = false;
    secret.caret = 0;
}

std::size_t byte_offset(std::string_view text, std::size_t chars) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < chars && at < text.size(); ++i) {
        at += decode_utf8(text, at).length;
    }
    return at;
}

std::string_view first_line(std::string_view text) {
    const std::size_t feed = text.find('\n');
    if (feed == std::string_view::npos) {
        return text;
    }
    std::string_view line = text.substr(0, feed);
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

// --- Keys ---

KeyModifiers key_modifiers(const input::InputState& input, std::size_t index) {
    using input::named_key;
    using input::NamedKey;
    return KeyModifiers{
        is_held_at(input, index, named_key(NamedKey::Control)) ||
            is_held_at(input, index, named_key(NamedKey::Super)),
        is_held_at(input, index, named_key(NamedKey::Alt)) ||
            is_held_at(input, index, named_key(NamedKey::AltGraph)),
    };
}

std::optional<std::string_view> produced_text(const input::InputState& input, std::size_t index) {
    if (input.text.empty() || index >= input.key_events.size() ||
        !is_typing_press(input.key_events[index])) {
        return std::nullopt;
    }
    for (std::size_t later = index + 1; later < input.key_events.size(); ++later) {
        if (is_typing_press(input.key_events[later])) {
            return std::nullopt;
        }
    }
    return std::string_view(input.text);
}

KeyOutcome apply_secret_key(Secret& secret, Field field, const input::KeyboardInput& key,
                            std::optional<std::string_view> text, KeyModifiers modifiers) {
    using input::KeyCode;
    using input::NamedKey;
    if (key.state != input::ButtonState::Pressed) {
        return KeyOutcome::Ignored;
    }
    if (key.logical_key.named == NamedKey::Paste) {
        return KeyOutcome::PasteRequested;
    }
    // NOTE: Control with Alt is how many layouts report AltGr, which types characters.
    const bool shortcut = modifiers.command && !modifiers.alt;
    if (shortcut) {
        if (is_letter(key, KeyCode::KeyV, 'v')) {
            return KeyOutcome::PasteRequested;
        }
        if (is_letter(key, KeyCode::KeyA, 'a')) {
            secret.all_selected = !secret.text.empty();
            return KeyOutcome::Handled;
        }
        // NOTE: a secret is never copied or cut; the keys are taken so nothing else does.
        if (is_letter(key, KeyCode::KeyC, 'c') || is_letter(key, KeyCode::KeyX, 'x')) {
            return KeyOutcome::Handled;
        }
    }
    switch (key.logical_key.named) {
        case NamedKey::Character:
        case NamedKey::Space:
            if (shortcut) {
                return KeyOutcome::Ignored;
            }
            if (text) {
                insert_text(secret, *text, max_chars_of(field));
            }
            return KeyOutcome::Handled;
        case NamedKey::Unidentified:
            if (shortcut || !text) {
                return KeyOutcome::Ignored;
            }
            insert_text(secret, *text, max_chars_of(field));
            return KeyOutcome::Handled;
        case NamedKey::ArrowLeft:
            move_caret(secret, -1);
            return KeyOutcome::Handled;
        case NamedKey::ArrowRight:
            move_caret(secret, 1);
            return KeyOutcome::Handled;
        case NamedKey::Home:
            caret_to_start(secret);
            return KeyOutcome::Handled;
        case NamedKey::End:
            caret_to_end(secret);
            return KeyOutcome::Handled;
        case NamedKey::Backspace:
            if (modifiers.command) {
                delete_to_start(secret);
            } else {
                delete_back(secret);
            }
            return KeyOutcome::Handled;
        case NamedKey::Delete:
            delete_forward(secret);
            return KeyOutcome::Handled;
        default:
            return KeyOutcome::Ignored;
    }
}

void handle_secret_key(Trigger<ui::FocusedInput<input::KeyboardInput>> trigger,
                       Res<input::InputState> input, Res<Time> time,
                       OptRes<ui::UiClipboard> clipboard, Query<const Field&, Secret&> fields,
                       Local<KeyCursor> cursor) {
    // NOTE: the input state is rewritten at the start of every frame, so a change since this
    // observer's last run means the frame's first key event.
    if (input.is_changed()) {
        cursor->next_event = 0;
    }
    const std::size_t index = cursor->next_event++;
    const input::KeyboardInput& key = trigger->input;
    auto found = fields.get(trigger.target());
    if (!found || key.state != input::ButtonState::Pressed) {
        return;
    }
    auto [field, secret] = *found;
    const input::InputState& in = input.get();
    std::optional<std::string_view> text;
    KeyModifiers modifiers = key_modifiers(in, in.key_events.size());
    if (index < in.key_events.size() && same_event(in.key_events[index], key)) {
        text = produced_text(in, index);
        modifiers = key_modifiers(in, index);
    }
    // NOTE: an ignored key leaves the field as it was, so it is not marked changed.
    Secret& edited = secret.bypass_change_detection();
    const KeyOutcome outcome = apply_secret_key(edited, field, key, text, modifiers);
    if (outcome == KeyOutcome::Ignored) {
        return;
    }
    secret.set_changed();
    if (outcome == KeyOutcome::PasteRequested) {
        edited.pending_paste = read_clipboard(clipboard ? &clipboard.get() : nullptr);
    }
    edited.edited_at = time->elapsed_secs();
    trigger.propagate(false);
}

void observe_secret_keys(EntityCommands& field) {
    field.observe(handle_secret_key);
}

// --- Systems ---

void finish_paste(Query<const Field&, Secret&> fields, Res<Time> time) {
    for (auto [field, secret] : fields) {
        if (!secret.get().pending_paste) {
            continue;
        }
        std::optional<std::expected<std::string, std::string>> answer =
            take_answer(*secret.bypass_change_detection().pending_paste);
        if (!answer) {
            continue;
        }
        secret->pending_paste.reset();
        if (!*answer) {
            log::warn(log_module, "couldn't paste: {}", answer->error());
            continue;
        }
        insert_text(*secret, first_line(**answer), max_chars_of(field));
        secret->edited_at = time->elapsed_secs();
    }
}

}  // namespace vornhall::sign_in
