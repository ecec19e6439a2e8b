#pragma once
// Internals of the control displays shared by their source files and tests: what the alert
// shows, the icon lookups through the interface image cache, and the warning about aura
// entries the pack does not hold.

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>

#include "engine/app/app.hpp"
#include "engine/core/log_once.hpp"
#include "engine/render/image.hpp"
#include "engine/ui/color.hpp"

#include "client/play/control/control.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/toolkit/ui.hpp"
#include "content/visuals/visuals.hpp"
#include "protocol/snapshot.hpp"

namespace vornhall::play::detail {

/// Adds `spawn_control_alert` (entering the world) and `show_control_alert` (after
/// `ControlSystems::Lockouts`).
void add_alert_systems(ecs::App& app);

/// Adds `apply_aura_tints` and `show_control_overlays` (`PlaySet::Present`).
void add_overlay_systems(ecs::App& app);

/// What the alert band shows this frame.
struct AlertChoice {
    std::string title;
    std::string detail;
    ui::Color color;
    /// Seconds left, at least 0.
    float remaining = 0.0f;
    /// The whole length in seconds (at least `remaining`).
    float total = 0.0f;
    /// An aura icon for a control effect, a spell icon for a lockout whose spell is known.
    std::optional<content::AuraId> aura_icon;
    std::optional<content::SpellId> spell_icon;

    /// The fill's share of the bar, in percent (0 to 100; a total of 0 counts as 0.001 s).
    [[nodiscard]] float fill_percent() const noexcept;
};

/// What the alert shows for the local unit at server tick `now`: its control effect (harmful
/// auras only), else its longest school lockout of the latest snapshot's own part (a later
/// school wins a tie); none when the unit is missing or dead, or nothing applies.
[[nodiscard]] std::optional<AlertChoice> choose_alert(const content::Pack& pack,
                                                      const protocol::Snapshot& latest,
                                                      std::uint16_t local, double now,
                                                      const Lockouts& lockouts);

/// Seconds from tick `now` to tick `end`, at least 0.
[[nodiscard]] float seconds_left(double end, double now) noexcept;

/// The image of the aura's icon (`aura_icon_image`) once it is ready; none when the aura has
/// no look or no icon, or the image is not ready.
[[nodiscard]] std::optional<render::Handle<render::Image>> aura_icon(
    Icons& icons, const IconSource* source, const content::visuals::Visuals& visuals,
    content::AuraId aura);

/// The image of the spell's icon (`spell_icon_image`), as `aura_icon`.
[[nodiscard]] std::optional<render::Handle<render::Image>> spell_icon(
    Icons& icons, const IconSource* source, const content::visuals::Visuals& visuals,
    content::SpellId spell);

/// Aura ids the pack does not hold that were already warned about (resource).
struct UnknownAuras {
    log::Once<content::AuraId> warned;
};

/// Logs one warning for each aura of `entries` that the pack does not hold and that was not
/// warned about before.
void warn_unknown_auras(const content::Pack& pack, std::span<const protocol::UnitAura> entries,
                        ecs::ResMut<UnknownAuras>& unknown);

}  // namespace vornhall::play::detail
