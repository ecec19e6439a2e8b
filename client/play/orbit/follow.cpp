/*
 * Chooses the point the camera looks at and the angles it looks along, frame by frame.
 * `follow_subject` takes the first subject that has a position: the directed unit, then the
 * spectated unit or walker, then the player's own unit. It then eases the yaw, smooths the shown
 * angles and glides between subjects, keeping its progress in `Orbit`, so it expects to run once
 * per frame. `face_after_step_behind` works from server events instead and leaves a new facing in
 * the same `Orbit`.
 */
#include <algorithm>
#include <cmath>
#include <ranges>
#include <variant>

#include "client/play/orbit/camera_math.hpp"
#include "client/play/orbit/orbit_internal.hpp"
#include "content/pack/pack.hpp"
#include "protocol/snapshot.hpp"
#include "session/snapshots.hpp"
#include "sim/movement.hpp"

namespace vornhall::play {

namespace {

/// The walker's share of its current step: its unspent step time over one step, plus 1.
float walker_share(const LocalWalker& walker) noexcept;
std::optional<sim::Vec2> walker_point(const Spectating& spectating);
/// A unit where the scene draws it: the own unit as predicted, any other at the render tick.
std::optional<session::UnitSample> drawn_unit_state(const session::GameSession& session,
                                                    std::uint16_t unit, net::Clock::time_point now);
bool steps_behind(const content::Pack& pack, content::SpellId spell);

}  // namespace

std::optional<sim::Vec2> render_state_of_unit(const Spectating& spectating,
                                              const session::GameSession* session,
                                              net::Clock::time_point now) {
    // A living player outside the stands spectates nothing, so callers fall back to the own unit.
    if (!spectating.in_stands && !spectating.died_at) {
        return std::nullopt;
    }
    // A watched unit without a position gives none; the walker does not stand in for it.
    if (spectating.watched) {
        if (session == nullptr) {
            return std::nullopt;
        }
        const std::optional<sim::Vec3> at =
            session::unit_position_at_render(*session, *spectating.watched, now);
        return at ? std::optional<sim::Vec2>{sim::Vec2{at->x, at->y}} : std::nullopt;
    }
    return walker_point(spectating);
}

}  // namespace vornhall::play

namespace vornhall::play::orbit {

using namespace ecs;

void face_after_step_behind(MessageReader<online::ServerEvent> events,
                            NonSend<online::NetState> net, Res<Content> content,
                            ResMut<Orbit> orbit) {
    const std::optional<std::uint16_t> local =
        net->session ? session::local_unit_id(*net->session) : std::nullopt;
    if (!local) {
        // Events that arrive while there is no own unit are dropped, so they cannot turn the
        // camera once one exists.
        events.clear();
        return;
    }
    const session::GameSession& session = *net->session;
    for (const online::ServerEvent& published : events.read()) {
        const auto* message = std::get_if<protocol::ServerMessage>(&published.event.payload);
        const auto* batch =
            message != nullptr ? std::get_if<protocol::server::Events>(message) : nullptr;
        if (batch == nullptr) {
            continue;
        }
        for (const protocol::SimEvent& event : batch->events) {
            const auto* went_off = std::get_if<protocol::event::CasterEvent<2>>(&event);
            const protocol::Snapshot* newest = session::newest_snapshot(session);
            // Only the player's own cast on another unit counts, and only for a spell with a
            // step-behind effect. The target's facing comes from the newest snapshot, so without
            // one the event is passed over.
            if (went_off == nullptr || went_off->caster != *local || !went_off->target ||
                *went_off->target == *local || !steps_behind(*content->pack, went_off->second) ||
                newest == nullptr) {
                continue;
            }
            const protocol::UnitState* target =
                protocol::find_snapshot_unit(*newest, *went_off->target);
            if (target == nullptr) {
                continue;
            }
            // A component of 127 becomes 1.0, the scale that the minimum length in `heading_of`
            // expects.
            const std::optional<float> heading =
                heading_of(sim::Vec2{target->facing.x / 127.0f, target->facing.y / 127.0f});
            if (!heading) {
                continue;
            }
            // The hero ends up behind the target, so the target's heading is also the one that
            // looks at its back. With several such events the last one decides the facing, while
            // the yaw is filled in only if the camera has none yet.
            orbit->facing = *heading;
            if (!orbit.get().yaw) {
                orbit->yaw = *heading;
            }
        }
    }
}

std::optional<Followed> follow_subject(Orbit& orbit, const Directed& directed,
                                       const Spectating& spectating,
                                       const session::GameSession& session,
                                       net::Clock::time_point now, float dt) {
    // Must come before the check for a missing yaw below, since these angles may supply the first
    // one.
    if (directed.angles) {
        orbit.pitch = directed.angles->pitch;
        orbit.distance = directed.angles->distance;
        // While swinging, an existing yaw is kept; taking the asked one each frame would undo the
        // easing done further down.
        if (!(directed.swing && orbit.yaw)) {
            orbit.yaw = directed.angles->yaw;
        }
    }

    std::optional<Subject> subject;
    glm::vec3 point{0.0f};
    if (directed.follow) {
        if (auto unit = drawn_unit_state(session, *directed.follow, now)) {
            subject = Subject{SubjectKind::Unit, *directed.follow};
            point = glm::vec3(unit->x, unit->y, unit->height);
        }
    }
    // Also reached when the directed unit cannot be sampled, so the camera falls back instead of
    // losing its subject.
    if (!subject) {
        if (auto spectated = render_state_of_unit(spectating, &session, now)) {
            if (spectating.watched) {
                const auto unit =
                    session::interpolated_unit_state(session, *spectating.watched, now);
                subject = Subject{SubjectKind::Unit, *spectating.watched};
                point = glm::vec3(spectated->x, spectated->y, unit ? unit->height : 0.0f);
            } else {
                // The id is the same on each frame, so for walkers only a change of kind counts as
                // a new subject.
                subject = Subject{
                    spectating.in_stands ? SubjectKind::StandsWalker : SubjectKind::GhostWalker,
                    0xFFFF};
                float height = 0.0f;
                if (spectating.walker) {
                    const LocalWalker& walker = *spectating.walker;
                    // Uses the same share as `walker_point`, so height and ground position belong
                    // to the same moment of the step.
                    height = walker.previous_height +
                             (walker.height - walker.previous_height) * walker_share(walker);
                }
                point = glm::vec3(spectated->x, spectated->y, height);
            }
        }
    }
    if (!subject) {
        if (auto local = session::local_unit_state(session, now)) {
            subject = Subject{SubjectKind::LocalUnit, 0xFFFF};
            point =
                glm::vec3(local->first.position.x, local->first.position.y, local->first.height);
        }
    }
    // Leaves before the smoothing, subject and focus are touched, so a gap without a subject keeps
    // the last focus for a later glide to start from. Directed angles have been stored by then.
    if (!subject || !orbit.yaw) {
        return std::nullopt;
    }

    // A drag with either button has priority over the swing. The easing comes before the smoothing
    // so that this frame's shown yaw already follows it.
    if (directed.swing && !orbit.left_dragged() && !orbit.right_dragged()) {
        orbit.yaw = ease_yaw_toward(
            orbit, *orbit.yaw,
            subject_facing(session, directed.follow.has_value(), directed.follow.value_or(0), now),
            dt);
    }
    const sim::Vec2 shown = smooth_shown(orbit.shown, *orbit.yaw, orbit.pitch, dt);
    orbit.shown = shown;
    // Added before the glide, so the glide heads for the raised point and does not jump by this
    // height at its end.
    if (spectating.in_stands && !spectating.watched) {
        point.z += spectating.stands_value;
    }
    if (*subject != orbit.subject) {
        // Returning to the own unit cuts at once, as does the first subject, which has no focus to
        // glide from. Other changes glide from the last focus, so a switch in the middle of a
        // glide continues from the point then in view.
        if (subject->kind != SubjectKind::LocalUnit && orbit.focus) {
            orbit.blend_from = *orbit.focus;
            orbit.blend_time = 0.0f;
            orbit.blend =
                orbit.subject.kind == SubjectKind::StandsWalker ? Blend::FromStands : Blend::Plain;
        } else {
            orbit.blend = Blend::None;
        }
        orbit.subject = *subject;
    }
    if (orbit.blend != Blend::None) {
        // The new glide already moves on its first frame. With dt 0.1 it is a quarter through in
        // time and has covered about 0.58 of the way.
        orbit.blend_time += dt;
        point = glide_point(orbit.blend_from, point, orbit.blend_time);
        // At this time `glide_point` already returns the target itself, so ending the glide causes
        // no jump.
        if (orbit.blend_time >= glide_seconds) {
            orbit.blend = Blend::None;
        }
    }
    // Stores the glided point, not the subject's own, because the next glide has to start from
    // what was on screen.
    orbit.focus = point;
    return Followed{point, shown.x, shown.y};
}

// Gives the direction as sampled, not scaled to unit length; one too short for `heading_of` counts
// as none. `unit` is read only when `follow` is set.
std::optional<sim::Vec2> subject_facing(const session::GameSession& session, bool follow,
                                        std::uint16_t unit, net::Clock::time_point now) {
    if (follow) {
        // The same sampling that places the followed unit, so its facing and position fit
        // together.
        const auto sample = drawn_unit_state(session, unit, now);
        if (!sample) {
            return std::nullopt;
        }
        const sim::Vec2 facing{sample->facing_x, sample->facing_y};
        return heading_of(facing) ? std::optional<sim::Vec2>{facing} : std::nullopt;
    }
    const auto local = session::local_unit_state(session, now);
    if (!local || !heading_of(local->first.facing)) {
        return std::nullopt;
    }
    return local->first.facing;
}

// Stores the eased yaw as well as returning it, so the next frame goes on from there. Without a
// direction `orbit` is left untouched. At dt 1/60 about 0.049 of the remaining angle is closed.
float ease_yaw_toward(Orbit& orbit, float yaw, std::optional<sim::Vec2> direction, float dt) {
    if (!direction) {
        return yaw;
    }
    const float eased = swing_toward(yaw, std::atan2(direction->y, direction->x), dt);
    orbit.yaw = eased;
    return eased;
}

}  // namespace vornhall::play::orbit

namespace vornhall::play {

namespace {

// A `step_time` of zero gives 1, the newest position; minus half a tick gives 0.5, midway through
// the step.
float walker_share(const LocalWalker& walker) noexcept {
    return walker.step_time / sim::tick_seconds + 1.0f;
}

std::optional<sim::Vec2> walker_point(const Spectating& spectating) {
    if (!spectating.walker) {
        return std::nullopt;
    }
    const LocalWalker& walker = *spectating.walker;
    const float x = walker_share(walker);
    // A share of 0.25 takes a quarter of the newest position and three quarters of the previous
    // one, so the drawn walker moves smoothly between fixed steps.
    return walker.position * x + walker.previous * (1.0f - x);
}

std::optional<session::UnitSample> drawn_unit_state(const session::GameSession& session,
                                                    std::uint16_t unit,
                                                    net::Clock::time_point now) {
    // NOTE: a replay's follow camera may name the recorded player's own hero, which the scene
    // draws where the replayed inputs predict it, ahead of its snapshots; at the render tick
    // the camera would look at a point the walking hero passed the interpolation delay and
    // the prediction's lead ago.
    if (const auto local = session::local_unit_state(session, now);
        local && local->second == unit) {
        const session::DisplayState& shown = local->first;
        return session::UnitSample{shown.position.x, shown.position.y, shown.height, shown.facing.x,
                                   shown.facing.y};
    }
    // Other units, and the own one while it has no local state, come from interpolated snapshots.
    return session::interpolated_unit_state(session, unit, now);
}

bool steps_behind(const content::Pack& pack, content::SpellId spell) {
    // The id comes from a server event, so one beyond the pack's spells must not be used as an
    // index.
    if (spell >= pack.spells.size()) {
        return false;
    }
    return std::ranges::any_of(pack.spells[spell].effects, [](const content::Effect& effect) {
        return std::holds_alternative<content::checked_effect::StepBehind>(effect.kind);
    });
}

}  // namespace

}  // namespace vornhall::play
