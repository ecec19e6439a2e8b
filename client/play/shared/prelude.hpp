// The game layer's prelude: the three layers below it that nearly every feature uses, the
// toolkit's widgets and looks, the player's settings and the start-up services with `AppState`,
// `InWorld` and `PlaySet`, named inside `vornhall::play` without their qualifiers. A header or
// source of `client/play` that names them includes this (or a play header that does). Its
// directives hold inside `vornhall::play` only: other layers still qualify what they use.
#pragma once

// NOTE: the namespaces are opened here so that this header needs none of theirs.
namespace vornhall::toolkit {}
namespace vornhall::settings {}
namespace vornhall::base {}

namespace vornhall::play {

using namespace vornhall::toolkit;
using namespace vornhall::settings;
using namespace vornhall::base;

}  // namespace vornhall::play
