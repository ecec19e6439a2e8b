/*
 * Decides from the wall clock how hard it rains and eases the weather towards that, wetting the
 * baked materials on the way. Time is cut into equal slots, and a slot's number alone decides
 * whether it rains, so clients with the same clock agree without exchanging anything. In Town
 * `update_weather` sets the level first and `update_rain` follows in the same frame; leaving the
 * world resets both resources and frees the rain's meshes.
 */
#include "client/play/rain/rain.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "engine/app/state.hpp"
#include "engine/core/hash.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"

namespace vornhall::play::rain {

using namespace vornhall::ecs;

namespace {

void reset_raining(Commands cmds);
void reset_weather(Res<Weather> weather, OptResMut<render::RenderWorld> world, Commands cmds);

/// Below this level the ground stays dry.
constexpr float least_wet_level = 0.02f;
/// The wetness of full rain.
constexpr float full_wetness = 0.7f;
/// The wetness moves by at least this before the materials are rewritten.
constexpr float wetness_step = 0.02f;
/// The smoothing's time constant, seconds.
constexpr float level_time_constant = 1.5f;
/// A dry material's index of refraction.
constexpr float dry_ior = 1.5f;
/// The share of slots that rain.
constexpr double rainy_share = 0.27;

}  // namespace

void RainPlugin::build(App& app) const {
    // A value inserted before the plugin is kept, here and for `Weather` below.
    if (app.world().get_resource<Raining>() == nullptr) {
        app.insert_resource(Raining{});
    }
    app.add_systems(OnExit{InWorld{}}, reset_raining);
    if (app.world().get_resource<Weather>() == nullptr) {
        app.insert_resource(Weather{});
    }
    app.add_systems(OnExit{InWorld{}}, reset_weather)
        .add_systems(Startup, make_rain_materials)
        .add_systems(Update, chain(update_weather, update_rain)
                                 .after(PlaySet::Present)
                                 .run_if(in_state(AppState::Town)));
}

// --- The schedule ---

double unix_seconds(WallTime at) noexcept {
    const auto since = at.time_since_epoch();
    if (since.count() < 0) {
        return 0.0;
    }
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(since);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since - whole);
    return static_cast<double>(whole.count()) + static_cast<double>(nanos.count()) / 1e9;
}

// The slot's number is the whole seed, so its answer never changes and nothing needs storing.
// Negative slots are fine: the cast wraps them.
bool slot_rains(std::int64_t slot) noexcept {
    SplitMix64 generator{static_cast<std::uint64_t>(slot)};
    return generator.next_f64() < rainy_share;
}

float scheduled_rain(double seconds) noexcept {
    // NaN must not get further, since casting it to an integer below is undefined.
    const double t = std::isnan(seconds) || seconds < 0.0 ? 0.0 : seconds;
    const double u = t / slot_seconds;
    const double whole = std::floor(u);
    // NOTE: the slot saturates at the largest one; far beyond it the seconds stop making sense
    // but stay in range.
    constexpr double top = 9.2233720368547748e18;
    const std::int64_t n = whole >= top ? std::numeric_limits<std::int64_t>::max()
                                        : static_cast<std::int64_t>(whole);
    const double s = std::clamp((u - whole) * slot_seconds, 0.0, slot_seconds);
    if (!slot_rains(n)) {
        return 0.0f;
    }
    // Steps in unsigned arithmetic, because adding 1 to the largest slot would overflow as a
    // signed number. Slot 0's predecessor comes out as -1.
    const auto wrapped = [n](std::uint64_t by, bool up) {
        const auto k = static_cast<std::uint64_t>(n);
        return static_cast<std::int64_t>(up ? k + by : k - by);
    };
    // A rainy neighbour means no fade on that side, so rain runs across the border at full
    // strength. Where both sides fade, the lower ramp wins.
    const double a = slot_rains(wrapped(1, false)) ? 1.0 : std::min(s / fade_seconds, 1.0);
    const double b =
        slot_rains(wrapped(1, true)) ? a : std::min((slot_seconds - s) / fade_seconds, a);
    const double x = std::clamp(b, 0.0, 1.0);
    // Smooths the ramp's ends: a quarter of the way up, 0.25 gives 0.0625 * 2.5, about 0.16, while
    // 0.5 stays 0.5.
    return static_cast<float>(x * x * (3.0 - 2.0 * x));
}

// The player's setting beats the launch option, which beats the schedule. The option's level is
// passed on without clamping.
float rain_target(const Settings& settings, const base::LaunchOptions* options,
                  ClockSource& clock) {
    if (!settings.graphics.weather) {
        return 0.0f;
    }
    if (options != nullptr && options->rain) {
        return *options->rain;
    }
    return scheduled_rain(unix_seconds(clock.wall()));
}

float wetness(float level) noexcept {
    return level < least_wet_level ? 0.0f : full_wetness * level;
}

// --- Systems ---

void update_weather(Res<Time> time, OptRes<base::LaunchOptions> options, Res<Settings> settings,
                    Res<scenery::BakedSurfaces> baked, Res<TimeSource> clock,
                    ResMut<render::RenderWorld> world, ResMut<Weather> weather,
                    ResMut<Raining> raining) {
    const float target = rain_target(*settings, options ? &*options : nullptr, *clock->clock);
    const float dt = time->delta_secs();
    // The exponential makes the easing independent of the frame rate: after 1.5 seconds about 63 %
    // of the gap is closed, however many frames that took.
    const float level =
        weather.get().level + (1.0f - std::exp(-dt / level_time_constant)) *
                                  (target - weather.get().level);
    if (weather.get().level != level) {
        weather->level = level;
    }
    if (raining.get().level != level) {
        raining->level = level;
    }

    const float w = wetness(level);
    const float applied = weather.get().applied_wetness;
    // The second test lets the last step to dry through: from 0.014 to 0 is less than 0.02 and
    // would otherwise leave the ground wet.
    const bool has_moved = std::abs(w - applied) >= wetness_step || (w == 0.0f && applied != 0.0f);
    if (!has_moved) {
        return;
    }
    weather->applied_wetness = w;
    const float ior = dry_ior - std::clamp(w, 0.0f, 1.0f);
    for (const render::Handle<render::StandardMaterial> handle : baked->materials) {
        if (render::StandardMaterial* material = world->materials.get_mut(handle)) {
            material->ior = ior;
        }
    }
}

namespace {

void reset_raining(Commands cmds) { cmds.insert_resource(Raining{}); }

void reset_weather(Res<Weather> weather, OptResMut<render::RenderWorld> world, Commands cmds) {
    // NOTE: the rain's entities go with the world; their meshes are the weather's own.
    if (const std::optional<RainEntities>& entities = weather->entities; entities && world) {
        render::RenderWorld& stores = world.bypass_change_detection();
        stores.meshes.remove(entities->streak_mesh);
        stores.meshes.remove(entities->splash_mesh);
    }
    // Replaces the old value together with its handles, which name meshes removed just above.
    cmds.insert_resource(Weather{});
}

}  // namespace

}  // namespace vornhall::play::rain
