#pragma once
// Test support for the roster: heroes as the account keeps them and rosters made of them.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/account/records.hpp"
#include "client/play/lobby/roster/roster.hpp"

namespace vornhall::play::test {

/// A saved hero of `class_name` with an optional spec and nothing else.
inline account::Character hero_of(std::string class_name,
                                  std::optional<std::string> spec = std::nullopt) {
    account::Character hero;
    hero.class_name = std::move(class_name);
    hero.spec = std::move(spec);
    return hero;
}

/// A roster of bare heroes of these classes with `selected` selected.
inline Roster roster_of(const std::vector<std::string>& classes,
                        std::optional<std::string> selected = std::nullopt) {
    Roster roster;
    for (const std::string& name : classes) {
        roster.heroes.push_back(hero_of(name));
    }
    roster.selected = std::move(selected);
    return roster;
}

}  // namespace vornhall::play::test
