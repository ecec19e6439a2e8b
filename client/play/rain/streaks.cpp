// The visible rain: the drops' box around the camera, their streaks and the rings where they
// hit a floor.

#include <algorithm>
#include <cmath>
#include <utility>

#include <glm/geometric.hpp>

#include "engine/app/state.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/render/render_plugin.hpp"

#include "client/base/states.hpp"
#include "client/play/rain/rain.hpp"
#include "client/play/shared/world_camera.hpp"

namespace vornhall::play::rain {

using namespace vornhall::ecs;

namespace {

constexpr std::string_view log_module = "rain";

/// The drops' fall and drift, metres a second (times a drop's speed).
constexpr float fall_speed = 16.0f;
// The fall's unit vector and the streak's tail below are worked out from this pair, so a change to
// either speed means recomputing both: √(16² + 2.5²) ≈ 16.194, and 2.5 / 16.194 ≈ 0.1544.
constexpr float drift_speed = 2.5f;
/// The longest frame step the rain moves by, seconds.
constexpr float longest_step = 0.1f;
/// The box's side, metres.
constexpr float box_side = 26.0f;
/// How far ahead of the camera the box is centred and how high over it its top is, metres.
constexpr float box_ahead = 5.0f;
constexpr float box_over = 5.0f;
/// Splashes are made nearer than this to the centre, metres, and one in this share of hits.
constexpr float splash_reach = 9.0f;
constexpr float splash_chance = 0.35f;
/// The level at or below which no rain shows.
constexpr float least_level = 0.01f;
/// The unit vector of the fall (2.5, −16, 0), and a streak's length back along it per speed.
constexpr glm::vec3 fall_direction{0.15437686f, -0.98801196f, 0.0f};
// It is −0.7 times the fall's direction: a drop of speed 1 trails 0.7 m, and speeds from 0.7 to
// 1.3 give 0.49 to 0.91 m.
constexpr glm::vec3 streak_back{-0.1080638f, 0.69160837f, 0.0f};
constexpr float streak_half_width = 0.0125f;
constexpr glm::vec3 streak_colour{0.75f, 0.82f, 0.95f};
constexpr glm::vec3 splash_colour{0.8f, 0.85f, 0.95f};

/// `value` into [0, 26).
float wrap_box(float value) {
    // std::fmod keeps the sign of its input, so a value left of the box comes back negative and is
    // lifted by one side: −0.5 becomes 25.5. The callers' arithmetic holds only while the side is
    // twice `box_half`.
    float m = std::fmod(value, box_side);
    if (m < 0.0f) {
        m += box_side;
    }
    // Adding 26 to a tiny negative remainder such as −1e-9 rounds to exactly 26 in float, outside
    // the half-open range, so it becomes 0.
    return m >= box_side ? 0.0f : m;
}

// Asks `alpha(column, row)` for a share from 0 to 1 per pixel and stores it in the fourth byte
// alone; the colour bytes keep what the image was made with.
void fill_alpha(render::Image& image, auto alpha) {
    std::span<std::uint8_t> bytes = image.level_bytes(0);
    for (std::uint32_t row = 0; row < image.height; ++row) {
        for (std::uint32_t column = 0; column < image.width; ++column) {
            const double a = std::clamp(std::round(255.0 * alpha(column, row)), 0.0, 255.0);
            bytes[(static_cast<std::size_t>(row) * image.width + column) * 4 + 3] =
                static_cast<std::uint8_t>(a);
        }
    }
}

render::StandardMaterial rain_material(render::Handle<render::Image> texture) {
    render::StandardMaterial material;
    material.base_color = glm::vec4(1.0f);
    material.base_color_texture = texture;
    material.unlit = true;
    // The right-hand rule gives a ring's triangles a downward normal though rings are looked at
    // from above; with no culling the winding of a quad does not matter.
    material.double_sided = true;
    material.cull_mode = render::CullMode::None;
    material.fog_enabled = false;
    material.alpha_mode = render::AlphaMode{.kind = render::AlphaModeKind::Add};
    return material;
}

render::Mesh empty_rain_mesh() {
    render::Mesh mesh;
    mesh.indices = std::vector<std::uint32_t>{};
    mesh.is_dynamic = true;
    return mesh;
}

/// Swaps the built mesh into the store under `handle`, or warns that the slot is gone.
void store_mesh(render::RenderWorld& world, render::Handle<render::Mesh> handle,
                QuadBuffer& built) {
    render::Mesh* stored = world.meshes.get_mut(handle);
    if (stored == nullptr) {
        log::warn(log_module, "the rain's mesh is gone: {}",
                  fmt::format("no live mesh in slot {} of generation {}", handle.index,
                              handle.generation));
        return;
    }
    // NOTE: swapped, not copied: the buffer keeps the old storage for the next frame.
    std::swap(stored->positions, built.mesh.positions);
    // After the swaps `built` holds the geometry stored before, so `quad_buffer` has to empty it
    // before new quads go in.
    std::swap(stored->normals, built.mesh.normals);
    std::swap(stored->uv0, built.mesh.uv0);
    std::swap(stored->colors, built.mesh.colors);
    std::swap(stored->indices, built.mesh.indices);
    stored->is_dynamic = true;
}

}  // namespace

// Zero is a fixed point of the shifts and would yield zeros for ever, so it is replaced first.
// Each step is invertible, so a non-zero state never becomes zero later. From state 1 the result
// is 270369.
std::uint32_t xorshift_draw(std::uint32_t& state) noexcept {
    std::uint32_t x = state == 0 ? 0x9E3779B9u : state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state = x;
    return x;
}

// The top 24 bits are kept because a float holds that many exactly: the largest result is (2^24 −
// 1) / 2^24, and rounding can never make it 1.
float xorshift_unit(std::uint32_t& state) noexcept {
    return static_cast<float>(xorshift_draw(state) >> 8) * 0x1.0p-24f;
}

// Row 0 gets alpha 0, row 15 gets 86 and row 31 gets 249. `push_quad` puts row 0 at a quad's first
// two corners, which for a streak are its tail, so it brightens toward the drop.
render::Image streak_image() {
    render::Image image = render::make_solid_image(1, 32, glm::u8vec4(255, 255, 255, 0),
                                                   render::PixelFormat::Rgba8UnormSrgb);
    fill_alpha(image, [](std::uint32_t, std::uint32_t row) {
        return std::pow((row + 0.5) / 32.0, 1.5);
    });
    return image;
}

render::Image ring_image() {
    render::Image image = render::make_solid_image(32, 32, glm::u8vec4(255, 255, 255, 0),
                                                   render::PixelFormat::Rgba8UnormSrgb);
    fill_alpha(image, [](std::uint32_t column, std::uint32_t row) {
        const double x = (column + 0.5) * 0.0625 - 1.0;
        const double y = (row + 0.5) * 0.0625 - 1.0;
        // A bell curve over the radius, peaking at 0.8. At the middle of an edge the radius is
        // about 0.97 and the byte rounds to 0, so the quad's square outline does not show.
        const double e = (std::sqrt(x * x + y * y) - 0.8) / 0.06;
        return std::min(std::exp(-e * e), 1.0);
    });
    return image;
}

void quad_buffer(QuadBuffer& buffer, std::size_t quads) {
    render::Mesh& mesh = buffer.mesh;
    mesh.positions.clear();
    mesh.normals.clear();
    mesh.uv0.clear();
    mesh.colors.clear();
    mesh.positions.reserve(quads * 4);
    mesh.normals.reserve(quads * 4);
    mesh.uv0.reserve(quads * 4);
    mesh.colors.reserve(quads * 4);
    // std::get throws when the variant holds another alternative, so the 32-bit list is put in
    // place first.
    if (!std::holds_alternative<std::vector<std::uint32_t>>(mesh.indices)) {
        mesh.indices = std::vector<std::uint32_t>{};
    }
    auto& indices = std::get<std::vector<std::uint32_t>>(mesh.indices);
    indices.clear();
    indices.reserve(quads * 6);
    mesh.is_dynamic = true;
}

// The four arrays grow together; `quad_mesh` relies on this when it derives the number of quads
// from the positions alone.
void push_quad(QuadBuffer& buffer, const glm::vec3 (&corners)[4], glm::vec4 colour) {
    static constexpr glm::vec2 uvs[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    render::Mesh& mesh = buffer.mesh;
    for (int i = 0; i < 4; ++i) {
        mesh.positions.push_back(corners[i]);
        mesh.normals.emplace_back(0.0f, 1.0f, 0.0f);
        mesh.uv0.push_back(uvs[i]);
        mesh.colors.push_back(colour);
    }
}

void quad_mesh(QuadBuffer& buffer) {
    render::Mesh& mesh = buffer.mesh;
    if (!std::holds_alternative<std::vector<std::uint32_t>>(mesh.indices)) {
        mesh.indices = std::vector<std::uint32_t>{};
    }
    auto& indices = std::get<std::vector<std::uint32_t>>(mesh.indices);
    indices.clear();
    const auto quads = static_cast<std::uint32_t>(mesh.positions.size() / 4);
    for (std::uint32_t q = 0; q < quads; ++q) {
        const std::uint32_t a = q * 4;
        indices.insert(indices.end(), {a, a + 1, a + 2, a, a + 2, a + 3});
    }
}

glm::vec2 box_centre(const transform::Transform& camera) noexcept {
    // The view runs along the camera's local −Z, but +Z is rotated here; the negative distance
    // below turns the sign.
    glm::vec3 facing = camera.rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    facing.y = 0.0f;
    const float length = glm::length(facing);
    glm::vec2 offset(0.0f);
    // Looking straight up or down leaves almost no horizontal part, and dividing by it would give
    // an arbitrary heading or not-a-number. Otherwise the division keeps the 5 m whatever the
    // pitch.
    if (length > 1e-6f && std::isfinite(length)) {
        offset = glm::vec2(facing.x, facing.z) / length * -box_ahead;
    }
    return glm::vec2(camera.translation.x, camera.translation.z) + offset;
}

void step_rain(Weather& weather, const RainFrame& frame) {
    const float cx = frame.centre.x;
    const float cz = frame.centre.y;
    const float top = frame.camera.y + box_over;
    // After a stall the fastest drop still moves no more than 16 × 1.3 × 0.1 = 2.08 m.
    const float dt = std::min(frame.dt, longest_step);
    const auto wanted = static_cast<std::uint32_t>(std::round(static_cast<float>(most_drops) *
                                                              std::clamp(frame.level, 0.0f, 1.0f)));
    std::vector<Drop>& drops = weather.drops;
    if (drops.size() < wanted) {
        drops.reserve(most_drops);
        // A new drop starts anywhere between the floor under the box's centre and the top, so a
        // growing shower fills its whole height at once instead of arriving as a sheet.
        while (drops.size() < wanted) {
            const float u1 = xorshift_unit(weather.rng);
            const float u2 = xorshift_unit(weather.rng);
            const float u3 = xorshift_unit(weather.rng);
            const float u4 = xorshift_unit(weather.rng);
            // The simulation's second ground coordinate is the world's z negated, here and in the
            // lookup for moving drops.
            const float floor0 =
                sim::sim_floor_height(frame.floors, sim::Vec2{cx, -cz}, frame.camera.y);
            drops.push_back(Drop{.x = cx + (2.0f * u1 - 1.0f) * box_half,
                                 .y = floor0 + u3 * (top - floor0),
                                 .z = cz + (2.0f * u2 - 1.0f) * box_half,
                                 .speed = 1.0f + (2.0f * u4 - 1.0f) * 0.3f});
        }
    } else if (drops.size() > wanted) {
        drops.resize(wanted);
    }

    std::vector<Splash>& splashes = weather.splashes;
    splashes.reserve(most_splashes);
    for (Drop& drop : drops) {
        float y = drop.y - fall_speed * drop.speed * dt;
        const float moved_x = drop.x + drift_speed * drop.speed * dt;
        // Wrapping from the current box's low edge handles drift and a moving camera alike: with
        // the centre at 0, 13.24 is 26.24 from the edge, wraps to 0.24 and lands at −12.76. The
        // floor is then looked up at the wrapped place.
        const float x = cx - box_half + wrap_box(moved_x - cx + box_half);
        const float z = cz - box_half + wrap_box(drop.z - cz + box_half);
        const float floor = sim::sim_floor_height(frame.floors, sim::Vec2{x, -z}, y);
        if (floor > y) {
            // Drawn ahead of the tests below, so every hit takes two draws, this one and the one
            // for the new height, even when no splash is made.
            const float chance = xorshift_unit(weather.rng);
            const float dx = x - cx;
            const float dz = z - cz;
            if (chance < splash_chance && splashes.size() < most_splashes &&
                std::sqrt(dx * dx + dz * dz) < splash_reach) {
                splashes.push_back(Splash{.x = x, .y = floor, .z = z, .age = 0.0f});
            }
            // The depth under the floor is carried over: 0.1 m below a floor at 0, with the top at
            // 9, becomes 8.9 m plus up to 5 m. The random part spreads out drops that landed
            // together.
            y += (top - floor) + 5.0f * xorshift_unit(weather.rng);
        }
        drop.x = x;
        drop.y = y;
        drop.z = z;
    }
    // New splashes age in the step that makes them. Expired ones are erased last, so they still
    // count toward the 140 while the drops are moved.
    for (Splash& splash : splashes) {
        splash.age += dt;
    }
    std::erase_if(splashes, [](const Splash& splash) { return splash.age >= splash_life; });
}

void build_rain_meshes(const Weather& weather, const RainFrame& frame, QuadBuffer& streaks,
                       QuadBuffer& splashes) {
    // The level dims each quad besides having set the number of drops: at 0.5 there are 260 drops
    // with a streak alpha of at most 0.075.
    const float level = frame.level;
    quad_buffer(streaks, weather.drops.size());
    for (const Drop& drop : weather.drops) {
        const glm::vec3 p{drop.x, drop.y, drop.z};
        const glm::vec3 d = frame.camera - p;
        // The fade is 0 up to 2 m from the eye, 0.5 at 3 m and 1 from 4 m. A drop at 0 adds no
        // quad, so quads and drops need not share an index.
        const float fade = std::clamp((glm::length(d) - 2.0f) * 0.5f, 0.0f, 1.0f);
        if (fade == 0.0f) {
            continue;
        }
        // Perpendicular to both the fall and the line to the eye, so the thin quad turns about its
        // own axis to face the viewer. With the eye on that axis the product vanishes and the quad
        // gets no width, which avoids a division by zero.
        const glm::vec3 across = glm::cross(fall_direction, d);
        const float length = glm::length(across);
        const glm::vec3 w =
            length > 1e-6f ? across / length * streak_half_width : glm::vec3(0.0f);
        const glm::vec3 t = p + drop.speed * streak_back;
        const glm::vec3 corners[4] = {t - w, t + w, p + w, p - w};
        push_quad(streaks, corners, glm::vec4(streak_colour, fade * 0.15f * level));
    }
    quad_mesh(streaks);

    quad_buffer(splashes, weather.splashes.size());
    for (const Splash& splash : weather.splashes) {
        const float t = std::clamp(splash.age / splash_life, 0.0f, 1.0f);
        const float dx = splash.x - frame.centre.x;
        const float dz = splash.z - frame.centre.y;
        // Measured from the box's present centre, so a ring fades as the box moves off and reaches
        // zero alpha at 9 m.
        const float h = std::min(std::sqrt(dx * dx + dz * dz) / splash_reach, 1.0f);
        // The root opens the ring fast, then slowly: 0.045 m at birth, about 0.225 m at half its
        // life, 0.3 m at the end.
        const float r = (std::sqrt(t) * 0.85f + 0.15f) * 0.3f;
        // Lifted 3 cm so that the ring does not flicker in the floor's own plane.
        const float y = splash.y + 0.03f;
        const glm::vec3 corners[4] = {{splash.x - r, y, splash.z - r},
                                      {splash.x + r, y, splash.z - r},
                                      {splash.x + r, y, splash.z + r},
                                      {splash.x - r, y, splash.z + r}};
        push_quad(splashes, corners,
                  glm::vec4(splash_colour, (1.0f - h) * (1.0f - t) * 0.12f * level));
    }
    quad_mesh(splashes);
}

// --- Systems ---

void make_rain_materials(ResMut<render::RenderWorld> world, Commands cmds) {
    const render::Handle<render::Image> streak = world->images.add(streak_image());
    const render::Handle<render::Image> ring = world->images.add(ring_image());
    cmds.insert_resource(RainMaterials{.streaks = world->materials.add(rain_material(streak)),
                                       .splashes = world->materials.add(rain_material(ring))});
}

void update_rain(Res<Time> time, RainScene scene, Res<online::NetState> net,
                 ResMut<Weather> weather, Query<transform::Visibility&> visibility,
                 RainBuffers buffers, Commands cmds) {
    // Comes before the camera and session checks, so the code below may read `entities` untested.
    // The entities go when the world is left, and the fresh `Weather` then brings this spawn back.
    if (!weather.get().entities) {
        const auto spawn = [&](render::Handle<render::StandardMaterial> material) {
            const render::Handle<render::Mesh> mesh = scene.world->meshes.add(empty_rain_mesh());
            const Entity entity =
                cmds.spawn(DespawnOnExit<InWorld>{InWorld{}}, Name{"rain"}, render::Mesh3d{mesh},
                           render::MeshMaterial3d{material}, transform::Transform{},
                           transform::Visibility{transform::Visibility::Mode::Hidden},
                           render::NoFrustumCulling{}, render::NotShadowCaster{},
                           render::NotShadowReceiver{})
                    .id();
            return std::pair(entity, mesh);
        };
        const auto [streak_entity, streak_mesh] = spawn(scene.materials->streaks);
        const auto [splash_entity, splash_mesh] = spawn(scene.materials->splashes);
        weather->entities = RainEntities{.streaks = streak_entity,
                                         .streak_mesh = streak_mesh,
                                         .splashes = splash_entity,
                                         .splash_mesh = splash_mesh};
    }

    const transform::Transform* camera = nullptr;
    int count = 0;
    for (const transform::Transform& placed : scene.cameras) {
        camera = &placed;
        ++count;
    }
    // Drops, meshes and visibility stay as they are: the rain freezes rather than clears.
    if (count != 1 || !net->session) {
        return;
    }
    const float level = weather.get().level;
    const bool shows = level > least_level;
    const auto mode =
        shows ? transform::Visibility::Mode::Inherited : transform::Visibility::Mode::Hidden;
    const RainEntities entities = *weather.get().entities;
    // A provisional mode for both. `place` decides last, once the quads are known; in the other
    // order an empty splash mesh would be shown.
    for (const Entity entity : {entities.streaks, entities.splashes}) {
        if (auto seen = visibility.get(entity); seen && seen->get().mode != mode) {
            (*seen)->mode = mode;
        }
    }
    if (!shows) {
        if (!weather.get().drops.empty() || !weather.get().splashes.empty()) {
            weather->drops.clear();
            weather->splashes.clear();
        }
        return;
    }

    // `floors` refers into the session, so the frame must not be kept past this call.
    const RainFrame frame{.floors = net->session->shapes,
                          .camera = camera->translation,
                          .centre = box_centre(*camera),
                          .dt = time->delta_secs(),
                          .level = level};
    step_rain(*weather, frame);
    build_rain_meshes(weather.get(), frame, *buffers.streaks, *buffers.splashes);
    // NOTE: a mesh with nothing in it yet (no drop has landed, so no splash) stays hidden: an
    // empty mesh drawn would be refused with a warning at every frame's change.
    const auto place = [&](Entity entity, render::Handle<render::Mesh> mesh, QuadBuffer& built) {
        // Read before `store_mesh`, whose swap replaces the positions asked about here.
        const bool is_empty = built.mesh.positions.empty();
        const auto wanted =
            is_empty ? transform::Visibility::Mode::Hidden : transform::Visibility::Mode::Inherited;
        if (auto seen = visibility.get(entity); seen && seen->get().mode != wanted) {
            (*seen)->mode = wanted;
        }
        if (!is_empty) {
            store_mesh(*scene.world, mesh, built);
        }
    };
    place(entities.streaks, entities.streak_mesh, *buffers.streaks);
    place(entities.splashes, entities.splash_mesh, *buffers.splashes);
}

}  // namespace vornhall::play::rain
