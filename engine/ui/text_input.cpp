/*
 * Edits a single-line text field from a frame's keyboard, clipboard and input-method events, and
 * works out where its caret stands in pixels. edit_focused_text_input replays the typing in order
 * on copies of the focused field and its state, then writes them back. place_caret_on_press and
 * scroll_text_inputs relate pixels to offsets through shown_text and caret_stops. Two kinds of
 * byte offset meet here: those into the value, which caret and anchor use, and those into the
 * shown text, which holds the pre-edit and may be masked; shown_offset turns the first into the
 * second.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/unicode.hpp"
#include "engine/ui/ui_internal.hpp"

namespace vornhall::ui {

namespace {

/// The offset of the code point boundary before `at`.
std::size_t previous_boundary(std::string_view text, std::size_t at) {
    // UTF-8 is walked from the start, so a step back covers a whole code point. In "aé" (bytes 0,
    // 1 and 2), 3 gives 1 and 1 gives 0; 0 stays 0.
    std::size_t last = 0;
    for (const Utf8Step& step : code_points(text)) {
        if (step.offset >= at) {
            break;
        }
        last = step.offset;
    }
    return last;
}

// `at` must itself be a boundary, as decoding starts there. At or past the end the result is the
// end.
std::size_t next_boundary(std::string_view text, std::size_t at) {
    if (at >= text.size()) {
        return text.size();
    }
    return at + decode_utf8(text, at).length;
}

/// Removes the selected text; true when something was selected.
bool delete_selection(TextInput& input, TextInputState& state) {
    // An anchor equal to the caret selects nothing. It is dropped, and the false result lets
    // Backspace and Delete go on to remove one character.
    if (!state.anchor || *state.anchor == state.caret) {
        state.anchor.reset();
        return false;
    }
    const std::size_t from = std::min(*state.anchor, state.caret);
    const std::size_t to = std::max(*state.anchor, state.caret);
    input.value.erase(from, to - from);
    state.caret = from;
    state.anchor.reset();
    return true;
}

/// Moves the caret, extending the selection when `extend` is set.
void move_caret(TextInputState& state, std::size_t to, bool extend) {
    if (extend) {
        // The first extending move sets the anchor and later ones leave it: in ASCII text, two
        // steps right from caret 2 select bytes 2 and 3. Stepping back to 2 leaves anchor and
        // caret equal, which counts as no selection.
        if (!state.anchor) {
            state.anchor = state.caret;
        }
    } else {
        state.anchor.reset();
    }
    state.caret = to;
}

}  // namespace

std::size_t insert_text(TextInput& input, TextInputState& state, std::string_view text) {
    // NOTE: a single-line field keeps no control characters (pasted line breaks included).
    std::string clean;
    for (const Utf8Step& step : code_points(text)) {
        if (!step.is_valid || step.code_point < 0x20 || step.code_point == 0x7F) {
            continue;
        }
        clean.append(text.substr(step.offset, step.length));
    }
    // The value may have become shorter since the caret was set, and a string insert past the end
    // throws.
    state.caret = std::min(state.caret, input.value.size());
    // The selection goes before the room is counted, so replaced text makes room for the new. With
    // a limit of 5, putting "XYZW" over the "bc" of "abcd" leaves 2 characters used and 3 free,
    // gives "aXYZd" and returns 3.
    delete_selection(input, state);
    std::size_t room = SIZE_MAX;
    if (input.max_chars > 0) {
        // A limit of 0 means none. A value already over its limit gets room 0, where a plain
        // subtraction would wrap round to a huge number; the value itself is not shortened.
        const std::size_t used = count_scalar_values(input.value);
        room = used >= input.max_chars ? 0 : input.max_chars - used;
    }
    std::size_t bytes = 0;
    std::size_t count = 0;
    for (const Utf8Step& step : code_points(clean)) {
        if (count == room) {
            break;
        }
        bytes = step.offset + step.length;
        ++count;
    }
    input.value.insert(state.caret, clean.substr(0, bytes));
    state.caret += bytes;
    return count;
}

namespace detail {

namespace {

/// U+2022 BULLET, which masked fields show for each character.
constexpr std::string_view mask_character = "\u2022";

std::string masked(std::string_view text) {
    std::string out;
    // Each scalar value becomes one bullet of 3 bytes, so a two-byte é grows by one, and offsets
    // into the value don't fit the masked text.
    for (std::size_t i = count_scalar_values(text); i > 0; --i) {
        out.append(mask_character);
    }
    return out;
}

/// What a key press did to a field.
enum class KeyEdit : std::uint8_t { Ignored, Edited, Submitted };

/// Applies one key press to a field: Enter submits the value as it stands; Backspace, Delete,
/// the caret keys and the Control chords edit it; other keys are left alone.
KeyEdit edit_with_key(TextInput& value, TextInputState& state, const input::KeyboardInput& key,
                      const input::Modifiers& held, UiClipboard& clipboard) {
    using input::KeyCode;
    const bool shift = held.shift();
    const bool control = held.control();
    switch (key.key_code) {
        case KeyCode::Backspace:
            // Edited is returned even when there was nothing to delete, as in an empty field: the
            // key still counts as the field's, and apply_typing lists it as taken.
            if (!delete_selection(value, state) && state.caret > 0) {
                const std::size_t from = previous_boundary(value.value, state.caret);
                value.value.erase(from, state.caret - from);
                state.caret = from;
            }
            return KeyEdit::Edited;
        case KeyCode::Delete:
            if (!delete_selection(value, state) && state.caret < value.value.size()) {
                const std::size_t to = next_boundary(value.value, state.caret);
                value.value.erase(state.caret, to - state.caret);
            }
            return KeyEdit::Edited;
        case KeyCode::ArrowLeft:
            // Without Shift the caret moves one code point from where it stands and the selection
            // is dropped; it doesn't jump to the selection's edge.
            move_caret(state, previous_boundary(value.value, state.caret), shift);
            return KeyEdit::Edited;
        case KeyCode::ArrowRight:
            move_caret(state, next_boundary(value.value, state.caret), shift);
            return KeyEdit::Edited;
        case KeyCode::Home:
            move_caret(state, 0, shift);
            return KeyEdit::Edited;
        case KeyCode::End:
            move_caret(state, value.value.size(), shift);
            return KeyEdit::Edited;
        case KeyCode::Enter:
        case KeyCode::NumpadEnter:
            return KeyEdit::Submitted;
        case KeyCode::KeyA:
            if (control) {
                state.anchor = 0;
                state.caret = value.value.size();
            }
            // Without Control the press is ignored here, because its letter comes as a text event
            // of its own. C, X and V work the same way.
            return control ? KeyEdit::Edited : KeyEdit::Ignored;
        case KeyCode::KeyC:
        case KeyCode::KeyX:
            // NOTE: a masked field never hands its value to the clipboard.
            if (control && !value.is_masked && state.anchor && *state.anchor != state.caret) {
                const std::size_t from = std::min(*state.anchor, state.caret);
                const std::size_t to = std::max(*state.anchor, state.caret);
                std::expected<void, std::string> copied =
                    clipboard.source->write_text(value.value.substr(from, to - from));
                // Cut removes the text only once the clipboard has taken it, so a failed write
                // loses nothing.
                if (!copied) {
                    log::warn("ui", "couldn't copy to the clipboard: {}", copied.error());
                } else if (key.key_code == KeyCode::KeyX) {
                    delete_selection(value, state);
                }
            }
            return control ? KeyEdit::Edited : KeyEdit::Ignored;
        case KeyCode::KeyV:
            if (control) {
                std::expected<std::string, std::string> pasted = clipboard.source->read_text();
                if (pasted) {
                    // Pasted text goes the same way as typed text, so the character filter, the
                    // length limit and the replacing of the selection hold for it too.
                    insert_text(value, state, *pasted);
                } else {
                    log::info("ui", "nothing to paste: {}", pasted.error());
                }
            }
            return control ? KeyEdit::Edited : KeyEdit::Ignored;
        default:
            return KeyEdit::Ignored;
    }
}

/// Applies one input-method event to a field: the pre-edit shown, or the composition
/// committed or dropped.
void edit_with_ime(TextInput& value, TextInputState& state, const input::ImeEvent& ime) {
    // The pre-edit stays in the state, outside the value, until it is committed. Each Preedit
    // event replaces it whole, and turning the input method on or off drops what was left of it.
    switch (ime.kind) {
        case input::ImeKind::Preedit:
            state.preedit = ime.text;
            break;
        case input::ImeKind::Commit:
            state.preedit.clear();
            insert_text(value, state, ime.text);
            break;
        case input::ImeKind::Enabled:
        case input::ImeKind::Disabled:
            state.preedit.clear();
            break;
    }
}

/// What a frame's typing did to a field: the value it submitted, if any, and the key presses
/// it took (those that typed text or edited).
struct Typed {
    std::optional<std::string> submitted;
    std::vector<input::KeyboardInput> taken;
};

/// Applies the frame's typing to a field in the order it came, each event with the modifiers
/// held at it.
Typed apply_typing(TextInput& value, TextInputState& state, const input::InputState& in,
                   UiClipboard& clipboard) {
    Typed typed;
    // Starting from the modifiers held before the frame's first event and following each change
    // keeps a Control pressed late in the frame from turning earlier letters into chords.
    input::Modifiers held = in.modifiers_before;
    // NOTE: the window layer reports an input method's commit also as the text it commits,
    // right after it; that text is the commit's and goes in once.
    const std::string* committed = nullptr;
    // NOTE: the window layer sends a key's text right after its press.
    const input::KeyboardInput* last_press = nullptr;
    for (const input::TypingEvent& event : in.typing) {
        // `input::TextInput` is a typed-text event, while plain `TextInput` is the field. Text is
        // dropped while Control is held, and also when it repeats the commit just before it: a
        // commit of "é" followed by the text "é" goes in once.
        if (const auto* text = std::get_if<input::TextInput>(&event)) {
            if ((committed == nullptr || *committed != text->text) && !held.control()) {
                insert_text(value, state, text->text);
                // A plain letter's press is ignored by edit_with_key, and counts as taken only
                // here, when its text arrives.
                if (last_press != nullptr) {
                    typed.taken.push_back(*last_press);
                }
            }
            committed = nullptr;
            last_press = nullptr;
            continue;
        }
        // Any event other than text ends the pairing with a commit, so the same text coming later
        // is typed text and goes in.
        committed = nullptr;
        if (const auto* change = std::get_if<input::ModifiersChanged>(&event)) {
            held = change->modifiers;
        } else if (const auto* key = std::get_if<input::KeyboardInput>(&event)) {
            last_press = nullptr;
            if (key->state != input::ButtonState::Pressed) {
                continue;
            }
            last_press = key;
            const KeyEdit edit = edit_with_key(value, state, *key, held, clipboard);
            if (edit == KeyEdit::Submitted) {
                // A copy from the moment of Enter: later events of the frame may go on editing the
                // value, and a second Enter replaces this one.
                typed.submitted = value.value;
            } else if (edit == KeyEdit::Edited) {
                typed.taken.push_back(*key);
                // The press is already listed, so forgetting it keeps a following text event from
                // listing it twice.
                last_press = nullptr;
            }
        } else if (const auto* ime = std::get_if<input::ImeEvent>(&event)) {
            edit_with_ime(value, state, *ime);
            if (ime->kind == input::ImeKind::Commit) {
                committed = &ime->text;
            }
        }
    }
    return typed;
}

}  // namespace

ShownText shown_text(const TextInput& field, const TextInputState& state) {
    const std::size_t caret = std::min(state.caret, field.value.size());
    const std::string_view value = field.value;
    ShownText shown;
    // The value is masked in two parts, so that the offsets of the pre-edit between them can be
    // noted. With "abcd", caret 2 and pre-edit "xy", a plain field shows "abxycd" with the
    // pre-edit at 2 to 4; a masked one shows six bullets with it at 6 to 12.
    if (field.is_masked) {
        shown.text = masked(value.substr(0, caret));
        shown.preedit_start = shown.text.size();
        shown.text += masked(state.preedit);
        shown.preedit_end = shown.text.size();
        shown.text += masked(value.substr(caret));
    } else {
        shown.text = field.value;
        shown.text.insert(caret, state.preedit);
        shown.preedit_start = caret;
        shown.preedit_end = caret + state.preedit.size();
    }
    return shown;
}

std::size_t shown_offset(const TextInput& field, const TextInputState& state, std::size_t at) {
    const std::size_t caret = std::min(state.caret, field.value.size());
    at = std::min(at, field.value.size());
    const std::string_view value = field.value;
    const std::size_t base =
        field.is_masked ? count_scalar_values(value.substr(0, at)) * mask_character.size() : at;
    // Offsets before the caret also lie before the pre-edit; the caret and all after it shift by
    // the pre-edit's length. In the plain "abcd" with caret 2 and pre-edit "xy", 1 stays 1, 2
    // becomes 4 and 3 becomes 5.
    if (at < caret) {
        return base;
    }
    const std::size_t preedit = field.is_masked
                                    ? count_scalar_values(state.preedit) * mask_character.size()
                                    : state.preedit.size();
    return base + preedit;
}

std::vector<std::pair<std::size_t, float>> caret_stops(TextEngine& engine, FontId face, float size,
                                                       std::string_view text) {
    std::vector<ShapedGlyph> glyphs;
    engine.shape(face, size, text, glyphs);
    std::vector<std::pair<std::size_t, float>> stops;
    // A stop lies after the glyphs whose cluster begins before it. When "fi" is shaped into one
    // glyph of cluster 0, offsets 1 and 2 both stop at its right edge. The glyphs are summed anew
    // for each code point, so the cost grows with the product of the two counts.
    for (const Utf8Step& step : code_points(text)) {
        float x = 0.0f;
        for (const ShapedGlyph& glyph : glyphs) {
            if (glyph.cluster < step.offset) {
                x += glyph.advance;
            }
        }
        stops.emplace_back(step.offset, x);
    }
    float total = 0.0f;
    for (const ShapedGlyph& glyph : glyphs) {
        total += glyph.advance;
    }
    // The end of the text is a stop too; for empty text it is the only one, at 0.
    stops.emplace_back(text.size(), total);
    return stops;
}

std::optional<float> caret_stop_x(const std::vector<std::pair<std::size_t, float>>& stops,
                                  std::size_t offset) {
    for (const auto& [at, x] : stops) {
        if (at == offset) {
            return x;
        }
    }
    return std::nullopt;
}

void edit_focused_text_input(ResMut<input::InputState> input, Res<InputFocus> focus,
                             Query<TextInput&, TextInputState&> fields,
                             ResMut<UiClipboard> clipboard, Commands cmds) {
    const Entity target = focus->entity;
    if (target.is_null()) {
        return;
    }
    auto found = fields.get(target);
    if (!found) {
        return;
    }
    auto& [field, field_state] = *found;
    if (input.get().typing.empty()) {
        return;
    }
    // Working on copies lets set_if_neq compare at the end, so a key that alters nothing doesn't
    // mark the field as changed. scroll_text_inputs relies on that mark in the state.
    TextInput value = field.get();
    TextInputState state = field_state.get();
    state.caret = std::min(state.caret, value.value.size());
    const Typed typed =
        apply_typing(value, state, input.get(), clipboard.bypass_change_detection());
    // NOTE: a key the field typed or edited with is the field's: the rest of the frame does
    // not see its press, so that the frame that sends a line (and lets the keyboard go) does
    // not also read the letters typed into it as the game's keys.
    for (const input::KeyboardInput& key : typed.taken) {
        input->keys.clear_just_pressed(key.key_code);
        input->logical_keys.clear_just_pressed(key.logical_key);
    }
    if (typed.submitted) {
        // Sends the value as it stood at Enter, which may differ from the one stored below.
        cmds.trigger_target(TextInputSubmitted{*typed.submitted}, target);
    }
    field.set_if_neq(std::move(value));
    field_state.set_if_neq(std::move(state));
}

void place_caret_on_press(Res<input::InputState> input, Res<HoverMap> hover, Res<InputFocus> focus,
                          Query<const TextInput&, TextInputState&, const ComputedNode&,
                                const UiGlobalTransform&, const TextFont&>
                              fields,
                          ResMut<UiText> text, OptRes<asset::Assets<asset::FontBytes>> fonts) {
    // The focus must already be on the pressed field when this runs; a press with another entity
    // in front leaves the caret alone.
    if (!input->mouse_buttons.just_pressed(input::mouse_buttons::left) || !hover->position ||
        hover->hits.empty() || hover->hits.front() != focus->entity) {
        return;
    }
    auto found = fields.get(focus->entity);
    if (!found) {
        return;
    }
    auto [field, state, node, global, font] = *found;
    const std::optional<glm::vec2> local = global.inverse(*hover->position);
    // An open pre-edit is shown at the caret, so the caret is not moved until the composition has
    // ended.
    if (!local || !state.get().preedit.empty()) {
        return;
    }
    TextEngine& engine = text.bypass_change_detection().engine;
    const FontId face = resolve_font(engine, font, fonts ? &fonts.get() : nullptr);
    // `local` is measured from the node's centre: half the width leads to the left edge, border
    // and padding come off, and the scroll is added. In a node 200 wide with border 1, padding 4
    // and scroll 30, a press at -50 gives 75.
    const float x =
        local->x + node.size.x * 0.5f - node.border.left - node.padding.left + state.get().scroll;
    // NOTE: the caret goes to the code point boundary nearest the press.
    const std::string_view value = field.value;
    std::size_t best = 0;
    float best_distance = 1e30f;
    const ShownText shown = shown_text(field, state.get());
    // Dividing by the inverse scale factor gives physical pixels: a font size of 16 at 0.5 is
    // shaped at 32.
    const auto stops =
        caret_stops(engine, face, font.font_size / node.inverse_scale_factor, shown.text);
    // Boundaries come from the value, since the caret is an offset into it; shown_offset finds the
    // matching stop, which in a masked field lies elsewhere. On a tie the earlier boundary stays.
    std::vector<std::size_t> boundaries;
    for (const Utf8Step& step : code_points(value)) {
        boundaries.push_back(step.offset);
    }
    boundaries.push_back(value.size());
    for (std::size_t boundary : boundaries) {
        const std::optional<float> stop_x =
            caret_stop_x(stops, shown_offset(field, state.get(), boundary));
        if (stop_x && std::abs(*stop_x - x) < best_distance) {
            best_distance = std::abs(*stop_x - x);
            best = boundary;
        }
    }
    TextInputState next = state.get();
    next.caret = best;
    next.anchor.reset();
    state.set_if_neq(std::move(next));
}

void scroll_text_inputs(Query<const TextInput&, TextInputState&, const ComputedNode&,
                              const TextFont&, Changed<TextInputState>>
                            fields,
                        ResMut<UiText> text, OptRes<asset::Assets<asset::FontBytes>> fonts) {
    for (auto [field, state, node, font] : fields) {
        TextEngine& engine = text.bypass_change_detection().engine;
        const FontId face = resolve_font(engine, font, fonts ? &fonts.get() : nullptr);
        const float size = font.font_size / node.inverse_scale_factor;
        const ShownText shown = shown_text(field, state.get());
        const auto stops = caret_stops(engine, face, size, shown.text);
        // The caret stands after the pre-edit, so a long composition scrolls the field as typed
        // text does.
        const float caret_x = caret_stop_x(stops, shown.preedit_end).value_or(0.0f);
        const float width = node.size.x - node.border.sum().x - node.padding.sum().x;
        float scroll = state.get().scroll;
        // NOTE: one pixel of room keeps the caret visible at the right edge.
        if (caret_x - scroll > width - 1.0f) {
            scroll = caret_x - width + 1.0f;
        }
        if (caret_x - scroll < 0.0f) {
            scroll = caret_x;
        }
        scroll = std::max(0.0f, scroll);
        if (scroll != state.get().scroll) {
            // Written past change detection, or the new scroll would count as a change of state
            // and bring the field through the Changed filter again.
            state.bypass_change_detection().scroll = scroll;
        }
    }
}

}  // namespace detail
}  // namespace vornhall::ui
