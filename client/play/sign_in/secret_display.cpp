/*
 * Draws the secret fields from their `Secret` state. For each field, `show_secret_fields` has
 * `look_of` work out the texts and colours, then writes them to the field's `Dots` child and that
 * child's spans. The line reads as the text before the caret, the caret span and the text after
 * it. Nothing here edits a `Secret`, and texts and colours are written only where they differ.
 */
#include <cmath>
#include <string>
#include <string_view>

#include "engine/core/unicode.hpp"

#include "client/play/sign_in/secret_field.hpp"

namespace vornhall::sign_in {

using namespace vornhall::ecs;

namespace {

/// U+2022 BULLET, one per hidden character.
constexpr std::string_view bullet = "\u2022";

/// How one secret field is drawn this frame.
struct SecretLook {
    // Goes on the `Dots` entity itself; `after` goes on its spans that aren't the caret.
    std::string before;
    std::string after;
    ui::Color text_color = secret_colors::text;
    /// The caret span's text ("|" or empty) and colour.
    std::string_view caret;
    ui::Color caret_color = ui::transparent;
};

SecretLook look_of(const Secret& secret, bool focused, bool reveal, double now) {
    std::string shown;
    if (reveal) {
        shown = secret.text;
    } else {
        for (std::size_t i = count_scalar_values(secret.text); i > 0; --i) {
            shown.append(bullet);
        }
    }
    SecretLook look;
    // A full selection has no caret position, so the whole text stays in `before`, and `after` and
    // the caret remain empty.
    if (secret.all_selected) {
        look.before = std::move(shown);
    } else {
        // NOTE: the bullets stand one for one for the characters, so the caret keeps its place.
        const std::size_t at = byte_offset(shown, secret.caret);
        // The tail must be copied before `resize` cuts it off. For four hidden characters with the
        // caret at 2, the offset is 6, as a bullet takes three bytes, and two bullets go to each
        // side.
        look.after = shown.substr(at);
        shown.resize(at);
        look.before = std::move(shown);
    }
    if (!focused) {
        return look;
    }
    if (secret.all_selected) {
        look.text_color = secret_colors::selected;
        return look;
    }
    // The bar is present in both halves of the blink and only its colour changes, so the text
    // after it doesn't shift.
    look.caret = "|";
    if (is_caret_visible(now, secret.edited_at)) {
        look.caret_color = secret_colors::caret;
    }
    return look;
}

template <class T>
void set_text(Mut<T> text, std::string_view value) {
    if (text.get().value != value) {
        text->value = std::string(value);
    }
}

}  // namespace

// Visible during the first half of each period counted from `edited_at`, so an edit shows the
// caret at once.
bool is_caret_visible(double now, double edited_at) {
    double phase = std::fmod(now - edited_at, caret_blink_period);
    // `fmod` keeps the sign of its first argument, so a `now` before `edited_at` gives a negative
    // phase. A quarter period early becomes three quarters, which is hidden.
    if (phase < 0.0) {
        phase += caret_blink_period;
    }
    return phase < caret_blink_period / 2.0;
}

void show_secret_fields(Query<Entity, const Secret&, const Children&> fields,
                        Query<ui::Text&, ui::TextColor&, const Children*, With<Dots>> dots,
                        Query<ui::TextSpan&, ui::TextColor&, Has<Caret>> spans,
                        OptRes<ui::InputFocus> focus, Res<Time> time,
                        Res<SignInScreen> screen) {
    if (!focus) {
        return;
    }
    const double now = time->elapsed_secs();
    for (auto [field, secret, children] : fields) {
        const bool focused = focus.get().entity == field;
        const SecretLook look = look_of(secret, focused, screen->reveal, now);
        for (Entity child : children) {
            auto line = dots.get(child);
            // Children without `Dots` are not part of the drawn text and are passed over.
            if (!line) {
                continue;
            }
            auto [text, color, spans_of_line] = *line;
            set_text(text, look.before);
            color.set_if_neq(ui::TextColor{look.text_color});
            // A line without children has no spans to fill; its own text is already set.
            if (spans_of_line == nullptr) {
                continue;
            }
            for (Entity span_entity : *spans_of_line) {
                auto span = spans.get(span_entity);
                if (!span) {
                    continue;
                }
                auto [span_text, span_color, is_caret] = *span;
                if (is_caret) {
                    set_text(span_text, look.caret);
                    span_color.set_if_neq(ui::TextColor{look.caret_color});
                } else {
                    set_text(span_text, look.after);
                    span_color.set_if_neq(ui::TextColor{look.text_color});
                }
            }
        }
    }
}

}  // namespace vornhall::sign_in
