#include "client/play/sign_in/caps_lock.hpp"

#include "engine/core/unicode.hpp"

#include "client/play/sign_in/secret_field.hpp"

namespace vornhall::sign_in {

using namespace vornhall::ecs;

std::optional<bool> is_upper_case_letter(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    const Utf8Step step = decode_utf8(text, 0);
    if (!step.is_valid || step.length != text.size()) {
        return std::nullopt;
    }
    if (step.code_point < 0x80) {
        const char c = text[0];
        if (c >= 'a' && c <= 'z') {
            return false;
        }
        if (c >= 'A' && c <= 'Z') {
            return true;
        }
        return std::nullopt;
    }
    // NOTE: beyond ASCII a letter has case when a case mapping changes it; one that both
    // mappings change (a title-case letter) is neither upper nor lower case. A letter that no
    // mapping changes (kra, the ordinal a) types the same whatever Caps Lock is, so it tells
    // nothing even where Unicode calls it lower case.
    const bool lowers = to_lower(text) != text;
    const bool uppers = to_upper(text) != text;
    if (lowers == uppers) {
        return std::nullopt;
    }
    return lowers;
}

void watch_caps_lock(Res<input::InputState> input, OptRes<ui::InputFocus> focus,
                     Query<const Field&> fields, ResMut<CapsLock> caps_lock,
                     ResMut<SignInScreen> screen) {
    const input::InputState& in = input.get();
    for (std::size_t i = 0; i < in.key_events.size(); ++i) {
        const input::KeyboardInput& key = in.key_events[i];
        if (key.state != input::ButtonState::Pressed) {
            continue;
        }
        if (key.key_code == input::KeyCode::CapsLock) {
            if (caps_lock.get().on) {
                caps_lock->on = !*caps_lock.get().on;
            }
            continue;
        }
        const std::optional<std::string_view> text = produced_text(in, i);
        if (text) {
            if (const std::optional<bool> upper = is_upper_case_letter(*text)) {
                // NOTE: Shift as it was at this key, so Shift let go within the same frame
                // still counts for the letter it made.
                const bool shift = is_held_at(in, i, input::KeyCode::ShiftLeft) ||
                                   is_held_at(in, i, input::KeyCode::ShiftRight);
                const bool on = *upper != shift;
                if (caps_lock.get().on != on) {
                    caps_lock->on = on;
                }
            }
        }
        const bool is_edit = text || key.logical_key.named == input::NamedKey::Backspace ||
                             key.logical_key.named == input::NamedKey::Delete;
        if (!is_edit || !focus || !screen.get().error_field) {
            continue;
        }
        auto focused = fields.get(focus.get().entity);
        if (focused && *focused == *screen.get().error_field) {
            screen->error_field.reset();
        }
    }
}

}  // namespace vornhall::sign_in
