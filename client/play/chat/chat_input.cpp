/*
 * Opens, edits, submits and closes the chat line for one frame, driven by run_chat_input. Keys,
 * clocks and the current field text are read first, then text from a draft, a posted build or the
 * sent history may replace the field, and only then do Enter, Escape or lost focus take effect.
 * Typing's is_open flag is the shared state the branches test, and closing followed by opening is
 * how new text gets into an open field. The field shows short labels while the pending links hold
 * what they stand for; history, parked text and outgoing messages carry the links written out, so
 * substitution has to happen before the pending links are cleared.
 */
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "engine/core/unicode.hpp"
#include "engine/input/input_state.hpp"

#include "client/play/shared/build_link_content.hpp"
#include "client/play/chat/chat.hpp"
#include "client/play/chat/chat_internal.hpp"
#include "client/toolkit/window.hpp"
#include "content/pack/lookups.hpp"
#include "protocol/texts.hpp"
#include "session/session.hpp"

namespace vornhall::play {

using namespace ecs;
using protocol::ChatChannel;

namespace {

/// Lines the history keeps, and characters a line may hold once its links are written out.
constexpr std::size_t most_sent_lines = 30;
// Applied twice: as the field's own limit, where links count as their short labels, and again in
// submit_line on the text with its links written out.
constexpr std::size_t most_chars = 200;

namespace input_look {
/// The field's selection, caret and caret-while-composing colours.
constexpr ui::Color selection = ui::srgba(51.0f / 255.0f, 65.0f / 255.0f, 85.0f / 255.0f, 1.0f);
constexpr ui::Color caret = ui::srgba(125.0f / 255.0f, 211.0f / 255.0f, 252.0f / 255.0f, 1.0f);
constexpr ui::Color composing_caret =
    ui::srgba(56.0f / 255.0f, 189.0f / 255.0f, 248.0f / 255.0f, 1.0f);
}  // namespace input_look

/// The system's parameters, for its helpers.
struct ChatInputParams {
    Commands& cmds;
    ResMut<input::InputState>& input;
    ResMut<Typing>& typing;
    OptResMut<toolkit::menu::MenuState>& menu;
    NonSendMut<online::NetState>& net;
    Res<ui::InputFocus>& focus;
    Res<State<AppState>>& state;
    Query<Entity, const Children*, With<InputRow>>& rows;
    Query<transform::Visibility&, With<InputRow>>& row_visibility;
    Query<ui::Text&>& texts;
    Query<Entity, const ui::TextInput&, With<ChatInput>>& fields;
    Query<Entity, With<ChatInput>>& field_entities;
    ResMut<ChatLog>& log;
    ResMut<ChatDraft>& draft;
    Res<LastWhisper>& last_whisper;
    ResMut<ChatMode>& mode;
    ResMut<ChatTab>& tabs;
    ResMut<LinkToChat>& link_to_chat;
    // Pairs of label and link for the text being edited. They outlive a close by Escape or lost
    // focus, so the labels in a kept draft can still be turned into links after it is reopened.
    ResMut<PendingLinks>& pending;
    Res<Content>& content;
    // Copy of the open field's text, refreshed each frame. Escape and lost focus leave it alone,
    // so the next Enter brings the draft back; after_submit empties it.
    ResMut<KeptDraft>& kept;
    // Sent lines, oldest first, plus the browsing state: parked holds a value only while browsing,
    // and position counts back from the newest line.
    ResMut<SentLines>& sent;
    ResMut<ChatScroll>& scroll;
    ResMut<Timestamps>& timestamps;
    ResMut<Ignored>& ignored;
    MessageWriter<MakeEmote>& emotes;
    Res<TimeSource>& clock;
};

/// What a frame's keys ask of the input line.
struct LineKeys {
    bool is_submit = false;
    bool is_escape = false;
    bool is_up = false;
    bool is_down = false;
};

LineKeys read_line_keys(const input::InputState& input);
bool is_blocked(const toolkit::menu::MenuState* menu);
std::optional<std::string> take_new_text(ChatInputParams& p, bool is_blocked,
                                         const std::string* field_text, Duration now,
                                         WallTime wall);
std::optional<std::string> browse(ChatInputParams& p, const LineKeys& keys,
                                  const std::string& field_text);
std::string build_link_text(ChatInputParams& p, const protocol::HeroChoice& build,
                            const std::string& base, Duration now, WallTime wall);
std::string channel_label(const ChatMode& mode, const session::GameSession* session,
                          bool is_in_match);
void open_line(ChatInputParams& p, Entity row, const std::optional<std::string>& new_text,
               bool by_enter, bool is_in_match);
bool submit_line(ChatInputParams& p, const std::string& text, bool is_in_match, Duration now,
                 WallTime wall);
void after_submit(ChatInputParams& p, std::optional<ChatChannel> kind,
                  const std::optional<std::string>& history);
void close_line(ChatInputParams& p);
bool is_bow(std::string_view text);

}  // namespace

void run_chat_input(Commands cmds, ChatInputHold held, ChatSending sending,
                    ChatInputWidgets widgets, ChatBook book, ChatDrafting drafting,
                    Res<Content> content, Res<TimeSource> clock) {
    // The initialisers are positional and must follow the member order of ChatInputParams, which
    // is why the groups appear mixed. The members refer to this function's own parameters, so p
    // must not outlive the call.
    ChatInputParams p{cmds,
                      held.input,
                      held.typing,
                      held.menu,
                      sending.net,
                      held.focus,
                      held.state,
                      widgets.rows,
                      widgets.row_visibility,
                      widgets.texts,
                      widgets.fields,
                      widgets.field_entities,
                      book.log,
                      drafting.draft,
                      book.last_whisper,
                      drafting.mode,
                      book.tabs,
                      drafting.link_to_chat,
                      drafting.pending,
                      content,
                      drafting.kept,
                      drafting.sent,
                      book.scroll,
                      book.timestamps,
                      book.ignored,
                      sending.emotes,
                      clock};
    // Read once, before any press is consumed below, so every branch decides on the same keys.
    const LineKeys keys = read_line_keys(p.input.get());
    // Both clocks are sampled once and passed down, so any lines pushed during this frame share
    // one time.
    const Duration now = p.clock->clock->monotonic();
    const WallTime wall = p.clock->clock->wall();
    const bool is_in_match = p.state->get() == AppState::Match;

    std::optional<Entity> field;
    std::string field_text;
    for (auto [entity, text_input] : p.fields) {
        field = entity;
        field_text = text_input.value;
        break;
    }
    const bool blocked = is_blocked(p.menu ? &p.menu.get() : nullptr);
    // Runs before take_new_text and before a submit. The is_open test matters: without it a field
    // that still exists after closing could refill the draft that after_submit has just emptied.
    if (p.typing.get().is_open && field && p.kept.get().text != field_text) {
        p.kept->text = field_text;
    }

    std::optional<std::string> new_text =
        take_new_text(p, blocked, field ? &field_text : nullptr, now, wall);
    // History is consulted only when no draft or build supplied text, so an arrow press in the
    // same frame gives way to them.
    if (!new_text && p.typing.get().is_open) {
        new_text = browse(p, keys, field_text);
    }
    // The old field is removed rather than edited. The block below relies on is_open reading false
    // after this, so that it can spawn a field holding the new text.
    if (new_text && p.typing.get().is_open) {
        close_line(p);
    }
    if (!p.typing.get().is_open) {
        std::optional<Entity> row;
        if (auto single = p.rows.get_single()) {
            row = std::get<0>(*single);
        }
        // Enter in the same frame as new text lands here and not in the submit branch, so the new
        // text is shown for editing instead of being sent at once.
        if ((keys.is_submit || new_text) && !blocked && row) {
            if (keys.is_submit) {
                // Both Enter keys are handed over because is_submit doesn't record which of them
                // was pressed.
                consume_key_press(*p.input, input::KeyCode::Enter, input::NamedKey::Enter);
                consume_key_press(*p.input, input::KeyCode::NumpadEnter, input::NamedKey::Enter);
            }
            open_line(p, *row, new_text, keys.is_submit, is_in_match);
        }
    } else if (field) {
        // Losing focus closes the line just as Escape does, but only Escape has a key press to
        // consume. Enter is tested first, so it submits even if focus has already moved.
        const bool is_focused = p.focus->entity == *field;
        if (keys.is_submit) {
            consume_key_press(*p.input, input::KeyCode::Enter, input::NamedKey::Enter);
            consume_key_press(*p.input, input::KeyCode::NumpadEnter, input::NamedKey::Enter);
            submit_line(p, field_text, is_in_match, now, wall);
        } else if (!is_focused || keys.is_escape) {
            if (keys.is_escape) {
                consume_key_press(*p.input, input::KeyCode::Escape, input::NamedKey::Escape);
            }
            // Ends browsing, so the next Arrow Up starts again from the newest sent line. The kept
            // draft and its links stay.
            p.sent->parked.reset();
            close_line(p);
        }
    } else if (keys.is_submit) {
        // The line is open but no field entity was found, so there is no text to read and an empty
        // string goes through the normal submit path.
        submit_line(p, "", is_in_match, now, wall);
    } else if (keys.is_escape) {
        consume_key_press(*p.input, input::KeyCode::Escape, input::NamedKey::Escape);
        p.sent->parked.reset();
        close_line(p);
    }

    // Done after the branches above, so the menu sees the state this frame ended with, and written
    // only when it differs.
    if (p.menu && p.menu.get().chat_typing != p.typing.get().is_open) {
        p.menu->chat_typing = p.typing.get().is_open;
    }
    const transform::Visibility wanted{p.typing.get().is_open
                                           ? transform::Visibility::Mode::Inherited
                                           : transform::Visibility::Mode::Hidden};
    for (Mut<transform::Visibility> visibility : p.row_visibility) {
        visibility.set_if_neq(wanted);
    }
}

namespace {

LineKeys read_line_keys(const input::InputState& input) {
    using input::KeyCode;
    const input::ButtonInput<KeyCode>& keys = input.keys;
    const std::initializer_list<KeyCode> alt = {KeyCode::AltLeft, KeyCode::AltRight};
    LineKeys read;
    // NOTE: Alt+Enter switches the window mode; it never opens or sends the line. Alt is read
    // as it was at the Enter, so a quick Alt+Enter within one frame is still Alt+Enter.
    read.is_submit = input::just_pressed_without(input, KeyCode::Enter, alt) ||
                     input::just_pressed_without(input, KeyCode::NumpadEnter, alt);
    // Unlike the two Enter keys, Escape and the arrows are taken whether or not Alt is held.
    read.is_escape = keys.just_pressed(input::KeyCode::Escape);
    read.is_up = keys.just_pressed(input::KeyCode::ArrowUp);
    read.is_down = keys.just_pressed(input::KeyCode::ArrowDown);
    return read;
}

// Without a menu nothing blocks. Blocking stops the line from opening and drafts from being taken,
// but a line that is already open can still be submitted or closed.
bool is_blocked(const toolkit::menu::MenuState* menu) {
    return menu != nullptr &&
           (menu->open || menu->editing_layout || menu->panel_typing || menu->moderating);
}

/// A draft another feature left, else a build posted to the chat (unless blocked: both then
/// wait for a later frame).
std::optional<std::string> take_new_text(ChatInputParams& p, bool is_blocked,
                                         const std::string* field_text, Duration now,
                                         WallTime wall) {
    if (is_blocked) {
        return std::nullopt;
    }
    // A draft replaces the text outright, so links and browsing state belonging to the old text
    // are dropped. A build waiting at the same time is left untouched and is picked up by a later
    // call.
    if (p.draft.get().text) {
        std::string text = std::move(*p.draft->text);
        // Moving the string out leaves the optional still holding a value; without the reset the
        // next frame would take the draft again.
        p.draft->text.reset();
        p.pending->links.clear();
        p.sent->parked.reset();
        return text;
    }
    if (!p.link_to_chat.get().build) {
        return std::nullopt;
    }
    const protocol::HeroChoice build = std::move(*p.link_to_chat->build);
    p.link_to_chat->build.reset();
    // A build is added to what the player is writing: the live field while the line is open,
    // otherwise the kept draft. The pending links are not cleared here, since that text may
    // already contain labels.
    const std::string& base =
        p.typing.get().is_open && field_text != nullptr ? *field_text : p.kept.get().text;
    std::string text = build_link_text(p, build, base, now, wall);
    // Empty means the link failed. The build has already been taken out, so it is not retried, and
    // the open field stays as it was.
    if (text.empty()) {
        return std::nullopt;
    }
    return text;
}

/// The field's text with the build's label added, and the label's link kept; empty when the
/// build can't be linked (a notice says why).
std::string build_link_text(ChatInputParams& p, const protocol::HeroChoice& build,
                            const std::string& base, Duration now, WallTime wall) {
    // With no content pack loaded a default error is used, so this case ends in the same notice as
    // a failed encoding.
    std::expected<std::string, protocol::LinkError> link =
        p.content->pack ? protocol::encode_build_link(build, build_link_content(p.content->pack))
                        : std::unexpected(protocol::LinkError{});
    if (!link) {
        push_chat_line(*p.log,
                       notice_line(fmt::format("That build can't be linked: {}.",
                                               protocol::link_error_text(link.error()))),
                       now, wall);
        return {};
    }
    std::string name;
    if (const content::ClassEntry* entry =
            p.content->pack ? content::find_class(*p.content->pack, build.class_id) : nullptr) {
        name = entry->name;
        // The spec index is checked against the class's list before use. A spec named Frost in a
        // class named Mage gives "Frost Mage"; a missing build or an index equal to the list's
        // size leaves just "Mage".
        if (build.build && build.build->spec < entry->specs.size()) {
            name = fmt::format("{} {}", entry->specs[build.build->spec].name, entry->name);
        }
    }
    std::string label = build_label(name);
    std::string text;
    // Keeps exactly one separator where it can: a blank base is replaced by the label, "look "
    // gets the label directly, and "look" gets a space first.
    if (trim_white_space(base).empty()) {
        text = label;
    } else if (base.ends_with(' ')) {
        text = base + label;
    } else {
        text = base + " " + label;
    }
    // The label is moved only now, after text has taken its copy. Entries add up, so one line can
    // hold several builds.
    p.pending->links.push_back(PendingLink{std::move(label), std::move(*link)});
    return text;
}

/// Arrow Up goes back through the lines sent, Arrow Down forward and at last to the text
/// parked when browsing began.
std::optional<std::string> browse(ChatInputParams& p, const LineKeys& keys,
                                  const std::string& field_text) {
    const SentLines& sent = p.sent.get();
    std::optional<std::string> found;
    if (keys.is_up) {
        // With five lines sent, the first Up wants 0 and reads recent[4], the second wants 1 and
        // reads recent[3]. A sixth wants 5, which is past the oldest, so nothing changes. An empty
        // history stops at the first press.
        const std::size_t wanted = sent.parked ? sent.position + 1 : 0;
        if (wanted >= sent.recent.size()) {
            return std::nullopt;
        }
        if (!sent.parked) {
            // Links are written out before parking because the pending list is cleared below.
            // Parking an empty field still stores a value, so Down can return to an empty line.
            p.sent->parked = substitute_texts(p.pending->links, field_text);
        }
        p.sent->position = wanted;
        found = sent.recent[sent.recent.size() - 1 - wanted];
    } else if (keys.is_down && sent.parked) {
        // Position 0 is the newest line, so Down from there restores the parked text and ends
        // browsing. Handling it apart also keeps the unsigned position from wrapping below zero.
        if (sent.position == 0) {
            found = std::move(*p.sent->parked);
            p.sent->parked.reset();
        } else {
            p.sent->position -= 1;
            // sent refers to the same object that was just changed, so this reads the decreased
            // position.
            found = sent.recent[sent.recent.size() - 1 - sent.position];
        }
    }
    if (!found) {
        return std::nullopt;
    }
    // The recalled line carries its links written out. Old pairs are dropped and the list is
    // rebuilt from this line's pieces, so its labels can be substituted again on submit.
    p.pending->links.clear();
    std::string text;
    for (ChatPiece& piece : split_link_spans(*found, p.content->pack)) {
        text += label_build_link(std::move(piece), p.content->pack, p.pending->links);
    }
    return text;
}

/// The label of the channel a plain line goes to; the command step routes by the same rules.
std::string channel_label(const ChatMode& mode, const session::GameSession* session,
                          bool is_in_match) {
    // Whisper mode wins even during a match. Party mode counts only outside a match and with a
    // session that has friends; inside a match it falls through to the team or spectator label.
    if (mode.kind == ChatMode::Kind::Whisper) {
        return fmt::format("To {}:", mode.name);
    }
    if (mode.kind == ChatMode::Kind::Party && session != nullptr && session->friends &&
        !is_in_match) {
        return "Party:";
    }
    if (!is_in_match) {
        return "Say:";
    }
    // Without a session or a match world the seat is unknown and the label falls back to "Team:".
    const bool is_spectator =
        session != nullptr && session->match.world &&
        std::holds_alternative<protocol::BystanderSeat>(session->match.world->seat);
    return is_spectator ? "Spectators:" : "Team:";
}

void open_line(ChatInputParams& p, Entity row, const std::optional<std::string>& new_text,
               bool by_enter, bool is_in_match) {
    p.typing->is_open = true;
    const session::GameSession* session = p.net->session ? &*p.net->session : nullptr;
    const std::string label = channel_label(p.mode.get(), session, is_in_match);
    const Children* children = nullptr;
    if (auto found = p.rows.get(row)) {
        children = std::get<1>(*found);
    }
    if (children != nullptr) {
        // The label goes into each child of the row that has a Text.
        for (const Entity child : *children) {
            if (auto text = p.texts.get(child)) {
                (*text)->value = label;
            }
        }
    }
    std::string initial;
    // Tests for presence, not content: an empty string restored from history still wins over the
    // kept draft. The draft returns only when Enter opened the line.
    if (new_text) {
        initial = *new_text;
    } else if (by_enter && !p.kept.get().text.empty()) {
        initial = p.kept.get().text;
    }
    ui::Node node;
    node.flex_grow = 1.0f;
    // Lets the growing field shrink below the width of its text instead of pushing the row wider.
    node.min_width = ui::px(0);
    ui::TextInput field;
    field.value = initial;
    field.max_chars = most_chars;
    field.caret_color = input_look::caret;
    field.selection_color = input_look::selection;
    field.composing_caret_color = input_look::composing_caret;
    ui::TextInputState state;
    // A byte offset, not a character count, which puts the caret after the last character even
    // when the text holds multi-byte ones.
    state.caret = initial.size();
    p.cmds
        .spawn(ChatInput{}, node, std::move(field), state,
               ui::TextFont{{}, chat_font_size, ui::FontWeight::Normal}, ui::TextColor{ui::white},
               ui::AutoFocus{})
        .set_parent(row);
}

/// Sends or runs a line; false when it was refused as too long (the line then stays open).
bool submit_line(ChatInputParams& p, const std::string& text, bool is_in_match, Duration now,
                 WallTime wall) {
    // History stores the line with links written out, since after_submit clears the pending pairs
    // that its labels depend on.
    std::optional<std::string> history = protocol::clean_chat_text(text);
    if (history) {
        history = substitute_texts(p.pending->links, *history);
    }
    const std::optional<std::string> cleaned = protocol::clean_chat_text(text);
    if (!cleaned) {
        after_submit(p, std::nullopt, history);
        return true;
    }
    // Tested before the session check, so a bow is written as an emote even without a session. It
    // still enters the history.
    if (is_bow(*cleaned)) {
        p.emotes.write(MakeEmote{});
        after_submit(p, std::nullopt, history);
        return true;
    }
    const std::string message = substitute_texts(p.pending->links, *cleaned);
    // Labels can be shorter than their links, so a line that fits the field may not fit here: 190
    // characters with a 20-character label standing for a 60-character link become 230, over the
    // limit of 200. Returning without after_submit keeps the field, its links and the draft for
    // shortening.
    if (count_scalar_values(message) > most_chars) {
        push_chat_line(*p.log,
                       notice_line("That's too long to send with its build link; shorten it."), now,
                       wall);
        return false;
    }
    // With no session nothing is sent, yet the line is recorded in the history and closed.
    if (!p.net->session) {
        after_submit(p, std::nullopt, history);
        return true;
    }
    const std::optional<ChatChannel> kind = run_chat_command(
        message, CommandScope{*p.net->session, is_in_match, *p.mode, p.last_whisper.get(), *p.log,
                              *p.timestamps, *p.ignored, now, wall});
    after_submit(p, kind, history);
    return true;
}

void after_submit(ChatInputParams& p, std::optional<ChatChannel> kind,
                  const std::optional<std::string>& history) {
    // Moves the view only when a Party or Whispers tab would not show the line just sent. From
    // Whispers, a Team line leads to Party and a plain say to All; no channel, as after a bow,
    // leaves the tab alone.
    const TabKind current = p.tabs.get().current;
    if (kind && (current == TabKind::Party || current == TabKind::Whispers) &&
        !tab_takes(current, *kind)) {
        const bool is_whisper =
            *kind == ChatChannel::WhisperFrom || *kind == ChatChannel::WhisperTo;
        const bool is_group = *kind == ChatChannel::Team || *kind == ChatChannel::Party;
        const TabKind next = is_whisper ? TabKind::Whispers
                             : is_group ? TabKind::Party
                                        : TabKind::All;
        p.tabs->current = next;
        // The tab is now the one in view, so its unread mark goes.
        p.tabs->unread.erase(next);
    }
    if (history) {
        SentLines& sent = *p.sent;
        sent.parked.reset();
        // Only a repeat of the latest line is skipped: A, A stores one entry, while A, B, A stores
        // three.
        if (sent.recent.empty() || sent.recent.back() != *history) {
            sent.recent.push_back(*history);
        }
        // Drops from the old end, so the thirty-first line pushes out the first.
        while (sent.recent.size() > most_sent_lines) {
            sent.recent.pop_front();
        }
    }
    if (!p.pending.get().links.empty()) {
        p.pending->links.clear();
    }
    if (!p.kept.get().text.empty()) {
        p.kept->text.clear();
    }
    // Returns a scrolled-back log to its starting position after a submit.
    if (p.scroll.get().is_back()) {
        p.scroll->offset = 0;
        p.scroll->rows = 0;
    }
    close_line(p);
}

void close_line(ChatInputParams& p) {
    // The open flag is passed along with the field entities because callers depend on both
    // changing together: run_chat_input tests is_open again straight after closing.
    despawn_query_matches(p.field_entities, p.cmds, p.typing->is_open);
}

/// The first word is "/bow" in any letter case.
bool is_bow(std::string_view text) {
    // Starts at the full length, so a text without white space is compared whole. "/Bow now" is
    // cut at offset 4 and matches; "/bowing" has no cut and doesn't.
    std::size_t end = text.size();
    for (const Utf8Step step : code_points(text)) {
        if (step.is_valid && is_white_space(step.code_point)) {
            end = step.offset;
            break;
        }
    }
    return equals_ascii_case_blind(text.substr(0, end), "/bow");
}

}  // namespace

}  // namespace vornhall::play
