// Unit looks in a whole scripted arena match, through the headless app over the socket-free
// outlet. The enemy rogue (4) stealths (its aura and match event 22): the player's target on
// it is dropped and it is drawn veiled; the player targets it again and the server then
// stops sending it, as a real server does for an enemy the player may not see: the target is
// dropped once more and the rogue fades out and is hidden. Then the player's hunter (1)
// dies: the notice says "You died" over the combat recap, and 1.5 s later the ghost walks.

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "client/play/death/death.hpp"
#include "client/play/death/death_notice.hpp"
#include "client/play/death/ghost.hpp"
#include "client/play/death/recap.hpp"
#include "client/play/scene/tests/scripted_scene_match.hpp"
#include "client/play/unit_looks/stealth.hpp"
#include "content/pack/build.hpp"
#include "tests/scripted_server/delta.hpp"
#include "tests/scripted_server/run.hpp"

namespace vornhall::play {
namespace {

using Mode = transform::Visibility::Mode;

constexpr std::uint16_t looks_hunter = 1, looks_mage = 3, looks_rogue = 4;

/// From `from` to `to` (script ticks) the server leaves `unit` out of what it sends.
scripted::ScenarioBuilder& stop_sending(scripted::ScenarioBuilder& b, std::uint64_t from,
                                        std::uint64_t to, std::uint16_t unit) {
    for (std::uint64_t tick = from; tick <= to; ++tick) {
        b.at(tick, [unit](scripted::ScriptRun& run) {
            protocol::Snapshot seen = run.snapshot();
            std::erase_if(seen.units, [&](const protocol::UnitState& u) { return u.id == unit; });
            run.set_datagram_knob(scripted::DatagramKnob::Drop);
            run.send(protocol::server::FullSnapshot{scripted::make_snapshot_delta(nullptr, seen)});
        });
    }
    return b;
}

TEST(UnitLooksMatch, AStealthedRogueFadesAndIsUntargetedThenTheDeadHeroWalksAsAGhost) {
    std::expected<content::Pack, content::ContentError> built = content::assemble_builtin_content();
    ASSERT_TRUE(built.has_value());
    auto pack = std::make_shared<content::Pack>(std::move(*built));

    scripted::ArenaOptions options;
    options.preparation = 60;
    const std::uint64_t g = options.preparation;
    scripted::ScenarioBuilder b = scripted::arena_scenario(pack, options);
    // NOTE: after the rogue's stealth at 110 has settled; the hunter dies after the priest's
    // heal at 160, and its ghost walks before the world exit at 220.
    stop_sending(b, g + 135, g + 225, looks_rogue);
    b.die(g + 165, looks_hunter, looks_mage);
    const std::shared_ptr<const scripted::Scenario> scenario = *b.build();
    test::ScriptedSceneMatch match(pack, scenario);
    ASSERT_TRUE(match.enter());
    ecs::World& world = match.world();
    const auto target = [&]() -> Target& { return world.resource<Target>(); };
    const auto rogue_entity = [&] { return match.units().units.at(looks_rogue); };

    bool targeted = false;
    bool veiled = false;
    bool dropped_on_stealth = false;
    bool dropped_on_vanish = false;
    bool hidden = false;
    bool noticed = false;
    bool ghost = false;
    while (match.frames++ < 6000 && match.app.state() == AppState::Match && !ghost) {
        match.step();
        if (match.units().units.empty()) {
            continue;
        }
        const Veil* veil = world.get<Veil>(rogue_entity());
        if (!targeted) {
            target().unit = looks_rogue;
            targeted = true;
        }
        if (!veiled && veil != nullptr && veil->to == stealthed_veil && !veil->flicker) {
            veiled = true;
            const wc3::Opacity* opacity = world.get<wc3::Opacity>(rogue_entity());
            EXPECT_NEAR(opacity != nullptr ? opacity->value : 1.0f, 0.45f, 1e-5f);
            dropped_on_stealth = !target().unit.has_value();
            // NOTE: the rogue is still sent; the player picks it again.
            target().unit = looks_rogue;
        }
        if (veiled && !dropped_on_vanish && !target().unit) {
            dropped_on_vanish = true;
            EXPECT_EQ(protocol::find_snapshot_unit(match.app.net().session->match.snapshots.back(),
                                                   looks_rogue),
                      nullptr)
                << "dropped because the rogue is no longer sent";
        }
        if (dropped_on_vanish && !hidden &&
            world.get<transform::Visibility>(rogue_entity())->mode == Mode::Hidden) {
            hidden = true;
            EXPECT_EQ(world.get<wc3::Opacity>(rogue_entity()), nullptr);
        }
        for (const transform::Visibility& visibility :
             world.query<const transform::Visibility&, ecs::With<DeathNotice>>()) {
            noticed = noticed || visibility.mode != Mode::Hidden;
        }
        if (noticed && !ghost) {
            ghost = !world.query<const GhostModel&>().is_empty();
        }
    }
    EXPECT_TRUE(veiled) << "the stealthed rogue was drawn veiled";
    EXPECT_TRUE(dropped_on_stealth) << "the stealth event dropped the target";
    EXPECT_TRUE(dropped_on_vanish) << "the rogue's leaving the snapshot dropped the target";
    EXPECT_TRUE(hidden) << "the rogue faded out and was hidden";
    EXPECT_TRUE(noticed) << "the death notice showed";
    ASSERT_TRUE(ghost) << "the ghost walked";

    const Spectating& dead = world.resource<Spectating>();
    ASSERT_TRUE(dead.died_at);
    std::string title;
    for (const ui::Text& text : world.query<const ui::Text&, ecs::With<DeathTitle>>()) {
        title = text.value;
    }
    EXPECT_EQ(title, "You died");
    std::string recap;
    for (const ui::Text& text : world.query<const ui::Text&, ecs::With<DeathRecap>>()) {
        recap = text.value;
    }
    const Recap& lines = world.resource<Recap>();
    ASSERT_FALSE(lines.lines.empty()) << "the hunter was hit before dying";
    EXPECT_NE(recap.find(lines.lines.front().text), std::string::npos) << recap;
}

}  // namespace
}  // namespace vornhall::play
