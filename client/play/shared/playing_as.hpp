#pragma once
// The hero class the player last joined a queue with (`PlayingAs`): the lobby keeps it, the
// action bar saves its slot order under it.

#include <optional>
#include <string>

namespace vornhall::play {

/// The class name of the hero the player last joined with (resource; default none).
struct PlayingAs {
    std::optional<std::string> class_name;
    bool operator==(const PlayingAs&) const = default;
};

}  // namespace vornhall::play
