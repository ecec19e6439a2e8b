/*
 * Turns one typed chat line into a session request, a change of local chat state or a notice. The
 * first word, lowercased, is looked up in a table of command words; a known command gets the
 * trimmed remainder as its argument, an unknown one is answered with a notice, and other text goes
 * out as an ordinary line. Where an ordinary line goes depends on the chat mode that earlier
 * commands left in CommandScope, so a command can redirect the lines typed after it. The result
 * names the channel a chat line was sent on and is empty when no chat line went out.
 */
#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "engine/core/letters.hpp"
#include "engine/core/log.hpp"
#include "engine/core/unicode.hpp"

#include "client/base/config_files.hpp"
#include "client/play/chat/chat.hpp"
#include "client/play/chat/chat_internal.hpp"
#include "session/requests.hpp"
#include "session/session.hpp"

namespace vornhall::play {

using protocol::ChatChannel;

namespace {

/// The commands, by what they do.
enum class Command : std::uint8_t {
    Say,
    Party,
    Whisper,
    Reply,
    Invite,
    Duel,
    Friend,
    Unfriend,
    Ignore,
    Unignore,
    Report,
    Roll,
    Timestamps,
    Gm,
    Mod,
    Help,
};

// One command and its spellings, at most four. Unused places in the array stay empty views, which
// find_command must never match.
struct CommandWords {
    Command command;
    std::array<std::string_view, 4> words;
};

// Words are written in lower case with their slash, because run_chat_command lowercases the typed
// word before the lookup and compares it whole. The first entry holding a word wins, so a spelling
// repeated in a later entry would never be reached there.
constexpr CommandWords command_words[] = {
    {Command::Say, {"/s", "/say"}},
    {Command::Party, {"/p", "/party"}},
    {Command::Whisper, {"/w", "/t", "/tell", "/whisper"}},
    {Command::Reply, {"/r", "/reply"}},
    {Command::Invite, {"/invite", "/inv"}},
    {Command::Duel, {"/duel"}},
    {Command::Friend, {"/f", "/friend", "/addfriend"}},
    {Command::Unfriend, {"/unfriend", "/removefriend"}},
    {Command::Ignore, {"/ignore", "/squelch"}},
    {Command::Unignore, {"/unignore", "/unsquelch"}},
    {Command::Report, {"/report"}},
    {Command::Roll, {"/roll", "/rand", "/random"}},
    {Command::Timestamps, {"/timestamps", "/timestamp", "/stamps"}},
    {Command::Gm, {"/gm"}},
    {Command::Mod, {"/mod"}},
    {Command::Help, {"/help", "/h", "/?", "/commands"}},
};

namespace notices {
constexpr std::string_view whisper_usage =
    "Type /w, a name and a message: /w Thrall hi (a name with a space in quotes).";
constexpr std::string_view nobody_whispered = "Nobody has whispered you yet.";
constexpr std::string_view invite_usage = "Type /invite and a name to invite them to your party.";
constexpr std::string_view duel_usage = "Type /duel and a name to challenge them to a duel.";
constexpr std::string_view friend_usage = "Type /friend and a name to add them to your friends.";
constexpr std::string_view unfriend_usage =
    "Type /unfriend and a name to take them off your friends.";
constexpr std::string_view ignore_usage = "Type /ignore and a name to stop seeing what they say.";
constexpr std::string_view unignore_usage = "Type /unignore and a name to see what they say again.";
constexpr std::string_view report_usage =
    "Type /report, a name and why: /report Thrall spamming (a name with a space in quotes).";
constexpr std::string_view gm_usage = "Type /gm announce and a message for everyone online.";
// Answers /mod, and also /gm when its first word is neither "announce" nor "broadcast", a bare /gm
// included.
constexpr std::string_view staff =
    "Staff actions are on a player's right-click menu: their chat line or unit frame. Game "
    "masters announce with /gm announce and a message.";
constexpr std::string_view help =
    "Commands: /s say, /p party, /w Name whisper, /r reply, /invite Name, /duel Name, /friend "
    "Name, /unfriend Name, /ignore Name, /unignore Name, /report Name reason, /roll (or /roll "
    "20, /roll 5-10), /bow, /timestamps.";
constexpr std::string_view unknown = "Unknown command. Type /help for the list.";
constexpr std::string_view stamps_on = "Chat timestamps on (UTC).";
constexpr std::string_view stamps_off = "Chat timestamps off.";
}  // namespace notices

/// The highest roll bound kept.
constexpr std::uint32_t most_roll = 1'000'000;

std::optional<Command> find_command(std::string_view word);
bool is_unknown_command_word(std::string_view word);
std::string quoted_name(std::string_view argument);
void notice(CommandScope& scope, std::string_view text);
void set_mode(CommandScope& scope, ChatMode mode);
ChatChannel room_kind(const CommandScope& scope);
bool has_party(const CommandScope& scope);
std::optional<ChatChannel> plain_line(CommandScope& scope, std::string_view text);
std::optional<ChatChannel> run_command(Command command, std::string_view argument,
                                       CommandScope& scope);
void switch_timestamps(CommandScope& scope);
std::optional<std::uint32_t> read_bound(std::string_view piece);

}  // namespace

// Only a plain space ends the command word. The order of the checks matters: a slash word that
// matches nothing stops here with a notice, so a mistyped "/wisper Thrall hi" is not sent to the
// room for others to read.
std::optional<ChatChannel> run_chat_command(std::string_view text, CommandScope scope) {
    const std::size_t space = text.find(' ');
    const std::string word = to_lower(text.substr(0, space));
    // The npos case needs its own branch: npos + 1 wraps to 0, which would hand the command word
    // back as its own argument.
    const std::string_view argument = space == std::string_view::npos
                                          ? std::string_view{}
                                          : trim_white_space(text.substr(space + 1));
    if (const std::optional<Command> command = find_command(word)) {
        return run_command(*command, argument, scope);
    }
    if (is_unknown_command_word(word)) {
        notice(scope, notices::unknown);
        return std::nullopt;
    }
    // The text goes on whole, with its letter case and outer white space as typed; only the copy
    // used for the lookup was lowercased.
    return plain_line(scope, text);
}

// Cuts the argument at each hyphen or white space and reads every piece as a number. "20" gives 1
// to 20, "5-10" and "10 5" both give 5 to 10. Anything else falls back to the default RollBounds
// without a notice: no argument, three numbers, a word, or a piece that is empty, as in "-5" or "5
// - 10".
RollBounds roll_bounds(std::string_view argument) {
    std::vector<std::uint32_t> numbers;
    std::size_t start = 0;
    // One unreadable piece spoils the whole argument and nothing sets this back, so "5 x 10" is
    // not taken for "5 10".
    bool is_usable = true;
    auto take_piece = [&](std::size_t end) {
        const std::optional<std::uint32_t> number = read_bound(argument.substr(start, end - start));
        if (!number) {
            is_usable = false;
        } else {
            numbers.push_back(*number);
        }
    };
    for (const Utf8Step step : code_points(argument)) {
        if (step.is_valid && (step.code_point == U'-' || is_white_space(step.code_point))) {
            take_piece(step.offset);
            // The step's own length is added because a white space character can take more than
            // one byte in UTF-8.
            start = step.offset + step.length;
        }
    }
    // The last number has no separator after it, so it is taken here. For an empty argument this
    // reads one empty piece, which makes the argument unusable.
    take_piece(argument.size());
    RollBounds bounds;
    if (is_usable && numbers.size() == 1) {
        bounds = RollBounds{1, numbers[0]};
    } else if (is_usable && numbers.size() == 2) {
        bounds = RollBounds{std::min(numbers[0], numbers[1]), std::max(numbers[0], numbers[1])};
    }
    // A single "0" becomes 1 to 0 and is turned down by the first test. Checking only the upper
    // bound against most_roll is enough, since the lower one is no greater by then.
    if (bounds.low > bounds.high || bounds.high > most_roll) {
        return RollBounds{};
    }
    return bounds;
}

// Splits "Thrall hi there" into "Thrall" and "hi there", and a quoted "Old Ben" followed by hi
// into Old Ben and hi. There is no result when the name is empty or an opening quote is never
// closed; a missing rest is not a failure but comes back empty, and the callers decide what that
// means. Both parts are copies, so they don't depend on the typed text.
std::optional<NameAndRest> split_name_and_rest(std::string_view argument) {
    std::string_view name;
    std::string_view rest;
    if (argument.starts_with('"')) {
        const std::size_t closing = argument.find('"', 1);
        if (closing == std::string_view::npos) {
            return std::nullopt;
        }
        name = argument.substr(1, closing - 1);
        rest = argument.substr(closing + 1);
    } else {
        const std::size_t space = argument.find(' ');
        name = argument.substr(0, space);
        rest = space == std::string_view::npos ? std::string_view{} : argument.substr(space + 1);
    }
    name = trim_white_space(name);
    if (name.empty()) {
        return std::nullopt;
    }
    return NameAndRest{std::string(name), std::string(trim_white_space(rest))};
}

namespace {

std::optional<Command> find_command(std::string_view word) {
    for (const CommandWords& entry : command_words) {
        // The test for an empty word is needed because the unused places in the array are empty
        // too: text that starts with a space has an empty first word and would otherwise match the
        // first entry with a free place, /say.
        if (std::ranges::find(entry.words, word) != entry.words.end() && !word.empty()) {
            return entry.command;
        }
    }
    return std::nullopt;
}

/// "/" and then only letters and digits: a command word nobody knows. A lone "/" or a slash
/// with other characters after it (a smiley, a second slash) is a plain line.
bool is_unknown_command_word(std::string_view word) {
    if (!word.starts_with('/') || word.size() == 1) {
        return false;
    }
    // Bytes that are not valid UTF-8 also make the word a plain line.
    for (const Utf8Step step : code_points(word.substr(1))) {
        if (!step.is_valid || !is_alphanumeric(step.code_point)) {
            return false;
        }
    }
    return true;
}

/// A name in double quotes loses them and the white space inside them.
std::string quoted_name(std::string_view argument) {
    // A lone quotation mark is both the first and the last character, so the size test keeps it
    // from counting as a pair. A pair with nothing inside gives an empty name, which the callers
    // answer with their usage notice.
    if (argument.size() > 1 && argument.starts_with('"') && argument.ends_with('"')) {
        return std::string(trim_white_space(argument.substr(1, argument.size() - 2)));
    }
    return std::string(argument);
}

// Writes to the player's own chat log and sends nothing. The text is copied, so callers may pass a
// temporary string.
void notice(CommandScope& scope, std::string_view text) {
    push_chat_line(scope.log, notice_line(std::string(text)), scope.now, scope.wall);
}

// Leaves the mode unwritten when it is already the one asked for.
void set_mode(CommandScope& scope, ChatMode mode) {
    if (scope.mode != mode) {
        scope.mode = std::move(mode);
    }
}

// Names the channel to report for a line sent with send_chat; it does not choose where the session
// sends it. In a match only a known bystander's seat gives Spectators, so a match whose world
// isn't there yet counts as Team.
ChatChannel room_kind(const CommandScope& scope) {
    if (!scope.is_in_match) {
        return ChatChannel::Lobby;
    }
    const auto& world = scope.session.match.world;
    return world && std::holds_alternative<protocol::BystanderSeat>(world->seat)
               ? ChatChannel::Spectators
               : ChatChannel::Team;
}

bool has_party(const CommandScope& scope) { return scope.session.friends.has_value(); }

// Whisper mode comes first and holds in a match as well. Party mode applies only outside a match
// and while has_party is true; otherwise the line goes to the room, but the mode stays Party and
// takes effect again once both conditions hold.
std::optional<ChatChannel> plain_line(CommandScope& scope, std::string_view text) {
    if (scope.mode.kind == ChatMode::Kind::Whisper) {
        session::whisper(scope.session, scope.mode.name, text);
        return ChatChannel::WhisperTo;
    }
    if (scope.mode.kind == ChatMode::Kind::Party && has_party(scope) && !scope.is_in_match) {
        session::party_chat(scope.session, text);
        return ChatChannel::Party;
    }
    session::send_chat(scope.session, text);
    return room_kind(scope);
}

// Say, Party, Whisper and Reply change the mode before they look for a message, so "/p" alone only
// switches and "/p hi" switches and sends. The other commands leave the mode alone and return no
// channel, even when they send a request.
std::optional<ChatChannel> run_command(Command command, std::string_view argument,
                                       CommandScope& scope) {
    switch (command) {
        case Command::Say:
            set_mode(scope, ChatMode::say());
            if (argument.empty()) {
                return std::nullopt;
            }
            session::send_chat(scope.session, argument);
            return room_kind(scope);
        case Command::Party:
            set_mode(scope, ChatMode::party());
            if (argument.empty()) {
                return std::nullopt;
            }
            // In a match the message goes out through the room's chat and the room's channel is
            // returned, though the mode is now Party.
            if (scope.is_in_match) {
                session::send_chat(scope.session, argument);
                return room_kind(scope);
            }
            session::party_chat(scope.session, argument);
            return ChatChannel::Party;
        case Command::Whisper: {
            const std::optional<NameAndRest> split = split_name_and_rest(argument);
            if (!split) {
                notice(scope, notices::whisper_usage);
                return std::nullopt;
            }
            // The mode changes once a name is known, even with no message: "/w Thrall" alone
            // directs the following plain lines to Thrall.
            set_mode(scope, ChatMode::whisper(split->name));
            if (split->rest.empty()) {
                return std::nullopt;
            }
            session::whisper(scope.session, split->name, split->rest);
            return ChatChannel::WhisperTo;
        }
        case Command::Reply:
            // Without an earlier whisper there is nobody to answer, so the mode stays as it was
            // and the typed message is dropped.
            if (!scope.last_whisper.name) {
                notice(scope, notices::nobody_whispered);
                return std::nullopt;
            }
            set_mode(scope, ChatMode::whisper(*scope.last_whisper.name));
            if (argument.empty()) {
                return std::nullopt;
            }
            session::whisper(scope.session, *scope.last_whisper.name, argument);
            return ChatChannel::WhisperTo;
        case Command::Invite:
            // The whole argument is passed on as the name, spaces included. Duel and Friend do the
            // same.
            if (argument.empty()) {
                notice(scope, notices::invite_usage);
            } else {
                session::invite_to_party(scope.session, argument);
            }
            return std::nullopt;
        case Command::Duel:
            if (argument.empty()) {
                notice(scope, notices::duel_usage);
            } else {
                session::challenge_to_duel(scope.session, argument);
            }
            return std::nullopt;
        case Command::Friend:
            if (argument.empty()) {
                notice(scope, notices::friend_usage);
            } else {
                session::add_friend(scope.session, protocol::FriendName{std::string(argument)});
            }
            return std::nullopt;
        case Command::Unfriend:
            if (argument.empty()) {
                notice(scope, notices::unfriend_usage);
            } else if (const protocol::Friend* found =
                           session::find_player_by_name(scope.session, argument)) {
                session::remove_friend(scope.session, found->id);
            } else {
                notice(scope, fmt::format("{} isn't on your friends list.", argument));
            }
            return std::nullopt;
        case Command::Ignore: {
            const std::string name = quoted_name(argument);
            if (name.empty()) {
                notice(scope, notices::ignore_usage);
                return std::nullopt;
            }
            // The player's own name is known only once the session has a welcome; until then
            // ignore_player gets none. The view borrows the session's string and is used only for
            // this call.
            const auto& welcome = scope.session.welcome;
            const std::optional<std::string_view> own =
                welcome ? std::optional<std::string_view>(welcome->name) : std::nullopt;
            notice(scope, ignore_player(scope.ignored, name, own));
            return std::nullopt;
        }
        case Command::Unignore: {
            const std::string name = quoted_name(argument);
            if (name.empty()) {
                notice(scope, notices::unignore_usage);
                return std::nullopt;
            }
            notice(scope, unignore_player(scope.ignored, name));
            return std::nullopt;
        }
        case Command::Report: {
            const std::optional<NameAndRest> split = split_name_and_rest(argument);
            // A report needs both a name and a reason, so a name alone gets the usage notice,
            // unlike /w, where a name alone is enough.
            if (!split || split->rest.empty()) {
                notice(scope, notices::report_usage);
                return std::nullopt;
            }
            session::report_player(scope.session, split->name, split->rest);
            return std::nullopt;
        }
        case Command::Roll: {
            // Bad bounds never stop a roll: roll_bounds has already replaced them with the
            // defaults.
            const RollBounds bounds = roll_bounds(argument);
            session::roll_random(scope.session, bounds.low, bounds.high);
            return std::nullopt;
        }
        case Command::Timestamps:
            switch_timestamps(scope);
            return std::nullopt;
        case Command::Gm: {
            const std::size_t space = argument.find(' ');
            const std::string sub = to_lower(argument.substr(0, space));
            const std::string_view said = space == std::string_view::npos
                                              ? std::string_view{}
                                              : trim_white_space(argument.substr(space + 1));
            // The subcommand is checked before the message, so the usage notice appears only for
            // "announce" or "broadcast" with nothing after it.
            if (sub != "announce" && sub != "broadcast") {
                notice(scope, notices::staff);
            } else if (said.empty()) {
                notice(scope, notices::gm_usage);
            } else {
                // NOTE: the server decides who may announce; the client asks for everyone.
                session::gm_announce(scope.session, said);
            }
            return std::nullopt;
        }
        case Command::Mod:
            notice(scope, notices::staff);
            return std::nullopt;
        case Command::Help:
            notice(scope, notices::help);
            return std::nullopt;
    }
    // Each case above returns, so this is reached only by a value outside the enumeration.
    return std::nullopt;
}

// The setting changes in memory first and is then written to the config file. A failed write is
// only logged: the new setting stays in force and the player still gets the usual notice.
void switch_timestamps(CommandScope& scope) {
    scope.timestamps.is_on = !scope.timestamps.is_on;
    const bool is_on = scope.timestamps.is_on;
    if (std::expected<void, std::string> written =
            base::write_config_file(timestamps_file, is_on ? "on" : "off");
        !written) {
        log::warn("chat", "couldn't keep the timestamps setting: {}", written.error());
    }
    notice(scope, is_on ? notices::stamps_on : notices::stamps_off);
}

/// An unsigned 32-bit decimal: an optional "+" and then only digits.
std::optional<std::uint32_t> read_bound(std::string_view piece) {
    // std::from_chars does not accept a leading plus sign, so it is taken off here. Only one is
    // removed: "+5" reads as 5, while "++5" and a lone "+" are refused.
    if (piece.starts_with('+')) {
        piece.remove_prefix(1);
    }
    if (piece.empty() || !std::ranges::all_of(piece, [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // Digits alone can still be too large: 4294967296 does not fit in 32 bits, and from_chars
    // reports that as an error instead of wrapping round.
    if (error != std::errc{} || end != piece.data() + piece.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

}  // namespace vornhall::play
