// The utility cells beside teammate and enemy frames: when a cell shows, its icon, and the
// countdown and sweep of a recharging utility down to ready.

#include "client/play/frames/frame_utilities.hpp"

#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "client/play/frames/tests/frames_match_fixture.hpp"
#include "client/toolkit/cooldown_sweep.hpp"
#include "content/ticks.hpp"
#include "content/visuals/visuals.hpp"
#include "session/receive.hpp"

namespace vornhall::play::test {
namespace {
namespace frame_utilities_test {

using namespace subjects;
using ecs::Entity;

/// An ally mage (party frame 0) with two utilities: one of a minute, one without cooldown.
class FrameUtilities : public ::testing::Test {
protected:
    // The match is shaped before `start()`, which moves the pack into `Content`; a spell added
    // after that would not reach the frame systems.
    void SetUp() override {
        MatchFixture& match = m.match;
        content::SpellEntry minute = match.spell("blink");
        // 1800 ticks are the minute: at 30 ticks a second, 1800 / 30 = 60 s.
        minute.cooldown = 1800;
        long_one = match.add_spell(minute);
        free_one = match.add_spell(match.spell("shout"));
        protocol::UnitState& ally = match.add_unit(units::ally, {2.0f, 0.0f}, 0, classes::mage);
        // Each pair is a spell and the tick at which it is ready. With the clock near tick 1000,
        // slot 0 has about 1800 ticks (60 s) left and slot 1 about 10 ticks (0.33 s).
        ally.utilities = {{long_one, 2800u}, {free_one, 1010u}};
        content::visuals::Visuals visuals;
        visuals.spells[long_one].icon = "icons/blink.blp";
        m.world().insert_resource(std::move(visuals));
        m.icons->ready("icons/blink.blp", 5);
    }
    // Finds the entity by a marker that carries both a subject and a slot, and gives null when
    // none matches. `time_of` and `sweep_of` dereference the component they look up, so they need
    // a slot whose cell exists.
    template <class Marker>
    Entity cell(FrameSubject subject, std::size_t slot) {
        for (auto [entity, marker] : m.world().query<Entity, const Marker&>()) {
            if (marker.subject == subject && marker.slot == slot) {
                return entity;
            }
        }
        return Entity::null();
    }
    std::string time_of(std::size_t slot) {
        return m.get<ui::Text>(cell<FrameUtilityTime>(party(0), slot)).value;
    }
    // The reference points into the live component, so read it before the next frame runs.
    const std::vector<ui::Gradient>& sweep_of(std::size_t slot) {
        return m.get<ui::BackgroundGradient>(cell<FrameUtilitySweep>(party(0), slot)).gradients;
    }
    // The server tick with its fraction, read from the same `match.now` that `start()` gives the
    // session as its clock.
    double now() { return session::server_tick_now(*m.net().session, m.match.now).second; }

    FramesMatch m;
    content::SpellId long_one = 0, free_one = 0;
};

TEST_F(FrameUtilities, AMinuteCooldownCountsDownToReadyUnderItsSweep) {
    m.start();
    m.frame(0.0);
    const Entity first = cell<FrameUtility>(party(0), 0);
    EXPECT_FALSE(m.is_hidden(first));
    EXPECT_EQ(m.get<ui::ImageNode>(first).image, m.icons->answers["icons/blink.blp"].image);
    EXPECT_EQ(time_of(0), "60");
    // The sweep's share is the time left over the whole cooldown: 1800 ticks left give 1800 / 30 /
    // 60 = 1.0.
    EXPECT_TRUE(is_cooldown_sweep(
        sweep_of(0), static_cast<float>((2800.0 - now()) / content::ticks_per_second / 60.0),
        sweep_look::dark_tint));
    // NOTE: 2800 is the ready tick; each step names the seconds then left.
    const struct {
        // Times round up, to whole seconds at 3.4 and to tenths at 2.98 and below, so 0.04 s still
        // reads "0.1" and not zero. The values must fall from step to step, because each one is
        // reached by moving the clock forward.
        double left;
        const char* text;
    } steps[] = {{3.4, "4"}, {2.98, "3.0"}, {2.88, "2.9"}, {0.04, "0.1"}, {-1.0, ""}};
    for (const auto& step : steps) {
        // Advances by the gap between now and the wanted moment: going from 3.4 s left to 2.98 s
        // left takes a frame of 0.42 s.
        m.frame((2800.0 - step.left * content::ticks_per_second - now()) /
                content::ticks_per_second);
        EXPECT_EQ(time_of(0), step.text) << step.left << " s left";
    }
    EXPECT_TRUE(sweep_of(0).empty()) << "ready: no sweep";
    EXPECT_FALSE(m.is_hidden(first)) << "a ready utility stays";
}

TEST_F(FrameUtilities, NoCooldownGivesAFullSweepWhileAnyTimeIsLeft) {
    m.start();
    m.frame(0.0);
    // Without a cooldown there is no length to divide the time left by, so the sweep is expected
    // whole.
    EXPECT_TRUE(is_cooldown_sweep(sweep_of(1), 1.0f, sweep_look::dark_tint));
    EXPECT_EQ(time_of(1), "0.4");
    EXPECT_EQ(m.get<ui::ImageNode>(cell<FrameUtility>(party(0), 1)).image,
              render::Handle<render::Image>{})
        << "a spell without an icon keeps the cell's image";
}

TEST_F(FrameUtilities, CellsHideWithoutTheirUtilityUnitOrAUnitOfOnesOwnOrInPractice) {
    m.match.unit(units::ally).utilities[1].spell = 999;
    // NOTE: from the stands the first teammate is the hero, whose utility would show.
    m.match.unit(units::me).utilities = {{long_one, 2800u}};
    m.start();
    m.frame(0.0);
    EXPECT_TRUE(m.is_hidden(cell<FrameUtility>(party(0), 1)))
        << "a spell the content does not hold";
    // Several frames have met the unknown spell by now, yet it is recorded once.
    EXPECT_TRUE(m.world().resource<UnknownContent>().spells.has_told(999));
    EXPECT_EQ(m.world().resource<UnknownContent>().spells.size(), 1u);
    EXPECT_TRUE(m.is_hidden(cell<FrameUtility>(enemy(0), 0))) << "no enemy in the match";
    EXPECT_TRUE(sweep_of(1).empty());
    EXPECT_EQ(time_of(1), "");

    m.match.unit(units::ally).utilities.resize(1);
    m.frame(0.0);
    EXPECT_FALSE(m.is_hidden(cell<FrameUtility>(party(0), 0)));
    EXPECT_TRUE(m.is_hidden(cell<FrameUtility>(party(0), 1))) << "beyond the unit's utilities";

    // `frame()` replaces just the snapshots and the roster in the session, so this flag holds
    // until the test sets it back.
    m.net().session->match.world->practice = true;
    m.frame(0.0);
    EXPECT_TRUE(m.is_hidden(cell<FrameUtility>(party(0), 0))) << "a practice match";
    m.net().session->match.world->practice = false;
    m.frame(0.0);
    // The cell must be back in view here, or the check from the stands would pass on a cell still
    // hidden by practice.
    EXPECT_FALSE(m.is_hidden(cell<FrameUtility>(party(0), 0)));

    m.net().session->match.world->seat = protocol::BystanderSeat{};
    m.frame(0.0);
    EXPECT_TRUE(m.is_hidden(cell<FrameUtility>(party(0), 0))) << "watching from the stands";
}

}  // namespace frame_utilities_test
}  // namespace
}  // namespace vornhall::play::test
