// Interface sounds: windows, targeting, whispers and the hero's alerts.

#include "client/play/sound/interface_sounds.hpp"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/sound/tests/sound_fixture.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/window.hpp"

namespace vornhall::play::sound::test {
namespace {

using play::test::units::enemy;
using play::test::units::me;

/// The sound fixture with the interface sounds and an entry for each of their names.
class InterfaceSounds : public ::testing::Test {
protected:
    // The auras are added and marked harmful here because `f.start()` moves the pack away; the
    // sounds record can still be changed later.
    InterfaceSounds() {
        f.app.init_resource<Target>().add_plugins(InterfaceSoundsPlugin{});
        for (const char* name : {"window_open", "window_close", "target", "target_lost", "whisper",
                                 "interrupted", "death", "controlled"}) {
            // Cues are expected with forward slashes and in lower case, which is what lets `heard`
            // cut the name at its last '/'.
            f.sounds().interface[name] =
                content::sounds::FileSound{std::string("Sound\\UI\\") + name + ".OGG", 0.7f};
        }
        stun =
            f.match.add_aura({content::checked_modifier::Control{content::Control::Stun}}, "stun");
        fear =
            f.match.add_aura({content::checked_modifier::Control{content::Control::Fear}}, "fear");
        f.match.pack.auras[stun].harmful = true;
        f.match.pack.auras[fear].harmful = true;
    }
    // The scaling `Appear` is what makes the entity count as a window; one that only fades does
    // not. `Confirmable` marks a prompt, which opens and closes silently.
    ecs::Entity window(bool confirm = false) {
        ecs::World& world = f.app.world();
        const ecs::Entity e = world.spawn(Appear::scale(0.97f, 0.1f, 0.1f));
        if (confirm) {
            world.insert(e, Confirmable{});
        }
        return e;
    }
    void close(ecs::Entity e) {
        // Moves the change tick on first, so that a write made between frames is stamped later
        // than the systems' last run and is noticed as a change.
        f.app.world().increment_change_tick();
        f.app.world().get_mut<Appear>(e)->shown = false;
    }
    void target(std::optional<std::uint16_t> unit) {
        f.app.world().increment_change_tick();
        // Writes even when the unit is the same, so a repeated target counts as a change of the
        // resource but must still make no sound.
        f.app.world().resource_mut<Target>()->unit = unit;
    }
    /// Puts `aura` on the hero from tick `start`, as the next snapshot shows it.
    void control(content::AuraId aura, std::uint32_t start) {
        // Leaves the hero with exactly one aura. `start` tells one application from another, so
        // the same aura with the same start is one control still lasting.
        f.match.unit(me).auras.clear();
        f.match.put_aura(me, aura, enemy);
        f.match.unit(me).auras.back().start = start;
        f.publish();
    }
    // Empties the cue log and returns only file names, such as "window_open.ogg". It also checks
    // what all interface cues share: their channel, no place in the world and the record's volume.
    std::vector<std::string> heard() {
        std::vector<std::string> out;
        for (const wc3::SoundCue& cue : f.cues()) {
            EXPECT_EQ(cue.channel, wc3::SoundChannel::Interface);
            EXPECT_EQ(cue.position, std::nullopt);
            EXPECT_FLOAT_EQ(cue.volume, 0.7f);
            out.push_back(cue.name.substr(cue.name.rfind('/') + 1));
        }
        return out;
    }
    using Names = std::vector<std::string>;
    content::AuraId stun = 0;
    content::AuraId fear = 0;
    SoundFixture f;
};

TEST_F(InterfaceSounds, WindowsOpenAndCloseAudiblyOncePerFrameAndPromptsStaySilent) {
    f.start();
    window();
    window();
    f.frame();
    EXPECT_EQ(heard(), Names{"window_open.ogg"});
    const ecs::Entity a = window();
    const ecs::Entity b = window();
    f.frame();
    // Discards the opening of `a` and `b`, which would otherwise be counted in the next check.
    heard();
    // One opening while another closes: only the opening.
    close(a);
    window();
    f.frame();
    EXPECT_EQ(heard(), Names{"window_open.ogg"});
    // Fading out, then despawned: one closing.
    close(b);
    // The sound comes when the window starts to fade. Both frames are read together below, so a
    // second one at the despawn would show.
    f.frame();
    f.app.world().despawn(b);
    f.frame();
    EXPECT_EQ(heard(), Names{"window_close.ogg"});
    // The prompt's opening, fade and despawn are all covered by the one empty check at the end of
    // the test.
    const ecs::Entity prompt = window(true);
    f.frame();
    close(prompt);
    f.frame();
    f.app.world().despawn(prompt);
    f.frame();
    // Other fades are no windows.
    f.app.world().spawn(Appear::fade(0.1f, 0.1f));
    f.frame();
    EXPECT_TRUE(heard().empty());
}

// The sounds follow the change of id: going from 2 to 3 is a new target and not a loss, while
// repeating 3 or staying without a target is silent.
TEST_F(InterfaceSounds, TargetingAndLosingTheTarget) {
    f.start();
    const struct {
        std::optional<std::uint16_t> unit;
        Names names;
    } steps[] = {
        {2, {"target.ogg"}}, {3, {"target.ogg"}}, {3, {}}, {std::nullopt, {"target_lost.ogg"}},
        {std::nullopt, {}},
    };
    for (const auto& step : steps) {
        target(step.unit);
        f.frame();
        EXPECT_EQ(heard(), step.names);
    }
}

// Whispers are not merged as windows are: two received in one frame chime twice. The one the
// player sent and the team line stay silent.
TEST_F(InterfaceSounds, EachWhisperToThePlayerChimes) {
    f.start();
    for (const protocol::ChatChannel channel :
         {protocol::ChatChannel::WhisperFrom, protocol::ChatChannel::WhisperTo,
          protocol::ChatChannel::WhisperFrom, protocol::ChatChannel::Team}) {
        protocol::ChatLine line;
        line.channel = channel;
        f.app.world().write_message(online::ServerEvent{
            session::SessionEvent{0, protocol::ServerMessage{std::move(line)}}});
    }
    f.frame();
    EXPECT_EQ(heard(), (Names{"whisper.ogg", "whisper.ogg"}));
}

TEST_F(InterfaceSounds, AnInterruptionThenADeathInOneFrame) {
    f.start();
    // The death is sent first but heard last, so the order is the systems' own and not that of the
    // events. An interruption that names nobody and the death of another unit add nothing.
    f.send({protocol::event::Died{me, enemy},
            protocol::event::Interrupted{me, 0, protocol::Payload<3, std::uint16_t>{enemy}},
            protocol::event::Interrupted{me, 0, {}}, protocol::event::Died{enemy, me}});
    f.frame();
    EXPECT_EQ(heard(), (Names{"interrupted.ogg", "death.ogg"}));
}

// A warning held back does not restart the wait: the fear at 1.0 s is silent, and the one at 1.6 s
// is heard although only 0.6 s have passed since. Once control has ended, even the same aura with
// the same start counts as new.
TEST_F(InterfaceSounds, LossesOfControlWarnAtMostEveryOneAndAHalfSeconds) {
    f.start();
    const struct {
        double after;
        std::optional<content::AuraId> aura;
        std::uint32_t start;
        Names names;
    } steps[] = {
        {0.0, stun, 10, {"controlled.ogg"}},
        {0.5, stun, 10, {}},                  // the same control lasting
        {0.5, fear, 40, {}},                  // a new one 1.0 s after the warning: too soon
        {0.6, fear, 70, {"controlled.ogg"}},  // 1.6 s after it
        {0.1, std::nullopt, 0, {}},
        {2.0, fear, 70, {"controlled.ogg"}},  // the same entry again after it ended
    };
    for (const auto& step : steps) {
        // Only these advances move the held clock, not the frames' own time steps, so the waits
        // are plain sums of `after`: 0.5 + 0.5 + 0.6 = 1.6 s.
        f.advance(step.after);
        if (step.aura) {
            control(*step.aura, step.start);
        } else {
            // `control` always puts an aura on, so the hero free of control has to be published by
            // hand.
            f.match.unit(me).auras.clear();
            f.publish();
        }
        f.frame();
        EXPECT_EQ(heard(), step.names) << step.after;
    }
}

TEST_F(InterfaceSounds, ASpectatorHearsNoAlerts) {
    f.start();
    // Must follow `start`, since it changes the seat in the session's published world. The two
    // events after it would each sound for a player with a unit.
    f.spectate();
    f.send({protocol::event::Died{me, enemy},
            protocol::event::Interrupted{me, 0, protocol::Payload<3, std::uint16_t>{enemy}}});
    f.frame();
    EXPECT_TRUE(heard().empty());
}

}  // namespace
}  // namespace vornhall::play::sound::test
