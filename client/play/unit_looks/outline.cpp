/*
 * Draws coloured rims by giving the hovered and the targeted unit additive copies of their model's
 * meshes. A run of `update_outlines` works out the wanted looks, despawns the copies of entries
 * that no longer fit, spawns missing ones and then carries the meshes' visibility over to the
 * copies. `Outlined` is the shared record that pairs a mesh with its copy, and it is how later
 * runs find the copies to update or remove. The materials are made once at start-up, and without
 * them neither spawning system makes a copy. The rehearsal system spawns through the same helper
 * but leaves its copies out of `Outlined`.
 */
#include "client/play/unit_looks/outline.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include "engine/ecs/hierarchy.hpp"
#include "engine/render/material.hpp"
#include "engine/render/render_world.hpp"

#include "client/base/lean_shaders/lean_shaders.hpp"
#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_state.hpp"
#include "client/play/hover/hover.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/snapshot_reading.hpp"
#include "client/play/shared/warm_up_stage.hpp"
#include "client/settings/settings.hpp"

namespace vornhall::play {

using namespace ecs;

namespace {

using Sources = Query<const render::Mesh3d&, const render::MeshMaterial3d&, const Parent&,
                      const transform::Visibility&, const render::SkinnedMesh*,
                      const transform::Transform*, Without<OutlineCopy>>;
using Copies = Query<transform::Visibility&, With<OutlineCopy>>;
using Kin = Query<const Children&>;

/// What the outlines look like: the settings, the materials and what is hovered.
struct OutlineLooks : ParamGroup {
    // Absent settings count as outlines switched on.
    OptRes<Settings> settings;
    // Just its presence matters: nothing in it is read.
    OptRes<base::OutlinePatched> patched;
    OptRes<HoverRing> hover;
    OptRes<OutlineMaterials> materials;
    // Without it no mesh is eligible, so entries that hold copies go stale and lose them.
    OptRes<render::RenderWorld> stores;
};

/// The models outlined, their sources and copies.
struct OutlineModels : ParamGroup {
    Kin kin;
    // Leaves out entities with `OutlineCopy`, so a copy is not outlined in its turn, and this read
    // of `Visibility` cannot overlap the write through `copies`.
    Sources sources;
    Copies copies;
};

void make_outline_materials(OptResMut<render::RenderWorld> stores, Commands cmds);
void outline_rehearsed_meshes(Query<Entity, Added<render::Mesh3d>, Without<OutlineCopy>> added,
                              Query<const Parent&> parents,
                              Query<Has<warm_up::RehearsedUnit>> rehearsed, Sources sources,
                              OptRes<render::RenderWorld> stores,
                              OptRes<OutlineMaterials> materials, Commands cmds);
void update_outlines(OutlineLooks looks, Res<Target> target, Res<UnitEntities> units,
                     NonSend<online::NetState> net, ResMut<Outlined> outlined, OutlineModels models,
                     Commands cmds);
void clear_outlines(ResMut<Outlined> outlined);

/// Which units should be outlined this frame, with which look.
using OutlineWanted = std::unordered_map<Entity, OutlineLook>;

OutlineWanted wanted_outlines(const HoverRing* hover, const Target& target,
                              const UnitEntities& units, const session::GameSession* session);
std::optional<OutlineSource> outline_source(const Sources& sources, Entity mesh);
std::vector<Entity> eligible_meshes(Entity unit, const Kin& kin, const Sources& sources,
                                    const render::AssetStore<render::StandardMaterial>* store);
bool is_entry_current(const OutlineEntry& entry, OutlineLook look, std::vector<Entity> meshes);

}  // namespace

void OutlinePlugin::build(App& app) const {
    app.init_resource<Outlined>()
        .add_systems(OnExit{InWorld{}}, clear_outlines)
        .add_systems(Startup, make_outline_materials)
        .add_systems(Update, system(outline_rehearsed_meshes).run_if(in_state(AppState::Town)))
        .add_systems(Update, system(update_outlines).in_set(PlaySet::Present));
}

render::Handle<render::StandardMaterial> outline_material(const OutlineMaterials& materials,
                                                          OutlineLook look) noexcept {
    // A hostile target gives 2 + 1 = 3, a friendly hovered unit 0. `make_outline_materials` fills
    // the slots with the same formula, so the two must change together.
    return materials.by_look[(look.target ? 2 : 0) + (look.hostile ? 1 : 0)];
}

render::StandardMaterial outline_material_of(OutlineLook look) {
    render::StandardMaterial material;
    const float alpha = look.target ? 0.75f : 0.4f;
    material.base_color = look.hostile ? render::srgb_color(1.0f, 0.22f, 0.14f, alpha)
                                       : render::srgb_color(0.3f, 1.0f, 0.4f, alpha);
    material.alpha_mode = render::AlphaMode{render::AlphaModeKind::Add};
    // Unlit and without fog, the rim keeps its colour whatever the light or distance around the
    // unit.
    material.unlit = true;
    material.double_sided = true;
    material.cull_mode = render::CullMode::None;
    material.fog_enabled = false;
    // NOTE: the patched shader's outline flag: only the silhouette edge keeps its alpha.
    material.attenuation_distance = -1.0f;
    return material;
}

bool material_takes_outline(const render::AssetStore<render::StandardMaterial>& store,
                            render::Handle<render::StandardMaterial> handle) {
    const render::StandardMaterial* material = store.get(handle);
    // The negated comparison also turns away NaN, while an infinite distance passes. A material
    // that is not loaded yet fails here too; once it loads, the mesh count differs from the
    // entry's and `update_outlines` rebuilds the unit's copies.
    if (material == nullptr || !(material->attenuation_distance >= 0.0f)) {
        return false;
    }
    using Kind = render::AlphaModeKind;
    const Kind kind = material->alpha_mode.kind;
    return kind == Kind::Opaque || kind == Kind::Mask || kind == Kind::AlphaToCoverage;
}

Entity spawn_outline_copy(Commands& cmds, const OutlineSource& source,
                          render::Handle<render::StandardMaterial> material) {
    // As a sibling under the same parent, the copy moves with the model. Its transform is taken
    // once, here; later runs of `update_outlines` refresh just the visibility.
    EntityCommands copy = cmds.spawn(Name{"outline"}, OutlineCopy{}, render::Mesh3d{source.mesh},
                                     render::MeshMaterial3d{material}, source.transform,
                                     source.visibility, render::NoFrustumCulling{},
                                     render::NotShadowCaster{}, render::NotShadowReceiver{});
    copy.set_parent(source.parent);
    if (source.is_skinned) {
        // The skin is copied by a command queued after the spawn, when the new entity exists in
        // the world. The lambda captures the two entity ids by value, as `source` may be gone by
        // the time it runs.
        cmds.queue([mesh = source.mesh_entity, made = copy.id()](World& world) {
            render::copy_skin(world, mesh, made);
        });
    }
    return copy.id();
}

namespace {

void make_outline_materials(OptResMut<render::RenderWorld> stores, Commands cmds) {
    // NOTE: a headless app has no render world; without materials no outline is made.
    if (!stores) {
        return;
    }
    render::AssetStore<render::StandardMaterial>& store =
        stores.bypass_change_detection().materials;
    OutlineMaterials made;
    // The two loops visit all four looks, so no slot of `by_look` is left with an empty handle.
    for (const bool target : {false, true}) {
        for (const bool hostile : {false, true}) {
            made.by_look[(target ? 2 : 0) + (hostile ? 1 : 0)] =
                store.add(outline_material_of(OutlineLook{target, hostile}));
        }
    }
    cmds.insert_resource(made);
}

void outline_rehearsed_meshes(Query<Entity, Added<render::Mesh3d>, Without<OutlineCopy>> added,
                              Query<const Parent&> parents,
                              Query<Has<warm_up::RehearsedUnit>> rehearsed, Sources sources,
                              OptRes<render::RenderWorld> stores,
                              OptRes<OutlineMaterials> materials, Commands cmds) {
    if (!stores || !materials) {
        return;
    }
    // Copies gain a `Mesh3d` as well; the `Without<OutlineCopy>` filter keeps them out of this
    // list.
    for (const Entity mesh : added) {
        bool is_rehearsal = false;
        // Climbs from the mesh's parent towards the root and stops at the first ancestor marked
        // `RehearsedUnit` or where no parent is left. The mark is looked for on ancestors, not on
        // the mesh itself.
        for (Maybe<const Parent&> up = parents.get(mesh); up && !is_rehearsal;
             up = parents.get(up->entity)) {
            Maybe<bool> marked = rehearsed.get(up->entity);
            is_rehearsal = marked && *marked;
        }
        if (!is_rehearsal) {
            continue;
        }
        const std::optional<OutlineSource> source = outline_source(sources, mesh);
        // One look stands for all four, since the materials differ just in base colour and alpha.
        // The copy's entity is not recorded, so `update_outlines` neither refreshes nor despawns
        // it.
        if (source && material_takes_outline(stores->materials, source->material)) {
            (void)spawn_outline_copy(cmds, *source,
                                     outline_material(*materials, OutlineLook{true, true}));
        }
    }
}

void update_outlines(OutlineLooks looks, Res<Target> target, Res<UnitEntities> units,
                     NonSend<online::NetState> net, ResMut<Outlined> outlined, OutlineModels models,
                     Commands cmds) {
    const bool is_on = (!looks.settings || looks.settings->graphics.target_outline) &&
                       looks.patched && looks.materials;
    // When outlines are off the wanted map is empty, which makes every existing entry stale and so
    // removes its copies below.
    const OutlineWanted wanted =
        is_on ? wanted_outlines(looks.hover ? &looks.hover.get() : nullptr, *target, *units,
                                net->session ? &*net->session : nullptr)
              : OutlineWanted{};
    const render::AssetStore<render::StandardMaterial>* store =
        looks.stores ? &looks.stores->materials : nullptr;
    // Stale units are gathered first and erased afterwards, because erasing from the map inside
    // the loop would invalidate the iterator in use.
    std::vector<Entity> stale;
    for (const auto& [unit, entry] : outlined.get().units) {
        const auto look = wanted.find(unit);
        // The test for `end()` has to come first: `look->second` is read just when the unit is
        // still wanted.
        if (look == wanted.end() ||
            !is_entry_current(entry, look->second,
                              eligible_meshes(unit, models.kin, models.sources, store))) {
            stale.push_back(unit);
        }
    }
    for (const Entity unit : stale) {
        for (const auto& [mesh, copy] : outlined->units.at(unit).copies) {
            cmds.entity(copy).despawn();
        }
        outlined->units.erase(unit);
    }
    for (const auto& [unit, look] : wanted) {
        // Whatever is left in the map was found current above, so its copies are kept rather than
        // spawned anew.
        if (outlined.get().units.contains(unit)) {
            continue;
        }
        OutlineEntry entry{{}, look.target, look.hostile};
        const render::Handle<render::StandardMaterial> material =
            outline_material(*looks.materials, look);
        // A unit whose meshes are not eligible yet still gets an entry, with no copies. It stays
        // current while the count is 0 and goes stale when the first mesh becomes eligible, which
        // leads to a respawn with the full set.
        for (const Entity mesh : eligible_meshes(unit, models.kin, models.sources, store)) {
            if (std::optional<OutlineSource> source = outline_source(models.sources, mesh)) {
                entry.copies.emplace_back(mesh, spawn_outline_copy(cmds, *source, material));
            }
        }
        outlined->units.emplace(unit, std::move(entry));
    }
    // Follows meshes that are shown or hidden while outlined. Copies queued in this run are not in
    // the world yet, so the lookup skips them; they were given the mesh's visibility at the spawn.
    for (const auto& [unit, entry] : outlined.get().units) {
        for (const auto& [mesh, copy] : entry.copies) {
            Maybe<Sources::Item> source = models.sources.get(mesh);
            Maybe<Mut<transform::Visibility>> shown = models.copies.get(copy);
            if (source && shown) {
                shown->set_if_neq(std::get<3>(*source));
            }
        }
    }
}

void clear_outlines(ResMut<Outlined> outlined) {
    // An empty map is left unwritten. Only the records are dropped here; no despawn of the copies
    // is queued.
    if (!outlined.get().units.empty()) {
        *outlined = Outlined{};
    }
}

OutlineWanted wanted_outlines(const HoverRing* hover, const Target& target,
                              const UnitEntities& units, const session::GameSession* session) {
    OutlineWanted wanted;
    // Maps a unit id to its entity and notes the look. A unit without an entity gets no outline,
    // and without a session a unit counts as not hostile, so it is green.
    const auto want = [&](std::uint16_t unit, bool is_target) {
        const auto entity = units.units.find(unit);
        if (entity == units.units.end()) {
            return;
        }
        const bool hostile = session != nullptr && detail::is_hostile_to_viewer(*session, unit);
        wanted[entity->second] = OutlineLook{is_target, hostile};
    };
    if (hover != nullptr) {
        // A mark that holds something other than a unit adds nothing.
        if (const auto* unit = std::get_if<HoverRing::Unit>(&hover->mark)) {
            want(unit->unit, false);
        }
    }
    // NOTE: the target comes second, so a hovered target keeps the target's look.
    if (target.unit) {
        want(*target.unit, true);
    }
    return wanted;
}

std::optional<OutlineSource> outline_source(const Sources& sources, Entity mesh) {
    Maybe<Sources::Item> found = sources.get(mesh);
    if (!found) {
        return std::nullopt;
    }
    // The names follow the component order of `Sources`. A change there must be matched here and
    // in the `std::get<1>` (material) and `std::get<3>` (visibility) reads elsewhere.
    const auto& [shown, material, parent, visibility, skin, at] = *found;
    return OutlineSource{mesh,
                         shown.mesh,
                         material.material,
                         parent.entity,
                         skin != nullptr,
                         at != nullptr ? *at : transform::Transform{},
                         visibility};
}

/// `unit`'s descendants that take an outline, breadth-first (children before grandchildren).
std::vector<Entity> eligible_meshes(Entity unit, const Kin& kin, const Sources& sources,
                                    const render::AssetStore<render::StandardMaterial>* store) {
    std::vector<Entity> found;
    if (store == nullptr) {
        return found;
    }
    // `next` is both the queue and the list of visited entities. It starts with the unit's
    // children, so the unit's own entity is not tested.
    std::vector<Entity> next;
    if (Maybe<const Children&> children = kin.get(unit)) {
        next.assign(children->begin(), children->end());
    }
    // The loop goes by index and copies the entity out, because the insert below can reallocate
    // `next` and would invalidate iterators and references into it.
    for (std::size_t i = 0; i < next.size(); ++i) {
        const Entity at = next[i];
        // Copies are siblings of their meshes and so turn up in this walk, but `sources` does not
        // hold them. Counting them would make the mesh count differ from the entry's on the next
        // run.
        if (Maybe<Sources::Item> source = sources.get(at);
            source && material_takes_outline(*store, std::get<1>(*source).material)) {
            found.push_back(at);
        }
        // Children are queued even when the entity itself is not eligible, so meshes below plain
        // nodes are reached.
        if (Maybe<const Children&> children = kin.get(at)) {
            next.insert(next.end(), children->begin(), children->end());
        }
    }
    return found;
}

/// Whether an entry still fits: the same look and the same set of eligible meshes.
bool is_entry_current(const OutlineEntry& entry, OutlineLook look, std::vector<Entity> meshes) {
    // Equal sizes are settled here, which keeps the index in `same_place` within both lists.
    if (OutlineLook{entry.target, entry.hostile} != look || meshes.size() != entry.copies.size()) {
        return false;
    }
    // NOTE: the copies were made in walk order, so an unchanged model matches pair by pair;
    // only a reordered one needs the sorted comparison.
    const auto same_place = [&](std::size_t i) { return entry.copies[i].first == meshes[i]; };
    bool is_in_order = true;
    for (std::size_t i = 0; i < meshes.size() && is_in_order; ++i) {
        is_in_order = same_place(i);
    }
    if (is_in_order) {
        return true;
    }
    std::vector<Entity> copied;
    copied.reserve(entry.copies.size());
    for (const auto& [mesh, copy] : entry.copies) {
        copied.push_back(mesh);
    }
    // Copies made for A, B still fit meshes walked as B, A: both lists sort to the same order. The
    // sorting touches a local list and the by-value parameter, so the entry keeps its walk order.
    std::ranges::sort(copied);
    std::ranges::sort(meshes);
    return copied == meshes;
}

}  // namespace

}  // namespace vornhall::play
