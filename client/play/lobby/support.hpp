#pragma once
// The town's support NPC: it says "woof!" 30 s after the player arrives in the town and then
// every 120 s while the player stays in the world (a support NPC with barks of its own barks
// instead); and the account page at the game server's address, opened in the browser.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "engine/app/app.hpp"

namespace vornhall::base {
struct Browser;
struct LaunchOptions;
}  // namespace vornhall::base

namespace vornhall::play {

/// Inits `SupportChatter`; `support_chatter` in the town and `reset_chatter` on entering the
/// between screen or the sign-in screen (a match is no leaving of the world here).
struct SupportPlugin {
    void build(ecs::App& app) const;
};

/// When the support NPC next says its line (resource), on the `RealTime` clock; none until
/// the first frame in the town after arriving in the world from outside it.
struct SupportChatter {
    std::optional<std::chrono::nanoseconds> speaks_at;
    bool operator==(const SupportChatter&) const = default;
};

/// The support NPC's line.
inline constexpr std::string_view support_line = "woof!";
/// The first line comes this long after arriving in the town.
inline constexpr std::chrono::seconds support_first_wait{30};
/// And the next ones this long apart.
inline constexpr std::chrono::seconds support_line_wait{120};

}  // namespace vornhall::play
