#pragma once
// The replay camera: every frame of a replay it tells the orbit camera (`Directed`) where to
// look: the recorded player's camera (as played), one hero circled from behind (following) or
// a free camera flown with the movement keys, the wheel, E and Q and turned by dragging. The
// free flight is recorded against the replay's clock (`FreeTrack`), and a saved video's free
// camera plays that record back instead of reading the keys.

#include <optional>
#include <span>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/app/app.hpp"
#include "engine/transform/transform.hpp"

#include "client/play/orbit/orbit.hpp"
#include "client/play/replay/replay.hpp"

namespace vornhall::play::replay {

/// Adds `FreeCamera`, `FreeTrack`, `reset_free_camera` (once at the start of every replay),
/// and `settle_camera_after_jump` and `direct_replay_camera` (after `PlaySet::Session`, before
/// `CameraPlaced`, while a replay is watched).
struct CameraPlugin {
    void build(ecs::App& app) const;
};

/// The free camera's view (resource); unset outside free flight.
struct FreeCamera {
    struct View {
        /// World units, y up.
        glm::vec3 position{0.0f};
        /// Radians about y; 0 looks along -z, positive turns left.
        float yaw = 0.0f;
        /// Radians about the camera's horizontal axis; positive looks up.
        float pitch = 0.0f;
        bool operator==(const View&) const = default;
    };
    std::optional<View> view;
    bool operator==(const FreeCamera&) const = default;
};

/// One recorded free view.
struct FreeSample {
    /// Replay seconds.
    double time = 0.0;
    /// Scale is always 1.
    transform::Transform pose;
    bool operator==(const FreeSample&) const = default;
};

/// The free flight recorded against the replay's clock (resource).
struct FreeTrack {
    /// The time of the newest sample of the current stretch of free flight; none outside it.
    std::optional<double> last_time;
    /// By ascending time; no two within `free_track_epsilon` of each other.
    std::vector<FreeSample> samples;
    bool operator==(const FreeTrack&) const = default;
};

/// Two samples closer than this are the same instant, seconds.
inline constexpr double free_track_epsilon = 1e-9;
/// A jump longer than this (a scrub, a long frame) keeps the skipped stretch's samples.
inline constexpr double free_track_stretch = 0.5;
/// Turning per pixel of mouse motion, radians.
inline constexpr float free_turn_per_pixel = 0.004f;
/// The pitch a drag leaves, at most (either way), radians.
inline constexpr float free_pitch_limit = 1.5f;
/// Flying speed, units a second.
inline constexpr float free_speed = 9.0f;
/// Shift's factor.
inline constexpr float free_fast = 3.0f;
/// A wheel notch's zoom, units; a held zoom key moves `free_speed` a second.
inline constexpr float free_notch = 1.5f;

/// Records `pose` at `time` as the free view: replaces the stretch played since the last
/// sample (when it is no longer than `free_track_stretch` ago) and any sample at `time`.
void record_free_view(FreeTrack& track, double time, const transform::Transform& pose);

/// The recorded free view at `time`: the first sample's before it, the last one's after it,
/// interpolated between; none for an empty track.
[[nodiscard]] std::optional<transform::Transform> free_view_at(std::span<const FreeSample> samples,
                                                               double time);

/// The rotation of a view: a turn of `yaw` about y, then of `pitch` about x.
[[nodiscard]] glm::quat view_rotation(float yaw, float pitch);

}  // namespace vornhall::play::replay
