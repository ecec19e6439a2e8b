/*
 * Builds the roster's hero rows and title pickers and keeps the character sheet's panel in step
 * with the roster. A click on a row or the sheet key only leaves a command in `Roster`; the panel
 * then follows `sheet_open`. Rows and pickers are rebuilt whole, so `show_roster_list` and
 * `show_title_pickers` each remember what they last built and skip a rebuild that would show the
 * same. A portrait may come later than its row, so the classes still waiting are remembered as
 * well and bring another rebuild.
 */
#include <cctype>
#include <optional>
#include <utility>

#include "engine/ui/picking.hpp"
#include "engine/ui/style.hpp"

#include "client/play/shared/action_lookups.hpp"
#include "client/play/lobby/roster/roster_internal.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/icon_cache.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/ui.hpp"
#include "content/pack/lookups.hpp"

namespace vornhall::play::roster_systems {

using namespace ecs;

namespace {

/// The lighting art of a selected row.
constexpr std::string_view row_light_art =
    "war3.w3mod/ui/widgets/escmenu/human/human-options-button-highlight.dds";
/// Row separators.
constexpr ui::Color separator = ui::srgba(0.85f, 0.70f, 0.30f, 0.18f);

/// What one row shows.
struct RowView {
    // The class name as the hero carries it: it identifies the row in `RowOf` and in the select
    // command, while `display_name` is the pack's.
    std::string class_name;
    std::string display_name;
    // None when the hero has no spec or its class lists no such spec; the row then leaves out the
    // second line.
    std::optional<std::string> spec_name;
    std::pair<std::string, ui::Color> rating;
    std::optional<render::Handle<render::Image>> portrait;
    bool is_selected = false;
    bool is_last = false;
};

/// Queues one hero row under `list`.
void spawn_row(Commands& cmds, Entity list, const RowView& view, protocol::Bracket bracket,
               ui::Color name_colour) {
    ui::Node row_node;
    row_node.align_items = ui::AlignItems::Center;
    row_node.column_gap = ui::px(10);
    row_node.padding = ui::UiRect::axes(ui::px(6), ui::px(4));
    // The bottom border is the separator between rows, so the last row has none.
    row_node.border = ui::UiRect{ui::px(0), ui::px(0), ui::px(0), ui::px(view.is_last ? 0 : 1)};
    const Entity row =
        cmds.spawn(row_node, ui::BorderColor::all(separator), UiButton{}, RowOf{view.class_name})
            .set_parent(list)
            .observe([class_name = view.class_name](Trigger<Clicked>, ResMut<Roster> roster) {
                // Only asks for the selection, replacing a command still waiting. The name is
                // captured by value because `view` is gone by the time of a click.
                roster->command = roster_command::Select{class_name};
            })
            .id();

    // Each row gets the light, hidden unless selected, because a new selection alone doesn't make
    // `show_roster_list` rebuild the rows. It lies behind the row's content and is ignored for
    // picking, so clicks reach the row.
    const ui::Node light_node = covering(0.0f);
    Skin light;
    light.art = row_light_art;
    light.tint = ui::srgba(1.0f, 0.66f, 0.16f, 0.22f);
    cmds.spawn(light_node, light, ui::ZIndex{-1}, ui::Pickable::ignore(),
               transform::Visibility{view.is_selected ? transform::Visibility::Mode::Inherited
                                                      : transform::Visibility::Mode::Hidden},
               RowLight{})
        .set_parent(row);

    ui::Node portrait_node;
    portrait_node.width = ui::px(36);
    portrait_node.height = ui::px(36);
    portrait_node.flex_shrink = 0.0f;
    portrait_node.border = ui::UiRect::all(ui::px(1));
    EntityCommands portrait = cmds.spawn(
        portrait_node,
        ui::BorderColor::all(view.is_selected ? roster_look::chosen_edge : roster_look::plain_edge),
        RowPortrait{}, ui::Pickable::ignore());
    portrait.set_parent(row);
    if (view.portrait) {
        ui::ImageNode image;
        image.image = *view.portrait;
        portrait.insert(image);
    } else {
        // A dark square keeps the portrait's place; a rebuild replaces it once the image is ready.
        portrait.insert(ui::BackgroundColor{ui::srgba(0.0f, 0.0f, 0.0f, 0.6f)});
    }

    ui::Node names_node;
    names_node.flex_direction = ui::FlexDirection::Column;
    const Entity names = cmds.spawn(names_node, ui::Pickable::ignore()).set_parent(row).id();
    spawn_label(cmds, names, view.display_name, 15.0f, name_colour);
    if (view.spec_name) {
        spawn_label(cmds, names, *view.spec_name, 12.0f, roster_look::label_grey);
    }

    ui::Node rating_node;
    rating_node.flex_direction = ui::FlexDirection::Column;
    // The automatic left margin takes up the free width and pushes the rating to the row's right
    // end.
    rating_node.margin = ui::UiRect{ui::Val::automatic(), ui::px(0), ui::px(0), ui::px(0)};
    rating_node.align_items = ui::AlignItems::End;
    const Entity rating = cmds.spawn(rating_node, ui::Pickable::ignore()).set_parent(row).id();
    const auto at = static_cast<std::size_t>(bracket);
    // A bracket without a caption gets an empty one, so the array isn't read past its end.
    spawn_label(cmds, rating, at < bracket_captions.size() ? bracket_captions[at] : "", 11.0f,
                roster_look::label_grey)
        .remove<ui::TextShadow>();
    spawn_label(cmds, rating, view.rating.first, 15.0f, view.rating.second);
}

}  // namespace

// Turns the key, the panel's close request and the end of editing into a command for the roster,
// then copies the roster's state to the panel. Both are read through `get()` and written only when
// needed, as `show_roster_list` looks at `roster.is_changed()`.
void sheet_on_key(Res<input::InputState> input, Res<Wheel> wheel, Res<Settings> settings,
                  OptRes<toolkit::menu::MenuState> menu, Res<Editing> editing,
                  ResMut<Roster> roster, ResMut<menu::SheetPanel> sheet) {
    // While a menu is busy or capturing, the key press is the menu's and must not toggle the
    // sheet.
    const bool is_menu_open = menu && (menu->menu_busy() || menu->capturing);
    const bool is_pressed =
        !is_menu_open &&
        binding_is_active(settings->keys, inputs_of(*input, *wheel), BoundKind::Sheet, 0);
    if (editing->place != EditPlace::Nowhere) {
        // The request is reset as it is taken, so it closes the sheet once. It goes before the
        // key, whose press in the same frame is passed over.
        if (sheet.get().close_request != 0) {
            sheet->close_request = 0;
            roster->command = roster_command::CloseSheet{};
        } else if (is_pressed) {
            roster->command = roster.get().sheet_open ? RosterCommand{roster_command::CloseSheet{}}
                                                      : RosterCommand{roster_command::OpenSheet{}};
        }
    } else if (roster.get().sheet_open ||
               (roster.get().command &&
                !std::holds_alternative<roster_command::CloseSheet>(*roster.get().command))) {
        // With nowhere to edit, an open sheet is closed and a waiting command of another kind is
        // replaced. Once the sheet is closed, a `CloseSheet` still waiting is left alone and not
        // written again each frame.
        roster->command = roster_command::CloseSheet{};
    }
    // Follows `sheet_open` and not the command just written, so the panel changes only after the
    // command has been carried out. Without a chosen hero it stays shut.
    const std::uint8_t shown = has_chosen_hero(&roster.get()) && roster.get().sheet_open ? 1 : 0;
    if (sheet.get().open != shown) {
        sheet->open = shown;
    }
}

void show_roster_list(Res<Roster> roster, Res<OwnRatings> ratings, Res<ChosenBracket> bracket,
                      Res<Content> content, RosterArt art, Query<Entity, With<List>> lists,
                      Local<ListMemory> memory, Commands cmds) {
    Maybe<Entity> single = lists.get_single();
    const std::optional<Entity> list = single ? std::optional<Entity>(*single) : std::nullopt;
    // A list that was spawned anew has no rows yet, so it has to be filled even when no resource
    // changed.
    const bool is_new_list = list && *list != memory->list;
    const bool has_art_arrived =
        art.visuals &&
        has_any_portrait_settled(art.icons.bypass_change_detection(), as_pointer(art.source),
                                 art.visuals.get(), memory->waiting);
    if (!roster.is_changed() && !ratings.is_changed() && !bracket.is_changed() &&
        !has_art_arrived && !is_new_list) {
        return;
    }
    // Leaves before the memory is touched: a list that is there before the pack still counts as
    // new on later runs and is filled once the pack has come.
    if (!list || !content->pack) {
        return;
    }
    const content::Pack& pack = *content->pack;
    const protocol::Bracket chosen = bracket->bracket;
    const std::vector<account::Character>& heroes = roster->heroes;
    std::vector<RowView> views;
    decltype(ListMemory::keys) keys;
    for (std::size_t at = 0; at < heroes.size(); ++at) {
        const account::Character& hero = heroes[at];
        RowView view;
        view.class_name = hero.class_name;
        view.is_last = at + 1 == heroes.size();
        const std::optional<content::ClassId> class_id =
            content::find_class_by_name(pack, hero.class_name);
        const content::ClassEntry* entry =
            class_id ? content::find_class(pack, *class_id) : nullptr;
        std::optional<std::uint16_t> rating;
        if (entry != nullptr) {
            if (const std::optional<std::uint8_t> spec = rating_spec(*entry, hero)) {
                rating = find_rating(ratings.get(), *class_id, *spec, chosen);
            }
        }
        view.rating = rating_text(rating);
        // A hero whose class the pack doesn't hold gets a key too, though no row. The selection is
        // not part of the key.
        keys.emplace_back(hero.class_name, hero.spec, view.rating.first, chosen);
        if (entry == nullptr) {
            continue;
        }
        view.display_name = entry->name;
        view.is_selected = roster->selected == hero.class_name;
        if (hero.spec) {
            // The hero's spec is compared both as it stands and as the global name made with the
            // class's id, so either form finds the pack's spec.
            const std::string global = content::global_name(entry->id, *hero.spec);
            for (const content::Spec& spec : entry->specs) {
                if (spec.id == *hero.spec || spec.id == global) {
                    view.spec_name = spec.name;
                    break;
                }
            }
        }
        views.push_back(std::move(view));
    }
    // The roster also changes when a row's click leaves its command, so the keys decide. Selecting
    // another hero leaves them equal and the rows stay; choosing another bracket changes the key
    // of each hero.
    if (!is_new_list && !has_art_arrived && memory->keys == keys) {
        return;
    }
    memory->list = *list;
    memory->keys = std::move(keys);
    // Emptied only now, as the check for settled portraits above needed it; the loop below puts
    // back the classes still on their way.
    memory->waiting.clear();
    cmds.entity(*list).despawn_descendants();
    for (RowView& view : views) {
        if (art.visuals) {
            // Has a value here: only heroes whose class was found in this same pack were given a
            // view.
            const content::ClassId class_id = *content::find_class_by_name(pack, view.class_name);
            const ImageAnswer answer =
                class_portrait_image(*art.icons, as_pointer(art.source), art.visuals.get(),
                                     class_id, sharp_of(art.sharp));
            if (answer.state == ArtState::Ready) {
                view.portrait = answer.image;
            } else if (answer.state == ArtState::Waiting) {
                memory->waiting.push_back(class_id);
            }
        }
        spawn_row(cmds, *list, view, chosen,
                  scoreboard::class_color(as_pointer(art.colours), view.class_name));
    }
}

// Each picker is remembered with the titles it was built from, so several can exist and each is
// rebuilt only when its own content is out of date.
void show_title_pickers(Res<OwnTitles> titles,
                        Query<Entity, ui::Node&, With<TitlePicker>> pickers,
                        Local<std::vector<std::pair<Entity, OwnTitles>>> built, Commands cmds) {
    OwnTitles shown = titles.get();
    // A pending choice changes nothing that is shown here, so it is left out of the comparison and
    // doesn't rebuild the buttons.
    shown.pending_choice.reset();
    if (!titles.is_changed()) {
        bool is_any_new = false;
        for (auto [entity, node] : pickers) {
            is_any_new = is_any_new || std::ranges::none_of(*built, [&](const auto& entry) {
                             return entry.first == entity;
                         });
        }
        if (!is_any_new) {
            return;
        }
    }
    // Pickers that no longer exist are forgotten, or the memory would grow with each one spawned.
    std::erase_if(*built, [&](const auto& entry) { return !pickers.get(entry.first); });
    for (auto [entity, node] : pickers) {
        auto kept = std::ranges::find_if(*built, [&](const auto& entry) {
            return entry.first == entity;
        });
        if (kept != built->end() && kept->second == shown) {
            continue;
        }
        // Adding may move the vector's storage, so `kept` must not be used after this.
        if (kept == built->end()) {
            built->emplace_back(entity, shown);
        } else {
            kept->second = shown;
        }
        cmds.entity(entity).despawn_descendants();
        // Without titles the picker takes up no room. That state is remembered too, so the first
        // title to arrive differs from it and brings the picker back.
        const ui::Display display = shown.titles.empty() ? ui::Display::None : ui::Display::Flex;
        if (node.get().display != display) {
            node->display = display;
        }
        if (shown.titles.empty()) {
            continue;
        }
        spawn_label(cmds, entity, "Title", 12.0f, roster_look::label_grey);
        // Marked as chosen while no title is worn, and carries no key, unlike the buttons below.
        spawn_roster_button(entity, cmds, "None", roster_look::soft_text, !shown.current,
                            std::nullopt);
        for (const OwnTitle& title : shown.titles) {
            // Turns colour values of 0 to 255 into fractions: 255, 128, 0 becomes 1.0, about 0.5
            // and 0.0.
            const ui::Color colour =
                ui::srgba(title.colour[0] / 255.0f, title.colour[1] / 255.0f,
                          title.colour[2] / 255.0f, 1.0f);
            spawn_roster_button(entity, cmds, title.name, colour, shown.current == title.key,
                                title.key);
        }
    }
}

}  // namespace vornhall::play::roster_systems
