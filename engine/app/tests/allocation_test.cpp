// Counts heap allocations program-wide, to show that a steady frame allocates nothing.

#include <atomic>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/transform/transform.hpp"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// NOTE: the replacements below pair malloc with free on purpose, which GCC cannot see once
// the source shares a unit with code whose deletes it inlines.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
// NOTE: the non-throwing form is replaced too (the library's temporary buffers use it), so that
// every block freed here came from malloc, as a sanitizer checks.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace vornhall::ecs {
namespace {

enum class Mode : std::uint8_t { Idle, Busy };
struct Speed {
    float value = 1;
};
struct TickMessage {
    int id = 0;
};

void move_things(Query<transform::Transform&, const Speed&> q, Res<Time> time) {
    for (auto [t, speed] : q) {
        if (speed.value != 0) {
            t->translation.x += speed.value * time->delta_secs();
        }
    }
}
void send_ticks(MessageWriter<TickMessage> out, Local<int> n) { out.write({++*n}); }
void read_ticks(MessageReader<TickMessage> in, Local<int> sum) {
    for (const TickMessage& t : in.read()) {
        *sum += t.id;
    }
}
void watch_transform_changes(Query<Entity, Changed<transform::Transform>> q, Local<int> seen) {
    for (Entity e : q) {
        *seen += static_cast<int>(e.index);
    }
}

TEST(Allocations, SteadyFrameAllocatesNothing) {
    App app;
    app.add_plugins(MinimalPlugins{}, transform::TransformPlugin{})
        .insert_state(Mode::Idle)
        .add_message<TickMessage>()
        .add_systems(Update, chain(move_things, send_ticks, read_ticks, watch_transform_changes)
                                 .run_if(in_state(Mode::Idle)));
    use_manual_clock(app);
    // NOTE: a fixed step makes things move every frame, so propagation has work to do.
    app.world().resource<TimeStep>().fixed = std::chrono::milliseconds(16);
    for (int i = 0; i < 100; ++i) {
        Entity parent = app.world().spawn(transform::Transform{}, Speed{float(i % 3)});
        Entity child = app.world().spawn(transform::Transform{}, transform::Visibility{});
        ASSERT_TRUE(app.world().set_parent(child, parent));
    }
    for (int i = 0; i < 5; ++i) {
        app.update();
    }
    long before = allocations.load();
    for (int i = 0; i < 10; ++i) {
        app.update();
    }
    EXPECT_EQ(allocations.load() - before, 0);
    EXPECT_GT(app.world().get<transform::GlobalTransform>(Entity{2, 0})->translation().x, 0.0f);
}

}  // namespace
}  // namespace vornhall::ecs
