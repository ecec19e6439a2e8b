#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/unicode.hpp"
#include "engine/ui/ui_internal.hpp"

namespace vornhall::ui {

namespace {

/// The offset of the code point boundary before `at`.
std::size_t previous_boundary(std::string_view text, std::size_t at) {
    std::size_t last = 0;
    for (const Utf8Step& step : code_points(text)) {
        if (step.offset >= at) {
            break;
        }
        last = step.offset;
    }
    return last;
}

std::size_t next_boundary(std::string_view text, std::size_t at) {
    if (at >= text.size()) {
        return text.size();
    }
    return at + decode_utf8(text, at).length;
}

/// Removes the selected text; true when something was selected.
bool delete_selection(TextInput& input, TextInputState& state) {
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
    state.caret = std::min(state.caret, input.value.size());
    delete_selection(input, state);
    std::size_t room = SIZE_MAX;
    if (input.max_chars > 0) {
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
    for (std::size_t i = count_scalar_values(text); i > 0; --i) {
        out.append(mask_character);
    }
    return out;
}

}  // namespace

ShownText shown_text(const TextInput& field, const TextInputState& state) {
    const std::size_t caret = std::min(state.caret, field.value.size());
    const std::string_view value = field.value;
    ShownText shown;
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

void edit_focused_text_input(Res<input::InputState> input, Res<InputFocus> focus,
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
    const input::InputState& in = input.get();
    if (in.key_events.empty() && in.text.empty() && in.ime_events.empty()) {
        return;
    }
    TextInput value = field.get();
    TextInputState state = field_state.get();
    state.caret = std::min(state.caret, value.value.size());
    const bool shift = in.modifiers.shift();
    const bool control = in.modifiers.control();
    using input::KeyCode;
    // NOTE: Enter submits after the frame's text is in, so text typed just before it counts.
    bool is_submitted = false;
    for (const input::KeyboardInput& key : in.key_events) {
        if (key.state != input::ButtonState::Pressed) {
            continue;
        }
        switch (key.key_code) {
            case KeyCode::Backspace:
                if (!delete_selection(value, state) && state.caret > 0) {
                    const std::size_t from = previous_boundary(value.value, state.caret);
                    value.value.erase(from, state.caret - from);
                    state.caret = from;
                }
                break;
            case KeyCode::Delete:
                if (!delete_selection(value, state) && state.caret < value.value.size()) {
                    const std::size_t to = next_boundary(value.value, state.caret);
                    value.value.erase(state.caret, to - state.caret);
                }
                break;
            case KeyCode::ArrowLeft:
                move_caret(state, previous_boundary(value.value, state.caret), shift);
                break;
            case KeyCode::ArrowRight:
                move_caret(state, next_boundary(value.value, state.caret), shift);
                break;
            case KeyCode::Home:
                move_caret(state, 0, shift);
                break;
            case KeyCode::End:
                move_caret(state, value.value.size(), shift);
                break;
            case KeyCode::Enter:
            case KeyCode::NumpadEnter:
                is_submitted = true;
                break;
            case KeyCode::KeyA:
                if (control) {
                    state.anchor = 0;
                    state.caret = value.value.size();
                }
                break;
            case KeyCode::KeyC:
            case KeyCode::KeyX:
                // NOTE: a masked field never hands its value to the clipboard.
                if (control && !value.is_masked && state.anchor && *state.anchor != state.caret) {
                    const std::size_t from = std::min(*state.anchor, state.caret);
                    const std::size_t to = std::max(*state.anchor, state.caret);
                    std::expected<void, std::string> copied =
                        clipboard.bypass_change_detection().source->write_text(
                            value.value.substr(from, to - from));
                    if (!copied) {
                        log::warn("ui", "couldn't copy to the clipboard: {}", copied.error());
                    } else if (key.key_code == KeyCode::KeyX) {
                        delete_selection(value, state);
                    }
                }
                break;
            case KeyCode::KeyV:
                if (control) {
                    std::expected<std::string, std::string> pasted =
                        clipboard.bypass_change_detection().source->read_text();
                    if (pasted) {
                        insert_text(value, state, *pasted);
                    } else {
                        log::info("ui", "nothing to paste: {}", pasted.error());
                    }
                }
                break;
            default:
                break;
        }
    }
    if (!in.text.empty() && !control) {
        insert_text(value, state, in.text);
    }
    for (const input::ImeEvent& ime : in.ime_events) {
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
    if (is_submitted) {
        cmds.trigger_target(TextInputSubmitted{value.value}, target);
    }
    field.set_if_neq(std::move(value));
    field_state.set_if_neq(std::move(state));
}

void place_caret_on_press(Res<input::InputState> input, Res<HoverMap> hover, Res<InputFocus> focus,
                          Query<const TextInput&, TextInputState&, const ComputedNode&,
                                const UiGlobalTransform&, const TextFont&>
                              fields,
                          ResMut<UiText> text, OptRes<asset::Assets<asset::FontBytes>> fonts) {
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
    if (!local || !state.get().preedit.empty()) {
        return;
    }
    TextEngine& engine = text.bypass_change_detection().engine;
    const FontId face = resolve_font(engine, font, fonts ? &fonts.get() : nullptr);
    const float x =
        local->x + node.size.x * 0.5f - node.border.left - node.padding.left + state.get().scroll;
    // NOTE: the caret goes to the code point boundary nearest the press.
    const std::string_view value = field.value;
    std::size_t best = 0;
    float best_distance = 1e30f;
    const ShownText shown = shown_text(field, state.get());
    const auto stops =
        caret_stops(engine, face, font.font_size / node.inverse_scale_factor, shown.text);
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

void enable_ime_for_text_input(Res<InputFocus> focus,
                               Query<Entity, Or<With<TextInput>, With<TakesText>>> fields,
                               OptRes<platform::PrimaryWindow> window, Local<bool> was_enabled) {
    const bool wanted = fields.contains(focus->entity);
    if (wanted == *was_enabled) {
        return;
    }
    *was_enabled = wanted;
    if (window && window.get().window) {
        platform::set_text_input_enabled(wanted);
    }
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
            state.bypass_change_detection().scroll = scroll;
        }
    }
}

}  // namespace detail
}  // namespace vornhall::ui
