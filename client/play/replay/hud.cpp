#include <vector>

#include "client/base/play_set.hpp"
#include "client/play/replay/hud.hpp"
#include "client/wc3/wc3_plugin.hpp"

namespace vornhall::play::replay {

using namespace ecs;

namespace {

/// The parts a saved video keeps: unit frames, party and arena frames, the action bars.
bool is_hud_proper(HudPart part) {
    switch (part) {
        case HudPart::Player:
        case HudPart::Target:
        case HudPart::TargetOfTarget:
        case HudPart::Focus:
        case HudPart::Party:
        case HudPart::Zizor:
        case HudPart::Hotbar:
        case HudPart::UtilityBar:
            return true;
        case HudPart::CastBar:
        case HudPart::CombatLog:
        case HudPart::Chat:
        case HudPart::DamageMeter:
        case HudPart::TownMeter:
            return false;
    }
    return false;
}

}  // namespace

bool collect_unkept(const TreeQuery& tree, Entity node, std::unordered_set<Entity>& hide) {
    auto found = tree.get(node);
    if (!found) {
        return false;
    }
    auto [children, movable, without_hud, in_video, replay_ui, menu_root] = *found;
    if (without_hud || in_video || replay_ui || menu_root ||
        (movable != nullptr && is_hud_proper(movable->part))) {
        return true;
    }
    std::vector<Entity> unkept;
    bool any_kept = false;
    if (children != nullptr) {
        for (const Entity child : children->list) {
            if (collect_unkept(tree, child, hide)) {
                any_kept = true;
            } else {
                unkept.push_back(child);
            }
        }
    }
    if (any_kept) {
        hide.insert(unkept.begin(), unkept.end());
        return true;
    }
    hide.insert(node);
    return false;
}

void hide_hud_for_replay(
    OptRes<Watching> watching, OptRes<SavingVideo> saving,
    Query<Entity, transform::Visibility*, const HiddenByReplay*, const HudMovable*, Has<Parent>,
          With<ui::ComputedNode>, Without<ReplayUi>, Without<toolkit::menu::MenuRoot>,
          Without<ShownWithoutHud>>
        nodes,
    TreeQuery tree, Query<Entity, With<ui::ComputedNode>, Without<Parent>> roots, Commands cmds) {
    const bool show = watching ? watching->interface_shown : true;
    std::unordered_set<Entity> video_hide;
    if (show && saving) {
        for (const Entity root : roots) {
            // A root's own answer only tells its parent whether to hide it, and roots have none.
            (void)collect_unkept(tree, root, video_hide);
        }
    }
    using Mode = transform::Visibility::Mode;
    for (auto [entity, visibility, hidden, movable, has_parent] : nodes) {
        const bool is_chat = movable != nullptr && movable->part == HudPart::Chat;
        const bool hide = (!has_parent && !show) || (watching && is_chat) ||
                          video_hide.contains(entity);
        const Mode now = visibility ? visibility.get().mode : Mode::Inherited;
        if (hide) {
            if (hidden != nullptr && now == Mode::Hidden) {
                continue;
            }
            cmds.entity(entity).insert(HiddenByReplay{now});
            if (visibility) {
                visibility->mode = Mode::Hidden;
            } else {
                cmds.entity(entity).insert(transform::Visibility{Mode::Hidden});
            }
        } else if (hidden != nullptr) {
            if (visibility) {
                visibility.set_if_neq(transform::Visibility{hidden->before});
            } else {
                cmds.entity(entity).insert(transform::Visibility{hidden->before});
            }
            cmds.entity(entity).remove<HiddenByReplay>();
        }
    }
}

void mark_moment_left(MessageReader<Jumped> jumps, ResMut<MomentLeft> moment) {
    moment.set_if_neq(MomentLeft{!jumps.read().empty()});
}

void settle_poses_at_jump(Res<MomentLeft> moment, Query<wc3::Wc3Animation&> animations) {
    if (!moment->is_left) {
        return;
    }
    // NOTE: a jump while paused left the hero in the casting pose of the moment left until
    // the replay played on, as the pose faded into the new moment's by the game's clock.
    for (auto animation : animations) {
        wc3::Wc3Animation settled = animation.get();
        settled.fade = wc3::Fade::None;
        settled.fade_left = 0.0f;
        settled.overlay.weight = settled.overlay.target;
        if (settled.overlay.target <= 0.0f) {
            settled.overlay.mode = wc3::OverlayMode::None;
        }
        animation.set_if_neq(settled);
    }
}

void settle_hud_at_jump(MessageReader<Jumped> jumps, Query<Smooth&> bars, Query<CastState&> casts) {
    if (jumps.read().empty()) {
        return;
    }
    // NOTE: a bar eases by the game's clock, which stands still while the replay is paused:
    // jumped to while paused, the unit frames kept the bars of the moment left beside the
    // texts of the new one ("100%" over an empty bar) until the replay played on.
    for (auto bar : bars) {
        if (!bar.get().snap) {
            bar->snap = true;
        }
    }
    // NOTE: a cast of the moment left that the new moment lacks would end there, shown as
    // stopped and fading by that same still clock.
    for (auto cast : casts) {
        cast.set_if_neq(CastState{});
    }
}

void end_effects_at_jump(MessageReader<Jumped> jumps, OptResMut<fx::Effects> effects,
                         Commands cmds) {
    if (jumps.read().empty() || !effects) {
        return;
    }
    // NOTE: the hero's casting glow of a cast in progress at the moment left stood at his feet
    // for the rest of the replay, as its cast's end was never told; ended, it still played its
    // death by the game's clock, which stands while the replay is paused.
    fx::end_event_effects(*effects, cmds);
}

void HudPlugin::build(App& app) const {
    app.add_message<Jumped>()
        .init_resource<MomentLeft>()
        .add_systems(Update, system(hide_hud_for_replay).after(PlaySet::Present))
        // NOTE: after the playback clock, which carries out the jumps, and before every feature
        // that eases by the game's clock in `PlaySet::Present`.
        .add_systems(
            Update,
            system(mark_moment_left).in_set(PlaySet::Session).after(online::NetSet::Publish))
        .add_systems(Update,
                     system(settle_hud_at_jump).in_set(PlaySet::Present).before(BarEasing{}))
        // NOTE: after the scene has chosen the new moment's sequences and the clock has
        // advanced the fades, before the models are posed.
        .add_systems(Update, system(settle_poses_at_jump)
                                 .after(PlaySet::Present)
                                 .after(wc3::Wc3Step::AdvanceAnimations))
        .add_systems(
            Update,
            system(end_effects_at_jump).in_set(PlaySet::Present).before(fx::EffectsSet::Events));
}

}  // namespace vornhall::play::replay
