/*
 * Keeps a small fish model circling each visible hero whose unit in the newest snapshot carries a
 * Legendary fish's aura. A first system compares the snapshot with the swimmers it remembers,
 * drops those that no longer fit and spawns the missing ones. A second system, run after it,
 * places and turns each swimmer from the time since its spawn, so nothing is accumulated from
 * frame to frame. The two share no resource of their own: the `Swimmer` component carries the
 * start angle, spawn time and owner from one to the other. The remembered table is what keeps a
 * unit from getting a second swimmer.
 */
#include "client/play/fishing/trophy.hpp"

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

#include "engine/app/time.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/render/material.hpp"
#include "engine/transform/transform.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/fishing/fishing.hpp"
#include "client/play/fishing/lines.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/trail.hpp"
#include "client/wc3/model/records.hpp"
#include "client/wc3/sound/sound.hpp"
#include "content/pack/lookups.hpp"
#include "protocol/snapshot.hpp"
#include "session/session.hpp"

namespace vornhall::play::fishing {

using namespace vornhall::ecs;
using transform::InheritedVisibility;
using transform::Transform;

namespace {

/// The content, the fish stock and the units.
struct TrophyWorld : ParamGroup {
    OptRes<Content> content;
    Res<FishStock> stock;
    // When this is missing, the sync treats it as a world without units rather than stopping.
    OptRes<UnitEntities> units;
};

/// What `sync_trophy_swimmers` keeps from frame to frame.
struct TrophyMemory {
    /// A Legendary fish's Well Fed aura to the fish's place in the fish content.
    std::unordered_map<content::AuraId, std::size_t> legend_auras;
    /// A unit to the fish shown for it and its swimmer.
    std::unordered_map<std::uint16_t, std::pair<std::size_t, Entity>> swimmers;
};

/// The hero entities a swimmer may circle: their place and whether they are seen.
using Heroes = Query<const Transform&, const InheritedVisibility&, Without<Swimmer>>;

void sync_trophy_swimmers(Res<Time> time, NonSend<online::NetState> net, TrophyWorld waters,
                          Heroes heroes, Query<Entity> alive, Local<TrophyMemory> memory,
                          Commands cmds);
void move_trophy_swimmers(Res<Time> time, OptRes<UnitEntities> units,
                          Query<const Swimmer&, Transform&> swimmers,
                          Query<const Transform&, Without<Swimmer>> owners);

/// 2π as a 32-bit float.
constexpr float full_turn = 6.2831855f;
/// The golden angle, radians.
constexpr float golden_angle = 2.399963f;
/// How far ahead along the circle a swimmer looks, radians.
constexpr float look_ahead = 0.02f;

/// A hero that a swimmer should circle: the fish's place and the hero's transform.
struct Qualified {
    // Index into `FishContent::fish`, the same number that `legend_auras` holds, so it is valid
    // only for that list.
    std::size_t fish = 0;
    Transform placed;
};

void fill_legend_auras(const content::fishing::FishContent& fish, const content::Pack& pack,
                       TrophyMemory& memory);
std::optional<Qualified> legendary_fish_of(std::uint16_t unit, const UnitEntities& units,
                                           const Heroes& heroes, const protocol::Snapshot* newest,
                                           const TrophyMemory& memory);
Entity spawn_swimmer(Commands& cmds, std::uint16_t unit, const Transform& hero, float now,
                     const content::fishing::Fish& fish, const content::fishing::Family& family);

}  // namespace

void TrophyPlugin::build(App& app) const {
    app.add_systems(Update,
                    chain(sync_trophy_swimmers, move_trophy_swimmers).in_set(PlaySet::Present));
}

// The id is never negative, so the result lies from 0 up to, but not including, a whole turn. Ids
// 1, 2 and 3 give about 2.40, 4.80 and 0.92, the last being 7.20 less one turn of 6.28.
float swimmer_start_angle(std::uint16_t unit) noexcept {
    return std::fmod(static_cast<float>(unit) * golden_angle, full_turn);
}

// The doubled angle in the height makes the two bobs per lap. Angle 0 gives (1, 1.2, 0), and an
// eighth of a turn gives the highest point, 1.35. The point is an offset along the world's axes,
// so a hero turning on the spot does not swing the fish around.
glm::vec3 swimmer_circle_point(float a) noexcept {
    return {std::cos(a), 0.15f * std::sin(2.0f * a) + 1.2f, std::sin(a)};
}

namespace {

// Works in two passes over the same snapshot: first it removes what no longer holds, then it adds
// what is missing. The order matters, because a hero who changes from one Legendary fish to
// another loses the old swimmer in the first pass and, with its entry gone, gets the new one in
// the second pass of the same frame.
void sync_trophy_swimmers(Res<Time> time, NonSend<online::NetState> net, TrophyWorld waters,
                          Heroes heroes, Query<Entity> alive, Local<TrophyMemory> memory,
                          Commands cmds) {
    if (!waters.stock->content) {
        return;
    }
    const content::fishing::FishContent& fish = *waters.stock->content;
    // An empty table stands for "not filled yet", so the filling is tried again each frame until
    // the pack is there and yields an aura. After that the table is kept for as long as the
    // system's local memory lives.
    if (memory->legend_auras.empty() && waters.content && waters.content->pack) {
        fill_legend_auras(fish, *waters.content->pack, *memory);
    }
    // Without a live session or a snapshot `newest` is null, no unit qualifies, and the first pass
    // clears all swimmers.
    const session::GameSession* live = online::live_session(*net);
    const protocol::Snapshot* newest = live != nullptr ? session::newest_snapshot(*live) : nullptr;
    // The fallback is static so that the reference below stays valid for the whole call. With no
    // units, the first pass still runs and removes what is left over.
    static const UnitEntities nobody{};
    const UnitEntities& shown = waters.units ? waters.units.get() : nobody;
    // The iterator advances only for a swimmer that stays; otherwise `erase` hands back the next
    // one. Incrementing in the loop header as well would skip entries.
    for (auto kept = memory->swimmers.begin(); kept != memory->swimmers.end();) {
        const auto& [unit, swimmer] = *kept;
        const std::optional<Qualified> now =
            legendary_fish_of(unit, shown, heroes, newest, *memory);
        if (now && now->fish == swimmer.first) {
            ++kept;
            continue;
        }
        // The entity may already be gone, since leaving the world despawns swimmers while this
        // memory persists. The entry is erased in either case, so the unit can get a new swimmer
        // later.
        if (alive.contains(swimmer.second)) {
            cmds.despawn(swimmer.second);
        }
        kept = memory->swimmers.erase(kept);
    }
    const float now = static_cast<float>(time->elapsed_secs());
    for (const auto& [unit, entity] : shown.units) {
        if (memory->swimmers.contains(unit)) {
            continue;
        }
        const std::optional<Qualified> found =
            legendary_fish_of(unit, shown, heroes, newest, *memory);
        if (!found) {
            continue;
        }
        const content::fishing::Fish& eaten = fish.fish[found->fish];
        const content::fishing::Family* family = content::fishing::family_by_id(fish, eaten.family);
        // Nothing is remembered for a fish of unknown family, so the unit is simply looked at
        // again next frame.
        if (family == nullptr) {
            continue;
        }
        const Entity swimmer = spawn_swimmer(cmds, unit, found->placed, now, eaten, *family);
        memory->swimmers.emplace(unit, std::pair{found->fish, swimmer});
    }
}

// Swimmers whose owner or owner's transform is not found stay where they were last placed;
// removing them is left to the sync.
void move_trophy_swimmers(Res<Time> time, OptRes<UnitEntities> units,
                          Query<const Swimmer&, Transform&> swimmers,
                          Query<const Transform&, Without<Swimmer>> owners) {
    if (!units) {
        return;
    }
    const float now = static_cast<float>(time->elapsed_secs());
    for (auto [swimmer, placed] : swimmers) {
        const auto owner = units->units.find(swimmer.owner);
        if (owner == units->units.end()) {
            continue;
        }
        auto hero = owners.get(owner->second);
        if (!hero) {
            continue;
        }
        // The angle comes from the time elapsed since the spawn, so the pace does not depend on
        // the frame rate. After 1.75 s of a 3.5 s lap it is the start angle plus half a turn.
        const float a = (now - swimmer.spawned_at) * full_turn / lap_seconds + swimmer.start_angle;
        const glm::vec3 p = swimmer_circle_point(a);
        placed->translation = hero->translation + p;
        // The short step to the point 0.02 radians ahead stands in for the direction of travel,
        // bobbing included. At angle 0 it is about (-0.0002, 0.006, 0.02): mostly along z and
        // slightly upward.
        const glm::vec3 d = swimmer_circle_point(a + look_ahead) - p;
        const float inverse = 1.0f / glm::length(d);
        // A step of zero length gives an infinite inverse, and a step that is not a number fails
        // too; both leave the previous rotation in place instead of writing a broken one.
        if (std::isfinite(inverse) && inverse > 0.0f) {
            placed->rotation =
                turn_onto(glm::vec3(1.0f, 0.0f, 0.0f), d * inverse, glm::vec3(0.0f, 1.0f, 0.0f));
        }
    }
}

// Looks up each Legendary fish's aura by name once, so that the per-frame check is a plain lookup
// by aura id. A fish with the id "koi" is sought as "zizor.well_fed_koi"; one without such an aura
// in the pack gets no entry and hence never a swimmer.
void fill_legend_auras(const content::fishing::FishContent& fish, const content::Pack& pack,
                       TrophyMemory& memory) {
    for (std::size_t i = 0; i < fish.fish.size(); ++i) {
        if (fish.fish[i].rarity != content::fishing::Rarity::Legendary) {
            continue;
        }
        const std::string name = fmt::format("{}.well_fed_{}", "zizor", fish.fish[i].id);
        if (const std::optional<content::AuraId> aura = content::find_aura_by_name(pack, name)) {
            memory.legend_auras[*aura] = i;
        }
    }
}

// Gives the fish and a copy of the hero's transform, or nothing if the unit has no entity, the
// entity does not match the hero query, or the unit is not in the snapshot. Both passes of the
// sync use this one test, so a swimmer is kept on the same terms on which it was spawned. With
// several Legendary auras, the first in the unit's list wins.
std::optional<Qualified> legendary_fish_of(std::uint16_t unit, const UnitEntities& units,
                                           const Heroes& heroes, const protocol::Snapshot* newest,
                                           const TrophyMemory& memory) {
    const auto entity = units.units.find(unit);
    if (entity == units.units.end() || newest == nullptr) {
        return std::nullopt;
    }
    auto hero = heroes.get(entity->second);
    if (!hero) {
        return std::nullopt;
    }
    const protocol::UnitState* state = protocol::find_snapshot_unit(*newest, unit);
    if (state == nullptr) {
        return std::nullopt;
    }
    for (const protocol::UnitAura& aura : state->auras) {
        const auto legend = memory.legend_auras.find(aura.aura);
        if (legend == memory.legend_auras.end()) {
            continue;
        }
        const auto& [placed, seen] = *hero;
        // An unseen hero does not qualify, so its swimmer is despawned. When the hero is seen
        // again a new one is spawned and starts over at the unit's start angle.
        if (!seen.visible) {
            return std::nullopt;
        }
        return Qualified{legend->second, placed};
    }
    return std::nullopt;
}

Entity spawn_swimmer(Commands& cmds, std::uint16_t unit, const Transform& hero, float now,
                     const content::fishing::Fish& fish, const content::fishing::Family& family) {
    // The same angle and time go into `Swimmer`, so at zero elapsed time the movement computes
    // exactly this starting point and the fish does not jump. The rotation is left to the movement
    // system.
    const float a0 = swimmer_start_angle(unit);
    const glm::vec3 start = hero.translation + swimmer_circle_point(a0);
    Transform placed = Transform::from_xyz(start.x, start.y, start.z);
    // A family scale of 0.5, for example, gives 0.57 here.
    placed.scale = glm::vec3(family.scale * swimmer_growth);
    return cmds
        .spawn(DespawnOnExit<InWorld>{InWorld{}}, Name{fmt::format("{} swimming", fish.id)},
               wc3::Wc3Model{family.model, 1.0f, 1.0f},
               wc3::TeamColor{render::srgb_color(1.0f, 1.0f, 1.0f, 1.0f)},
               wc3::Tint{glm::vec3(fish.tint.r, fish.tint.g, fish.tint.b)}, wc3::Wc3Animation{},
               wc3::PlaySequence{"stand"}, wc3::Silent{}, placed, Swimmer{a0, now, unit},
               trails::Trail{trails::swimmer_color, 0.0f}, trails::swimmer_puffs)
        .id();
}

}  // namespace

}  // namespace vornhall::play::fishing
