#pragma once
// The warm-up stage's records: the state of one warm-up (`WarmUp`), the markers of its stage
// camera, note and pieces, and the rehearsal of one model: a hidden copy laid out on the
// stage's grid so the renderer prepares its meshes, materials and textures ahead of need.
// Nothing on the stage is drawn into the window: every entity here is hidden, on render
// layer 7 (which only the stage camera sees) and gone when the town is left.
//
//     const ecs::Entity copy = rehearse_model(cmds, warm_up, {.path = hero_model});
//
// The warm-up's systems (showing the pieces to the stage camera a few a frame, hiding each
// again after its frames, and deciding when the work is done) read and change these; until they
// run, the stage only stands.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/asset/handle.hpp"
#include "engine/ecs/commands.hpp"

#include "client/wc3/model/records.hpp"
#include "content/visuals/aura_visuals.hpp"

namespace vornhall::play::warm_up {

/// The render layer of the stage.
inline constexpr int stage_layer = 7;

/// A piece of the stage (component), in its initial state when spawned: not yet shown to the
/// stage camera. A shown piece stays in view for `piece_frames` frames and is hidden again.
struct Piece {
    bool shown = false;
    /// The warm-up's frames since it was shown, at most `piece_frames`.
    std::uint32_t frames_shown = 0;
    bool operator==(const Piece&) const = default;
};

/// The frames a shown piece stays in the stage camera's view: the first draw builds its
/// programs and uploads its meshes and textures, the next ones draw it animated and with
/// the particles its emitters have made by then. Drawing it longer prepares nothing more.
inline constexpr std::uint32_t piece_frames = 3;

/// Marks the stage camera.
struct StageCamera {
    bool operator==(const StageCamera&) const = default;
};

/// Marks the note that reads "Preparing the arena…" while the warm-up lasts.
struct WarmUpNote {
    bool operator==(const WarmUpNote&) const = default;
};

/// Marks a rehearsal of a unit's or pet's model.
struct RehearsedUnit {
    bool operator==(const RehearsedUnit&) const = default;
};

/// The warm-up's state through the run (resource): idle (`stage` absent, `warmed` false),
/// running (`stage` present) or finished (`warmed` true, for the rest of the run).
struct WarmUp {
    /// Models and images held loaded after a finished warm-up: strong handles, sorted by
    /// asset id, each once.
    std::vector<asset::UntypedHandle> kept;
    /// The model paths rehearsed during the current warm-up, each once.
    std::unordered_set<std::string> rehearsed;
    /// While a warm-up runs: the stage camera and the real-time clock's elapsed seconds when
    /// it began.
    std::optional<std::pair<ecs::Entity, float>> stage;
    /// Rehearsals spawned during the current warm-up; the next one's place on the grid.
    std::uint64_t rehearsals = 0;
    /// A warm-up has finished; none starts again during the run.
    bool warmed = false;
};

/// Spawns a hidden rehearsal of `request` named "rehearsing {path}" on the stage's grid (ten
/// a row, 3 m apart, about the origin) in the red team colour, counts it and records its
/// path. Gives the entity.
ecs::Entity rehearse_model(ecs::Commands& cmds, WarmUp& warm_up, const wc3::Wc3Model& request);

/// Adds to `rehearsal` a child named "faded": the same model 1.5 m along +x, half opaque, in
/// the blue team colour.
void add_faded_copy(ecs::Commands& cmds, ecs::Entity rehearsal, const wc3::Wc3Model& request);

}  // namespace vornhall::play::warm_up
