/*
 * Keeps the server's list of running matches and draws it as cards that can be searched by player
 * name, sorted under bracket tabs and opened to watch. `LiveList` is the shared state: server
 * events and the search field write to it, and tabs, counts and cards are derived from it. The
 * systems run as one chain, writers before drawers, so the drawing uses what was taken in earlier
 * in the same frame. Cards are rebuilt only when their content differs from the last build, while
 * clocks and watcher numbers are rewritten in place.
 */
#include "client/play/lobby/spectate.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <limits>

#include <fmt/format.h>

#include "engine/core/unicode.hpp"
#include "engine/ui/decoration.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/picking.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/sentence.hpp"
#include "client/play/lobby/lobby_plugin.hpp"
#include "client/play/lobby/lobby_screen.hpp"
#include "client/play/lobby/queue_events.hpp"
#include "client/play/lobby/social/add_friend.hpp"
#include "client/play/lobby/spectate_order.hpp"
#include "client/play/shared/class_color.hpp"
#include "client/play/shared/clock.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/icon_cache.hpp"
#include "client/toolkit/menu_state.hpp"
#include "client/toolkit/window.hpp"
#include "content/pack/lookups.hpp"
#include "content/visuals/visuals.hpp"
#include "protocol/texts.hpp"
#include "session/requests.hpp"
#include "session/session.hpp"

namespace vornhall::play::spectate {

using namespace ecs;
using protocol::Bracket;
using protocol::LiveMatch;
using protocol::LivePlayer;

namespace {

namespace look {
inline constexpr ui::Color gold = ui::srgba(1.0f, 0.82f, 0.0f, 1.0f);
inline constexpr ui::Color bright = ui::srgba(0.9f, 0.88f, 0.82f, 1.0f);
inline constexpr ui::Color plain = ui::srgba(0.85f, 0.83f, 0.76f, 1.0f);
inline constexpr ui::Color dim = ui::srgba(0.6f, 0.58f, 0.52f, 1.0f);
inline constexpr ui::Color full = ui::srgba(0.5f, 0.48f, 0.42f, 1.0f);
inline constexpr ui::Color card_rule = ui::srgba(0.85f, 0.7f, 0.3f, 0.12f);
inline constexpr ui::Color odd_card = ui::srgba(1.0f, 1.0f, 1.0f, 0.035f);
inline constexpr ui::Color watch_border = ui::srgba(0.62f, 0.5f, 0.25f, 1.0f);
inline constexpr ui::Color watch_fill = ui::srgba(0.12f, 0.1f, 0.08f, 0.95f);
}  // namespace look

/// How often the list is asked for again while the page is on screen.
constexpr std::chrono::seconds refresh_every{3};

// Compares the four fields that a player's row draws, so a new rating alone is enough to rebuild
// the cards.
bool same_player(const LivePlayer& a, const LivePlayer& b) {
    return a.name == b.name && a.class_id == b.class_id && a.spec == b.spec &&
           a.rating == b.rating;
}

// Takes down what the rows would show, for comparison with the last build. The clock and the exact
// number of watchers are left out because they are updated in place; only whether there is room
// counts, since that swaps the Watch button for "Full".
SpectateView view_of(const LiveList& list, const std::optional<std::string>& message,
                     const std::vector<const LiveMatch*>& cards) {
    SpectateView view{list.refusal, message, {}};
    for (const LiveMatch* match : cards) {
        view.cards.push_back({match->id, match->kind, match->watching < stands_size, match->teams});
    }
    return view;
}

/// A padded line above or instead of the cards.
void spawn_view_line(Commands& cmds, Entity rows, std::string_view text, ui::Color color) {
    ui::Node node;
    node.padding = ui::UiRect{ui::px(12), ui::px(12), ui::px(36), ui::px(36)};
    node.align_self = ui::AlignSelf::Center;
    // Keeps the line at its full height when the cards below need more room than the page has.
    node.flex_shrink = 0.0f;
    const Entity holder = cmds.spawn(node, ui::Pickable::ignore()).set_parent(rows).id();
    spawn_label(cmds, holder, text, 14.0f, color);
}

std::string_view kind_word(protocol::LiveMatchKind kind) {
    switch (kind) {
    case protocol::LiveMatchKind::Rated:
        return "Rated";
    case protocol::LiveMatchKind::Unrated:
        return "Unrated";
    case protocol::LiveMatchKind::Duel:
        return "Duel";
    }
    // Reached only by a value outside the three kinds, which then reads as a rated match.
    return "Rated";
}

// The pointer leads into `list.matches` and holds only until the next list replaces it. Null means
// that no list has come yet or that the match is no longer in it.
const LiveMatch* find_match(const LiveList& list, std::uint64_t id) {
    if (!list.matches) {
        return nullptr;
    }
    const auto found = std::ranges::find(*list.matches, id, &LiveMatch::id);
    return found != list.matches->end() ? &*found : nullptr;
}

void spawn_card(Commands& cmds, Entity rows, const LiveMatch& match, std::size_t at,
                const LiveList& list, net::Clock::time_point now, const content::Pack& pack,
                const content::visuals::Visuals* visuals, Icons* icons, const IconSource* source);

}  // namespace

// --- Plugin ---

void SpectatePlugin::build(App& app) const {
    app.init_resource<LiveList>();
    // Runs after the network has published, so this frame's events are there to read. The order
    // matters: events and search words settle the matches and the tab before the tabs and cards
    // are drawn from them.
    app.add_systems(Update, chain(take_live_events, ask_for_live_list, release_search_focus,
                                  follow_live_search, update_live_tabs, update_live_list)
                                .in_set(PlaySet::Session)
                                .after(online::NetSet::Publish)
                                .run_if(in_state(AppState::Town)));
}

// --- Components ---

bool LiveCard::operator==(const LiveCard& other) const {
    // Players are compared by position, so the same team in another order counts as a different
    // card, as it would be drawn differently.
    return match == other.match && kind == other.kind && has_room == other.has_room &&
           std::ranges::equal(teams[0], other.teams[0], same_player) &&
           std::ranges::equal(teams[1], other.teams[1], same_player);
}

// --- Operations ---

std::vector<std::string> words_of(std::string_view text) {
    // The steps below are offsets into this lowered copy. Lower-casing can change how many bytes a
    // character takes, so cutting the words out of `text` with them could split a character.
    const std::string lowered = to_lower(text);
    std::vector<std::string> words;
    std::string word;
    for (const Utf8Step& step : code_points(lowered)) {
        if (is_white_space(step.code_point)) {
            if (!word.empty()) {
                words.push_back(std::move(word));
                // A string that was moved from has no guaranteed content, so it is emptied before
                // the next word is gathered.
                word.clear();
            }
            continue;
        }
        word.append(lowered, step.offset, step.length);
    }
    // The last word has no white space after it to close it. For example, "  Ana BOB" gives "ana"
    // in the loop and "bob" here.
    if (!word.empty()) {
        words.push_back(std::move(word));
    }
    return words;
}

// Nothing means that no list has come yet; an empty vector means that no match passed. The tab
// plays no part here, so the counts on all tabs can use the same result.
std::optional<std::vector<LiveMatch>> filter_live_matches(const LiveList& list) {
    if (!list.matches) {
        return std::nullopt;
    }
    std::vector<LiveMatch> passed;
    for (const LiveMatch& match : *list.matches) {
        std::vector<std::string> names;
        for (const auto& team : match.teams) {
            for (const LivePlayer& player : team) {
                names.push_back(to_lower(player.name));
            }
        }
        // Each word has to be part of some name, but different words may be found in different
        // players, on either team: "an bo" passes a match of Ana against Bob, and "an zed"
        // doesn't. With no words at all everything passes.
        const bool passes = std::ranges::all_of(list.words, [&names](const std::string& word) {
            return std::ranges::any_of(names, [&word](const std::string& name) {
                return name.find(word) != std::string::npos;
            });
        });
        if (passes) {
            passed.push_back(match);
        }
    }
    return passed;
}

// Gives the bracket with the most matches, or nothing if none could be counted. The comparison is
// strict, so a tie goes to the lower code: counts of 0, 2, 2, 0 give code 1.
std::optional<Bracket> busiest_bracket(const std::vector<LiveMatch>& matches) {
    std::array<std::size_t, 4> counts{};
    for (const LiveMatch& match : matches) {
        const auto code = static_cast<std::size_t>(match.bracket);
        // The code comes from the server's list; one beyond the four counted brackets would write
        // past the array, so it is skipped.
        if (code < counts.size()) {
            ++counts[code];
        }
    }
    std::optional<Bracket> busiest;
    std::size_t most = 0;
    for (std::size_t code = 0; code < counts.size(); ++code) {
        if (counts[code] > most) {
            most = counts[code];
            busiest = static_cast<Bracket>(code);
        }
    }
    return busiest;
}

// Adds the time since the list came to the server's elapsed time, so the clock runs on between two
// lists. 65000 ms received 2500 ms ago make 67500 ms, shown as "1:07". Minutes aren't folded into
// hours: one hour reads "60:00".
std::string clock_text(const LiveMatch& match, std::optional<net::Clock::time_point> received_at,
                       net::Clock::time_point now) {
    if (!match.elapsed_ms) {
        return "Preparing";
    }
    std::uint64_t since = 0;
    // A receipt time ahead of `now` counts as no time passed; the negative difference would become
    // a huge number in the unsigned cast.
    if (received_at && now > *received_at) {
        since = static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(now - *received_at).count());
    }
    // Stops at the largest value instead of wrapping round to a small one. The subtraction is on
    // the side that can't overflow, so the test itself doesn't wrap.
    const std::uint64_t elapsed =
        *match.elapsed_ms > std::numeric_limits<std::uint64_t>::max() - since
            ? std::numeric_limits<std::uint64_t>::max()
            : *match.elapsed_ms + since;
    return fmt::format("{}:{:02}", elapsed / 60000, (elapsed / 1000) % 60);
}

std::string stands_text(std::uint8_t watching) {
    // fmt prints a `std::uint8_t` as a number, not as a character, so no cast is needed.
    return fmt::format("{}/{} watching", watching, stands_size);
}

// The cases go from the widest reason to the narrowest, and each relies on those before it having
// been ruled out: no answer yet, cards to show, no matches anywhere, none in this bracket, none
// with this name.
std::optional<std::string> list_message(const LiveList& list, bool has_cards) {
    if (!list.matches) {
        return "Asking the arena\u2026";
    }
    if (has_cards) {
        return std::nullopt;
    }
    if (list.matches->empty()) {
        return "No matches are being fought right now. Check back soon!";
    }
    const std::string_view bracket = protocol::bracket_name(list.tab);
    if (list.words.empty()) {
        return fmt::format("No {} matches are being fought right now.", bracket);
    }
    // The words are quoted as the search uses them, lower-cased and with single spaces: "Ana  BOB"
    // is shown as "ana bob".
    return fmt::format("Nobody named \u201c{}\u201d is in a {} match right now.",
                       fmt::join(list.words, " "), bracket);
}

// Draws with whatever is at hand: without visuals, icons or a class entry the icon stays blank and
// the rest of the row is still built.
void spawn_team_column(Commands& cmds, Entity parent, const std::vector<LivePlayer>& players,
                       const content::Pack& pack, const content::visuals::Visuals* visuals,
                       Icons* icons, const IconSource* source) {
    ui::Node column_node;
    column_node.width = ui::px(220);
    column_node.flex_shrink = 0.0f;
    column_node.flex_direction = ui::FlexDirection::Column;
    column_node.row_gap = ui::px(2);
    column_node.align_items = ui::AlignItems::Stretch;
    column_node.justify_content = ui::JustifyContent::Center;
    const Entity column = cmds.spawn(column_node, ui::Pickable::ignore()).set_parent(parent).id();
    if (players.empty()) {
        spawn_label(cmds, column, "Taking their places\u2026", 12.0f, look::dim);
        return;
    }
    for (const LivePlayer& player : players) {
        ui::Node row_node;
        row_node.height = ui::px(30);
        row_node.column_gap = ui::px(6);
        row_node.align_items = ui::AlignItems::Center;
        const Entity row = cmds.spawn(row_node, ui::Pickable::ignore()).set_parent(column).id();
        const content::ClassEntry* entry = content::find_class(pack, player.class_id);
        ui::Node icon_node;
        icon_node.width = ui::px(20);
        icon_node.height = ui::px(20);
        icon_node.flex_shrink = 0.0f;
        // The box is made even when no picture is ready, so the names stay in line with each
        // other.
        EntityCommands icon = cmds.spawn(icon_node, ui::Pickable::ignore()).set_parent(row);
        if (entry != nullptr && visuals != nullptr && icons != nullptr) {
            const ImageAnswer answer = class_icon_image(*icons, source, *visuals, player.class_id);
            if (answer.state == ArtState::Ready) {
                ui::ImageNode shown;
                shown.image = answer.image;
                icon.insert(std::move(shown));
            }
        }
        ui::Node name_node;
        name_node.flex_grow = 1.0f;
        // Without a minimum of zero a long name would hold the column at its own width and push
        // the rating out; this way it shrinks and the overflow is clipped.
        name_node.min_width = ui::px(0);
        name_node.flex_direction = ui::FlexDirection::Column;
        name_node.overflow = ui::Overflow{ui::OverflowAxis::Clip, ui::OverflowAxis::Visible};
        const Entity names = cmds.spawn(name_node, ui::Pickable::ignore()).set_parent(row).id();
        // NOTE: a class id the pack doesn't have (a bad list) shows the raw id in grey.
        const ui::Color name_color = entry != nullptr ? class_color(entry->id) : class_color("");
        spawn_label(cmds, names, player.name, 13.0f, name_color);
        std::string class_line =
            entry != nullptr ? entry->name : fmt::format("{}", player.class_id);
        // The spec is an index into the class's own list. A missing or too large one leaves just
        // the class name.
        if (entry != nullptr && player.spec && *player.spec < entry->specs.size()) {
            class_line = fmt::format("{} {}", entry->specs[*player.spec].name, entry->name);
        }
        spawn_label(cmds, names, class_line, 10.5f, look::dim);
        if (player.rating) {
            ui::Node rating_node;
            rating_node.width = ui::px(38);
            rating_node.flex_shrink = 0.0f;
            rating_node.justify_content = ui::JustifyContent::End;
            const Entity rating =
                cmds.spawn(rating_node, ui::Pickable::ignore()).set_parent(row).id();
            spawn_label(cmds, rating, fmt::format("{}", *player.rating), 13.0f, look::gold);
        }
    }
}

// --- Systems ---

void take_live_events(MessageReader<online::ServerEvent> events, NonSend<online::NetState> net,
                      ResMut<LiveList> list) {
    for (const online::ServerEvent& published : events.read()) {
        const session::SessionEvent& event = published.event;
        if (event.kind == session::event_kind::watch_refused) {
            if (const auto* refused = message_of<protocol::server::WatchRefused>(event)) {
                // Nothing in the chain of systems clears the refusal, so it stays above the cards
                // until `open` starts a new list.
                list->refusal = refused->reason;
            }
        } else if (event.kind == session::event_kind::live_matches) {
            const auto* sent = message_of<protocol::server::LiveMatches>(event);
            if (sent == nullptr) {
                continue;
            }
            // The page may move to a busier tab by itself only while `chosen` is unset and the
            // present tab has no match. If no bracket could be counted either, the tab stays.
            if (!list.get().chosen) {
                const bool has_shown = std::ranges::any_of(
                    sent->matches, [tab = list.get().tab](const LiveMatch& match) {
                        return match.bracket == tab;
                    });
                if (!has_shown) {
                    if (const std::optional<Bracket> busiest = busiest_bracket(sent->matches)) {
                        list->tab = *busiest;
                    }
                }
            }
            // Each answer replaces the whole list, so ended matches vanish by being absent. The
            // receipt time has to be set with it, because `clock_text` counts on from there.
            list->matches = sent->matches;
            list->received_at = clock_now(net.get());
        }
    }
}

void ask_for_live_list(NonSendMut<online::NetState> net, ResMut<LiveList> list,
                       Query<Entity, With<live::Rows>> rows) {
    // The rows exist only while the page is on screen, so a closed page asks for nothing.
    if (rows.is_empty()) {
        return;
    }
    const net::Clock::time_point now = clock_now(net.get());
    if (list.get().asked_at && now - *list.get().asked_at < refresh_every) {
        return;
    }
    // The session is fetched without marking the network state as changed; it is marked below only
    // once a request has really gone out.
    session::GameSession* live = online::live_session(net.bypass_change_detection());
    if (live == nullptr) {
        return;
    }
    session::request_live_matches(*live);
    net.set_changed();
    // Noted only after sending. Without a session the time stays as it was, so the next frame
    // tries again instead of waiting three more seconds.
    list->asked_at = now;
}

// Gives the keyboard back to the game when the player clicks outside the search box or presses
// Escape or Enter, and tells the menu state whether the field is being typed in.
void release_search_focus(ResMut<ui::InputFocus> focus, ResMut<input::InputState> input,
                          OptRes<ui::HoverMap> hover, OptResMut<toolkit::menu::MenuState> menu,
                          Query<Entity, With<live::SearchField>> fields,
                          Query<Entity, With<live::SearchFrame>> frames,
                          Query<const Parent&> parents, Local<bool> was_focused) {
    const bool is_focused = fields.contains(focus.get().entity);
    // Written only when the focus changes. The flag is shared with other text fields, and writing
    // false every frame would wipe out what one of them had set.
    if (menu && is_focused != *was_focused) {
        *was_focused = is_focused;
        menu->panel_typing = is_focused;
    }
    if (!is_focused) {
        return;
    }
    input::InputState& pressed = input.bypass_change_detection();
    const auto is_box = [&](Entity entity) {
        return frames.contains(entity) || fields.contains(entity);
    };
    // A click on the frame or the field itself keeps the focus; a press anywhere else gives it up.
    bool is_released =
        was_mouse_pressed(pressed) && !is_over_frame(as_pointer(hover), parents, is_box);
    for (const auto& [code, named] :
         {std::pair{input::KeyCode::Escape, input::NamedKey::Escape},
          std::pair{input::KeyCode::Enter, input::NamedKey::Enter},
          std::pair{input::KeyCode::NumpadEnter, input::NamedKey::Enter}}) {
        if (pressed.keys.just_pressed(code)) {
            // The press is used up here, by key code and by name, so that the Escape that leaves
            // the field doesn't also act on something that reads it later.
            consume_key_press(pressed, code, named);
            is_released = true;
        }
    }
    if (is_released) {
        // `is_focused` was read before this, so `panel_typing` is lowered on the next run, not in
        // this frame.
        focus->entity = Entity::null();
    }
}

void follow_live_search(
    ResMut<LiveList> list,
    Query<const ui::TextInput&, With<live::SearchField>, Changed<ui::TextInput>> fields,
    Query<Entity, const transform::Visibility*, With<live::SearchHint>> hints, Commands cmds) {
    const ui::TextInput* field = nullptr;
    for (const ui::TextInput& changed : fields) {
        field = &changed;
        break;
    }
    if (field == nullptr) {
        return;
    }
    // The hint shows only while the field is empty. Even a single space hides it, although it
    // makes no search word.
    const transform::Visibility wanted{field->value.empty() ? transform::Visibility::Mode::Inherited
                                                            : transform::Visibility::Mode::Hidden};
    for (auto [hint, visibility] : hints) {
        if ((visibility != nullptr ? *visibility : transform::Visibility{}) != wanted) {
            cmds.entity(hint).insert(wanted);
        }
    }
    std::vector<std::string> words = words_of(field->value);
    // The text can change without changing the search, as when a space is added after "ana" or a
    // letter's case differs. Leaving here keeps the list from being marked as changed for nothing.
    if (words == list.get().words) {
        return;
    }
    list->words = std::move(words);
    // Clearing the search leaves the player on the tab where it ended.
    if (list.get().words.empty()) {
        return;
    }
    const std::optional<std::vector<LiveMatch>> passed = filter_live_matches(list.get());
    if (!passed || passed->empty()) {
        return;
    }
    // A search follows the name to its bracket, whatever `chosen` says. With 2v2 open and "ana"
    // found only in a 3v3 match, the page moves to 3v3; if the open tab has a hit too, it stays.
    const bool has_shown = std::ranges::any_of(
        *passed, [tab = list.get().tab](const LiveMatch& match) { return match.bracket == tab; });
    if (!has_shown) {
        if (const std::optional<Bracket> busiest = busiest_bracket(*passed)) {
            list->tab = *busiest;
        }
    }
}

void update_live_tabs(Res<LiveList> list, Query<const live::Tab&, Carved&> tabs,
                      Query<const live::TabCount&, ui::Text&> counts) {
    if (!list.is_changed()) {
        return;
    }
    for (auto [tab, carved] : tabs) {
        carved.set_if_neq(Carved{tab.bracket == list.get().tab});
    }
    // The numbers count the matches that pass the search, so they show which tabs hold a hit.
    const std::optional<std::vector<LiveMatch>> passed = filter_live_matches(list.get());
    for (auto [count, text] : counts) {
        // Stays empty until the first list has come, so that not knowing isn't shown as zero.
        std::string shown;
        if (passed) {
            shown =
                fmt::format("{}", std::ranges::count(*passed, count.bracket, &LiveMatch::bracket));
        }
        if (text.get().value != shown) {
            text->value = std::move(shown);
        }
    }
}

// Rebuilds the cards when their content has changed, then freshens the clocks and watcher numbers
// of the cards that stand.
void update_live_list(Res<LiveList> list, Res<Content> content, NonSend<online::NetState> net,
                      LiveArt art, LiveWidgets widgets, Local<std::optional<SpectateView>> built,
                      Commands cmds) {
    if (content.get().pack == nullptr) {
        return;
    }
    const LiveList& shown = list.get();
    const net::Clock::time_point now = clock_now(net.get());
    const bool list_changed = list.is_changed();
    for (auto [entity, marker] : widgets.rows) {
        // Rows that were just added are empty and have to be filled even if the list itself hasn't
        // changed.
        if (!list_changed && !marker.is_added()) {
            continue;
        }
        // `cards` points into this vector, so it has to live, unchanged, until the last card is
        // spawned.
        std::vector<LiveMatch> passed =
            filter_live_matches(shown).value_or(std::vector<LiveMatch>{});
        const std::vector<const LiveMatch*> cards = spectate_order(passed, shown.tab);
        const std::optional<std::string> message = list_message(shown, !cards.empty());
        SpectateView view = view_of(shown, message, cards);
        // `built` outlives the page. After closing and reopening, the view can equal the
        // remembered one while the new rows are still empty, so the comparison counts only for
        // rows that were there before.
        if (!marker.is_added() && *built == view) {
            continue;
        }
        cmds.entity(entity).despawn_descendants();
        if (shown.refusal) {
            spawn_view_line(cmds, entity,
                            online::as_sentence(protocol::watch_refusal_text(*shown.refusal)),
                            look::gold);
        }
        if (message) {
            spawn_view_line(cmds, entity, *message, look::plain);
        }
        for (std::size_t at = 0; at < cards.size(); ++at) {
            spawn_card(cmds, entity, *cards[at], at, shown, now, *content.get().pack,
                       as_pointer(art.visuals),
                       art.icons ? &art.icons.bypass_change_detection() : nullptr,
                       as_pointer(art.source));
        }
        *built = std::move(view);
    }
    // Runs every frame, because the clocks move on without a new list. The text is written only
    // when it differs, about once a second for a running match.
    for (auto [clock, text] : widgets.clocks) {
        const LiveMatch* match = find_match(shown, clock.match);
        const std::string value =
            match != nullptr ? clock_text(*match, shown.received_at, now) : "Preparing";
        if (text.get().value != value) {
            text->value = value;
        }
    }
    // The watcher numbers can change only with the list. This step is what shows a move from 3 to
    // 4 watchers, which leaves the view equal and so rebuilds nothing.
    if (list_changed) {
        for (auto [stand, text] : widgets.stands) {
            const LiveMatch* match = find_match(shown, stand.match);
            const std::string value = stands_text(match != nullptr ? match->watching : 0);
            if (text.get().value != value) {
                text->value = value;
            }
        }
    }
}

// --- One-shot actions ---

void open(Res<ChosenBracket> chosen, NonSendMut<online::NetState> net, ResMut<LiveList> list) {
    *list = LiveList{};
    // The new list has dropped the old matches, search words and refusal, so only the bracket
    // chosen elsewhere in the lobby is carried over.
    list->tab = chosen.get().bracket;
    if (session::GameSession* live = online::live_session(net.bypass_change_detection())) {
        session::request_live_matches(*live);
        net.set_changed();
        // Counts as the first request, so `ask_for_live_list` waits its full interval before
        // asking again. Without a session the time stays unset, and that system asks as soon as
        // there is one.
        list->asked_at = clock_now(net.get());
    }
}

// Run by a card's Watch button with the id of its match. Without a live session the click does
// nothing; if the server refuses, the reason comes back through `take_live_events`.
void watch_live_match(In<std::uint64_t> match, NonSendMut<online::NetState> net) {
    if (session::GameSession* live = online::live_session(net.bypass_change_detection())) {
        session::watch_match(*live, *match);
        net.set_changed();
    }
}

namespace {

// Lays out one card from left to right: kind and clock, first team, "vs", second team, stands.
// `at` is the place in the list and only decides the shading of every second card.
void spawn_card(Commands& cmds, Entity rows, const LiveMatch& match, std::size_t at,
                const LiveList& list, net::Clock::time_point now, const content::Pack& pack,
                const content::visuals::Visuals* visuals, Icons* icons, const IconSource* source) {
    ui::Node card_node;
    card_node.padding = ui::UiRect{ui::px(8), ui::px(8), ui::px(6), ui::px(6)};
    card_node.border = ui::UiRect{ui::px(0), ui::px(0), ui::px(0), ui::px(1)};
    card_node.column_gap = ui::px(10);
    card_node.align_items = ui::AlignItems::Center;
    card_node.flex_shrink = 0.0f;
    const Entity card =
        cmds.spawn(card_node, ui::BorderColor{ui::transparent, ui::transparent, ui::transparent,
                                              look::card_rule},
                   ui::BackgroundColor{at % 2 == 1 ? look::odd_card : ui::transparent})
            .set_parent(rows)
            .id();

    ui::Node kind_node;
    kind_node.width = ui::px(76);
    kind_node.flex_shrink = 0.0f;
    kind_node.flex_direction = ui::FlexDirection::Column;
    const Entity kind = cmds.spawn(kind_node, ui::Pickable::ignore()).set_parent(card).id();
    spawn_label(cmds, kind, kind_word(match.kind), 14.0f,
                    match.kind == protocol::LiveMatchKind::Rated ? look::gold : look::bright);
    // The match id on the label lets `update_live_list` find the match again and rewrite this text
    // without a rebuild.
    spawn_label(cmds, kind, clock_text(match, list.received_at, now), 12.0f, look::dim)
        .insert(CardTime{match.id});

    spawn_team_column(cmds, card, match.teams[0], pack, visuals, icons, source);
    ui::Node vs_node;
    vs_node.width = ui::px(22);
    vs_node.flex_shrink = 0.0f;
    vs_node.justify_content = ui::JustifyContent::Center;
    const Entity vs = cmds.spawn(vs_node, ui::Pickable::ignore()).set_parent(card).id();
    spawn_label(cmds, vs, "vs", 12.0f, look::dim);
    spawn_team_column(cmds, card, match.teams[1], pack, visuals, icons, source);

    ui::Node stands_node;
    stands_node.width = ui::px(84);
    stands_node.flex_shrink = 0.0f;
    stands_node.flex_direction = ui::FlexDirection::Column;
    stands_node.align_items = ui::AlignItems::Center;
    stands_node.row_gap = ui::px(3);
    const Entity stands_box = cmds.spawn(stands_node).set_parent(card).id();
    // The same test as in `view_of`. The two have to agree, or a match that fills up would keep
    // its button until something else caused a rebuild.
    if (match.watching < stands_size) {
        ui::Node button_node;
        button_node.width = ui::px(70);
        button_node.padding = ui::UiRect{ui::px(0), ui::px(0), ui::px(3), ui::px(3)};
        button_node.border = ui::UiRect::all(ui::px(1));
        button_node.justify_content = ui::JustifyContent::Center;
        const Entity button =
            cmds.spawn(button_node, UiButton{}, ui::BorderColor::all(look::watch_border),
                       ui::BackgroundColor{look::watch_fill}, Name{"watch"})
                .set_parent(stands_box)
                .observe([id = match.id](Trigger<Clicked>, Commands queue) {
                    // The id was captured by value: `match` refers to a filtered copy that is long
                    // gone when the button is clicked.
                    queue.run_system_cached_with(watch_live_match, id);
                })
                .id();
        spawn_label(cmds, button, "Watch", 13.0f, look::gold);
    } else {
        spawn_label(cmds, stands_box, "Full", 13.0f, look::full);
    }
    // NOTE: "10/10 watching" is a little wider than its column; it stays on one line.
    spawn_label(cmds, stands_box, stands_text(match.watching), 11.0f, look::dim)
        .insert(CardStands{match.id}, ui::TextLayout{ui::Justify::Center, ui::LineBreak::NoWrap});
}

}  // namespace

}  // namespace vornhall::play::spectate
