#pragma once
// Movable HUD parts: a screen marks a part's root node with `HudMovable`, and every frame
// the part is shifted by its stored offset (the `hud` map of `Settings`) through the
// translation of its `ui::UiTransform`, which the UI layer applies after layout, so neither
// the part's own layout nor the rest of the screen moves. While the layout editor drags a
// part, the part follows the drag's live offset instead. Also the geometry in which offsets
// are measured and kept on screen, shared by the editor and by parts that drag themselves.
//
// Index: Plugin · Components and resources · Geometry · Systems

#include <array>
#include <optional>
#include <string_view>

#include <glm/vec2.hpp>

#include "engine/app/app.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/settings/settings.hpp"

namespace vornhall::toolkit {

// --- Plugin ---

/// Adds `Dragged`, `Picked`, their reset on leaving the world, and the layout chain in the
/// Present phase: `sync_edit_handles`, `nudge_picked_part`, `apply_hud_positions`,
/// `highlight_picked_handle`, `show_guides`.
struct LayoutPlugin {
    void build(ecs::App& app) const;
};

// --- Components and resources ---

/// Marks the root node of a movable HUD part and names its key. A screen may change the key
/// at run time; the next frame places the node by the new key. Each key should be carried by
/// one node at a time (two nodes with one key both move by its offset).
struct HudMovable {
    using Requires = std::tuple<ui::UiTransform>;
    settings::HudPart part = settings::HudPart::Player;
    bool operator==(const HudMovable&) const = default;
};

/// A drag in progress: the part and its live offsets (UI pixels).
struct DragRecord {
    /// The unsnapped offset, accumulated from pointer movement and kept on screen.
    glm::vec2 raw{0.0f};
    /// The snapped offset: what is shown during the drag and stored on drop.
    glm::vec2 shown{0.0f};
    settings::HudPart part = settings::HudPart::Player;
    /// The part's centre at `shown` lies within half a pixel of the screen's middle column.
    bool on_middle_x = false;
    /// The same for the screen's middle row.
    bool on_middle_y = false;
    bool operator==(const DragRecord&) const = default;
};

/// The part being dragged, if any (resource; none by default).
struct Dragged {
    std::optional<DragRecord> record;
    bool operator==(const Dragged&) const = default;
};

/// The part last pressed or moved in the editor, the target of arrow-key nudging (resource;
/// none by default).
struct Picked {
    std::optional<settings::HudPart> part;
    bool operator==(const Picked&) const = default;
};

/// The name a part's edit handle shows, for example "Target of Target".
[[nodiscard]] std::string_view part_label(settings::HudPart part);

/// The part's stored offset: the entry of `hud` when present and finite, else (0, 0).
[[nodiscard]] glm::vec2 stored_offset(const settings::HudLayout& hud, settings::HudPart part);

/// Stores an offset for a part, replacing any entry. Entries are never removed here: a part
/// put back keeps an entry (0, 0), which places it exactly as no entry does.
void store_offset(settings::HudLayout& hud, settings::HudPart part, glm::vec2 offset);

// --- Geometry ---

/// Where a part sits, in UI pixels (one UI pixel is a logical window pixel divided by the UI
/// scale).
struct PartGeometry {
    /// The part's centre as its screen lays it out, without its offset.
    glm::vec2 base{0.0f};
    /// Half the part's laid-out size.
    glm::vec2 half{0.0f};
    /// The window's size.
    glm::vec2 window{0.0f};
    bool operator==(const PartGeometry&) const = default;
};

/// The movable parts with their laid-out data, as geometry reads them.
using MovableParts = ecs::Query<const HudMovable&, const ui::ComputedNode&>;

/// What geometry is computed from: the UI scale, the window's surface and the movable parts.
/// A system builds it from its own parameters (`Res<ui::UiScale>`, `OptRes<ui::UiSurface>`,
/// a `MovableParts` query).
struct PartPlacement {
    /// The UI layer's scale.
    float scale = 1.0f;
    /// The window's drawable surface; null when there is no window.
    const ui::UiSurface* window = nullptr;
    MovableParts parts;
};

/// What the drag step needs: the editor's state, the settings and the placement. Parts that
/// drag themselves (the damage meter) build the same bundle.
struct LayoutAccess {
    ecs::ResMut<Dragged> dragged;
    ecs::ResMut<Picked> picked;
    ecs::ResMut<settings::Settings> settings;
    PartPlacement placement;
};

/// The geometry of the first part carrying `part`; none when no node carries it or there is
/// no window.
[[nodiscard]] std::optional<PartGeometry> part_geometry(const PartPlacement& placement,
                                                        settings::HudPart part);

/// The offset nearest to `offset` that keeps the part's rectangle inside the window; a part
/// larger than the window on an axis is pinned to the window's left or top edge.
[[nodiscard]] glm::vec2 keep_on_screen(const PartGeometry& geometry, glm::vec2 offset);

// --- Systems ---

/// Shifts every movable part to its target offset: the drag's `shown` for the dragged part,
/// else the stored offset. A node already at its target is left untouched.
void apply_hud_positions(ecs::Res<settings::Settings> settings, ecs::Res<Dragged> dragged,
                         ecs::Query<const HudMovable&, ui::UiTransform&> parts);

/// Empties `Dragged` (on leaving the world).
void reset_dragged(ecs::Commands cmds);
/// Empties `Picked` (on leaving the world).
void reset_picked(ecs::Commands cmds);

}  // namespace vornhall::toolkit
