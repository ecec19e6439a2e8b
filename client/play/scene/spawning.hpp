#pragma once
// One entity per unit of the match roster: `sync_unit_entities` despawns the entities of units
// that left the roster or changed identity and spawns the missing ones, each with its model
// request, team colour, animation record, `ZizorUnit`, a contact-shadow disc as a child and,
// for units to be heard quieter, a `Hush`. `UnitEntities` maps server unit ids to these
// entities; only this system changes it. The shadows share one look, `ShadowLook`, made once
// at start-up: a square that multiplies what lies under it by a soft dark disc.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/app/app.hpp"
#include "engine/core/log_once.hpp"
#include "engine/render/image.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_world.hpp"

#include "client/play/scene/zizor_unit.hpp"
#include "client/play/shared/shared.hpp"
#include "content/visuals/visuals.hpp"
#include "protocol/records.hpp"

namespace vornhall::online {
struct NetState;
}  // namespace vornhall::online

namespace vornhall::play {

/// The practice dummy's model.
inline constexpr std::string_view dummy_model_path =
    "war3.w3mod/units/creeps/golemstatue/golemstatue.mdx";
/// The radius of a unit whose roster entry names no record of the content: the dummy's.
inline constexpr float dummy_radius = 0.5f;
/// A contact shadow's side at rest, in unit radii.
inline constexpr float shadow_size_per_radius = 2.6f;
/// A contact shadow's height above the floor, metres.
inline constexpr float shadow_lift = 0.03f;

/// The contact shadows' shared mesh and material (resource, made once at start-up).
struct ShadowLook {
    render::Handle<render::Mesh> mesh;
    render::Handle<render::StandardMaterial> material;
};

/// On a unit's contact-shadow disc: the disc's side at rest, metres (component).
struct ContactShadowOf {
    float base_size = 0.0f;
    bool operator==(const ContactShadowOf&) const = default;
};

/// The team colour of a unit's model: blue for team 0, red for every other team.
[[nodiscard]] glm::vec4 team_color_of(std::uint8_t team);

/// The pet record a roster entry names: its owner's value, for pets, summons and totems alike
/// (all of them are records of the content's pets); none without an owner.
[[nodiscard]] std::optional<std::uint8_t> roster_pet(const protocol::RosterEntry& entry);

/// Whether `shown` (the `ZizorUnit` of a live entity) shows the unit that an entry names:
/// the same hero class, or not a hero; the same pet kind, or not a pet.
[[nodiscard]] bool identity_matches(const protocol::RosterEntry& entry, const ZizorUnit& shown);

/// The roster's entries by unit id, rebuilt only when the roster's identities change.
class RosterIndex {
public:
    /// Brings the index in line with `roster` (a linear pass; sorts only on a change).
    void update(std::span<const protocol::RosterEntry> roster);
    /// The positions in the roster of the entries of `unit`, in roster order.
    [[nodiscard]] std::span<const std::pair<std::uint16_t, std::uint32_t>> entries_of(
        std::uint16_t unit) const;

private:
    struct Seen {
        std::uint16_t unit = 0;
        std::optional<std::uint8_t> class_id;
        std::optional<std::uint8_t> pet;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen_;
    std::vector<std::pair<std::uint16_t, std::uint32_t>> by_unit_;
};

/// Whether the roster has an entry for `unit` whose identity matches `shown` (null when the
/// entity is dead or shows no unit); every entry of that id is tried.
[[nodiscard]] bool roster_matches_unit(const RosterIndex& index,
                                       std::span<const protocol::RosterEntry> roster,
                                       std::uint16_t unit, const ZizorUnit* shown);

/// The shadow disc's 64 × 64 linear RGBA texture: grey 115 in the middle rising smoothly to
/// 255 at a radius of 32 pixels and beyond; alpha 255 everywhere.
[[nodiscard]] render::Image make_shadow_image();

/// Start-up: adds the shadow's texture, square and multiplying material to the render world
/// and inserts `ShadowLook`; without a render world (a headless app) the look is empty and
/// the shadows draw nothing.
void build_shadow_look(ecs::OptResMut<render::RenderWorld> world, ecs::Commands cmds);

/// What the spawner remembers between runs: the roster's index and the ids it warned of.
struct SpawnMemory {
    RosterIndex index;
    log::Once<std::uint8_t> warned_classes;
    log::Once<std::uint8_t> warned_pets;
};

/// `SceneSet::Spawn`: keeps one unit entity per roster unit. Does nothing without a session
/// or a roster (the entities of the last match stay as they are).
void sync_unit_entities(ecs::NonSend<online::NetState> net, ecs::Res<Content> content,
                        ecs::Res<content::visuals::Visuals> visuals, ecs::Res<ShadowLook> look,
                        ecs::ResMut<UnitEntities> units, ecs::Query<const ZizorUnit&> shown,
                        ecs::Commands cmds, ecs::Local<SpawnMemory> memory);

}  // namespace vornhall::play
