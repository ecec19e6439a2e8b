/*
 * Takes chat lines from server events and from ShowLine messages into a bounded log.
 * take_chat_lines reads both streams and hands their lines to take_chat_line, which drops those of
 * ignored senders and otherwise updates the scroll offset, speech bubbles, unread tabs, last
 * whisper and pinned announcement before appending to the log. The log holds up to
 * chat_log_capacity entries and then overwrites its oldest. Scrolling and unread marks both rest
 * on tab_takes, which decides the tabs a channel belongs to.
 */
#include <chrono>
#include <utility>

#include "client/play/chat/chat.hpp"
#include "client/play/chat/chat_internal.hpp"

namespace vornhall::play {

using namespace ecs;
using protocol::ChatChannel;

namespace {

bool is_filtered(ChatChannel channel);
/// What a line raises a bubble with: the state and the pack, and the bubbles when they exist.
struct BubbleScope {
    std::optional<AppState> state;
    std::shared_ptr<const content::Pack> pack;
    Bubbles* bubbles = nullptr;
    const UnitEntities* units = nullptr;
    const CrowdEntities* crowd = nullptr;
};

void take_chat_line(const protocol::ChatLine& line, const Ignored& ignored, Duration now,
                    WallTime wall, const BubbleScope& raise, ResMut<ChatLog>& log,
                    ResMut<PinnedGm>& pinned, ResMut<LastWhisper>& last_whisper,
                    ResMut<ChatTab>& tabs, ResMut<ChatScroll>& scroll);

}  // namespace

// Once the ring is full, oldest_ marks the slot to replace and so where reading in order has to
// start. With oldest_ at 3, the new entry lands in slot 3 and slot 4 becomes the oldest; the
// remainder wraps the index to 0 after the last slot.
void LogRing::push_back(LogEntry entry) {
    if (slots_.size() < chat_log_capacity) {
        if (slots_.empty()) {
            slots_.reserve(chat_log_capacity);
        }
        slots_.push_back(std::move(entry));
        return;
    }
    slots_[oldest_] = std::move(entry);
    oldest_ = (oldest_ + 1) % chat_log_capacity;
}

TimeOfDay utc_time_of_day(WallTime when) {
    const auto since_epoch = when.time_since_epoch();
    // A time before the epoch gives the default value, because a negative remainder would wrap in
    // the unsigned casts: minute -1 would come out as 255.
    if (since_epoch.count() < 0) {
        return {};
    }
    // The remainder drops whole days: 90061 seconds are 1501 minutes, 1501 % 1440 is 61, and the
    // result is 1:01.
    const auto minute_of_day =
        std::chrono::duration_cast<std::chrono::minutes>(since_epoch).count() % (24 * 60);
    return TimeOfDay{static_cast<std::uint8_t>(minute_of_day / 60),
                     static_cast<std::uint8_t>(minute_of_day % 60)};
}

// The sequence number keeps rising when the ring discards an old entry, so it tells lines apart
// where a reused slot index could not.
void push_chat_line(ChatLog& log, protocol::ChatLine line, Duration arrived, WallTime now) {
    const TimeOfDay at = utc_time_of_day(now);
    log.lines.push_back(LogEntry{std::move(line), arrived, log.next_seq, at.hour, at.minute});
    ++log.next_seq;
}

// The Notice channel is one that is_filtered lets through, so the ignore list cannot drop such a
// line.
protocol::ChatLine notice_line(std::string text) {
    protocol::ChatLine line;
    line.channel = ChatChannel::Notice;
    line.text = std::move(text);
    return line;
}

bool tab_takes(TabKind tab, ChatChannel channel) noexcept {
    switch (tab) {
        case TabKind::All:
            return true;
        case TabKind::Party:
            return channel == ChatChannel::Team || channel == ChatChannel::Party;
        case TabKind::Whispers:
            return channel == ChatChannel::WhisperFrom || channel == ChatChannel::WhisperTo;
        // No channel feeds this tab, so a new line never shifts its scrolled view.
        case TabKind::Combat:
            return false;
    }
    return false;
}

void take_chat_lines(MessageReader<online::ServerEvent> server, MessageReader<ShowLine> shown,
                     Res<Ignored> ignored, Res<TimeSource> clock, OptRes<State<AppState>> state,
                     OptRes<Content> content, ChatSpeakers speakers, ChatLogView view) {
    if (server.is_empty() && shown.is_empty()) {
        return;
    }
    // NOTE: one reading for the whole run: lines taken together are equally old.
    const Duration now = clock->clock->monotonic();
    const WallTime wall = clock->clock->wall();
    const BubbleScope raise{state ? std::optional<AppState>(state->get()) : std::nullopt,
                            content ? content->pack : nullptr,
                            speakers.bubbles ? &*speakers.bubbles : nullptr,
                            as_pointer(speakers.units), as_pointer(speakers.crowd)};
    // Server lines are logged before the shown ones of the same run, whichever were written first.
    for (const online::ServerEvent& event : server.read()) {
        const auto* message = std::get_if<protocol::ServerMessage>(&event.event.payload);
        const auto* line = message != nullptr ? std::get_if<protocol::ChatLine>(message) : nullptr;
        if (line != nullptr) {
            take_chat_line(*line, *ignored, now, wall, raise, view.log, view.pinned,
                           view.last_whisper, view.tabs, view.scroll);
        }
    }
    for (const ShowLine& show : shown.read()) {
        take_chat_line(show.line, *ignored, now, wall, raise, view.log, view.pinned,
                       view.last_whisper, view.tabs, view.scroll);
    }
}

namespace {

/// The channels whose lines the ignore list drops; notices, announcements and the echo of
/// one's own whispers always pass.
bool is_filtered(ChatChannel channel) {
    switch (channel) {
        case ChatChannel::Lobby:
        case ChatChannel::Team:
        case ChatChannel::Party:
        case ChatChannel::Spectators:
        case ChatChannel::WhisperFrom:
        case ChatChannel::Plain:
            return true;
        case ChatChannel::Notice:
        case ChatChannel::Notice2:
        case ChatChannel::Announcement:
        case ChatChannel::WhisperTo:
            return false;
    }
    return false;
}

void take_chat_line(const protocol::ChatLine& line, const Ignored& ignored, Duration now,
                    WallTime wall, const BubbleScope& raise, ResMut<ChatLog>& log,
                    ResMut<PinnedGm>& pinned, ResMut<LastWhisper>& last_whisper,
                    ResMut<ChatTab>& tabs, ResMut<ChatScroll>& scroll) {
    // This test comes first so that an ignored line leaves no trace: no bubble, unread mark,
    // whisper target or log entry. A line with an empty sender is never dropped.
    if (is_filtered(line.channel) && !line.sender.empty() && is_ignored(ignored, line.sender)) {
        return;
    }
    const TabKind current = tabs.get().current;
    // NOTE: a view scrolled back stays on the same lines while new ones arrive below it.
    if (scroll.get().is_back() && tab_takes(current, line.channel)) {
        scroll->offset += 1;
    }
    if (raise.bubbles != nullptr && raise.state) {
        if (std::optional<LineBubble> bubble =
                bubble_for_line(line, *raise.state, now, raise.pack, raise.units, raise.crowd)) {
            set_bubble(*raise.bubbles, bubble->speaker, std::move(bubble->bubble));
        }
    }
    // A whisper that arrives while Party is current marks All and Whispers. The contains test
    // avoids mutable access to the tabs when the mark is already there.
    for (TabKind tab : {TabKind::All, TabKind::Party, TabKind::Whispers}) {
        if (tab != current && tab_takes(tab, line.channel) && !tabs.get().unread.contains(tab)) {
            tabs->unread.insert(tab);
        }
    }
    if (line.channel == ChatChannel::WhisperFrom) {
        last_whisper.set_if_neq(LastWhisper{line.sender});
    }
    // A later announcement replaces the pinned one, while both go into the log as ordinary
    // entries.
    if (line.channel == ChatChannel::Announcement) {
        pinned->line = line;
    }
    push_chat_line(*log, line, now, wall);
}

}  // namespace

}  // namespace vornhall::play
