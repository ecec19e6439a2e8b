// The town NPCs' plugin and the talk itself: which NPC lies under the cursor, what a click
// does, the walk to an NPC out of reach, and the three world windows that never stay open
// together.

#include <array>
#include <cmath>

#include "engine/app/time.hpp"
#include "engine/core/log.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/play/input/cursor_ray.hpp"
#include "client/play/input/pointer.hpp"
#include "client/play/shared/account_actions.hpp"
#include "client/play/lobby/npcs/npcs_internal.hpp"
#include "client/play/shared/clock.hpp"
#include "client/toolkit/ui.hpp"
#include "content/zizor/geometry.hpp"
#include "session/snapshots.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;
using content::scenery::NpcRole;

void NpcsPlugin::build(App& app) const {
    app.init_resource<Talking>()
        .add_systems(OnExit{InWorld{}}, npcs::reset_talking)
        .add_plugins(NpcMotionPlugin{});
    app.configure_sets(Update, sets(NpcMotionSystems{}).after(PlaySet::Input));
    app.add_systems(Update, systems(npcs::turn_npcs_to_talker, npcs::feed_npc_motion)
                                .run_if(in_state(AppState::Town))
                                .after(PlaySet::Input)
                                .before(NpcMotionSystems{}));
    // NOTE: after the motion, so picks, reach and the dialog see where the NPCs stand now.
    app.configure_sets(Update, sets(NpcTalkSet::Chain)
                                   .after(NpcMotionSystems{})
                                   .after(PlaySet::Input)
                                   .run_if(in_state(AppState::Town)));
    app.add_systems(Update,
                    chain(npcs::follow_npc_motion, npcs::hover_town_npc, npcs::click_town_npc,
                          npcs::approach_town_npc, npcs::check_talk_reach, npcs::show_npc_dialog)
                        .in_set(NpcTalkSet::Chain));
    npcs::add_plate_systems(app);
    app.add_systems(Update, system(npcs::keep_one_world_window)
                                .run_if(in_state(AppState::Town))
                                .after(npcs::check_talk_reach));
    // NOTE: the hand shown over an NPC must not outlast the town.
    app.add_systems(OnExit{AppState::Town},
                    systems(reset_cursor_icon, npcs::reset_npc_clock, npcs::forget_world_dialog));
}

// --- Operations ---

std::optional<float> distance_to_local_unit(const session::GameSession* session,
                                            net::Clock::time_point now, glm::vec2 point) {
    if (session == nullptr) {
        return std::nullopt;
    }
    const auto local = session::local_unit_state(*session, now);
    if (!local) {
        return std::nullopt;
    }
    return std::hypot(local->first.position.x - point.x, local->first.position.y - point.y);
}

float talk_range_of(const TownNpc& npc) noexcept {
    return npc.npc.talk_range.value_or(default_talk_range);
}

std::optional<wc3::SoundCue> npc_voice_cue(const TownNpc& npc) {
    if (!npc.npc.voice) {
        return std::nullopt;
    }
    wc3::SoundCue cue;
    cue.name = npc.npc.voice->name + "What";
    cue.position = glm::vec3(npc.point.x, npc.elevation + 1.6f * npc.scale, -npc.point.y);
    cue.volume = 1.0f;
    cue.channel = wc3::SoundChannel::Voice;
    return cue;
}

void start_talking(Entity entity, const TownNpc& npc, Talking& talking,
                   MessageWriter<wc3::SoundCue>& cues, const base::Browser* browser) {
    if (npc.npc.role == NpcRole::Support) {
        base::open_link(browser, donation_link);
    } else {
        talking.talking_to = entity;
    }
    if (std::optional<wc3::SoundCue> cue = npc_voice_cue(npc)) {
        cues.write(std::move(*cue));
    }
}

float npc_ground_height(const content::Pack& pack, std::uint8_t map, glm::vec2 point) noexcept {
    if (map >= pack.maps.size()) {
        return 0.0f;
    }
    const content::Vec2 at{point.x, point.y};
    const content::CheckedFloor* floor = content::floor_at(pack.maps[map], at);
    return floor != nullptr ? content::floor_height_at(*floor, at) : 0.0f;
}

// --- One-shot actions ---

void close_dialog(ResMut<menu::WorldDialog> dialog) { dialog->close_request = 1; }

void download(OptRes<base::DownloadOffer> offer, OptRes<base::Browser> browser) {
    if (!offer || offer->address.empty()) {
        return;
    }
    base::open_link(as_pointer(browser), offer->address);
}

namespace npcs {

namespace {

/// Ends a walk to an NPC: when one is under way, `approaching` none and `AutoWalk` none.
void cancel_walk(ResMut<Talking>& talking, ResMut<AutoWalk>& walk);

}  // namespace

// --- The talk chain ---

void follow_npc_motion(Query<TownNpc&, const NpcMotion&> npcs) {
    for (auto [npc, motion] : npcs) {
        const TownNpc& now = npc.get();
        if (now.point != motion.position || now.elevation != motion.height) {
            npc->point = motion.position;
            npc->elevation = motion.height;
        }
    }
}

void hover_town_npc(NpcPointer pointer, PickCameras cameras, Query<Entity, const TownNpc&> npcs,
                    ResMut<Talking> talking, ResMut<WorldCursor> cursor, ResMut<HoverRing> ring) {
    const bool is_blocked =
        (pointer.menu && (pointer.menu->menu_busy() || pointer.menu->capturing)) ||
        pointer_over_interface(pointer.hover ? &pointer.hover.get() : nullptr);
    const std::optional<Entity> picked =
        is_blocked
            ? std::nullopt
            : pick_town_npc(*pointer.input, pointer.surface ? &pointer.surface.get() : nullptr,
                            cameras, npcs);
    if (talking.get().hovered != picked) {
        talking->hovered = picked;
    }
    if (!picked) {
        return;
    }
    if (auto found = npcs.get(*picked)) {
        const auto [entity, npc] = *found;
        if (!cursor.get().clickable) {
            cursor->clickable = true;
        }
        ring.set_if_neq(
            HoverRing{HoverRing::Point{glm::vec3(npc.point.x, npc.elevation, -npc.point.y)}});
    }
}

void click_town_npc(Res<Orbit> orbit, OptRes<toolkit::menu::MenuState> menu,
                    NonSend<online::NetState> net, Query<const TownNpc&> npcs,
                    ResMut<Talking> talking, NpcClickOut out, OptRes<base::Browser> browser) {
    if (!(orbit->left_click || orbit->right_click) ||
        (menu && (menu->menu_busy() || menu->capturing))) {
        return;
    }
    const std::optional<Entity> hovered = talking.get().hovered;
    Maybe<const TownNpc&> found = hovered ? npcs.get(*hovered) : Maybe<const TownNpc&>{};
    if (!found) {
        cancel_walk(talking, out.walk);
        return;
    }
    const TownNpc& npc = *found;
    const std::optional<float> d = distance_to_local_unit(online::live_session(net.get()),
                                                          clock_now(net.get()), npc.point);
    if (!d) {
        out.feedback->push(too_far, clock_now(net.get()));
        return;
    }
    const float r = talk_range_of(npc);
    if (r >= *d) {
        cancel_walk(talking, out.walk);
        start_talking(*hovered, npc, *talking, out.cues, as_pointer(browser));
        return;
    }
    AutoWalk next = out.walk.get();
    next.walking = true;
    next.point = sim::Vec2{npc.point.x, npc.point.y};
    next.radius = r - std::min(0.25f * r, 1.5f);
    out.walk.set_if_neq(next);
    talking->approaching = *hovered;
    talking->closest = *d;
    talking->stalled_for = 0.0f;
    talking->walked_for = 0.0f;
}

void approach_town_npc(Res<Time> time, NonSend<online::NetState> net, Query<const TownNpc&> npcs,
                       ResMut<Talking> talking, ResMut<AutoWalk> walk,
                       ResMut<CastFeedback> feedback, MessageWriter<wc3::SoundCue> cues) {
    const std::optional<Entity> target = talking.get().approaching;
    if (!target) {
        return;
    }
    Maybe<const TownNpc&> found = npcs.get(*target);
    if (!found) {
        talking->approaching.reset();
        return;
    }
    const TownNpc& npc = *found;
    // NOTE: written every frame, also after something else stopped the walk: only a click
    // on open ground or the give-up ends a walk to an NPC.
    AutoWalk next = walk.get();
    next.walking = true;
    next.point = sim::Vec2{npc.point.x, npc.point.y};
    walk.set_if_neq(next);
    const net::Clock::time_point now = clock_now(net.get());
    const std::optional<float> d =
        distance_to_local_unit(online::live_session(net.get()), now, npc.point);
    if (!d) {
        return;
    }
    if (*d <= next.radius || !(*d > 0.0f) || !std::isfinite(*d)) {
        walk.set_if_neq(AutoWalk{});
        talking->approaching.reset();
        if (npc.npc.role != NpcRole::Support) {
            talking->talking_to = *target;
        }
        if (std::optional<wc3::SoundCue> cue = npc_voice_cue(npc)) {
            cues.write(std::move(*cue));
        }
        return;
    }
    const float t = time->delta_secs();
    Talking& walking = *talking;
    if (*d < walking.closest - least_progress) {
        walking.closest = *d;
        walking.stalled_for = 0.0f;
    } else {
        walking.stalled_for += t;
    }
    if (walking.stalled_for > longest_stall || walking.walked_for + t > longest_walk) {
        walk.set_if_neq(AutoWalk{});
        walking.approaching.reset();
        feedback->push(too_far, now);
        return;
    }
    walking.walked_for += t;
}

void keep_one_world_window(ResMut<menu::WorldDialog> dialog, ResMut<menu::SheetPanel> sheet,
                           OptResMut<Inspecting> inspect, Local<WindowsSeen> seen) {
    const WindowsSeen now{dialog.get().open != 0, sheet.get().open != 0,
                          inspect && inspect.get().shown.has_value()};
    if (now.dialog && !seen->dialog) {
        if (now.sheet) {
            sheet->close_request = 1;
        }
        if (now.inspect) {
            close_inspect_window(*inspect);
        }
    } else if (now.sheet && !seen->sheet) {
        if (now.dialog) {
            dialog->close_request = 1;
        }
        if (now.inspect) {
            close_inspect_window(*inspect);
        }
    } else if (now.inspect && !seen->inspect) {
        if (now.dialog) {
            dialog->close_request = 1;
        }
        if (now.sheet) {
            sheet->close_request = 1;
        }
    }
    *seen = now;
}

// --- On leaving ---

void reset_npc_clock(ResMut<NpcClock> clock, ResMut<NpcGround> ground) {
    clock.set_if_neq(NpcClock{});
    ground->height_at = nullptr;
}

void forget_world_dialog(ResMut<menu::WorldDialog> dialog) {
    dialog.set_if_neq(menu::WorldDialog{});
}

void reset_talking(ResMut<Talking> talking) { talking.set_if_neq(Talking{}); }

namespace {

void cancel_walk(ResMut<Talking>& talking, ResMut<AutoWalk>& walk) {
    if (talking.get().approaching) {
        talking->approaching.reset();
        walk.set_if_neq(AutoWalk{});
    }
}

}  // namespace

}  // namespace npcs

}  // namespace vornhall::play
