/*
 * Assembles the game client on a bare application. The built-in content becomes a pack and the
 * visuals text is resolved against it; both are then published as resources. After that come the
 * per-world resources with their clean-up on leaving `InWorld`, the order and run conditions of
 * the three frame phases, and last the feature plugins, whose builds can therefore find all of
 * this in place. The visuals must be resolved before the local pack is moved into shared
 * ownership. A pack that fails ends the start, while visuals that fail only give empty looks.
 */
#include "client/play/play_plugin.hpp"

#include <fmt/format.h>

#include "engine/core/fatal.hpp"
#include "engine/core/log.hpp"
#include "engine/render/render_world.hpp"

#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/play/callouts/callouts.hpp"
#include "client/play/castbar/cast_tracking.hpp"
#include "client/play/chat/chat.hpp"
#include "client/play/chat/chat_menu.hpp"
#include "client/play/combat_text/combat_text.hpp"
#include "client/play/control/control.hpp"
#include "client/play/death/death.hpp"
#include "client/play/death/ghost.hpp"
#include "client/play/death/recap.hpp"
#include "client/play/effects/effects.hpp"
#include "client/play/fishing/fishing.hpp"
#include "client/play/floors/floors.hpp"
#include "client/play/frames/frames_plugin.hpp"
#include "client/play/ground/dome.hpp"
#include "client/play/ground/ground.hpp"
#include "client/play/hotbar/hotbar.hpp"
#include "client/play/hover/hover.hpp"
#include "client/play/hud/hud.hpp"
#include "client/play/input/input_plugin.hpp"
#include "client/play/inspect/inspect.hpp"
#include "client/play/lobby/import.hpp"
#include "client/play/lobby/lobby_plugin.hpp"
#include "client/play/lobby/roster/roster.hpp"
#include "client/play/lobby/sheet/sheet.hpp"
#include "client/play/lobby/spellbook/spellbook.hpp"
#include "client/play/lobby/sync/sync_plugin.hpp"
#include "client/play/lobby/talents/talents.hpp"
#include "client/play/lobby/utilities/utilities.hpp"
#include "client/play/menu/menu.hpp"
#include "client/play/meter/meter.hpp"
#include "client/play/moderation/moderation.hpp"
#include "client/play/net_content.hpp"
#include "client/play/occlusion/occlusion.hpp"
#include "client/play/offscreen/offscreen.hpp"
#include "client/play/orbit/orbit.hpp"
#include "client/play/overlays/beam.hpp"
#include "client/play/overlays/cone.hpp"
#include "client/play/overlays/nova.hpp"
#include "client/play/overlays/telegraph.hpp"
#include "client/play/overlays/trails.hpp"
#include "client/play/plates/plates.hpp"
#include "client/play/rain/rain.hpp"
#include "client/play/ready/ready.hpp"
#include "client/play/replay/replay.hpp"
#include "client/play/scene/grade.hpp"
#include "client/play/scene/scene.hpp"
#include "client/play/scenery/collision.hpp"
#include "client/play/scenery/scenery_plugin.hpp"
#include "client/play/scoreboard/leave_shuffle.hpp"
#include "client/play/scoreboard/scoreboard.hpp"
#include "client/play/shared/class_color.hpp"
#include "client/play/shared/kit.hpp"
#include "client/play/shared/own_pets.hpp"
#include "client/play/shared/scoreboard_links.hpp"
#include "client/play/shared/session_tips.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/spell_light.hpp"
#include "client/play/shared/tip_sources.hpp"
#include "client/play/sign_in/sign_in_plugin.hpp"
#include "client/play/sound/interface_sounds.hpp"
#include "client/play/sound/prop_sounds.hpp"
#include "client/play/sound/sound.hpp"
#include "client/play/stands/crowd.hpp"
#include "client/play/stands/stands.hpp"
#include "client/play/unit_looks/bones.hpp"
#include "client/play/unit_looks/feedback.hpp"
#include "client/play/unit_looks/outline.hpp"
#include "client/play/unit_looks/spirit.hpp"
#include "client/play/unit_looks/stealth.hpp"
#include "client/play/unit_looks/weapon_trails.hpp"
#include "client/play/unit_motion/bite.hpp"
#include "client/play/unit_motion/emote.hpp"
#include "client/play/unit_motion/flinch.hpp"
#include "client/play/unit_motion/posture.hpp"
#include "client/play/warm_up/warm_up.hpp"
#include "client/play/watched_bar/watched_bar.hpp"
#include "client/settings/settings_plugin.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/attention.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/hud_placement.hpp"
#include "client/toolkit/interface_font.hpp"
#include "client/toolkit/scrollbar.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/toast.hpp"
#include "client/toolkit/tooltip.hpp"
#include "client/toolkit/ui.hpp"
#include "client/toolkit/window.hpp"
#include "client/wc3/effects/decals.hpp"
#include "content/builtin/builtin_texts.hpp"
#include "content/pack/build.hpp"

namespace vornhall::play {

// The channels are given as sRGB and converted here, so red 0.05 comes out as about 0.004. Use the
// result as it is: converting it a second time would darken the background further.
glm::vec4 clear_color() { return render::srgb_color(0.05f, 0.06f, 0.08f, 1.0f); }

// One error from the parser costs the whole set of looks: nothing of a half-read text is kept.
// `pack` is only read, and must still hold its content at the call.
content::visuals::Visuals load_visuals(std::string_view text, const content::Pack& pack) {
    std::expected<content::visuals::Visuals, content::ContentError> visuals =
        content::visuals::parse_visuals(text, pack);
    if (!visuals) {
        log::error("play", "the spell visuals are invalid; spells will look plain: {}",
                  content::fmt_content_error(visuals.error()));
        // Empty visuals have the same type as a good result, so the caller inserts the resource
        // either way and needs no branch of its own.
        return {};
    }
    return std::move(*visuals);
}

void PlayPlugin::build(ecs::App& app) const {
    using namespace ecs;
    // The built-in content is part of the program: if it does not assemble, nothing can run.
    std::expected<content::Pack, content::ContentError> pack = content::assemble_builtin_content();
    // The lines below dereference `pack` without another test, so this branch must not fall
    // through to them.
    if (!pack) {
        fail_startup("play", fmt::format("the built-in content is invalid: {}",
                                         content::fmt_content_error(pack.error())));
    }
    // Looks are cosmetic: a broken visuals text only makes spells look plain.
    content::visuals::Visuals visuals =
        load_visuals(content::builtin_visuals_text(), *pack);
    // The `OnExit` schedules and the `in_state` and `state_exists` conditions below all refer to
    // these states.
    add_app_states(app);

    // Every window frame is cleared to the game's dark blue-grey before anything is drawn.
    if (auto* render_world = app.world().get_resource<render::RenderWorld>()) {
        // An application without a render world skips this and still builds. One that has it must
        // insert it before this plugin, since the test is made once, at build time.
        render_world->settings.clear_color = clear_color();
    }

    // The pack becomes shared and const: holders keep it alive but cannot change it. From here on
    // `*pack` is a moved-from value, so later steps must read `shared_pack`.
    auto shared_pack = std::make_shared<const content::Pack>(std::move(*pack));
    // The default loadout and the network content are computed once from the very pack that
    // `Content` holds, so the three agree. Replacing `Content` later would not recompute the other
    // two.
    app.insert_resource(Kit{default_loadout(*shared_pack)})
        .insert_resource(Content{shared_pack}).insert_resource(net_content(*shared_pack));
    app.insert_resource(std::move(visuals));
    // Names, class bars and rows everywhere are drawn in their class's colour.
    app.insert_resource(
        scoreboard::ClassColors{[](std::string_view key) { return class_color(key); }});
    // What was picked in one world would otherwise still be set when the next one starts.
    app.init_resource<Target>()
        .add_systems(OnExit{InWorld{}}, clear_target)
        .init_resource<Focus>()
        .add_systems(OnExit{InWorld{}}, clear_focus);
    add_interface_decoration(app);
    // NOTE: in every state, the sign-in screen included.
    app.add_systems(Update, install_interface_font)
        .init_resource<UnitEntities>()
        .add_systems(OnExit{InWorld{}}, clear_unit_entities)
        .init_resource<MatchMap>()
        .add_systems(OnExit{InWorld{}}, clear_match_map)
        .add_systems(Update, system(take_match_map).in_set(PlaySet::Session));

    // NOTE: the Lobby test comes first; in the lobby it decides alone.
    app.configure_sets(Update, chain_sets(PlaySet::Input, PlaySet::Session, PlaySet::Present))
        .configure_sets(Update, sets(PlaySet::Input).run_if(state_exists<InWorld>()))
        .configure_sets(
            Update,
            sets(PlaySet::Session).run_if(in_state(AppState::Lobby) || state_exists<InWorld>()))
        .configure_sets(Update, sets(PlaySet::Present).run_if(state_exists<InWorld>()));

    // Every feature, each once, in this order (play_plugin_test holds it). A plugin's build
    // sees what the plugins before it made; where a feature needs another's systems to run
    // first, it orders against that feature's public set, not against this list.
    app.add_plugins(KitPlugin{});
    // Systems that these plugins put into a `PlaySet` phase inherit its condition: Input and
    // Present stand still outside a world, while Session also runs in the lobby. A system needed
    // in other states must stay out of the three sets, as the interface font's does.
    app.add_plugins(online::NetPlugin{}, InputPlugin{}, hud::HudPlugin{}, ScenePlugin{},
                    scenery::SceneryPlugin{}, fx::EffectsPlugin{}, SpellLightPlugin{},
                    FramesPlugin{}, HotbarPlugin{}, ground::GroundPlugin{}, PlatesPlugin{},
                    OffscreenPlugin{}, telegraph::TelegraphPlugin{}, trails::TrailsPlugin{},
                    WeaponTrailsPlugin{}, nova::NovaPlugin{}, cone::ConePlugin{}, BonesPlugin{},
                    beam::BeamPlugin{}, scoreboard::ScoreboardPlugin{}, LeaveShufflePlugin{},
                    CollisionPlugin{}, occlusion::OcclusionPlugin{}, OutlinePlugin{},
                    PosturePlugin{}, SpiritPlugin{}, rain::RainPlugin{}, ControlPlugin{},
                    combat_text::CombatTextPlugin{}, FeedbackPlugin{});
    // NOTE: the tooltips' sources and the session's part of them come right after the
    // tooltips, which they feed; the kit's `TipParts`, whose slots they fill, is in place
    // from the first plugin on.
    app.add_plugins(SettingsPlugin{}, menu::MenuPlugin{}, OrbitPlugin{}, DeathPlugin{},
                    GradePlugin{}, GhostPlugin{}, SoundPlugin{}, StealthPlugin{}, TooltipPlugin{},
                    TipSourcesPlugin{}, SessionTipsPlugin{}, ChatPlugin{}, meter::MeterPlugin{},
                    LayoutPlugin{}, LobbyPlugin{}, sign_in::SignInPlugin{}, warm_up::WarmUpPlugin{},
                    ReadyPlugin{});
    // A plugin inserted in the middle changes what the builds after it find already made; one
    // appended at the end leaves the earlier builds as they were.
    app.add_plugins(InspectPlugin{}, StandsPlugin{}, replay::ReplayPlugin{}, CrowdPlugin{},
                    FloorsPlugin{}, WatchedBarPlugin{}, chat_menu::ChatMenuPlugin{},
                    ModerationPlugin{}, CalloutsPlugin{}, EmotePlugin{}, OwnPetsPlugin{},
                    fishing::FishingPlugin{}, HoverPlugin{});
    // Coming last, these cannot be relied on by the builds above. Their resources may be used from
    // systems, which first run when every build is done.
    app.add_plugins(AppearPlugin{}, ToastPlugin{}, ButtonPlugin{}, SkinPlugin{}, WindowPlugin{},
                    ScrollbarPlugin{}, CastBarPlugin{}, FlinchPlugin{}, bite::BitePlugin{},
                    DomePlugin{}, RecapPlugin{}, AttentionPlugin{}, InterfaceSoundsPlugin{},
                    PropSoundsPlugin{});

    // The observers cover decals, one-shots and sounds whichever feature makes them. The
    // backdrop's fade is one more exit system beside the clearing ones above; no order between
    // them is set here, so none may rely on another having run.
    app.add_observer(scope_to_state<wc3::Decal>)
        .add_observer(scope_to_state<wc3::OneShot>)
        .add_observer(scope_sound_to_state)
        .add_systems(OnExit{InWorld{}}, fade_world_backdrop);
}

}  // namespace vornhall::play
