#pragma once
// The small deterministic generator (xorshift) of the ECS model tests, so that failures replay.

#include <cstdint>

namespace vornhall::ecs::test {

struct Rng {
    std::uint64_t state;
    std::uint64_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
};

}  // namespace vornhall::ecs::test
