#pragma once
// Running a whole app's frames against the clock, for tests of the real client that wait on a
// server or on loading.

#include <chrono>
#include <functional>

#include "engine/app/app.hpp"

namespace vornhall::client::test {

/// Runs frames until `done` holds, at most `limit` of real time; whether it did.
inline bool update_until(ecs::App& app, const std::function<bool()>& done,
                         std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        app.update();
        if (done()) {
            return true;
        }
    }
    return false;
}

}  // namespace vornhall::client::test
