#pragma once
// Test support: keeping every message of a kind that an app writes, for checks to read later.

#include <vector>

#include "engine/ecs/message.hpp"
#include "engine/ecs/resource.hpp"

namespace vornhall::test {

/// Every `T` message written since the log was made, in order (resource).
template <class T>
struct MessageLog {
    std::vector<T> items;
};

/// Appends the frame's `T` messages to `MessageLog<T>`; schedule it late, e.g. in `ecs::Last`.
template <class T>
void log_messages(ecs::MessageReader<T> in, ecs::ResMut<MessageLog<T>> out) {
    for (const T& message : in.read()) {
        out->items.push_back(message);
    }
}

}  // namespace vornhall::test
