/*
 * Compares the look each unit has with the look its auras call for, and replaces the model request
 * when they differ. A unit with a model on show first goes through a preload, which may take many
 * frames, and the swap happens in the first pass where that preload no longer waits. The progress
 * lives on the `ZizorUnit` itself in its `pending_` fields, while `morphed` and `morph_aura` say
 * what was last requested. Swaps are queued as commands, so the component pointers read in a pass
 * still show the state from before it.
 */
#include "client/play/scene/shapeshift.hpp"

#include <chrono>
#include <string>
#include <utility>
#include <variant>

#include "engine/core/log.hpp"

#include "client/base/states.hpp"
#include "client/online/net_state.hpp"
#include "client/play/shared/clock.hpp"
#include "client/play/shared/effect_life.hpp"
#include "client/wc3/model/spawn.hpp"
#include "client/wc3/sound/sound.hpp"
#include "content/pack/lookups.hpp"
#include "content/visuals/lookups.hpp"
#include "protocol/snapshot.hpp"

namespace vornhall::play {

using namespace ecs;

namespace {

constexpr std::string_view log_module = "scene";

/// `pending_state` values.
constexpr std::uint16_t pending_base = 0;
constexpr std::uint16_t pending_form = 1;
// Kept apart from `pending_base`, since waiting for the unit's own model is a preload too.
constexpr std::uint16_t nothing_pending = 2;
/// The puff's tint, and the fastest a unit may move for its morph to play.
constexpr glm::vec3 puff_tint{0.75f, 1.2f, 0.8f};
constexpr float fastest_morph = 0.5f;
constexpr std::chrono::milliseconds morph_length{800};

/// The model a unit is to show.
struct FormTarget {
    // A view into the content's text; it is copied into a `std::string` when the model is
    // requested.
    std::string_view path;
    float scale = 1.0f;
    /// The form's aura; none for the base model.
    std::optional<std::uint16_t> form{};
    // Null for the base model and for a form without a shape in the visuals; the swap then uses
    // scale 1, no alternate and no spell sequence.
    const content::visuals::Shape* shape = nullptr;
};

/// The unit's own model: its class's or its pet's; none for the dummy.
std::optional<FormTarget> base_model(const content::Pack& pack,
                                 const content::visuals::Visuals& visuals, const ZizorUnit& unit);
std::optional<std::uint16_t> form_aura(const content::Pack& pack, const protocol::UnitState& record,
                                       FormMemory& memory);
void preload(ZizorUnit& unit, const FormTarget& target, const wc3::ManifestAsset* manifest,
             const asset::AssetServer* server);
bool preload_waits(const ZizorUnit& unit, const asset::Assets<wc3::ModelAsset>& models,
                   const asset::AssetServer* server);
void reset_animation_memory(ZizorUnit& unit);

}  // namespace

Entity spawn_model_entity(Commands& cmds, std::string_view path, glm::vec3 position, float scale,
                          std::optional<glm::vec3> tint) {
    transform::Transform placed =
        transform::Transform::from_xyz(position.x, position.y, position.z);
    placed.scale = glm::vec3(scale);
    EntityCommands made =
        cmds.spawn(DespawnOnExit<InWorld>{InWorld{}}, Name{std::string(path)},
                   wc3::Wc3Model{std::string(path), 1.0f, 1.0f},
                   wc3::TeamColor{render::srgb_color(0.25f, 0.25f, 0.28f, 1.0f)},
                   wc3::Wc3Animation{}, EffectLife{}, placed);
    if (tint) {
        made.insert(wc3::Tint{*tint});
    }
    // The id can be used before the commands are applied, so a caller can queue more on the
    // entity, as the form change does with `Silent`.
    return made.id();
}

void change_unit_forms(NonSend<online::NetState> net, Res<Content> content, FormFiles files,
                       FormUnits units, Query<Entity, const wc3::AttachedTo&> attached,
                       Commands cmds, Local<FormMemory> memory) {
    const protocol::Snapshot* newest =
        net->session ? session::newest_snapshot(*net->session) : nullptr;
    if (newest == nullptr) {
        return;
    }
    const protocol::Snapshot& latest = *newest;
    const content::Pack& pack = *content->pack;
    const wc3::ManifestAsset* manifest = files.manifest_handle && files.manifests
                                             ? files.manifests->get(files.manifest_handle->handle)
                                             : nullptr;
    const asset::AssetServer* loader = files.server ? &files.server.get() : nullptr;
    const Instant now = clock_now(*net);
    for (auto [entity, unit_ref, instance, placed, outgoing] : units) {
        const std::optional<FormTarget> base = base_model(pack, *files.visuals, unit_ref.get());
        const protocol::UnitState* record =
            protocol::find_snapshot_unit(latest, unit_ref.get().unit);
        // A dummy, or a unit whose class or pet the content lacks, has no base to return to and
        // therefore never changes form.
        if (!base || record == nullptr) {
            continue;
        }
        // Most passes change nothing, so the unit is marked changed by hand and only where
        // something is written or awaited.
        ZizorUnit& unit = unit_ref.bypass_change_detection();
        const std::optional<std::uint16_t> form = form_aura(pack, *record, *memory);
        // The form on show is already the right one. Going straight from one form to another fails
        // this test because `morph_aura` differs.
        if ((form && unit.morphed && unit.morph_aura == *form) || (!form && !unit.morphed)) {
            // Drops a preload whose aura came and went before the model was loaded. It also lets
            // go of the handle that a finished swap leaves in `pending_model`.
            if (unit.pending_model || unit.pending_state != nothing_pending) {
                unit.pending_model.reset();
                unit.pending_state = nothing_pending;
                unit_ref.set_changed();
            }
            continue;
        }
        FormTarget target = *base;
        if (form) {
            // Cannot be null, and its `model` is set: `form_aura` returns only ids for which it
            // has checked both.
            const content::AuraEntry* aura = content::find_aura(pack, *form);
            const content::visuals::AuraVisuals* looks =
                content::visuals::aura_visuals(*files.visuals, *form);
            target.path = *aura->model;
            target.form = form;
            target.shape = looks != nullptr && looks->shape ? &*looks->shape : nullptr;
            target.scale = target.shape != nullptr ? target.shape->scale : 1.0f;
        }
        unit_ref.set_changed();
        // With no instance there is nothing on show to keep, so the request is replaced at once.
        // This is the case for a unit that enters the match already in a form.
        if (instance != nullptr) {
            preload(unit, target, manifest, loader);
            if (preload_waits(unit, *files.models, loader)) {
                continue;
            }
        }

        unit.pending_state = nothing_pending;
        // Attached models are parented to the unit itself, which keeps them out of the old model's
        // tree when that is despawned. `AttachedTo` stays on them; only `Attached` is removed.
        for (auto [hanging, on] : attached) {
            if (on.target == entity) {
                cmds.entity(hanging).remove<wc3::Attached>().set_parent(entity);
            }
        }
        wc3::Wc3Animation fresh;
        fresh.blend = 150.0f;
        // The load records belong to the previous request and must not stand for the new one.
        cmds.entity(entity)
            .remove<wc3::ModelInstance>()
            .remove<wc3::LoadingModel>()
            .remove<wc3::FailedModel>()
            .insert(wc3::Wc3Model{std::string(target.path), target.scale, 1.0f}, fresh);
        // If the form changes again before the new model has an instance, this block is skipped
        // and the earlier `Outgoing` stays on show until the latest request is settled.
        if (instance != nullptr) {
            // A unit holds one `Outgoing`, so a root still recorded there is despawned first; the
            // insert would otherwise drop the last reference to it.
            if (outgoing != nullptr) {
                cmds.despawn(outgoing->model);
            }
            cmds.entity(entity).insert(Outgoing{instance->model_space});
        }
        // The next pass compares against these two. `morph_aura` is 0 for the base model and means
        // nothing unless `morphed` is set.
        unit.morphed = target.form.has_value();
        unit.morph_aura = target.form.value_or(0);
        unit.alternate = target.shape != nullptr && target.shape->alternate;
        unit.form_spell_sequence =
            target.shape != nullptr ? target.shape->spell : std::optional<std::string>{};
        // Has to come before the morph clip is set below, because it clears `clip`.
        reset_animation_memory(unit);
        if (instance == nullptr) {
            continue;
        }
        // Forms runs before Place, so the puff lies where the unit stood at the end of the
        // previous placing.
        const Entity puff =
            spawn_model_entity(cmds, form_puff_path, placed.translation, 1.0f, puff_tint);
        cmds.entity(puff).insert(wc3::Silent{});
        unit.swap_pending = true;
        // Entering an alternate shape looks for "morph"; every other swap, the return to the base
        // model included, looks for "morph alternate".
        const std::string_view morph = unit.alternate ? "morph" : "morph alternate";
        const wc3::ModelAsset* next =
            unit.pending_model ? files.models->get(*unit.pending_model) : nullptr;
        // The morph is optional: without a loaded model or a matching sequence the swap stands and
        // no clip is set. A unit at speed 0.5 still plays it, one at 0.6 does not.
        if (next != nullptr && find_sequence_named(next->sequences, morph) &&
            unit.speed <= fastest_morph) {
            Clip clip;
            clip.sequence_name = std::string(morph);
            clip.start = now;
            // A swap at 10.0 s gives a clip that ends at 10.8 s.
            clip.end = now + morph_length;
            clip.hold = true;
            clip.kind = AnimKind::Spell;
            unit.clip = std::move(clip);
        }
    }
}

namespace {

std::optional<FormTarget> base_model(const content::Pack& pack,
                                 const content::visuals::Visuals& visuals, const ZizorUnit& unit) {
    if (unit.is_hero) {
        const content::ClassEntry* hero = content::find_class(pack, unit.class_id);
        if (hero == nullptr) {
            return std::nullopt;
        }
        return FormTarget{hero->model, content::visuals::class_model_scale(visuals, unit.class_id)};
    }
    if (unit.is_pet) {
        const content::PetEntry* pet = content::find_pet(pack, unit.pet);
        if (pet == nullptr) {
            return std::nullopt;
        }
        return FormTarget{pet->model, content::visuals::pet_model_scale(visuals, unit.pet)};
    }
    return std::nullopt;
}

std::optional<std::uint16_t> form_aura(const content::Pack& pack, const protocol::UnitState& record,
                                       FormMemory& memory) {
    for (const protocol::UnitAura& worn : record.auras) {
        const content::AuraEntry* aura = content::find_aura(pack, worn.aura);
        if (aura == nullptr) {
            // This runs for every unit in each pass, so an unknown aura is logged once per id and
            // then passed over in silence.
            if (memory.warned_auras.first(worn.aura)) {
                log::warn(log_module, "a unit wears aura {}, which the content does not hold",
                          worn.aura);
            }
            continue;
        }
        // With a harmful aura that has a model but no form record worn first, and a harmless one
        // with a model second, the second id is returned.
        if (aura->model && (aura->form || !aura->harmful)) {
            return worn.aura;
        }
    }
    return std::nullopt;
}

void preload(ZizorUnit& unit, const FormTarget& target, const wc3::ManifestAsset* manifest,
             const asset::AssetServer* server) {
    const std::uint16_t wanted = target.form ? pending_form : pending_base;
    // The same target is already being loaded, so its handle is kept. A change from form 12 to
    // form 13 during the wait fails the aura test, drops the old handle and starts a new load.
    if (unit.pending_state == wanted && (!target.form || unit.pending_aura == *target.form)) {
        return;
    }
    unit.pending_model.reset();
    // If the manifest, the server or a model entry for the path is absent, no handle is made;
    // `preload_waits` then gives false and the swap goes ahead in this pass.
    if (manifest != nullptr && server != nullptr) {
        const wc3::ManifestFile* file = wc3::find_file(*manifest, target.path);
        if (file != nullptr && std::holds_alternative<wc3::file_kind::Model>(file->kind)) {
            unit.pending_model = server->load<wc3::ModelAsset>(file->path);
        }
    }
    unit.pending_state = wanted;
    unit.pending_aura = target.form.value_or(0);
}

bool preload_waits(const ZizorUnit& unit, const asset::Assets<wc3::ModelAsset>& models,
                   const asset::AssetServer* server) {
    if (!unit.pending_model || models.get(*unit.pending_model) != nullptr) {
        return false;
    }
    // A failed load stops the wait, so a broken file cannot hold a unit in its old form. Without a
    // server the state cannot be asked, and the unit keeps waiting.
    return server == nullptr || !server->load_state(*unit.pending_model).is_failed();
}

// The cached and shown sequences refer to the old model and would pick wrong ones in the new. The
// random state restarts from the unit's id, as it does for a new unit.
void reset_animation_memory(ZizorUnit& unit) {
    unit.sequence_cache.clear();
    unit.fidget_sequences.reset();
    unit.next_fidget_at.reset();
    unit.fidget_until.reset();
    unit.shown_sequence.reset();
    unit.clip.reset();
    unit.rng = unit_seed(unit.unit);
    unit.shown_kind = ZizorUnit::no_kind;
    unit.shown_pose = PoseKey{};
    unit.started_pose = PoseKey{PoseKey::never, 0, 0, {}};
}

}  // namespace

}  // namespace vornhall::play
