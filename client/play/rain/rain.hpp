#pragma once
// The town's weather. The wall clock is cut into 600-second slots and a fixed hash of the slot
// number decides whether it rains, so every player sees the same shower at the same moment
// without a word from the server; a shower fades in and out over a minute and rainy slots in a
// row join into one. The smoothed level wets the town's baked ground (through the materials'
// index of refraction) and drives the visible rain: a box of slanted streaks kept 5 m ahead of
// the camera and small rings where the drops hit a floor, two meshes rebuilt every frame.
// Arenas stay dry: every per-frame system runs only while the app is in the town.
//
//     app.add_plugins(RainPlugin{});   // after the settings, the scenery and the net plugins

#include <cstdint>
#include <optional>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"

#include "client/base/launch_options.hpp"
#include "client/online/net_state.hpp"
#include "client/play/shared/baked_surfaces.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/settings/settings.hpp"
#include "sim/geometry.hpp"

namespace vornhall::play::rain {

/// Adds `Raining` and `Weather` (kept when present) with their resets on leaving `InWorld`,
/// the rain's materials at start-up, and, after the Present phase while the app is in the
/// town, `update_weather` then `update_rain`.
struct RainPlugin {
    void build(ecs::App& app) const;
};

/// How hard it rains now, 0 (dry) to 1 (resource; written only when it changes).
struct Raining {
    float level = 0.0f;
    bool operator==(const Raining&) const = default;
};

/// A falling drop, world metres; `speed` is a factor from 0.7 to 1.3.
struct Drop {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float speed = 1.0f;
    bool operator==(const Drop&) const = default;
};

/// A ring where a drop hit a floor (y the floor's height), and its age in seconds.
struct Splash {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float age = 0.0f;
    bool operator==(const Splash&) const = default;
};

/// The two rain entities and their meshes.
struct RainEntities {
    ecs::Entity streaks;
    render::Handle<render::Mesh> streak_mesh;
    ecs::Entity splashes;
    render::Handle<render::Mesh> splash_mesh;
};

/// The weather's state (resource; fresh whenever the world is left).
struct Weather {
    std::vector<Drop> drops;
    std::vector<Splash> splashes;
    /// Absent until the rain entities are first spawned.
    std::optional<RainEntities> entities;
    /// The smoothed rain level, 0 to 1.
    float level = 0.0f;
    /// The wetness last written into the ground's materials.
    float applied_wetness = 0.0f;
    /// The rain's xorshift state; 0 = not yet seeded.
    std::uint32_t rng = 0;
};

/// The streak and ring materials (resource, made at start-up).
struct RainMaterials {
    render::Handle<render::StandardMaterial> streaks;
    render::Handle<render::StandardMaterial> splashes;
};

// --- The schedule ---

/// Length of a weather slot, seconds.
inline constexpr double slot_seconds = 600.0;
/// Length of a shower's fade in or out, seconds.
inline constexpr double fade_seconds = 60.0;

/// Seconds since the Unix epoch, with the fraction; 0 for a time before the epoch.
[[nodiscard]] double unix_seconds(ecs::WallTime at) noexcept;

/// Whether slot `slot` rains: the first SplitMix64 output seeded with it is below 0.27.
[[nodiscard]] bool slot_rains(std::int64_t slot) noexcept;

/// The scheduled rain level at `seconds` since the epoch (a smoothstep fade at a shower's ends).
[[nodiscard]] float scheduled_rain(double seconds) noexcept;

/// The level the weather moves toward: 0 with the weather setting off, else the command
/// line's rain, else the schedule at the wall clock (read only then).
[[nodiscard]] float rain_target(const Settings& settings, const base::LaunchOptions* options,
                                ecs::ClockSource& clock);

/// The ground's wetness at a rain level: 0 below 0.02, else 0.7 × level.
[[nodiscard]] float wetness(float level) noexcept;

// --- The rain's drawing ---

/// The rain box's half side, metres.
inline constexpr float box_half = 13.0f;
/// The most drops and splashes.
inline constexpr std::uint32_t most_drops = 520;
inline constexpr std::size_t most_splashes = 140;
/// A splash's life, seconds.
inline constexpr float splash_life = 0.55f;

/// One draw of the rain's 32-bit xorshift (state 0 seeded first); the output is the new state.
[[nodiscard]] std::uint32_t xorshift_draw(std::uint32_t& state) noexcept;
/// A uniform number in [0, 1) from one draw.
[[nodiscard]] float xorshift_unit(std::uint32_t& state) noexcept;

/// The streak texture (1 × 32, alpha rising to the bottom) and the soft ring (32 × 32).
[[nodiscard]] render::Image streak_image();
[[nodiscard]] render::Image ring_image();

/// A mesh of quads being filled: four corners each, one colour per quad.
struct QuadBuffer {
    render::Mesh mesh;
};
/// Empties `buffer` keeping its storage, with room for `quads`.
void quad_buffer(QuadBuffer& buffer, std::size_t quads);
/// Adds one quad: corners in order, texture coordinates (0,0) (1,0) (1,1) (0,1).
void push_quad(QuadBuffer& buffer, const glm::vec3 (&corners)[4], glm::vec4 colour);
/// Finishes the mesh: triangles (a, a+1, a+2) and (a, a+2, a+3) per quad, 32-bit indices.
void quad_mesh(QuadBuffer& buffer);

/// The centre (x, z) of the rain box: the camera's x and z plus 5 m in its horizontal facing
/// (nothing added when it looks straight down or up).
[[nodiscard]] glm::vec2 box_centre(const transform::Transform& camera) noexcept;

/// What a frame of the rain works on.
struct RainFrame {
    const sim::ZizorShapes& floors;
    glm::vec3 camera;
    glm::vec2 centre;
    /// The frame's time step, seconds (at most 0.1 is used).
    float dt = 0.0f;
    float level = 0.0f;
};

/// Grows or cuts the drops to round(520 × level), moves them, makes the splashes of those
/// that hit a floor and ages the splashes.
void step_rain(Weather& weather, const RainFrame& frame);

/// Builds the streak quads of the drops and the ring quads of the splashes.
void build_rain_meshes(const Weather& weather, const RainFrame& frame, QuadBuffer& streaks,
                       QuadBuffer& splashes);

// --- Systems, in schedule order ---

/// Start-up: the two textures and materials, `RainMaterials` through the commands.
void make_rain_materials(ecs::ResMut<render::RenderWorld> world, ecs::Commands cmds);

/// The rain level's target, smoothing (1.5 s time constant), `Raining`, and the wet ground
/// (materials rewritten only when the wetness moves by 0.02 or falls to 0).
void update_weather(ecs::Res<ecs::Time> time, ecs::OptRes<base::LaunchOptions> options,
                    ecs::Res<Settings> settings, ecs::Res<scenery::BakedSurfaces> baked,
                    ecs::Res<ecs::TimeSource> clock, ecs::ResMut<render::RenderWorld> world,
                    ecs::ResMut<Weather> weather, ecs::ResMut<Raining> raining);

/// The streaks' and splashes' quads.
struct RainBuffers : ecs::ParamGroup {
    ecs::Local<QuadBuffer> streaks;
    ecs::Local<QuadBuffer> splashes;
};

/// The rain's materials, the cameras and the render stores.
struct RainScene : ecs::ParamGroup {
    ecs::Res<RainMaterials> materials;
    ecs::Query<const transform::Transform&, ecs::With<WorldCamera>> cameras;
    ecs::ResMut<render::RenderWorld> world;
};

/// Spawns the rain entities once, then, with one world camera and a session, moves the rain
/// and rebuilds its two meshes.
void update_rain(ecs::Res<ecs::Time> time, RainScene scene, ecs::Res<online::NetState> net,
                 ecs::ResMut<Weather> weather, ecs::Query<transform::Visibility&> visibility,
                 RainBuffers buffers, ecs::Commands cmds);

}  // namespace vornhall::play::rain
