// `refresh_menu_widgets`: the one system that makes the menu's widgets show the menu state,
// the settings and the quick keybind note. Visibilities, flags and texts are written only when
// they differ; the slider nodes are rewritten in every refreshing run.

#include <algorithm>

#include "client/play/menu/menu.hpp"
#include "client/toolkit/skin.hpp"

namespace vornhall::play::menu {

using namespace vornhall::ecs;

namespace {

using Mode = transform::Visibility::Mode;

// Shown maps to `Inherited`, so a shown widget still follows the visibility of its parents, and a
// widget on the current page goes away when the menu root is hidden.
transform::Visibility shown_if(bool shown) {
    return transform::Visibility{shown ? Mode::Inherited : Mode::Hidden};
}

bool is_chosen(const Picks* picks, const toolkit::menu::MenuState& state, const Settings& settings);
std::string value_text(const MenuValue& value, const toolkit::menu::MenuState& state,
                       const Settings& settings, const QuickBindNote& note);

}  // namespace

// Works from the cheapest and most urgent writes to the rest: roots and bars in each run, button
// flags while the menu or quick keybind mode is on, and the remaining widgets only after a change.
void refresh_menu_widgets(Res<toolkit::menu::MenuState> state, Res<Settings> settings,
                          Res<QuickBindNote> note, MenuRoots roots, MenuControls controls,
                          Pages pages) {
    const toolkit::menu::MenuState& menu = state.get();
    for (Mut<transform::Visibility> visibility : roots) {
        visibility.set_if_neq(shown_if(menu.open));
    }
    // The two bars follow their own mode flags and not `menu.open`, because they have to show
    // while the menu itself is closed.
    for (auto [visibility, is_edit_bar] : controls.bars) {
        visibility.set_if_neq(
            shown_if(is_edit_bar ? menu.editing_layout : menu.keys_before.has_value()));
    }
    // This return has to stay below the roots and bars, or the run that sees the menu closed would
    // leave them visible. A set `keys_before` keeps the run going with the menu closed, since the
    // quick keybind note is one of the texts written further down.
    if (!menu.open && !menu.keys_before) {
        return;
    }
    for (auto [picks, carved] : controls.buttons) {
        carved.set_if_neq(Carved{is_chosen(picks, menu, settings.get())});
    }
    // Opening the menu changes the menu state, so settings altered while it was closed still reach
    // the widgets on the first run after it opens.
    if (!state.is_changed() && !settings.is_changed() && !note.is_changed()) {
        return;
    }
    for (auto [page, visibility] : pages) {
        visibility.set_if_neq(shown_if(page.index == menu.page));
    }
    for (auto [mark, visibility] : controls.marks) {
        visibility.set_if_neq(shown_if(toggle_value(settings.get(), mark.toggle)));
    }
    // The fill's width and the knob's left edge take the same percentage, which keeps the knob at
    // the end of the fill.
    for (auto [fill, node] : controls.fills) {
        node->width = ui::percent(slider_percent(settings.get(), fill.slider));
    }
    for (auto [knob, node] : controls.knobs) {
        node->left = ui::percent(slider_percent(settings.get(), knob.slider));
    }
    // The text is compared through `get()` first and opened for writing only on a difference, so
    // an equal text is not touched.
    for (auto [value, text] : controls.texts) {
        std::string wanted = value_text(value, menu, settings.get(), note.get());
        if (text.get().value != wanted) {
            text->value = std::move(wanted);
        }
    }
}

// Computes from the label's own size each time, so the result is stable and can grow back. With
// own 20, laid out at size 10 and 60 wide, the own width is 120; a room of 90 gives 20 * 90 / 120
// = 15. The next call sees size 15 and width 90, finds 120 again and returns 15.
float fitted_label_size(float own, float size, float width, float room) noexcept {
    // Written as negated comparisons so that NaN is caught along with zero and negative values. A
    // label or button without a measured size keeps its own size, and the divisions below never
    // see a zero.
    if (!(size > 0.0f) || !(width > 0.0f) || !(room > 0.0f)) {
        return own;
    }
    // NOTE: a text's width grows with its size, so the width at the label's own size follows
    // from the one laid out at the size it has now.
    const float own_width = width * own / size;
    if (own_width <= room) {
        return own;
    }
    // The lower bound wins over fitting: a label that would need less than `min_button_label`
    // stays wider than its room.
    return std::max(own * room / own_width, min_button_label);
}

void show_button_labels(
    Query<const ButtonLabel&, const Parent&, const ui::ComputedNode&, ui::TextFont&,
          ui::TextColor&, ui::TextShadow&>
        labels,
    Query<const ui::ComputedNode&, With<MenuButton>> buttons) {
    for (auto [label, parent, node, font, color, shadow] : labels) {
        // A label whose parent is not a `MenuButton` is left as it is.
        auto button = buttons.get(parent.entity);
        if (!button) {
            continue;
        }
        const ui::ComputedNode& box = *button;
        // Multiplying by `inverse_scale_factor` brings the room into the units of the font size. A
        // box 200 wide with padding 10 and border 2 on both sides, at factor 0.5, leaves (200 - 20
        // - 4) * 0.5 = 88.
        const float room = (box.size.x - box.padding.left - box.padding.right - box.border.left -
                            box.border.right) *
                           box.inverse_scale_factor;
        const float size = fitted_label_size(label.size, font.get().font_size,
                                             node.size.x * node.inverse_scale_factor, room);
        if (font.get().font_size != size) {
            font->font_size = size;
        }
        // NOTE: a lit button's light is faint behind its label, so the label keeps its own look.
        color.set_if_neq(ui::TextColor{label.color});
        shadow.set_if_neq(label.shadow);
    }
}

namespace {

bool is_chosen(const Picks* picks, const toolkit::menu::MenuState& state,
               const Settings& settings) {
    // A button without `Picks` stands for no choice, so it is never carved.
    if (picks == nullptr) {
        return false;
    }
    if (const auto* tab = std::get_if<pick::PageTab>(&picks->choice)) {
        return tab->page == state.page;
    }
    if (const auto* capture = std::get_if<pick::CaptureBinding>(&picks->choice)) {
        return state.capturing && same_action(*state.capturing, capture->action);
    }
    if (const auto* screen = std::get_if<pick::ScreenValue>(&picks->choice)) {
        return settings.graphics.screen == screen->value;
    }
    if (const auto* smoothing = std::get_if<pick::AntialiasingValue>(&picks->choice)) {
        return settings.graphics.antialiasing == smoothing->value;
    }
    // The last alternative is taken without a test: a new kind of pick needs its own branch above,
    // or `std::get` throws here.
    const auto& shadows = std::get<pick::ShadowsValue>(picks->choice);
    return settings.graphics.shadows == shadows.value;
}

std::string value_text(const MenuValue& value, const toolkit::menu::MenuState& state,
                       const Settings& settings, const QuickBindNote& note) {
    if (const auto* binding = std::get_if<menu_value::BindingText>(&value.value)) {
        // While this action is being captured, the prompt replaces its key; the other rows keep
        // showing theirs.
        if (state.capturing && same_action(*state.capturing, binding->action)) {
            return "Press a key or button\u2026";
        }
        return describe_binding(action_binding(settings.keys, binding->action));
    }
    if (const auto* slider = std::get_if<menu_value::SliderText>(&value.value)) {
        return slider_text(settings, slider->slider);
    }
    if (std::holds_alternative<menu_value::ResetPageLabel>(value.value)) {
        return "Reset Page";
    }
    // Whatever kind was not matched above shows the quick keybind note, so a new kind of value
    // without a branch would silently show it too.
    return note.text;
}

}  // namespace
}  // namespace vornhall::play::menu
