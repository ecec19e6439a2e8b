#pragma once
// Nameplates: while the world exists, one small panel floats over every unit's head with its
// name and title, a framed body with the class portrait, health and resource bars and, under
// it, a cast bar. Each frame the plates are kept one per unit, measured to their models'
// heights, filled from the session's newest snapshot and roster, and placed over their units
// through the world camera: scaled, ordered by distance, stacked where they would meet and
// hidden by the plate settings.
// A press on a plate is left in `PressedPlate` for the targeting input.

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "engine/app/app.hpp"
#include "engine/ui/ui_plugin.hpp"

namespace vornhall::play {

/// Inserts `PressedPlate` and `PlateHeights` (kept when present; emptied on leaving
/// `InWorld`) and chains, in `PlaySet::Present` after `CameraPlaced`: `spawn_plates`,
/// `measure_plate_heights`, `update_plate_contents`, `update_plate_doomed`,
/// `update_plate_shields`, `link_plate_casts`, `place_plates`. No run conditions: outside the
/// world they find no units or no plates.
struct PlatesPlugin {
    void build(ecs::App& app) const;
};

/// The set of the plate chain (`PlaySet::Present`, after `CameraPlaced`). After it every
/// plate shows its unit's state and stands over its unit's head for this frame.
struct PlatesPlaced {
    bool operator==(const PlatesPlaced&) const = default;
};

// --- Components ---

/// The clear full-screen layer that holds the plates (made with the first plate). Plates hang
/// in it, so that each sizes to its content while its translation counts from the screen's
/// top-left corner.
struct PlateLayer {
    bool operator==(const PlateLayer&) const = default;
};
/// The root of a unit's plate; placed, scaled and ordered each frame.
struct Plate {
    std::uint16_t unit = 0;
    bool operator==(const Plate&) const = default;
};
/// A plate's name text.
struct PlateName {
    std::uint16_t unit = 0;
    bool operator==(const PlateName&) const = default;
};
/// The title span after a plate's name.
struct PlateTitle {
    std::uint16_t unit = 0;
    bool operator==(const PlateTitle&) const = default;
};
/// A plate's framed body; the only part that takes presses.
struct PlateBody {
    std::uint16_t unit = 0;
    bool operator==(const PlateBody&) const = default;
};
/// A plate's portrait image.
struct PlatePortrait {
    std::uint16_t unit = 0;
    bool operator==(const PlatePortrait&) const = default;
};
/// A plate's health fill.
struct PlateHealth {
    std::uint16_t unit = 0;
    bool operator==(const PlateHealth&) const = default;
};
/// A plate's resource fill.
struct PlateResource {
    std::uint16_t unit = 0;
    bool operator==(const PlateResource&) const = default;
};
/// The row under a plate that holds its cast bar.
struct PlateCast {
    bool operator==(const PlateCast&) const = default;
};
/// The root of a plate's cast bar (beside its `CastOf` and `CastState`).
struct PlateCastFill {
    std::uint16_t unit = 0;
    bool operator==(const PlateCastFill&) const = default;
};

// --- Resources ---

/// The press on a plate waiting for the targeting input, which takes it (sets it back to
/// empty) each frame. Empty by default; a later press in a frame overwrites an earlier one.
struct PressedPlate {
    std::uint16_t unit = 0;
    /// Primary or secondary; none: no press waits.
    std::optional<ui::PointerButton> button;
    bool operator==(const PressedPlate&) const = default;
};

/// The smoothed height of each unit's plate over its entity's position, world units
/// (resource). A unit without an entry gets `plate_look::default_height`.
struct PlateHeights {
    std::unordered_map<std::uint16_t, float> heights;
    bool operator==(const PlateHeights&) const = default;
};

namespace plate_look {
/// The height over a unit's origin when its model gives none, world units.
inline constexpr float default_height = 2.6f;
/// The scale of a hostile plate that is not the target's.
inline constexpr float small_scale = 0.8f;
}  // namespace plate_look

}  // namespace vornhall::play
