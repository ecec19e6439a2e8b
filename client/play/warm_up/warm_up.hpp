#pragma once
// The curtain and the town's shader warm-up. Every entry into a 3D world raises a curtain
// that covers the view until the units, the scenery and the renderer's pipelines are ready
// (in the town also the warm-up), or until a time-out, and then fades out; the world's sound
// fades out while a curtain is up. During the first stay in the town, at once under the
// curtain (beside the town's loading), else once the town has loaded and the renderer is
// quiet, a hidden stage on render layer 7 (built by the scenery's
// `spawn_warm_up_scene`) is shown to its stage camera a few pieces a frame, each for a few
// frames and then hidden again, so the match's shaders compile and its models and textures load
// before the first match; the finished warm-up keeps those assets for the run and is never
// repeated.
//
// Sections: Plugin · Settling · Warm-up · Curtain

#include <cstdint>
#include <optional>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/render/render_plugin.hpp"

#include "client/play/shared/warm_up_stage.hpp"
#include "client/play/warm_up/load_probe.hpp"
#include "client/wc3/sound/sound.hpp"

namespace vornhall::play::warm_up {

// --- Plugin ---

/// Adds `WarmUp`, `Settling` and `TipTurn` (each unless present), sets `wc3::PreloadSounds`
/// off until the first curtain lifts, and the systems: `track_settling` in First; the warm-up
/// chain in Update while the state is Town (start, rehearsals of spawned models, showing the
/// pieces); its abandonment on leaving the town; the effects' layers in PostUpdate after the
/// render layers' propagation; the curtain on entering `InWorld` and its chain in Update while
/// `InWorld` exists; the sound's loading fade in Update. In no `PlaySet` phase. Reads
/// `render::RenderPipelines` for the pipeline counts (zero without a renderer).
struct WarmUpPlugin {
    void build(ecs::App& app) const;
};

/// The warm-up render layer's mask: layer 7 alone.
inline constexpr std::uint32_t stage_mask = std::uint32_t{1} << stage_layer;

// --- Settling ---

/// Runs of frames without new pipelines (resource; all zero at start).
struct Settling {
    /// The pipeline total seen in the previous frame.
    std::uint64_t pipelines = 0;
    /// Consecutive frames in which the total stayed and nothing was pending.
    std::uint32_t quiet_frames = 0;
    /// Consecutive frames without a compile hitch: quiet, or at most 0.1 s of real time.
    std::uint32_t smooth_frames = 0;
    bool operator==(const Settling&) const = default;
};

/// Frames of real time up to this long count as smooth while pipelines change (seconds).
inline constexpr float smooth_frame_seconds = 0.1f;

/// Turns this frame's pipeline counts into the quiet and smooth runs (First, every frame).
void track_settling(ecs::OptRes<render::RenderPipelines> pipelines, ecs::Res<ecs::RealTime> time,
                    ecs::ResMut<Settling> settling);

/// The step of `track_settling` on plain values: `settling` after a frame of `dt` seconds
/// that saw `counts`.
[[nodiscard]] Settling settle(Settling settling, render::PipelineStats counts, float dt) noexcept;

// --- Warm-up ---

/// Quiet frames the renderer must have had before a warm-up starts or finishes.
inline constexpr std::uint32_t quiet_frames_needed = 3;

/// The pieces `warm_up_shaders` shows in one frame: 96 under a curtain, else one right after
/// a hitch, one more per further smooth frame, up to 16.
[[nodiscard]] std::uint32_t pieces_per_frame(std::uint32_t smooth_frames,
                                             bool is_curtained) noexcept;

// --- Curtain ---

/// The root of the curtain while it is up (component); its real-time readings in seconds.
struct Curtain {
    /// When the team row first held both sides; none until then.
    std::optional<float> teams_at;
    /// When the curtain was raised.
    float started = 0.0f;
    /// The last moments at which the units, the scenery, the pipeline compiling and the
    /// town's warm-up were still found pending (all `started` when raised).
    float units_at = 0.0f;
    float scenery_at = 0.0f;
    float compiling_at = 0.0f;
    float warm_up_at = 0.0f;
    bool operator==(const Curtain&) const = default;
};

/// The tip the next curtain starts with, 0 to 12 (resource; starts at the Unix time in
/// seconds modulo 13).
struct TipTurn {
    std::size_t next = 0;
    bool operator==(const TipTurn&) const = default;
};

/// The first tip of a run whose wall clock reads `unix_seconds` (0 before 1970).
[[nodiscard]] TipTurn first_tip_turn(ecs::WallTime now) noexcept;

}  // namespace vornhall::play::warm_up
