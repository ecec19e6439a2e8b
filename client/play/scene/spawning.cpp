/*
 * Keeps one entity per roster unit: it despawns those whose roster identity has gone or changed,
 * then spawns the units that have no entity. `sync_unit_entities` drives this each frame through a
 * `RosterIndex`, which is rebuilt only when the roster differs from the last one seen. A new
 * unit's look is gathered from the content first and then decides its model, scale, volume and
 * shadow size. The shadow's mesh and material are built once at start-up and shared by all units.
 */
#include "client/play/scene/spawning.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/transform/transform.hpp"

#include "client/base/states.hpp"
#include "client/online/net_state.hpp"
#include "client/wc3/model/records.hpp"
#include "client/wc3/sound/sound.hpp"
#include "content/pack/lookups.hpp"
#include "content/visuals/lookups.hpp"
#include "session/session.hpp"

namespace vornhall::play {

using namespace ecs;

namespace {

/// What a new unit entity shows.
struct UnitLook {
    /// None when the content holds no record for the entry's class or pet.
    std::optional<std::string_view> model;
    float scale = 1.0f;
    // Stays in force for the dummy and for entries whose record is missing, so these still get a
    // shadow of a sensible size.
    float radius = dummy_radius;
    // Null for heroes and dummies, which means full volume and no hover height.
    const content::visuals::PetVisuals* pet_visuals = nullptr;
};

UnitLook look_of(const protocol::RosterEntry& entry, const content::Pack& pack,
                 const content::visuals::Visuals& visuals, SpawnMemory& memory);
float volume_factor(const protocol::RosterEntry& entry, const UnitLook& look,
                    const session::GameSession& session);
ZizorUnit new_zizor_unit(const protocol::RosterEntry& entry, const UnitLook& look);
void spawn_unit(Commands& cmds, const protocol::RosterEntry& entry, const UnitLook& look,
                float volume, const ShadowLook& shadow, UnitEntities& units);
float smoothstep(float d) noexcept;

}  // namespace

// Team 0 is blue and every other number is red.
glm::vec4 team_color_of(std::uint8_t team) {
    return team == 0 ? render::srgb_color(0.0f, 0.259f, 1.0f, 1.0f)
                     : render::srgb_color(1.0f, 0.012f, 0.012f, 1.0f);
}

// An owner is what makes an entry a pet. The owner's `value` is the pet's kind, while its `unit`
// is the id of the unit that owns it.
std::optional<std::uint8_t> roster_pet(const protocol::RosterEntry& entry) {
    if (!entry.owner) {
        return std::nullopt;
    }
    return entry.owner->value;
}

// Both halves must agree, also on what is absent: a shown non-hero matches only an entry without a
// class. If unit 7 was shown as class 3 and the roster now says class 4, the result is false and
// the unit is built anew.
bool identity_matches(const protocol::RosterEntry& entry, const ZizorUnit& shown) {
    const bool hero_matches =
        shown.is_hero ? entry.class_id == std::optional<std::uint8_t>(shown.class_id)
                      : !entry.class_id.has_value();
    const std::optional<std::uint8_t> pet = roster_pet(entry);
    const bool pet_matches = pet ? shown.is_pet && shown.pet == *pet : !shown.is_pet;
    return hero_matches && pet_matches;
}

void RosterIndex::update(std::span<const protocol::RosterEntry> roster) {
    const auto same = [](const Seen& seen, const protocol::RosterEntry& entry) {
        return seen.unit == entry.unit && seen.class_id == entry.class_id &&
               seen.pet == roster_pet(entry);
    };
    // The comparison goes position by position and includes the length. A mere reordering
    // therefore rebuilds the index too, which is needed because it stores positions.
    if (std::equal(seen_.begin(), seen_.end(), roster.begin(), roster.end(), same)) {
        return;
    }
    seen_.clear();
    by_unit_.clear();
    for (std::size_t i = 0; i < roster.size(); ++i) {
        seen_.push_back(Seen{roster[i].unit, roster[i].class_id, roster_pet(roster[i])});
        by_unit_.emplace_back(roster[i].unit, static_cast<std::uint32_t>(i));
    }
    // NOTE: sorting the pairs keeps each unit's entries in roster order.
    std::sort(by_unit_.begin(), by_unit_.end());
}

std::span<const std::pair<std::uint16_t, std::uint32_t>> RosterIndex::entries_of(
    std::uint16_t unit) const {
    // Position 0 is the lowest possible, so the search lands on the unit's first pair. A roster of
    // units 5, 7, 5 is stored as (5,0), (5,2), (7,1), and asking for 5 gives the first two.
    const auto first = std::lower_bound(by_unit_.begin(), by_unit_.end(),
                                        std::pair<std::uint16_t, std::uint32_t>{unit, 0});
    auto last = first;
    while (last != by_unit_.end() && last->first == unit) {
        ++last;
    }
    // The span points into `by_unit_` and is valid only until the next rebuild.
    return {first, last};
}

bool roster_matches_unit(const RosterIndex& index, std::span<const protocol::RosterEntry> roster,
                         std::uint16_t unit, const ZizorUnit* shown) {
    // A unit whose entity is gone or lost its `ZizorUnit` counts as a mismatch, so the caller
    // drops it and spawns it again.
    if (shown == nullptr) {
        return false;
    }
    // A unit may be listed more than once; one matching entry is enough to keep it.
    for (const auto& [id, position] : index.entries_of(unit)) {
        if (position < roster.size() && identity_matches(roster[position], *shown)) {
            return true;
        }
    }
    return false;
}

render::Image make_shadow_image() {
    constexpr std::uint32_t size = 64;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(std::size_t{size} * size * 4);
    for (std::uint32_t row = 0; row < size; ++row) {
        for (std::uint32_t column = 0; column < size; ++column) {
            // Distances are taken from pixel centres, so the middle falls between columns 31 and
            // 32, at -0.5 and 0.5.
            const float dx = static_cast<float>(column) + 0.5f - 32.0f;
            const float dy = static_cast<float>(row) + 0.5f - 32.0f;
            // Corners lie beyond the circle, about 1.39 radii out, and are cut to 1.
            const float d = std::min(1.0f, std::sqrt(dx * dx + dy * dy) / 32.0f);
            // Grey runs from about 115 in the middle through 185 at half the radius to 255 at the
            // rim. The image is multiplied onto the floor, where 255 changes nothing, so the
            // square's outline does not show.
            const float v = std::round(255.0f * (1.0f - 0.55f * (1.0f - smoothstep(d))));
            const auto grey = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
            bytes.insert(bytes.end(), {grey, grey, grey, 255});
        }
    }
    render::Image image;
    image.width = size;
    image.height = size;
    image.format = render::PixelFormat::Rgba8Unorm;
    image.data = std::move(bytes);
    image.usage = render::AssetUsage::RenderWorld;
    return image;
}

void build_shadow_look(OptResMut<render::RenderWorld> world, Commands cmds) {
    // Without a render world an empty look is still inserted, because the spawn step requires the
    // resource.
    if (!world) {
        cmds.insert_resource(ShadowLook{});
        return;
    }
    render::RenderWorld& stores = world.bypass_change_detection();
    render::StandardMaterial material;
    material.base_color_texture = stores.images.add(make_shadow_image());
    // Lighting or fog would alter the white rim, and multiplying would then make the whole square
    // visible.
    material.unlit = true;
    material.fog_enabled = false;
    material.alpha_mode = render::AlphaMode{render::AlphaModeKind::Multiply};
    // The plane has size 1, so each unit's shadow gets its size from its own scale.
    cmds.insert_resource(ShadowLook{stores.meshes.add(render::make_plane(1.0f)),
                                    stores.materials.add(std::move(material))});
}

void sync_unit_entities(NonSend<online::NetState> net, Res<Content> content,
                        Res<content::visuals::Visuals> visuals, Res<ShadowLook> look,
                        ResMut<UnitEntities> units, Query<const ZizorUnit&> shown, Commands cmds,
                        Local<SpawnMemory> memory) {
    // With no roster the existing entities are left as they are.
    if (!net->session || !net->session->match.roster) {
        return;
    }
    const session::GameSession& session = *net->session;
    const std::vector<protocol::RosterEntry>& roster = session.match.roster->units;
    // Must precede the matching below, which looks up positions in this very roster.
    memory->index.update(roster);

    // NOTE: read first and write only on a change, so a steady roster marks nothing.
    std::vector<std::uint16_t> gone;
    for (const auto& [unit, entity] : units.get().units) {
        const Maybe<const ZizorUnit&> found = shown.get(entity);
        if (!roster_matches_unit(memory->index, roster, unit, found ? &*found : nullptr)) {
            // Only noted here, since erasing from the map inside its own loop would invalidate the
            // iterator.
            gone.push_back(unit);
            cmds.despawn(entity);
        }
    }
    // Done before the spawn loop, so that a unit with a changed identity is missing from the map
    // and gets its new entity in the same pass.
    for (const std::uint16_t unit : gone) {
        units->units.erase(unit);
    }

    for (const protocol::RosterEntry& entry : roster) {
        // Also skips a repeated entry for one unit: `spawn_unit` registers the first at once, and
        // that one decides the look.
        if (units.get().units.contains(entry.unit)) {
            continue;
        }
        const UnitLook unit_look = look_of(entry, *content->pack, *visuals, *memory);
        spawn_unit(cmds, entry, unit_look, volume_factor(entry, unit_look, session), *look,
                   *units);
    }
}

namespace {

UnitLook look_of(const protocol::RosterEntry& entry, const content::Pack& pack,
                 const content::visuals::Visuals& visuals, SpawnMemory& memory) {
    UnitLook look;
    // The class is tested first, so an entry with both a class and an owner gets the hero's look.
    if (entry.class_id) {
        const content::ClassEntry* hero = content::find_class(pack, *entry.class_id);
        if (hero == nullptr) {
            if (memory.warned_classes.first(*entry.class_id)) {
                log::warn("scene", "unit {} is of class {}, which the content does not hold",
                          entry.unit, *entry.class_id);
            }
            // No model is set, but scale and radius keep their defaults and the unit is spawned
            // all the same.
            return look;
        }
        look.model = hero->model;
        look.scale = content::visuals::class_model_scale(visuals, *entry.class_id);
        look.radius = hero->radius;
        return look;
    }
    if (const std::optional<std::uint8_t> kind = roster_pet(entry)) {
        const content::PetEntry* pet = content::find_pet(pack, *kind);
        if (pet == nullptr) {
            if (memory.warned_pets.first(*kind)) {
                log::warn("scene", "unit {} is a pet of kind {}, which the content does not hold",
                          entry.unit, *kind);
            }
            return look;
        }
        look.model = pet->model;
        look.scale = content::visuals::pet_model_scale(visuals, *kind);
        look.radius = pet->radius;
        look.pet_visuals = content::visuals::pet_visuals(visuals, *kind);
        return look;
    }
    // Neither a class nor an owner: the entry is a dummy.
    look.model = dummy_model_path;
    return look;
}

float volume_factor(const protocol::RosterEntry& entry, const UnitLook& look,
                    const session::GameSession& session) {
    float volume = look.pet_visuals != nullptr ? look.pet_visuals->volume : 1.0f;
    if (!session.match.world || !session.match.world->town) {
        return volume;
    }
    const std::optional<std::uint16_t> local = session::local_unit_id(session);
    const bool is_own_pet = roster_pet(entry) && local && entry.owner->unit == *local;
    // `local` may be empty; it then equals no unit id, and everyone in town is quietened. Another
    // player's pet with volume 0.5 ends at 0.175.
    if (entry.unit != local && !is_own_pet) {
        volume *= 0.35f;
    }
    return volume;
}

ZizorUnit new_zizor_unit(const protocol::RosterEntry& entry, const UnitLook& look) {
    ZizorUnit unit;
    unit.unit = entry.unit;
    unit.is_hero = entry.class_id.has_value();
    // The 0 is a filler for units that are not heroes; `is_hero` has to be asked first. The same
    // goes for `pet` and `is_pet`.
    unit.class_id = entry.class_id.value_or(0);
    const std::optional<std::uint8_t> pet = roster_pet(entry);
    unit.is_pet = pet.has_value();
    unit.pet = pet.value_or(0);
    unit.hover = look.pet_visuals != nullptr ? look.pet_visuals->fly : 0.0f;
    unit.rng = unit_seed(entry.unit);
    return unit;
}

void spawn_unit(Commands& cmds, const protocol::RosterEntry& entry, const UnitLook& look,
                float volume, const ShadowLook& shadow, UnitEntities& units) {
    wc3::Wc3Animation animation;
    animation.blend = 150.0f;
    // The transform starts at the origin; `place_units` runs later in the chain and puts the unit
    // where it belongs.
    EntityCommands unit =
        cmds.spawn(DespawnOnExit<InWorld>{InWorld{}}, Name{fmt::format("unit {}", entry.unit)},
                   transform::Transform{}, transform::Visibility{},
                   wc3::TeamColor{team_color_of(entry.team)}, animation,
                   new_zizor_unit(entry, look));
    // NOTE: an entry whose record the content lacks asks for no model, so it counts as
    // settled, like a model that failed.
    if (look.model) {
        unit.insert(wc3::Wc3Model{std::string(*look.model), look.scale, 1.0f});
    }
    // A factor of 1 or more adds no component.
    if (volume < 1.0f) {
        unit.insert(wc3::Hush{volume});
    }
    const float size = shadow_size_per_radius * look.radius;
    // Raised a little above the unit's origin so that the shadow does not lie in the same plane as
    // the floor.
    transform::Transform at_rest = transform::Transform::from_xyz(0.0f, shadow_lift, 0.0f);
    at_rest.scale = glm::vec3(size);
    // The shadow is a child of the unit, and `ContactShadowOf` keeps its size for the shadow step.
    unit.with_child(Name{"contact shadow"}, ContactShadowOf{size}, render::Mesh3d{shadow.mesh},
                    render::MeshMaterial3d{shadow.material}, at_rest, render::NotShadowCaster{});
    // The id is registered before the spawn command is applied, which is what lets the caller
    // notice repeated entries.
    units.units.emplace(entry.unit, unit.id());
}

// Expects `d` between 0 and 1, which the caller ensures. It maps 0 to 0, 0.5 to 0.5 and 1 to 1 and
// is level at both ends, so the shadow fades without a visible edge.
float smoothstep(float d) noexcept { return d * d * (3.0f - 2.0f * d); }

}  // namespace

}  // namespace vornhall::play
