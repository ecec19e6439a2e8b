// The ground marks: one mark per ground item of the newest snapshot, made when its key first
// shows (and its trap is not in flight), its armed state followed, and taken apart when the
// key is gone.

#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/log.hpp"
#include "engine/render/material.hpp"
#include "engine/render/render_plugin.hpp"

#include "client/base/states.hpp"
#include "client/play/effects/effects.hpp"
#include "client/play/ground/dome.hpp"
#include "client/play/ground/ground.hpp"
#include "client/play/ground/ground_internal.hpp"
#include "client/play/ground/looks.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/sounds_record.hpp"
#include "client/play/shared/spell_light.hpp"
#include "client/wc3/model/records.hpp"
#include "client/wc3/sound/sound_names.hpp"
#include "content/pack/lookups.hpp"
#include "content/sounds/lookups.hpp"
#include "content/visuals/lookups.hpp"
#include "session/session.hpp"

namespace vornhall::play::ground {

using namespace ecs;

namespace {

/// The share of a mark's look that other players' things are shown at while quiet.
constexpr float foreign_share = 0.35f;
/// A mark's model is see-through at this opacity until its trap is armed.
constexpr float unarmed_opacity = 0.4f;
/// The peak of an area's glow light, and the seconds its fade takes when the area ends.
constexpr float glow_peak = 20000.0f;
constexpr float glow_fade_seconds = 0.5f;

/// Who the viewer is and whose things are quieter, for one frame.
struct Viewer {
    // Borrowed for the frame. `is_hostile` and `is_foreign` dereference it unchecked, so a viewer
    // has to come from `viewer_of`.
    const session::GameSession* session = nullptr;
    session::MatchState state = session::MatchState::NotInWorld;
    // While this is empty, nothing counts as foreign, and nothing counts as hostile in a match
    // being played.
    std::optional<std::uint16_t> local;
};

/// What one ground item is, resolved against the pack and the visuals.
struct ItemLook {
    bool is_area = false;
    float radius = 0.0f;
    bool is_gateway = false;
    // Set for areas only, as `trap` is for traps, and null when the visuals have no entry. These
    // pointers reach into `Visuals`, so an `ItemLook` must not be kept beyond the frame.
    const content::visuals::AreaLook* area = nullptr;
    const content::visuals::TrapLook* trap = nullptr;
    /// The model's look, when the item shows one.
    const ModelLook* model = nullptr;
};

/// The stores and lookups a new mark is made with.
struct MarkMaking {
    // The pointers here are null when their resource is missing; each builder checks the ones it
    // uses and leaves out its part of the mark.
    render::RenderWorld* stores = nullptr;
    render::LoadedImages* loaded = nullptr;
    const asset::Assets<render::Image>* images = nullptr;
    const ManifestsAndAssetServer& textures;
    const Sounds* sounds = nullptr;
    MessageWriter<wc3::SoundCue>& cues;
    Commands& cmds;
};

Viewer viewer_of(const session::GameSession& session);
bool is_hostile(const Viewer& viewer, std::uint16_t owner);
bool is_foreign(const Viewer& viewer, std::uint16_t owner);
const protocol::RosterEntry* roster_entry(const session::GameSession& session, std::uint16_t unit);
/// The item's look; none (with one warning per id) for an id outside the pack.
std::optional<ItemLook> look_of(const protocol::GroundObject& item, const content::Pack& pack,
                                const content::visuals::Visuals& visuals, ResMut<Marks>& marks);
/// Whether `id` is warned about for the first time (and so noted).
bool is_first_warning(ResMut<Marks>& marks, std::uint32_t id);
float ring_alpha(const ItemLook& look, bool is_active) noexcept;
glm::vec4 ring_color(bool hostile, float alpha) noexcept;
void take_apart(const MarkParts& parts, Commands& cmds);
MarkParts make_mark(const protocol::GroundObject& item, const protocol::Snapshot& snapshot,
                    const ItemLook& look, const Viewer& viewer, const MarkAssets& shared,
                    MarkMaking& making);
std::optional<Entity> spawn_mark_model(const protocol::GroundObject& item,
                                       const protocol::Snapshot& snapshot, const ItemLook& look,
                                       bool hostile, bool foreign, bool is_active, Commands& cmds);
void cue_area_sound(const protocol::GroundObject& item, bool foreign, Entity circle,
                    MarkMaking& making);
std::optional<Entity> spawn_decal(const protocol::GroundObject& item, const ItemLook& look,
                                  MarkMaking& making);
std::optional<Entity> spawn_dome(const protocol::GroundObject& item, const ItemLook& look,
                                 const MarkAssets& shared, MarkMaking& making);
std::optional<Entity> spawn_glow(const protocol::GroundObject& item, const ItemLook& look,
                                 Commands& cmds);
/// The render image of a manifest texture, kept alive by `keep`; none when it is not found
/// or the image stores are missing.
std::optional<render::Handle<render::Image>> texture_for(std::string_view path, MarkMaking& making,
                                                         std::optional<KeptTexture>& keep);

}  // namespace

// Works in three steps: takes apart the marks whose key has left the snapshot, makes the shared
// assets once, then walks the items to make missing marks and follow changes of the armed state.
// With no snapshot it returns before the first step, so existing marks stay as they are rather
// than being taken for gone.
void update_ground_marks(NonSend<online::NetState> net, MarkLooks looks, MarkSounds calls,
                         ResMut<Marks> marks, Res<Throws> throws, MarkLoading loading,
                         Query<Mark&, const render::MeshMaterial3d&> rings, Commands cmds) {
    const protocol::Snapshot* snapshot =
        net->session ? session::newest_snapshot(*net->session) : nullptr;
    if (snapshot == nullptr) {
        return;
    }
    const Viewer viewer = viewer_of(*net->session);
    // NOTE: `Marks` is written only when a mark comes or goes, so a steady frame writes nothing.
    const auto is_gone = [&](const auto& entry) {
        return !detail::lists_key(*snapshot, entry.first);
    };
    if (std::ranges::any_of(marks.get().by_key, is_gone)) {
        // The predicate does the taking apart as well, so the entities are let go in the same pass
        // that forgets their key.
        std::erase_if(marks->by_key, [&](const auto& entry) {
            if (!is_gone(entry)) {
                return false;
            }
            take_apart(entry.second, cmds);
            return true;
        });
    }
    // NOTE: the stores are written through without marking the render world changed; the
    // assets added and the materials recoloured carry their own revisions.
    render::RenderWorld* store =
        loading.stores ? &loading.stores.bypass_change_detection() : nullptr;
    // Filled in even without render stores, with default handles, because `**loading.assets` is
    // read below without a check.
    if (!*loading.assets) {
        MarkAssets made;
        if (store != nullptr) {
            made.ring = ring_assets(store->images, store->meshes, store->materials);
            made.dome = store->meshes.add(make_dome_mesh());
        }
        *loading.assets = made;
    }
    const ManifestsAndAssetServer textures{loading.manifest ? &loading.manifest.get() : nullptr,
                                           loading.manifests.get(), loading.asset_server.get()};
    MarkMaking making{store,
                      loading.loaded ? &loading.loaded.bypass_change_detection() : nullptr,
                      loading.images ? &loading.images.get() : nullptr,
                      textures,
                      calls.sounds ? &calls.sounds.get() : nullptr,
                      calls.cues,
                      cmds};
    for (const protocol::GroundObject& item : snapshot->ground) {
        // The key of a trap in flight is skipped. Once `throw_traps` has dropped it, the item
        // passes here and gets its mark, with the armed state of that moment.
        if (throws->by_key.contains(item.id)) {
            continue;
        }
        // Resolved for each item on every frame, not only for new ones, since a change of the
        // armed state needs the look again for the ring's alpha.
        const std::optional<ItemLook> look =
            look_of(item, *looks.content->pack, *looks.visuals, marks);
        if (!look) {
            continue;
        }
        // The arming tick itself counts: with `armed_at` 120 the item is unarmed at tick 119 and
        // armed at 120.
        const bool is_active = snapshot->tick >= item.armed_at;
        // Looked up afresh for each item, so if a snapshot lists an id twice, the second finds the
        // mark made for the first and no second set of entities is spawned.
        const auto found = marks.get().by_key.find(item.id);
        if (found == marks.get().by_key.end()) {
            marks->by_key.emplace(
                item.id, make_mark(item, *snapshot, *look, viewer, **loading.assets, making));
            continue;
        }
        auto ring = rings.get(found->second.circle);
        // A circle that the query does not match has no armed state to compare, so its mark is
        // left alone.
        if (!ring) {
            continue;
        }
        auto [mark, ring_material] = *ring;
        // The usual way out on a steady frame: nothing is written unless the armed state has
        // changed.
        if (mark.get().armed == is_active) {
            continue;
        }
        mark->armed = is_active;
        if (store != nullptr) {
            if (render::StandardMaterial* material =
                    store->materials.get_mut(ring_material.material)) {
                // Allegiance is worked out again here, but only here: between changes of the armed
                // state the ring keeps the colour it was last given.
                material->base_color =
                    ring_color(is_hostile(viewer, item.owner), ring_alpha(*look, is_active));
            }
        }
        // Takes off the opacity that `spawn_mark_model` puts on an unarmed trap's model, so that
        // it shows solid once armed. Area models are not given one.
        if (found->second.model) {
            cmds.entity(*found->second.model).remove<wc3::Opacity>();
        }
    }
}

namespace {

Viewer viewer_of(const session::GameSession& session) {
    return Viewer{&session, session::match_state(session), session::local_unit_id(session)};
}

// A linear search that gives null both when there is no roster yet and when the unit is not in it.
// The result points into the session's roster, so it is for use within the frame.
const protocol::RosterEntry* roster_entry(const session::GameSession& session, std::uint16_t unit) {
    if (!session.match.roster) {
        return nullptr;
    }
    for (const protocol::RosterEntry& entry : session.match.roster->units) {
        if (entry.unit == unit) {
            return &entry;
        }
    }
    return nullptr;
}

// Decides the colour of the ring and the team colour of the model. A placer missing from the
// roster counts as friendly. A spectator sees team 0 as friendly and every other team as hostile;
// a player compares teams instead. So an item of team 0 is friendly to someone watching but
// hostile to a player of team 1.
bool is_hostile(const Viewer& viewer, std::uint16_t owner) {
    const protocol::RosterEntry* placer = roster_entry(*viewer.session, owner);
    if (placer == nullptr) {
        return false;
    }
    if (viewer.state == session::MatchState::Watching) {
        return placer->team != 0;
    }
    if (viewer.state == session::MatchState::Playing && viewer.local) {
        const protocol::RosterEntry* own = roster_entry(*viewer.session, *viewer.local);
        return own != nullptr && own->team != placer->team;
    }
    return false;
}

// Foreign things are shown quieter, and only to a player in a town. The viewer's own items are not
// foreign, nor are those of a unit whose roster entry names the viewer as its owner. A placer
// missing from the roster does count as foreign, although `is_hostile` takes the same placer for a
// friend.
bool is_foreign(const Viewer& viewer, std::uint16_t owner) {
    const session::GameSession& session = *viewer.session;
    const bool is_quiet = session.match.world && session.match.world->town;
    if (viewer.state != session::MatchState::Playing || !viewer.local || owner == *viewer.local ||
        !is_quiet) {
        return false;
    }
    const protocol::RosterEntry* placer = roster_entry(session, owner);
    return placer == nullptr || !placer->owner || placer->owner->unit != *viewer.local;
}

// The pack decides whether there is a mark at all, the visuals only what it shows: an id missing
// from the pack gives none, while one without visuals still gets a ring of the pack's radius.
std::optional<ItemLook> look_of(const protocol::GroundObject& item, const content::Pack& pack,
                                const content::visuals::Visuals& visuals, ResMut<Marks>& marks) {
    ItemLook look;
    if (const auto* area = std::get_if<protocol::ground::Area>(&item.kind)) {
        const content::AreaEntry* entry = content::find_area(pack, area->area);
        if (entry == nullptr) {
            // Areas and traps share one set of warned ids, so the added bit keeps them apart: area
            // 7 is noted as 65543 and trap 7 as 7. This holds while ids stay below 65536.
            if (is_first_warning(marks, 0x10000U | area->area)) {
                log::warn("ground", "ground item {} names area {}, which the pack lacks", item.id,
                          area->area);
            }
            return std::nullopt;
        }
        look.is_area = true;
        look.radius = entry->radius;
        look.is_gateway = entry->gateway;
        look.area = content::visuals::area_visuals(visuals, area->area);
        // An area's model is optional, so `model` is non-null for an area only when `area` is too;
        // `spawn_mark_model` relies on that when it reads `near_tint`.
        if (look.area != nullptr && look.area->model) {
            look.model = &*look.area->model;
        }
        return look;
    }
    // An item that is not an area has to be a trap here: `std::get` throws
    // `std::bad_variant_access` for any other kind.
    const auto& trap = std::get<protocol::ground::Trap>(item.kind);
    const content::TrapEntry* entry = content::find_trap(pack, trap.trap);
    if (entry == nullptr) {
        if (is_first_warning(marks, trap.trap)) {
            log::warn("ground", "ground item {} names trap {}, which the pack lacks", item.id,
                      trap.trap);
        }
        return std::nullopt;
    }
    look.radius = entry->radius;
    look.trap = content::visuals::trap_visuals(visuals, trap.trap);
    if (look.trap != nullptr) {
        // A trap's look holds its model directly, so a trap with a look has a model to show.
        look.model = &look.trap->model;
    }
    return look;
}

bool is_first_warning(ResMut<Marks>& marks, std::uint32_t id) {
    // NOTE: asked through `get` first, so that an id told of already marks no change.
    if (marks.get().warned.has_told(id)) {
        return false;
    }
    // Reached only for a new id, which is noted in `warned` by this call; the caller then logs it.
    return marks->warned.first(id);
}

// A model takes over most of the showing, so the ring beside it keeps 0.4 of its alpha. An armed
// trap has 1, or 0.4 with a model; an unarmed one 0.35, or 0.14. An area has 0.5, or 0.2 with a
// model, whether armed or not, and 0 when its look turns the circle off. The ring entity is made
// even at 0, since it carries the `Mark` and holds the area's sound.
float ring_alpha(const ItemLook& look, bool is_active) noexcept {
    float alpha = 0.0f;
    if (look.is_area) {
        alpha = look.area != nullptr && !look.area->circle ? 0.0f : 0.5f;
    } else {
        alpha = is_active ? 1.0f : 0.35f;
    }
    return look.model != nullptr ? alpha * 0.4f : alpha;
}

glm::vec4 ring_color(bool hostile, float alpha) noexcept {
    return glm::vec4(hostile ? hostile_mark_ring : friendly_mark_ring, alpha);
}

// The circle, decal and dome are despawned outright, while the glow and the model are only told to
// end. Their entities are still there when `Marks` forgets the key, so from then on their
// components alone must see them out.
void take_apart(const MarkParts& parts, Commands& cmds) {
    cmds.despawn(parts.circle);
    if (parts.decal) {
        cmds.despawn(*parts.decal);
    }
    if (parts.dome) {
        cmds.despawn(*parts.dome);
    }
    if (parts.glow) {
        // `Rising` is removed before `Dying` goes on, so that the light is not driven up and down
        // at once.
        cmds.entity(*parts.glow).remove<Rising>().insert(Dying{.fade = glow_fade_seconds});
    }
    if (parts.model) {
        cmds.entity(*parts.model).insert(fx::EndEffect{});
    }
}

// The circle comes first because the sound needs it as its holder. The ring's scale is worked back
// from the radius: 4.4 m gives 10, and 0.88 of half of that is 4.4 again. For a repeated call on a
// key that has a mark, the old entities would be lost track of, so the caller checks `Marks`
// first.
MarkParts make_mark(const protocol::GroundObject& item, const protocol::Snapshot& snapshot,
                    const ItemLook& look, const Viewer& viewer, const MarkAssets& shared,
                    MarkMaking& making) {
    const bool is_active = snapshot.tick >= item.armed_at;
    const bool hostile = is_hostile(viewer, item.owner);
    const bool foreign = is_foreign(viewer, item.owner);
    const glm::vec3 at = detail::item_position(item);
    render::Handle<render::StandardMaterial> material;
    // Each ring gets a material of its own, because `update_ground_marks` recolours it when that
    // one item arms.
    if (making.stores != nullptr) {
        material =
            textured_material(shared.ring.image, ring_color(hostile, ring_alpha(look, is_active)),
                              making.stores->materials);
    }
    // NOTE: the ring's outer band edge lies at 0.88 of the square's half-width.
    const float ring_scale = 2.0f * look.radius / 0.88f;
    MarkParts parts;
    // The ring is lifted 5 cm so that it does not lie in the same plane as the floor, where the
    // two would flicker through each other.
    parts.circle =
        making.cmds
            .spawn(DespawnOnExit<InWorld>{InWorld{}}, Name{"on the ground"}, Mark{is_active},
                   render::Mesh3d{shared.ring.mesh}, render::MeshMaterial3d{material},
                   render::NotShadowCaster{}, render::NotShadowReceiver{},
                   transform::Transform{at + glm::vec3(0.0f, 0.05f, 0.0f),
                                        glm::quat(1.0f, 0.0f, 0.0f, 0.0f), glm::vec3(ring_scale)})
            .id();
    parts.model = spawn_mark_model(item, snapshot, look, hostile, foreign, is_active, making.cmds);
    // A trap has only a ring and a model; the builders below read the item as an area.
    if (!look.is_area) {
        return parts;
    }
    cue_area_sound(item, foreign, parts.circle, making);
    parts.decal = spawn_decal(item, look, making);
    // Other players' domes are left out altogether in a town, while their models and sounds are
    // hushed and their decals and glows stay.
    if (!foreign) {
        parts.dome = spawn_dome(item, look, shared, making);
    }
    parts.glow = spawn_glow(item, look, making.cmds);
    return parts;
}

// Copies the look, so that the tint of one gateway does not reach others, and then adds what
// depends on this item: the turn towards a partner, the opacity while unarmed and the hush for
// foreign things.
std::optional<Entity> spawn_mark_model(const protocol::GroundObject& item,
                                       const protocol::Snapshot& snapshot, const ItemLook& look,
                                       bool hostile, bool foreign, bool is_active, Commands& cmds) {
    if (look.model == nullptr) {
        return std::nullopt;
    }
    ModelLook model = *look.model;
    std::optional<glm::quat> turn;
    // A gateway is turned to face its partner, which is another area item with the same id of area
    // and the same owner. Without a partner in the snapshot the model keeps the transform it was
    // spawned with.
    if (look.is_gateway) {
        const auto& area = std::get<protocol::ground::Area>(item.kind);
        for (const protocol::GroundObject& other : snapshot.ground) {
            const auto* other_area = std::get_if<protocol::ground::Area>(&other.kind);
            if (other.id == item.id || other.owner != item.owner || other_area == nullptr ||
                other_area->area != area.area) {
                continue;
            }
            // The coordinates widen to int before the subtraction, so the difference of two 16-bit
            // values cannot overflow. From (0, 0) to a partner at (300, 400) cm, dx is 3 and dy is
            // 4, a turn of about 53 degrees; the partner computes -3 and -4 and so faces back.
            const float dx = static_cast<float>(other.x - item.x) / 100.0f;
            const float dy = static_cast<float>(other.y - item.y) / 100.0f;
            // NOTE: +x turned about the vertical by atan2(dy, dx) points at (dx, 0, −dy).
            turn = dx == 0.0f && dy == 0.0f
                       ? glm::quat(1.0f, 0.0f, 0.0f, 0.0f)
                       : glm::angleAxis(std::atan2(dy, dx), glm::vec3(0.0f, 1.0f, 0.0f));
            // Only the gateway with the lower key takes the near tint, so of the keys 7 and 9 it
            // is 7. Both ends compare the same two keys, which keeps them from both taking it.
            if (item.id < other.id && look.area->near_tint) {
                model.tint = look.area->near_tint;
            }
            // The first match in snapshot order is the partner; any further gateway of the same
            // owner is ignored.
            break;
        }
    }
    const glm::vec3 at = detail::item_position(item);
    const glm::vec4 team = hostile ? render::srgb_color(0.95f, 0.08f, 0.05f, 1.0f)
                                   : render::srgb_color(0.1f, 0.85f, 0.2f, 1.0f);
    const Entity spawned = spawn_effect_model(cmds, model, at, team, model.birth_speed);
    // The new transform takes the place of the whole old one, so the position and the model's
    // scale have to be given again along with the turn.
    if (turn) {
        cmds.entity(spawned).insert(transform::Transform{at, *turn, glm::vec3(model.scale)});
    }
    // Areas are left out: their models show at full opacity even before `armed_at`.
    if (!look.is_area && !is_active) {
        cmds.entity(spawned).insert(wc3::Opacity{unarmed_opacity});
    }
    if (foreign) {
        cmds.entity(spawned).insert(wc3::Hush{foreign_share});
    }
    return spawned;
}

// An area makes no sound when the sounds or their record are missing or when the record has no
// loop for it; the rest of the mark is made regardless.
void cue_area_sound(const protocol::GroundObject& item, bool foreign, Entity circle,
                    MarkMaking& making) {
    if (making.sounds == nullptr || !making.sounds->record) {
        return;
    }
    const auto& area = std::get<protocol::ground::Area>(item.kind);
    const content::sounds::FileSound* loop =
        content::sounds::area_sound(*making.sounds->record, area.area);
    if (loop == nullptr) {
        return;
    }
    wc3::SoundCue cue;
    cue.name = wc3::to_asset_path(loop->file);
    cue.position = detail::item_position(item);
    cue.looping = true;
    // The circle is the holder because it is the one part that each mark has, and `take_apart`
    // despawns it at once instead of letting it fade.
    cue.held_by = circle;
    // A loop of volume 0.8 is cued at 0.28 when it belongs to someone else in a town.
    cue.volume = loop->volume * (foreign ? foreign_share : 1.0f);
    making.cues.write(std::move(cue));
}

// The picture is the whole point of a decal, so without its texture nothing is spawned. The
// texture is asked for before the material and the mesh, so a failure leaves nothing behind in the
// stores.
std::optional<Entity> spawn_decal(const protocol::GroundObject& item, const ItemLook& look,
                                  MarkMaking& making) {
    if (look.area == nullptr || !look.area->decal || making.stores == nullptr) {
        return std::nullopt;
    }
    std::optional<KeptTexture> keep;
    const std::optional<render::Handle<render::Image>> texture =
        texture_for(*look.area->decal, making, keep);
    if (!texture) {
        return std::nullopt;
    }
    // White leaves the texture's own colours as they are.
    const content::visuals::Color tint = look.area->tint.value_or(content::visuals::Color{1, 1, 1});
    render::StandardMaterial material;
    material.base_color = render::srgb_color(tint[0], tint[1], tint[2], look.area->opacity);
    material.base_color_texture = *texture;
    material.unlit = true;
    material.alpha_mode = render::AlphaMode{render::AlphaModeKind::Blend};
    material.double_sided = true;
    material.cull_mode = render::CullMode::None;
    material.fog_enabled = false;
    material.depth_bias = 0.0f;
    render::RenderWorld& store = *making.stores;
    const render::Handle<render::StandardMaterial> made = store.materials.add(std::move(material));
    // Each decal has its own square, sized to the area's diameter, so its transform can stay at
    // scale 1: a radius of 4 gives a side of 8.
    const render::Handle<render::Mesh> square =
        store.meshes.add(render::make_plane(2.0f * look.radius));
    // Lies 10 cm up, 5 cm above the ring, so that the two do not share a plane.
    EntityCommands decal = making.cmds.spawn(
        DespawnOnExit<InWorld>{InWorld{}}, Name{"decal on the ground"}, render::Mesh3d{square},
        render::MeshMaterial3d{made}, render::NotShadowCaster{}, render::NotShadowReceiver{},
        detail::placed_at(detail::item_position(item) + glm::vec3(0.0f, 0.1f, 0.0f)));
    // The handle lives on the decal's own entity, so it is let go when the decal is despawned.
    if (keep) {
        decal.insert(std::move(*keep));
    }
    return decal.id();
}

// A dome whose texture cannot be had is still raised in its plain colour, unlike a decal.
std::optional<Entity> spawn_dome(const protocol::GroundObject& item, const ItemLook& look,
                                 const MarkAssets& shared, MarkMaking& making) {
    if (look.area == nullptr || !look.area->dome || making.stores == nullptr) {
        return std::nullopt;
    }
    const content::visuals::Dome& dome = *look.area->dome;
    std::optional<KeptTexture> keep;
    std::optional<render::Handle<render::Image>> texture;
    if (dome.texture) {
        texture = texture_for(*dome.texture, making, keep);
    }
    render::StandardMaterial material;
    // This is the alpha that `dome_alpha` gives at age 0, so the first breath starts without a
    // jump.
    material.base_color = render::srgb_color(dome.color[0], dome.color[1], dome.color[2],
                                             std::clamp(dome.opacity, 0.0f, 1.0f));
    if (texture) {
        material.base_color_texture = *texture;
    }
    material.unlit = true;
    // Added light can only brighten what is behind it, so dark parts of the texture all but
    // vanish.
    material.alpha_mode = render::AlphaMode{render::AlphaModeKind::Add};
    material.double_sided = true;
    material.cull_mode = render::CullMode::None;
    material.fog_enabled = false;
    const render::Handle<render::StandardMaterial> made =
        making.stores->materials.add(std::move(material));
    // The mesh has radius 1, so the scale is the dome's radius in metres: an area of radius 5 with
    // size 0.7 gives 3.5.
    const float reach = look.radius * dome.size;
    // The vertical scale starts at 0, and `breathe_domes` raises it to the horizontal one.
    // `Breathing` gets the same material handle as the mesh, otherwise the colour would be changed
    // on a material that is not shown.
    EntityCommands spawned = making.cmds.spawn(
        DespawnOnExit<InWorld>{InWorld{}}, Name{"dome"}, render::Mesh3d{shared.dome},
        render::MeshMaterial3d{made}, render::NotShadowCaster{}, render::NotShadowReceiver{},
        transform::Transform{detail::item_position(item), glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                             glm::vec3(reach, 0.0f, reach)},
        Breathing{dome, made, 0.0f});
    if (keep) {
        spawned.insert(std::move(*keep));
    }
    return spawned.id();
}

// The light starts dark, with `Rising` carrying the peak it is to reach. It hangs 1.4 m over the
// floor and reaches 2.5 m past the area's edge, so a radius of 5 gives a range of 7.5.
std::optional<Entity> spawn_glow(const protocol::GroundObject& item, const ItemLook& look,
                                 Commands& cmds) {
    if (look.area == nullptr || !look.area->light) {
        return std::nullopt;
    }
    const content::visuals::Color& color = *look.area->light;
    render::PointLight light;
    light.color = glm::vec3(render::srgb_color(color[0], color[1], color[2], 1.0f));
    light.intensity = 0.0f;
    light.range = look.radius + 2.5f;
    return cmds
        .spawn(DespawnOnExit<InWorld>{InWorld{}}, Name{"spell glow"}, SpellLight{},
               Rising{.elapsed = 0.0f, .peak = glow_peak}, light,
               detail::placed_at(detail::item_position(item) + glm::vec3(0.0f, 1.4f, 0.0f)),
               transform::Visibility{})
        .id();
}

// On success two handles come out: the one to draw with is returned and the loaded image goes into
// `keep`, which the caller has to put on the entity that shows it. On failure `keep` is left as it
// was.
std::optional<render::Handle<render::Image>> texture_for(std::string_view path, MarkMaking& making,
                                                         std::optional<KeptTexture>& keep) {
    if (making.loaded == nullptr || making.images == nullptr || making.stores == nullptr) {
        return std::nullopt;
    }
    std::optional<ShownTexture> texture =
        show_decal_texture(making.textures, path, *making.images, *making.loaded, *making.stores);
    if (!texture) {
        return std::nullopt;
    }
    keep = KeptTexture{std::move(texture->image)};
    return texture->shown;
}

}  // namespace

}  // namespace vornhall::play::ground
