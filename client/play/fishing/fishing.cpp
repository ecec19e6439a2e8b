// The fishing plugin, the fishing spot by the water, the hero's facing while a line is out
// and the prompt that names the fishing key.

#include "client/play/fishing/fishing.hpp"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/core/log_once.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_state.hpp"
#include "client/play/fishing/bar.hpp"
#include "client/play/fishing/fishing_internal.hpp"
#include "client/play/fishing/lines.hpp"
#include "client/play/fishing/toast.hpp"
#include "client/play/fishing/trophy.hpp"
#include "client/play/fishing/water.hpp"
#include "client/play/shared/clock.hpp"
#include "client/play/shared/shared.hpp"
#include "client/settings/settings.hpp"
#include "client/toolkit/skin.hpp"
#include "content/fishing/builtin_fish.hpp"
#include "content/fishing/marker.hpp"
#include "content/zizor/geometry.hpp"
#include "session/snapshots.hpp"

namespace vornhall::play::fishing {

using namespace vornhall::ecs;
using Mode = transform::Visibility::Mode;

namespace {

void spawn_fish_prompt(Commands cmds);
void find_fishing_spot(NonSend<online::NetState> net, Res<MatchMap> map, Res<Content> content,
                       ResMut<ByTheWater> water, Local<log::Once<>> warned);
void face_the_water(Res<MyLine> line, ResMut<FacingTheWater> facing);
void update_fish_prompt(Res<Settings> settings, Res<ByTheWater> water, Res<MyLine> line,
                        Res<content::fishing::bar::Flash> flash, NonSend<online::NetState> net,
                        Query<ui::Text&, transform::Visibility&, With<FishPrompt>> prompts);

template <class T>
void reset_to_start(Commands cmds);

std::optional<content::fishing::FishContent> read_fish_stock();
bool is_same_direction(const std::optional<content::Vec2>& a,
                       const std::optional<content::Vec2>& b);

}  // namespace

void FishingPlugin::build(App& app) const {
    // The stock goes in before the plugins below are added. It has no reset line further down
    // because it comes from built-in text and does not depend on the visit.
    app.insert_resource(FishStock{read_fish_stock()});
    app.add_plugins(LinesPlugin{}, BarPlugin{}, toast::ToastPlugin{}, TrophyPlugin{},
                    WaterPlugin{});
    // Each resource here holds something about the current visit, so its creation is paired with a
    // reset on leaving the world. A new per-visit resource needs both calls; without the reset, a
    // line left out or a catches call marked as requested would carry over into the next visit.
    app.init_resource<Haul>()
        .add_systems(OnExit{InWorld{}}, reset_to_start<Haul>)
        .init_resource<Spooked>()
        .add_systems(OnExit{InWorld{}}, reset_to_start<Spooked>)
        .init_resource<ByTheWater>()
        .add_systems(OnExit{InWorld{}}, reset_to_start<ByTheWater>)
        .init_resource<FacingTheWater>()
        .add_systems(OnExit{InWorld{}}, reset_to_start<FacingTheWater>)
        .init_resource<MyLine>()
        .add_systems(OnExit{InWorld{}}, reset_to_start<MyLine>)
        .init_resource<detail::RefusedTunings>()
        .add_systems(OnExit{InWorld{}}, reset_to_start<detail::RefusedTunings>);
    // The key runs before the chain, so it acts on the spot found in the previous frame. Inside
    // the chain the order matters: server events come before the stale-line cancel, so a landing
    // reported in the same frame as the wait runs out still saves the line; the spot comes before
    // it, so the cancel judges the present water; facing and prompt come last, so a line just
    // taken back no longer turns the hero and the prompt can return at once.
    app.add_systems(OnEnter{InWorld{}}, spawn_fish_prompt)
        .add_systems(Update, system(detail::press_fish_key).in_set(PlaySet::Input))
        .add_systems(Update,
                     chain(detail::fetch_catches, detail::follow_fishing_events, find_fishing_spot,
                           detail::cancel_stale_line, face_the_water, update_fish_prompt)
                         .in_set(PlaySet::Present)
                         .in_set(FishingSet::Line));
}

namespace {

// The node starts hidden and empty, and `update_fish_prompt` fills and shows it. It spans the full
// width with centred text, which keeps the prompt in the middle whatever the length of the key's
// name, and it ignores picking.
void spawn_fish_prompt(Commands cmds) {
    const Entity layer = spawn_screen_layer(cmds);
    ui::Node node;
    node.position_type = ui::PositionType::Absolute;
    node.bottom = ui::percent(27);
    node.width = ui::percent(100);
    cmds.spawn(node, ui::Text{""}, ui::TextFont{{}, 18.0f, ui::FontWeight::Normal},
               ui::TextColor{ui::srgba(1.0f, 0.86f, 0.45f, 1.0f)},
               ui::TextShadow{ui::srgba(0.0f, 0.0f, 0.0f, 0.9f), glm::vec2{1.0f, 1.0f}},
               ui::TextLayout{ui::Justify::Center, ui::LineBreak::WordBoundary},
               transform::Visibility{Mode::Hidden}, ui::Pickable::ignore(), FishPrompt{})
        .set_parent(layer);
}

void find_fishing_spot(NonSend<online::NetState> net, Res<MatchMap> map, Res<Content> content,
                       ResMut<ByTheWater> water, Local<log::Once<>> warned) {
    // Starts from "no water" on each run, so a missing map, session or hero state clears the spot
    // instead of leaving the last one standing.
    ByTheWater found;
    // Guards the indexing of `maps` below. It is also false while no content pack is present, even
    // if the map index is set.
    const bool is_map =
        map->index != MatchMap::none && content->pack && map->index < content->pack->maps.size();
    // The once-flag is local to this system and is not among the resources reset on leaving the
    // world, so later visits do not repeat the warning.
    if (map->index != MatchMap::none && !is_map && warned->first()) {
        log::warn("fishing", "no arena map {}: no fishing water there", map->index);
    }
    const session::GameSession* live = online::live_session(*net);
    if (is_map && live != nullptr) {
        if (const auto local = session::local_unit_state(*live, clock_now(*net))) {
            const sim::Vec2 at = local->first.position;
            found.water = content::fishing_water_at(content->pack->maps[map->index], {at.x, at.y});
        }
    }
    // Writes only when the spot differs, so standing still by the same water does not mark the
    // resource as changed.
    water.set_if_neq(found);
}

void face_the_water(Res<MyLine> line, ResMut<FacingTheWater> facing) {
    std::optional<content::Vec2> wanted;
    // Only the `Out` state has a facing. An idle or reeled line leaves `wanted` empty, which
    // releases the hero.
    if (const line::Out* out = line->out()) {
        wanted = out->facing;
    }
    if (!is_same_direction(facing.get().direction, wanted)) {
        facing->direction = wanted;
    }
}

void update_fish_prompt(Res<Settings> settings, Res<ByTheWater> water, Res<MyLine> line,
                        Res<content::fishing::bar::Flash> flash, NonSend<online::NetState> net,
                        Query<ui::Text&, transform::Visibility&, With<FishPrompt>> prompts) {
    // While the catch bar's flash lasts, the prompt stays away even though the line may already be
    // idle. With `until` at 10.0 s it is hidden at 9.9 s and may show at exactly 10.0 s.
    const bool is_flashing = flash->until && clock_now(*net) < *flash->until;
    std::optional<std::string> text;
    if (water->water && line->is_idle() && !is_flashing) {
        // The binding is read anew on each run, so a rebound key shows up without respawning the
        // node.
        text = fmt::format(fmt::runtime(prompt_format), describe_binding(settings->keys.jump));
    }
    for (auto [node_text, visibility] : prompts) {
        // The text is touched only when it changes. When the prompt hides, the old text stays in
        // the node and only the visibility is switched.
        if (text && node_text.get().value != *text) {
            node_text->value = *text;
        }
        visibility.set_if_neq(transform::Visibility{text ? Mode::Inherited : Mode::Hidden});
    }
}

template <class T>
void reset_to_start(Commands cmds) {
    cmds.insert_resource(T{});
}

// A failed read is logged and becomes an empty stock instead of stopping the app, so users of
// `FishStock` must handle missing content.
std::optional<content::fishing::FishContent> read_fish_stock() {
    auto read = content::fishing::read_fish_file(content::fishing::builtin_fish_text());
    if (!read) {
        log::warn("fishing", "the fish didn't load: {}", content::fmt_content_error(read.error()));
        return std::nullopt;
    }
    return std::move(*read);
}

// Two empty directions are equal and an empty one differs from a set one. Components are compared
// exactly, without a tolerance, so even a tiny turn is passed on.
bool is_same_direction(const std::optional<content::Vec2>& a,
                       const std::optional<content::Vec2>& b) {
    if (a.has_value() != b.has_value()) {
        return false;
    }
    // NOTE: a NaN component never equals itself, so it always counts as a change.
    return !a || (a->x == b->x && a->y == b->y);
}

}  // namespace

}  // namespace vornhall::play::fishing
