/*
 * Places movable HUD parts by writing an offset into each node's transform, and supplies the
 * offset storage and geometry that the layout editor builds on. On each run a part's target is its
 * live drag offset if it has one, else its entry in the `hud` map. `part_geometry` and
 * `keep_on_screen` work in UI pixels, the unit in which offsets are stored.
 */
#include "client/toolkit/hud_placement.hpp"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/toolkit/hud_layout_editor.hpp"

namespace vornhall::toolkit {

using namespace vornhall::ecs;

namespace {

/// True when `length` means `pixels` logical pixels: a pixel length of that value, or a zero
/// length of any unit but automatic when `pixels` is 0.
bool is_pixels(const ui::Val& length, float pixels);

}  // namespace

void LayoutPlugin::build(App& app) const {
    app.init_resource<Dragged>()
        .add_systems(OnExit{base::InWorld{}}, reset_dragged)
        .init_resource<Picked>()
        .add_systems(OnExit{base::InWorld{}}, reset_picked)
        .add_systems(Update, chain(sync_edit_handles, nudge_picked_part, apply_hud_positions,
                                   highlight_picked_handle, show_guides)
                                 .in_set(base::PlaySet::Present));
}

std::string_view part_label(settings::HudPart part) {
    // Labels are looked up by the enumerator's value, so their order must follow `HudPart`. A
    // value past the end gives an empty name.
    static constexpr std::array<std::string_view, 13> labels = {
        "Player",      "Target",      "Target of Target",    "Focus",      "Party",
        "Zizor Enemies", "Action Bar", "Cast Bar",           "Combat Log", "Chat",
        "Damage Meter", "Damage Meter (town)", "Utility Bar",
    };
    const auto index = static_cast<std::size_t>(part);
    return index < labels.size() ? labels[index] : std::string_view{};
}

glm::vec2 stored_offset(const settings::HudLayout& hud, settings::HudPart part) {
    auto entry = hud.find(part);
    // One bad component discards both. A NaN would also never compare equal in `is_pixels`, so the
    // node would be rewritten on every run.
    if (entry == hud.end() || !std::isfinite(entry->second.first) ||
        !std::isfinite(entry->second.second)) {
        return glm::vec2(0.0f);
    }
    return {entry->second.first, entry->second.second};
}

void store_offset(settings::HudLayout& hud, settings::HudPart part, glm::vec2 offset) {
    hud.insert_or_assign(part, std::pair{offset.x, offset.y});
}

std::optional<PartGeometry> part_geometry(const PartPlacement& placement, settings::HudPart part) {
    for (auto [movable, node] : placement.parts) {
        if (movable.part != part) {
            continue;
        }
        if (placement.window == nullptr) {
            return std::nullopt;
        }
        const float k = node.inverse_scale_factor;
        // NOTE: the laid-out centre is taken before any `UiTransform`, so it is the part's
        // place without its offset whatever the node's current translation.
        return PartGeometry{node.position * k, node.size * k * 0.5f, placement.window->size * k};
    }
    return std::nullopt;
}

glm::vec2 keep_on_screen(const PartGeometry& geometry, glm::vec2 offset) {
    const glm::vec2 lo = geometry.half - geometry.base;
    // Raising `hi` to `lo` handles a part larger than the window. With base 500, half 500 and
    // window 800, `lo` is 0 and `hi` would be -200; both become 0, which pins the left edge.
    const glm::vec2 hi = glm::max(geometry.window - geometry.half - geometry.base, lo);
    return glm::min(glm::max(offset, lo), hi);
}

void apply_hud_positions(Res<settings::Settings> settings, Res<Dragged> dragged,
                         Query<const HudMovable&, ui::UiTransform&> parts) {
    for (auto [movable, transform] : parts) {
        glm::vec2 target = stored_offset(settings->hud, movable.part);
        if (dragged->record && dragged->record->part == movable.part) {
            target = dragged->record->shown;
        }
        // Read through `get()`, so that only a real move takes write access to the transform.
        const ui::Val2& now = transform.get().translation;
        if (is_pixels(now.x, target.x) && is_pixels(now.y, target.y)) {
            continue;
        }
        transform->translation = ui::Val2{ui::px(target.x), ui::px(target.y)};
    }
}

void reset_dragged(Commands cmds) { cmds.insert_resource(Dragged{}); }

void reset_picked(Commands cmds) { cmds.insert_resource(Picked{}); }

namespace {

bool is_pixels(const ui::Val& length, float pixels) {
    if (length.kind == ui::ValKind::Px) {
        return length.value == pixels;
    }
    // A zero length is the same in pixels and in percent, so an untouched zero translation needs
    // no write; other non-pixel lengths never match.
    return pixels == 0.0f && length.kind != ui::ValKind::Auto && length.value == 0.0f;
}

}  // namespace
}  // namespace vornhall::toolkit
