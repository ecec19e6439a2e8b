#pragma once
// Spell effects: the server's tick events become Warcraft III effect models in the world.
// A cast shows its casting glows on the caster until it ends, a spell going off shows its
// launch effects and a school-coloured flash, a launch sends a lit missile that flies with
// bend and lob and dashes to the unit it struck, and impacts, aura hits and sprung traps
// play their models. The auras of the newest snapshot keep their applied, lasting and
// removed effects and their substitute models in step, and every effect model plays its
// birth, stand and death and goes.
//
// Sections: plugin and sets · book-keeping · effect records · missiles

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/app/app.hpp"
#include "engine/ecs/entity.hpp"

#include "client/play/shared/effect_life.hpp"
#include "client/play/shared/stand_in.hpp"
#include "content/ids.hpp"
#include "content/records/schools.hpp"

namespace vornhall::play::fx {

// --- Plugin and sets ---

/// Adds `Effects`, the effects chain in `PlaySet::Present` and `reset_effects` on leaving
/// `InWorld`. Needs the network module (`NetState`, `ServerEvent`), `Content`, the loaded
/// `Visuals`, `UnitEntities`, the model assets and the frame's time; a missing resource
/// skips the system that needs it that frame, with the application's warning.
struct EffectsPlugin {
    void build(ecs::App& app) const;
};

/// The effects chain's phases, run one after the other inside `PlaySet::Present`.
enum class EffectsSet : std::uint8_t {
    /// Tick events, aura effects and substitute models: after it every effect of the frame's
    /// events and auras is spawned and every ended one marked `ending`.
    Events = 0,
    /// Looks that auras lay on the units' own models (skins, weapon and body glows).
    Looks = 1,
    /// Missiles flown, substitutes moved with their units, effect lives aged.
    Motion = 2,
};

// --- Book-keeping ---

/// A unit and one of the auras it carries.
struct AuraOnUnit {
    std::uint16_t unit = 0;
    content::AuraId aura = 0;
    bool operator==(const AuraOnUnit&) const = default;
};

struct AuraOnUnitHash {
    [[nodiscard]] std::size_t operator()(const AuraOnUnit& key) const noexcept {
        return std::hash<std::uint32_t>{}((std::uint32_t{key.unit} << 16U) | key.aura);
    }
};

/// The lasting effects of one aura on one unit.
struct AuraLooks {
    /// The unit that applied the aura, as first seen.
    std::uint16_t source = 0;
    /// The entities of the aura's lasting effects (empty for an aura without visuals).
    std::vector<ecs::Entity> effects;
    bool operator==(const AuraLooks&) const = default;
};

/// A launch whose spell shows its impact at the hit without a missile of its own.
struct PendingImpact {
    content::SpellId spell = 0;
    /// The unit that shot it.
    std::uint16_t shooter = 0;
    bool operator==(const PendingImpact&) const = default;
};

/// A substitute model shown in a unit's place.
struct StandInEntry {
    ecs::Entity entity;
    /// The model asset path it shows.
    std::string model;
    bool operator==(const StandInEntry&) const = default;
};

/// What the effects remember between frames (resource). An entity kept here may have been
/// despawned by its life since; every reader skips such entities. Emptied when `InWorld` is
/// left.
struct Effects {
    /// A caster's casting effects for its current cast.
    std::unordered_map<std::uint16_t, std::vector<ecs::Entity>> casting;
    /// The lasting effects of each (unit, aura) of the newest snapshot.
    std::unordered_map<AuraOnUnit, AuraLooks, AuraOnUnitHash> aura_effects;
    /// The missile flying for each launched projectile id.
    std::unordered_map<std::uint32_t, ecs::Entity> missiles;
    /// Launches without a missile whose impact shows at their hit, by projectile id.
    std::unordered_map<std::uint32_t, PendingImpact> pending_impacts;
    /// The substitute model of each transformed unit.
    std::unordered_map<std::uint16_t, StandInEntry> stand_ins;
};

/// Replaces `Effects` with an empty one (runs on leaving `InWorld`).
void reset_effects(ecs::ResMut<Effects> effects);

/// Despawns every casting effect and missile that tick events started and forgets them and
/// the awaited impacts: for a jump in time (a replay's), which skips the events that would
/// end them.
void end_event_effects(Effects& effects, ecs::Commands& cmds);

/// The fixed sRGB colour of a spell school: of its missiles, flashes, novas, cones and cast
/// telegraphs.
[[nodiscard]] glm::vec3 school_color(content::School school) noexcept;

// --- Effect records ---

/// Asks an effect model to end (component, no data): its life sets `ending` at its next
/// run, and the model plays its death and goes.
struct EndEffect {
    bool operator==(const EndEffect&) const = default;
};

// --- Missiles ---

/// The last stretch of a missile after its hit was reported: a straight line to the struck
/// unit's aim point.
struct Dash {
    bool active = false;
    /// Where the dash began.
    glm::vec3 from{0.0f};
    /// Seconds since it began.
    float elapsed = 0.0f;
    /// Seconds it takes (0: it lands at once).
    float duration = 0.0f;
    bool operator==(const Dash&) const = default;
};

/// The flight of a missile (component beside its `EffectLife`, model request and transform).
struct Missile {
    /// The unit that shot it; a waiting missile rides this unit.
    std::uint16_t source = 0;
    /// The unit aimed at; replaced by the struck unit when the hit is reported.
    std::uint16_t target = 0;
    /// The spell it belongs to; none for an auto attack.
    std::optional<content::SpellId> spell;
    /// The attachment point of the source's model where it waits before it leaves.
    std::optional<std::string> launch_point;
    /// Metres a second along the course.
    float speed = 0.0f;
    /// Metres above a unit's origin of the start and of the aim point.
    float height = 0.0f;
    /// Seconds left before it leaves; above 0 while it waits (hidden).
    float delay = 0.0f;
    /// Sideways amplitude of the bend, metres (0: straight; a pair of bolts has ±).
    float curve = 0.0f;
    /// Height of the arc at mid-course, metres (0: flat).
    float lob = 0.0f;
    /// Its point on the straight course from start to aim, without bend or arc.
    glm::vec3 course{0.0f};
    /// Metres covered along the course.
    float travelled = 0.0f;
    /// The last known aim point: the target's position raised by `height`.
    glm::vec3 aim{0.0f};
    /// sRGB colour of its light and of the trail it starts when it leaves.
    glm::vec3 trail{1.0f};
    /// Its light, a child of the missile until it lands.
    ecs::Entity light;
    Dash dash;
    /// Reaching the aim ends the flight; otherwise it rests on the aim until its hit.
    bool ends_at_aim = false;
    /// The landing shows the spell's impact.
    bool impact = false;
    bool operator==(const Missile&) const = default;
};

/// The unit a missile's projectile struck, as the server reported it (component).
struct Struck {
    std::uint16_t unit = 0;
    bool operator==(const Struck&) const = default;
};

}  // namespace vornhall::play::fx
