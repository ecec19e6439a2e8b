#pragma once
// The aura rows of the unit frames: one row of helpful and one of harmful auras per frame,
// each aura an icon cell with a border coloured by its kind, a dark cooldown sweep, a
// countdown, a stack count and its tooltip. Rows grow cells as more auras arrive and hide
// those they do not need; a cell on the self and target harmful rows pops when its aura is
// new or refreshed, and an aura about to run out blinks. A secondary press on one of the
// player's own cancellable buffs asks the server to cancel it.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/play/frames/frame_parts.hpp"
#include "client/play/shared/frame_view.hpp"
#include "client/play/shared/icon_art.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/toolkit/icon_cache.hpp"
#include "client/toolkit/tooltip.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::online {
struct NetState;
struct PlayerIntent;
}  // namespace vornhall::online

namespace vornhall::play {

namespace aura_look {
inline constexpr ui::Color helpful = ui::srgba(0.2f, 0.7f, 0.25f, 1.0f);
inline constexpr ui::Color curse = ui::srgba(0.68f, 0.25f, 0.95f, 1.0f);
inline constexpr ui::Color dispellable = ui::srgba(0.2f, 0.55f, 1.0f, 1.0f);
inline constexpr ui::Color harmful = ui::srgba(0.85f, 0.12f, 0.1f, 1.0f);
/// The expiry tick of an aura that never runs out.
inline constexpr std::uint32_t never = 4294967295u;
/// Seconds of a cell's pop, from 1.3 times its size back to 1.
inline constexpr float pop_secs = 0.1f;
/// Seconds left under which an aura blinks.
inline constexpr float blink_below_secs = 3.0f;
}  // namespace aura_look

/// The auras a row shows, in order: the unit's visible auras of the row's kind (helpful or
/// harmful) in the server's order; harmful rows of the target and the focus put the auras
/// cast by `own` first, the self row puts crowd control (a "dr" category) first, each group
/// keeping the server's order. Ids the pack does not hold are skipped (logged once through
/// `unknown`, which may be null). No unit gives an empty list.
[[nodiscard]] std::vector<protocol::UnitAura> frame_aura_list(
    const content::Pack& pack, const protocol::UnitState* unit, FrameKind kind, bool harmful,
    std::optional<std::uint16_t> own, UnknownContent* unknown);

/// `frame_aura_list` written into `into` (its old contents dropped, its storage reused), so
/// the per-frame systems list auras without allocating once their buffers have grown.
void list_frame_auras(const content::Pack& pack, const protocol::UnitState* unit,
                      FrameKind kind, bool harmful, std::optional<std::uint16_t> own,
                      UnknownContent* unknown, std::vector<protocol::UnitAura>& into);

/// The cells a row keeps at most: 24, 12 for the focus and the pet, none for the target's
/// target.
[[nodiscard]] std::size_t aura_row_capacity(FrameKind kind) noexcept;

/// The side of a cell in pixels when the row lists `count` auras: full size while they fit
/// the row with their gaps, all shrunk alike when they do not.
[[nodiscard]] float aura_icon_size(FrameKind kind, std::size_t count) noexcept;

/// The lists of one system run, each (subject, harmful) pair computed once. Kept as a
/// system's local so its storage is reused from run to run; `begin_run` forgets the lists.
class AuraLists {
public:
    void begin_run() noexcept;
    [[nodiscard]] const std::vector<protocol::UnitAura>& get(const FrameView& view,
                                                             const content::Pack& pack,
                                                             FrameSubject subject, bool harmful,
                                                             UnknownContent* unknown);

private:
    struct Entry {
        FrameSubject subject;
        bool harmful = false;
        bool is_fresh = false;
        std::vector<protocol::UnitAura> auras;
    };
    std::vector<Entry> entries_;
};

/// Spawns the missing cells of every row and hides the self, target and focus rows while
/// they list nothing.
void grow_aura_lines(ecs::NonSend<online::NetState> net, ecs::Res<Target> target,
                     ecs::Res<Focus> focus, ecs::OptRes<Content> content,
                     ecs::ResMut<UnknownContent> unknown, ecs::Commands cmds,
                     ecs::Local<std::vector<protocol::UnitAura>> listed,
                     ecs::Query<ecs::Entity, AuraLine&, ui::Node&> lines);


/// Fills every cell from its aura: tooltip, display, size, border, icon, pop and blink.
void update_aura_icons(ecs::NonSend<online::NetState> net, ecs::Res<Target> target,
                       ecs::Res<Focus> focus, IconArt art, ecs::Res<ecs::Time> time,
                       ecs::Commands cmds, ecs::Local<AuraLists> lists,
                       ecs::Query<ecs::Entity, const AuraIcon&, AuraShown&, Tip&, ui::Node&,
                                  ui::BorderColor&, ui::ImageNode&, ui::UiTransform*>
                           cells);

/// The auras' sweeps, times and stacks.
struct AuraOverlayWidgets : ecs::ParamGroup {
    ecs::Query<const AuraSweep&, ui::BackgroundGradient&> sweeps;
    ecs::Query<const AuraTime&, ui::Text&> times;
    ecs::Query<const AuraStacks&, ui::Text&> stacks;
};

/// The cells' sweeps, countdowns and stack counts.
void update_aura_overlays(ecs::NonSend<online::NetState> net, ecs::Res<Target> target,
                          ecs::Res<Focus> focus, ecs::OptRes<Content> content,
                          ecs::ResMut<UnknownContent> unknown, ecs::Local<AuraLists> lists,
                          AuraOverlayWidgets widgets);

/// Observer body for the cell in `slot` of the self frame's helpful row: a secondary press
/// cancels that aura (`PlayerIntent::action`) when the pack marks it cancellable and it
/// expires; anything else changes nothing. The press never reaches the frame behind it.
void press_aura_icon(ecs::Trigger<ui::Pointer<ui::Press>> press, std::size_t slot,
                     ecs::NonSend<online::NetState> net, ecs::OptRes<Content> content,
                     ecs::OptResMut<online::PlayerIntent> intent);

}  // namespace vornhall::play
