#pragma once
// The spectate NPC's page: the matches being fought right now, one tab per bracket, narrowed
// by the search box to matches a named player fights in. Each match is a card with its
// teams, its clock, its watchers and a "Watch" button that asks the server for a place in
// the stands. The list is asked for when the page opens and every 3 s while it is on screen;
// until the player picks a tab, each list moves the page to its busiest bracket when the shown
// one has no match. The page's nodes are built by the NPC dialog; these systems fill them.
//
//     // "ann LEE" keeps a match where "Annabel" and "Leeroy" fight side by side
//     words_of("ann LEE") == {"ann", "lee"}
//
// Sections: Plugin -- Resources -- Components -- Operations -- Systems -- One-shot actions

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/input/input_state.hpp"
#include "engine/ui/color.hpp"
#include "engine/ui/focus.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/text_input.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/online/net_state.hpp"
#include "client/play/lobby/npcs/npcs.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/ui.hpp"
#include "protocol/records.hpp"

namespace vornhall::content::visuals {
struct Visuals;
}  // namespace vornhall::content::visuals

namespace vornhall::toolkit {
namespace menu {
struct MenuState;
}  // namespace menu
}  // namespace vornhall::toolkit

namespace vornhall::play {

struct ChosenBracket;

namespace spectate {

// --- Plugin ---

/// Creates `LiveList` (unless present); in the town, in `PlaySet::Session`, one chain:
/// `take_live_events`, `ask_for_live_list`, `release_search_focus`, `follow_live_search`,
/// `update_live_tabs`, `update_live_list`. The NPC dialog runs `open` as the page opens, and
/// its tabs pick the list's bracket.
struct SpectatePlugin {
    void build(ecs::App& app) const;
};

// --- Resources ---

/// How many watch a match's stands at most.
inline constexpr std::uint8_t stands_size = 10;

/// The spectate page's state (resource; reset each time the page opens).
struct LiveList {
    /// The search words: the field's text lower-cased, split at white space.
    std::vector<std::string> words;
    /// The server's last list, in its order; none until one arrives after the page opened.
    std::optional<std::vector<protocol::LiveMatch>> matches;
    std::optional<net::Clock::time_point> asked_at;
    std::optional<net::Clock::time_point> received_at;
    /// The player pressed a tab since the page opened.
    bool chosen = false;
    /// Why the server last refused to let the player watch.
    std::optional<protocol::WatchRefusal> refusal;
    /// The bracket of the tab on show.
    protocol::Bracket tab = protocol::Bracket::TwoVsTwo;
};

// --- Components ---

/// A card's clock text: its match id.
struct CardTime {
    std::uint64_t match = 0;
};
/// A card's watchers text: its match id.
struct CardStands {
    std::uint64_t match = 0;
};

/// One card as it is built: its match, kind, whether its stands have room, and its teams.
struct LiveCard {
    std::uint64_t match = 0;
    protocol::LiveMatchKind kind = protocol::LiveMatchKind::Rated;
    bool has_room = false;
    std::array<std::vector<protocol::LivePlayer>, 2> teams;

    /// Equal matches, kinds, rooms and players (name, class, spec and rating).
    bool operator==(const LiveCard& other) const;
};

/// What a card list shows, to tell whether it must be rebuilt.
struct SpectateView {
    std::optional<protocol::WatchRefusal> refusal;
    std::optional<std::string> message;
    std::vector<LiveCard> cards;
    bool operator==(const SpectateView&) const = default;
};

// --- Operations ---

/// The search words of a search text: lower-cased, split at Unicode white space, empty
/// pieces dropped, in order.
[[nodiscard]] std::vector<std::string> words_of(std::string_view text);

/// The matches that pass the search, in the list's order: a match passes when each word is
/// part of the lower-cased name of one of its players (words may be found in different
/// players); every match passes without words. None while no list came.
[[nodiscard]] std::optional<std::vector<protocol::LiveMatch>> filter_live_matches(
    const LiveList& list);

/// The bracket with the most matches, the lower one on a tie; none for an empty list.
[[nodiscard]] std::optional<protocol::Bracket> busiest_bracket(
    const std::vector<protocol::LiveMatch>& matches);

/// A card's clock: "Preparing" before the match began, else the minutes and two-digit
/// seconds of its elapsed time plus the time since the list came ("1:01").
[[nodiscard]] std::string clock_text(const protocol::LiveMatch& match,
                                     std::optional<net::Clock::time_point> received_at,
                                     net::Clock::time_point now);

/// "{watching}/10 watching".
[[nodiscard]] std::string stands_text(std::uint8_t watching);

/// The card list's one line when no card shows, or none when cards show.
[[nodiscard]] std::optional<std::string> list_message(const LiveList& list,
                                                      bool has_cards);

/// Queues one team column under `parent`: "Taking their places…" for an empty side, else a
/// row per player with the class icon, the name in its class colour, the spec and class
/// line and the rating when there is one.
void spawn_team_column(ecs::Commands& cmds, ecs::Entity parent,
                       const std::vector<protocol::LivePlayer>& players,
                       const content::Pack& pack, const content::visuals::Visuals* visuals,
                       Icons* icons, const IconSource* source);

// --- Systems ---

/// Takes the server's live lists and watch refusals into `LiveList`.
void take_live_events(ecs::MessageReader<online::ServerEvent> events,
                      ecs::NonSend<online::NetState> net, ecs::ResMut<LiveList> list);

/// Asks for the list every 3 whole seconds while the page is on screen and a session is open.
void ask_for_live_list(ecs::NonSendMut<online::NetState> net, ecs::ResMut<LiveList> list,
                       ecs::Query<ecs::Entity, ecs::With<live::Rows>> rows);

/// Lets go of the search field's focus on a press outside its box, Escape or Enter (taking
/// the key), and keeps the game menu's typing flag in step.
void release_search_focus(ecs::ResMut<ui::InputFocus> focus, ecs::ResMut<input::InputState> input,
                          ecs::OptRes<ui::HoverMap> hover,
                          ecs::OptResMut<toolkit::menu::MenuState> menu,
                          ecs::Query<ecs::Entity, ecs::With<live::SearchField>> fields,
                          ecs::Query<ecs::Entity, ecs::With<live::SearchFrame>> frames,
                          ecs::Query<const ecs::Parent&> parents, ecs::Local<bool> was_focused);

/// Turns a changed search text into the words, shows the hint only while the box is empty,
/// and moves to the busiest tab when the search empties the shown one.
void follow_live_search(
    ecs::ResMut<LiveList> list,
    ecs::Query<const ui::TextInput&, ecs::With<live::SearchField>, ecs::Changed<ui::TextInput>>
        fields,
    ecs::Query<ecs::Entity, const transform::Visibility*, ecs::With<live::SearchHint>> hints,
    ecs::Commands cmds);

/// Carves the shown tab and writes the tabs' counts, in frames the list changed.
void update_live_tabs(ecs::Res<LiveList> list, ecs::Query<const live::Tab&, Carved&> tabs,
                      ecs::Query<const live::TabCount&, ui::Text&> counts);

/// Where the cards' icons come from.
struct LiveArt : ecs::ParamGroup {
    ecs::OptRes<content::visuals::Visuals> visuals;
    ecs::OptResMut<Icons> icons;
    ecs::OptRes<IconSource> source;
};

/// The list's rows, clocks and stands.
struct LiveWidgets : ecs::ParamGroup {
    ecs::Query<ecs::Entity, ecs::Ref<live::Rows>> rows;
    ecs::Query<const CardTime&, ui::Text&, ecs::Without<CardStands>> clocks;
    ecs::Query<const CardStands&, ui::Text&, ecs::Without<CardTime>> stands;
};

/// Rebuilds the cards when what they would show changed, and keeps clocks and watchers.
void update_live_list(ecs::Res<LiveList> list, ecs::Res<Content> content,
                      ecs::NonSend<online::NetState> net, LiveArt art, LiveWidgets widgets,
                      ecs::Local<std::optional<SpectateView>> built, ecs::Commands cmds);

// --- One-shot actions ---

/// The page opens: a fresh list on the chosen bracket, asked for at once with a session.
void open(ecs::Res<ChosenBracket> chosen, ecs::NonSendMut<online::NetState> net,
          ecs::ResMut<LiveList> list);

/// A card's "Watch": asks the server for a place in the match's stands (with a session).
void watch_live_match(ecs::In<std::uint64_t> match, ecs::NonSendMut<online::NetState> net);

}  // namespace spectate

}  // namespace vornhall::play
