#pragma once
// The crowd of watchers in the stands: each spectator of the server's crowd list shows as
// the model of their hero's class, standing where the snapshots put them, turned and walked
// smoothly between snapshots and lifted when they jump; the local spectator's own body
// follows the locally walked stands walker instead. Each body floats a name label with its
// title (every label while in the stands, the hovered watcher's alone for a fighter), and a
// small panel near the top right says how many watch.
//
// Sections: Plugin -- Components -- Rules -- Systems

#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/asset/assets.hpp"
#include "engine/core/log_once.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/input/input_state.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"

#include "client/play/shared/crowd_entities.hpp"
#include "client/play/shared/floating_labels.hpp"
#include "client/play/shared/keeps_columns_clear.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::content::visuals {
struct Visuals;
}  // namespace vornhall::content::visuals

namespace vornhall::online {
struct NetState;
}  // namespace vornhall::online

namespace vornhall::play {

struct Content;
struct MatchMap;
struct OwnJump;
struct Spectating;
struct Stands;
struct WorldCamera;

// --- Plugin ---

/// Adds `CrowdEntities`, the watcher panel on entering a match, `clear_crowd` on leaving it
/// and, in `PlaySet::Present` while in a match, `sync_crowd`, `move_crowd`, `animate_crowd`,
/// `write_crowd_names`, `place_crowd_names`, `count_watchers` and `keep_count_clear` chained
/// in `CrowdSet`. Needs
/// the network module, the content and the frame clocks.
struct CrowdPlugin {
    void build(ecs::App& app) const;
};

/// The crowd's chain: after it the bodies, their labels and the watcher count show this
/// frame's crowd, and `CrowdEntities` holds exactly the bodies that exist.
struct CrowdSet {
    bool operator==(const CrowdSet&) const = default;
};

// --- Components ---

/// A watcher's body in the stands (component).
struct CrowdBody {
    /// The sequence the body was last switched to; none at first.
    std::optional<std::uint64_t> playing;
    /// The model's stand and walk sequences have been looked up.
    bool is_resolved = false;
    std::optional<std::size_t> stand;
    std::optional<std::size_t> walk;
    /// Smoothed facing, radians counter-clockwise from east; none at first.
    std::optional<float> facing;
    /// Smoothed ground velocity (x east, y north), metres a second.
    glm::vec2 velocity{0.0f};
    /// The ground position shown in the previous frame; none at first.
    std::optional<glm::vec2> last_position;
    /// The jump's current height, metres.
    float lift = 0.0f;
    /// The watcher's crowd id.
    std::uint16_t id = 0;
    /// The body walks backwards.
    bool backpedal = false;
    /// The class whose model the body shows.
    std::uint8_t class_id = 0;
    bool operator==(const CrowdBody&) const = default;
};

/// A watcher's floating name label (component: the crowd id).
struct CrowdName {
    std::uint16_t id = 0;
    bool operator==(const CrowdName&) const = default;
};

/// The title span under a name label (component: the crowd id).
struct CrowdTitle {
    std::uint16_t id = 0;
    bool operator==(const CrowdTitle&) const = default;
};

/// Marks the layer the name labels hang in (component).
struct CrowdNameLayer {
    bool operator==(const CrowdNameLayer&) const = default;
};

/// Marks the panel that counts the watchers (component).
struct WatchCount {
    bool operator==(const WatchCount&) const = default;
};

/// The crowd members whose class no class of the pack holds, by crowd id, each warned about
/// once (resource).
struct UnknownCrowdClasses {
    log::Once<std::uint16_t> warned;
};

namespace crowd {

/// The team colour of every body, sRGB (0.11, 0.902, 0.725).
[[nodiscard]] glm::vec4 body_team_color() noexcept;
/// A label's colour: the own one white (linear), the others sRGB (0.45, 1.0, 0.45).
inline constexpr ui::Color own_name = ui::white;
inline constexpr ui::Color other_name = ui::srgba(0.45f, 1.0f, 0.45f);
/// Metres above the feet where a fighter's cursor finds a watcher.
inline constexpr float chest_height = 1.2f;
/// Metres above the feet where the label floats.
inline constexpr float head_height = 2.6f;
/// Logical pixels from the chest point within which the cursor hovers a watcher.
inline constexpr float hover_pixels = 40.0f;

}  // namespace crowd

// --- Rules ---

/// The height of a jump `seconds` after it began: (1 - w) · 4.4 w for w = seconds / 0.6 in
/// [0, 1), 0 otherwise; it peaks at 1.1 m at 0.3 s.
[[nodiscard]] float jump_lift(double seconds) noexcept;

/// Which way a body turns and whether it walks backwards.
struct CrowdHeading {
    /// The direction the body turns toward (x east, y north); (0, 0) leaves it as it is.
    glm::vec2 toward{0.0f};
    bool backpedal = false;
    bool operator==(const CrowdHeading&) const = default;
};

/// The heading of a body looking along `look` that moves at `velocity`: between 0.5 and
/// 10 m/s with a usable look it turns to its motion, or walks backwards facing against it
/// while the cosine between look and motion stays below -0.35 (below -0.2 once
/// backpedalling); otherwise it turns to `look` and does not backpedal.
[[nodiscard]] CrowdHeading crowd_heading(bool was_backpedalling, glm::vec2 look,
                                         glm::vec2 velocity) noexcept;

/// The walk's play rate at `speed` m/s for a walk sequence of move speed `move_speed` on a
/// model of `scale` whose walk pace is `pace`: 64 · speed / (move_speed · scale / pace) within
/// [0.3, 2.5], negated backwards; 1 when that stride is not positive.
[[nodiscard]] float crowd_walk_rate(float speed, float move_speed, float scale, float pace,
                                    bool backwards) noexcept;

// --- Systems ---

/// Empties `CrowdEntities` (on leaving a match).
void clear_crowd(ecs::ResMut<CrowdEntities> crowd);

/// Spawns the watcher panel, hidden, and the layer the name labels hang in; both go with the
/// world.
void spawn_watch_panel(ecs::Commands cmds);

/// The crowd's bodies, names and name layers.
struct CrowdWidgets : ecs::ParamGroup {
    ecs::Query<ecs::Entity, const CrowdBody&> bodies;
    ecs::Query<ecs::Entity, const CrowdName&> names;
    ecs::Query<ecs::Entity, ecs::With<CrowdNameLayer>> layers;
};

/// Keeps one body per watcher of the session's crowd list (the later entry of an id wins; a
/// class change makes a new body) and one name label per id, despawning the rest; rebuilds
/// `CrowdEntities`. A watcher whose class the pack lacks gets no body (warned once per crowd
/// id) but keeps its label. Without a session the list counts as empty.
void sync_crowd(ecs::NonSend<online::NetState> net, ecs::Res<Content> content,
                ecs::OptRes<content::visuals::Visuals> visuals, ecs::ResMut<CrowdEntities> crowd,
                ecs::ResMut<UnknownCrowdClasses> unknown, CrowdWidgets widgets, ecs::Commands cmds);

/// Places, turns and lifts each body: the own body from the stands walker and `OwnJump`,
/// the others from the snapshots at the render time of the presentation clock (hidden,
/// frozen, while the snapshots lack them). Does nothing without a session.
void move_crowd(ecs::NonSend<online::NetState> net, ecs::Res<Content> content,
                ecs::Res<MatchMap> map, ecs::Res<ecs::Time> time,
                ecs::OptRes<Spectating> spectating, ecs::OptRes<OwnJump> jump,
                ecs::Query<CrowdBody&, transform::Transform&, transform::Visibility&> bodies);

/// Plays each loaded body's stand while lifted or slow, its walk (at a rate matching its
/// speed, backwards when backpedalling) while moving faster than 0.5 m/s.
void animate_crowd(ecs::Res<asset::Assets<wc3::ModelAsset>> models,
                   ecs::OptRes<content::visuals::Visuals> visuals,
                   ecs::Query<CrowdBody&, const wc3::Wc3Model&, const wc3::ModelInstance&,
                              wc3::Wc3Animation&>
                       bodies);

/// Writes each label's name, colour (the own label white) and title (" <title>" in the
/// server's colour, empty without one) as plain text; changes only.
void write_crowd_names(
    ecs::NonSend<online::NetState> net,
    ecs::Query<const CrowdName&, ui::Text&, ui::TextColor&, ecs::Without<CrowdTitle>> names,
    ecs::Query<const CrowdTitle&, ui::TextSpan&, ui::TextColor&, ecs::Without<CrowdName>> titles);

/// Where a point of the world lands on the screen: the interface's scale and surface and the
/// cameras.
struct CrowdScreen : ecs::ParamGroup {
    ecs::OptRes<ui::UiScale> scale;
    ecs::OptRes<ui::UiSurface> surface;
    ecs::OptRes<render::RenderWorld> stores;
    ecs::Query<ecs::Entity, const render::Camera&, ecs::With<WorldCamera>> cameras;
    ecs::Query<const transform::Transform&, const ecs::Parent*> transforms;
};

/// Floats the labels to be shown over their bodies' heads (all of them in the stands, the
/// watcher nearest the cursor within 40 px for a fighter) and hides the rest. Each is a
/// floating label (`client/play/shared/floating_labels.hpp`) ranked by its head's distance,
/// so that where one meets a fighter's plate or another name the farther rises clear. Leaves
/// them as they are without a world camera.
void place_crowd_names(ecs::OptRes<Stands> stands, ecs::OptRes<input::InputState> input,
                       ecs::Res<CrowdEntities> crowd, CrowdScreen display,
                       ecs::Query<const CrowdBody&, const transform::Visibility&> bodies,
                       ecs::Query<const CrowdName&, const ui::ComputedNode&, ui::UiTransform&,
                                  FloatingLabel&, transform::Visibility&, ecs::Without<CrowdBody>>
                           labels);

/// Shows the watcher panel with "{} watching" while anybody watches; hides it otherwise.
void count_watchers(ecs::NonSend<online::NetState> net,
                    ecs::Query<transform::Visibility&, const ecs::Children*, ecs::With<WatchCount>,
                               ecs::Without<CrowdBody>, ecs::Without<CrowdName>>
                        panels,
                    ecs::Query<ui::Text&, ecs::Without<CrowdName>> texts);

/// Keeps the watcher panel at its place, 14 px from the top, or below the shown boxes marked
/// `KeepsCountClear` (the match corner, with the frame rate and latency readouts when they
/// show) that it would cover there.
void keep_count_clear(
    ecs::Query<ui::Node&, const ui::ComputedNode&, const ui::UiGlobalTransform&,
               ecs::With<WatchCount>>
        panels,
    ecs::Query<const ui::ComputedNode&, const ui::UiGlobalTransform&, ecs::With<KeepsCountClear>>
        corners,
    ecs::Local<std::vector<ui::Rect>> boxes);

}  // namespace vornhall::play
