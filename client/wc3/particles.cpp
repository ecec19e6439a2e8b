/*
 * Creates the entities and starting state of an instance's particle and ribbon emitters, along
 * with the quad meshes they show. `spawn_model_emitters` chooses a texture and blend code for each
 * emitter and records the new entity in `ModelEffects`; `despawn_world_effects` later walks that
 * record to remove the entities that name the instance as owner. The placeholder mesh passes
 * through `new_particle_buffers` and `new_particle_mesh` like any other, and meshes copy their
 * indices from one table built on first use.
 */
#include "client/wc3/particles.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include <fmt/format.h>

namespace vornhall::wc3 {

using namespace vornhall::ecs;

namespace {

/// The flag of a node whose emitter works in model space.
constexpr std::uint32_t model_space_flag = 0x80000;
constexpr std::uint64_t golden_ratio = 0x9E3779B97F4A7C15ULL;

/// The six indices of every quad an emitter mesh can hold: quad q is 4q, 4q+1, 4q+2, 4q,
/// 4q+2, 4q+3.
const std::vector<std::uint16_t>& quad_indices();
const Node* node_at(const ModelAsset& model, std::uint16_t index) noexcept;

}  // namespace

// XOR with a constant keeps the seeds of different entities different. An entity whose bits are 0
// starts from the constant instead of 0, a state that xorshift never leaves.
std::uint64_t effect_seed(Entity instance) noexcept { return instance.to_bits() ^ golden_ratio; }

// --- Buffers and meshes ---

ParticleBuffers new_particle_buffers(std::size_t particles) {
    // The cap applies before the multiplication: 10 particles reserve 40 vertices, 5000 reserve
    // 16000.
    const std::size_t vertices = 4 * std::min(particles, max_emitter_quads);
    ParticleBuffers buffers;
    buffers.positions.reserve(vertices);
    buffers.uvs.reserve(vertices);
    buffers.colors.reserve(vertices);
    return buffers;
}

render::Mesh new_particle_mesh(ParticleBuffers buffers) {
    render::Mesh mesh;
    // Counted before the positions are moved out of `buffers`.
    const std::size_t vertices = buffers.positions.size();
    mesh.normals.assign(vertices, glm::vec3(0.0f, 0.0f, 1.0f));
    mesh.positions = std::move(buffers.positions);
    mesh.uv0 = std::move(buffers.uvs);
    mesh.colors = std::move(buffers.colors);
    const std::vector<std::uint16_t>& table = quad_indices();
    // The division drops an incomplete quad: 10 vertices give 2 quads and 12 indices. With 20000
    // vertices the indices stop at 4000 quads, though all the vertices stay in the mesh.
    const std::size_t quads = std::min(vertices / 4, max_emitter_quads);
    mesh.indices = std::vector<std::uint16_t>(table.begin(), table.begin() + 6 * quads);
    mesh.aabb = render::compute_aabb(mesh.positions);
    mesh.is_dynamic = true;
    return mesh;
}

render::Handle<render::Mesh> shared_effect_mesh(ModelCache& cache,
                                                render::AssetStore<render::Mesh>& meshes) {
    // A kept handle is not enough; if the store no longer has the mesh, a new one is made and
    // replaces it.
    if (cache.effect_mesh && meshes.get(*cache.effect_mesh) != nullptr) {
        return *cache.effect_mesh;
    }
    ParticleBuffers quad = new_particle_buffers(1);
    // Four equal corners make a quad without area, so the placeholder covers no pixels, yet it has
    // the four vertices a complete quad needs.
    quad.positions.assign(4, glm::vec3(0.0f));
    quad.uvs.assign(4, glm::vec2(0.0f));
    quad.colors.assign(4, glm::vec4(0.0f));
    const render::Handle<render::Mesh> mesh = meshes.add(new_particle_mesh(std::move(quad)));
    cache.effect_mesh = mesh;
    return mesh;
}

// --- Building ---

ModelEffects spawn_model_emitters(EmitterContext& context, const ModelAsset& model,
                                  bool particles_follow) {
    ModelEffects effects;
    effects.instance = context.instance;
    effects.rng = effect_seed(context.instance);
    effects.particles.reserve(model.particle_emitters.size());
    // Every emitter adds exactly one state, even when its node is not found, so the index in
    // `ParticlesOwner` also finds its entry in `effects.particles`.
    for (std::size_t i = 0; i < model.particle_emitters.size(); ++i) {
        const ParticleEmitter& emitter = model.particle_emitters[i];
        const Node* node = node_at(model, emitter.node);
        LookedUpTexture texture;
        if (emitter.replaceable_id != 0) {
            const Texture replaceable{texture_source::Replaceable{emitter.replaceable_id}};
            texture = lookup_texture(context.textures, &replaceable);
        } else {
            texture = lookup_texture(context.textures, texture_at(model, emitter.texture));
        }
        // The same value places the entity and sets `model_space`; the two must agree because live
        // particles are kept in their emitter's space.
        const bool follows =
            particles_follow || (node != nullptr && (node->flags & model_space_flag) != 0);
        const Entity entity = spawn_emitter_entity(
            context, fmt::format("particles {}", node != nullptr ? node->name : std::string()),
            follows, texture, ParticlesOwner{i}, particle_blend_code(emitter.filter_mode));
        EmitterState state;
        state.entity = entity;
        state.model_space = follows;
        effects.particles.push_back(std::move(state));
    }
    effects.ribbons.reserve(model.ribbon_emitters.size());
    for (std::size_t i = 0; i < model.ribbon_emitters.size(); ++i) {
        const RibbonEmitter& ribbon = model.ribbon_emitters[i];
        const Node* node = node_at(model, ribbon.node);
        const Material* material =
            ribbon.material < model.materials.size() ? &model.materials[ribbon.material] : nullptr;
        // These defaults remain when the material index is out of range or the material has no
        // layers.
        LookedUpTexture texture{context.textures.default_texture, TextureKind::OtherTexture, {}};
        std::uint32_t blend = blend_code::blend;
        if (material != nullptr && !material->layers.empty()) {
            const Layer& first = material->layers.front();
            texture = lookup_texture(context.textures, texture_at(model, first.texture));
            blend = ribbon_blend_code(first.filter_mode);
        }
        RibbonState state;
        state.entity = spawn_emitter_entity(
            context, fmt::format("ribbon {}", node != nullptr ? node->name : std::string()), false,
            texture, RibbonOwner{i}, blend);
        effects.ribbons.push_back(std::move(state));
    }
    return effects;
}

void despawn_world_effects(Trigger<OnRemove<ModelEffects>> trigger, Query<const ModelEffects&> effects,
                           Query<const EffectOf&> owners, Commands cmds) {
    const Entity instance = trigger.target();
    const auto found = effects.get(instance);
    if (!found) {
        return;
    }
    const ModelEffects& state = *found;
    // An emitter that follows the model has no `EffectOf`, so the lookup finds no owner and it is
    // left alone, as is one that names another instance.
    const auto despawn_if_ours = [&](Entity emitter) {
        const auto owner = owners.get(emitter);
        if (owner && owner->instance == instance) {
            cmds.entity(emitter).despawn();
        }
    };
    for (const EmitterState& emitter : state.particles) {
        despawn_if_ours(emitter.entity);
    }
    for (const RibbonState& ribbon : state.ribbons) {
        despawn_if_ours(ribbon.entity);
    }
}

namespace {

const std::vector<std::uint16_t>& quad_indices() {
    static const std::vector<std::uint16_t> table = [] {
        std::vector<std::uint16_t> indices;
        indices.reserve(6 * max_emitter_quads);
        for (std::size_t q = 0; q < max_emitter_quads; ++q) {
            // The highest base is 4 × 3999 = 15996 and the highest index 15999, well inside 16
            // bits. A limit above 16384 quads would wrap.
            const auto base = static_cast<std::uint16_t>(4 * q);
            // Both triangles share the diagonal from corner 0 to corner 2; quad 2 gives 8, 9, 10,
            // 8, 10, 11.
            for (const std::uint16_t corner : {0, 1, 2, 0, 2, 3}) {
                indices.push_back(static_cast<std::uint16_t>(base + corner));
            }
        }
        return indices;
    }();
    return table;
}

// The pointer refers into the model's node list and holds only while that list is unchanged.
const Node* node_at(const ModelAsset& model, std::uint16_t index) noexcept {
    return index < model.nodes.size() ? &model.nodes[index] : nullptr;
}

}  // namespace

}  // namespace vornhall::wc3
