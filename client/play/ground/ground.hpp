#pragma once
// Ground marks: every area and trap of the newest snapshot lies on the arena floor as a
// glowing ring coloured by allegiance and, as its look asks, a model, a flat decal, a
// breathing dome, a glow light and a looping sound. A mark is made when its key first shows
// and goes when the key is gone; in between only its armed state (the ring's alpha and the
// model's see-through state) follows the snapshots. A newly placed trap first flies on an arc
// from its thrower's hand to its spot, and its mark is made when it lands. The same plugin
// owns the aiming circle that the ground aim moves.
//
// Sections: plugin · marks · throws · systems

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/app/app.hpp"
#include "engine/asset/assets.hpp"
#include "engine/asset/server.hpp"
#include "engine/core/log_once.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/message.hpp"
#include "engine/ecs/query.hpp"
#include "engine/render/asset_store.hpp"
#include "engine/render/image.hpp"
#include "engine/render/loaded_images.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"

#include "client/play/shared/ring_look.hpp"
#include "client/wc3/format/assets_plugin.hpp"
#include "client/wc3/sound/sound.hpp"
#include "net/message.hpp"

namespace vornhall::content::visuals {
struct Visuals;
}  // namespace vornhall::content::visuals

namespace vornhall::online {
struct NetState;
}  // namespace vornhall::online

namespace vornhall::play {

struct Aiming;
struct Content;
struct Sounds;

}  // namespace vornhall::play

namespace vornhall::play::ground {

// --- Plugin ---

/// Adds `Aiming`, `Marks` and `Throws` with their resets on leaving `InWorld`, the aiming
/// circle on entering it, and in `PlaySet::Present` `throw_traps` then `update_ground_marks`
/// (chained) with `fly_thrown` beside them.
struct GroundPlugin {
    void build(ecs::App& app) const;
};

// --- Marks ---

/// The ring's linear colour of a mark made by a friend or a foe.
inline constexpr glm::vec3 friendly_mark_ring{0.15f, 3.0f, 0.25f};
inline constexpr glm::vec3 hostile_mark_ring{4.0f, 0.12f, 0.05f};

/// The ring of one ground mark (component): the item's armed state when last seen.
struct Mark {
    bool armed = false;
    bool operator==(const Mark&) const = default;
};

/// The entities that show one ground item; only `circle` is always there.
struct MarkParts {
    ecs::Entity circle;
    std::optional<ecs::Entity> model;
    std::optional<ecs::Entity> decal;
    std::optional<ecs::Entity> dome;
    std::optional<ecs::Entity> glow;
    bool operator==(const MarkParts&) const = default;
};

/// The marks on the ground by the item's key (resource); emptied on leaving `InWorld`.
struct Marks {
    std::unordered_map<std::uint32_t, MarkParts> by_key;
    /// The area and trap ids outside the pack already warned about (warned once each).
    log::Once<std::uint32_t> warned;
};

/// What every mark shares, made on the first frame with a snapshot and kept for the run.
struct MarkAssets {
    RingAssets ring;
    /// The dome's hemisphere of radius 1.
    render::Handle<render::Mesh> dome;
};

/// Keeps a loaded texture alive while the decal or dome that shows it lives (component).
struct KeptTexture {
    asset::Handle<render::Image> image;
};

// --- Throws ---

/// A trap flying from its thrower's hand to its spot (component on the flying model).
struct Thrown {
    /// When the flight began (monotonic clock).
    net::Clock::time_point start{};
    /// World position of the hand.
    glm::vec3 from{0.0f};
    /// World position of the trap on the ground.
    glm::vec3 to{0.0f};
    /// Metres of the arc's peak lift.
    float height = 0.0f;
    /// Seconds the flight takes.
    float duration = 0.0f;
    bool operator==(const Thrown&) const = default;
};

/// One trap in flight.
struct Throw {
    ecs::Entity model;
    /// When the flight ends (monotonic clock).
    net::Clock::time_point lands_at{};
    bool operator==(const Throw&) const = default;
};

/// The traps in flight by their item's key (resource); a key here has no mark yet.
struct Throws {
    std::unordered_map<std::uint32_t, Throw> by_key;
};

/// Ticks after placing within which a trap first seen is thrown.
inline constexpr std::uint64_t throw_window_ticks = 15;

/// The arc's peak lift for a throw over `distance` metres: distance × 0.2 within 0.5..4.
[[nodiscard]] float throw_height(float distance) noexcept;
/// The flight's seconds over `distance` metres: distance / 30 within 0.2..0.8.
[[nodiscard]] float throw_duration(float distance) noexcept;
/// Where a thrown model is `t` (0..1) into its flight: along the line with a parabolic lift.
[[nodiscard]] glm::vec3 thrown_position(const Thrown& thrown, float t) noexcept;

// --- Systems ---

/// Puts a zeroed `Aiming` back (on leaving `InWorld`).
void reset_aiming(ecs::ResMut<Aiming> aiming);
/// Empties `Marks` (on leaving `InWorld`; the entities go with the state).
void reset_marks(ecs::ResMut<Marks> marks);
/// Empties `Throws` (on leaving `InWorld`).
void reset_throws(ecs::ResMut<Throws> throws);

/// The aiming circle's picture: the ring image, the ring square and the circle's material,
/// made on the first stay in a world and drawn by every later one.
struct AimingArt {
    render::Handle<render::Image> image;
    render::Handle<render::Mesh> mesh;
    render::Handle<render::StandardMaterial> material;
};

/// On entering `InWorld`: spawns the one hidden "aiming circle" with `Reticle`, drawing the
/// kept `AimingArt` (made when missing) with its material back in linear (2.5, 2.5, 2.2).
void spawn_aiming_circle(ecs::OptResMut<render::RenderWorld> stores, ecs::Local<AimingArt> art,
                         ecs::Commands cmds);

/// Each frame, before the marks: ends the throws that landed or whose trap is gone, and
/// throws every trap first seen within 15 ticks of its placing (not a marker, with a look and
/// a thrower in the snapshot); a throw that ended this frame is not begun again.
void throw_traps(ecs::NonSend<online::NetState> net, ecs::Res<Content> content,
                 ecs::Res<content::visuals::Visuals> visuals, ecs::Res<Marks> marks,
                 ecs::ResMut<Throws> throws, ecs::Local<std::vector<std::uint32_t>> landed,
                 ecs::Commands cmds);

/// Each frame: moves every thrown model along its arc.
void fly_thrown(ecs::NonSend<online::NetState> net,
                ecs::Query<const Thrown&, transform::Transform&> flying);

/// What a mark's look is loaded from: the manifest, the images and the render stores.
struct MarkLoading : ecs::ParamGroup {
    ecs::OptResMut<render::RenderWorld> stores;
    ecs::OptResMut<render::LoadedImages> loaded;
    ecs::OptRes<asset::Assets<render::Image>> images;
    ecs::OptRes<wc3::ManifestHandle> manifest;
    ecs::Res<asset::Assets<wc3::ManifestAsset>> manifests;
    ecs::Res<asset::AssetServer> asset_server;
    ecs::Local<std::optional<MarkAssets>> assets;
};

/// The sounds a mark makes and the cues they are played with.
struct MarkSounds : ecs::ParamGroup {
    ecs::OptRes<Sounds> sounds;
    ecs::MessageWriter<wc3::SoundCue> cues;
};

/// The content and the visuals the marks are drawn from.
struct MarkLooks : ecs::ParamGroup {
    ecs::Res<Content> content;
    ecs::Res<content::visuals::Visuals> visuals;
};

/// Each frame, after the throws: keeps the marks in step with the newest snapshot's ground
/// items (see the header comment); an item whose area or trap id is outside the pack gets no
/// mark, with one warning per id.
void update_ground_marks(ecs::NonSend<online::NetState> net, MarkLooks looks, MarkSounds calls,
                         ecs::ResMut<Marks> marks, ecs::Res<Throws> throws, MarkLoading loading,
                         ecs::Query<Mark&, const render::MeshMaterial3d&> rings,
                         ecs::Commands cmds);

}  // namespace vornhall::play::ground
