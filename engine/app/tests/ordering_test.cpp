/*
 * Checks in which order a schedule runs its systems and when run conditions hold them back. The
 * systems append their own names to a shared trace, so a test can compare what ran, and in which
 * order, with the constraints it declared. A condition that counts its own calls shows how often
 * sets, groups and combined conditions are evaluated. The remaining tests cover failing
 * conditions, the readable names of labels and the fatal error for cyclic constraints.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"

namespace vornhall::ecs {
namespace {

enum class PlaySet : std::uint8_t { Input, Session, Present };
// An empty type used as a set label: one system joins it and another orders itself after it
// without naming that system.
struct CameraPlaced {};

// `gate` is the answer `gate_open` gives; `condition_checks` counts how often it was asked.
struct Trace {
    std::vector<std::string> ran;
    int condition_checks = 0;
    bool gate = true;
};

void read_keys(ResMut<Trace> t) { t->ran.push_back("read_keys"); }
void send_intent(ResMut<Trace> t) { t->ran.push_back("send_intent"); }
void draw_bars(ResMut<Trace> t) { t->ran.push_back("draw_bars"); }
void place_camera(ResMut<Trace> t) { t->ran.push_back("place_camera"); }
void aim_nameplates(ResMut<Trace> t) { t->ran.push_back("aim_nameplates"); }
void free_system(ResMut<Trace> t) { t->ran.push_back("free_system"); }

// Counts before answering, so an evaluation is recorded even when the gate is closed.
bool gate_open(ResMut<Trace> t) {
    ++t->condition_checks;
    return t->gate;
}

TEST(Ordering, ChainedSetsOrderTheirSystemsWhateverTheRegistrationOrder) {
    App app;
    // Registration runs against the wanted order, with the last set's `draw_bars` added first, so
    // the checks can pass only through the declared constraints. `aim_nameplates` belongs to no
    // `PlaySet` and is tied solely to `CameraPlaced`.
    app.init_resource<Trace>()
        .add_systems(Update, system(draw_bars).in_set(PlaySet::Present))
        .add_systems(Update, system(aim_nameplates).after(CameraPlaced{}))
        .add_systems(Update, system(send_intent).in_set(PlaySet::Session))
        .add_systems(Update, free_system)
        .add_systems(Update, system(place_camera).in_set(CameraPlaced{}).in_set(PlaySet::Present))
        .add_systems(Update, system(read_keys).in_set(PlaySet::Input).before(send_intent))
        .configure_sets(Update, chain_sets(PlaySet::Input, PlaySet::Session, PlaySet::Present));
    std::vector<std::string> expected{"read_keys",    "send_intent",    "free_system",
                                      "place_camera", "aim_nameplates", "draw_bars"};
    std::vector<std::string> order = app.schedule_order(Update);
    // A name that is not in the order gets the position `order.size()`, behind every real one.
    auto position = [&](const std::string& name) {
        return std::find(order.begin(), order.end(), name) - order.begin();
    };
    EXPECT_LT(position("read_keys"), position("send_intent"));
    EXPECT_LT(position("send_intent"), position("draw_bars"));
    EXPECT_LT(position("send_intent"), position("place_camera"));
    EXPECT_LT(position("place_camera"), position("aim_nameplates"));
    // `free_system` has no constraint, so its place is not checked; it is only counted among the
    // six.
    EXPECT_EQ(order.size(), 6u);
    // The same build always gives the same order.
    App again;
    again.init_resource<Trace>()
        .add_systems(Update, system(draw_bars).in_set(PlaySet::Present))
        .add_systems(Update, system(aim_nameplates).after(CameraPlaced{}))
        .add_systems(Update, system(send_intent).in_set(PlaySet::Session))
        .add_systems(Update, free_system)
        .add_systems(Update, system(place_camera).in_set(CameraPlaced{}).in_set(PlaySet::Present))
        .add_systems(Update, system(read_keys).in_set(PlaySet::Input).before(send_intent))
        .configure_sets(Update, chain_sets(PlaySet::Input, PlaySet::Session, PlaySet::Present));
    // Compares two separate apps built alike, so systems without a constraint between them must
    // also land in the same places.
    EXPECT_EQ(again.schedule_order(Update), order);
    app.update();
    // The order reported beforehand must be the one the update really follows.
    EXPECT_EQ(app.world().resource<Trace>().ran, order);
}

TEST(Ordering, SetConditionsAreEvaluatedOncePerFrameAndGateTheWholeSet) {
    App app;
    app.init_resource<Trace>()
        .add_systems(Update, systems(read_keys, send_intent).in_set(PlaySet::Input))
        .add_systems(Update, system(draw_bars).in_set(PlaySet::Input))
        .add_systems(Update, free_system)
        .configure_sets(Update, sets(PlaySet::Input).run_if(gate_open));
    app.update();
    Trace& trace = app.world().resource<Trace>();
    EXPECT_EQ(trace.condition_checks, 1);
    EXPECT_EQ(trace.ran.size(), 4u);
    trace.gate = false;
    // `condition_checks` is left alone, so the next check expects a running total of 2.
    trace.ran.clear();
    app.update();
    EXPECT_EQ(trace.condition_checks, 2);
    EXPECT_EQ(trace.ran, (std::vector<std::string>{"free_system"}));
}

TEST(Ordering, GroupConditionRunsOnceAndCombinatorsShortCircuit) {
    App app;
    int right_side_checks = 0;
    auto right_side = [&right_side_checks]() {
        ++right_side_checks;
        return true;
    };
    // With the gate open, the chain asks `gate_open` once for both its systems and the other two
    // ask once each, which makes 3. The right side is not asked: `true || x` and `false && x` are
    // already decided.
    app.init_resource<Trace>()
        .add_systems(Update, chain(read_keys, send_intent).run_if(gate_open))
        .add_systems(Update, system(draw_bars).run_if(condition(gate_open) || right_side))
        .add_systems(Update, system(free_system).run_if(!condition(gate_open) && right_side));
    app.update();
    Trace& trace = app.world().resource<Trace>();
    EXPECT_EQ(trace.condition_checks, 3);
    EXPECT_EQ(right_side_checks, 0);
    EXPECT_EQ(trace.ran, (std::vector<std::string>{"read_keys", "send_intent", "draw_bars"}));
    trace.gate = false;
    trace.ran.clear();
    app.update();
    // With the gate closed, both combinations depend on their right side, so it is asked twice and
    // both systems run.
    EXPECT_EQ(right_side_checks, 2);
    EXPECT_EQ(trace.ran, (std::vector<std::string>{"draw_bars", "free_system"}));
}

TEST(Ordering, ConditionErrorsCountAsFalseAndAreReported) {
    App app;
    std::vector<std::string> errors;
    app.set_error_handler([&](const ErrorContext& c, std::string_view e) {
        errors.push_back(fmt::format("{} {}: {}", c.kind, c.name, e));
    });
    app.init_resource<Trace>().add_systems(
        Update,
        system(free_system)
            .run_if(condition(
                []() -> std::expected<bool, std::string> { return std::unexpected("no data"); },
                "has_data")));
    app.update();
    EXPECT_TRUE(app.world().resource<Trace>().ran.empty());
    EXPECT_EQ(errors, (std::vector<std::string>{"condition has_data: no data"}));
}

TEST(Labels, ReadableNames) {
    EXPECT_EQ(label_of(PlaySet::Session).name, "PlaySet::Session");
    EXPECT_EQ(label_of(CameraPlaced{}).name, "CameraPlaced");
    EXPECT_EQ(label_of(Update).name, "UpdateSchedule");
    EXPECT_EQ(label_of(PlaySet::Session), label_of(PlaySet::Session));
    EXPECT_FALSE(label_of(PlaySet::Session) == label_of(PlaySet::Input));
    // A value without an enumerator falls back to its number. The cast is well defined because the
    // enum has a fixed underlying type.
    EXPECT_EQ(label_of(static_cast<PlaySet>(9)).name, "PlaySet(9)");
}

TEST(Ordering, CyclesStopTheProgramNamingTheSystems) {
    // The app is built inside the death statement because the process running it ends there; the
    // parent test only matches the message.
    EXPECT_DEATH(
        {
            App app;
            app.init_resource<Trace>()
                .add_systems(Update, system(read_keys).after(send_intent))
                .add_systems(Update, system(send_intent).after(read_keys));
            app.update();
        },
        "ordering cycle among: read_keys, send_intent");
}

}  // namespace
}  // namespace vornhall::ecs
