/*
 * Shows one page at a time and the text overlay that describes it. `spawn_page` builds either the
 * hero roster or a spell showcase, first for the starting `Page` and later whenever `switch_page`
 * accepts a digit key. `update_overlay` composes the whole text anew from the page, the selection,
 * the switches and the loaded models, and writes it only if it differs from what is shown. The
 * `Showcase` mark decides what a page change removes, and the `Overlay` mark finds the text node.
 */
#include "client/viewer/pages.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/ui/node.hpp"

#include "client/viewer/forms.hpp"
#include "client/viewer/roster.hpp"

namespace vornhall::viewer {

using namespace ecs;

namespace {

/// The showcase whose digit key (1 to 5) was pressed first in key order; none without one.
std::optional<std::uint64_t> pressed_showcase(const input::InputState& input);
/// The page the digit keys ask for; none when they name the page shown or nothing.
std::optional<Page> requested_page(const input::InputState& input, const Page& page);
void spawn_page(Commands& cmds, const Page& page);
/// The overlay's lines for the Heroes page's keys.
std::string heroes_keys(const Stiff& stiff, const FormLook& form_look);
/// A loaded hero's overlay line.
std::string hero_line(const wc3::ModelAsset& model, const wc3::Wc3Animation& animation,
                      bool is_selected);

}  // namespace

// The node starts with the loading text and stands 12 px from the top left corner;
// `update_overlay` replaces the text later.
void spawn_overlay(Commands cmds) {
    ui::Node node;
    node.position_type = ui::PositionType::Absolute;
    node.left = ui::px(12.0f);
    node.top = ui::px(12.0f);
    cmds.spawn(Overlay{}, ui::Text{std::string(overlay_loading_text)}, node);
}

// Spawns whatever page the resource holds at that moment, so `Page` must be set before this runs.
void show_first_page(Res<Page> page, Commands cmds) { spawn_page(cmds, *page); }

// Returns before touching anything when no other page is asked for, so pressing the shown page's
// key neither respawns its models nor resets the camera. On a change `Framing` goes back to its
// defaults, dropping the tilt and zoom of the page left behind.
void switch_page(Res<input::InputState> input, ResMut<Page> page, ResMut<Framing> framing,
                 Query<Entity, With<Showcase>> shown, Commands cmds) {
    const std::optional<Page> next = requested_page(*input, page.get());
    if (!next) {
        return;
    }
    *page = *next;
    for (const Entity entity : shown) {
        cmds.despawn(entity);
    }
    spawn_page(cmds, *next);
    *framing = Framing{};
}

void update_overlay(Res<asset::Assets<wc3::ModelAsset>> models, Res<Page> page,
                    Res<Selection> selection, Res<Stiff> stiff, Res<FormLook> form_look,
                    Query<const Displayed&, const wc3::ModelInstance&, const wc3::Wc3Animation&>
                        heroes,
                    Query<ui::Text&, With<Overlay>> overlays) {
    std::string text = "[0] Heroes   ";
    // The heading already ends in spaces, so the first name gets no separator. Key numbers are one
    // above the index: index 0 is shown as [1].
    for (std::size_t i = 0; i < spell_names.size(); ++i) {
        text += fmt::format("{}[{}] {}", i == 0 ? "" : "   ", i + 1, spell_names[i]);
    }
    if (page->kind == PageKind::Spell) {
        // The index is capped at 4, so a showcase number beyond the last digit key still names an
        // entry.
        text += fmt::format("\n[R] replay   [Space] pause   [wheel] zoom\n> {}",
                            spell_names[std::min<std::uint64_t>(page->showcase, 4)]);
    } else {
        text += heroes_keys(*stiff, *form_look);
        std::vector<std::pair<std::uint64_t, std::string>> lines;
        for (auto [displayed, instance, animation] : heroes) {
            // A hero whose model is not loaded yet gets no line, so the list grows as models
            // arrive.
            if (const wc3::ModelAsset* model = models->get(instance.model)) {
                lines.emplace_back(displayed.index, hero_line(*model, animation,
                                                              displayed.index == selection->index));
            }
        }
        // The query's order need not be the roster's, so the lines are sorted by hero index, the
        // first member of each pair.
        std::ranges::sort(lines);
        for (const auto& [index, line] : lines) {
            text += "\n" + line;
        }
    }
    // Writes only when exactly one overlay exists: a second one ends the function, and with none
    // the check below fails.
    std::optional<Mut<ui::Text>> only;
    for (Mut<ui::Text> overlay : overlays) {
        if (only) {
            return;
        }
        only = overlay;
    }
    // Compared through `get()`, so unchanged text is not marked as changed and need not be laid
    // out again.
    if (only && only->get().value != text) {
        (*only)->value = std::move(text);
    }
}

namespace {

std::optional<std::uint64_t> pressed_showcase(const input::InputState& input) {
    constexpr std::array<input::KeyCode, 5> digits{input::KeyCode::Digit1, input::KeyCode::Digit2,
                                                   input::KeyCode::Digit3, input::KeyCode::Digit4,
                                                   input::KeyCode::Digit5};
    // With several digits down the lowest wins. The result is zero-based: key 3 gives 2.
    for (std::size_t k = 0; k < digits.size(); ++k) {
        if (input.keys.just_pressed(digits[k])) {
            return k;
        }
    }
    return std::nullopt;
}

std::optional<Page> requested_page(const input::InputState& input, const Page& page) {
    // 0 is tested first and wins over the other digits, even on the Heroes page, where it asks for
    // nothing.
    if (input.keys.just_pressed(input::KeyCode::Digit0)) {
        if (page.kind == PageKind::Heroes) {
            return std::nullopt;
        }
        return Page::heroes();
    }
    const std::optional<std::uint64_t> showcase = pressed_showcase(input);
    if (!showcase || page == Page::spell(*showcase)) {
        return std::nullopt;
    }
    return Page::spell(*showcase);
}

void spawn_page(Commands& cmds, const Page& page) {
    if (page.kind == PageKind::Spell) {
        spawn_spell_showcase(cmds, page.showcase);
    } else {
        spawn_hero_roster(cmds);
    }
}

std::string heroes_keys(const Stiff& stiff, const FormLook& form_look) {
    // Falls back to the heroes' own look when none is chosen or the index lies outside the names.
    const std::string_view form =
        form_look.shown && *form_look.shown < form_names.size() ? form_names[*form_look.shown]
                                                                 : "their own";
    return fmt::format(
        "\n[Tab] hero   [Left/Right] sequence   [T] team color   [Space] pause   [wheel] zoom"
        "\n[B] bow, {}   [S] switch   [H] stay down: {}   [Q/E] turn   [Up/Down] tilt   [F] "
        "close-up"
        "\n[G] form look: {}",
        stiff.rest_pose ? "stiffly (rest pose)" : "from their stand",
        stiff.stay_down ? "on" : "off", form);
}

std::string hero_line(const wc3::ModelAsset& model, const wc3::Wc3Animation& animation,
                      bool is_selected) {
    const std::size_t count = model.sequences.size();
    // The stored index may lie outside the model's list, for instance when the model has no
    // sequences; the name is then a dash.
    const std::string_view sequence =
        animation.sequence < count ? std::string_view(model.sequences[animation.sequence].name)
                                   : std::string_view("-");
    // The position is counted from 1, so sequence 0 of 5 reads (1/5). A rate of exactly 0 is what
    // `model_keys` sets for a pause.
    return fmt::format("{} {}: {} ({}/{}){}", is_selected ? ">" : " ", model.name, sequence,
                       animation.sequence + 1, count, animation.rate == 0.0f ? "  (paused)" : "");
}

}  // namespace

}  // namespace vornhall::viewer
