/*
 * Leaving `InWorld` arms a frame countdown, and a system in Last lowers it and trims the heap when
 * it reaches zero.
 */
#include "client/base/heap_trim/heap_trim.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "client/base/states.hpp"

namespace vornhall::base {

using namespace vornhall::ecs;

void HeapTrimPlugin::build(App& app) const {
    app.init_resource<HeapTrim>();
    app.add_systems(OnExit{base::InWorld{}}, plan_heap_trim).add_systems(Last, trim_heap_when_due);
}

// Leaving a second world while a countdown runs restarts it, so both stays share one trim.
void plan_heap_trim(ResMut<HeapTrim> trim) { trim->frames_left = heap_trim_delay_frames; }

void trim_heap_when_due(ResMut<HeapTrim> trim) {
    if (trim.get().frames_left == 0) {
        return;
    }
    if (--trim->frames_left > 0) {
        return;
    }
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    ++trim->trims;
}

}  // namespace vornhall::base
