/*
 * Checks how messages travel from one writing system to readers that each keep their own place in
 * the stream. The writer numbers its events, and one reader template, run before the writer, after
 * it and in a later schedule, files the ids in separate lists of a shared resource. The other
 * tests step message lifetime by hand with explicit cursors, and run a reader whose message type
 * was not added.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"

namespace vornhall::ecs {
namespace {

struct ServerEvent {
    int id = 0;
};
struct Inbox {
    // Indexed by the `Reader` template argument without a bounds check, so a reader numbered 3
    // would need a larger outer vector.
    std::vector<std::vector<int>> per_reader = std::vector<std::vector<int>>(3);
    int send_this_frame = 0;
};

void send_events(ResMut<Inbox> inbox, MessageWriter<ServerEvent> out, Local<int> next) {
    for (int i = 0; i < inbox.get().send_this_frame; ++i) {
        // `next` keeps its value between runs, so ids rise across frames: two sends give 1 and 2,
        // the next frame's single send gives 3.
        out.write({++*next});
    }
}
template <int Reader>
void read_events(MessageReader<ServerEvent> in, ResMut<Inbox> inbox) {
    for (const ServerEvent& e : in.read()) {
        inbox->per_reader[Reader].push_back(e.id);
    }
}

TEST(Messages, EveryReaderSeesEveryMessageOnce) {
    App app;
    app.add_message<ServerEvent>().init_resource<Inbox>().add_systems(
        Update, chain(read_events<0>, send_events, read_events<1>));
    // A reader in a later schedule sees a frame's messages too.
    app.add_systems(Last, read_events<2>);
    app.world().resource<Inbox>().send_this_frame = 2;
    app.update();
    app.world().resource<Inbox>().send_this_frame = 1;
    app.update();
    app.world().resource<Inbox>().send_this_frame = 0;
    // Reader 0 receives id 3 only in this frame. The further empty update would show a message
    // delivered twice.
    app.update();
    app.update();
    const Inbox& inbox = app.world().resource<Inbox>();
    // Reader 0 runs before the writer, so it gets each frame's messages a frame later.
    EXPECT_EQ(inbox.per_reader[0], (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(inbox.per_reader[1], (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(inbox.per_reader[2], (std::vector<int>{1, 2, 3}));
}

TEST(Messages, LiveForTwoFrameUpdatesAndCanBeMarkedRead) {
    World world;
    world.add_message<ServerEvent>();
    Messages<ServerEvent>& messages = world.resource<Messages<ServerEvent>>();
    std::uint64_t slow_cursor = 0;
    std::uint64_t skipping_cursor = 0;
    messages.write({1});
    world.update_messages();
    messages.write({2});
    MessageReader<ServerEvent> skipping(&messages, &skipping_cursor);
    EXPECT_EQ(skipping.len(), 2u);
    // Moves this reader's cursor past messages 1 and 2, so only message 3 is unread at the end.
    skipping.clear();
    EXPECT_TRUE(skipping.is_empty());
    world.update_messages();
    world.update_messages();
    MessageReader<ServerEvent> slow(&messages, &slow_cursor);
    // Message 1 and 2 are gone: a reader that does not run for two updates misses them.
    EXPECT_TRUE(slow.is_empty());
    messages.write({3});
    std::vector<int> ids;
    for (const ServerEvent& e : slow.read()) {
        ids.push_back(e.id);
    }
    EXPECT_EQ(ids, (std::vector<int>{3}));
    EXPECT_EQ(skipping.len(), 1u);
}

TEST(Messages, ReaderOfAnUnregisteredTypeIsSkipped) {
    App app;
    app.init_resource<Inbox>().add_systems(Update, read_events<0>);
    app.update();
    EXPECT_TRUE(app.world().resource<Inbox>().per_reader[0].empty());
}

}  // namespace
}  // namespace vornhall::ecs
