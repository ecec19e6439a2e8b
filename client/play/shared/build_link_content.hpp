// Build links read and written against the client's content pack: the link code in protocol
// only knows the `BuildLinkContent` it is handed, and this fills one from a pack.

#pragma once

#include <memory>

#include "content/pack/pack.hpp"
#include "protocol/build_link.hpp"

namespace vornhall::play {

/// What build links need of `pack`: its fingerprint, class count, hero builds and names. The
/// functions keep the pack alive for as long as they live.
[[nodiscard]] protocol::BuildLinkContent build_link_content(
    std::shared_ptr<const content::Pack> pack);

}  // namespace vornhall::play
