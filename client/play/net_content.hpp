// What the game connection takes from the client's content pack: the session's content (hash,
// arenas, aura modifiers, class bodies) and the class names the kept hero is looked up in.

#pragma once

#include <memory>

#include "client/online/net_plugin.hpp"
#include "content/pack/pack.hpp"

namespace vornhall::play {

/// The game connection's content of `pack`: the session's content and each class's `id` in
/// class order.
[[nodiscard]] online::NetContent net_content(const content::Pack& pack);

}  // namespace vornhall::play
