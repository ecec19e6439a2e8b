#pragma once
// The chat: every line the server sends from the lobby on, and the client's own notices, pass
// the ignore list into a log of the last 200 lines; in the town and in a match a movable
// window in the bottom-left corner shows the log by tab (All, Party, Whispers, Combat Log),
// marks tabs with unread lines and scrolls back with the wheel and Page Up / Page Down.
// Other features add lines with `ShowLine` and make town NPCs speak with `NpcSays`.
//
// Lines show as coloured spans with clickable build links; Enter opens the input line, which
// sends to the current channel or runs a slash command; room, party and team lines rise as
// speech bubbles over their speakers; a game master's announcement stays pinned on top.
//
// Index: Plugin and sets · The log · Tabs and scrolling · Line spans · The input line's
// state · Commands · Speech bubbles · The player menu's hand-off · Window
// components

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/ui/color.hpp"

#include "client/base/states.hpp"
#include "client/play/moderation/moderation.hpp"
#include "client/play/shared/build_links.hpp"
#include "client/play/shared/chat_messages.hpp"
#include "client/play/shared/ignore.hpp"
#include "client/play/shared/prelude.hpp"
#include "protocol/records.hpp"

namespace vornhall::session {
struct GameSession;
}  // namespace vornhall::session

namespace vornhall::play {

namespace scoreboard {
struct ClassColors;
}  // namespace scoreboard
struct UnitEntities;
struct CrowdEntities;

// --- Plugin and sets ---

/// Creates the chat's resources (the time-stamp preference and the ignore list from their
/// config files), registers `NpcSays` and `ShowLine`, spawns the window on entering the world
/// and puts the chat's state back on leaving it, and adds the update groups of `ChatSet`.
struct ChatPlugin {
    void build(ecs::App& app) const;
};

/// The chat's update groups, in frame order.
enum class ChatSet : std::uint8_t {
    /// Takes the server's lines and the `ShowLine` messages into `ChatLog` (in the lobby and
    /// the world). After it the frame's lines are logged, tabs marked and the view kept steady.
    Lines,
    /// The window's chained systems (world only), after `Lines` and after `PlaySet::Input`:
    /// after it the window shows the frame's state (scroll, jump button, tab colours).
    Window,
    /// The speech bubbles (world only), after `PlaySet::Present`.
    Bubbles,
};

// --- The log ---

/// Lines the log keeps; the 201st drops the oldest.
inline constexpr std::size_t chat_log_capacity = 200;

/// One line as the log keeps it.
struct LogEntry {
    protocol::ChatLine line;
    /// The monotonic clock reading at which the line was taken in (its age counts from it).
    ecs::Duration arrived{0};
    /// The line's sequence number: 0 for the first line ever logged, never reused.
    std::uint64_t seq = 0;
    /// The UTC time of day at which the line was logged.
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
};

/// The log's lines, oldest first: a ring of at most `chat_log_capacity` entries, so that
/// dropping the oldest costs nothing.
class LogRing {
public:
    /// Walks the entries oldest first (bidirectional, so `std::views::reverse` works).
    class Iterator {
    public:
        using value_type = LogEntry;
        using difference_type = std::ptrdiff_t;
        using iterator_category = std::bidirectional_iterator_tag;

        Iterator() = default;
        Iterator(const LogRing* ring, std::size_t index) noexcept : ring_(ring), index_(index) {}
        [[nodiscard]] const LogEntry& operator*() const { return (*ring_)[index_]; }
        [[nodiscard]] const LogEntry* operator->() const { return &(*ring_)[index_]; }
        Iterator& operator++() noexcept {
            ++index_;
            return *this;
        }
        Iterator operator++(int) noexcept {
            Iterator before = *this;
            ++index_;
            return before;
        }
        Iterator& operator--() noexcept {
            --index_;
            return *this;
        }
        Iterator operator--(int) noexcept {
            Iterator before = *this;
            --index_;
            return before;
        }
        [[nodiscard]] bool operator==(const Iterator& other) const noexcept {
            return index_ == other.index_;
        }

    private:
        const LogRing* ring_ = nullptr;
        std::size_t index_ = 0;
    };

    [[nodiscard]] std::size_t size() const noexcept { return slots_.size(); }
    [[nodiscard]] bool empty() const noexcept { return slots_.empty(); }
    /// The entry `index` places after the oldest; `index` must be below `size()`.
    [[nodiscard]] const LogEntry& operator[](std::size_t index) const {
        return slots_[(oldest_ + index) % slots_.size()];
    }
    [[nodiscard]] LogEntry& operator[](std::size_t index) {
        return slots_[(oldest_ + index) % slots_.size()];
    }
    [[nodiscard]] const LogEntry& front() const { return (*this)[0]; }
    [[nodiscard]] const LogEntry& back() const { return (*this)[size() - 1]; }
    [[nodiscard]] Iterator begin() const noexcept { return {this, 0}; }
    [[nodiscard]] Iterator end() const noexcept { return {this, size()}; }

    /// Appends an entry; when full, it takes the oldest entry's place.
    void push_back(LogEntry entry);

private:
    std::vector<LogEntry> slots_;
    /// The slot of the oldest entry (0 until the ring is full).
    std::size_t oldest_ = 0;
};

/// The chat history (resource).
struct ChatLog {
    LogRing lines;
    /// The `seq` the next line gets.
    std::uint64_t next_seq = 0;
};

/// The newest game-master announcement, pinned above the tabs until closed (resource).
struct PinnedGm {
    std::optional<protocol::ChatLine> line;
};

/// The last player whose whisper arrived, for the reply command (resource; none until the
/// first whisper).
struct LastWhisper {
    std::optional<std::string> name;
    bool operator==(const LastWhisper&) const = default;
};

/// Chat lines show their UTC time of arrival (resource; read from the config file
/// "chat_timestamps" at start, default false).
struct Timestamps {
    bool is_on = false;
    bool operator==(const Timestamps&) const = default;
};

/// The config file of the time-stamp preference.
inline constexpr std::string_view timestamps_file = "chat_timestamps";

/// The preference a "chat_timestamps" text gives: true only for "on" with white space around
/// it; none (no file), any other word, other letter case or quotes give false.
[[nodiscard]] bool timestamps_from_text(std::optional<std::string_view> text);

/// The UTC time of day (hour, minute) of a calendar time; times before 1970 give 0:00.
struct TimeOfDay {
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    bool operator==(const TimeOfDay&) const = default;
};
[[nodiscard]] TimeOfDay utc_time_of_day(ecs::WallTime when);

/// Appends a line with the next sequence number, the arrival reading `arrived` and the UTC
/// time of day of `now`, and drops the oldest line past `chat_log_capacity`.
void push_chat_line(ChatLog& log, protocol::ChatLine line, ecs::Duration arrived,
                    ecs::WallTime now);

/// The client's own feedback line: a `Notice` with no sender, title or speaker.
[[nodiscard]] protocol::ChatLine notice_line(std::string text);

// --- Tabs and scrolling ---

/// The chat window's tabs, in button order.
enum class TabKind : std::uint8_t { All, Party, Whispers, Combat };

/// Whether a tab shows lines of a channel: All every line, Party team and party lines,
/// Whispers both whisper directions, Combat none (it shows the combat log).
[[nodiscard]] bool tab_takes(TabKind tab, protocol::ChatChannel channel) noexcept;

/// A set of tabs.
struct TabSet {
    std::uint8_t bits = 0;

    [[nodiscard]] bool contains(TabKind tab) const noexcept { return (bits & bit(tab)) != 0; }
    void insert(TabKind tab) noexcept { bits = static_cast<std::uint8_t>(bits | bit(tab)); }
    void erase(TabKind tab) noexcept { bits = static_cast<std::uint8_t>(bits & ~bit(tab)); }
    [[nodiscard]] bool empty() const noexcept { return bits == 0; }
    bool operator==(const TabSet&) const = default;

private:
    static constexpr std::uint8_t bit(TabKind tab) noexcept {
        return static_cast<std::uint8_t>(1u << static_cast<unsigned>(tab));
    }
};

/// The tab shown and the tabs with unread lines (resource; All, nothing unread at start).
/// Kept when the world is left.
struct ChatTab {
    TabKind current = TabKind::All;
    /// Never holds `current` after a line arrives or a tab is picked; never holds Combat.
    TabSet unread;
    bool operator==(const ChatTab&) const = default;
};

/// The most lines the window shows at once, where the lines area has its full height.
inline constexpr std::uint64_t chat_lines_in_view = 10;

/// How far the view is scrolled back (resource; reset when the world is left).
struct ChatScroll {
    /// How many of the current tab's lines, counted from the newest, lie below the view.
    std::uint64_t offset = 0;
    /// Pixel-unit wheel movement not yet turned into whole lines.
    float pixels = 0.0f;
    /// The lines area shows at least one chat line (the wheel scrolls only then).
    bool has_lines = false;
    /// How many of the current tab's oldest lines the lines area holds at its height while
    /// scrolled back (at least 1, at most `chat_lines_in_view`); the scroll-back limit is the
    /// matching lines minus this. Written by `measure_chat_lines`.
    std::uint64_t in_view = chat_lines_in_view;
    /// Rows of the lowest line in view moved down out of the lines area, so that its upper
    /// rows show: above 0 only while that line is taller than the area.
    std::uint64_t rows = 0;

    /// Whether the view is scrolled back from the newest line's last row.
    [[nodiscard]] bool is_back() const noexcept { return offset > 0 || rows > 0; }
    bool operator==(const ChatScroll&) const = default;
};

/// The pointer is over the chat window (resource; default false).
struct ChatHover {
    bool is_over = false;
    bool operator==(const ChatHover&) const = default;
};

/// The looks of the tab buttons and the jump button (sRGB with alpha).
namespace chat_colors {
inline constexpr ui::Color current_tab = ui::srgba(0.30f, 0.24f, 0.05f, 0.9f);
inline constexpr ui::Color current_border = ui::srgba(1.0f, 0.82f, 0.0f, 1.0f);
inline constexpr ui::Color other_tab = ui::srgba(0.12f, 0.10f, 0.08f, 0.9f);
/// The unread border's colour; its alpha pulses (`unread_pulse`).
inline constexpr ui::Color unread_border = ui::srgba(1.0f, 0.5f, 0.1f, 1.0f);
}  // namespace chat_colors

/// The unread border's alpha at `seconds` of the frame clock: 0.55 + 0.45 sin(5 t).
[[nodiscard]] float unread_pulse(float seconds) noexcept;

// --- Line spans ---

/// The build link a span shows.
struct SpanLink {
    /// The decoded build, as the link reads.
    protocol::HeroChoice build;
    /// Who posted it; none on a whisper the player sent.
    std::optional<std::string> poster;
    bool operator==(const SpanLink&) const = default;
};

/// One coloured run of a shown line.
struct LineSpan {
    std::string text;
    /// Present only on a build-link span.
    std::optional<SpanLink> link;
    /// sRGB, alpha 1.
    ui::Color colour = ui::white;
    bool operator==(const LineSpan&) const = default;
};

/// The colours of the line kinds and the parts of a line (sRGB, alpha 1).
namespace line_colors {
inline constexpr ui::Color lobby = ui::srgba(1.0f, 0.86f, 0.6f, 1.0f);
inline constexpr ui::Color group = ui::srgba(0.67f, 0.67f, 1.0f, 1.0f);
inline constexpr ui::Color gm = ui::srgba(0.25f, 0.85f, 1.0f, 1.0f);
inline constexpr ui::Color spectators = ui::srgba(1.0f, 0.62f, 0.38f, 1.0f);
inline constexpr ui::Color whisper = ui::srgba(1.0f, 0.5f, 1.0f, 1.0f);
inline constexpr ui::Color notice = ui::srgba(1.0f, 1.0f, 0.0f, 1.0f);
inline constexpr ui::Color emote = ui::srgba(1.0f, 0.5f, 0.25f, 1.0f);
inline constexpr ui::Color broken_link = ui::srgba(0.6f, 0.6f, 0.6f, 1.0f);
}  // namespace line_colors

/// A line as spans in reading order: notices and emotes one span of their whole text (links
/// not read); every other kind its prefix with the sender, the title (" <{}>"), ": " and the
/// text's pieces, build links as their labels. Never empty for a line of a speaking kind.
[[nodiscard]] std::vector<LineSpan> line_spans(const protocol::ChatLine& line,
                                               const std::shared_ptr<const content::Pack>& pack,
                                               const scoreboard::ClassColors* colours = nullptr);

// --- The input line's state ---

/// The input line is open (resource; false at start and after leaving the world).
struct Typing {
    bool is_open = false;
    bool operator==(const Typing&) const = default;
};

/// Where a plain line goes (resource; `Say` at start, kept when the world is left).
struct ChatMode {
    enum class Kind : std::uint8_t {
        /// The room: the lobby or town, or in a match the team (the spectators for one).
        Say,
        /// The party, while in one and not in a match; else the room.
        Party,
        /// A whisper to `name`.
        Whisper,
    };
    Kind kind = Kind::Say;
    /// The whisper's recipient; empty for `Say` and `Party`.
    std::string name;

    [[nodiscard]] static ChatMode say() { return {}; }
    [[nodiscard]] static ChatMode party() { return {Kind::Party, {}}; }
    [[nodiscard]] static ChatMode whisper(std::string name) {
        return {Kind::Whisper, std::move(name)};
    }
    bool operator==(const ChatMode&) const = default;
};

/// The text typed last, put back when the line is opened again with Enter (resource).
struct KeptDraft {
    std::string text;
    bool operator==(const KeptDraft&) const = default;
};

/// The lines sent from the input line, for browsing with the arrow keys (resource).
struct SentLines {
    /// Oldest first, at most 30, with build links written out.
    std::deque<std::string> recent;
    /// While browsing: how many entries back from the newest the field shows.
    std::size_t position = 0;
    /// The field's text when browsing began; browsing is under way exactly while set.
    std::optional<std::string> parked;
    bool operator==(const SentLines&) const = default;
};

// --- Commands ---

/// What a sent line's command step reads and changes.
struct CommandScope {
    session::GameSession& session;
    bool is_in_match = false;
    ChatMode& mode;
    const LastWhisper& last_whisper;
    /// Takes the commands' notices.
    ChatLog& log;
    Timestamps& timestamps;
    Ignored& ignored;
    /// The monotonic reading and the wall time the notices are logged with.
    ecs::Duration now{0};
    ecs::WallTime wall{};
};

/// Runs a line sent with a session (its build links written out): a known command word runs
/// its command; an unknown word of letters and digits gets a notice; anything else goes to
/// the channel of `ChatMode`. Returns the channel the sent line counts as for the tabs, none
/// for a notice or a command that only changes state.
std::optional<protocol::ChatChannel> run_chat_command(std::string_view text, CommandScope scope);

/// The low and high bound of a roll's argument: one number N is 1 to N, two any way round,
/// anything else (or a high bound over 1,000,000, or a low bound over the high) 1 to 100.
struct RollBounds {
    std::uint32_t low = 1;
    std::uint32_t high = 100;
    bool operator==(const RollBounds&) const = default;
};
[[nodiscard]] RollBounds roll_bounds(std::string_view argument);

/// A name and the rest: a name in double quotes may hold spaces; else the first word. None
/// for an empty name or a quote that is never closed.
struct NameAndRest {
    std::string name;
    std::string rest;
    bool operator==(const NameAndRest&) const = default;
};
[[nodiscard]] std::optional<NameAndRest> split_name_and_rest(std::string_view argument);

// --- Speech bubbles ---

/// Whose speech bubble: a unit of the scene, a spectator in the stands or a town NPC.
struct Speaker {
    enum class Kind : std::uint8_t { Unit, Crowd, Npc };
    Kind kind = Kind::Unit;
    /// The unit id, the crowd id, or the NPC entity's bits.
    std::uint64_t id = 0;

    [[nodiscard]] static Speaker unit(std::uint16_t id) { return {Kind::Unit, id}; }
    [[nodiscard]] static Speaker crowd(std::uint16_t id) { return {Kind::Crowd, id}; }
    [[nodiscard]] static Speaker npc(ecs::Entity npc) { return {Kind::Npc, npc.to_bits()}; }
    bool operator==(const Speaker&) const = default;
};

/// Hashes a speaker for `Bubbles`.
struct SpeakerHash {
    [[nodiscard]] std::size_t operator()(const Speaker& speaker) const noexcept {
        return std::hash<std::uint64_t>{}(speaker.id * 4 +
                                          static_cast<std::uint64_t>(speaker.kind));
    }
};

/// A bubble's look: said to everyone near, or to one's team or party.
enum class BubbleStyle : std::uint8_t { Public, Group };

/// A speaker's current bubble.
struct SpeechBubble {
    std::string text;
    BubbleStyle style = BubbleStyle::Public;
    /// The monotonic clock reading after which the bubble is gone.
    ecs::Duration expires{0};
    bool operator==(const SpeechBubble&) const = default;
};

/// The current speech bubble of each speaker (resource; emptied when the world is left).
struct Bubbles {
    std::unordered_map<Speaker, SpeechBubble, SpeakerHash> current;
};

/// Seconds a chat line's bubble stays, and an NPC's remark's.
inline constexpr double line_bubble_seconds = 6.0;
inline constexpr double npc_bubble_seconds = 10.0;

/// Puts a speaker's bubble in, replacing the one it had.
void set_bubble(Bubbles& bubbles, Speaker speaker, SpeechBubble bubble);

/// The bubble a chat line raises in `state` (Town: room and party lines; Match: spectators
/// and team lines; a speaker by unit, else by crowd seat, which must be shown in `units` or
/// `crowd`), expiring `line_bubble_seconds` after `now`; none for any other line.
struct LineBubble {
    Speaker speaker;
    SpeechBubble bubble;
};
[[nodiscard]] std::optional<LineBubble> bubble_for_line(
    const protocol::ChatLine& line, AppState state, ecs::Duration now,
    const std::shared_ptr<const content::Pack>& pack, const UnitEntities* units,
    const CrowdEntities* crowd);

/// A bubble widget's root (component): whose bubble it shows, in which style.
struct Bubble {
    Speaker speaker;
    BubbleStyle style = BubbleStyle::Public;
    bool operator==(const Bubble&) const = default;
};

/// The looks of the two bubble styles (sRGB with alpha).
struct BubbleLook {
    ui::Color top;
    /// The gradient's bottom and the tail.
    ui::Color bottom;
    ui::Color border;
    ui::Color text;
};
[[nodiscard]] BubbleLook bubble_look(BubbleStyle style) noexcept;

// --- The player menu's hand-off ---

/// Who said a shown line (component of the line's text entity).
struct SaidBy {
    std::string name;
    bool operator==(const SaidBy&) const = default;
};

namespace chat_menu {

/// What a row of the player menu does, with what it needs (one struct per kind).
namespace menu_action {
/// "Invite to Party": the party-invite request for the player.
struct InviteToParty {
    std::string name;
    bool operator==(const InviteToParty&) const = default;
};
/// "Add Friend": the add-friend request by name.
struct AddFriend {
    std::string name;
    bool operator==(const AddFriend&) const = default;
};
/// "Remove Friend": asks whether to remove the friend with this id from the friends list.
struct RemoveFriend {
    std::string name;
    std::uint64_t friend_id = 0;
    bool operator==(const RemoveFriend&) const = default;
};
/// "Ignore": adds the player to the ignore list.
struct Ignore {
    std::string name;
    bool operator==(const Ignore&) const = default;
};
/// "Unignore": takes the player off the ignore list.
struct Unignore {
    std::string name;
    bool operator==(const Unignore&) const = default;
};
/// "Whisper" and "Report": a text for the chat input line.
struct Draft {
    std::string text;
    bool operator==(const Draft&) const = default;
};
}  // namespace menu_action

/// What a row of the player menu does.
using MenuAction = std::variant<menu_action::InviteToParty, menu_action::AddFriend,
                                menu_action::RemoveFriend, menu_action::Ignore,
                                menu_action::Unignore, menu_action::Draft>;

/// One row of the player menu: its fixed label and its action.
struct MenuEntry {
    std::string_view label;
    MenuAction action;
    bool operator==(const MenuEntry&) const = default;
};

/// The open player menu.
struct OpenMenu {
    /// The player the menu is for (its title).
    std::string name;
    /// The rows in display order, "Cancel" not included (four or five).
    std::vector<MenuEntry> entries;
    /// The rows of the "Moderation" section; empty: no section.
    std::vector<StaffAction> staff_actions;
    /// The panel's top-left corner, interface units.
    std::array<float, 2> at{};
    bool operator==(const OpenMenu&) const = default;
};

}  // namespace chat_menu

/// The player menu's model (resource): a right-clicked name waiting to be opened, and the open
/// menu. The menu's view follows `open` (`ChatMenuPlugin`).
struct ChatMenu {
    std::optional<std::string> pending;
    /// None: the menu is closed.
    std::optional<chat_menu::OpenMenu> open;
    bool operator==(const ChatMenu&) const = default;
};

/// A text another feature wants in the input line (resource; taken by the input line).
struct ChatDraft {
    std::optional<std::string> text;
    bool operator==(const ChatDraft&) const = default;
};

// --- Window components ---

/// The chat window's root node (a movable HUD part).
struct ChatBox {
    bool operator==(const ChatBox&) const = default;
};

/// The node that holds the shown lines.
struct ChatLines {
    bool operator==(const ChatLines&) const = default;
};

/// The strip that shows the pinned announcement (not displayed while nothing is pinned).
struct GmPin {
    bool operator==(const GmPin&) const = default;
};

/// A tab button and the tab it picks.
struct TabButton {
    TabKind tab = TabKind::All;
    bool operator==(const TabButton&) const = default;
};

/// The button that returns the view to the newest line (displayed while scrolled back).
struct JumpToNewest {
    bool operator==(const JumpToNewest&) const = default;
};

/// The input line's row; its text children show the channel label.
struct InputRow {
    bool operator==(const InputRow&) const = default;
};

/// The input line's text field (a child of the `InputRow` while the line is open).
struct ChatInput {
    bool operator==(const ChatInput&) const = default;
};

/// A shown chat line's text entity: the `seq` of the entry it shows.
struct ShownLine {
    std::uint64_t seq = 0;
    bool operator==(const ShownLine&) const = default;
};

/// A shown text's full-opacity colour, kept the first time the fading touches it.
struct BaseColor {
    ui::Color color;
    bool operator==(const BaseColor&) const = default;
};

/// Chat lines and their spans, and combat-log lines (logical pixels).
inline constexpr float chat_font_size = 15.0f;
inline constexpr float combat_font_size = 14.0f;

/// Combat-log lines the Combat tab shows (the newest).
inline constexpr std::size_t combat_lines_in_view = 12;

/// Whether a logged entry may be shown on `tab` at `now`: the entry's kind must belong to the
/// tab; on the All tab, while the chat is not `in_use`, only entries younger than 27.5 s.
[[nodiscard]] bool line_in_view(const LogEntry& entry, TabKind tab, bool in_use,
                                ecs::Duration now) noexcept;

/// The time-stamp text of a line: "[09:05] ".
[[nodiscard]] std::string time_stamp_text(std::uint8_t hour, std::uint8_t minute);

}  // namespace vornhall::play
