#pragma once
// Shared pieces of the match history tests: a private config folder for one test, a signed-in
// account, and kept matches and heroes built by hand. Header-only, so the benchmark uses it
// too.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/tests/support/environment.hpp"
#include "engine/tests/support/temp_dir.hpp"

#include "client/account/session.hpp"
#include "client/play/scoreboard/history.hpp"

namespace vornhall::play::scoreboard::test {

/// A config folder of the test's own ("{temp}/vornhall"), or none at all.
class ConfigFolder {
public:
    explicit ConfigFolder(bool exists = true) {
        if (exists) {
            setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
        }
    }
    /// The path of the config file of `name`.
    [[nodiscard]] std::filesystem::path file(std::string_view name) const {
        return dir_ / "vornhall" / (std::string(name) + ".ron");
    }
    /// The history file of `key`.
    [[nodiscard]] std::filesystem::path history_of(std::string_view key) const {
        return file(history_file_name(key));
    }
    /// Writes the history file of `key` as `text`.
    void put_history(std::string_view key, std::string_view text) const {
        std::filesystem::create_directories(dir_ / "vornhall");
        vornhall::test::write_file(history_of(key), text);
    }
    /// The file names in the config folder, sorted.
    [[nodiscard]] std::vector<std::string> names() const {
        return std::filesystem::exists(dir_ / "vornhall") ? dir_.entries(dir_ / "vornhall")
                                                          : std::vector<std::string>{};
    }

private:
    vornhall::test::ScopedEnvironment environment_{"APPDATA", "XDG_CONFIG_HOME", "HOME"};
    vornhall::test::TempDir dir_;
};

/// A session of the account with this e-mail address.
inline account::Session signed_in(std::string email) {
    account::Session session;
    session.token = "token";
    session.account.email = std::move(email);
    session.account.display_name = "Player";
    return session;
}

/// A hero of a kept match.
inline HeroRecord kept_hero(std::string name, std::optional<std::string> class_key,
                            std::uint8_t team, std::uint64_t damage = 0,
                            std::uint64_t healing = 0, bool own = false) {
    HeroRecord hero;
    hero.name = std::move(name);
    hero.class_key = std::move(class_key);
    hero.team = team;
    hero.damage = damage;
    hero.healing = healing;
    hero.own = own;
    return hero;
}

/// A kept match of team 0 that ended at `ended`, 3 minutes long.
inline MatchRecord kept_match(std::uint64_t ended, std::optional<std::uint8_t> winner,
                              std::vector<HeroRecord> heroes = {}) {
    MatchRecord match;
    match.ended = ended;
    match.winner = winner;
    match.length = 5400;
    match.heroes = std::move(heroes);
    return match;
}

}  // namespace vornhall::play::scoreboard::test
