/*
 * Spawns hidden model copies at spots worked out from a running count in `WarmUp`, and can hang a
 * half-opaque second copy under one. Both calls only queue spawns through `Commands`, while the
 * count and the path set change at once.
 */
#include "client/play/shared/warm_up_stage.hpp"

#include <cmath>

#include "engine/app/state.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/transform/transform.hpp"

#include "client/base/states.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/wc3/model/spawn.hpp"

namespace vornhall::play::warm_up {

using namespace vornhall::ecs;

Entity rehearse_model(Commands& cmds, WarmUp& warm_up, const wc3::Wc3Model& request) {
    warm_up.rehearsed.insert(request.path);
    // The count advances even when the path is already in the set, so a repeated model still gets
    // a cell of its own. Count 23 gives column 3, row 2, hence x = -6 and z = -9.
    const std::uint64_t n = warm_up.rehearsals++;
    const auto column = static_cast<float>(n % 10);
    const auto row = static_cast<float>(n / 10);
    return cmds
        .spawn(Name{"rehearsing " + request.path}, Piece{}, DespawnOnExit<AppState>{AppState::Town},
               transform::Visibility{transform::Visibility::Mode::Hidden},
               render::RenderLayers::layer(stage_layer),
               transform::Transform::from_xyz((column - 5.0f) * 3.0f, 0.0f, (row - 5.0f) * 3.0f),
               request, wc3::TeamColor{render::srgb_color(1.0f, 0.012f, 0.012f)}, wc3::Rehearsal{})
        .id();
}

void add_faded_copy(Commands& cmds, Entity rehearsal, const wc3::Wc3Model& request) {
    // As a child its offset is relative to the rehearsal; 1.5 m is half the grid step.
    cmds.entity(rehearsal).with_child(Name{"faded"}, request,
                                      transform::Transform::from_xyz(1.5f, 0.0f, 0.0f),
                                      wc3::Opacity{0.5f},
                                      wc3::TeamColor{render::srgb_color(0.0f, 0.259f, 1.0f)},
                                      wc3::Rehearsal{});
}

}  // namespace vornhall::play::warm_up
