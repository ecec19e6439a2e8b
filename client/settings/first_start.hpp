#pragma once
// The defaults fitted to the machine's renderer wherever the player did not choose: at the first
// start, and at any start whose settings file does not name the antialiasing. The settings
// plugin runs `fit_defaults_to_driver` before its other Update systems, in every state.

#include "engine/render/driver.hpp"

#include "client/settings/settings.hpp"

namespace vornhall::settings {

/// Present while this run's antialiasing is the default rather than the player's choice (no
/// settings file, an unreadable one, or one without the `antialiasing` key) and the renderer
/// has not been seen yet (resource; the application inserts it). Once the renderer exists the
/// default is fitted to it (`fit_graphics_to_driver`) and it is removed; a fitted value is
/// saved, and an antialiasing the player picked is never changed.
struct DefaultAntialiasing {};

/// The default graphics fitted to the driver: a software rasteriser shades every sample of
/// the 4× multisampling on the CPU, more than half of the scene's cost, so there the default
/// antialiasing is FXAA. Anything else is kept as it is.
[[nodiscard]] Graphics fit_graphics_to_driver(Graphics graphics,
                                              const render::RenderDriver& driver);

}  // namespace vornhall::settings
