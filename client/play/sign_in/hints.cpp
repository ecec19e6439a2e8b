// The hint line under each field: the rules of a display name, how long a password must be,
// whether the repeated password matches, and a warning while Caps Lock is on in a password
// field. Hints only inform; the form's check and the server decide.

#include <fmt/format.h>

#include "engine/core/unicode.hpp"

#include "client/play/sign_in/systems.hpp"

namespace vornhall::sign_in {

using namespace ecs;

namespace {

constexpr std::size_t shortest_name = 3;
// Equal to the DisplayName entry of `max_chars`, which limits the field itself; change both
// together, or the hint and counter will state another limit than the field applies.
constexpr std::size_t longest_name = 16;
// The length from which the name hint also shows a counter.
constexpr std::size_t counter_from = 12;
constexpr std::size_t shortest_password = 8;

HintLine display_name_hint(std::string_view value);
HintLine password_hint(std::string_view value);
std::optional<HintLine> confirm_hint(std::string_view confirm, std::string_view password);
bool is_ascii_letter(char32_t c) noexcept;
bool is_joiner(char32_t c) noexcept;

}  // namespace

// Picks the one line a field may show, the Caps Lock warning first. That test comes before the
// mode test, so signing in shows the warning too but none of the rules for new accounts. No value
// means the line is hidden.
std::optional<HintLine> choose_hint(Field kind, FormMode mode, bool caps_lock,
                                    std::optional<Field> focused,
                                    const std::vector<FieldValue>& values) {
    const bool is_secret = kind == Field::Password || kind == Field::Confirm;
    // With nothing focused, `focused` equals no kind. Of Password and Confirm, only the one being
    // typed in warns.
    if (caps_lock && focused == kind && is_secret) {
        return HintLine{"Caps Lock is on", hint_colors::orange};
    }
    if (mode == FormMode::SignIn) {
        return std::nullopt;
    }
    switch (kind) {
        case Field::Email:
            return std::nullopt;
        case Field::DisplayName:
            return display_name_hint(value_of(values, Field::DisplayName));
        case Field::Password:
            return password_hint(value_of(values, Field::Password));
        case Field::Confirm:
            return confirm_hint(value_of(values, Field::Confirm),
                                value_of(values, Field::Password));
    }
    return std::nullopt;
}

void update_hints(OptRes<SignInScreen> screen, Res<CapsLock> caps_lock,
                  OptRes<ui::InputFocus> focus, Query<const Field&> fields, TextFields inputs,
                  SecretFields secrets,
                  Query<const Hint&, ui::Text&, ui::TextColor&, ui::Node&> hints) {
    if (!screen) {
        return;
    }
    std::optional<Field> focused;
    if (focus && !focus->entity.is_null()) {
        // The focus may be on an entity without a `Field`, such as a button; `focused` then stays
        // empty.
        if (auto field = fields.get(focus->entity)) {
            focused = *field;
        }
    }
    const std::vector<FieldValue> values = collect_field_values(inputs, secrets);
    // Until a key press has told the state, Caps Lock counts as off.
    const bool is_caps_on = caps_lock->on.value_or(false);
    for (auto [hint, text, color, node] : hints) {
        const std::optional<HintLine> line =
            choose_hint(hint.field, screen->mode, is_caps_on, focused, values);
        const ui::Display wanted = line ? ui::Display::Flex : ui::Display::None;
        if (node.get().display != wanted) {
            node->display = wanted;
        }
        // A hidden line keeps its last text and colour; they are brought up to date when it is
        // shown again.
        if (!line) {
            continue;
        }
        if (text.get().value != line->text) {
            text->value = line->text;
        }
        color.set_if_neq(ui::TextColor{line->color});
    }
}

namespace {

/// "3 to 16 letters, digits, spaces, - or _{}" with the suffix.
std::string name_guidance(std::string_view suffix) {
    return fmt::format("{} to {} letters, digits, spaces, - or _{}", shortest_name, longest_name,
                       suffix);
}

// Reports the first broken rule, in the order first character, allowed characters, neighbouring
// joiners. Outer white space is trimmed first, so a space typed before the next word isn't an
// error.
HintLine display_name_hint(std::string_view value) {
    const std::string_view name = trim_white_space(value);
    std::vector<char32_t> chars;
    for (const Utf8Step& step : code_points(name)) {
        chars.push_back(step.code_point);
    }
    const std::size_t n = chars.size();
    if (n == 0) {
        return {name_guidance(""), hint_colors::grey};
    }
    // "1st" stops here, although a digit is allowed further on.
    if (!is_ascii_letter(chars.front())) {
        return {"Starts with a letter", hint_colors::red};
    }
    for (char32_t c : chars) {
        const bool is_digit = c >= U'0' && c <= U'9';
        if (!is_ascii_letter(c) && !is_digit && !is_joiner(c)) {
            return {"Letters, digits, spaces, - and _ only", hint_colors::red};
        }
    }
    // Compares each character with the one before it: "a_-b" fails at i = 2. A single character
    // has no pair to check.
    for (std::size_t i = 1; i < n; ++i) {
        if (is_joiner(chars[i - 1]) && is_joiner(chars[i])) {
            return {"Spaces, - and _ go between letters or digits", hint_colors::red};
        }
    }
    // With 12 characters the suffix is " · 12/16"; with 11 it is empty.
    const std::string suffix =
        n >= counter_from ? fmt::format(" \u00b7 {}/{}", n, longest_name) : std::string();
    // Too short a name is grey rather than red, since it breaks no rule that more typing can't
    // mend: "Al" is grey, "Ann" green.
    return {name_guidance(suffix), n >= shortest_name ? hint_colors::green : hint_colors::grey};
}

// Counts Unicode scalar values, not bytes, so an accented letter stored as one code point counts
// once. Five characters give "At least 8 characters (3 more)".
HintLine password_hint(std::string_view value) {
    const std::size_t n = count_scalar_values(value);
    if (n == 0) {
        return {fmt::format("At least {} characters", shortest_password), hint_colors::grey};
    }
    // This test also keeps the unsigned subtraction below from wrapping around.
    if (n < shortest_password) {
        return {fmt::format("At least {} characters ({} more)", shortest_password,
                            shortest_password - n),
                hint_colors::grey};
    }
    return {"Long enough", hint_colors::green};
}

std::optional<HintLine> confirm_hint(std::string_view confirm, std::string_view password) {
    // An untouched Confirm field shows nothing, rather than a mismatch before typing has begun.
    if (confirm.empty()) {
        return std::nullopt;
    }
    if (confirm == password) {
        return HintLine{"Passwords match", hint_colors::green};
    }
    // A correct beginning isn't called a mismatch yet. Against "abcdefgh", "abc" gives "Keep
    // typing…" and "abd" falls through to the red line.
    if (confirm.size() < password.size() && password.starts_with(confirm)) {
        return HintLine{"Keep typing\u2026", hint_colors::grey};
    }
    return HintLine{"Doesn't match the password", hint_colors::red};
}

// Compares ranges directly, so the locale plays no part and letters such as "é" are refused.
bool is_ascii_letter(char32_t c) noexcept {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

/// Space, "-" and "_": allowed only between letters or digits.
bool is_joiner(char32_t c) noexcept { return c == U' ' || c == U'-' || c == U'_'; }

}  // namespace
}  // namespace vornhall::sign_in
