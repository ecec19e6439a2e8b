#pragma once
// Test support for the inspect window: answers and shown records of heroes of the built-in
// pack with a build that fits it (the spec's utilities, no opener change, the bar arranged as
// the server arranges a seated hero's).

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "client/play/inspect/inspect.hpp"
#include "content/talents/build_queries.hpp"
#include "content/talents/hero_build.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play::test {

/// A build of `class_key` with spec `spec` and the talents `talents`, and its arranged bar.
inline protocol::HeroChoice fitting_hero(const content::Pack& pack, std::string_view class_key,
                                         std::uint8_t spec,
                                         std::array<std::uint8_t, 5> talents = {}) {
    const content::ClassId class_id = pack.class_ids.at(std::string(class_key));
    protocol::HeroChoice hero;
    hero.class_id = class_id;
    if (pack.classes[class_id].specs.empty()) {
        hero.loadout =
            content::arrange_loadout(content::build_loadout(pack, true, class_id), {}, {});
        return hero;
    }
    content::HeroBuild build{class_id, spec, talents, {}, std::nullopt};
    const content::ResolvedBuild base = content::resolve_build_spells(pack, true, class_id);
    for (std::size_t i = 0; i < base.utilities.size() && i < build.utilities.size(); ++i) {
        const auto found =
            std::find(pack.utilities.begin(), pack.utilities.end(), base.utilities[i]);
        build.utilities[i] =
            static_cast<std::uint8_t>(std::distance(pack.utilities.begin(), found));
    }
    const std::expected<content::ResolvedBuild, content::BuildError> resolved =
        content::apply_build(pack, build);
    EXPECT_TRUE(resolved.has_value());
    if (resolved) {
        hero.loadout = content::arrange_loadout(*resolved, {}, {});
    }
    hero.build = protocol::HeroBuild{build.class_id, build.spec, build.talents, build.utilities,
                                     build.opener};
    return hero;
}

/// The server's answer for `unit` showing `hero`.
inline protocol::Inspected answer_for(std::uint16_t unit, std::string name,
                                      const protocol::HeroChoice& hero,
                                      BracketRatings ratings = {}) {
    return protocol::Inspected{unit, std::move(name), hero.class_id, hero.build, hero.loadout,
                               ratings};
}

/// The record the window shows for `hero` with `subject`, resolved against `pack`.
inline ShownBuild shown_for(const content::Pack& pack, const protocol::HeroChoice& hero,
                            BuildSubject subject) {
    const protocol::Inspected answer = answer_for(0, "", hero);
    std::optional<std::shared_ptr<const content::ResolvedBuild>> resolved =
        resolve_inspected(pack, answer);
    EXPECT_TRUE(resolved.has_value());
    return ShownBuild{hero.loadout, std::move(subject), hero.build, hero.class_id,
                      resolved ? *resolved : nullptr};
}

/// An open unit menu titled `name`.
inline UnitMenu menu_named(std::string name) {
    UnitMenu menu;
    menu.name = std::move(name);
    return menu;
}

/// A shown linked build with nothing in it (for the window's layers).
inline ShownBuild linked_record() {
    ShownBuild shown;
    shown.subject = build_subject::Linked{};
    return shown;
}

}  // namespace vornhall::play::test
