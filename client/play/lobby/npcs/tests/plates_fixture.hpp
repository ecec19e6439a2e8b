#pragma once
// Test support for the NPCs' name plates: counting the frames' interface component writes,
// and a session that knows the built-in town's walls and has a snapshot, so the plates test
// their lines of sight.

#include <cstddef>

#include <gtest/gtest.h>

#include "engine/transform/transform.hpp"
#include "engine/ui/decoration.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"

#include "client/play/lobby/npcs/tests/npcs_fixture.hpp"
#include "session/content.hpp"
#include "sim/geometry.hpp"

namespace vornhall::play::test {

/// The interface component writes counted so far (resource).
struct UiWrites {
    std::size_t count = 0;
};

/// Adds the entities whose plate-related interface components were written since its last
/// run to `UiWrites`; schedule it late.
inline void count_ui_writes(
    ecs::Query<ecs::Entity,
               ecs::Or<ecs::Changed<ui::UiTransform>, ecs::Changed<transform::Visibility>,
                       ecs::Changed<ui::GlobalZIndex>, ecs::Changed<ui::TextColor>,
                       ecs::Changed<ui::TextShadow>, ecs::Changed<ui::BackgroundColor>,
                       ecs::Changed<ui::BorderColor>, ecs::Changed<ui::Node>>>
        written,
    ecs::ResMut<UiWrites> writes) {
    writes->count += written.count();
}

/// Seats the player at `at` in a session that knows the town's walls and has a snapshot.
inline void seat_in_walled_town(TownNpcs& t, glm::vec2 at) {
    t.seat(at);
    session::GameSession& session = *t.net().session;
    const session::SessionContent content = session::session_content_of(*scripted::builtin_pack());
    session.shapes =
        sim::build_zizor_shapes(content.arenas.at(*content::zizor_map_by_file_name("town")));
    session.match.snapshots.push(protocol::Snapshot{});
}

}  // namespace vornhall::play::test
