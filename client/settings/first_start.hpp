#pragma once
// The first start's defaults fitted to the machine's renderer. The settings plugin runs
// `fit_first_start_to_driver` before its other Update systems, in every state.

#include "engine/render/driver.hpp"

#include "client/settings/settings.hpp"

namespace vornhall::play {

/// Present while this run, which found no settings file, has not yet seen the renderer
/// (resource; the application inserts it). Once the renderer exists the defaults are fitted
/// to it (`fit_graphics_to_driver`) and it is removed: later starts keep what is saved.
struct FirstStart {};

/// The default graphics fitted to the driver: a software rasteriser shades every sample of
/// the 4× multisampling on the CPU, about half of a frame's cost, so there the antialiasing
/// starts as FXAA. Anything else is kept as it is.
[[nodiscard]] Graphics fit_graphics_to_driver(Graphics graphics,
                                              const render::RenderDriver& driver);

}  // namespace vornhall::play
