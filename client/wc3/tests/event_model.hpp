#pragma once
// A model whose events the model-event and decal tests play, served with its splat texture:
// the box of the minimal model on a root, a foot at (20, 10, 0) and a hand 3 m up at
// (0, 0, 192) in model units; sequences "Stand" (0..1000, looping), "Walk" (1100..2100,
// looping) and "Attack" (2200..3000, once). Texture slots: 0 the box's, 1 the splat (listed),
// 2 a team colour, 3 a path the manifest lacks. The test gives the events. Instances are
// asked for held still (paused); a test sets their sequence and time and runs a frame.

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/asset/tests/memory_source.hpp"

#include "client/art/builders.hpp"
#include "client/art/fixtures.hpp"
#include "client/art/pack.hpp"
#include "client/art/textures.hpp"
#include "client/wc3/effects/decals.hpp"
#include "client/wc3/effects/events.hpp"
#include "client/wc3/model/records.hpp"
#include "client/wc3/model/spawn.hpp"
#include "client/wc3/sound/sound.hpp"
#include "client/wc3/tests/model_app.hpp"

namespace vornhall::wc3::testing {

inline constexpr std::string_view event_model_path = "fixtures/events.mdx";
inline constexpr std::string_view splat_texture_path = "fixtures/splat.png";
inline constexpr std::string_view unlisted_texture_path = "fixtures/unlisted.png";
/// A one-shot model served beside the event model: the box with a 500 ms "Stand" played once.
inline constexpr std::string_view puff_path = "fixtures/puff.mdx";
inline constexpr std::uint16_t foot_node = 1;
inline constexpr std::uint16_t hand_node = 2;
inline constexpr std::uint16_t splat_slot = 1;
inline constexpr std::uint16_t team_slot = 2;
inline constexpr std::uint16_t unlisted_slot = 3;
inline constexpr std::uint64_t stand = 0;
inline constexpr std::uint64_t walk = 1;
inline constexpr std::uint64_t attack = 2;

/// A splat on texture slot 1 with `scale` model units a side: 0.5 s birth, 1 s hold, 0.5 s
/// decay, white and clear to opaque red to clear.
inline Splat plain_splat(float scale = 32.0f) {
    Splat splat;
    splat.texture = splat_slot;
    splat.scale = scale;
    splat.lifespan = 0.5f;
    splat.pause = 1.0f;
    splat.decay = 0.5f;
    splat.colors = {255, 255, 255, 0, 255, 0, 0, 255, 255, 0, 0, 0};
    return splat;
}

inline EventObject sound_event(std::string label, std::vector<std::uint32_t> keys,
                               std::uint16_t node = hand_node) {
    return EventObject{node, "SND" + label, std::move(keys), std::nullopt,
                       event_effect::Sound{std::move(label)}};
}

inline EventObject splat_event(std::string name, std::vector<std::uint32_t> keys,
                               std::uint16_t node = hand_node, Splat splat = plain_splat()) {
    return EventObject{node, std::move(name), std::move(keys), std::nullopt, splat};
}

/// The event model with `events`.
inline ModelAsset event_model(std::vector<EventObject> events) {
    ModelAsset model = art::minimal_model(std::string(event_model_path));
    model.nodes.push_back(art::bone("Foot", 0, {20.0f, 10.0f, 0.0f}));
    model.nodes.push_back(art::bone("Hand", 0, {0.0f, 0.0f, 192.0f}));
    model.textures.push_back(art::path_texture(std::string(splat_texture_path)));
    model.textures.push_back(art::replaceable_texture(1));
    model.textures.push_back(art::path_texture(std::string(unlisted_texture_path)));
    Sequence sequence = model.sequences[0];
    sequence.name = "Walk";
    sequence.start = 1100;
    sequence.end = 2100;
    model.sequences.push_back(sequence);
    sequence.name = "Attack";
    sequence.start = 2200;
    sequence.end = 3000;
    sequence.looping = false;
    model.sequences.push_back(sequence);
    for (Geoset& geoset : model.geosets) {
        geoset.sequence_extents.assign(model.sequences.size(), geoset.extent);
    }
    model.events = std::move(events);
    return model;
}

/// The event model with `events`, the puff and their textures; the splat texture draws
/// `splat_kind`.
inline art::AssetPack event_pack(std::vector<EventObject> events,
                                 art::TextureKind splat_kind = art::TextureKind::Footprint) {
    art::PackBuilder pack;
    const std::expected<void, std::string> added =
        pack.add_model(std::string(event_model_path), event_model(std::move(events)));
    EXPECT_TRUE(added.has_value()) << added.error();
    ModelAsset puff = art::minimal_model(std::string(puff_path));
    puff.sequences[0].looping = false;
    puff.sequences[0].end = 500;
    EXPECT_TRUE(pack.add_model(std::string(puff_path), std::move(puff)).has_value());
    pack.add_texture(std::string(art::minimal_texture_path),
                     art::draw_texture({.kind = art::TextureKind::Swatch}));
    pack.add_texture(std::string(splat_texture_path),
                     art::draw_texture({.kind = splat_kind}));
    return std::move(pack).finish();
}

/// The model plugin serving the event pack, with a frame clock that takes long steps.
class EventApp {
public:
    explicit EventApp(std::vector<EventObject> events) {
        app.add_plugin();
        app.serve(event_pack(std::move(events)));
        EXPECT_TRUE(app.settle_manifest());
        world().resource<ecs::Time>().set_max_delta(std::chrono::hours(1));
    }

    [[nodiscard]] ecs::World& world() { return app.world(); }

    /// An instance of the event model at `at`, held at the start of its stand; runs frames
    /// until it is built, and one more.
    ecs::Entity spawn(transform::Transform at = {}, float scale = 1.0f) {
        Wc3Animation held;
        held.paused = true;
        held.sequence = stand;
        const ecs::Entity e =
            world().spawn(Wc3Model{std::string(event_model_path), scale}, at, held);
        const bool built = asset::testing::update_until(app.app, [&] {
            return world().has<ModelInstance>(e) || world().has<FailedModel>(e);
        });
        EXPECT_TRUE(built && world().has<ModelInstance>(e));
        app.frame(0.0);
        return e;
    }
    /// Shows `sequence` at `time` ms on `e` and runs one frame of `seconds`.
    void show(ecs::Entity e, std::uint64_t sequence, float time, double seconds = 0.0) {
        Wc3Animation& animation = *world().get_mut<Wc3Animation>(e);
        animation.sequence = sequence;
        animation.time = time;
        app.frame(seconds);
    }
    /// The sound cues written since the last call.
    std::vector<SoundCue> take_cues() {
        const auto& messages = world().resource<ecs::Messages<SoundCue>>();
        const auto [older, newer] = messages.since(cursor_);
        cursor_ = messages.next_id();
        std::vector<SoundCue> cues(older.begin(), older.end());
        cues.insert(cues.end(), newer.begin(), newer.end());
        return cues;
    }
    /// The names of the cues written since the last call, in order.
    std::vector<std::string> take_cue_names() {
        std::vector<std::string> names;
        for (const SoundCue& cue : take_cues()) {
            names.push_back(cue.name);
        }
        return names;
    }
    /// Every decal entity.
    std::vector<ecs::Entity> decals() {
        std::vector<ecs::Entity> found;
        for (auto [e, decal] : world().query<ecs::Entity, const Decal&>()) {
            found.push_back(e);
        }
        return found;
    }

    ModelApp app;

private:
    std::uint64_t cursor_ = 0;
};

}  // namespace vornhall::wc3::testing
