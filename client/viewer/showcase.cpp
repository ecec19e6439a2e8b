/*
 * Queues the two kinds of moving showcase model: one circles the stage on a looping animation, the
 * other hangs on another entity and is restarted by a timer.
 */
#include "client/viewer/showcase.hpp"

#include <string>

#include "client/wc3/model/attach.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::viewer {

void spawn_wc3_model(ecs::Commands& cmds, std::string_view path, std::string_view sequence) {
    wc3::Wc3Animation animation;
    // This model gets no `Replay` to restart it, so its animation has to repeat by itself.
    animation.repeat = true;
    cmds.spawn(Showcase{}, wc3::Wc3Model{std::string(path), 1.0f, 1.0f},
               wc3::PlaySequence{std::string(sequence)}, animation, Orbit{3.0f, 1.2f, 1.6f, 0.0f});
}

void spawn_attached_wc3_model(ecs::Commands& cmds, std::string_view path, ecs::Entity target,
                              std::string_view point, std::string_view sequence, float period) {
    cmds.spawn(Showcase{}, wc3::Wc3Model{std::string(path), 1.0f, 1.0f},
               wc3::AttachedTo{std::string(point), target, 1.0f, 0.0f},
               wc3::PlaySequence{std::string(sequence)}, Replay{period, 0.0f});
}

}  // namespace vornhall::viewer
