// What each unit's model shows and how it plays: the choice among death, casts, clips, aura
// poses, walking, victory and standing; the predicted swings; and the playback on the layers
// with its restarts, rates and holds. Units stand in hand-made snapshots (no interpolation
// history, so the test sets their motion itself) with the scene's unit model, and the model
// clock does not run: the test moves the sequence time where a case needs it.

#include "client/play/scene/animation.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "client/art/fixtures.hpp"
#include "client/play/scene/blows.hpp"
#include "client/play/scene/tests/scene_fixture.hpp"
#include "client/tests/support/tick_events.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::play {
namespace {
namespace animation_test {

using namespace test;
using namespace std::chrono_literals;

/// The scene unit model's sequences.
namespace seq {
// Indices into the model's sequence list, so they have to follow the order of the scene model.
// `victory` is 12 because `victorious_model` appends it, which holds only while the scene model
// brings twelve sequences of its own.
constexpr std::size_t stand = 0, fidget = 1, ready = 2, walk = 4, attack1 = 5, attack2 = 6,
                      spell = 7, channel = 8, death = 11, victory = 12;
}  // namespace seq

// The tests take this as the step of a plain `s.frame()`: `s.now() + frame_step` is the instant
// the next frame will see.
constexpr auto frame_step = std::chrono::nanoseconds{16'666'667};

/// The scene's unit model with a "Stand Victory" (1000 ms, looping) added last.
wc3::ModelAsset victorious_model() {
    wc3::ModelAsset model = art::scene_unit_model("unit");
    wc3::Sequence victory;
    victory.name = "Stand Victory";
    victory.start = 20000;
    victory.end = 21000;
    victory.looping = true;
    model.sequences.push_back(victory);
    return model;
}

class Animation : public ::testing::Test {
public:
    Animation() {
        s.hero(1, 0, scene_classes::warrior)
            .hero(2, 1, scene_classes::mage)
            .hero(3, 1, scene_classes::warrior);
        // The entities must exist before `give_model`, which finds them by unit id; the snapshot
        // comes last, so the first frame of a test has a state to show.
        s.sync();
        s.go(AppState::Match);
        model = s.world().resource<asset::Assets<wc3::ModelAsset>>().add(victorious_model());
        for (const std::uint16_t id : {1, 2, 3}) {
            give_model(id);
        }
        snap();
    }
    /// Gives `unit` the shown model (with an upper-body mask when `upper`).
    void give_model(std::uint16_t unit, bool upper = true) {
        wc3::ModelInstance instance;
        instance.model = model;
        if (upper) {
            instance.upper_body = {0, 1};
        }
        s.world().insert(s.entity(unit), std::move(instance));
    }
    /// Pushes a snapshot of units 1 to 3 (1 at the origin facing east, 2 at 1.5 m east of it,
    /// 3 at 6 m west), each targeting the next, changed by `change`.
    void snap(const std::function<void(protocol::Snapshot&)>& change = {}) {
        protocol::Snapshot snapshot;
        // Each push is one tick newer than the last; the constructor's own takes 1001. Two pushes
        // in a row therefore describe one tick of motion.
        snapshot.tick = ++tick;
        for (const std::uint16_t id : {1, 2, 3}) {
            protocol::UnitState unit;
            unit.id = id;
            unit.health = 100;
            unit.max_health = 100;
            // Positions are in centimetres, so 150 is 1.5 m and -600 is 6 m to the west. The
            // target below is id % 3 + 1: 1 aims at 2, 2 at 3 and 3 at 1.
            unit.position = {static_cast<std::int16_t>(id == 2 ? 150 : id == 3 ? -600 : 0), 0};
            unit.facing = {127, 0};
            unit.target = static_cast<std::uint16_t>(id % 3 + 1);
            snapshot.units.push_back(unit);
        }
        // The units are rebuilt from their defaults on each call, so a change lasts for this one
        // snapshot; the next plain `snap()` drops auras and casts again.
        if (change) {
            change(snapshot);
        }
        s.live().match.snapshots.push(std::move(snapshot));
    }
    // Goes by position, not by search: it holds for ids 1 to 3 because `snap` adds these first and
    // in order.
    static protocol::UnitState& in(protocol::Snapshot& snapshot, std::uint16_t id) {
        return snapshot.units[id - 1];
    }
    ZizorUnit& unit(std::uint16_t id) { return *s.world().get_mut<ZizorUnit>(s.entity(id)); }
    wc3::Wc3Animation& animation(std::uint16_t id) {
        return *s.world().get_mut<wc3::Wc3Animation>(s.entity(id));
    }
    const ZizorUnit& shown(std::uint16_t id) { return s.get<ZizorUnit>(id); }
    const wc3::Wc3Animation& played(std::uint16_t id) { return s.get<wc3::Wc3Animation>(id); }
    /// Sets the motion the placement would keep (the units have no history to place them by).
    void run(std::uint16_t id, float speed, bool backwards = false) {
        unit(id).moving = speed > 0.0f;
        unit(id).speed = speed;
        unit(id).backpedal = backwards;
    }

    SceneApp s;
    asset::Handle<wc3::ModelAsset> model;
    std::uint64_t tick = 1000;
};

TEST_F(Animation, TheChoiceOfPoseFollowsItsPrecedence) {
    struct Case {
        const char* what;
        std::function<void(Animation&)> set;
        std::function<void(protocol::Snapshot&)> record;
        AnimKind kind;
        std::size_t sequence;
    };
    const auto clip = [](Animation& t) {
        // The clip's instant is 10 ms ahead, within the 16.7 ms step of the coming frame, so the
        // clip is under way when the pose is chosen.
        t.unit(1).clip = event_clip(t.s.now() + 10ms, AnimKind::Spell);
    };
    // Together the rows fix this order: zero health beats an aura pose; an aura pose beats feigned
    // death, a cast, a clip, walking and victory; walking, the combat stance and an alternate form
    // each beat victory. A change to the choice has to keep all of these.
    const Case cases[] = {
        {"standing", [](Animation&) {}, {}, AnimKind::Stand, seq::stand},
        {"the server's combat stance", [](Animation&) {},
         [](protocol::Snapshot& n) { in(n, 1).fifteenth = true; }, AnimKind::Ready, seq::ready},
        {"death beats a clip", clip, [](protocol::Snapshot& n) { in(n, 1).health = 0; },
         AnimKind::Death, seq::death},
        {"feigned death shows death", [](Animation&) {},
         [](protocol::Snapshot& n) { in(n, 1).auras.push_back({auras::feign}); }, AnimKind::Death,
         seq::death},
        {"a clip", clip, {}, AnimKind::Spell, seq::spell},
        {"an aura pose beats a cast and a clip", clip,
         [](protocol::Snapshot& n) {
             in(n, 1).auras.push_back({auras::posed});
             in(n, 1).cast = protocol::Cast{spells::frostbolt, std::nullopt, 990, 1065};
         },
         AnimKind::AuraPose, seq::ready},
        {"an aura pose beats walking", [](Animation& t) { t.run(1, 3.0f); },
         [](protocol::Snapshot& n) { in(n, 1).auras.push_back({auras::posed}); },
         AnimKind::AuraPose, seq::ready},
        {"a feigning unit with an aura pose shows the pose", [](Animation&) {},
         [](protocol::Snapshot& n) {
             in(n, 1).auras.push_back({auras::feign});
             in(n, 1).auras.push_back({auras::posed});
         },
         AnimKind::AuraPose, seq::ready},
        {"but not death at zero health", [](Animation&) {},
         [](protocol::Snapshot& n) {
             in(n, 1).health = 0;
             in(n, 1).auras.push_back({auras::posed});
         },
         AnimKind::Death, seq::death},
        {"a winner standing shows victory", [](Animation&) {},
         [](protocol::Snapshot& n) {
             // The 0 names the winning side, which is unit 1's; the losing case below passes 1.
             n.phase = protocol::phase::Over{0, 1000};
         },
         AnimKind::Victory, seq::victory},
        {"an aura pose beats victory", [](Animation&) {},
         [](protocol::Snapshot& n) {
             n.phase = protocol::phase::Over{0, 1000};
             in(n, 1).auras.push_back({auras::posed});
         },
         AnimKind::AuraPose, seq::ready},
        {"a winner walking walks", [](Animation& t) { t.run(1, 3.0f); },
         [](protocol::Snapshot& n) {
             n.phase = protocol::phase::Over{0, 1000};
         },
         AnimKind::Walk, seq::walk},
        {"a winner in its combat stance keeps it", [](Animation&) {},
         [](protocol::Snapshot& n) {
             n.phase = protocol::phase::Over{0, 1000};
             in(n, 1).fifteenth = true;
         },
         AnimKind::Ready, seq::ready},
        {"a winner in an alternate form keeps standing",
         [](Animation& t) { t.unit(1).alternate = true; },
         [](protocol::Snapshot& n) {
             // An alternate form has its own stand, sequence 3, and the victory sequence does not
             // replace it.
             n.phase = protocol::phase::Over{0, 1000};
         },
         AnimKind::Stand, 3},
        {"a loser keeps standing", [](Animation&) {},
         [](protocol::Snapshot& n) {
             n.phase = protocol::phase::Over{1, 1000};
         },
         AnimKind::Stand, seq::stand},
        {"a channel without its own sequence in the model plays the spell's", [](Animation&) {},
         [](protocol::Snapshot& n) {
             // This model has a channel sequence at index 8, so the channel plays that one; a
             // model without one is tried in a test of its own, where the sequence is renamed.
             in(n, 1).cast = protocol::Cast{spells::drain, std::nullopt, 990, 1080};
         },
         AnimKind::Channel, seq::channel},
        {"a cast of a spell the content lacks adds no pose", [](Animation&) {},
         [](protocol::Snapshot& n) {
             in(n, 1).cast = protocol::Cast{999, std::nullopt, 990, 1080};
         },
         AnimKind::Stand, seq::stand},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each row from a fresh record, so a clip, motion or alternate form set by the row
        // before cannot leak in. `is_hero` has to be set again after the reset, and `set` runs
        // only then, or its changes would be lost.
        unit(1) = ZizorUnit{.rng = unit_seed(1), .unit = 1};
        unit(1).is_hero = true;
        c.set(*this);
        snap(c.record);
        s.frame();
        EXPECT_EQ(shown(1).shown_kind, static_cast<std::uint8_t>(c.kind));
        EXPECT_EQ(shown(1).shown_sequence, c.sequence);
        EXPECT_EQ(played(1).sequence, c.sequence);
    }
}

TEST_F(Animation, AnAuraPoseSpacesItsModelsEventSoundsASecondApartWhileItShows) {
    const auto gap = [&](std::uint16_t id) {
        const wc3::EventSoundGap* found = s.world().get<wc3::EventSoundGap>(s.entity(id));
        return found != nullptr ? std::optional(found->seconds) : std::nullopt;
    };
    s.frame();
    EXPECT_EQ(gap(1), std::nullopt) << "standing";
    snap([](protocol::Snapshot& n) { in(n, 1).auras.push_back({auras::posed}); });
    s.frame();
    ASSERT_EQ(shown(1).shown_kind, static_cast<std::uint8_t>(AnimKind::AuraPose));
    EXPECT_EQ(gap(1), std::optional(1.0f));
    EXPECT_EQ(gap(2), std::nullopt) << "only the posed unit";
    s.frame();
    EXPECT_EQ(gap(1), std::optional(1.0f)) << "the pose goes on";
    snap();
    s.frame();
    EXPECT_EQ(gap(1), std::nullopt) << "the aura is gone";
}

TEST_F(Animation, AChannelWithoutAChannelSequencePlaysTheSpellAndHoldsHalfWay) {
    wc3::ModelAsset plain = art::scene_unit_model("plain");
    // Renamed, not removed, so the later indices stay as they are; the channel is no longer found
    // under its name and the spell at index 7 stands in.
    plain.sequences[seq::channel].name = "Spell Slam";
    model = s.world().resource<asset::Assets<wc3::ModelAsset>>().add(std::move(plain));
    give_model(1);
    snap([](protocol::Snapshot& n) {
        in(n, 1).cast = protocol::Cast{spells::drain, std::nullopt, 990, 1080};
    });
    s.frame();
    EXPECT_EQ(shown(1).shown_kind, static_cast<std::uint8_t>(AnimKind::Spell));
    EXPECT_EQ(played(1).sequence, seq::spell);
    EXPECT_FALSE(played(1).repeat);
    // The spell lasts 1000 ms and the clock does not run, so the test places the time on either
    // side of the middle: 499 plays on, 500 holds.
    animation(1).time = 499.0f;
    s.frame();
    EXPECT_FALSE(played(1).paused);
    animation(1).time = 500.0f;
    s.frame();
    EXPECT_TRUE(played(1).paused) << "the spell stops half-way";
}

TEST_F(Animation, TheLocalCastShowsFromItsAttemptAndAnUnpredictedCastRestarts) {
    s.predict({0.0f, 0.0f});
    CastFeedback feedback;
    s.world().insert_resource(feedback);
    s.frame();
    EXPECT_EQ(shown(1).shown_kind, static_cast<std::uint8_t>(AnimKind::Stand));

    // The first frame the attempt is held shows the cast.
    s.world().resource<CastFeedback>().casting =
        CastFeedback::Casting{s.now(), spells::frostbolt, 2.5};
    s.frame();
    EXPECT_EQ(shown(1).shown_kind, static_cast<std::uint8_t>(AnimKind::Spell));
    EXPECT_EQ(shown(1).cast_serial, 1u);
    EXPECT_TRUE(shown(1).cast_pending);
    const PoseKey predicted = shown(1).shown_pose;

    // The server's cast confirms the prediction: the same pose goes on.
    snap([](protocol::Snapshot& n) {
        // 75 ticks for the predicted 2.5 s, that is 30 ticks a second. The serial stays 1, so the
        // pose key stays equal and nothing restarts.
        in(n, 1).cast = protocol::Cast{spells::frostbolt, std::nullopt, 1000, 1075};
    });
    s.frame();
    EXPECT_EQ(shown(1).cast_serial, 1u);
    EXPECT_FALSE(shown(1).cast_pending);
    EXPECT_EQ(shown(1).shown_pose, predicted);

    // A cast the client did not predict (the attempt is gone) gets a new serial, so a
    // repeated cast of the same spell restarts the animation.
    s.world().resource<CastFeedback>().casting.reset();
    s.advance(300ms);
    snap([](protocol::Snapshot& n) {
        in(n, 1).cast = protocol::Cast{spells::frostbolt, std::nullopt, 1080, 1155};
    });
    // Moves the time away from 0, so that the 0 checked below can only come from a restart.
    animation(1).time = 700.0f;
    s.frame();
    EXPECT_EQ(shown(1).cast_serial, 2u);
    EXPECT_NE(shown(1).shown_pose, predicted);
    EXPECT_EQ(played(1).time, 0.0f) << "restarted";
}

TEST_F(Animation, ReachGrowsFor2Point4MetresWhenBothUnitsRun) {
    const auto place = [&](float own, float other) {
        snap([&](protocol::Snapshot& n) {
            in(n, 1).position = {static_cast<std::int16_t>(own * 100), 0};
            in(n, 2).position = {static_cast<std::int16_t>(other * 100), 0};
        });
    };
    const content::Pack& pack = *s.world().resource<Content>().pack;
    const auto reach = [&] { return unit_in_reach(s.live(), pack, 1, 5.0f, 0.0f, s.now()); };
    // Radii 0.5 + 0.6: 8.1 m apart is 7 m beyond them.
    place(0.0f, 8.1f);
    // Placed twice so that both units stand: the constructor left unit 2 at 1.5 m, and a single
    // snapshot would make it look like a fast runner.
    place(0.0f, 8.1f);
    EXPECT_EQ(reach(), Reach::No);
    // Both units now move 0.1 m in one tick. The gap is still 8.1 - 1.1 = 7.0 m, but the reach has
    // grown to 5 + 2.4 = 7.4 m; the pair after this one leaves 8.6 - 1.1 = 7.5 m, just past it.
    place(-0.1f, 8.0f);
    place(0.0f, 8.1f);
    EXPECT_EQ(reach(), Reach::Yes) << "7.4 m while both run";
    place(0.1f, 8.7f);
    place(0.2f, 8.8f);
    EXPECT_EQ(reach(), Reach::No) << "7.5 m is too far even then";
    // Facing away: out of reach.
    snap([](protocol::Snapshot& n) { in(n, 1).facing = {-127, 0}; });
    // `snap` has put unit 2 back at 1.5 m, well within reach, so only the facing can give this
    // answer.
    EXPECT_EQ(reach(), Reach::No);
    // Without a target: unknown.
    snap([](protocol::Snapshot& n) { in(n, 1).target.reset(); });
    EXPECT_EQ(reach(), Reach::Unknown);
}

class Swings : public Animation {
protected:
    Swings() {
        // In the combat stance, a swing reported 1.5 s (one interval) before the next.
        snap([](protocol::Snapshot& n) { in(n, 1).fifteenth = true; });
        s.frame();
        // The next swing is due 1500 ms after the last, at now + 310 ms + 3 frames. A swing starts
        // 310 ms ahead of that, so exactly on the third frame from here.
        unit(1).last_swing_at = s.now() - 1500ms + 310ms + 3 * frame_step;
    }
};

TEST_F(Swings, APredictedSwingStartsOnceAndItsBlowLandsOnTheNextSwing) {
    // The blow of the picked variant lies 350 ms in; the swing starts 310 ms before the next.
    for (int i = 0; i < 2; ++i) {
        s.frame();
        EXPECT_FALSE(shown(1).swing_start.has_value());
    }
    s.frame();
    ASSERT_TRUE(shown(1).swing_start.has_value());
    const Instant start = *shown(1).swing_start;
    EXPECT_EQ(start, s.now());
    EXPECT_EQ(shown(1).swing_blow_at, start + 350ms);
    EXPECT_TRUE(shown(1).swing_open);
    ASSERT_TRUE(shown(1).clip.has_value());
    EXPECT_EQ(shown(1).shown_kind, static_cast<std::uint8_t>(AnimKind::Attack));
    const std::size_t variant = *shown(1).shown_sequence;
    EXPECT_TRUE(variant == seq::attack1 || variant == seq::attack2);

    // The same swing instant is never played twice: the clip ends, no new swing starts.
    unit(1).clip.reset();
    unit(1).swing_start.reset();
    s.frame();
    EXPECT_FALSE(shown(1).swing_start.has_value());
    EXPECT_FALSE(shown(1).clip.has_value());
}

TEST_F(Swings, ALateFrameSkipsTheSwing) {
    // With the step of `s.frame()` this lands 101 ms after the third frame, where the swing was to
    // start; it is dropped, not started late.
    s.advance(2 * frame_step + 101ms);
    s.frame();
    EXPECT_FALSE(shown(1).swing_start.has_value());
    EXPECT_FALSE(shown(1).clip.has_value());
}

TEST_F(Swings, TheSwingFreezesBeforeItsBlowUntilTheServersBlowArrives) {
    // A blow 400 ms in holds the swing at 350 ms.
    ImpactFrames& frames = s.world().resource<ImpactFrames>();
    // Offsets are in milliseconds and keyed by model and sequence. Both attacks get the same one,
    // because either may be picked.
    frames.offsets[{model.id(), seq::attack1}] = 400.0f;
    frames.offsets[{model.id(), seq::attack2}] = 400.0f;
    unit(1).last_swing_at = *unit(1).last_swing_at - 50ms;
    for (int i = 0; i < 3; ++i) {
        s.frame();
    }
    ASSERT_TRUE(shown(1).swing_open);
    animation(1).time = 349.0f;
    s.frame();
    EXPECT_EQ(played(1).rate, 1.0f);
    // 360 overshoots the hold, which lies 50 ms before the blow, at 400 - 50 = 350. The time is
    // set back to 350 and the rate to 0, so a long frame cannot carry the swing past it.
    animation(1).time = 360.0f;
    s.frame();
    EXPECT_EQ(played(1).time, 350.0f);
    EXPECT_EQ(played(1).rate, 0.0f);
    EXPECT_GE(shown(1).clip->end, s.now() + 450ms) << "the clip lasts past the hold";

    // The server's swing releases it.
    protocol::event::Damage hit;
    hit.source = 1;
    hit.target = 2;
    s.world().write_message(client::test::tick_event(1001, {hit}));
    s.frame();
    EXPECT_FALSE(shown(1).swing_open);
    EXPECT_EQ(played(1).rate, 1.0f);
}

TEST_F(Animation, StandingNeverRestartsWhateverTheFrameRate) {
    s.frame();
    ASSERT_EQ(played(1).sequence, seq::stand);
    for (const auto step : {1ms, 16ms, 100ms, 400ms}) {
        // The model clock is still, so another value after the frame would come from a restart;
        // the absent fade shows that no change of sequence was begun either.
        animation(1).time = 321.0f;
        s.frame(step);
        EXPECT_EQ(played(1).time, 321.0f);
        EXPECT_EQ(played(1).fade, wc3::Fade::None);
    }
}

TEST_F(Animation, WalkingMatchesTheGroundSpeed) {
    // The model's walk covers 270 units (4.22 m) a second at scale 1 and pace 1.
    struct Case {
        float speed;
        bool backwards;
        float rate;
    };
    // The walk's own speed is 270 / 64 = 4.22 m/s. Twice that gives rate 2; 20 m/s would give 4.74
    // and is held to 2.5; 0.7 m/s would give 0.17 and is raised to 0.3; walking backwards turns
    // the sign.
    for (const Case c : {Case{270.0f / 64.0f * 2.0f, false, 2.0f}, Case{20.0f, false, 2.5f},
                         Case{0.7f, false, 0.3f}, Case{270.0f / 64.0f, true, -1.0f}}) {
        SCOPED_TRACE(c.speed);
        run(1, c.speed, c.backwards);
        s.frame();
        EXPECT_EQ(played(1).sequence, seq::walk);
        EXPECT_NEAR(played(1).rate, c.rate, 1e-5f);
    }
}

TEST_F(Animation, ACastStretchesItsSpellAndWaitsAtItsMiddle) {
    s.at_tick(1000.0);
    // A 1.0 s spell for a 2.5 s cast: 0.67, held from its middle until about the rest is left.
    snap([](protocol::Snapshot& n) {
        in(n, 1).cast = protocol::Cast{spells::frostbolt, std::nullopt, 1000, 1075};
    });
    s.frame();
    EXPECT_EQ(played(1).sequence, seq::spell);
    // The plain ratio 1.0 / 2.5 would be 0.4; it is raised to 0.67, and the time left over is
    // spent in the hold.
    EXPECT_FLOAT_EQ(played(1).rate, 0.67f);
    EXPECT_FALSE(played(1).repeat);
    animation(1).time = 500.0f;
    s.frame();
    // The remaining 500 ms of the sequence take about 746 ms at rate 0.67, so the pose waits here
    // until roughly that much of the cast is left.
    EXPECT_TRUE(played(1).paused);
    // About 0.78 s before the end the hold lets go.
    s.advance(2500ms - 780ms);
    s.frame();
    EXPECT_FALSE(played(1).paused);

    // A 0.5 s cast plays it at 1.5.
    snap([](protocol::Snapshot& n) {
        // 15 ticks are 0.5 s; the plain ratio would be 1.0 / 0.5 = 2, which is held to 1.5.
        in(n, 2).cast = protocol::Cast{spells::blink, std::nullopt, 1080, 1095};
    });
    s.frame();
    EXPECT_EQ(played(2).sequence, seq::spell);
    EXPECT_FLOAT_EQ(played(2).rate, 1.5f);
}

TEST_F(Animation, ClipsLastTheirSequenceStandingAndAtMostPointEightSecondsRunning) {
    unit(1).clip = event_clip(s.now() + frame_step, AnimKind::Spell);
    // Pushes the end far out, so that the sequence's own 1000 ms sets the limit.
    unit(1).clip->end += 10s;
    s.frame();
    EXPECT_EQ(shown(1).clip->end, shown(1).clip->start + 1000ms) << "the rest of the spell";

    // A long clip is cut at 3 s.
    unit(1).clip = event_clip(s.now() + frame_step, AnimKind::Death);
    // A negative offset makes the rest of the sequence 5 s longer, past the 3 s cap.
    unit(1).clip->offset = -5000.0f;
    s.frame();
    EXPECT_EQ(shown(1).clip->end, shown(1).clip->start + 3s);

    // Running, a clip lasts at most 0.8 s.
    run(2, 3.0f);
    unit(2).clip = event_clip(s.now() + frame_step, AnimKind::Spell);
    unit(2).clip->end += 10s;
    s.frame();
    EXPECT_EQ(shown(2).clip->end, shown(2).clip->start + 800ms);
}

TEST_F(Animation, ASwingStartedRunningGoesOnFromTheSameTimeWhenTheUnitStops) {
    run(1, 3.0f);
    unit(1).clip = event_clip(s.now() + frame_step, AnimKind::Spell);
    s.frame();
    // The legs walk, the spell plays above them.
    EXPECT_EQ(played(1).sequence, seq::walk);
    EXPECT_EQ(played(1).overlay.sequence, seq::spell);
    EXPECT_EQ(played(1).overlay.target, 1.0f);
    EXPECT_EQ(played(1).overlay.mode, wc3::OverlayMode::Once);
    // 420 serves as a mark: it must survive the next running frame and then pass to the base layer
    // when the unit stops.
    animation(1).overlay.time = 420.0f;
    s.frame();
    EXPECT_EQ(played(1).overlay.time, 420.0f) << "not restarted";

    // Stopping hands the spell to the base layer at the same time; the upper layer fades.
    run(1, 0.0f);
    s.frame();
    EXPECT_EQ(played(1).sequence, seq::spell);
    EXPECT_EQ(played(1).time, 420.0f);
    EXPECT_EQ(played(1).overlay.target, 0.0f);

    // A model without an upper-body mask plays the action alone.
    give_model(2, false);
    run(2, 3.0f);
    unit(2).clip = event_clip(s.now() + frame_step, AnimKind::Spell);
    s.frame();
    // Without a mask the legs cannot walk under the spell, so the base layer drops the walk
    // although the unit runs.
    EXPECT_EQ(played(2).sequence, seq::spell);
}

TEST_F(Animation, AMovingOrActingUnitCutsItsBowShort) {
    wc3::Gesture bow;
    bow.pose = wc3::GesturePose{0.87266463f, 0.0f, 0.55f, 0.7f, 0.6f, 2};
    bow.phase = 1;
    bow.repeats_left = 1;
    s.world().insert(s.entity(1), bow);
    s.frame();
    EXPECT_EQ(s.get<wc3::Gesture>(1), bow) << "standing keeps the bow";
    EXPECT_FALSE(shown(1).next_fidget_at.has_value()) << "no fidget while bowing";
    run(1, 3.0f);
    s.frame();
    const wc3::Gesture& cut = s.get<wc3::Gesture>(1);
    // The bow is wound down, not removed: phase 2 leads back from the pose's own (0.87266463, 0),
    // about 50 degrees, over the pose's 0.6 s, with no repeat left.
    EXPECT_EQ(cut.phase, 2);
    EXPECT_EQ(cut.repeats_left, 0);
    EXPECT_EQ(cut.from, glm::vec2(0.87266463f, 0.0f));
    EXPECT_FLOAT_EQ(cut.duration, 0.6f);
}

TEST_F(Animation, TwelveUnitsKeepingTheirPosesWriteNothing) {
    for (std::uint16_t id = 4; id <= 12; ++id) {
        s.hero(id, id % 2, id % 3 == 0 ? scene_classes::mage : scene_classes::warrior);
    }
    // The live match has its own copy of the roster, so the added heroes reach the scene only
    // through this line. The frame after it lets their entities appear, which `give_model` needs.
    s.live().match.roster = s.roster;
    s.frame();
    for (std::uint16_t id = 4; id <= 12; ++id) {
        give_model(id);
    }
    snap([](protocol::Snapshot& n) {
        for (std::uint16_t id = 4; id <= 12; ++id) {
            protocol::UnitState unit;
            unit.id = id;
            unit.health = 100;
            unit.fifteenth = id % 2 == 0;
            n.units.push_back(unit);
        }
        // Adds a posed unit, so the idle frames also cover the aura pose and its sound spacing.
        in(n, 3).auras.push_back({auras::posed});
    });
    for (int i = 0; i < 30; ++i) {
        s.frame();
    }
    std::uint64_t total = 0;
    std::string seen;
    for (int i = 0; i < 10; ++i) {
        s.advance(16ms);
        // Counts one frame at a time after a further 16 ms; `seen` gathers the descriptions of the
        // writes, so that a failure shows them.
        const ecs::FrameWrites writes = ecs::count_idle_writes(s.app(), 1);
        total += writes.total;
        seen += writes.describe();
    }
    EXPECT_EQ(total, 0u) << seen;
}

}  // namespace animation_test
}  // namespace
}  // namespace vornhall::play
