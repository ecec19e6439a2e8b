/*
 * Decides on each run which sequence a unit shows, from the newest snapshot, the local cast
 * feedback and what its ZizorUnit remembers. animate_units gathers the shared facts in a Frame,
 * then takes each unit through its conditions, the end of old clips, its cast, a possible
 * predicted swing and the choice, which play_choice applies. That order matters, since later steps
 * read unit fields that earlier ones write. A unit's own progress is kept in ZizorUnit, the
 * warnings already given in AnimateMemory. unit_in_reach supplies the distance and facing test for
 * the swing steps.
 */
#include "client/play/scene/animation.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <variant>

#include <glm/geometric.hpp>

#include "engine/core/log.hpp"

#include "client/online/net_state.hpp"
#include "client/play/scene/animation_internal.hpp"
#include "client/play/scene/blows.hpp"
#include "client/play/scene/spawning.hpp"
#include "client/play/shared/clock.hpp"
#include "client/wc3/animation/sequences.hpp"
#include "content/pack/lookups.hpp"
#include "content/sequence_names.hpp"
#include "content/ticks.hpp"
#include "content/visuals/lookups.hpp"
#include "protocol/snapshot.hpp"
#include "session/receive.hpp"
#include "session/snapshots.hpp"

namespace vornhall::play {

using namespace ecs;
using detail::Choice;

namespace {

constexpr std::string_view log_module = "scene";

/// The swing window closes this long after the blow.
constexpr std::chrono::milliseconds window_after_blow{350};
/// A predicted swing starts this long before its blow, and no later than this after its start.
constexpr std::chrono::milliseconds swing_lead_margin{40};
constexpr std::chrono::milliseconds late_swing{100};
constexpr std::chrono::milliseconds swing_clip{800};
/// A predicted cast the server has not confirmed lasts this long; a seen attempt keeps the
/// cast pose this long.
constexpr std::chrono::seconds unconfirmed_cast{1};
constexpr std::chrono::milliseconds recent_attempt{200};
/// The generator draws a fidget every 6 to 14 s.
constexpr double fidget_after = 6.0;
constexpr double fidget_spread = 8.0;
// Marks serials counted here for the local unit, so that they cannot equal a cast's start tick,
// which is the serial of other units, while ticks stay below 2^31.
constexpr std::uint32_t cast_serial_bit = 0x8000'0000u;

/// What one run knows of the session.
struct Frame {
    // The pointers borrow from the system's parameters and are valid for one run. Session, pack,
    // visuals, latest, net and memory are set before the first unit is handled; feedback may stay
    // null.
    const session::GameSession* session = nullptr;
    const content::Pack* pack = nullptr;
    const content::visuals::Visuals* visuals = nullptr;
    const protocol::Snapshot* latest = nullptr;
    std::optional<std::uint16_t> local;
    std::vector<std::uint16_t> winners;
    // Empty until the server's clock is synced; time_cast then leaves out the remaining time.
    std::optional<double> tick_now;
    const CastFeedback* feedback = nullptr;
    const online::NetState* net = nullptr;
    AnimateMemory* memory = nullptr;
    Instant now{};
};

/// What the unit's record says about it.
struct Conditions {
    bool alive = true;
    bool controlled = false;
    bool frozen = false;
    // The aura's id and the index of its sequence in this unit's model.
    std::optional<std::pair<std::uint16_t, std::size_t>> aura_pose;
    bool moving = false;
    AnimKind server_pose = AnimKind::Stand;
    const content::CheckedAutoAttack* attack = nullptr;
};

/// The unit's cast as the choice sees it.
struct Casting {
    bool casting = false;
    content::SpellId spell = 0;
    // Tells one cast from the next, so that the same spell cast twice gives two different pose
    // keys.
    std::uint32_t serial = 0;
    // Not null whenever `casting` is true: cast_of drops a cast whose spell the content lacks.
    // choose and time_cast rely on this and do not check again.
    const content::SpellEntry* entry = nullptr;
};

/// The fields of `ZizorUnit` that other features may watch; the generator and the lookup
/// caches are left out (they change without changing what is shown).
struct Watched {
    std::optional<std::size_t> shown_sequence;
    VariantPick swing_variant;
    Instant clip_variant_start{};
    VariantPick clip_variant;
    std::optional<Instant> next_fidget_at;
    std::size_t fidget_sequence = 0;
    std::optional<Instant> fidget_until;
    std::optional<Clip> clip;
    bool server_cast = false;
    std::uint32_t server_cast_start = 0;
    std::optional<Instant> cast_issued_at;
    std::uint16_t cast_issued_spell = 0;
    std::optional<Instant> cast_seen_at;
    std::uint32_t cast_serial = 0;
    bool cast_pending = false;
    std::optional<Instant> swing_start;
    Instant swing_blow_at{};
    bool swing_open = false;
    std::optional<Instant> swing_played;
    PoseKey shown_pose;
    std::size_t started_sequence = 0;
    PoseKey started_pose;
    std::uint8_t shown_kind = 0;
    bool operator==(const Watched&) const = default;
};

Watched watched(const ZizorUnit& u);
Conditions conditions_of(const Frame& frame, const ZizorUnit& unit,
                         const protocol::UnitState& record, const wc3::ModelAsset& model);
void close_swing_window(const Frame& frame, ZizorUnit& unit, const Conditions& is);
Casting cast_of(const Frame& frame, ZizorUnit& unit, const protocol::UnitState& record);
void predict_swing(const Frame& frame, ZizorUnit& unit, const Conditions& is,
                   const Casting& cast, const detail::PlayContext& context);
Choice choose(const Frame& frame, ZizorUnit& unit, const Conditions& is, const Casting& cast,
              const protocol::UnitState& record, bool has_gesture, const wc3::ModelAsset& model);
void time_cast(const Frame& frame, Choice& choice, const Casting& cast,
               const protocol::UnitState& record);
bool knows_aura(const Frame& frame, std::uint16_t aura, const content::AuraEntry*& entry);
float roster_radius(const content::Pack& pack, const protocol::RosterEntry& entry);
std::chrono::nanoseconds seconds(double value);

}  // namespace

void animate_units(NonSend<online::NetState> net, Res<asset::Assets<wc3::ModelAsset>> models,
                   Res<Content> content, Res<content::visuals::Visuals> visuals,
                   OptRes<CastFeedback> feedback, ResMut<ImpactFrames> frames,
                   AnimatedUnits units, Local<AnimateMemory> memory) {
    const protocol::Snapshot* newest =
        net->session ? session::newest_snapshot(*net->session) : nullptr;
    // Before the first snapshot the units keep whatever animation they have.
    if (newest == nullptr) {
        return;
    }
    Frame frame;
    frame.session = &*net->session;
    frame.pack = content->pack.get();
    frame.visuals = &*visuals;
    frame.latest = newest;
    frame.net = &*net;
    frame.memory = &*memory;
    frame.now = clock_now(*net);
    frame.feedback = feedback ? &feedback.get() : nullptr;
    if (const auto local = session::local_unit_state(*frame.session, frame.now)) {
        frame.local = local->second;
    }
    // Winners are gathered when the match is over, has a winner and has a roster. In any other
    // case the list stays empty and choose shows no victory pose.
    if (const auto* over = frame.latest->phase
                               ? std::get_if<protocol::phase::Over>(&*frame.latest->phase)
                               : nullptr;
        over != nullptr && over->winner && frame.session->match.roster) {
        for (const protocol::RosterEntry& entry : frame.session->match.roster->units) {
            if (entry.team == *over->winner) {
                frame.winners.push_back(entry.unit);
            }
        }
    }
    if (const auto [synced, tick] = session::server_tick_now(*frame.session, frame.now); synced) {
        frame.tick_now = tick;
    }
    // Taken without flagging a change, because handing it to the helpers on each run is not in
    // itself an edit.
    ImpactFrames& impact = frames.bypass_change_detection();
    for (auto [unit_ref, request, instance, animation_ref, gesture_ref] : units) {
        const wc3::ModelAsset* model = models->get(instance.model);
        const protocol::UnitState* record =
            protocol::find_snapshot_unit(*frame.latest, unit_ref.get().unit);
        // A unit whose model is not loaded, or which the newest snapshot does not hold, is skipped
        // and keeps its last animation.
        if (model == nullptr || record == nullptr) {
            continue;
        }
        // The random generator and the caches in the unit can change on any run, so the unit is
        // edited unflagged. Comparing the watched fields before and after decides whether others
        // get to see a change.
        ZizorUnit& unit = unit_ref.bypass_change_detection();
        const Watched before = watched(unit);
        // The steps work on copies of the animation and the gesture, which are written back at the
        // end if they differ.
        wc3::Wc3Animation animation = animation_ref.get();
        std::optional<wc3::Gesture> gesture;
        if (gesture_ref) {
            gesture = gesture_ref.get();
        }
        const detail::PlayContext context{*model,   instance.model.id(), request, instance,
                                          *visuals, impact,              frame.now};

        const Conditions is = conditions_of(frame, unit, *record, *model);
        close_swing_window(frame, unit, is);
        // A clip ends at its own end time only while no swing is recorded. close_swing_window,
        // called just before, handles the swings predicted here.
        if (unit.clip && !unit.swing_start && !(frame.now < unit.clip->end)) {
            unit.clip.reset();
        }
        const Casting cast = cast_of(frame, unit, *record);
        // Comes before choose, so that a swing predicted now is already shown on this run.
        predict_swing(frame, unit, is, cast, context);
        Choice choice = choose(frame, unit, is, cast, *record, gesture.has_value(), *model);
        detail::play_choice(unit, std::move(choice), animation, gesture ? &*gesture : nullptr,
                            context);

        if (watched(unit) != before) {
            unit_ref.set_changed();
        }
        animation_ref.set_if_neq(animation);
        if (gesture) {
            gesture_ref.set_if_neq(*gesture);
        }
    }
}

// Keeps the sound gap component on exactly those units that show an aura pose. Testing for the
// component first means that a command is issued only when the pose begins or ends.
void space_aura_pose_sounds(Query<Entity, const ZizorUnit&, Has<wc3::EventSoundGap>> units,
                            Commands cmds) {
    for (auto [entity, unit, spaced] : units) {
        const bool posed = unit.shown_kind == static_cast<std::uint8_t>(AnimKind::AuraPose);
        if (posed && !spaced) {
            cmds.entity(entity).insert(wc3::EventSoundGap{aura_pose_sound_gap});
        } else if (!posed && spaced) {
            cmds.entity(entity).remove<wc3::EventSoundGap>();
        }
    }
}

// Tests the gap between the edges of the unit and its target, then whether the unit faces the
// target. A missing snapshot, unit or target gives Unknown, which the callers here treat as no
// obstacle: they act on No alone.
Reach unit_in_reach(const session::GameSession& session, const content::Pack& pack,
                    std::uint16_t unit, float reach, float slack, Instant now) {
    const protocol::Snapshot* newest = session::newest_snapshot(session);
    if (newest == nullptr) {
        return Reach::Unknown;
    }
    const protocol::Snapshot& latest = *newest;
    const protocol::UnitState* record = protocol::find_snapshot_unit(latest, unit);
    if (record == nullptr) {
        return Reach::Unknown;
    }
    // Snapshot positions are whole hundredths and facings are scaled by 127, so 1250 becomes 12.5
    // and a facing part of 127 becomes 1.0.
    glm::vec3 at{record->position.x / 100.0f, record->position.y / 100.0f, record->height / 100.0f};
    glm::vec2 facing{record->facing.x / 127.0f, record->facing.y / 127.0f};
    // For the local unit the session's own state replaces the snapshot's position and facing; the
    // target still comes from the snapshot.
    if (const auto local = session::local_unit_state(session, now);
        local && local->second == unit) {
        at = {local->first.position.x, local->first.position.y, local->first.height};
        facing = {local->first.facing.x, local->first.facing.y};
    }
    if (!record->target) {
        return Reach::Unknown;
    }
    const protocol::UnitState* target = protocol::find_snapshot_unit(latest, *record->target);
    if (target == nullptr) {
        return Reach::Unknown;
    }
    const glm::vec3 there{target->position.x / 100.0f, target->position.y / 100.0f,
                          target->height / 100.0f};
    // Without a roster the two radii together count as 1. With one they are summed from the
    // entries found, and a unit that is not listed adds nothing.
    float radii = 1.0f;
    if (session.match.roster) {
        radii = 0.0f;
        for (const std::uint16_t id : {unit, *record->target}) {
            for (const protocol::RosterEntry& entry : session.match.roster->units) {
                if (entry.unit == id) {
                    radii += roster_radius(pack, entry);
                    break;
                }
            }
        }
    }
    const glm::vec2 toward = glm::vec2(there) - glm::vec2(at);
    const float ground = glm::length(toward);
    float d = ground - radii;
    // With a height difference the gap becomes a slanted distance: 4 along the ground and 3 in
    // height give 5. Overlapping units have a negative ground gap, which is clamped first, since
    // squaring would make it positive.
    if (there.z != at.z) {
        const float dz = there.z - at.z;
        d = std::sqrt(dz * dz + std::max(d, 0.0f) * std::max(d, 0.0f));
    }
    // When both units move, a reach of up to 5 is lengthened, so 5 becomes 7.4. A longer reach
    // stays as it is.
    if (session::unit_is_moving(session, unit) &&
        session::unit_is_moving(session, *record->target) && reach <= 5.0f) {
        reach += 2.4f;
    }
    // Written as a negated `<=` so that a distance that is not a number counts as out of reach.
    if (!(std::max(d, 0.0f) <= reach + slack)) {
        return Reach::No;
    }
    // Units on the same spot have no direction between them. This avoids a division by zero and
    // counts them as facing.
    if (!std::isnormal(ground)) {
        return Reach::Yes;
    }
    // A dot product of zero or more means that the target lies within 90 degrees of the facing;
    // exactly sideways still counts.
    return glm::dot(facing, toward / ground) >= 0.0f ? Reach::Yes : Reach::No;
}

namespace {

// The list is positional and must follow the member order of Watched. A member added at the end
// there but not here would keep its default, and its changes would go unnoticed.
Watched watched(const ZizorUnit& u) {
    return Watched{
        u.shown_sequence,   u.swing_variant,     u.clip_variant_start, u.clip_variant,
        u.next_fidget_at,   u.fidget_sequence,   u.fidget_until,       u.clip,
        u.server_cast,      u.server_cast_start, u.cast_issued_at,     u.cast_issued_spell,
        u.cast_seen_at,     u.cast_serial,       u.cast_pending,       u.swing_start,
        u.swing_blow_at,    u.swing_open,        u.swing_played,       u.shown_pose,
        u.started_sequence, u.started_pose,      u.shown_kind};
}

// Looks the aura up and hands the entry back through `entry`, which is null when the result is
// false. The memory limits the warning to the first sighting of each id, as a worn aura comes by
// here on every run.
bool knows_aura(const Frame& frame, std::uint16_t aura, const content::AuraEntry*& entry) {
    entry = content::find_aura(*frame.pack, aura);
    if (entry == nullptr && frame.memory->warned_auras.first(aura)) {
        log::warn(log_module, "a unit wears aura {}, which the content does not hold", aura);
    }
    return entry != nullptr;
}

Conditions conditions_of(const Frame& frame, const ZizorUnit& unit,
                         const protocol::UnitState& record, const wc3::ModelAsset& model) {
    Conditions is;
    is.alive = record.health != 0;
    for (const protocol::UnitAura& worn : record.auras) {
        const content::AuraEntry* aura = nullptr;
        if (!knows_aura(frame, worn.aura, aura)) {
            continue;
        }
        for (const content::Modifier& modifier : aura->modifiers) {
            // Feigning clears `alive` while the record's health stays above zero. choose passes
            // both on, so a feigned death can be told from a real one.
            if (std::holds_alternative<content::checked_modifier::FeignDeath>(modifier)) {
                is.alive = false;
            } else if (const auto* control =
                           std::get_if<content::checked_modifier::Control>(&modifier)) {
                using content::Control;
                const Control kind = control->value;
                // These kinds stop a predicted swing and close an open one. Other kinds of control
                // leave the swing alone.
                is.controlled = is.controlled || kind == Control::Stun ||
                                kind == Control::Incapacitate || kind == Control::Fear ||
                                kind == Control::Disorient || kind == Control::Horror;
            }
        }
        if (const auto* looks = content::visuals::aura_visuals(*frame.visuals, worn.aura)) {
            is.frozen = is.frozen || looks->freeze;
            // The first worn aura whose animation the model has sets the pose. An aura whose
            // sequence is missing here leaves the place to the next one.
            if (!is.aura_pose && looks->animation) {
                if (const auto found = find_sequence_named(model.sequences, *looks->animation)) {
                    is.aura_pose = std::pair{worn.aura, *found};
                }
            }
        }
    }
    // A unit in the air does not count as moving, so it gets no walk.
    is.moving = unit.moving && !unit.airborne;
    // Besides being the pose at rest, this gates predict_swing, which does nothing while it is
    // Stand.
    is.server_pose = record.fifteenth ? AnimKind::Ready : AnimKind::Stand;
    is.attack = unit_auto_attack(*frame.pack, unit);
    return is;
}

// Ends a swing that predict_swing opened. The start times must match, so that a later clip that
// took the swing's place is not cut off.
void close_swing_window(const Frame& frame, ZizorUnit& unit, const Conditions& is) {
    if (!unit.swing_start || !unit.swing_open || !unit.clip ||
        unit.clip->start != *unit.swing_start) {
        return;
    }
    // The slack of 0.5 is wider than the 0 that predict_swing asks for, so a target at the very
    // edge of reach does not start a swing and close it again at once. An unknown reach closes
    // nothing.
    const bool closes =
        frame.now > unit.swing_blow_at + window_after_blow || is.controlled ||
        (is.attack != nullptr && unit_in_reach(*frame.session, *frame.pack, unit.unit,
                                               is.attack->range, 0.5f, frame.now) == Reach::No);
    if (closes) {
        unit.clip.reset();
        unit.swing_start.reset();
    }
}

// For the local unit, joins the player's own attempt with the server's record into one cast under
// one serial, so the pose can start before the server answers. For other units the record alone
// counts.
Casting cast_of(const Frame& frame, ZizorUnit& unit, const protocol::UnitState& record) {
    Casting cast;
    if (frame.local && *frame.local == unit.unit) {
        const CastFeedback::Casting* attempt =
            frame.feedback != nullptr && frame.feedback->casting ? &*frame.feedback->casting
                                                                 : nullptr;
        if (attempt != nullptr) {
            // A different start time means a new attempt. It gets a new serial and waits for the
            // server to confirm it.
            if (unit.cast_issued_at != attempt->started) {
                ++unit.cast_serial;
                unit.cast_issued_at = attempt->started;
                unit.cast_pending = true;
            }
            unit.cast_issued_spell = attempt->spell;
            unit.cast_seen_at = frame.now;
        }
        // After a second without an answer the attempt no longer waits, so a server cast that
        // comes later counts as a new one.
        if (unit.cast_pending && unit.cast_issued_at &&
            *unit.cast_issued_at + unconfirmed_cast < frame.now) {
            unit.cast_pending = false;
        }
        // A new server cast that meets a waiting attempt is its confirmation and keeps the serial.
        // If the attempt made it 5 it stays 5 and the pose runs on; without a waiting attempt it
        // becomes 6.
        if (record.cast && (!unit.server_cast || unit.server_cast_start != record.cast->start)) {
            if (unit.cast_pending) {
                unit.cast_pending = false;
            } else {
                ++unit.cast_serial;
            }
        }
        // Has to come after the test above, which compares the new record with these remembered
        // values.
        unit.server_cast = record.cast.has_value();
        if (record.cast) {
            unit.server_cast_start = record.cast->start;
        }
        // Bridges the short time in which the attempt is already gone and the record does not show
        // the cast yet, so the pose does not drop out in between.
        const bool recent = unit.cast_seen_at && *unit.cast_seen_at + recent_attempt > frame.now;
        cast.casting = attempt != nullptr || record.cast || recent;
        // The server's spell comes first, then the running attempt's, then the last one issued,
        // which covers the bridged time.
        cast.spell = record.cast ? record.cast->spell
                     : attempt != nullptr ? attempt->spell
                                          : unit.cast_issued_spell;
        cast.serial = unit.cast_serial | cast_serial_bit;
    } else if (record.cast) {
        cast.casting = true;
        cast.spell = record.cast->spell;
        cast.serial = record.cast->start;
    }
    if (cast.casting) {
        cast.entry = content::find_spell(*frame.pack, cast.spell);
        if (cast.entry == nullptr) {
            if (frame.memory->warned_spells.first(cast.spell)) {
                log::warn(log_module, "a unit casts spell {}, which the content does not hold",
                          cast.spell);
            }
            cast.casting = false;
        }
    }
    return cast;
}

// Starts the attack clip ahead of the expected blow so that the two coincide, instead of waiting
// for the server's report. It expects the next blow one period after the last known swing.
void predict_swing(const Frame& frame, ZizorUnit& unit, const Conditions& is,
                   const Casting& cast, const detail::PlayContext& context) {
    // The clip of a swing whose window is not open does not block the next prediction. Any other
    // running clip does.
    const bool announced =
        unit.clip && unit.swing_start && unit.clip->start == *unit.swing_start && !unit.swing_open;
    // Attacks with a projectile speed are not predicted, nor are swings during a cast, an aura
    // pose, control, a freeze or death.
    if ((unit.clip && !announced) || is.aura_pose || is.controlled || is.frozen || !is.alive ||
        cast.casting || is.server_pose == AnimKind::Stand || is.attack == nullptr ||
        is.attack->projectile_speed) {
        return;
    }
    const auto& sequences = context.model.sequences;
    // Picked before the swing starts, because the time of the blow depends on the sequence. It is
    // kept until then, so the timing does not shift between runs; `none` records that the pick
    // found nothing and stops it from being repeated.
    if (unit.swing_variant.state == VariantPick::State::Unpicked) {
        std::optional<std::size_t> variant;
        if (!unit.alternate) {
            variant = pick_attack_variant(unit, sequences, unit.clip_variant);
        }
        unit.swing_variant = variant ? VariantPick::of(*variant) : VariantPick::none();
    }
    const std::optional<std::size_t> sequence =
        unit.swing_variant.state == VariantPick::State::Index
            ? std::optional(unit.swing_variant.index)
            : sequence_for_kind(unit, sequences, AnimKind::Attack, wc3_kind_lookup);
    if (!sequence) {
        return;
    }
    const auto blow = seconds(
        blow_offset(context.frames, context.model_id, context.model, *sequence) / 1000.0);
    // A blow 400 ms into the sequence gives a lead of 360 ms. One within the first 40 ms gives 0,
    // never a negative lead.
    const auto lead = std::max<std::chrono::nanoseconds>(blow - swing_lead_margin,
                                                         std::chrono::nanoseconds{0});
    if (unit_in_reach(*frame.session, *frame.pack, unit.unit, is.attack->range, 0.0f,
                      frame.now) == Reach::No) {
        return;
    }
    // A swing period stored on the unit comes before the content's interval. The interval is
    // widened to 64 bits and multiplied before the division, which avoids overflow and keeps
    // fractions of a second: twice the tick rate gives 2000 ms.
    const net::Clock::duration period =
        unit.swing_period
            ? *unit.swing_period
            : std::chrono::milliseconds(static_cast<std::int64_t>(is.attack->interval) * 1000 /
                                        content::tick_rate);
    // A first swing has nothing to count from and is not predicted.
    if (!unit.last_swing_at) {
        return;
    }
    const Instant next = *unit.last_swing_at + period;
    // This blow has had its swing already. Without the test, a swing closed early could start
    // again within the same 100 ms.
    if (unit.swing_played == next) {
        return;
    }
    const Instant start = next - lead;
    // With the last swing at 10.0 s, a period of 2 s and a blow at 400 ms, the next blow is due at
    // 12.0 s. The swing may then start from 11.64 s to 11.74 s; after that it is left out rather
    // than shown late.
    if (frame.now < start || frame.now > start + late_swing) {
        return;
    }
    // One instant is used for the clip, the swing and the variant, since close_swing_window and
    // choose compare these for equality. Reading the clock again for one of them would break the
    // link.
    const Instant s = clock_now(*frame.net);
    unit.clip_variant_start = s;
    // choose finds this variant under the clip's start time and plays the same sequence that the
    // blow was timed with.
    unit.clip_variant = unit.swing_variant;
    unit.swing_variant = VariantPick{};
    unit.swing_start = s;
    unit.swing_blow_at = s + blow;
    unit.swing_open = true;
    unit.swing_played = next;
    unit.clip = event_clip(s, AnimKind::Attack);
    unit.clip->end = s + swing_clip;
}

// Settles the kind by rank: death, then a cast, then a clip, then walking or the pose at rest.
// Victory can replace a plain stand, and an aura pose replaces anything while health is left. The
// sequence is then looked up for that kind, and the fidgets, the looping and the cast timing come
// last.
Choice choose(const Frame& frame, ZizorUnit& unit, const Conditions& is, const Casting& cast,
              const protocol::UnitState& record, bool has_gesture, const wc3::ModelAsset& model) {
    const auto& sequences = model.sequences;
    Choice choice;
    choice.alive_health = record.health != 0;
    choice.frozen = is.frozen;
    choice.moving = is.moving;
    bool on_clip = false;
    if (!is.alive) {
        choice.kind = AnimKind::Death;
    } else if (cast.casting) {
        choice.kind = AnimKind::Spell;
        // The first part of a key names its source: 0 a cast, 1 a clip, 2 a fidget, 3 an aura
        // pose. The rest tells two showings from the same source apart.
        choice.key = PoseKey{0, 0, cast.serial, {}};
    } else if (unit.clip) {
        on_clip = true;
        choice.kind = unit.clip->kind;
        choice.key = PoseKey{1, 0, 0, unit.clip->start};
    } else {
        choice.kind = is.moving ? AnimKind::Walk : is.server_pose;
    }
    // Asks for the sequence too, so a winner whose model has no victory animation goes on
    // standing.
    if (choice.kind == AnimKind::Stand &&
        std::find(frame.winners.begin(), frame.winners.end(), unit.unit) != frame.winners.end() &&
        sequence_for_kind(unit, sequences, AnimKind::Victory, wc3_kind_lookup)) {
        choice.kind = AnimKind::Victory;
    }

    // If the model lacks the named sequence, the choice stays empty and the lookup by kind further
    // down fills it.
    if (on_clip && unit.clip->sequence_name) {
        choice.sequence = find_sequence_named(sequences, *unit.clip->sequence_name);
    }
    // Tests the health rather than `alive`, so a unit that feigns death can still take the pose of
    // an aura it wears.
    if (record.health != 0 && is.aura_pose) {
        choice.kind = AnimKind::AuraPose;
        choice.key = PoseKey{3, is.aura_pose->first, 0, {}};
        choice.sequence = is.aura_pose->second;
    }
    // A clip keeps one variant for its whole length: a new one is picked when the stored variant
    // belongs to another start time. Without this the attack could change its sequence in the
    // middle of a swing.
    if (!choice.sequence && choice.kind == AnimKind::Attack && on_clip && !unit.alternate) {
        if (unit.clip_variant.state == VariantPick::State::Unpicked ||
            unit.clip_variant_start != unit.clip->start) {
            const std::optional<std::size_t> picked =
                pick_attack_variant(unit, sequences, unit.clip_variant);
            unit.clip_variant = picked ? VariantPick::of(*picked) : VariantPick::none();
            unit.clip_variant_start = unit.clip->start;
        }
        if (unit.clip_variant.state == VariantPick::State::Index) {
            choice.sequence = unit.clip_variant.index;
        }
    }
    if (!choice.sequence) {
        choice.sequence = sequence_for_kind(unit, sequences, choice.kind, wc3_kind_lookup);
    }
    if (cast.casting && choice.kind == AnimKind::Spell &&
        cast.entry->cast.kind == content::SpellCast::Kind::Channel) {
        constexpr auto channel = static_cast<std::uint8_t>(AnimKind::Channel);
        auto cached = unit.sequence_cache.find(channel);
        // A failed search is cached as well, so a model without either channel sequence is
        // searched once for this unit and not on every run.
        if (cached == unit.sequence_cache.end()) {
            std::optional<std::size_t> found = find_sequence_named(sequences, "stand channel");
            if (!found) {
                found = find_sequence_named(sequences, "spell channel");
            }
            cached = unit.sequence_cache.emplace(channel, found).first;
        }
        if (cached->second) {
            choice.kind = AnimKind::Channel;
            choice.sequence = cached->second;
        } else {
            // The ordinary spell sequence stands in for the missing channel one. The flag stops it
            // from looping and keeps time_cast away from it.
            choice.channel_fallback = true;
        }
    }
    if (choice.kind == AnimKind::Stand && !has_gesture) {
        // A running fidget keeps its sequence and its key until its end time, so it counts as the
        // same showing throughout.
        if (unit.fidget_until && *unit.fidget_until > frame.now) {
            choice.sequence = unit.fidget_sequence;
            choice.key = PoseKey{2, 0, 0, *unit.fidget_until};
        } else {
            unit.fidget_until.reset();
            const std::uint32_t draw = next_random(unit.rng);
            if (!unit.next_fidget_at) {
                // The upper 24 bits of the draw, divided by 2^24, give a fraction from 0 to just
                // under 1. Half of the range, 8388608, gives 6 + 8 * 0.5 = 10 s.
                unit.next_fidget_at =
                    frame.now + seconds(fidget_after + fidget_spread * (draw >> 8) / 16777216.0);
            } else if (*unit.next_fidget_at <= frame.now) {
                // Cleared so that a new wait is drawn once this fidget is over, or on the next run
                // if the model has none.
                unit.next_fidget_at.reset();
                // Collected once for the unit, leaving out the sequence it stands in now. An empty
                // list is kept too and means that it never fidgets.
                if (!unit.fidget_sequences) {
                    std::vector<std::size_t> found;
                    for (std::size_t i = 0; i < sequences.size(); ++i) {
                        const auto length =
                            static_cast<std::uint32_t>(detail::sequence_ms(sequences[i]));
                        if (i != choice.sequence &&
                            content::is_idle_stand(sequences[i].name, length)) {
                            found.push_back(i);
                        }
                    }
                    unit.fidget_sequences = std::move(found);
                }
                if (!unit.fidget_sequences->empty()) {
                    const std::uint32_t pick = next_random(unit.rng);
                    unit.fidget_sequence =
                        (*unit.fidget_sequences)[pick % unit.fidget_sequences->size()];
                    unit.fidget_until =
                        frame.now + seconds(detail::sequence_ms(sequences[unit.fidget_sequence]) /
                                            1000.0);
                    choice.sequence = unit.fidget_sequence;
                    choice.key = PoseKey{2, 0, 0, *unit.fidget_until};
                }
            }
        }
    } else {
        // Any other pose, or a gesture, ends the fidget and drops the wait, so standing still
        // again starts a fresh one.
        unit.next_fidget_at.reset();
        unit.fidget_until.reset();
    }

    const bool cast_key = choice.key.tag == 0;
    const AnimKind k = choice.kind;
    // A cast's spell sequence loops unless it stands in for a channel, and time_cast may still
    // turn the loop off. Under a clip's key a spell plays once, as attack and death do in both
    // cases.
    choice.loop = cast_key
                      ? !(k == AnimKind::Attack || k == AnimKind::Death ||
                          (k == AnimKind::Spell && choice.channel_fallback))
                      : !(k == AnimKind::Attack || k == AnimKind::Spell || k == AnimKind::Death);
    if (k == AnimKind::Spell && !choice.channel_fallback && cast.casting) {
        time_cast(frame, choice, cast, record);
    }
    return choice;
}

// Gives a spell with a cast time its length in milliseconds, so its sequence can be fitted to the
// cast and played once. Other kinds of cast return untouched.
void time_cast(const Frame& frame, Choice& choice, const Casting& cast,
               const protocol::UnitState& record) {
    if (cast.entry->cast.kind != content::SpellCast::Kind::CastTime) {
        return;
    }
    const float own =
        static_cast<float>(cast.entry->cast.ticks) * 1000.0f / content::ticks_per_second;
    choice.loop = false;
    // Until the server's record shows this same spell, the length comes from the content.
    // Afterwards the server's own start and end count, and they may span a different time.
    if (!record.cast || record.cast->spell != cast.spell) {
        choice.cast_duration = own;
        return;
    }
    const float from = static_cast<float>(record.cast->start);
    const float to = static_cast<float>(record.cast->end);
    choice.cast_duration = (to - from) * 1000.0f / content::ticks_per_second;
    if (frame.tick_now) {
        // Clamped because the estimated server tick can pass the end before a snapshot clears the
        // cast.
        choice.remaining = std::max(static_cast<float>((record.cast->end - *frame.tick_now) *
                                                       1000.0 / content::ticks_per_second),
                                    0.0f);
    }
}

// A roster entry is a hero if it has a class, else a pet if it maps to one, else a dummy. A class
// or pet that the content does not hold gives 0, so reach is then measured to that unit's centre.
float roster_radius(const content::Pack& pack, const protocol::RosterEntry& entry) {
    if (entry.class_id) {
        const content::ClassEntry* hero = content::find_class(pack, *entry.class_id);
        return hero != nullptr ? hero->radius : 0.0f;
    }
    if (const std::optional<std::uint8_t> kind = roster_pet(entry)) {
        const content::PetEntry* pet = content::find_pet(pack, *kind);
        return pet != nullptr ? pet->radius : 0.0f;
    }
    return dummy_radius;
}

// Goes through a double duration, so fractions of a second survive; what is left below a
// nanosecond is cut off.
std::chrono::nanoseconds seconds(double value) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(value));
}

}  // namespace

}  // namespace vornhall::play
