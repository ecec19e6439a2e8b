/*
 * Runs `place_crowd_names` over a real camera projection and checks which name labels show and
 * where they land. `NamesWorld` spawns bodies and labels by hand and lists the bodies in
 * `CrowdEntities`, the table that ties an id to its body. A test sets the cursor or `Stands`, runs
 * a frame and reads the labels back. Expected places come from `projected`, so no pixel position
 * depends on the fixture's lens.
 */
#include <optional>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/ui/node.hpp"

#include "client/play/orbit/tests/camera_fixture.hpp"
#include "client/play/shared/world_to_screen.hpp"
#include "client/play/stands/crowd.hpp"
#include "client/play/stands/stands.hpp"

namespace vornhall::play {
namespace {

using test::CameraApp;
using Mode = transform::Visibility::Mode;

constexpr glm::vec2 surface{1280.0f, 720.0f};

/// `place_crowd_names` over the camera fixture's world camera (at the origin, looking north),
/// with bodies and labels put in by hand: a body 10 m ahead (1), one 3 m to its right (2),
/// one 10 m behind the camera (3), a hidden one ahead (4) and a label without a body (5).
struct NamesWorld {
    // The surface has a scale of 1, so a physical cursor position equals a logical one and can be
    // taken straight from `projected`.
    NamesWorld()
        : c([](ecs::App& app) {
              app.insert_resource(ui::UiSurface{surface, 1.0f})
                  .init_resource<CrowdEntities>()
                  .add_systems(ecs::Update, place_crowd_names);
          }) {
        body(1, {0.0f, 0.0f, -10.0f});
        body(2, {3.0f, 0.0f, -10.0f});
        body(3, {0.0f, 0.0f, 10.0f});
        body(4, {-3.0f, 0.0f, -10.0f}, Mode::Hidden);
        // Labels are spawned in id order, so `labels[0]` belongs to id 1. They start hidden, so a
        // label that shows was turned on by the system.
        for (const std::uint16_t id : {1, 2, 3, 4, 5}) {
            labels.push_back(c.world().spawn(CrowdName{id}, ui::Node{}, ui::ComputedNode{},
                                             ui::UiTransform{}, FloatingLabel{},
                                             transform::Visibility{Mode::Hidden}));
        }
    }
    void body(std::uint16_t id, glm::vec3 at, Mode mode = Mode::Inherited) {
        CrowdBody made;
        made.id = id;
        c.res<CrowdEntities>().figures[id] =
            c.world().spawn(made, transform::Transform::from_xyz(at.x, at.y, at.z),
                            transform::Visibility{mode});
    }
    /// Where the world camera shows `point`, logical pixels.
    std::optional<glm::vec2> projected(glm::vec3 point) {
        const std::optional<ScreenCamera> screen = screen_camera(
            c.lens(), c.camera().to_matrix(), &c.res<ui::UiSurface>(), nullptr);
        return screen ? screen->project(point) : std::nullopt;
    }
    /// The ids whose labels show.
    std::vector<std::uint16_t> shown() {
        std::vector<std::uint16_t> ids;
        for (const ecs::Entity label : labels) {
            if (c.world().get<transform::Visibility>(label)->mode != Mode::Hidden) {
                ids.push_back(c.world().get<CrowdName>(label)->id);
            }
        }
        return ids;
    }
    void cursor(std::optional<glm::vec2> at) { c.input().cursor_physical = at; }

    CameraApp c;
    std::vector<ecs::Entity> labels;
};

TEST(PlaceCrowdNames, AFighterSeesOnlyTheWatcherUnderTheCursor) {
    NamesWorld w;
    // A frame runs before anything is projected, so the camera is up to date when the expected
    // points are worked out.
    w.c.frame();
    const std::optional<glm::vec2> chest = w.projected({0.0f, 1.2f, -10.0f});
    ASSERT_TRUE(chest);
    struct Case {
        std::string name;
        std::optional<glm::vec2> cursor;
        std::vector<std::uint16_t> shown;
    };
    // The two distances bracket a reach of about 40 px around a point 1.2 m above the feet. The
    // last case puts the cursor exactly on a hidden body, which must not bring its name up.
    const std::vector<Case> cases = {
        {"outside the window", std::nullopt, {}},
        {"39 px from the chest", *chest + glm::vec2(0.0f, 39.0f), {1}},
        {"41 px from every chest", *chest + glm::vec2(0.0f, 41.0f), {}},
        {"over the hidden body's chest", w.projected({-3.0f, 1.2f, -10.0f}), {}},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        w.cursor(one.cursor);
        w.c.frame();
        EXPECT_EQ(w.shown(), one.shown);
    }
}

TEST(PlaceCrowdNames, TheLabelFloatsCentredOverTheHead) {
    NamesWorld w;
    w.c.world().insert_resource(Stands{true});
    w.c.frame();
    const std::optional<glm::vec2> head = w.projected({0.0f, 2.6f, -10.0f});
    ASSERT_TRUE(head);
    // The size is in physical pixels: 80 by 20 at an inverse scale of 0.5 is 40 by 10 logical. The
    // label therefore starts 20 left of the head point and 10 above it, with its bottom edge on
    // that point. It is set by hand because no layout system is added here.
    ecs::Mut<ui::ComputedNode> computed = w.c.world().get_mut<ui::ComputedNode>(w.labels[0]);
    computed->size = glm::vec2(80.0f, 20.0f);
    computed->inverse_scale_factor = 0.5f;
    w.c.frame();
    // Its corner snaps to whole physical pixels, half a logical one here.
    const ui::Val2& at = w.c.world().get<ui::UiTransform>(w.labels[0])->translation;
    // Snapping to steps of 0.5 moves the corner by at most 0.25, which is the tolerance.
    EXPECT_NEAR(at.x.value, head->x - 80.0f * 0.5f * 0.5f, 0.25f);
    EXPECT_NEAR(at.y.value, head->y - 20.0f * 0.5f, 0.25f);
    // Its rank is its head's: the nearer, the higher.
    EXPECT_EQ(w.c.world().get<FloatingLabel>(w.labels[0])->rank,
              label_rank(glm::distance(w.c.camera().translation, glm::vec3(0.0f, 2.6f, -10.0f))));
}

TEST(PlaceCrowdNames, InTheStandsEveryShownBodyHasItsNameButNotBehindTheCamera) {
    NamesWorld w;
    w.c.world().insert_resource(Stands{true});
    // With no cursor at all, the names can only come from being in the stands.
    w.cursor(std::nullopt);
    w.c.frame();
    EXPECT_EQ(w.shown(), (std::vector<std::uint16_t>{1, 2}))
        << "3 is behind the camera, 4 hidden, 5 has no body";
}

}  // namespace
}  // namespace vornhall::play
