/*
 * Turns a frame's server events into clips on the units and into the instants at which their blows
 * show. start_event_clips drops last frame's instants, then for each tick's batch collects which
 * spells struck before it hands the events to an EventPass, whose cast, shot and swing set the
 * unit's clip. Melee swings and striking physical casts go through start_blow_clip, which keeps a
 * swing already showing or starts the new clip; the swing fields on the unit tie these steps
 * together. Separately, blow_offset poses a model through a sequence to find its blow and caches
 * the answer.
 */
#include "client/play/scene/blows.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

#include "engine/core/log.hpp"

#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/shared/clock.hpp"
#include "client/wc3/animation/pose.hpp"
#include "client/wc3/model/weapon_nodes.hpp"
#include "content/pack/lookups.hpp"
#include "content/ticks.hpp"
#include "content/visuals/lookups.hpp"
#include "protocol/sim_types.hpp"

namespace vornhall::play {

using namespace ecs;

namespace {

constexpr std::string_view log_module = "scene";

/// Milliseconds between the samples of a measured sequence.
constexpr float sample_step_ms = 10.0f;
/// The share of a sequence at which an unmeasured blow lands.
constexpr float default_share = 0.4f;
/// Slower peaks (units a second) are no swing.
constexpr float slowest_swing = 150.0f;
/// A measured blow lies within these shares of the sequence.
constexpr float earliest_share = 0.15f;
constexpr float latest_share = 0.85f;
/// An event clip's length, a started blow's lead, and the window in which a predicted swing
/// answers for the server's blow.
constexpr std::chrono::milliseconds clip_length{800};
constexpr std::chrono::milliseconds blow_lead{150};
constexpr std::chrono::milliseconds kept_before{250};
constexpr std::chrono::milliseconds kept_after{300};
// When the server's blow closes a swing still open, the blow is shown no sooner than this after
// now.
constexpr std::chrono::milliseconds least_hold{50};
/// A shot's missile leaves this long after the model's release point.
constexpr float shot_delay = 0.12f;

float measure_blow(const wc3::ModelAsset& model, std::size_t sequence);
std::vector<std::pair<std::size_t, glm::vec3>> hand_candidates(const wc3::ModelAsset& model);

struct HitPair {
    std::uint16_t unit = 0;
    content::SpellId spell = 0;
    // The set of pairs needs this ordering: by unit, then by spell.
    auto operator<=>(const HitPair&) const = default;
};

/// One tick's events applied to the units.
struct EventPass {
    const content::Pack& pack;
    const content::visuals::Visuals& visuals;
    const UnitEntities& units;
    Blows& blows;
    Query<ZizorUnit&>& shown;
    ClipMemory& memory;
    // Read once per frame, so events handled in the same frame share one instant, even from
    // different ticks.
    Instant now{};
    // Replaced for each batch, so a cast is paired only with damage and dodges of its own tick.
    std::set<HitPair> hits{};

    std::optional<Mut<ZizorUnit>> unit_of(std::uint16_t id);
    void cast(std::uint16_t caster, content::SpellId spell);
    void shot(std::uint16_t shooter);
    void swing(std::uint16_t attacker);
};

std::set<HitPair> hit_pairs(const std::vector<protocol::SimEvent>& events);
std::chrono::nanoseconds seconds(double value);

}  // namespace

std::vector<float> segment_speeds(std::vector<glm::vec3> points) {
    std::vector<float> speeds;
    // Also keeps size() - 1 below from wrapping to a huge count on an empty path.
    if (points.size() < 2) {
        return speeds;
    }
    speeds.reserve(points.size() - 1);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        // Points 2 units apart give 2 × 1000 / 10 = 200 units a second.
        speeds.push_back(glm::distance(points[i], points[i + 1]) * 1000.0f / sample_step_ms);
    }
    return speeds;
}

float blow_offset(ImpactFrames& frames, asset::AssetId<wc3::ModelAsset> id,
                  const wc3::ModelAsset& model, std::size_t sequence) {
    const ImpactKey key{id, sequence};
    // Posing a whole sequence is costly, so it is done once per model id and sequence; fallback
    // answers and the 0 of a missing sequence are kept too.
    if (const auto known = frames.offsets.find(key); known != frames.offsets.end()) {
        return known->second;
    }
    const float answer = measure_blow(model, sequence);
    frames.offsets.emplace(key, answer);
    return answer;
}

const content::CheckedAutoAttack* unit_auto_attack(const content::Pack& pack,
                                                   const ZizorUnit& unit) noexcept {
    if (unit.is_hero) {
        const content::ClassEntry* hero = content::find_class(pack, unit.class_id);
        // The pointer leads into the found entry and is valid only as long as that entry is.
        return hero != nullptr && hero->auto_attack ? &*hero->auto_attack : nullptr;
    }
    if (unit.is_pet) {
        const content::PetEntry* pet = content::find_pet(pack, unit.pet);
        return pet != nullptr && pet->auto_attack ? &*pet->auto_attack : nullptr;
    }
    return nullptr;
}

Clip event_clip(Instant now, AnimKind kind) {
    Clip clip;
    clip.start = now;
    clip.end = now + clip_length;
    clip.kind = kind;
    return clip;
}

Instant start_blow_clip(ZizorUnit& unit, Instant now, Clip clip) {
    // The swing counts as showing only while the unit's clip still has the start noted in
    // swing_start; a clip that began at another instant has replaced it.
    if (unit.clip && unit.swing_start && *unit.swing_start == unit.clip->start &&
        unit.swing_blow_at >= now - kept_before && unit.swing_blow_at <= now + kept_after) {
        if (unit.swing_open) {
            unit.swing_open = false;
            // A blow that was due 100 ms ago moves to 50 ms from now, while one due in 200 ms
            // stays where it is.
            unit.swing_blow_at = std::max(unit.swing_blow_at, now + least_hold);
        }
        // A closed swing whose blow has passed answers now, never an instant in the past. The clip
        // passed in is dropped on this path.
        return unit.swing_blow_at <= now ? now : unit.swing_blow_at;
    }
    // A clip that starts later than now counts its lead from its own start, so the blow never
    // comes before the clip.
    const Instant start = std::max(now, clip.start);
    const Instant blow = start + blow_lead;
    // Noting the clip's own start is what lets a later event recognise this clip as the swing and
    // keep it.
    unit.swing_start = clip.start;
    unit.swing_blow_at = blow;
    unit.swing_open = false;
    clip.blow_lead = static_cast<float>(blow_lead.count());
    unit.clip = std::move(clip);
    return blow;
}

std::optional<float> blow_delay_left(const Blows& blows, std::uint16_t unit, Instant now) {
    const auto at = blows.at.find(unit);
    if (at == blows.at.end() || at->second <= now) {
        return std::nullopt;
    }
    const float left = std::chrono::duration<float>(at->second - now).count();
    // A blow 150 ms away gives 0.15; one 900 ms away is cut to 0.6.
    return std::min(left, most_blow_delay);
}

void set_blow_instant(Blows& blows, std::uint16_t unit, Instant at) { blows.at[unit] = at; }

void start_event_clips(MessageReader<online::ServerEvent> events, NonSend<online::NetState> net,
                       Res<Content> content, Res<content::visuals::Visuals> visuals,
                       Res<UnitEntities> units, ResMut<Blows> blows, Query<ZizorUnit&> shown,
                       Local<ClipMemory> memory) {
    // Clearing comes before the early return, so a frame without events leaves no old instants
    // behind. The check avoids touching the resource when there is nothing to clear.
    if (!blows.get().at.empty()) {
        blows->at.clear();
    }
    if (events.is_empty()) {
        return;
    }
    // The pass writes the blows past change detection, so a frame that records none does not mark
    // them changed; set_changed at the end makes up for it.
    EventPass pass{*content->pack, *visuals, *units, blows.bypass_change_detection(), shown,
                   *memory};
    pass.now = clock_now(*net);
    bool blew = false;
    for (const online::ServerEvent& published : events.read()) {
        const protocol::server::Events* batch = online::tick_events_of(published);
        if (batch == nullptr) {
            continue;
        }
        // Gathered over the whole batch first, because cast must know whether its spell struck
        // wherever the damage or dodge stands in the list.
        pass.hits = hit_pairs(batch->events);
        const std::size_t before = pass.blows.at.size();
        for (const protocol::SimEvent& event : batch->events) {
            if (const auto* went_off = std::get_if<protocol::event::CasterEvent<2>>(&event)) {
                pass.cast(went_off->caster, went_off->second);
            } else if (const auto* launch = std::get_if<protocol::event::Event8>(&event)) {
                if (!launch->fourth) {
                    pass.shot(launch->unit);
                }
            } else if (const auto* damage = std::get_if<protocol::event::Damage>(&event)) {
                // Damage naming a spell reaches the clips through hit_pairs and cast instead, and
                // aura damage starts no swing.
                if (!damage->spell && !damage->aura) {
                    pass.swing(damage->source);
                }
            } else if (const auto* dodge = std::get_if<protocol::event::Dodge>(&event)) {
                if (!dodge->spell) {
                    pass.swing(dodge->source);
                }
            }
        }
        // The map starts the frame empty, so the first instant recorded always makes it grow. A
        // later batch may only replace instants and leave the size alone, but blew then stays
        // true.
        blew = blew || pass.blows.at.size() != before;
    }
    if (blew) {
        blows.set_changed();
    }
}

namespace {

float measure_blow(const wc3::ModelAsset& model, std::size_t sequence) {
    if (sequence >= model.sequences.size()) {
        return 0.0f;
    }
    const wc3::Sequence& played = model.sequences[sequence];
    // A sequence whose end lies before its start counts as having no length and so falls back to
    // 0.
    const float length =
        played.end >= played.start ? static_cast<float>(played.end - played.start) : 0.0f;
    const float fallback = default_share * length;
    // NOTE: a streamed model's sequence may be very long; posing it every 10 ms would stall
    // the frame, so such sequences keep the default share.
    if (length > longest_measured_ms) {
        return fallback;
    }
    const auto steps = static_cast<std::size_t>(length / sample_step_ms);
    // A 39 ms sequence has 3 steps and falls back; one of 40 ms has 4 and is measured.
    if (steps <= 3) {
        return fallback;
    }
    const std::vector<std::pair<std::size_t, glm::vec3>> candidates = hand_candidates(model);
    if (candidates.empty()) {
        return fallback;
    }
    std::vector<std::vector<glm::vec3>> paths(candidates.size());
    // Both ends are sampled: 1,000 ms gives 101 poses and so 100 speeds per candidate.
    for (std::size_t i = 0; i <= steps; ++i) {
        const std::vector<glm::mat4> pose =
            wc3::pose_nodes(model, sequence, sample_step_ms * static_cast<float>(i));
        for (std::size_t c = 0; c < candidates.size(); ++c) {
            const auto& [node, pivot] = candidates[c];
            // A node the pose does not reach rests at its pivot, so its speed is 0 and it cannot
            // pass for a swing.
            paths[c].push_back(node < pose.size() ? glm::vec3(pose[node] * glm::vec4(pivot, 1.0f))
                                                  : pivot);
        }
    }
    std::vector<float> kept;
    float kept_peak = -std::numeric_limits<float>::infinity();
    for (std::vector<glm::vec3>& path : paths) {
        std::vector<float> speeds = segment_speeds(std::move(path));
        const float peak = speeds.empty() ? -std::numeric_limits<float>::infinity()
                                          : *std::max_element(speeds.begin(), speeds.end());
        // NOTE: ties go to the later candidate.
        if (kept.empty() || !(peak < kept_peak)) {
            kept = std::move(speeds);
            kept_peak = peak;
        }
    }
    if (kept.empty()) {
        return fallback;
    }
    const auto peak_at = std::max_element(kept.begin(), kept.end());
    const float peak = std::max(*peak_at, 0.0f);
    if (peak < slowest_swing) {
        return fallback;
    }
    auto index = static_cast<std::size_t>(peak_at - kept.begin());
    // With a peak of 400 at step 30 followed by 390, 250 and 190, step 33 is the first below 200,
    // so the blow is at 330 ms. If the speed never falls that far, the peak's own step stands.
    for (std::size_t j = index; j < kept.size(); ++j) {
        if (kept[j] < peak * 0.5f) {
            index = j;
            break;
        }
    }
    // In a 1,000 ms sequence the answer is held within 150 to 850 ms, so a peak at either end
    // cannot put the blow there.
    return std::clamp(static_cast<float>(index) * sample_step_ms, earliest_share * length,
                      latest_share * length);
}

std::vector<std::pair<std::size_t, glm::vec3>> hand_candidates(const wc3::ModelAsset& model) {
    std::vector<std::pair<std::size_t, glm::vec3>> found;
    // Weapons go in before the named nodes, so on equal peaks measure_blow prefers a hand or held
    // node.
    for (const wc3::TrailedWeapon& weapon : wc3::find_weapon_nodes(model, {})) {
        found.emplace_back(weapon.node, weapon.base);
    }
    for (std::size_t i = 0; i < model.nodes.size(); ++i) {
        std::string name = model.nodes[i].name;
        for (char& c : name) {
            // Lowers ASCII letters only, so that names match whatever their case.
            c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        }
        if (name.find("hand") != std::string::npos || name.starts_with("held")) {
            const wc3::Vec3& pivot = model.nodes[i].pivot;
            found.emplace_back(i, glm::vec3{pivot[0], pivot[1], pivot[2]});
        }
    }
    return found;
}

std::set<HitPair> hit_pairs(const std::vector<protocol::SimEvent>& events) {
    std::set<HitPair> hits;
    for (const protocol::SimEvent& event : events) {
        if (const auto* damage = std::get_if<protocol::event::Damage>(&event)) {
            if (damage->spell && !damage->aura) {
                // A spell that strikes five targets in one tick still leaves a single pair.
                hits.insert({damage->source, *damage->spell});
            }
        } else if (const auto* dodge = std::get_if<protocol::event::Dodge>(&event)) {
            if (dodge->spell) {
                hits.insert({dodge->source, *dodge->spell});
            }
        }
    }
    return hits;
}

std::chrono::nanoseconds seconds(double value) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(value));
}

std::optional<Mut<ZizorUnit>> EventPass::unit_of(std::uint16_t id) {
    const auto entity = units.units.find(id);
    if (entity == units.units.end()) {
        return std::nullopt;
    }
    // The entity may be known by id and yet not be found by the query, so both lookups can fail.
    Maybe<Mut<ZizorUnit>> unit = shown.get(entity->second);
    if (!unit) {
        return std::nullopt;
    }
    return std::move(*unit);
}

void EventPass::cast(std::uint16_t caster, content::SpellId spell) {
    std::optional<Mut<ZizorUnit>> unit = unit_of(caster);
    if (!unit) {
        return;
    }
    const content::SpellEntry* entry = content::find_spell(pack, spell);
    if (entry == nullptr) {
        if (memory.warned_spells.first(spell)) {
            log::warn(log_module, "a cast names spell {}, which the content does not hold", spell);
        }
        return;
    }
    const AnimKind kind =
        entry->school == content::School::Physical ? AnimKind::Attack : AnimKind::Spell;
    Clip clip = event_clip(now, kind);
    if (const content::visuals::SpellLook* look = content::visuals::spell_visuals(visuals, spell)) {
        if (look->spin) {
            (*unit)->spin_at = now;
            (*unit)->spin_length = *look->spin;
        }
        if (look->still) {
            // The spin above is already set; the clip and any swing showing are left as they are.
            return;
        }
        clip.sequence_name = look->animation;
        clip.hold = look->whole_body;
    }
    ZizorUnit& shown_unit = **unit;
    if (kind == AnimKind::Attack) {
        // Only a physical spell that struck or was dodged in this tick records a blow, and it may
        // be answered by the swing already showing.
        if (hits.contains({caster, spell})) {
            set_blow_instant(blows, caster, start_blow_clip(shown_unit, now, std::move(clip)));
            return;
        }
        // A physical cast that struck nothing and names no sequence of its own leaves a showing
        // swing alone until 250 ms after its blow, so the swing is not restarted.
        if (!clip.sequence_name && shown_unit.swing_start &&
            now <= shown_unit.swing_blow_at + kept_before && shown_unit.clip &&
            shown_unit.clip->start == *shown_unit.swing_start) {
            return;
        }
    }
    // Forgets the swing, so that start_blow_clip cannot take this clip for one.
    shown_unit.swing_start.reset();
    shown_unit.clip = std::move(clip);
}

void EventPass::shot(std::uint16_t shooter) {
    std::optional<Mut<ZizorUnit>> unit = unit_of(shooter);
    if (!unit) {
        return;
    }
    const content::CheckedAutoAttack* attack = unit_auto_attack(pack, unit->get());
    if (attack == nullptr || !attack->projectile_speed) {
        return;
    }
    float release = 0.0f;
    if (unit->get().is_hero) {
        if (const auto* looks = content::visuals::class_visuals(visuals, unit->get().class_id)) {
            release = looks->shot_release;
        }
    } else if (const auto* looks = content::visuals::pet_visuals(visuals, unit->get().pet)) {
        release = looks->shot_release;
    }
    Clip clip = event_clip(now, AnimKind::Attack);
    // A release at 0.5 s gives an offset of 380 ms; one at 0.12 s or earlier gives 0.
    clip.offset = std::max(0.0f, release - shot_delay) * 1000.0f;
    (*unit)->swing_start.reset();
    (*unit)->clip = std::move(clip);
}

void EventPass::swing(std::uint16_t attacker) {
    std::optional<Mut<ZizorUnit>> unit = unit_of(attacker);
    if (!unit) {
        return;
    }
    const content::CheckedAutoAttack* attack = unit_auto_attack(pack, unit->get());
    if (attack == nullptr || attack->projectile_speed) {
        return;
    }
    ZizorUnit& swinging = **unit;
    // The content holds the interval in ticks; here it becomes seconds, to compare with the gap.
    const double interval = static_cast<double>(attack->interval) / content::ticks_per_second;
    if (swinging.last_swing_at) {
        const double gap = std::max(
            std::chrono::duration<double>(now - *swinging.last_swing_at).count(), 0.0);
        // With a 2 s interval, gaps from 0.8 to 3.4 s count as the period. Two swings in one
        // frame, or a long pause between fights, leave the earlier period in place.
        if (gap >= 0.4 * interval && gap <= 1.7 * interval) {
            swinging.swing_period = seconds(gap);
        }
    }
    // Set even when the gap was refused, so the next gap is measured from this swing.
    swinging.last_swing_at = now;
    set_blow_instant(blows, attacker,
                     start_blow_clip(swinging, now, event_clip(now, AnimKind::Attack)));
}

}  // namespace

}  // namespace vornhall::play
