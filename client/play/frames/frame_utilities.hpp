#pragma once
// The two utility cells beside each teammate's and enemy's frame: the utility spells the
// snapshot lists for the frame's unit, each as the spell's icon with a dark sweep and a
// countdown while it recharges. A cell shows while the player has a unit of his own and the
// frame's unit lists a utility in its slot.

#include <cstddef>
#include <optional>

#include "engine/app/app.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/play/frames/frame_parts.hpp"
#include "client/play/shared/frame_view.hpp"
#include "client/play/shared/icon_art.hpp"
#include "client/play/shared/shared.hpp"
#include "client/toolkit/icon_cache.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::online {
struct NetState;
}  // namespace vornhall::online

namespace vornhall::play {

/// A utility's time left and the share of its cooldown that is.
struct UtilityTiming {
    /// Seconds, 0 when ready.
    float remaining = 0.0f;
    /// remaining ÷ the spell's cooldown (0.001 s at least); not clamped.
    float fraction = 0.0f;
    bool operator==(const UtilityTiming&) const = default;
};

/// The utility in `slot` of the subject's unit at server time `now` (fractional ticks): none
/// when the subject has no unit in the newest snapshot, the unit lists fewer utilities, or
/// the pack does not hold the utility's spell (logged once through `unknown`, may be null).
[[nodiscard]] std::optional<UtilityTiming> frame_utility_state(const FrameView& view,
                                                              const content::Pack& pack,
                                                              FrameSubject subject,
                                                              std::size_t slot, double now,
                                                              UnknownContent* unknown);


/// The utility cells, their sweeps and times.
struct UtilityWidgets : ecs::ParamGroup {
    ecs::Query<const FrameUtility&, transform::Visibility&, ui::ImageNode&> cells;
    ecs::Query<const FrameUtilitySweep&, ui::BackgroundGradient&> sweeps;
    ecs::Query<const FrameUtilityTime&, ui::Text&> times;
};

/// The cells' visibility and icons, their sweeps and countdowns. Changes nothing while the
/// session's clock is not running.
void update_frame_utilities(ecs::NonSend<online::NetState> net, ecs::Res<Target> target,
                            ecs::Res<Focus> focus, IconArt art, UtilityWidgets widgets);

}  // namespace vornhall::play
