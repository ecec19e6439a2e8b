/*
 * Draws plain blocks for the arena floors that the map's scenery gives no look of their own, and
 * tracks whether the local player stands beneath a raised floor. The blocks are spawned once per
 * map index, with `FloorsSpawned` remembering which index was handled. They share one material,
 * made at startup. The deck check runs alongside, each frame, and writes its answer to
 * `UnderDeck`. Both records are put back when the world is left.
 */
#include "client/play/floors/floors.hpp"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/app/state.hpp"
#include "engine/render/mesh.hpp"
#include "engine/transform/transform.hpp"

#include "client/base/states.hpp"
#include "client/play/scenery/floor_block.hpp"
#include "client/play/scenery/piece_context.hpp"
#include "client/play/shared/clock.hpp"
#include "content/zizor/shape.hpp"
#include "session/snapshots.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;

namespace {

void reset_under_deck(Commands cmds);
void reset_floors_spawned(Commands cmds);
void make_floor_material(ResMut<render::RenderWorld> world, Commands cmds);

}  // namespace

void FloorsPlugin::build(App& app) const {
    // The scenery assets plugin may have been added by another plugin already, so it is added here
    // only if absent.
    if (!app.is_plugin_added<scenery::SceneryAssetsPlugin>()) {
        app.add_plugins(scenery::SceneryAssetsPlugin{});
    }
    app.init_resource<UnderDeck>()
        .add_systems(OnExit{InWorld{}}, reset_under_deck)
        .init_resource<FloorsSpawned>()
        .add_systems(OnExit{InWorld{}}, reset_floors_spawned)
        .add_systems(Startup, make_floor_material)
        .add_systems(Update,
                     systems(system(spawn_floor_blocks).after(scenery::SceneryParsed{}),
                             track_under_deck)
                         .run_if(state_exists<InWorld>()));
}

render::StandardMaterial floor_block_material() {
    render::StandardMaterial material;
    material.base_color = render::srgb_color(0.52f, 0.50f, 0.47f, 1.0f);
    material.perceptual_roughness = 0.95f;
    material.reflectance = 0.1f;
    material.metallic = 0.0f;
    return material;
}

// True if some floor with an underside covers `p` and has that underside above `h`. A floor
// without an underside never counts, and a point exactly on a shape's border counts as covered.
bool is_under_deck(const content::ZizorGeometry& map, content::Vec2 p, float h) noexcept {
    for (const content::CheckedFloor& floor : map.floors) {
        if (!floor.underside) {
            continue;
        }
        // NOTE: a distance that is not a number fails the test, so the floor is skipped.
        if (!(content::shape_distance(floor.shape, p) <= 0.0f)) {
            continue;
        }
        // The `underside` value is a depth below the floor's surface, not a height. With a surface
        // at 4.0 and a depth of 0.5, the deck's lower face is at 3.5: a height of 1.0 is under it,
        // while 3.5 is not.
        if (content::floor_height_at(floor, p) - *floor.underside > h) {
            return true;
        }
    }
    return false;
}

void spawn_floor_blocks(Res<MatchMap> map, Res<scenery::WorldScenery> parsed, Res<Content> content,
                        ResMut<FloorsSpawned> spawned, Res<FloorMaterial> material,
                        ResMut<render::RenderWorld> world, Commands cmds) {
    const std::uint8_t index = map->index;
    // Forgetting the index while there is no map lets the same map be handled afresh when it is
    // shown next.
    if (index == MatchMap::none) {
        if (spawned.get().index != MatchMap::none) {
            spawned->index = MatchMap::none;
        }
        return;
    }
    // Until the scenery for this index is parsed it is not known which floors have a look, so
    // nothing is recorded and the next frame tries again.
    if (index == spawned.get().index || !parsed->holds(index)) {
        return;
    }
    // Recorded before the range check, so an index beyond the pack's maps is dealt with once and
    // then left alone.
    spawned->index = index;
    const std::vector<content::ZizorGeometry>& maps = content->pack->maps;
    if (index >= maps.size()) {
        return;
    }
    const content::ZizorGeometry& arena = maps[index];
    // Marks the floors that the scenery covers. With three floors and one look for floor 1, blocks
    // are built for floors 0 and 2. A look naming a floor that does not exist is ignored, and
    // without scenery every floor gets a block.
    std::vector<bool> dressed(arena.floors.size(), false);
    if (parsed->scenery) {
        for (const content::scenery::CheckedFloorLook& look : parsed->scenery->floors) {
            if (look.floor < dressed.size()) {
                dressed[look.floor] = true;
            }
        }
    }
    scenery::SceneryKeep keep;
    for (std::size_t i = 0; i < arena.floors.size(); ++i) {
        if (dressed[i]) {
            continue;
        }
        const content::CheckedFloor& floor = arena.floors[i];
        scenery::FloorBlock block = scenery::build_floor_block(floor, {});
        // Each floor becomes two entities, one for the top and one for the sides, both under the
        // same name. The meshes are moved out of `block`, which is not used afterwards.
        for (render::Mesh* part : {&block.top, &block.sides}) {
            const render::Handle<render::Mesh> mesh = world->meshes.add(std::move(*part));
            keep.meshes.push_back(mesh);
            cmds.spawn(Name{fmt::format("floor {}", floor.name)}, render::Mesh3d{mesh},
                       render::MeshMaterial3d{material->material}, transform::Transform{},
                       DespawnOnExit<InWorld>{InWorld{}});
        }
    }
    // The handles of all the meshes sit on one entity that leaves with the world, just as the
    // blocks do. If every floor has its own look, there is nothing to keep and no entity is
    // spawned.
    if (!keep.meshes.empty()) {
        cmds.spawn(Name{"floor block assets"}, std::move(keep), DespawnOnExit<InWorld>{InWorld{}});
    }
}

// Without a session, a valid map or a local unit state, the last answer stands. Otherwise the
// displayed position is tested, and the resource is written only when the answer changes.
void track_under_deck(NonSend<online::NetState> net, Res<MatchMap> map, Res<Content> content,
                      ResMut<UnderDeck> under) {
    const std::uint8_t index = map->index;
    if (!net->session || index == MatchMap::none || index >= content->pack->maps.size()) {
        return;
    }
    const auto local = session::local_unit_state(*net->session, clock_now(*net));
    if (!local) {
        return;
    }
    const session::DisplayState& state = local->first;
    const bool is_under = is_under_deck(content->pack->maps[index],
                                        {state.position.x, state.position.y}, state.height);
    if (under.get().under != is_under) {
        under->under = is_under;
    }
}

namespace {

void reset_under_deck(Commands cmds) { cmds.insert_resource(UnderDeck{}); }

// The blocks are despawned with the world, so a record that outlived them would keep the same map
// from getting its floors on the next visit.
void reset_floors_spawned(Commands cmds) { cmds.insert_resource(FloorsSpawned{}); }

// Runs at startup because `spawn_floor_blocks` requires `FloorMaterial` to exist, and making it
// once lets all blocks share a single material.
void make_floor_material(ResMut<render::RenderWorld> world, Commands cmds) {
    cmds.insert_resource(FloorMaterial{world->materials.add(floor_block_material())});
}

}  // namespace

}  // namespace vornhall::play
