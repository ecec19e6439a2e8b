// Weapon trails: a frame of six wielders swinging, each with a ribbon of about ten samples
// sampled, aged and rebuilt as a strip every frame at 60 Hz (the frame of the effects app the
// trails run in).

#include <chrono>
#include <string>
#include <utility>

#include <benchmark/benchmark.h>

#include "engine/render/render_world.hpp"

#include "client/art/builders.hpp"
#include "client/play/effects/tests/effects_fixture.hpp"
#include "client/play/unit_looks/weapon_trails.hpp"
#include "client/settings/settings.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::play {
namespace {

using namespace ecs;

// Builds an effects app holding six wielders of one looping sword model, then times whole app
// frames in which the blades have turned a little further. Setup and thirty warm-up frames come
// before the timed loop and so stay out of the measurement. The blades move because the transforms
// of their model space entities are rewritten; the node poses stay at identity. Ribbon and sample
// totals are read once at the end and reported as counters.
constexpr int wielder_count = 6;

/// A sword on its own bone under a "Weapon Ref" point, playing "Attack".
wc3::ModelAsset sword_model() {
    wc3::ModelAsset model;
    model.name = "sword.mdx";
    // The second argument is the parent's index in this list, and the attachment below names node
    // 2, so reordering the nodes means renumbering both.
    model.nodes = {art::bone("Bone_Root", std::nullopt, {0.0f, 0.0f, 0.0f}),
                   art::bone("Bone_Sword", 0, {0.0f, 0.0f, 10.0f}),
                   art::bone("Weapon Ref", 1, {0.0f, 0.0f, 10.0f}, wc3::NodeKind::Attachment)};
    model.attachments.push_back({2, "", 0, std::nullopt});
    model.materials.push_back(art::single_layer(0, wc3::FilterMode::None));
    art::GeosetBuilder blade(0);
    blade.add_box({-1.0f, -1.0f, 10.0f}, {1.0f, 1.0f, 50.0f}, 1);
    model.geosets.push_back(std::move(blade).finish(1));
    wc3::Sequence attack;
    attack.name = "Attack";
    attack.end = 1000;
    attack.looping = true;
    model.sequences.push_back(attack);
    return model;
}

void six_wielders_swinging_frame(benchmark::State& state) {
    fx::test::EffectsFixture f;
    f.app.init_resource<render::RenderWorld>().init_resource<Settings>();
    f.app.add_plugins(WeaponTrailsPlugin{});
    content::visuals::WeaponTrail trail;
    trail.color = {1.0f, 1.0f, 1.0f};
    f.visuals.classes[play::test::classes::knight].trail = trail;
    for (int i = 0; i < wielder_count; ++i) {
        f.add_unit(static_cast<std::uint16_t>(10 + i), {static_cast<float>(i), 0.0f, 0.0f}, 1,
                   play::test::classes::knight);
    }
    f.app.insert_resource(
        TimeStep{std::chrono::duration_cast<Duration>(std::chrono::duration<double>(1.0 / 60))});
    f.start();
    const wc3::ModelAsset model = sword_model();
    const asset::Handle<wc3::ModelAsset> handle =
        f.app.world().resource<asset::Assets<wc3::ModelAsset>>().add(model);
    std::vector<Entity> spaces;
    // The ids 10 to 15 repeat those given to `add_unit` above; the two loops must agree, because
    // the wielder's entity is looked up by id.
    for (int i = 0; i < wielder_count; ++i) {
        const Entity space = f.app.world().spawn(transform::GlobalTransform{glm::mat4(1.0f)});
        spaces.push_back(space);
        wc3::ModelInstance instance;
        instance.model = handle;
        instance.model_space = space;
        // One matrix per model node, three here, so that node indices stay within the poses.
        instance.poses.assign(model.nodes.size(), glm::mat4(1.0f));
        f.app.world().insert(f.unit_entity(static_cast<std::uint16_t>(10 + i)), std::move(instance),
                             wc3::Wc3Animation{}, transform::InheritedVisibility{});
    }
    float angle = 0.0f;
    // At 0.1 radians a frame and 60 frames a second a blade turns 6 radians a second, a full
    // circle in about 63 frames.
    const auto swing = [&] {
        // NOTE: the blades turn so that every frame's strip is new.
        angle += 0.1f;
        for (const Entity space : spaces) {
            f.app.world().get_mut<transform::GlobalTransform>(space)->matrix =
                glm::rotate(glm::mat4(1.0f), angle, glm::vec3(0.0f, 1.0f, 0.0f));
        }
        f.frame();
    };
    // Thirty steps of a sixtieth are half a second of swinging, which gives the ribbons time to
    // fill before timing starts.
    for (int i = 0; i < 30; ++i) {
        swing();
    }
    std::size_t samples = 0;
    for (auto _ : state) {
        swing();
    }
    // Summed after the loop, so this is the state of the last frame and not a total over
    // iterations: six ribbons of ten samples give 60.
    for (const Ribbon& ribbon : f.app.world().query<const Ribbon&>()) {
        samples += ribbon.samples.size();
    }
    state.counters["ribbons"] = static_cast<double>(f.named("weapon trail").size());
    state.counters["samples"] = static_cast<double>(samples);
}
BENCHMARK(six_wielders_swinging_frame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vornhall::play
