// The gate models follow the newest snapshot of the game session: snapshots of a scripted
// match (the socket-free outlet) whose gates open at a chosen tick, are closed again by the
// script and then opened by the flag alone, handed to the session one at a time.

#include "client/play/scenery/gates.hpp"

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "client/art/fixtures.hpp"
#include "client/play/scenery/tests/scenery_world.hpp"
#include "client/wc3/format/model.hpp"
#include "client/wc3/model/records.hpp"
#include "session/session.hpp"
#include "tests/scripted_server/local_link.hpp"
#include "tests/scripted_server/scenarios.hpp"
#include "tests/scripted_server/session_play.hpp"

namespace vornhall::play::scenery {
namespace {
namespace gates_test {

using namespace vornhall::ecs;
using testing::SceneryWorld;

/// Ticks from the welcome at which the script changes the gates.
constexpr std::uint64_t opening = 40;
constexpr std::uint64_t closing = 50;
constexpr std::uint64_t flagged = 60;

/// A match whose gates open at tick `opening` from the welcome, with the phase still saying
/// it prepares (so only the tick opens them); that shut again at `closing`; and that open at
/// `flagged` by the open flag while the opening tick lies far ahead.
[[nodiscard]] std::shared_ptr<const scripted::Scenario> gate_scenario() {
    using protocol::MatchPhase;
    namespace phase = protocol::phase;
    scripted::ScenarioBuilder b(scripted::builtin_pack(), "gates");
    b.arena("nagrand")
        .hero({1, 0, "hunter", "beast_mastery", "Ana", false})
        .play_as(1)
        .match(opening)
        .at(opening,
            [](scripted::ScriptRun& run) {
                run.set_phase(MatchPhase{phase::Preparation{run.server_tick()}});
            })
        .at(closing,
            [](scripted::ScriptRun& run) {
                run.set_phase(MatchPhase{phase::Preparation{run.server_tick() + 1000}});
            })
        .at(flagged, [](scripted::ScriptRun& run) {
            run.set_phase(MatchPhase{phase::Open{run.server_tick() + 5000}});
        });
    auto built = b.build();
    EXPECT_TRUE(built.has_value()) << (built ? "" : built.error().message);
    return built ? *built : nullptr;
}

/// Every newest snapshot a session saw while playing the gate scenario, by tick.
struct GateSnapshots {
    std::map<std::uint64_t, protocol::Snapshot> by_tick;
    std::uint64_t welcome = 0;

    /// The first snapshot at or after `offset` ticks from the welcome.
    [[nodiscard]] const protocol::Snapshot& at(std::uint64_t offset) const {
        const auto found = by_tick.lower_bound(welcome + offset);
        EXPECT_NE(found, by_tick.end()) << "no snapshot " << offset << " ticks after the welcome";
        return found != by_tick.end() ? found->second : by_tick.rbegin()->second;
    }
};

const GateSnapshots& gate_snapshots() {
    static const GateSnapshots made = [] {
        GateSnapshots snapshots;
        const std::shared_ptr<const scripted::Scenario> scenario = gate_scenario();
        if (!scenario) {
            return snapshots;
        }
        snapshots.welcome = scenario->start_tick;
        scripted::PlayOptions options;
        options.max_frames = 200;
        options.on_frame = [&](session::GameSession& session, auto, session::InputState&) {
            if (!session.match.snapshots.empty()) {
                const protocol::Snapshot& newest = session.match.snapshots.back();
                snapshots.by_tick.emplace(newest.tick, newest);
            }
        };
        (void)scripted::play_with_session(scenario, options);
        return snapshots;
    }();
    return made;
}

/// The sequence requests each gate got, in order.
struct Requests {
    std::vector<std::pair<Entity, std::string>> made;
};

class Gates : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(s.is_manifest_loaded);
        ASSERT_FALSE(gate_snapshots().by_tick.empty());
        s.world().init_resource<Requests>();
        s.world().add_observer([](Trigger<OnInsert<wc3::PlaySequence>> inserted,
                                  Query<const wc3::PlaySequence&> sequences,
                                  ResMut<Requests> requests) {
            requests->made.emplace_back(inserted.target(), sequences.get(inserted.target())->name);
        });
        s.enter(AppState::Match, 1);
        grate = s.world().spawn(wc3::Wc3Model{std::string(art::scenery_gate_path)},
                                GateModel{"death", false}, transform::Transform{});
        portcullis = s.world().spawn(GateModel{"Portcullis Up", false}, transform::Transform{});
        link = std::make_unique<scripted::LocalLink>(gate_scenario());
        s.frames(1);
    }
    /// Connects a session over the link (no snapshot yet).
    session::GameSession& connect() {
        net().session = session::new_session(link->take_connection(),
                                             std::make_shared<session::SessionContent>(),
                                             net::Clock::now());
        return *net().session;
    }
    /// The session receives the snapshot `offset` ticks after the welcome; `frames` run.
    void receive(std::uint64_t offset, int frames = 1) {
        net().session->match.snapshots.push(gate_snapshots().at(offset));
        s.frames(frames);
    }
    [[nodiscard]] online::NetState& net() { return s.world().resource<online::NetState>(); }
    [[nodiscard]] std::vector<std::pair<Entity, std::string>>& requests() {
        return s.world().resource<Requests>().made;
    }
    [[nodiscard]] bool opened(Entity gate) { return s.world().get<GateModel>(gate)->opened; }

    SceneryWorld s;
    Entity grate;
    Entity portcullis;
    std::unique_ptr<scripted::LocalLink> link;
};

TEST_F(Gates, TheScriptedSnapshotsShowTheGatesAsTheScriptSays) {
    const GateSnapshots& snapshots = gate_snapshots();
    struct Case {
        std::uint64_t offset;
        bool open;
    };
    for (const Case c : {Case{opening - 5, false}, Case{opening, true}, Case{closing + 2, false},
                         Case{flagged + 2, true}}) {
        EXPECT_EQ(shows_gates_open(snapshots.at(c.offset)), c.open) << c.offset;
    }
    // The opening snapshot is open by its tick alone, the flagged one by its flag alone.
    const protocol::Gates at_tick = protocol::gates_of(snapshots.at(opening).phase);
    EXPECT_FALSE(at_tick.is_open);
    EXPECT_EQ(at_tick.opens_at, snapshots.at(opening).tick);
    const protocol::Gates by_flag = protocol::gates_of(snapshots.at(flagged + 2).phase);
    EXPECT_TRUE(by_flag.is_open);
    EXPECT_GT(by_flag.opens_at, snapshots.at(flagged + 2).tick);
}

TEST_F(Gates, OpenOnceAtTheOpeningTickEachWithItsOwnSequenceAndCloseWithStand) {
    connect();
    receive(opening - 5, 3);
    EXPECT_TRUE(requests().empty());
    EXPECT_FALSE(opened(grate));

    // Many frames with the gates open: one request per gate, each its own sequence.
    receive(opening, 5);
    receive(opening + 3, 2);
    EXPECT_EQ(requests(), (std::vector<std::pair<Entity, std::string>>{
                              {grate, "death"}, {portcullis, "Portcullis Up"}}));
    EXPECT_TRUE(opened(grate) && opened(portcullis));

    receive(closing + 2, 3);
    ASSERT_EQ(requests().size(), 4u);
    EXPECT_EQ(requests()[2].second, "stand");
    EXPECT_EQ(requests()[3].second, "stand");
    EXPECT_FALSE(opened(grate));

    // The flag opens them again before the opening tick.
    receive(flagged + 2, 3);
    ASSERT_EQ(requests().size(), 6u);
    EXPECT_EQ(requests()[4], (std::pair<Entity, std::string>{grate, "death"}));
}

TEST_F(Gates, TheGateModelPlaysItsOpeningSequence) {
    // Let the fixture's gate model load, then open the gates.
    for (int i = 0; i < 600 && !s.world().has<wc3::ModelInstance>(grate); ++i) {
        s.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(s.world().has<wc3::ModelInstance>(grate));
    connect();
    receive(opening, 3);
    const wc3::Wc3Animation* animation = s.world().get<wc3::Wc3Animation>(grate);
    ASSERT_NE(animation, nullptr);
    const wc3::ModelInstance& instance = *s.world().get<wc3::ModelInstance>(grate);
    const wc3::ModelAsset* model =
        s.world().resource<asset::Assets<wc3::ModelAsset>>().get(instance.model);
    ASSERT_NE(model, nullptr);
    ASSERT_LT(animation->sequence, model->sequences.size());
    EXPECT_EQ(model->sequences[animation->sequence].name, "Death");
}

TEST_F(Gates, WithoutASessionOrASnapshotTheGatesKeepTheirState) {
    s.world().get_mut<GateModel>(grate)->opened = true;
    s.frames(3);
    connect();
    s.frames(3);
    EXPECT_TRUE(opened(grate));
    EXPECT_FALSE(opened(portcullis));
    EXPECT_TRUE(requests().empty());
}

}  // namespace gates_test
}  // namespace
}  // namespace vornhall::play::scenery
