#pragma once
// The whole headless client in the town with the build sheet open, against a scripted
// account server on loopback and with the app's clock moved by hand: a Fire mage (spec 0,
// the first talent of every row) whose saved bar holds the first six spells of its build and
// a hunter with a saved bar of its own, the mage played. Used by the spellbook's and the
// utilities picker's town tests.

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "client/account/tests/support.hpp"
#include "client/play/lobby/roster/tests/roster_client.hpp"
#include "client/play/lobby/sheet/sheet.hpp"
#include "client/play/lobby/spellbook/spellbook.hpp"
#include "client/play/lobby/tests/lobby_fixture.hpp"
#include "client/play/offscreen/offscreen.hpp"
#include "client/play/shared/bar_state.hpp"
#include "client/play/warm_up/tests/without_curtain.hpp"
#include "content/talents/hero_build.hpp"

namespace vornhall::play::test {

using namespace std::chrono_literals;

/// A hero as the account's JSON holds it.
inline std::string character_json(const account::Character& hero) {
    const auto list = [](const std::vector<std::string>& names) {
        return names.empty() ? std::string("[]")
                             : fmt::format("[\"{}\"]", fmt::join(names, "\",\""));
    };
    return fmt::format(
        R"({{"class":"{}","spec":{},"talents":{},"loadout":{},"utilities":{},"opener":{}}})",
        hero.class_name, hero.spec ? fmt::format("\"{}\"", *hero.spec) : "null",
        list(hero.talents), list(hero.loadout), list(hero.utilities),
        hero.opener ? fmt::format("\"{}\"", *hero.opener) : "null");
}

/// The heroes list the account answers with.
inline std::string heroes_json(const std::vector<account::Character>& heroes) {
    std::vector<std::string> each;
    for (const account::Character& hero : heroes) {
        each.push_back(character_json(hero));
    }
    return fmt::format("[{}]", fmt::join(each, ","));
}

/// The body of a request: what follows its head.
inline std::string request_body(const std::string& request) {
    const std::size_t end = request.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : request.substr(end + 4);
}

class TownBuilds : public ::testing::Test {
protected:
    explicit TownBuilds(bool draws = false)
        : server(account::testing::http_answer(500, "")),
          s(online::test::test_account(server.url()), RosterClient::options_for(server.url()),
            draws, true) {}

    void SetUp() override {
        const content::Pack& pack = this->pack();
        mage_id = pack.class_ids.at("mage");
        const content::ClassEntry& entry = pack.classes[mage_id];
        mage.class_name = "mage";
        mage.spec = entry.specs[0].id;
        content::HeroBuild build{mage_id, 0, {}, {0, 1}, std::nullopt};
        for (const auto& row : entry.specs[0].talents) {
            mage.talents.push_back(row[0].id);
        }
        std::expected<content::ResolvedBuild, content::BuildError> applied =
            content::apply_build(pack, build);
        ASSERT_TRUE(applied.has_value());
        book_spells = applied->spellbook;
        ASSERT_GE(book_spells.size(), 8u) << "the fixture wants spells off the bar";
        for (std::size_t at = 0; at < 6; ++at) {
            mage.loadout.push_back(pack.spells[book_spells[at]].id);
        }
        hunter.class_name = "hunter";
        hunter.loadout = {pack.spells[pack.classes[pack.class_ids.at("hunter")].spells[0]].id};
        adjust_heroes();
        if (!world().has_resource<OffscreenArt>()) {
            world().insert_resource(OffscreenArt{});
        }
        server.answer_with(account::testing::http_answer(200, heroes_json({mage, hunter})));
        s.enter_town();
        // NOTE: a headless client keeps its loading curtain until the time-out; the builds are
        // edited in the town as shown, once it has lifted.
        warm_up::test::take_curtains_away(world());
        ASSERT_TRUE(s.app.frame_until([&] { return !roster().heroes.empty(); }));
        world().resource<PlayingAs>().class_name = "mage";
        roster().selected = "mage";
        roster().command = roster_command::OpenSheet{};
        s.frames(2);
        // Lets the sheet's opening animation end, so entries sit where they are laid out.
        s.clock->advance(1s);
        s.frames(3);
        ASSERT_EQ(s.count<SheetRoot>(), 1u);
    }

    /// Changes the saved heroes before the client fetches them.
    virtual void adjust_heroes() {}

    [[nodiscard]] ecs::World& world() { return s.world(); }
    [[nodiscard]] const content::Pack& pack() { return *world().resource<Content>().pack; }
    [[nodiscard]] Roster& roster() { return world().resource<Roster>(); }
    [[nodiscard]] Spellbook& book() { return world().resource<Spellbook>(); }
    [[nodiscard]] TownBar& town_bar() { return world().resource<TownBar>(); }

    /// The entity carrying `place` (an entry or a bar slot frame); null when none.
    ecs::Entity place(const Place& wanted) {
        for (auto [entity, at] : world().query<ecs::Entity, const Place&>()) {
            if (at == wanted) {
                return entity;
            }
        }
        return ecs::Entity::null();
    }
    ecs::Entity entry(content::SpellId spell) { return place(Place::book(spell)); }
    ecs::Entity slot(std::size_t index) { return place(Place::bar_slot(index)); }

    /// The account requests so far whose first line starts with `starting`.
    std::vector<std::string> requests(std::string_view starting) {
        return server.requests_starting(starting);
    }
    /// Waits (without running frames) until the server has heard `count` saves.
    bool saves_heard(std::size_t count) { return server.heard("PUT ", count); }

    account::testing::AccountServer server;
    ScreenClient s;
    content::ClassId mage_id = 0;
    account::Character mage;
    account::Character hunter;
    /// The mage's build's spells, in order.
    std::vector<content::SpellId> book_spells;
};

}  // namespace vornhall::play::test
