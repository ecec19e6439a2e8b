#pragma once
// Saving a watched replay, or a clip of it, as an MP4. The export window's Save runs
// `start_export`: the file is named in the videos folder, the world camera and every interface
// root draw into an off-screen image at the video's size, the window keeps only the progress
// panel (drawn at most ten times a second while frames are taken), the replay jumps to the span's
// start and game time stands still. Then once a frame `drive_export` starts the video writer, asks
// for the image to be read back, mixes the frame's sound, advances game time by exactly one video
// frame, hands the read-back frames to the writer in frame order and keeps the progress panel up to
// date. Every ending, saved, failed or stopped, goes through `end_export`, which puts the cameras,
// time, sound, interface and replay back as they were.
//
// Index: Plugin · Window · Start · Capture and ending · Driver · View rules

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/clock.hpp"
#include "engine/render/asset_store.hpp"
#include "engine/render/image.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/window_redraw.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/play/replay/controls.hpp"
#include "client/play/replay/replay.hpp"
#include "client/play/replay/sound_mix.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/settings/settings.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/toast.hpp"
#include "video/video.hpp"

namespace vornhall::play::replay {

// --- Plugin ---

/// Creates `ExportChoice` and `Taken`; at start-up `remove_stale_exports`; in
/// `PlaySet::Present` the export window (while a replay is watched) and, while an export runs,
/// the view rules; in PostUpdate, while an export runs, collecting read-backs and the driver;
/// on leaving `InWorld`, ending an export.
struct ExportPlugin {
    void build(ecs::App& app) const;
};

// --- Window ---

/// Marks the export window's root.
struct ExportWindow {
    bool operator==(const ExportWindow&) const = default;
};

/// Marks the room above the export window's panel: 150 px, given up down to just below the
/// replay bar when the screen is too short for the panel.
struct ExportSpacer {
    bool operator==(const ExportSpacer&) const = default;
};

/// The rows of the export window (one byte).
enum class PickKind : std::uint8_t {
    File = 0,
    Size = 1,
    FrameRate = 2,
    Length = 3,
    Hud = 4,
};

/// On the text of an option of the export window: which option it stands for. `value` is a
/// boolean (0 or 1) for the file and HUD rows, a size value, frames a second or a length value.
struct ExportPick {
    PickKind kind = PickKind::File;
    std::uint32_t value = 0;
    bool operator==(const ExportPick&) const = default;
};

/// Marks the progress panel's status text (the driver writes it).
struct Progress {
    bool operator==(const Progress&) const = default;
};

/// Marks the progress bar's fill (the driver writes its width in percent).
struct ProgressFill {
    bool operator==(const ProgressFill&) const = default;
};

/// Marks the progress panel's root: the one interface root drawn into the window during an
/// export.
struct ProgressRoot {
    bool operator==(const ProgressRoot&) const = default;
};

/// On an interface root that draws into the export image only because an export runs; the
/// ending takes its `UiTargetImage` away again.
struct AimedAtExport {
    bool operator==(const AimedAtExport&) const = default;
};

/// Whether an option is drawn selected, not selected or unavailable.
enum class PickLook : std::uint8_t { Selected, NotSelected, Unavailable };

/// How `pick` looks under `choice`: unavailability first, then whether it is the choice.
[[nodiscard]] PickLook pick_look(const ExportPick& pick, const ExportChoice& choice);

/// Takes a click on `pick` into `choice`; false (nothing written) when it is refused.
bool take_pick(const ExportPick& pick, ExportChoice& choice);

/// Spawns and despawns the window by `ExportChoice::open` (not while an export runs) and
/// recolours its options, writing only changes.
void show_export_window(ecs::Query<ecs::Entity, ecs::With<ExportWindow>> windows,
                        ecs::Res<ExportChoice> choice, ecs::OptRes<struct Exporting> exporting,
                        ecs::Query<const ExportPick&, ui::TextColor&> picks, ecs::Commands cmds);

/// Builds the export window under a new root.
void spawn_window(ecs::Commands& cmds);

/// Keeps the export window's panel below the replay bar: the room above it may shrink no
/// further than 8 px under the bar's laid-out bottom edge. Runs after `show_export_window`.
void keep_export_window_below_bar(
    ecs::Query<const ui::ComputedNode&, ecs::With<BarPanel>> bars,
    ecs::Query<ui::Node&, ecs::With<ExportSpacer>> spacers);

/// One option of a row: its text and what it stands for.
struct PickOption {
    std::string_view text;
    ExportPick pick;
};

/// One row of the window under `panel`: the label, then a button per option.
void spawn_pick_row(ecs::Commands& cmds, ecs::Entity panel, std::string_view label,
                    std::span<const PickOption> options);

/// What the progress panel shows.
struct ProgressPanel {
    std::string display_name;
    std::string summary;
    /// Where the file goes (`videos_hint`).
    std::string hint{"It goes in your Videos folder, under Vornhall."};
    render::Handle<render::Image> image;
    /// Logical px.
    glm::vec2 preview{0.0f};
    float content_width = 480.0f;
};

/// Builds the progress panel, drawn into the window only; returns its root.
ecs::Entity spawn_progress(ecs::Commands& cmds, const ProgressPanel& panel);

// --- Start ---

/// A frame size for exports that replaces the window's choice (resource; tests only, so that
/// end-to-end exports stay tiny while taking the real path).
struct ExportTestFrame {
    std::optional<FrameSize> size;
};

/// One frame of an export between its capture request and its hand-over.
struct PendingFrame {
    std::uint32_t index = 0;
    /// Interleaved stereo floats; empty without sound.
    std::vector<float> sound;
    /// The read-back bytes, once they arrived.
    std::optional<std::vector<std::uint8_t>> image;
};

/// A running export (resource; present exactly while one runs).
struct Exporting {
    /// What the driver starts the writer with on its first run (then none).
    std::optional<std::pair<video::VideoSettings, std::filesystem::path>> request;
    std::deque<PendingFrame> pending;
    /// Base of the time-left estimate.
    std::optional<MonotonicClock::time_point> started_at;
    /// The off-screen image the world camera draws into.
    render::Handle<render::Image> image;
    /// The capture request sent last.
    std::optional<ecs::Entity> readback;
    float saved_speed = 1.0f;
    bool saved_interface = true;
    /// The camera that draws the progress panel into the window.
    ecs::Entity window_camera;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t fps = 0;
    /// Frames of the video.
    std::uint32_t total = 0;
    /// Frames handed to the writer.
    std::uint32_t done = 0;
    /// Frames whose capture was requested.
    std::uint32_t issued = 0;
    /// The warm-up is over.
    bool ready = false;
    /// Frames still to wait before the first capture.
    std::uint8_t warm_up = 6;
    /// The video is portrait.
    bool vertical = false;
    /// Physical pixels of the video per logical pixel of the interface.
    float ui_scale = 1.0f;
};

/// Frames the export waits before its first capture.
inline constexpr std::uint8_t export_warm_up = 6;

/// How often the window (the progress panel) is drawn while an export takes frames.
inline constexpr std::chrono::milliseconds export_window_redraw{100};

/// The frame size and rate of `choice` ("Under 10 MB" forces 1080p, or its portrait form, at
/// 30 frames a second).
[[nodiscard]] std::pair<FrameSize, std::uint32_t> export_frame(const ExportChoice& choice);

/// The replay seconds to save of a recording `length` seconds long.
[[nodiscard]] std::pair<double, double> export_span_of(const ExportChoice& choice, double length);

/// Video frames of a span at `rate` frames a second, played at `speed` (at least 1).
[[nodiscard]] std::uint32_t export_frame_count(std::uint32_t rate, double start, double end,
                                               float speed);

/// "2026-12-16 1656" of a time in milliseconds since the Unix epoch (UTC).
[[nodiscard]] std::string export_date_text(std::uint64_t unix_ms);

/// The speed in its shortest decimal form ("0.5", "2", "0.25").
[[nodiscard]] std::string shortest_speed(float speed);

/// `text` made safe as one file name: path separators, control characters and characters
/// that file systems refuse become "_"; trailing dots and spaces go; empty becomes "Replay".
[[nodiscard]] std::string clean_file_name(std::string_view text);

/// The base name: arena, date, " at " and the start ("2m05s"), " vertical", the speed.
[[nodiscard]] std::string export_file_name(std::string_view arena, std::uint64_t unix_ms,
                                           double start, bool vertical, float speed);

/// The first of "base.mp4", "base (2).mp4" ... "base (999).mp4" for which `is_taken` is false;
/// none when all are taken.
[[nodiscard]] std::optional<std::string> free_file_name(
    std::string_view base, const std::function<bool(const std::string&)>& is_taken);

/// The folder videos go into: "Videos" under USERPROFILE (else HOME) when it is a directory,
/// else the cache folder; none when there is neither.
[[nodiscard]] std::optional<std::filesystem::path> videos_folder();

/// The progress panel's line on where the video goes, given the folder it is written into:
/// "It goes in your Videos folder, under Vornhall." when that is "Vornhall" in the home's
/// "Videos" folder, else "It goes in {folder}." naming the folder itself (the cache folder's
/// "Vornhall" when the home has no "Videos").
[[nodiscard]] std::string videos_hint(const std::filesystem::path& folder);

/// `videos_folder`, then "Vornhall", then `file_name`; none without a videos folder. Creates
/// nothing.
[[nodiscard]] std::optional<std::filesystem::path> videos_path(std::string_view file_name);

/// "MP4 · 1920×1080 · 60 fps · 1:05", with " · at 0.5×" when the speed is not 1.
[[nodiscard]] std::string export_summary(bool under_10_mb, FrameSize frame, std::uint32_t rate,
                                         std::uint32_t total, float speed);

/// The interface's scale in the video for a window of `logical` size.
[[nodiscard]] float export_ui_scale(glm::vec2 logical, FrameSize frame, bool vertical);

/// The preview of the progress panel: its size and the panel's content width.
struct PreviewSize {
    glm::vec2 size{0.0f};
    float content_width = 0.0f;
    /// The bounds the frame was fitted into.
    float a = 0.0f;
    float b = 0.0f;
};
[[nodiscard]] PreviewSize preview_size(glm::vec2 logical, FrameSize frame);

/// The window's logical size: its physical size over its scale factor (each at least 1);
/// 1280 × 720 without a surface.
[[nodiscard]] glm::vec2 logical_window_size(const ui::UiSurface* surface);

/// The cameras, the interface's surface and a test frame.
struct ExportScreen : ecs::ParamGroup {
    ecs::Query<ecs::Entity, render::Camera&, ecs::With<WorldCamera>> cameras;
    ecs::OptRes<ui::UiSurface> surface;
    ecs::OptRes<ExportTestFrame> test_frame;
};

/// Save: turns the choices into a running export (see the file's head).
void start_export(ecs::ResMut<ExportChoice> choice, ecs::ResMut<Watching> watching,
                  ecs::ResMut<render::RenderWorld> images, ecs::Res<Content> content,
                  ExportScreen screen, ecs::MessageWriter<Toast> toasts, ecs::Commands cmds);

// --- Capture and ending ---

/// On a read-back request's entity: the video frame whose pixels it brings.
struct FrameReadback {
    std::uint32_t frame = 0;
    bool operator==(const FrameReadback&) const = default;
};

/// The read-back frames by number, waiting for the driver (resource).
struct Taken {
    using Frames = std::unordered_map<std::uint32_t, std::vector<std::uint8_t>>;
    Frames frames;
    /// The map's nodes of frames already taken out, kept for the next frames so that storing
    /// one allocates nothing.
    std::vector<Frames::node_type> spare_nodes;
};

/// Stores each finished read-back whose request entity carries `FrameReadback` under its frame
/// number (the first result of a number wins) and despawns the request entity: those sent as
/// messages by a copy of their bytes, those in the read-back inbox by taking the bytes (the
/// inbox gets the buffers of pictures not kept back for reuse).
void store_readback(ecs::MessageReader<render::ReadbackFinished> finished,
                    ecs::Query<const FrameReadback&> requests, ecs::OptResMut<Taken> taken,
                    ecs::OptResMut<render::ReadbackInbox> inbox, ecs::Commands cmds);

/// Ends a running export and puts everything back; `cancel` drops an unfinished video (with
/// "Stopped saving the video." while frames were still being taken). Nothing without an export.
void end_export(ecs::World& world, bool cancel);

/// The progress panel's Stop.
void stop_export(ecs::Commands cmds);

/// Ends a running export when the world is left.
void end_export_on_leave(ecs::World& world);

/// Pauses or resumes every playing sound of the audio output.
void set_sinks_paused(ecs::World& world, bool paused);

// --- Driver ---

/// The main-thread state of a running export (resource, from the driver's first run).
struct ExportWriter {
    /// 0 while frames are taken, 1 once the recorder was closed and the file is finished.
    std::uint32_t finishing = 0;
    std::optional<video::VideoWorker> worker;
    std::optional<video::VideoRecorder> recorder;
    std::optional<ReplayMixer> mixer;
    /// Sound buffers of frames handed over, for the next frames' sound.
    std::vector<std::vector<float>> spare_sounds;
    /// The progress text being built.
    std::string progress;
};

/// Frame buffers the driver keeps lent to the renderer's read-back inbox: the read-backs in
/// flight and one more.
inline constexpr std::size_t export_spare_pictures = 4;

/// Captures requested beyond the last frame handed over, and frames queued in the writer,
/// at most.
inline constexpr std::uint32_t max_frames_ahead = 3;

/// One step of the export (see the file's head).
void drive_export(ecs::World& world);

/// The picture of `bytes` with rows of `stride` bytes cut to tight rows of `width` × 4 bytes
/// (at most `height` rows).
[[nodiscard]] std::vector<std::uint8_t> tight_rows(std::vector<std::uint8_t> bytes,
                                                   std::uint32_t width, std::uint32_t height,
                                                   std::size_t stride);

/// The row stride of a read-back of `size` bytes: its size over the rows when that holds at
/// least a tight row, else the renderer's padded row (a multiple of 256 bytes).
[[nodiscard]] std::size_t readback_stride(std::size_t size, std::uint32_t width,
                                          std::uint32_t height);

/// The status text: "Finishing the file…", or "50% · 0:15 of 0:30" with the time left when
/// ten frames are done and `seconds_since_start` is known.
[[nodiscard]] std::string progress_text(std::uint32_t done, std::uint32_t total, std::uint32_t fps,
                                        bool finishing, std::optional<double> seconds_since_start);

/// `progress_text` written into `text` (replacing it), reusing its storage.
void write_progress_text(std::string& text, std::uint32_t done, std::uint32_t total,
                         std::uint32_t fps, bool finishing,
                         std::optional<double> seconds_since_start);

/// "Saved {} ({} MB)" with one decimal of megabytes.
[[nodiscard]] std::string saved_text(const video::SavedVideo& saved);

// --- View rules ---

/// How long a video's temporary must have been left unwritten before a start removes it.
inline constexpr std::chrono::seconds stale_export_age{3600};

/// Removes the temporaries of videos that an export killed mid-way left in the videos'
/// folder (`video::remove_stale_partial_videos`), each logged.
void remove_stale_exports();

/// Holds every replay interface root but the progress panel hidden.
void hide_replay_ui(ecs::Query<transform::Visibility&, ecs::With<ReplayUi>,
                               ecs::Without<ecs::Parent>, ecs::Without<ProgressRoot>>
                        roots);

/// Gives every interface root but the progress panel's, also one spawned during the export,
/// the export image as its target.
void aim_ui_at_export(ecs::Res<Exporting> exporting,
                      ecs::Query<ecs::Entity, ecs::With<ui::Node>, ecs::Without<ecs::Parent>,
                                 ecs::Without<ui::UiTargetImage>, ecs::Without<ProgressRoot>>
                          roots,
                      ecs::Commands cmds);

/// The vertical view angle of a portrait export for a field-of-view setting, radians.
[[nodiscard]] float export_vertical_fov(float field_of_view);

/// Frames a portrait export as a 16:9 view with the player's field of view.
void export_field_of_view(ecs::Res<Exporting> exporting, ecs::Res<Settings> settings,
                          ecs::Query<render::Camera&, ecs::With<WorldCamera>> cameras);

/// The export window's Cancel: closes it, keeping every choice.
void close_export_window(ecs::ResMut<ExportChoice> choice);

}  // namespace vornhall::play::replay
