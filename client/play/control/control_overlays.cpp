// The controlling aura's icon and countdown over unit frame portraits and nameplates, and the
// model tints of auras whose looks ask for one.

#include <string>

#include "engine/transform/transform.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/base/play_set.hpp"
#include "client/online/net_state.hpp"
#include "client/play/control/control_internal.hpp"
#include "client/play/shared/clock.hpp"
#include "client/play/shared/shared.hpp"
#include "client/toolkit/icon_cache.hpp"
#include "client/toolkit/tooltip.hpp"
#include "client/toolkit/ui.hpp"
#include "client/wc3/model/records.hpp"
#include "content/pack/lookups.hpp"
#include "content/visuals/lookups.hpp"
#include "session/receive.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;
using Mode = transform::Visibility::Mode;

namespace detail {
namespace {

/// Where the overlays' icons come from.
struct ControlArt : ParamGroup {
    // Read by `tint_of`'s counterpart lookups only; the icon paths come from here and the loaded
    // images from `icons`.
    Res<content::visuals::Visuals> visuals;
    // Mutable because a lookup may fill the cache. The system does that through
    // `bypass_change_detection`, so watchers of `Icons` see no change.
    ResMut<Icons> icons;
    OptRes<IconSource> source;
    OptRes<SharpImages> sharp;
    // Mutable because `warn_unknown_auras` records each id it has logged, which keeps a lasting
    // unknown aura from being logged every frame.
    ResMut<UnknownAuras> unknown;
};

void apply_aura_tints(NonSend<online::NetState> net, Res<Content> content,
                      Res<content::visuals::Visuals> visuals, Res<UnitEntities> units,
                      ResMut<UnknownAuras> unknown, Query<Entity, const wc3::Tint*> tints,
                      Commands cmds);
void show_control_overlays(
    NonSend<online::NetState> net, Res<Content> content, ControlArt art,
    Query<Entity, const ControlOverlay&, ui::ImageNode&, transform::Visibility&> overlays,
    Query<ui::Text&, With<ControlTime>> times, Hierarchy hierarchy);

std::optional<glm::vec3> tint_of(const content::Pack& pack,
                                 const content::visuals::Visuals& visuals,
                                 const protocol::UnitState& unit);

}  // namespace

// No order is set between the two here. Both pass unit auras to `warn_unknown_auras` and share its
// record, so whichever meets an unknown id first logs it and the other stays quiet.
void add_overlay_systems(App& app) {
    app.add_systems(Update, system(apply_aura_tints).in_set(PlaySet::Present))
        .add_systems(Update, system(show_control_overlays).in_set(PlaySet::Present));
}

namespace {

// Brings the `wc3::Tint` of each unit entity in line with the newest snapshot: it works out the
// wanted tint, compares it with the component and inserts or removes only on a difference. Health
// is not looked at, so a dead unit stays tinted for as long as the snapshot lists the aura.
void apply_aura_tints(NonSend<online::NetState> net, Res<Content> content,
                      Res<content::visuals::Visuals> visuals, Res<UnitEntities> units,
                      ResMut<UnknownAuras> unknown, Query<Entity, const wc3::Tint*> tints,
                      Commands cmds) {
    const std::optional<session::GameSession>& live = net->session;
    const protocol::Snapshot* newest = live ? session::newest_snapshot(*live) : nullptr;
    // Leaving here touches nothing, so tints already on the models stay until a snapshot and a
    // pack are there again.
    if (newest == nullptr || units->units.empty() || !content->pack) {
        return;
    }
    const protocol::Snapshot& latest = *newest;
    for (const auto& [id, entity] : units->units) {
        // The query takes the tint as a pointer, so an untinted entity is found too, with null.
        // Only an entity the query does not hold is skipped.
        auto found = tints.get(entity);
        if (!found) {
            continue;
        }
        const auto [bearer, tint] = *found;
        std::optional<glm::vec3> wanted;
        // A unit the snapshot lacks leaves `wanted` empty, and so loses its tint below.
        if (const protocol::UnitState* unit = protocol::find_snapshot_unit(latest, id)) {
            warn_unknown_auras(*content->pack, unit->auras, unknown);
            wanted = tint_of(*content->pack, visuals.get(), *unit);
        }
        if (wanted) {
            // NOTE: glm's inequality holds for a NaN channel, so a NaN tint is replaced.
            if (tint == nullptr || tint->color != *wanted) {
                cmds.entity(bearer).insert(wc3::Tint{*wanted});
            }
        } else if (tint != nullptr) {
            cmds.entity(bearer).remove<wc3::Tint>();
        }
    }
}

// Drives each overlay from the unit it names: snapshot unit, then control effect, then icon, then
// countdown. A step that yields nothing leaves `icon` empty and the overlay hidden.
void show_control_overlays(
    NonSend<online::NetState> net, Res<Content> content, ControlArt art,
    Query<Entity, const ControlOverlay&, ui::ImageNode&, transform::Visibility&> overlays,
    Query<ui::Text&, With<ControlTime>> times, Hierarchy hierarchy) {
    const std::optional<session::GameSession>& live = net->session;
    const protocol::Snapshot* newest = live ? session::newest_snapshot(*live) : nullptr;
    const bool has_match = newest != nullptr && content->pack;
    // Read at most once per run, by the first overlay with an icon, so all countdowns of a frame
    // are measured from the same tick.
    std::optional<double> now;
    for (auto [entity, overlay, image, visibility] : overlays) {
        std::optional<ControlEffect> effect;
        if (has_match && overlay.unit) {
            const protocol::UnitState* unit = protocol::find_snapshot_unit(*newest, *overlay.unit);
            if (unit != nullptr && unit->health > 0) {
                warn_unknown_auras(*content->pack, unit->auras, art.unknown);
                // With `false`, helpful auras count too, unlike in the alert: a friendly immunity
                // shows here. The effect's `aura` points into `unit->auras`, so it must not
                // outlive the snapshot.
                effect = current_control_effect(*content->pack, unit->auras, false);
            }
        }
        // NOTE: the image cache is a memo nobody watches; filling it is no change to report.
        const std::optional<render::Handle<render::Image>> icon =
            effect ? aura_icon(art.icons.bypass_change_detection(), as_pointer(art.source),
                               art.visuals.get(), effect->aura->aura)
                   : std::nullopt;
        // The mode hangs on the icon, not on the effect. While the image is not ready, or the aura
        // has no icon, the countdown stays hidden as well.
        const Mode mode = icon ? Mode::Inherited : Mode::Hidden;
        // Compared through `get()` and written only on a difference, so an overlay that stays as
        // it is does not count as changed each frame. The image and the text below follow the same
        // rule.
        if (visibility.get().mode != mode) {
            visibility->mode = mode;
        }
        // A hidden overlay keeps its old image and text. Both are brought up to date in the same
        // pass that shows it again, so the old ones are not seen.
        if (!icon) {
            continue;
        }
        if (!shows_image(as_pointer(art.sharp), image.get().image, *icon)) {
            image->image = *icon;
        }
        if (!now) {
            // Dereferencing `live` holds here: an icon needs an effect, an effect needs
            // `has_match`, and that needs a snapshot taken from the session.
            const auto [is_synced, ticks] = session::server_tick_now(*live, clock_now(*net));
            now = is_synced ? ticks : 0.0;
        }
        // For example, an aura ending at tick 1120 seen at tick 1030 has 90 ticks left, which is 3
        // seconds and reads "3 sec".
        const std::string text = format_countdown(seconds_left(effect->aura->end, *now));
        // Only direct children are searched. An overlay spawned without a countdown has no
        // `ControlTime` child, and the loop then writes nothing.
        for (Entity child : hierarchy.children(entity)) {
            if (auto time = times.get(child)) {
                if (time->get().value != text) {
                    (*time)->value = text;
                }
            }
        }
    }
}

/// The tint of the first aura of `unit` whose look has one.
std::optional<glm::vec3> tint_of(const content::Pack& pack,
                                 const content::visuals::Visuals& visuals,
                                 const protocol::UnitState& unit) {
    for (const protocol::UnitAura& entry : unit.auras) {
        // An aura outside the pack gives no tint, even if the visuals hold a look for its id.
        if (content::find_aura(pack, entry.aura) == nullptr) {
            continue;
        }
        const content::visuals::AuraVisuals* look =
            content::visuals::aura_visuals(visuals, entry.aura);
        // A look without a tint does not end the search, so the order of the unit's aura list
        // decides between several tinted auras.
        if (look != nullptr && look->tint) {
            const content::visuals::Color& rgb = *look->tint;
            return glm::vec3(rgb[0], rgb[1], rgb[2]);
        }
    }
    return std::nullopt;
}

}  // namespace
}  // namespace detail

// Spawns the overlay hidden and empty; `show_control_overlays` finds it by its `ControlOverlay`
// and fills it. With no `unit` it stays hidden. It covers its whole parent, so it ignores picking
// to leave the pointer to what lies beneath.
void spawn_control_overlay(ChildSpawner parent, std::optional<std::uint16_t> unit,
                           bool with_countdown) {
    ui::Node cover = full_size_node();
    cover.justify_content = ui::JustifyContent::Center;
    cover.align_items = ui::AlignItems::Center;
    const Entity overlay = parent.cmds
                               .spawn(cover, ui::ImageNode{}, transform::Visibility{Mode::Hidden},
                                      ui::Pickable::ignore(), ControlOverlay{unit})
                               .set_parent(parent.entity)
                               .id();
    if (!with_countdown) {
        return;
    }
    // This must stay a direct child of the overlay, or `show_control_overlays` will not find it.
    // The text is empty until the overlay first has an icon.
    parent.cmds
        .spawn(ui::Node{}, ui::Text{""}, ui::TextFont{{}, 14.0f, ui::FontWeight::Normal},
               ui::TextColor{ui::srgba(1.0f, 1.0f, 1.0f, 1.0f)},
               ui::TextShadow{ui::srgba(0.0f, 0.0f, 0.0f, 0.9f), {1.0f, 1.0f}},
               ui::Pickable::ignore(), ControlTime{})
        .set_parent(overlay);
}

}  // namespace vornhall::play
