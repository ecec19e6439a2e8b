#pragma once
// The utilities picker's systems, shared by its sources. Not for other features.

#include "client/play/lobby/utilities/utilities.hpp"
#include "client/play/shared/prelude.hpp"

namespace vornhall::play::utilities_systems {

/// The roster's hero of the class `PlayingAs` names; null without one.
[[nodiscard]] const account::Character* played_hero(const PlayingAs& playing,
                                                    const Roster& roster);
/// Whether choices can be made: signed in, editing and a played hero.
[[nodiscard]] bool may_pick(const account::Session* session, const Editing& editing,
                            const PlayingAs& playing, const Roster& roster);

/// Gives each newly added utility slot and opener cell its arrow tab (none while the arrow
/// image is not made).
void attach_picker_arrows(
    ecs::OptRes<OffscreenArt> art,
    ecs::Query<ecs::Entity, const UtilitySlot&, ecs::Added<UtilitySlot>> slots,
    ecs::Query<ecs::Entity, ecs::Added<OpenerCell>> openers, ecs::Commands cmds);
/// Closes the picker while builds cannot be changed.
void close_idle_picker(ecs::Res<Editing> editing, ecs::ResMut<UtilityPicker> picker);
/// Takes a choice, closes the picker and, when it changes the played hero, saves it (a
/// utility change shows in the roster at once).
void apply_picked_choice(ecs::Res<PlayingAs> playing, ecs::Res<Editing> editing,
                         ecs::OptRes<account::Session> session,
                         ecs::OptRes<base::LaunchOptions> options, ecs::Res<Content> content,
                         ecs::ResMut<UtilityPicker> picker, ecs::ResMut<Roster> roster);
/// Takes the save's answer: the stored hero, or a warning and a fresh fetch of the heroes.
void finish_utility_save(ecs::OptRes<account::Session> session,
                         ecs::OptRes<base::LaunchOptions> options,
                         ecs::ResMut<UtilityPicker> picker, ecs::ResMut<Roster> roster);
/// Shows the tabs while choices can be made and marks the open picker's tab.
void style_picker_arrows(
    ecs::Res<UtilityPicker> picker, ecs::Res<Roster> roster, ecs::Res<PlayingAs> playing,
    ecs::Res<Editing> editing, ecs::OptRes<account::Session> session,
    ecs::Query<const PickerArrow&, transform::Visibility&, ui::BackgroundColor&> tabs,
    ecs::Query<const PickerArrowHead&, ui::ImageNode&> heads);

/// Who is signed in, the edit, who is played and the roster.
struct UtilitySources : ecs::ParamGroup {
    ecs::OptRes<account::Session> session;
    ecs::Res<Editing> editing;
    ecs::Res<PlayingAs> playing;
    ecs::Res<Roster> roster;
};

/// Builds the open picker's pane over the innate box, again when its hero, cell or choices
/// change; removes it when the picker closes.
void show_utility_picker(UtilitySources sources, ecs::Res<Content> content,
                         ecs::ResMut<UtilityPicker> picker,
                         ecs::Query<ecs::Entity, ecs::With<InnateBox>> boxes,
                         ecs::Query<ecs::Entity, ecs::With<PickerPane>> panes, ecs::Commands cmds);
/// Gives each choice's icon image its spell's icon once it is there.
void show_choice_icons(ecs::OptResMut<Icons> icons, ecs::OptRes<IconSource> source,
                       ecs::OptRes<content::visuals::Visuals> visuals,
                       ecs::Query<const ChoiceIcon&, ui::ImageNode&> choice_icons);

}  // namespace vornhall::play::utilities_systems
