#pragma once
// Cast bars: the spell one unit is casting or channelling, shown as its icon, its name, the
// time spent and the total, a track with a fill that grows (or drains for a channel) and a
// spark at the fill's edge, lingering briefly in the colour of the cast's outcome. Every cast
// bar of the client (unit frames, nameplates, the HUD's own) carries the components below:
// its owner writes `CastOf`, the cast systems write `CastState` and draw the children.
//
// This module holds the components and `spawn_cast_bar`, the builder of the bar's nodes.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/app/app.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/play/shared/prelude.hpp"
#include "client/toolkit/skin.hpp"
#include "content/ids.hpp"

namespace vornhall::play {

// --- Components ---

/// Which unit's casts a bar shows (on the bar's root; written by its owner only when it
/// differs).
struct CastOf {
    /// None: the bar follows no unit.
    std::optional<std::uint16_t> unit;
    /// While the server reports no cast for the unit, show the local player's own cast request
    /// still in flight (only the HUD's own bar sets it).
    bool pending = false;
    bool operator==(const CastOf&) const = default;
};

/// A cast under way.
struct Casting {
    /// The filled part of the track, 0 to 1.
    float fill = 0.0f;
    /// Seconds since the cast began (not capped at `total`).
    float elapsed = 0.0f;
    /// Seconds the cast lasts.
    float total = 0.0f;
    content::SpellId spell = 0;
    /// The spell is channelled: the fill drains.
    bool channel = false;
    /// The cast cannot be interrupted now.
    bool uninterruptible = false;
    bool operator==(const Casting&) const = default;
};

/// How a cast ended.
struct CastOutcome {
    enum class Kind : std::uint8_t { Finished, Stopped, Interrupted, InterruptedBy };
    Kind kind = Kind::Finished;
    /// `InterruptedBy` only: the display name of whoever interrupted.
    std::string by;
    bool operator==(const CastOutcome&) const = default;
};

/// A finished cast that lingers.
struct CastEnd {
    CastOutcome outcome;
    /// The fill shown while lingering.
    float fill = 0.0f;
    /// Seconds of fade-out at the end of the linger.
    float fade = 0.0f;
    /// Seconds of linger left.
    float left = 0.0f;
    content::SpellId spell = 0;
    bool operator==(const CastEnd&) const = default;
};

/// What a bar shows (on the bar's root; both parts absent on a new bar).
struct CastState {
    std::optional<Casting> current;
    std::optional<CastEnd> ended;
    bool operator==(const CastState&) const = default;
};

/// Marker of a cast bar's spell icon.
struct CastIcon {
    bool operator==(const CastIcon&) const = default;
};
/// Marker of a cast bar's label text.
struct CastName {
    bool operator==(const CastName&) const = default;
};
/// Marker of a cast bar's time text.
struct CastTime {
    bool operator==(const CastTime&) const = default;
};
/// Marker of the track behind a cast bar's fill.
struct CastTrack {
    bool operator==(const CastTrack&) const = default;
};
/// Marker of a cast bar's fill.
struct CastFill {
    bool operator==(const CastFill&) const = default;
};
/// Marker of the spark at a cast bar's fill edge.
struct CastSpark {
    bool operator==(const CastSpark&) const = default;
};

// --- Builder ---

/// The sizes of a cast bar.
struct CastBarLayout {
    /// Width of the text row and the track, px.
    float width = 140.0f;
    /// Height of the track, px.
    float bar_height = 13.0f;
    /// Size of the name and time texts, px.
    float font_size = 12.0f;
    /// Spawn the spell icon (a square of `bar_height` + `font_size` + 4 px).
    bool icon = true;
    /// Spawn the time text.
    bool time = true;
    bool operator==(const CastBarLayout&) const = default;
};

namespace cast_layouts {
/// The bar of the normal unit frames.
inline constexpr CastBarLayout normal{140.0f, 13.0f, 12.0f, true, true};
/// The bar of the small unit frames: no icon, no time text.
inline constexpr CastBarLayout compact{112.0f, 8.0f, 11.0f, false, false};
}  // namespace cast_layouts

namespace cast_colors {
inline constexpr ui::Color track = ui::srgba(0.05f, 0.05f, 0.05f, 0.85f);
inline constexpr ui::Color fill = ui::srgba(0.95f, 0.75f, 0.2f, 1.0f);
inline constexpr ui::Color spark = ui::srgba(1.0f, 1.0f, 0.9f, 0.95f);
}  // namespace cast_colors

/// Queues one cast bar as the next child of `parent` and returns its root at once: hidden,
/// not pickable, following no unit, with an empty `CastState`. The owner inserts its own
/// marker on the root (`FrameCast` for unit frames) and points `CastOf` at a unit.
ecs::Entity spawn_cast_bar(ChildSpawner parent, const CastBarLayout& layout);

}  // namespace vornhall::play
