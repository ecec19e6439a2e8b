/*
 * Turns match histories into RON text and back, and moves one account's history between memory and
 * its config file. Field tables describe the three nested records and drive both reading and
 * writing. The account's key is hashed into the file name and also stored inside the file, and
 * both loading and storing compare the stored key before they accept a file as this account's.
 * Storing needs an account in the history, which loading sets.
 */
#include <fmt/format.h>

#include "engine/core/hash.hpp"
#include "engine/ron/read.hpp"
#include "engine/ron/record.hpp"
#include "engine/ron/writer.hpp"

#include "client/base/config_files.hpp"
#include "client/play/scoreboard/history.hpp"

namespace vornhall::play::scoreboard {

// These overloads stand in the records' own namespace, outside the unnamed one below, where
// argument-dependent lookup can find them from generic code.
ron::Status read_value(ron::Reader& reader, HeroRecord& out);
void write_value(ron::Writer& writer, const HeroRecord& value);
ron::Status read_value(ron::Reader& reader, MatchRecord& out);
void write_value(ron::Writer& writer, const MatchRecord& value);
ron::Status read_value(ron::Reader& reader, Kept& out);
void write_value(ron::Writer& writer, const Kept& value);

namespace {

// The strings are the names in the file, so changing one makes files already written lose that
// field or be rejected. A new field should have a default: as a required one it would make every
// older file unreadable, and its matches would not load.
constexpr ron::Field<HeroRecord> hero_fields[] = {
    ron::required<&HeroRecord::name>("name"),
    ron::with_default<&HeroRecord::class_key>("class"),
    ron::required<&HeroRecord::team>("team"),
    ron::with_default<&HeroRecord::own>("own"),
    ron::with_default<&HeroRecord::bot>("bot"),
    ron::required<&HeroRecord::damage>("damage"),
    ron::required<&HeroRecord::healing>("healing"),
    ron::with_default<&HeroRecord::taken>("taken"),
    ron::with_default<&HeroRecord::absorbed>("absorbed"),
    ron::with_default<&HeroRecord::interrupts>("interrupts"),
    ron::with_default<&HeroRecord::killing_blows>("killing_blows"),
    ron::with_default<&HeroRecord::rating>("rating"),
};
// Skipped fields are not remembered, so they are gone from the file once the history is stored
// again.
constexpr ron::RecordDesc<HeroRecord> hero_desc{"HeroRecord", hero_fields,
                                                ron::UnknownFields::Skip};

// A missing `winner` reads as none, which means a draw.
constexpr ron::Field<MatchRecord> match_fields[] = {
    ron::required<&MatchRecord::ended>("ended"),
    ron::required<&MatchRecord::rated>("rated"),
    ron::with_default<&MatchRecord::practice>("practice"),
    ron::with_default<&MatchRecord::winner>("winner"),
    ron::required<&MatchRecord::team>("team"),
    ron::required<&MatchRecord::length>("length"),
    ron::required<&MatchRecord::heroes>("heroes"),
    ron::with_default<&MatchRecord::spectators>("spectators"),
};
constexpr ron::RecordDesc<MatchRecord> match_desc{"MatchRecord", match_fields,
                                                  ron::UnknownFields::Skip};

// The account is required because a file is accepted only after this key has been compared.
constexpr ron::Field<Kept> kept_fields[] = {
    ron::required<&Kept::account>("account"),
    ron::required<&Kept::matches>("matches"),
};
constexpr ron::RecordDesc<Kept> kept_desc{"Kept", kept_fields, ron::UnknownFields::Skip};

}  // namespace

ron::Status read_value(ron::Reader& reader, HeroRecord& out) {
    return ron::read_record(reader, hero_desc, out);
}

void write_value(ron::Writer& writer, const HeroRecord& value) {
    ron::write_record(writer, hero_desc, value);
}

ron::Status read_value(ron::Reader& reader, MatchRecord& out) {
    return ron::read_record(reader, match_desc, out);
}

void write_value(ron::Writer& writer, const MatchRecord& value) {
    ron::write_record(writer, match_desc, value);
}

ron::Status read_value(ron::Reader& reader, Kept& out) {
    return ron::read_record(reader, kept_desc, out);
}

void write_value(ron::Writer& writer, const Kept& value) {
    ron::write_record(writer, kept_desc, value);
}

// The result names the file and is the owner written into it, so any change to how it is formed
// leaves existing histories unfound.
std::string account_key(const account::Session& session) {
    if (session.account.email) {
        return *session.account.email;
    }
    // NOTE: a guest's display name is not its own ("Guest 1" comes back for a later guest);
    // its token is, for as long as the guest account lives.
    Fnv1a64 fingerprint;
    // The label is part of the fingerprint: changing it, or the order of the two updates, gives
    // every guest a new key.
    fingerprint.update(std::string_view("guest history\n"));
    fingerprint.update(session.token);
    return fmt::format("guest-{:016x}", fingerprint.value());
}

// Hashing gives a name of 30 characters whatever the key contains. Two keys could in principle
// share a hash, which is one reason the file also holds the full key.
std::string history_file_name(std::string_view key) {
    return fmt::format("match-history-{:016x}", fnv1a64(key));
}

std::expected<Kept, std::string> read_kept_history(std::string_view text) {
    ron::Result<Kept> kept = ron::read_document<Kept>(text);
    if (!kept) {
        return std::unexpected(ron::to_string(kept.error()));
    }
    return std::move(*kept);
}

std::string write_kept_history(const Kept& kept) {
    ron::Writer writer;
    write_value(writer, kept);
    return writer.take();
}

void load_match_history(History& history, std::string_view key, const ConfigReader& read) {
    // Memory wins for the account already loaded: the file is not read again, so changes made to
    // it on disk meanwhile are not seen.
    if (history.account && *history.account == key) {
        return;
    }
    std::vector<MatchRecord> matches;
    // NOTE: a damaged file or another account's stays on disk as it is; it is kept aside
    // only when a match is about to be written over it.
    if (const std::optional<std::string> text = read(history_file_name(key))) {
        std::expected<Kept, std::string> kept = read_kept_history(*text);
        if (kept && kept->account == key) {
            matches = std::move(kept->matches);
            // Matches are newest first, so cutting the tail drops the oldest: of 23 matches the
            // last 3 go.
            if (matches.size() > kept_matches) {
                matches.resize(kept_matches);
            }
        }
    }
    // Both fields are set even when nothing could be read. Otherwise the previous account's
    // matches would stay in memory and be stored under the wrong account. An empty result also
    // counts as loaded and is not tried again for this key.
    history.matches = std::move(matches);
    history.account = std::string(key);
}

void load_match_history(History& history, std::string_view key) {
    load_match_history(history, key, base::read_config_file);
}

std::expected<void, std::string> store_match_history(const History& history) {
    if (!history.account) {
        return std::unexpected(std::string("no account holds the history"));
    }
    const std::string& key = *history.account;
    const std::string name = history_file_name(key);
    // The check applies the same two tests as loading, so a file that loading would ignore is not
    // taken for this account's history and overwritten as such.
    const base::ConfigCheck is_this_history =
        [&key](std::string_view text) -> std::expected<void, std::string> {
        std::expected<Kept, std::string> kept = read_kept_history(text);
        if (!kept) {
            return std::unexpected(std::move(kept.error()));
        }
        if (kept->account != key) {
            return std::unexpected(std::string("it holds another account's history"));
        }
        return {};
    };
    // Must come before the write: on failure the function returns with the old file untouched, and
    // the new matches remain only in memory.
    if (!base::may_replace_config_file(name, is_this_history)) {
        return std::unexpected(
            fmt::format("the old file {} couldn't be kept aside, so it stays", name));
    }
    // Writes the whole list as it stands; the limit of `kept_matches` is not applied here, so
    // whoever adds a match has to keep to it.
    return base::write_config_file(name, write_kept_history(Kept{key, history.matches}));
}

}  // namespace vornhall::play::scoreboard
