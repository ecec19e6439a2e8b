#pragma once
// The roster's systems, in the order `RosterPlugin` adds them; shared by its files and its
// tests, not by other features.

#include <array>
#include <chrono>
#include <string_view>

#include "engine/app/app.hpp"
#include "engine/input/input_state.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/decoration.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"

#include "client/account/session.hpp"
#include "client/base/launch_options.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/lobby/lobby_plugin.hpp"
#include "client/play/lobby/lobby_screen.hpp"
#include "client/play/lobby/roster/roster.hpp"
#include "client/play/menu/menu.hpp"
#include "client/play/shared/kit.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/scoreboard_links.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/tip_sources.hpp"
#include "client/settings/settings.hpp"
#include "client/settings/settings_plugin.hpp"
#include "client/toolkit/menu_state.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/ui.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::play::roster_systems {

/// The module name of the roster's log lines.
inline constexpr std::string_view log_module = "roster";

/// How long a hero choice waits for the server to seat it before the roster follows the
/// server again.
inline constexpr std::chrono::seconds choice_patience{3};

/// The brackets' labels as the rows and the card show them, in bracket order.
inline constexpr std::array<std::string_view, 4> bracket_captions = {"1V1", "2V2", "3V3",
                                                                     "SHUFFLE"};

// --- State (roster_plugin.cpp) ---

/// Files the server's ratings and titles events; the connection's end empties both.
void file_ratings_and_titles(ecs::MessageReader<online::ServerEvent> events,
                             ecs::Res<Content> content, ecs::ResMut<OwnRatings> ratings,
                             ecs::ResMut<OwnTitles> titles);
/// Empties the roster and starts fetching the heroes (on entering the town or a match).
void refetch_heroes(ecs::ResMut<Roster> roster, ecs::OptRes<account::Session> session,
                    ecs::OptRes<base::LaunchOptions> options);
/// Takes the fetch's answer: the heroes and the selection, or the error text.
void poll_heroes(ecs::ResMut<Roster> roster, ecs::OptRes<account::Session> session);
/// Carries out the roster's waiting command.
void apply_roster_command(ecs::ResMut<Roster> roster, ecs::OptRes<account::Session> session,
                          ecs::NonSendMut<online::NetState> net, ecs::Res<Content> content,
                          ecs::Res<Editing> editing);

// --- The played hero (played_hero.cpp) ---

/// In the town: follows the hero the server seats and announces a resaved hero again.
void follow_town_hero(ecs::NonSendMut<online::NetState> net, ecs::Res<Content> content,
                      ecs::OptRes<account::Session> session, ecs::ResMut<Roster> roster,
                      ecs::ResMut<PlayingAs> playing_as);
/// In a match: once in the warm-up, sends the saved build when the seated one differs.
void check_match_build(ecs::MessageReader<online::ServerEvent> events,
                       ecs::NonSendMut<online::NetState> net, ecs::Res<Content> content,
                       ecs::Res<Editing> editing, ecs::ResMut<Roster> roster,
                       ecs::ResMut<PlayingAs> playing_as);
/// Sends the title the player picked.
void send_title_choice(ecs::ResMut<OwnTitles> titles, ecs::NonSendMut<online::NetState> net);
/// Keeps `PickedKit` on the selected hero's saved build while it is the played hero.
void update_picked_kit(ecs::Res<Content> content, ecs::Res<Roster> roster, ecs::Res<Kit> kit,
                       ecs::ResMut<PickedKit> picked);

// --- The heroes list, title picker and sheet key (hero_list.cpp) ---

/// Turns the sheet key and the sheet's close request into roster commands and mirrors the
/// sheet's open flag into `SheetPanel`.
void sheet_on_key(ecs::Res<input::InputState> input, ecs::Res<Wheel> wheel,
                  ecs::Res<Settings> settings, ecs::OptRes<toolkit::menu::MenuState> menu,
                  ecs::Res<Editing> editing, ecs::ResMut<Roster> roster,
                  ecs::ResMut<menu::SheetPanel> sheet);

/// What `show_roster_list` last built.
struct ListMemory {
    ecs::Entity list = ecs::Entity::null();
    /// Per hero: class, spec, rating text, bracket.
    std::vector<std::tuple<std::string, std::optional<std::string>, std::string,
                           protocol::Bracket>>
        keys;
    /// Classes whose portraits were still on their way; the rows are built again once one
    /// of them arrives or is known to be missing.
    std::vector<content::ClassId> waiting;
};

/// What the list is drawn with: icons, their sources and the class colours.
struct RosterArt : ecs::ParamGroup {
    ecs::OptRes<content::visuals::Visuals> visuals;
    ecs::ResMut<Icons> icons;
    ecs::OptRes<IconSource> source;
    ecs::OptResMut<SharpImages> sharp;
    ecs::OptRes<scoreboard::ClassColors> colours;
};

/// Builds the hero rows under the `List` node when the roster, ratings or bracket change.
void show_roster_list(ecs::Res<Roster> roster, ecs::Res<OwnRatings> ratings,
                      ecs::Res<ChosenBracket> bracket, ecs::Res<Content> content, RosterArt art,
                      ecs::Query<ecs::Entity, ecs::With<List>> lists, ecs::Local<ListMemory> memory,
                      ecs::Commands cmds);

/// Builds every title picker's buttons when the titles change or a picker is new.
void show_title_pickers(ecs::Res<OwnTitles> titles,
                        ecs::Query<ecs::Entity, ui::Node&, ecs::With<TitlePicker>> pickers,
                        ecs::Local<std::vector<std::pair<ecs::Entity, OwnTitles>>> built,
                        ecs::Commands cmds);

// --- The heroes panel (roster_panel.cpp) ---

/// Lights the selected hero's row and its portrait's border.
void light_selected_row(ecs::Res<Roster> roster,
                        ecs::Query<const RowOf&, const ecs::Children&> rows,
                        ecs::Query<transform::Visibility&, ecs::With<RowLight>> lights,
                        ecs::Query<ui::BorderColor&, ecs::With<RowPortrait>> portraits);
/// Folds or unfolds the hero list by `heroes_folded`.
void fold_hero_list(ecs::Res<Settings> settings,
                    ecs::Query<ecs::Entity, ecs::Added<HeroesBody>> added,
                    ecs::Query<ui::Node&, ecs::With<HeroesBody>> bodies,
                    ecs::Query<ui::Text&, ecs::With<FoldSign>> signs);
/// Writes the sheet key's description into every "Spells & Talents" label.
void update_sheet_label(ecs::Res<Settings> settings,
                        ecs::Query<ecs::Entity, ecs::Added<SheetLabel>> added,
                        ecs::Query<ui::Text&, ecs::With<SheetLabel>> labels);

// --- The hero card (hero_card.cpp) ---

/// Rebuilds the selected hero's card and copies the fetch error into every `ErrorLine`.
void show_hero_card(ecs::Res<Roster> roster, ecs::Res<OwnRatings> ratings,
                    ecs::Res<ChosenBracket> bracket, ecs::Res<Content> content,
                    ecs::OptRes<scoreboard::ClassColors> colours,
                    ecs::Query<ecs::Entity, ecs::With<Description>> descriptions,
                    ecs::Query<ui::Text&, ecs::With<ErrorLine>> errors, ecs::Commands cmds);

}  // namespace vornhall::play::roster_systems
