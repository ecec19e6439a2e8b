// The role pages of the NPC dialogs as they open (the battlemaster's cards, the leaderboard,
// the patch-notes page, the live matches, the download texts) and the presses of their cards
// and tabs. The features behind each page fill it in afterwards through its markers.

#include <array>
#include <string_view>

#include "engine/ui/decoration.hpp"
#include "engine/ui/picking.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/text_input.hpp"

#include "client/play/lobby/lobby_plugin.hpp"
#include "client/play/lobby/lobby_screen.hpp"
#include "client/play/lobby/npcs/download_page.hpp"
#include "client/play/lobby/npcs/npcs_internal.hpp"
#include "client/play/lobby/spectate.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/tooltip.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;
using content::scenery::NpcRole;
using protocol::Bracket;

namespace {

namespace look {
// The text colours here are opaque. The borders, rules and fills have an alpha below 1 and blend
// with whatever lies behind them, so their look depends on the dialog's backdrop.
inline constexpr ui::Color gold = ui::srgba(1.0f, 0.82f, 0.0f, 1.0f);
inline constexpr ui::Color light = ui::srgba(0.85f, 0.83f, 0.76f, 1.0f);
inline constexpr ui::Color grey = ui::srgba(0.6f, 0.58f, 0.52f, 1.0f);
inline constexpr ui::Color dim = ui::srgba(0.5f, 0.48f, 0.42f, 1.0f);
inline constexpr ui::Color frame_border = ui::srgba(0.85f, 0.7f, 0.3f, 0.35f);
inline constexpr ui::Color frame_fill = ui::srgba(0.0f, 0.0f, 0.0f, 0.45f);
// The same bronze as `card_border`, at alpha 0.55 instead of 0.45, so the thin lines stand out
// slightly more than the card outlines. Change the two together to keep them matched.
inline constexpr ui::Color rule = ui::srgba(0.62f, 0.5f, 0.25f, 0.55f);
inline constexpr ui::Color card_border = ui::srgba(0.62f, 0.5f, 0.25f, 0.45f);
inline constexpr ui::Color line_label = ui::srgba(0.78f, 0.75f, 0.66f, 1.0f);
inline constexpr ui::Color note = ui::srgba(0.88f, 0.86f, 0.79f, 1.0f);
inline constexpr ui::Color search_fill = ui::srgba(0.02f, 0.02f, 0.03f, 0.85f);
}  // namespace look

// The order here is the order of the cards and tabs on screen, left to right. The text tables
// below are indexed by a bracket's numeric value, not by its position here, so each value has to
// stay within 0 to 3.
constexpr std::array<Bracket, 4> brackets = {Bracket::OneVsOne, Bracket::TwoVsTwo,
                                             Bracket::ThreeVsThree, Bracket::SoloShuffle};
/// The cards' names and the tabs' labels, by bracket code.
constexpr std::array<std::string_view, 4> card_names = {"1v1", "2v2", "3v3", "Solo\nShuffle"};
// Differs from `card_names` only in the last entry: a tab has room for one line, while the card
// breaks the name over two.
constexpr std::array<std::string_view, 4> tab_labels = {"1v1", "2v2", "3v3", "Shuffle"};

/// One header cell of the standings table.
struct HeaderCell {
    std::string_view text;
    float width = 0.0f;
    bool is_end_aligned = false;
};
// The outer braces are for `std::array` and the inner ones for the array it wraps; with braced
// elements both pairs are needed. The widths add up to 34 + 196 + 146 + 58 + 78 + 54 = 566, so
// widening one column widens the whole header.
constexpr std::array<HeaderCell, 6> header_cells = {{
    {"#", 34.0f, false},
    {"PLAYER", 196.0f, false},
    {"SPEC", 146.0f, false},
    {"RATING", 58.0f, true},
    {"W \u2013 L", 78.0f, true},
    {"WIN %", 54.0f, true},
}};

void spawn_battle_page(Entity content, Commands& cmds);
void spawn_board_page(Entity content, Commands& cmds);
void spawn_notes_page(Entity content, Commands& cmds);
void spawn_live_page(Entity content, Commands& cmds);
void spawn_download_page(Entity content, Commands& cmds, bool has_download_link, bool is_guest);

/// A card's press: chooses its bracket and keeps it on disk.
void press_bracket(Bracket bracket, ResMut<ChosenBracket>& chosen);
/// A leaderboard tab's press: shows its bracket's standings, from the top, when it is another
/// one; writes nothing for the bracket shown.
void press_board_tab(Bracket bracket, ResMut<account::Board>& board,
                     Query<ui::ScrollPosition&, With<board::Rows>>& rows);
/// A live-match tab's press: hand-picks its bracket, from the top when it is another one.
void press_live_tab(Bracket bracket, ResMut<spectate::LiveList>& list,
                    Query<ui::ScrollPosition&, With<live::Rows>>& rows);

/// A tab's button: carved, the bronze-grey border, the dark fill, content centred.
EntityCommands spawn_tab(Commands& cmds, Entity parent, ui::Node node);
/// A node with the frame look: a column, padding 6, the frame's border and fill.
ui::Node frame_node();
/// Scrolls every node of `rows` back to the top.
template <class Rows>
void scroll_to_top(Query<ui::ScrollPosition&, With<Rows>>& rows);

}  // namespace

// Only adds children under `content` and removes nothing, so calling it twice on the same entity
// would stack two pages. The two flags matter to the download page alone.
void fill_npc_dialog(Entity content, Commands& cmds, NpcRole role, bool has_download_link,
                     bool is_guest) {
    switch (role) {
    case NpcRole::Battlemaster:
        spawn_battle_page(content, cmds);
        break;
    case NpcRole::Leaderboard:
        spawn_board_page(content, cmds);
        break;
    case NpcRole::PatchNotes:
        spawn_notes_page(content, cmds);
        break;
    case NpcRole::Spectate:
        spawn_live_page(content, cmds);
        break;
    case NpcRole::Download:
        spawn_download_page(content, cmds, has_download_link, is_guest);
        break;
    // A role without a page, such as `Townsfolk`, leaves `content` as it was. A role added to the
    // enum later also ends up here without any notice until it gets a case of its own.
    default:
        break;
    }
}

namespace {

// Builds one centred column: a divider, the row of four cards, and a note box. Each card holds its
// name plus parts that start hidden, and those parts carry the bracket in their markers so that
// later code can find the ones belonging to a given card.
void spawn_battle_page(Entity content, Commands& cmds) {
    ui::Node column_node;
    column_node.flex_direction = ui::FlexDirection::Column;
    column_node.row_gap = ui::px(14);
    column_node.align_items = ui::AlignItems::Center;
    const Entity column = cmds.spawn(column_node, Name{"battle cards"}).set_parent(content).id();

    ui::Node divider_node;
    // 80% of the card row's width: four cards of 116 and three gaps of 14 make 464 + 42 = 506, and
    // 506 * 0.8 = 404.8. It is a fixed number, so it has to be worked out again when the card
    // width, the gap or the number of brackets changes.
    divider_node.width = ui::px(404.8f);
    divider_node.height = ui::px(1);
    cmds.spawn(divider_node, ui::BackgroundColor{look::rule}).set_parent(column);

    ui::Node row_node;
    row_node.column_gap = ui::px(14);
    const Entity row = cmds.spawn(row_node).set_parent(column).id();
    for (const Bracket bracket : brackets) {
        const auto code = static_cast<std::size_t>(bracket);
        ui::Node card_node;
        card_node.width = ui::px(116);
        card_node.padding = ui::UiRect::axes(ui::px(10), ui::px(12));
        card_node.border = ui::UiRect::all(ui::px(1));
        card_node.row_gap = ui::px(5);
        card_node.align_items = ui::AlignItems::Center;
        card_node.flex_direction = ui::FlexDirection::Column;
        // Every card gets a `Tip` component, but only the Solo Shuffle one has content; the others
        // carry an empty one, so all cards are spawned with the same set of components.
        const Tip tip = bracket == Bracket::SoloShuffle ? Tip{tip::Info{tip::InfoKind::SoloShuffle}}
                                                        : Tip{};
        const Entity card =
            cmds.spawn(card_node, UiButton{}, Carved{}, Card{bracket},
                       ui::RelativeCursorPosition{}, tip,
                       ui::BackgroundColor{lobby_look::button_fill},
                       ui::BorderColor::all(look::card_border))
                .set_parent(row)
                .observe([bracket](Trigger<Clicked>, ResMut<ChosenBracket> chosen) {
                    // The bracket is captured by value because the loop variable is long gone when
                    // a click arrives. The resource is a parameter of the handler, so it is looked
                    // up at the click and not held from the time of spawning.
                    press_bracket(bracket, chosen);
                })
                .id();
        // The card's `align_items` centres the text box, not the lines inside it. The two lines of
        // "Solo\nShuffle" need the centred justification to line up with each other.
        spawn_label(cmds, card, card_names[code], 20.0f, look::gold)
            .insert(CardName{bracket},
                    ui::TextLayout{ui::Justify::Center, ui::LineBreak::WordBoundary});
        // `Display::None` takes a node out of the layout altogether, so it uses neither height nor
        // a `row_gap`. A card therefore opens only as tall as its name, and grows when its hidden
        // parts are displayed.
        ui::Node hidden;
        hidden.display = ui::Display::None;
        // The wording depends on the bracket, not on the party: the text is settled here, and
        // showing it later only takes a change of `display`.
        spawn_label(cmds, card, bracket == Bracket::SoloShuffle ? "Solo only" : "Party too big",
                   11.0f, look::dim)
            .insert(TooBig{bracket}, hidden);
        ui::Node rule_node;
        rule_node.display = ui::Display::None;
        rule_node.width = ui::percent(80);
        rule_node.height = ui::px(1);
        rule_node.margin = ui::UiRect{ui::px(0), ui::px(0), ui::px(2), ui::px(2)};
        // Ignoring the pointer here and on the lines below leaves hovering and clicking to the
        // card underneath; otherwise these children could get in the way of its button.
        cmds.spawn(rule_node, ui::BackgroundColor{look::rule}, CardRule{bracket},
                   ui::Pickable::ignore())
            .set_parent(card);
        // `true` comes first so that the rated line stands above the unrated one. The line and its
        // count carry the same pair of rated flag and bracket, which tells apart the eight lines
        // of the four cards.
        for (const bool rated : {true, false}) {
            ui::Node line_node;
            line_node.display = ui::Display::None;
            line_node.width = ui::percent(100);
            line_node.justify_content = ui::JustifyContent::SpaceBetween;
            const Entity line =
                cmds.spawn(line_node, CardLine{rated, bracket}, ui::Pickable::ignore())
                    .set_parent(card)
                    .id();
            spawn_label(cmds, line, rated ? "Rated" : "Unrated", 12.0f, look::line_label);
            // The dash holds the count's place until a number is written into this label.
            spawn_label(cmds, line, "\u2013", 12.0f, look::dim).insert(CardCount{rated, bracket});
        }
    }

    ui::Node note_node;
    // As wide as the card row, 4 * 116 + 3 * 14 = 506, so the centred note sits under the middle
    // of the cards. The minimum height keeps room for it while its text is empty, so a short note
    // appearing does not push the dialog's size around.
    note_node.width = ui::px(506);
    note_node.min_height = ui::px(36);
    note_node.padding = ui::UiRect::axes(ui::px(14), ui::px(0));
    note_node.justify_content = ui::JustifyContent::Center;
    note_node.align_items = ui::AlignItems::Center;
    const Entity note_box = cmds.spawn(note_node).set_parent(column).id();
    cmds.spawn(ui::Text{""}, ui::TextFont{{}, 13.0f, ui::FontWeight::Normal},
               ui::TextColor{look::note}, interface_shadow(),
               ui::TextLayout{ui::Justify::Center, ui::LineBreak::WordBoundary}, ChoiceNote{})
        .set_parent(note_box);
}

// Stacks the bracket tabs, the class row, the spec row, the framed table and the standing line
// directly under `content`. The two filter rows, the table's rows and the last label start empty
// and are marked for filling.
void spawn_board_page(Entity content, Commands& cmds) {
    const Entity tabs = cmds.spawn(ui::Node{}, Name{"leaderboard tabs"}).set_parent(content).id();
    for (const Bracket bracket : brackets) {
        ui::Node tab_node;
        tab_node.width = ui::px(84);
        tab_node.padding = ui::UiRect{ui::px(0), ui::px(0), ui::px(7), ui::px(7)};
        const Entity tab =
            spawn_tab(cmds, tabs, tab_node)
                .insert(board::Tab{bracket})
                .observe([bracket](Trigger<Clicked>, ResMut<account::Board> board,
                                   Query<ui::ScrollPosition&, With<board::Rows>> rows) {
                    // The query runs at the click, so it finds the rows node even though that node
                    // is spawned further down in this function.
                    press_board_tab(bracket, board, rows);
                })
                .id();
        spawn_label(cmds, tab, tab_labels[static_cast<std::size_t>(bracket)], 15.0f, look::gold);
    }

    ui::Node class_node;
    class_node.margin = ui::UiRect{ui::px(0), ui::px(0), ui::px(4), ui::px(0)};
    class_node.column_gap = ui::px(4);
    class_node.justify_content = ui::JustifyContent::Center;
    cmds.spawn(class_node, board::ClassRow{}).set_parent(content);

    ui::Node spec_node;
    spec_node.width = ui::percent(100);
    // Holds the row's height while it has no children, so the table below does not jump when the
    // specs appear. With more specs than fit in one line the row wraps and grows past this.
    spec_node.min_height = ui::px(28);
    spec_node.flex_wrap = ui::FlexWrap::Wrap;
    spec_node.row_gap = ui::px(4);
    spec_node.column_gap = ui::px(4);
    spec_node.justify_content = ui::JustifyContent::Center;
    spec_node.align_items = ui::AlignItems::Center;
    cmds.spawn(spec_node, board::SpecRow{}).set_parent(content);

    const Entity table = cmds.spawn(frame_node(), ui::BorderColor::all(look::frame_border),
                                    ui::BackgroundColor{look::frame_fill})
                             .set_parent(content)
                             .id();
    ui::Node header_node;
    header_node.min_height = ui::px(24);
    header_node.padding = ui::UiRect::axes(ui::px(6), ui::px(0));
    header_node.align_items = ui::AlignItems::Center;
    // The header is a sibling of the scrolling rows and not a child of them, so the column titles
    // stay in place while the standings scroll.
    const Entity header = cmds.spawn(header_node).set_parent(table).id();
    for (const HeaderCell& cell : header_cells) {
        spawn_table_cell(cmds, header, cell.text, 10.0f, look::grey, cell.width,
                         cell.is_end_aligned);
    }
    ui::Node rows_node;
    // A fixed height, unlike the live list's maximum: the table keeps its size whether a bracket
    // has no standings or hundreds, and switching tabs does not resize the dialog.
    rows_node.height = ui::px(264);
    rows_node.flex_direction = ui::FlexDirection::Column;
    rows_node.overflow = ui::Overflow::scroll_y();
    // `scroll_to_top` matches nodes that have both the marker and a `ScrollPosition`; without the
    // latter a tab press would leave the rows scrolled where they were.
    cmds.spawn(rows_node, board::Rows{}, ui::ScrollPosition{}).set_parent(table);

    spawn_label(cmds, content, "", 13.0f, look::light).insert(board::Standing{});
}

// The frame and the scrolling page are separate nodes, so the frame's border and padding stay
// still while the text moves. The page grows with its content up to 420 px and scrolls beyond
// that.
void spawn_notes_page(Entity content, Commands& cmds) {
    const Entity frame = cmds.spawn(frame_node(), ui::BorderColor::all(look::frame_border),
                                    ui::BackgroundColor{look::frame_fill})
                             .set_parent(content)
                             .id();
    ui::Node page_node;
    page_node.width = ui::px(540);
    page_node.max_height = ui::px(420);
    page_node.padding = ui::UiRect{ui::px(10), ui::px(10), ui::px(8), ui::px(8)};
    page_node.flex_direction = ui::FlexDirection::Column;
    page_node.overflow = ui::Overflow::scroll_y();
    cmds.spawn(page_node, Page{}, ui::ScrollPosition{}).set_parent(frame);
}

// Lays out a top bar with the tabs and the search box, then the scrolling match list. Bar and list
// are both 678 px wide so that their edges line up; change the two widths together.
void spawn_live_page(Entity content, Commands& cmds) {
    ui::Node top_node;
    top_node.width = ui::px(678);
    top_node.column_gap = ui::px(6);
    top_node.align_items = ui::AlignItems::Center;
    const Entity top = cmds.spawn(top_node).set_parent(content).id();
    ui::Node tabs_node;
    // A negative gap makes neighbouring tabs overlap by 1 px, so their borders share a line
    // instead of doubling it. The four tabs take 4 * 80 - 3 = 317 px.
    tabs_node.column_gap = ui::px(-1);
    const Entity tabs = cmds.spawn(tabs_node, Name{"live tabs"}).set_parent(top).id();
    for (const Bracket bracket : brackets) {
        ui::Node tab_node;
        tab_node.width = ui::px(80);
        tab_node.padding = ui::UiRect{ui::px(0), ui::px(0), ui::px(6), ui::px(6)};
        tab_node.column_gap = ui::px(6);
        // The label is set at size 15 and the count at 12; aligning on the baseline keeps both on
        // one line of writing, where centring would leave the smaller text floating.
        tab_node.align_items = ui::AlignItems::Baseline;
        const Entity tab =
            spawn_tab(cmds, tabs, tab_node)
                .insert(live::Tab{bracket})
                .observe([bracket](Trigger<Clicked>, ResMut<spectate::LiveList> list,
                                   Query<ui::ScrollPosition&, With<live::Rows>> rows) {
                    press_live_tab(bracket, list, rows);
                })
                .id();
        spawn_label(cmds, tab, tab_labels[static_cast<std::size_t>(bracket)], 15.0f, look::gold);
        spawn_label(cmds, tab, "", 12.0f, look::grey).insert(live::TabCount{bracket});
    }

    ui::Node search_node;
    search_node.width = ui::px(220);
    search_node.height = ui::px(28);
    search_node.padding = ui::UiRect::axes(ui::px(8), ui::px(4));
    search_node.border = ui::UiRect::all(ui::px(1));
    // Cuts off typed text that is longer than the box, which would otherwise be drawn over its
    // neighbours.
    search_node.overflow = ui::Overflow::clip();
    search_node.align_items = ui::AlignItems::Center;
    const Entity search = cmds.spawn(search_node, live::SearchFrame{},
                                     ui::BorderColor::all(look::frame_border),
                                     ui::BackgroundColor{look::search_fill})
                              .set_parent(top)
                              .id();
    ui::Node hint_node;
    // Taken out of the flow, the hint uses no width and the input starts at the same place whether
    // the hint shows or not. Its left offset of 8 equals the frame's horizontal padding, so hint
    // and typed text begin at the same spot.
    hint_node.position_type = ui::PositionType::Absolute;
    hint_node.left = ui::px(8);
    spawn_label(cmds, search, "Find a player", 14.0f, look::grey)
        .insert(live::SearchHint{}, hint_node);
    ui::Node field_node;
    // Stretches the input over the whole inside of the frame, 220 - 2 * 8 - 2 * 1 = 202 px,
    // instead of leaving it as narrow as its text.
    field_node.flex_grow = 1.0f;
    ui::TextInput field;
    field.max_chars = live_search_limit;
    cmds.spawn(field, field_node, ui::TextFont{{}, 14.0f, ui::FontWeight::Normal},
               ui::TextColor{ui::white}, live::SearchField{})
        .set_parent(search);

    ui::Node rows_node;
    rows_node.width = ui::px(678);
    rows_node.max_height = ui::px(330);
    rows_node.border = ui::UiRect::all(ui::px(1));
    rows_node.flex_direction = ui::FlexDirection::Column;
    rows_node.overflow = ui::Overflow::scroll_y();
    cmds.spawn(rows_node, live::Rows{}, ui::ScrollPosition{},
               ui::BorderColor::all(look::frame_border), ui::BackgroundColor{look::frame_fill})
        .set_parent(content);
}

// The introduction always appears. With a link, guests get the advice on saving first and everyone
// gets the Windows note; without a link only the notice that the download is unavailable follows,
// for guests too. The choice is made once, when the page is built.
void spawn_download_page(Entity content, Commands& cmds, bool has_download_link, bool is_guest) {
    ui::Node column_node;
    column_node.width = ui::px(430);
    column_node.row_gap = ui::px(8);
    column_node.flex_direction = ui::FlexDirection::Column;
    const Entity column = cmds.spawn(column_node, Name{"download texts"}).set_parent(content).id();
    // Captures by reference, which is fine because it is only called within this function. Each
    // call appends to the column, so the order of the calls is the order on the page.
    const auto paragraph = [&](std::string_view text) {
        cmds.spawn(ui::Text{std::string(text)}, ui::TextFont{{}, 14.0f, ui::FontWeight::Normal},
                   ui::TextColor{look::light}, interface_shadow(),
                   ui::TextLayout{ui::Justify::Left, ui::LineBreak::WordBoundary})
            .set_parent(column);
    };
    paragraph("It's the same game on the same server, and it keeps itself up to date. Download it, "
              "run it, and sign in with your account.");
    if (has_download_link && is_guest) {
        paragraph("You're playing as a guest: save your progress first, then sign in with that "
                  "account in the app.");
    }
    if (has_download_link) {
        paragraph("The first time, Windows may say it protected your PC (the app isn't signed "
                  "yet): choose More info, then Run anyway.");
    } else {
        paragraph("The download isn't available right now. Check back soon!");
    }
}

void press_bracket(Bracket bracket, ResMut<ChosenBracket>& chosen) {
    keep_bracket(bracket, chosen);
}

void press_board_tab(Bracket bracket, ResMut<account::Board>& board,
                     Query<ui::ScrollPosition&, With<board::Rows>>& rows) {
    // The cast relies on both enums giving the same number to the same bracket. Reordering one of
    // them would still compile, but a tab would then show another bracket's standings.
    const auto wanted = static_cast<account::LeaderboardBracket>(bracket);
    // Returning here also keeps the scroll position, so pressing the tab already shown does not
    // throw the reader back to the top.
    if (board.get().bracket == wanted) {
        return;
    }
    board->bracket = wanted;
    scroll_to_top(rows);
}

void press_live_tab(Bracket bracket, ResMut<spectate::LiveList>& list,
                    Query<ui::ScrollPosition&, With<live::Rows>>& rows) {
    // Set before the comparison on purpose: pressing the tab that is already shown changes nothing
    // on screen but still counts as the player's own choice.
    list->chosen = true;
    if (list.get().tab == bracket) {
        return;
    }
    list->tab = bracket;
    scroll_to_top(rows);
}

// Takes the node by value, so the caller's copy is untouched, and overrides its `justify_content`;
// width, padding and gaps stay the caller's. The returned commands let the caller chain its marker
// and click handler onto the new button.
EntityCommands spawn_tab(Commands& cmds, Entity parent, ui::Node node) {
    node.justify_content = ui::JustifyContent::Center;
    return spawn_dark_button(cmds, parent, std::move(node), lobby_look::muted).insert(Carved{});
}

// A node holds only layout, here including the 1 px border width. The colours are separate
// components, so each caller has to spawn `BorderColor` and `BackgroundColor` next to it for the
// frame to be visible.
ui::Node frame_node() {
    ui::Node node;
    node.flex_direction = ui::FlexDirection::Column;
    node.padding = ui::UiRect::all(ui::px(6));
    node.border = ui::UiRect::all(ui::px(1));
    return node;
}

// `Rows` is deduced from the query's marker, so the leaderboard and the live list share this code
// while each press moves only its own list.
template <class Rows>
void scroll_to_top(Query<ui::ScrollPosition&, With<Rows>>& rows) {
    for (Mut<ui::ScrollPosition> position : rows) {
        // Compares before writing, so a list already at the top is not touched. With no matching
        // node the loop does nothing.
        position.set_if_neq(ui::ScrollPosition{});
    }
}

}  // namespace

}  // namespace vornhall::play
