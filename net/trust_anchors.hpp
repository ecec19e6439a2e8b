#pragma once
// The built-in trust anchors: the public roots of Debian's ca-certificates bundle, compiled
// into the program when it is built (PEM text).

#include <span>

#include "engine/core/embedded.hpp"

namespace vornhall::net {

/// The embedded certificate bundles (PEM).
[[nodiscard]] std::span<const EmbeddedFile> builtin_trust_files();

}  // namespace vornhall::net
