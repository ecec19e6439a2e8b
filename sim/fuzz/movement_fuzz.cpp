// Builds a small arena and a unit from arbitrary bytes (any float, NaN and infinities
// included) and runs movement ticks and queries on it: nothing may crash, trip the
// sanitizers or run without bound.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "sim/geometry.hpp"
#include "sim/movement.hpp"

namespace {

using namespace vornhall::sim;

// Hands out the input front to back. Once it is used up, further bytes read as 0, so numbers
// become 0 and shapes become circles of radius 0 at the origin, and a short input still completes
// the whole run.
struct Reader {
    const std::uint8_t* data;
    std::size_t size;

    std::uint8_t byte() {
        if (size == 0) {
            return 0;
        }
        --size;
        return *data++;
    }
    float number() {
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) {
            // The first byte ends up highest whatever the host's byte order, so an input gives the
            // same bits on every machine.
            bits = bits << 8 | byte();
        }
        // NOTE: half the values are small and tame so that shapes overlap the unit often.
        if ((bits & 1) == 0) {
            // Dropping the low byte leaves 24 bits, so the signed value cannot be negative and the
            // result lies between 0 and 39.99. The bytes 00 04 D2 00 give 1234 and thus 12.34.
            return static_cast<float>(static_cast<std::int32_t>(bits >> 8) % 4000) / 100.0f;
        }
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // Braced initialisers are evaluated left to right, so x is read before y. Function arguments
    // would not guarantee that order.
    Vec2 point() { return {number(), number()}; }
    Shape shape() {
        if (byte() % 2 == 0) {
            return CircleShape{point(), number()};
        }
        PolygonShape polygon;
        // Zero to five points with no care for winding or convexity, so empty, one-point and
        // crossed outlines reach the queries too.
        const int n = byte() % 6;
        for (int i = 0; i < n; ++i) {
            polygon.points.push_back(point());
        }
        return polygon;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader in{data, size};
    ZizorMap map;
    map.area = in.shape();
    for (int i = in.byte() % 3; i > 0; --i) {
        map.rooms.push_back(Room{in.shape(), std::nullopt});
    }
    for (int i = in.byte() % 4; i > 0; --i) {
        map.obstacles.push_back(Obstacle{in.shape(), in.byte() % 2 == 0, in.number(), in.number()});
    }
    for (int i = in.byte() % 2; i > 0; --i) {
        map.gates.push_back(Obstacle{in.shape(), true, 0.0f, std::nullopt});
    }
    for (int i = in.byte() % 4; i > 0; --i) {
        // Starts as a flat, solid floor without a flush; the three bytes below swap each property
        // independently, so every combination can occur.
        Floor floor{in.shape(), FlatHeight{in.number()}, SolidUnderside{}, std::nullopt};
        if (in.byte() % 2 == 0) {
            floor.height = RampHeight{in.point(), in.point(), in.number(), in.number()};
        }
        if (in.byte() % 2 == 0) {
            floor.underside = SlabUnderside{in.number()};
        }
        if (in.byte() % 2 == 0) {
            floor.flush = Flush{in.point(), true};
        }
        map.floors.push_back(floor);
    }
    const ZizorShapes shapes = build_zizor_shapes(map);
    MoveState state;
    state.position = in.point();
    state.height = in.number();
    state.radius = in.number();
    const float speed = in.number();
    const bool gates_open = in.byte() % 2 == 0;
    // The fixed tick count bounds the run however long the input is.
    for (std::uint64_t tick = 0; tick < 8; ++tick) {
        const auto control = static_cast<MoveControl>(in.byte() % 3);
        const StepInput input{in.point(), std::nullopt};
        // The walked vector is kept because vertical_step takes it after the flush has been
        // ridden.
        const Vec2 walked = step_movement(state, shapes, gates_open, control, speed, input);
        ride_flush(state, shapes, gates_open);
        vertical_step(state, shapes, tick, walked);
    }
    const Vec3 eye{state.position.x, state.position.y, state.height};
    const Vec3 other{in.number(), in.number(), in.number()};
    (void)line_of_sight_clear(shapes, eye, other, gates_open);
    (void)position_is_clear(shapes, state.position, state.radius, 0.01f, state.height, gates_open);
    (void)floor_top_containing(shapes, other, in.byte() % 2 == 0);
    (void)quantize_position(eye);
    (void)arc_height(in.number(), in.byte(), in.byte());
    return 0;
}
