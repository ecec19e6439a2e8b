#include "tests/scripted_server/scenarios.hpp"

#include <utility>

#include "content/pack/build.hpp"
#include "tests/scripted_server/run.hpp"

namespace vornhall::scripted {

namespace {

/// The player's hero and the rest of the arena's cast.
constexpr std::uint16_t hunter = 1;
constexpr std::uint16_t priest = 2;
constexpr std::uint16_t mage = 3;
constexpr std::uint16_t rogue = 4;
constexpr std::uint16_t wolf = 5;

/// The arena's units and the match around them.
void add_arena_match(ScenarioBuilder& b, const ArenaOptions& options) {
    b.arena("nagrand")
        .hero({hunter, 0, "hunter", "beast_mastery", "Ana", false})
        .hero({priest, 0, "priest", "discipline", "Cleric", true})
        .hero({mage, 1, "mage", "frost", "Bo", false})
        .hero({rogue, 1, "rogue", "subtlety", "Shade", true})
        .pet(wolf, hunter, "hunter.wolf")
        .match(options.preparation)
        .ready_replies();
    if (options.with_extras) {
        b.dummy(6, 1, sim::Vec2{0.0f, 12.0f})
            .summon(7, mage, "warlock.infernal")
            .hero({8, 1, "warrior", std::nullopt, "Spare", true});
    }
}

/// The fight after the gates open at `g` (ticks from the welcome).
void add_arena_fight(ScenarioBuilder& b, std::uint64_t g, const ArenaOptions& options) {
    b.combat(g + 1, true)
        .cast(g + 10, mage, "mage.frostbolt", hunter)
        .channel(g + 20, priest, "priest.penance", hunter)
        .launch(g + 70, mage, hunter, "mage.frostbolt", 10)
        .damage(g + 80, mage, hunter, 1500, "mage.frostbolt")
        .aura(g + 80, hunter, "mage.chilled", mage)
        .cast(g + 90, mage, "mage.polymorph", hunter)
        .refuse(g + 95, mage, "mage.frostbolt", protocol::Empty<3>{})
        .interrupt(g + 100, mage, hunter, 90)
        .stealth(g + 110, rogue, "rogue.stealth")
        .trap(g + 120, hunter, "hunter.freezing_trap", sim::Vec2{6.0f, 0.0f}, rogue, 30)
        .damage(g + 160, hunter, rogue, 2500, std::nullopt)
        .heal(g + 160, priest, hunter, 1200, "priest.penance")
        .die(g + 180, rogue, hunter);
    std::optional<std::uint8_t> winner;
    if (!options.without_winner) {
        winner = 0;
    }
    b.end_match(g + 190, winner, arena_fight_ticks - 190);
}

}  // namespace

std::shared_ptr<const content::Pack> builtin_pack() {
    static const std::shared_ptr<const content::Pack> pack =
        []() -> std::shared_ptr<const content::Pack> {
        std::expected<content::Pack, content::ContentError> made =
            content::assemble_builtin_content();
        if (!made) {
            return nullptr;
        }
        return std::make_shared<const content::Pack>(std::move(*made));
    }();
    return pack;
}

ScenarioBuilder arena_scenario(std::shared_ptr<const content::Pack> pack,
                               const ArenaOptions& options) {
    ScenarioBuilder b(std::move(pack), "arena");
    add_arena_match(b, options);
    b.play_as(hunter, options.with_build)
        .walk(mage, {sim::Vec2{4.0f, 38.0f}, sim::Vec2{-4.0f, 38.0f}})
        .jump(30, priest);
    add_arena_fight(b, options.preparation, options);
    return b;
}

ScenarioBuilder town_scenario(std::shared_ptr<const content::Pack> pack) {
    ScenarioBuilder b(std::move(pack), "town");
    b.town()
        .hero({1, 0, "hunter", "beast_mastery", "Ana", false})
        .hero({2, 0, "mage", "frost", "Bo", false})
        .hero({3, 1, "priest", "shadow", "Cleric", false})
        .play_as(1)
        .walk(2, {sim::Vec2{-8.0f, 10.0f}, sim::Vec2{0.0f, 14.0f}, sim::Vec2{8.0f, 10.0f}})
        .walk(3, {sim::Vec2{2.0f, 19.0f}})
        .jump(20, 2);
    using protocol::FishingEvent;
    b.send(30, FishingEvent{3, protocol::fishing::Direction{0, 100}})
        .send(
            40,
            FishingEvent{3, protocol::fishing::Bobber{protocol::BobberPlace{2.4f, 23.0f, 0.0f, 1}}})
        .send(100, FishingEvent{3, protocol::fishing::Catch{"carp", 1850}})
        .send(110, FishingEvent{3, protocol::Empty<5>{}});
    return b;
}

ScenarioBuilder watching_scenario(std::shared_ptr<const content::Pack> pack) {
    ScenarioBuilder b(std::move(pack), "watching");
    const ArenaOptions options;
    add_arena_match(b, options);
    b.watch_as(1, sim::Vec2{0.0f, 28.0f})
        .onlooker(1, "Ana", sim::Vec2{0.0f, 28.0f})
        .onlooker(2, "Dee", sim::Vec2{-3.0f, 28.0f}, {sim::Vec2{-6.0f, 27.0f}})
        .onlooker(3, "Eli", sim::Vec2{3.0f, 28.0f});
    add_arena_fight(b, options.preparation, options);
    return b;
}

std::optional<std::shared_ptr<const Scenario>> stock_scenario(
    std::shared_ptr<const content::Pack> pack, std::string_view name) {
    std::optional<ScenarioBuilder> builder;
    if (name == "arena") {
        builder.emplace(arena_scenario(std::move(pack)));
    } else if (name == "town") {
        builder.emplace(town_scenario(std::move(pack)));
    } else if (name == "watching") {
        builder.emplace(watching_scenario(std::move(pack)));
    } else {
        return std::nullopt;
    }
    std::expected<std::shared_ptr<const Scenario>, ScriptError> built = builder->build();
    if (!built) {
        return std::nullopt;
    }
    return *built;
}

}  // namespace vornhall::scripted
