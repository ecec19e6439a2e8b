#pragma once
// The catch bar: once the angler has hooked a biting fish, a dark bar low on the screen with a
// gold zone in its middle and a white marker sweeping across it along the bite's path, three
// fading copies trailing it, the frame shaking for the rarest fish. After an attempt it
// freezes for 0.45 s on the marker's place, the zone pale gold (in) or red (out), then hides.
// Its mode (running, flash, hidden) is derived from `MyLine` and the flash every frame.

#include <array>
#include <cstddef>

#include "engine/app/app.hpp"
#include "engine/ui/ui_plugin.hpp"

namespace vornhall::play::fishing {

/// Creates `content::fishing::bar::Flash` with no flash (reset on leaving the world), spawns
/// the bar's tree on entering the world and updates it every frame after `FishingSet::Line`.
struct BarPlugin {
    void build(ecs::App& app) const;
};

// --- Components ---

/// Marker of the bar's root node; its visibility shows or hides the whole bar.
struct FishBar {
    bool operator==(const FishBar&) const = default;
};

namespace bar {
/// Marker of the dark frame node.
struct Frame {
    bool operator==(const Frame&) const = default;
};
}  // namespace bar

/// Marker of the gold zone node.
struct Zone {
    bool operator==(const Zone&) const = default;
};

/// Marker of the moving marker node.
struct Marker {
    bool operator==(const Marker&) const = default;
};

/// One of the three copies trailing the marker; `index` 0 is the nearest.
struct Ghost {
    std::size_t index = 0;
    bool operator==(const Ghost&) const = default;
};

// --- Looks ---

/// A trailing copy: how far it lags behind the marker (seconds) and its opacity.
struct GhostTrail {
    float delay = 0.0f;
    float opacity = 0.0f;
};

/// The trail of the three copies, by `Ghost::index`.
inline constexpr std::array<GhostTrail, 3> ghost_trail{
    {{0.035f, 0.45f}, {0.07f, 0.25f}, {0.105f, 0.12f}}};

/// The frame's shake at a zone width: the sideways amplitude in pixels, 0 for a zone of 0.2 or
/// more, 4 for one of 0.07 or less (up and down it is 0.6 of this).
[[nodiscard]] float shake_amplitude(float zone) noexcept;

/// The zone's colour while the marker runs, and in a flash in and out of the zone.
inline constexpr ui::Color running_zone = ui::srgba(0.95f, 0.75f, 0.20f, 1.0f);
inline constexpr ui::Color hit_zone = ui::srgba(1.0f, 0.95f, 0.55f, 1.0f);
inline constexpr ui::Color missed_zone = ui::srgba(0.85f, 0.15f, 0.10f, 1.0f);

}  // namespace vornhall::play::fishing
