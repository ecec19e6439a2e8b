// The sound plugin's start (reading and checking the built-in sounds, with a pack of its own
// or the play plugin's) and the match sounds' frame in a 3v3: six heroes trading 200 combat
// events a second (hits with crits, casts that begin and go off, missiles) at 60 frames a
// second, with every unit's footsteps and the music running.

#include <chrono>
#include <cmath>
#include <expected>
#include <memory>

#include <benchmark/benchmark.h>

#include "client/play/sound/tests/sound_fixture.hpp"
#include "content/pack/build.hpp"

namespace vornhall::play::sound {
namespace {

// Times building an app with the sound plugin in it. With argument 0 the app holds no content
// resource, so the plugin has to get a pack by itself; with 1 the pack is assembled once before
// the loop and its cost stays out of the measured time.
void BM_SoundPluginStart(benchmark::State& state) {
    const bool shared = state.range(0) != 0;
    std::shared_ptr<const content::Pack> pack;
    if (shared) {
        std::expected<content::Pack, content::ContentError> built =
            content::assemble_builtin_content();
        if (!built) {
            state.SkipWithError("the built-in content does not assemble");
            return;
        }
        // Held by a shared pointer so that each iteration's app gets a handle to this one pack
        // instead of a copy of the content.
        pack = std::make_shared<const content::Pack>(std::move(*built));
    }
    for (auto _ : state) {
        ecs::App app;
        if (shared) {
            app.insert_resource(Content{pack});
        }
        app.add_plugins(SoundPlugin{});
        // Read straight after the plugin is added, with no frame run in between, so the resolved
        // sounds must already exist once the plugin is built.
        benchmark::DoNotOptimize(app.world().resource<content::sounds::ResolvedSounds>());
    }
    state.SetLabel(shared ? "the play plugin's pack" : "a pack of its own");
}
BENCHMARK(BM_SoundPluginStart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

/// A 3v3 of mages under way, with the sounds its events make.
struct Arena {
    test::SoundFixture f;
    content::SpellId bolt = 0;
    std::uint32_t next_missile = 0;
    int frame = 0;

    Arena() {
        f.sounds().classes[play::test::classes::mage] =
            content::sounds::ClassSounds{"Jaina", "Units/Human/Jaina", "MetalHeavySliceFlesh"};
        f.sounds().crit = "CriticalStrike";
        f.sounds().footstep = "HeroCinematicStep";
        f.sounds().casting[content::School::Frost] = content::sounds::FileSound{"frost.ogg", 0.7f};
        f.sounds().music = {"one.mp3", "two.mp3", "three.mp3"};
        f.sounds().ambience = "wind.ogg";
        content::SpellEntry frostbolt = f.spell("bolt");
        frostbolt.cast.kind = content::SpellCast::Kind::CastTime;
        frostbolt.projectile_speed = 20.0f;
        // The spell is added before its goes-off row is set, because the row is keyed by the id
        // that this call hands out.
        bolt = f.add_spell(std::move(frostbolt));
        f.sounds().goes_off[bolt] = "FrostBoltLaunch";
        f.manifest();
        f.app.init_resource<play::Blows>();
        // Units 1 to 3 get side 0 and units 4 to 6 side 1, which the targets picked in events()
        // rely on.
        for (std::uint16_t id = 1; id <= 6; ++id) {
            f.add_unit(id, position(id, 0), id <= 3 ? 0 : 1, play::test::classes::mage);
        }
        f.step(std::chrono::milliseconds(17));
        f.start();
    }
    // Puts the units one radian apart on a circle of radius 8. Each frame turns them by 0.01
    // radian, an arc of 0.08, so every unit moves in every frame.
    static glm::vec3 position(std::uint16_t id, int frame) {
        const float angle = static_cast<float>(id) + 0.01f * static_cast<float>(frame);
        return {8.0f * std::cos(angle), 0.0f, 8.0f * std::sin(angle)};
    }
    /// The events of one frame: 3 or 4 in turn, 200 a second at 60 frames a second.
    std::vector<protocol::SimEvent> events() {
        std::vector<protocol::SimEvent> made;
        const int count = frame % 3 == 0 ? 4 : 3;
        for (int i = 0; i < count; ++i) {
            const auto source = static_cast<std::uint16_t>((frame + i) % 6 + 1);
            // Adding 2 before the modulo pairs each unit with one three ids away: 1 strikes 4, 2
            // strikes 5, 4 strikes 1 and 6 strikes 3. The target is thus on the other side.
            const auto target = static_cast<std::uint16_t>((source + 2) % 6 + 1);
            switch ((frame + i) % 5) {
                case 0:
                case 1: {
                    protocol::event::Damage hit;
                    hit.source = source;
                    hit.target = target;
                    hit.amount = 100;
                    // Only a frame's first turn can crit, so a frame has at most one, and only
                    // when its number modulo 5 is 0 or 1.
                    hit.crit = i == 0;
                    made.emplace_back(hit);
                    break;
                }
                case 2:
                    made.emplace_back(protocol::event::CastStart{source, bolt, target, 30});
                    break;
                case 3:
                    made.emplace_back(protocol::event::CasterEvent<2>{source, bolt, target});
                    made.emplace_back(
                        protocol::event::Event8{next_missile++, source, target, bolt, {}, false});
                    break;
                default:
                    // Refers to the missile launched last. The counter is at least 1 by then:
                    // frame 1 takes cases 1, 2 and 3, so a launch comes before the first arrival
                    // in frame 2.
                    made.emplace_back(protocol::event::Event9{next_missile - 1, target});
                    break;
            }
        }
        return made;
    }
    void step() {
        ++frame;
        for (std::uint16_t id = 1; id <= 6; ++id) {
            f.move(id, position(id, frame));
        }
        f.send(events());
        f.frame();
    }
};

void BM_SoundFrame3v3(benchmark::State& state) {
    Arena arena;
    // These 120 frames run before timing starts, so the measured ones do not include the first
    // frames of the match.
    for (int i = 0; i < 120; ++i) {
        arena.step();
    }
    for (auto _ : state) {
        arena.step();
        // The timer is paused while the written messages are collected, so that the result covers
        // the frame and not the fixture's reading of its output.
        state.PauseTiming();
        arena.f.cues();
        arena.f.stops();
        arena.f.preloads();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SoundFrame3v3)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vornhall::play::sound
